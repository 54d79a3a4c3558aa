// zent_roundtrip: opens a C, C++ or Java source file as the editor does and writes it back with diagram comments (and, on request, the copy without them).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/platform/dos_file.h"
#include "core/formats/element_stream.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/model/pool.h"
#include "core/platform/profile.h"
#include "core/settings/settings.h"
#include "core/source/source_header.h"
#include "core/source/source_parser.h"
#include "core/source/source_writer.h"
#include "core/formats/text_stream.h"

using namespace zent;

namespace {

// Works in one straight pass: options, settings, parse, write. The settings and the two host hooks
// must be in place before parse_source_file runs, because the parse hands the header's values to
// adopt_values and the writer later asks option_of_file for them through g_options. Both output
// texts are built in memory first, and files are opened for writing only once both have succeeded.
// A failure before that point therefore leaves existing output files untouched, and -o may even
// name the source itself, whose stream is closed by then.
const char kUsage[] =
    "usage: zent_roundtrip [options] SOURCE\n"
    "Reads SOURCE (C, C++ or Java, with or without diagram comments) into a diagram and\n"
    "writes it back with diagram comments.\n"
    "  -i, --inifile FILE  settings file to use (default: the built-in defaults)\n"
    "  -o, --output FILE   write the source with diagram comments to FILE (default: stdout)\n"
    "  -c, --copy FILE     also write the copy without diagram comments to FILE\n"
    "  -h, --help          show this text\n"
    "Exit status: 0 done (warnings are shown on stderr), 1 bad arguments or a file that\n"
    "cannot be read or written, 2 the source has errors: the lines of its error file\n"
    "(SOURCE with the extension .ERR, left beside it as the editor leaves it) go to stderr\n"
    "and no output is written.\n";

// The display options of the file read, handed from the parse to the writer.
int g_options[3] = {-1, -1, -1};

// Called back during the parse, through the host set in main. A font is switched only when the
// header names one; otherwise the font from the settings stays.
void adopt_values(WindowRef, const SourceHeaderValues& values) {
  g_options[OPTION_IF_VERTICAL] = values.if_vertical;
  g_options[OPTION_SEGMENT_NUMBERS] = values.level_numbers;
  g_options[OPTION_LINE_NUMBERS] = values.line_numbers;
  if (!values.screen_font.empty()) screen_font = file_screen_font;
  if (!values.printer_font.empty()) printer_font = file_printer_font;
}

// Both 0 and the initial -1 answer false, so a source that never reported its values is written
// with the three options off. The range check guards the array index, since the writer may ask for
// other options.
bool option_of_file(int option) { return option >= 0 && option < 3 && g_options[option] == 1; }

// An empty file counts as read: copying nothing sets the fail bit on s, while in stays good. A
// file that cannot be opened leaves in failed, and *ok becomes false.
std::string read_all(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  *ok = static_cast<bool>(in) || in.eof();
  return s.str();
}

// Writes the tree into memory with the save's stream flags; empty with *ok false on failure.
std::string write_text(Construct* tree, std::uint16_t flags, std::uint16_t copy_flags, bool* ok) {
  *ok = false;
  // The stream takes over this small block. From then on it is released through the handle the
  // stream holds.
  GlobalHandle block = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, 16);
  if (!block) return std::string();
  std::uint16_t stream_flags = 0;
  if (settings.source_oem) stream_flags |= STREAM_OEM;
  if (settings.unix_line_ends) stream_flags |= STREAM_UNIX_LINE_ENDS;
  TextStream* stream = stream_open_memory(block, 0, MEMORY_STREAM_RAW, stream_flags);
  if (!stream) {
    global_free(block);
    return std::string();
  }
  // write_ok is a global flag, so it is set again for each text; a failure left over from an
  // earlier write would otherwise condemn this one.
  write_ok = 1;
  write_source_file(nullptr, tree, stream, flags, copy_flags);
  std::string text;
  // The flush must come before the block is read, as used and block describe the finished text
  // only then. The text is copied out because the block is freed below.
  if (write_ok && !out_of_memory() && stream_flush(stream, true) == 0 && stream->block) {
    text.assign(reinterpret_cast<const char*>(stream->block), stream->used);
    *ok = true;
  }
  // Fetched before stream_close, after which stream must not be touched. Using the stream's handle
  // rather than block stays right if the stream had to replace its memory while growing.
  GlobalHandle handle = stream->global_handle;
  stream_close(stream);
  global_free(handle);
  return text;
}

// An empty path means stdout. The flush there brings a write error to light that buffering would
// hide until exit.
bool put(const std::string& text, const std::string& path) {
  if (path.empty()) return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                           std::fflush(stdout) == 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string ini, output, copy, source;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances i past the value it takes, so the loop does not see the value as an option or a
    // source name. It returns false when the option is the last argument.
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "-i" || a == "--inifile") {
      if (!value(&ini)) break;
    } else if (a == "-o" || a == "--output") {
      if (!value(&output)) break;
    } else if (a == "-c" || a == "--copy") {
      if (!value(&copy)) break;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "zent_roundtrip: unknown option %s\n%s", a.c_str(), kUsage);
      return 1;
    } else if (source.empty()) {
      source = a;
    } else {
      std::fprintf(stderr, "zent_roundtrip: only one source file\n%s", kUsage);
      return 1;
    }
  }
  if (source.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }

  // Messages are shown (on stderr), not queued for a frame that never comes.
  startup_queue_active = 0;

  // The settings: the file given, or one that does not exist (every key at its default).
  std::error_code error;
  std::string settings_path;
  if (!ini.empty()) {
    settings_path = std::filesystem::absolute(ini, error).string();
    if (error || !std::filesystem::exists(settings_path)) {
      std::fprintf(stderr, "zent_roundtrip: cannot read settings file %s\n", ini.c_str());
      return 1;
    }
  } else {
    settings_path = (std::filesystem::temp_directory_path(error) / "zent_roundtrip_defaults_absent.ini").string();
  }
  copy_bounded(settings_file_name, settings_path.c_str(), sizeof settings_file_name);
  // Static because file_paths and editor_settings go on pointing at these objects.
  static FilePaths paths;
  static EditorSettings editors;
  // The paths are filled and both pointers set before load_settings, which runs with these globals
  // in place.
  init_file_paths(&paths);
  file_paths = &paths;
  editor_settings = &editors;
  load_settings(nullptr, 0);
  load_default_extension(settings_file_name);
  load_source_options(settings_file_name);

  SourceParseHost parse_host;
  parse_host.adopt_header_values = adopt_values;
  set_source_parse_host(parse_host);
  SourceWriterHost writer_host;
  writer_host.display_option = option_of_file;
  set_source_writer_host(writer_host);

  const std::string full = std::filesystem::absolute(source, error).string();
  DocumentFile document{};
  // A name as long as the array is refused too, because its terminating zero would no longer fit.
  if (error || full.size() >= sizeof document.path) {
    std::fprintf(stderr, "zent_roundtrip: bad file name %s\n", source.c_str());
    return 1;
  }
  copy_bounded(document.path, full.c_str(), sizeof document.path);
  document.kind = FILE_KIND_SOURCE;
  // Other programs may read the source during the parse but not write to it.
  document.stream = stream_open(document.path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_WRITE, 0);
  if (!document.stream) {
    std::fprintf(stderr, "zent_roundtrip: cannot open %s\n", source.c_str());
    return 1;
  }
  Construct* tree = parse_source_file(3, READ_KEEP_LINES, &document, nullptr);
  stream_close(document.stream);

  const LastParseReport& report = last_parse_report();
  // The error file already holds the messages, so the bare counts are printed only when there is
  // none.
  if (report.error_file_written) {
    bool ok = false;
    std::string lines = read_all(report.error_file, &ok);
    std::fputs(lines.c_str(), stderr);
  } else if (report.errors + report.warnings > 0) {
    std::fprintf(stderr, "%s: %u errors and %u warnings\n", source.c_str(), report.errors,
                 report.warnings);
  }
  // Without a tree the status is 2 only if errors were counted. Warnings alone, or no report at
  // all, give 1, and the extra message appears only when nothing has been counted.
  if (!tree) {
    if (report.errors == 0 && report.warnings == 0)
      std::fprintf(stderr, "zent_roundtrip: %s could not be read\n", source.c_str());
    return report.errors > 0 ? 2 : 1;
  }

  bool ok = false;
  const std::string marked = write_text(tree, SOURCE_WRITE_MARKERS, 0, &ok);
  std::string clean;
  // Starts as true so that a run without --copy does not count as a failed copy.
  bool clean_ok = true;
  if (ok && !copy.empty()) clean = write_text(tree, 0, settings.copy_options, &clean_ok);
  free_construct_list(nullptr, tree);
  if (!ok || !clean_ok) {
    std::fprintf(stderr, "zent_roundtrip: the diagram could not be written\n");
    return 1;
  }
  if (!put(marked, output)) {
    std::fprintf(stderr, "zent_roundtrip: cannot write %s\n", output.empty() ? "stdout" : output.c_str());
    return 1;
  }
  if (!copy.empty() && !put(clean, copy)) {
    std::fprintf(stderr, "zent_roundtrip: cannot write %s\n", copy.c_str());
    return 1;
  }
  return 0;
}
