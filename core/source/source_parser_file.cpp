// Source parser: the parse of a document's file into a temporary diagram file, its load as the work file, and the report.
#include "core/source/source_parser.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "core/model/copy_free.h"
#include "core/document/interchange_import_fonts.h"
#include "core/formats/diagram_file.h"
#include "core/platform/dos_file.h"
#include "core/formats/element_stream.h"
#include "core/source/error_file.h"
#include "core/model/factory.h"
#include "core/settings/font_spec.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/platform/profile.h"
#include "core/source/source_header.h"
#include "core/source/source_markers.h"
#include "core/source/source_scanner.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"
#include "core/model/tree_fixup.h"

namespace zent {

namespace {

// Turns the text of a document's open source file into a loaded construct tree by way of a
// temporary diagram file. Scanner and driver fill a ParseResult, which is written as a header and
// a TREE chunk, closed, and read back as the work file; header values are adopted and a lone
// segment unwrapped after that load has succeeded. Host callbacks take the steps that belong to
// the documents, and the fallbacks here stand in for null members. The host, the last report and
// the load flags are program-wide, so parses must run one after another.
SourceParseHost g_host;
LastParseReport g_last_report;

// --- Fallbacks of the host ----------------------------------------------------------------------

bool fallback_temp_file_name(char* buffer, std::size_t size) {
  // Its low 12 bits make the last three hex digits, so consecutive names differ there even when
  // two calls seed the generator with the same clock value.
  static std::atomic<unsigned> counter{0};
  std::error_code error;
  std::filesystem::path dir = std::filesystem::temp_directory_path(error);
  if (error) dir = ".";
  std::mt19937 random(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, "ZP%05X%03X.TMP", static_cast<unsigned>(random() & 0xFFFFF),
                  static_cast<unsigned>(++counter & 0xFFF));
    const std::string path = (dir / name).string();
    if (file_access(path.c_str(), 0) == 0) continue;
    // The size counts the terminating NUL: a path of 259 characters needs a buffer of 260. Another
    // attempt would not help, as the names all have the same length.
    if (path.size() + 1 > size) return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
  }
  return false;
}

// READ_BODIES_NOW is forced because the file is deleted before the tree is handed back, so no
// segment body may be left to fetch later. A tree from a failed or memory-starved read goes to
// free_construct_list, whose answer is returned in its place.
Construct* fallback_load_work_file(WindowRef window, const char* path, std::uint16_t flags) {
  DocumentFile file{};
  copy_bounded(file.path, path, sizeof file.path);
  file.stream = stream_open(path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_WRITE, 0);
  Construct* tree = nullptr;
  if (file.stream) {
    // Both variables are program-wide and may still hold the outcome of an earlier load, so they
    // are set before each read and load_ok is tested after it.
    load_ok = 1;
    format_error_reported = 0;
    tree = read_diagram_file(window, &file,
                             static_cast<std::uint16_t>(flags | READ_NO_HEADER_VALUES | READ_BODIES_NOW));
    if (load_ok && !out_of_memory()) {
      tree = complete_loaded_tree(window, nullptr, tree);
    } else {
      tree = free_construct_list(window, tree);
    }
    stream_close(file.stream);
  }
  // Every body was read: nothing is paged from the file, so it goes at once.
  delete_file(path);
  return tree;
}

void fallback_close_work_file(const char* path) { delete_file(path); }

void fallback_adopt_header_values(WindowRef, const SourceHeaderValues& values) {
  // A key without a value leaves the document's setting as it is.
  if (values.options_read) {
    // A negative number means the key was absent, 0 means off and anything above 0 on.
    if (values.if_vertical >= 0) set_display_option(OPTION_IF_VERTICAL, values.if_vertical != 0);
    if (values.level_numbers >= 0)
      set_display_option(OPTION_SEGMENT_NUMBERS, values.level_numbers != 0);
    if (values.line_numbers >= 0)
      set_display_option(OPTION_LINE_NUMBERS, values.line_numbers != 0);
  }
  // The string only tells that the file named a font; the font itself comes from the program-wide
  // record file_screen_font.
  if (!values.screen_font.empty()) adopt_stored_font_fallback(&screen_font, file_screen_font);
  if (!values.printer_font.empty()) adopt_stored_font_fallback(&printer_font, file_printer_font);
}

// --- Memory images of a diagram file ------------------------------------------------------------

// A raw memory stream collecting what is written.
class MemoryImage {
 public:
  MemoryImage() {
    block_ = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, 16);
    if (block_) stream = stream_open_memory(block_, 0, MEMORY_STREAM_RAW, 0);
  }
  // With a stream, the handle to free is taken from the stream, since the block may have got
  // another one while it grew; it is read before stream_close ends the stream's life. block_
  // counts only when no stream could be opened on it.
  ~MemoryImage() {
    GlobalHandle block = stream ? stream->global_handle : block_;
    if (stream) stream_close(stream);
    if (block) global_free(block);
  }
  MemoryImage(const MemoryImage&) = delete;
  MemoryImage& operator=(const MemoryImage&) = delete;
  TextStream* stream = nullptr;

 private:
  GlobalHandle block_ = nullptr;
};

}  // namespace

void set_source_parse_host(const SourceParseHost& host) { g_host = host; }

const LastParseReport& last_parse_report() { return g_last_report; }

// An empty tree still gives a TREE chunk, only without content. A negative answer from begin_chunk
// means that no chunk was opened, so neither content nor end_chunk may follow.
bool write_parse_result(TextStream* stream, const ParseResult& result) {
  if (!stream) return false;
  write_diagram_header(stream, HEADER_ONLY, text(IDS_EDITION_CODE).c_str());
  const std::int32_t chunk = begin_chunk(stream, "TREE", kTreeFormatSubversion);
  if (chunk >= 0 && !result.tree.empty())
    stream_write(stream, result.tree.data(), static_cast<int>(result.tree.size()));
  if (chunk >= 0) end_chunk(stream, chunk);
  return chunk >= 0 && !stream_failed(stream);
}

// The memory image lives until this function returns, which is why every body has to be read at
// once. The unwrap flag of the result is not applied here; a caller that wants the lone segment
// gone must do it.
Construct* load_parse_result(WindowRef window, const ParseResult& result, std::uint16_t read_flags) {
  if (!result.ok() || result.tree.empty()) return nullptr;
  MemoryImage image;
  if (!image.stream || !write_parse_result(image.stream, result)) return nullptr;
  if (stream_seek(image.stream, 0) != 0) return nullptr;
  DocumentFile file{};
  file.stream = image.stream;
  load_ok = 1;
  format_error_reported = 0;
  Construct* tree = read_diagram_file(
      window, &file, static_cast<std::uint16_t>(read_flags | READ_NO_HEADER_VALUES | READ_BODIES_NOW));
  if (!load_ok || out_of_memory()) return free_construct_list(window, tree);
  return complete_loaded_tree(window, nullptr, tree);
}

Construct* parse_source_file(std::uint16_t purpose, std::uint16_t read_flags,
                             DocumentFile* document, WindowRef window) {
  // Cleared before the first early return, so a call without a document or stream leaves zero
  // counts, not those of the parse before.
  g_last_report = LastParseReport();
  if (!document || !document->stream) return nullptr;
  const bool no_header_values = (read_flags & READ_NO_HEADER_VALUES) != 0;
  const std::string error_name = make_error_file_name(document->path);
  g_last_report.error_file = error_name;

  // The temporary file that takes the element stream.
  char temp_name[kPathBufferSize] = "";
  const bool named = g_host.make_temp_file_name
                         ? g_host.make_temp_file_name(temp_name, sizeof temp_name)
                         : fallback_temp_file_name(temp_name, sizeof temp_name);
  stream_seek(document->stream, 0);
  stream_set_flags(document->stream, source_stream_flags());
  TextStream* temp =
      named ? stream_open(temp_name, nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0) : nullptr;
  if (!temp) {
    message_box(IDS_UNABLE_TO_OPEN, 0, 0, temp_name);
    if (named) delete_file(temp_name);
    return nullptr;
  }

  ErrorFile errors(error_name, document->path);
  SourceHeaderValues header;
  UserKeywords keywords;
  ScannerOptions options = scanner_options_from_settings();
  options.no_header_values = no_header_values;
  // Leaving out the header values implies new segment ids for the scanner, even without
  // READ_NEW_SEGMENT_IDS.
  options.new_segment_ids = no_header_values || (read_flags & READ_NEW_SEGMENT_IDS) != 0;
  options.user_keywords = &keywords;

  ParseResult result;
  bool ran = false;
  {
    // The scanner holds pointers to errors, header and keywords, so it is declared after them; the
    // inner block ends it, and its copy of the text, before the tree is loaded.
    Scanner scanner(options, &errors, &header);
    // A failure to read the user keywords or the text stops the parse before it starts.
    if (keywords.load(settings_file_name) && scanner.load(document->stream)) {
      parse_driver(scanner, read_flags, parse_settings_from_profile(), last_level_id, &result);
      ran = !result.aborted;
    }
  }
  if (ran) write_parse_result(temp, result);
  stream_flush(document->stream, false);
  // The failure state is read while the stream still exists. stream_close stands first in the
  // condition below, so the file is closed in either case.
  const bool temp_failed = stream_failed(temp);
  if (stream_close(temp) != 0 || temp_failed) {
    // A failed write counts as a full disk. A drive already noted is kept, and a blank stands for
    // an unknown one because the value must not be zero for the tests on it to work.
    if (!full_disk_drive) full_disk_drive = last_closed_drive ? last_closed_drive : ' ';
  }

  Construct* tree = nullptr;
  const bool good = ran && result.ok() && !temp_failed && !out_of_memory();
  if (good && !full_disk_drive) {
    // The counter of the file (its options block and its segments) becomes the program's;
    // with new ids the load itself numbers the segments.
    if (!(read_flags & READ_NEW_SEGMENT_IDS)) last_level_id = result.last_level_id;
    tree = g_host.load_work_file ? g_host.load_work_file(window, temp_name, read_flags)
                                 : fallback_load_work_file(window, temp_name, read_flags);
    if (tree) {
      if (!no_header_values) {
        // The document takes the header values only from a file that loaded.
        if (header.header_read) {
          // The old blocks are freed and the new ones taken over from header. Setting its pointers
          // to null matters: header.release() below would otherwise free blocks the program now
          // uses.
          free_block(short_info);
          short_info = header.short_info;
          free_block(last_modification);
          last_modification = header.last_modification;
          header.short_info = nullptr;
          header.last_modification = nullptr;
        }
        if (g_host.adopt_header_values)
          g_host.adopt_header_values(window, header);
        else
          fallback_adopt_header_values(window, header);
      }
      if (result.unwrap) tree = unwrap_segment(tree);
    } else if (g_host.close_work_file) {
      g_host.close_work_file(temp_name);
    } else {
      fallback_close_work_file(temp_name);
    }
  } else {
    delete_file(temp_name);
  }
  header.release();

  g_last_report.errors = result.errors;
  g_last_report.warnings = result.warnings;
  g_last_report.first_error_line = result.first_error_line;
  g_last_report.error_file_written = errors.exists();
  // Warnings alone are enough for a report, even though the tree was loaded. The error file is
  // closed before its name goes to the host.
  if (result.errors + result.warnings > 0 && errors.exists()) {
    errors.close();
    const std::uint16_t command = g_host.current_command ? g_host.current_command() : 0;
    if (command != 2245 && g_host.report_import_result)
      g_host.report_import_result(purpose, result.first_error_line, result.warnings,
                                  result.errors, error_name.c_str(), document, window);
  }
  return tree;
}

}  // namespace zent
