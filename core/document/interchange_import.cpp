// Interchange import: the driver, the library call, the seven callbacks writing the element stream, the debug log and the import report.
#include "core/document/interchange_import.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/document/document_internal.h"
#include "core/document/file_sharing.h"
#include "core/document/interchange_import_fonts.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/parser_interface.h"
#include "core/formats/text_stream.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/platform/placeholders.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "core/settings/settings.h"
#include "core/source/error_file.h"

namespace zent {

using namespace document_detail;

namespace {

// Every use tests the member for null first: without load_library the import ends with the
// library-not-found message, and without bind_entry the library is freed again and the import
// fails.
ParserLibraryHost g_library;
// A null adopt_font falls back to adopt_stored_font_fallback, and a null start_command turns every
// editor start into the cannot-execute message.
InterchangeImportHost g_import_host;
// Kept from the start of one import to the start of the next.
ImportState g_state;

// --- Small writers -----------------------------------------------------------------------------

bool output_failed(TextStream* s) { return !s || stream_failed(s) || !write_ok; }
// The callbacks' answer to the library: -1 stops it. The shared write_ok flag counts as well as
// the stream's own state, so read_interchange_file has to set it to 1 before the first write.
int stream_result(TextStream* s) { return output_failed(s) ? -1 : 0; }

// --- Debug log ------------------------------------------------------------------------------------

void log_line(const std::string& line) {
  if (!g_state.debug_log) return;
  stream_write(g_state.debug_log, line.data(), static_cast<int>(line.size()));
  stream_write(g_state.debug_log, "\r\n", 2);
}

// Text `id` formatted; the formats are the program's own texts.
std::string formatted(unsigned id, ...) {
  // `id` is a plain unsigned because va_start needs a last named parameter that argument promotion
  // leaves unchanged. Callers widen their 16-bit values with unsigned{} to match the formats.
  const std::string format = text(id);
  char buffer[512];
  va_list args;
  va_start(args, id);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
  // Bounded to the 512-byte buffer: a longer result is cut to 511 characters and still terminated,
  // so a long parser message can lose its end in the log but not overrun.
  std::vsnprintf(buffer, sizeof buffer, format.c_str(), args);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  va_end(args);
  return buffer;
}

// A text as the log shows it: up to its first CR, at most 54 characters.
std::string log_text(const char* t) {
  // `t` must not be null; each caller tests its pointer before coming here.
  std::string s(t);
  const std::size_t cr = s.find('\r');
  if (cr != std::string::npos) s.resize(cr);
  if (s.size() > 54) s.resize(54);
  return s;
}

// --- Element types ------------------------------------------------------------------------------

// Construct kinds that the element stream has a layout for, besides segments (which come
// through WRITE_LEVEL_START_V2 only).
bool element_kind_writable(std::uint16_t kind) {
  // A segment also needs its id, its header list and a length record to be patched later, which a
  // single element call cannot supply.
  return kind != KIND_SEGMENT && tree_kind_writable(kind);
}

// Kinds whose payload is composed by an edition hook, which composes none in this edition.
bool hook_payload_kind(std::uint16_t kind) {
  // WRITE_ELEMENT_V2 asks this before it looks for header text, so these kinds are still written,
  // but with a zero payload and without the library's text.
  switch (kind) {
    case KIND_VRK_COMMAND: case KIND_LUM_COND: case KIND_LUM_PROC: case KIND_VARIABLE:
    case KIND_PROGRAM_CALL: case KIND_RESOURCE: case KIND_VARIANT:
      return true;
    default:
      return false;
  }
}

// A decimal text as a 32-bit value; false for anything else (or a value above 32 bits).
bool parse_decimal_u32(const char* t, std::uint32_t* value) {
  if (!t) return false;
  while (*t == ' ') ++t;
  // At least one digit is required, so an empty or blank text is refused instead of read as 0.
  if (*t < '0' || *t > '9') return false;
  std::uint64_t v = 0;
  for (; *t >= '0' && *t <= '9'; ++t) {
    // Checked after each digit, so v is at most 0xFFFFFFFF before the multiplication and cannot
    // overflow 64 bits however long the text is. "4294967296" reaches 429496729 after nine digits,
    // then 4294967296, and is refused.
    v = v * 10 + static_cast<unsigned>(*t - '0');
    if (v > 0xFFFFFFFFu) return false;
  }
  while (*t == ' ') ++t;
  // Only blanks may follow the digits: " 42 " gives 42, while "42x" is refused and leaves *value
  // untouched.
  if (*t) return false;
  *value = static_cast<std::uint32_t>(v);
  return true;
}

// Header elements write nothing to the element stream. Their values wait in g_state and the file_
// fonts until adopt_header_values runs after a successful load, so a failed import leaves the
// document's own settings alone.
void take_header_element(std::uint16_t type, const char* t, std::uint16_t param1) {
  const bool header_values = !(g_state.read_flags & READ_NO_HEADER_VALUES);
  switch (type) {
    case IMPORT_SHORT_INFO:
      if (!header_values) return;
      // g_state owns this copy. A repeated element replaces the earlier one, which has to be freed
      // here because no other pointer to it exists.
      free_block(g_state.short_info);
      g_state.short_info = (t && *t) ? pool_strdup(t) : nullptr;
      // Set for an empty text too: the null pointer is then adopted and clears the document's
      // short info, whereas a file without this element leaves it as it is.
      g_state.short_info_given = true;
      return;
    case IMPORT_IF_LAYOUT: g_state.if_vertical = param1 == 1; return;
    case IMPORT_LEVEL_NUMBERS: g_state.level_numbers = param1 != 0; return;
    case IMPORT_LINE_NUMBERS: g_state.line_numbers = param1 != 0; return;
    case IMPORT_SCREEN_FONT:
      // Starts from a default FontSpec, not from the copy of screen_font made before the parse.
      // With no text the default itself counts as given and is adopted.
      file_screen_font = FontSpec();
      if (t) font_from_text(&file_screen_font, t);
      g_state.screen_font_given = true;
      return;
    case IMPORT_PRINTER_FONT:
      file_printer_font = FontSpec();
      if (t) font_from_text(&file_printer_font, t);
      g_state.printer_font_given = true;
      return;
    case IMPORT_LAST_LEVEL_ID: {
      std::uint32_t value = 0;
      // The whole 32-bit value: a counter cut to 16 bits would hand out ids that segments
      // of the file already hold.
      if (!(g_state.read_flags & READ_NEW_SEGMENT_IDS) && parse_decimal_u32(t, &value))
        g_state.level_id = value;
      return;
    }
    default:  // privileges and later header data: nothing in this edition
      return;
  }
}

// --- Error file -----------------------------------------------------------------------------------

void open_error_file(std::uint32_t line) {
  // Set before the attempt, so the file is opened at most once per import and a failed open is not
  // repeated for each later message. The line kept below is therefore that of the first message.
  g_state.error_file_tried = true;
  g_state.first_error_line = line;
  // A document that is itself named like its error file is never overwritten.
  if (is_same_file(g_state.error_file.c_str(), g_state.document_path.c_str())) {
    // Counting this as a failure makes the import end with the message that no error file could be
    // written, which still gives the counts.
    g_state.error_file_failed = true;
    return;
  }
  // Created only when the first message arrives, so an import without messages makes no error
  // file.
  g_state.error_stream =
      stream_open(g_state.error_file.c_str(), nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
  if (!g_state.error_stream) g_state.error_file_failed = true;
}

void close_error_file() {
  if (!g_state.error_stream) return;
  // Read before the close, since the stream cannot be asked afterwards. An earlier write error or
  // a failing close each mark the file as failed.
  const bool failed = stream_failed(g_state.error_stream);
  if (stream_close(g_state.error_stream) != 0 || failed) g_state.error_file_failed = true;
  g_state.error_stream = nullptr;
}

// --- Adopting the file's values ---------------------------------------------------------------------

void adopt_font(int command, const FontSpec& stored) {
  if (g_import_host.adopt_font) {
    g_import_host.adopt_font(command, stored);
    return;
  }
  adopt_stored_font_fallback(command == kScreenFontCommandId ? &screen_font : &printer_font, stored);
}

// Called only once the tree has loaded. The display options are set without a "given" test because
// read_interchange_file fills them with the current options beforehand, so a file that does not
// mention one sets it to the value it already had.
void adopt_header_values() {
  if (g_state.read_flags & READ_NO_HEADER_VALUES) return;
  if (g_state.short_info_given) {
    free_block(short_info);
    // The block changes owner here. g_state's pointer is cleared next, otherwise the cleanup at
    // the end of the import would free the text the document now uses.
    short_info = g_state.short_info;
    g_state.short_info = nullptr;
  }
  set_display_option(OPTION_IF_VERTICAL, g_state.if_vertical);
  set_display_option(OPTION_SEGMENT_NUMBERS, g_state.level_numbers);
  set_display_option(OPTION_LINE_NUMBERS, g_state.line_numbers);
  if (g_state.screen_font_given) adopt_font(kScreenFontCommandId, file_screen_font);
  if (g_state.printer_font_given) adopt_font(kPrinterFontCommandId, file_printer_font);
}

void reset_state() {
  // Has to come before the assignment, which overwrites the only pointer to the block.
  free_block(g_state.short_info);
  g_state = ImportState();
}

bool start_command(const std::string& command) {
  // With a host the result is the host's and no message is shown here; without one the command is
  // only reported and the answer is false.
  if (g_import_host.start_command) return g_import_host.start_command(command.c_str());
  message_box(IDS_CANNOT_EXECUTE, 0, 0, command.c_str());
  return false;
}

void start_editor_command(const std::string& command, const char* templ) {
  if (command.empty())
    message_box(IDS_CANNOT_EXECUTE, 0, 0, templ);
  else
    start_command(command);
}

}  // namespace

void set_parser_library_host(const ParserLibraryHost& host) { g_library = host; }
void set_interchange_import_host(const InterchangeImportHost& host) { g_import_host = host; }
// Returns a reference to the live state, not a copy: the next import resets what it shows. Its
// short_info is null after an import, because the text was either handed to the document or freed.
const ImportState& last_import() { return g_state; }

// --- The callbacks ------------------------------------------------------------------------------------

int WRITE_ELEMENT_V2(void* user, std::uint16_t line, std::uint16_t type, std::uint16_t,
                     std::uint16_t wdx_line, const char* t, std::uint32_t, const void* reserved3,
                     std::uint32_t, const void* reserved5, std::uint16_t param1,
                     std::uint16_t param2) {
  // The stream that run_parser_library put in user_value, handed back by the library with each
  // writing callback.
  TextStream* stream = static_cast<TextStream*>(user);
  // Logged before any check, so an element that is refused below still appears in the log.
  if (g_state.debug_log) {
    std::string entry = formatted(IDS_IMPORT_LOG_ELEMENT, unsigned{line}, unsigned{type},
                                  unsigned{wdx_line}) +
                        formatted(IDS_IMPORT_LOG_ELEMENT_PARAMETERS, unsigned{param1}, unsigned{param2});
    for (const void* p : {static_cast<const void*>(t), reserved3, reserved5})
      if (p) entry += formatted(IDS_IMPORT_LOG_TEXT, log_text(static_cast<const char*>(p)).c_str());
    log_line(entry);
  }
  // This range test relies on the header types being numbered between these two. One outside the
  // range would go on to the construct-kind check instead.
  if (type >= IMPORT_SHORT_INFO && type <= IMPORT_PRIVILEGES) {
    take_header_element(type, t, param1);
    return stream_result(stream);
  }
  if (!element_kind_writable(type)) {
    // The flag is needed besides the -1: run_parser_library turns it into a failed import even
    // when the library's own result looks good.
    g_state.callback_failed = true;
    return -1;
  }
  // For a placeholder the two parameters are the owner's construct kind and the child role. Values
  // past the last known ones are refused before anything reaches the stream.
  if (type == KIND_PLACEHOLDER && (param1 > kLastConstructKind || param2 > kLastChildRole)) {
    g_state.callback_failed = true;
    return -1;
  }
  Construct c{};
  c.kind = type;
  c.line = line;
  // The construct only borrows the library's text: nothing is copied or freed here, and `c` ends
  // with this call. The cast is there because the payload field is not const.
  char* text_copy = const_cast<char*>(t);
  if (type == KIND_PLACEHOLDER) {
    set_placeholder_place(&c, param1, param2);
    c.line = 0;
  } else if (type == KIND_STATEMENT) {
    // An empty statement text becomes null, while free-format and header texts below are passed on
    // as they came, empty or not.
    c.payload.text = (t && *t) ? text_copy : nullptr;
  } else if (type == KIND_FREE_FORMAT) {
    c.payload.text = text_copy;
  } else if (hook_payload_kind(type)) {
    // The payload hook of these kinds composes nothing in this edition.
  } else if (has_header_text(&c)) {
    c.payload.text = text_copy;
  }
  // The outcome of the write is not returned; it is read from the stream state and write_ok right
  // after.
  write_tree_element(stream, &c);
  const int result = stream_result(stream);
  if (result) g_state.callback_failed = true;
  return result;
}

// Writes the opening of a segment in a fixed order: the segment element, its flags and id, a
// header list of one element, then the record whose position the library must hand back to
// WRITE_LEVEL_END. The level's contents follow through the other callbacks.
int WRITE_LEVEL_START_V2(void* user, std::uint16_t level_line, std::uint16_t,
                         std::uint16_t title_line, const char* title, std::uint32_t* position,
                         std::uint32_t level_id, std::uint32_t, const char* entry_name) {
  TextStream* stream = static_cast<TextStream*>(user);
  std::uint32_t id = 0;
  // With the counter at 7, a level without an id gets 8, one bringing 12 keeps 12 and lifts the
  // counter to 12, and the next without an id gets 13, so a fresh id never repeats one already
  // seen. Under READ_NEW_SEGMENT_IDS each segment is written with id 0 and the counter stays put.
  if (!(g_state.read_flags & READ_NEW_SEGMENT_IDS)) id = level_id ? level_id : ++g_state.level_id;
  if (id > g_state.level_id) g_state.level_id = id;
  ++g_state.levels;

  Construct segment{};
  segment.kind = KIND_SEGMENT;
  segment.line = level_line;
  write_tree_element(stream, &segment);
  write_segment_flags_and_id(stream, 0, id);
  Construct first{};
  // An untitled level gets a placeholder in the segment's header role, so the header list holds
  // exactly one element either way.
  if (title && *title) {
    first.kind = KIND_STATEMENT;
    first.line = title_line;
    first.payload.text = const_cast<char*>(title);
  } else {
    first.kind = KIND_PLACEHOLDER;
    set_placeholder_place(&first, KIND_SEGMENT, ROLE_HEADER);
  }
  write_tree_element(stream, &first);
  // A null element ends the header list, just as WRITE_TREE_END ends the other lists.
  write_tree_element(stream, nullptr);
  // Record length, source length and source position; WRITE_LEVEL_END fills them in.
  const std::int32_t at = begin_segment_record(stream, 0, 0);
  // 0 stands for "no position", and WRITE_LEVEL_END refuses it, so a failed record start cannot
  // lead to a patch at the beginning of the file.
  if (position) *position = at < 0 ? 0 : static_cast<std::uint32_t>(at);
  if (g_state.debug_log) {
    std::string entry = formatted(IDS_IMPORT_LOG_LEVEL_START, unsigned{level_line}, unsigned{id},
                                  g_state.levels, position ? unsigned{*position} : 0u);
    entry += formatted(IDS_IMPORT_LOG_LEVEL_TITLE, unsigned{title_line},
                       title ? log_text(title).c_str() : "");
    if (entry_name) entry += formatted(IDS_IMPORT_LOG_LEVEL_ENTRY, log_text(entry_name).c_str());
    log_line(entry);
  }
  const int result = stream_result(stream);
  // A negative record position counts as failure even when the stream itself reports none.
  if (result || at < 0) {
    g_state.callback_failed = true;
    return -1;
  }
  return 0;
}

// Completes the record begun by WRITE_LEVEL_START_V2. Since the library carries the position from
// start to end, nested levels need no stack here; each end patches its own record.
int WRITE_LEVEL_END(void* user, std::uint32_t position, std::uint32_t source_position,
                    std::uint32_t source_length, std::uint16_t lines) {
  TextStream* stream = static_cast<TextStream*>(user);
  const std::int32_t here = stream_tell(stream);
  std::uint32_t length = 0;
  // A position that no level start gave cannot be patched without damaging the stream.
  bool ok = here >= 0 && position > 0 && static_cast<std::uint32_t>(here) >= position + kSegmentRecordHeaderSize;
  if (ok) {
    // Counted from the record's start, header included: position 100 with the stream at 350 gives
    // 250. This value is only for the log line; end_segment_record is not given it.
    length = static_cast<std::uint32_t>(here) - position;
    // The source length goes before the source position here, the reverse of the callback's own
    // parameter order.
    end_segment_record(stream, static_cast<std::int32_t>(position), source_length, source_position);
  }
  if (g_state.debug_log)
    log_line(formatted(IDS_IMPORT_LOG_LEVEL_END, unsigned{position}, unsigned{length},
                       unsigned{source_position}, unsigned{source_length}, unsigned{lines}));
  if (!ok || stream_result(stream)) {
    g_state.callback_failed = true;
    return -1;
  }
  return 0;
}

// Writes nothing, because a list has no start mark in the stream, only the null element at its
// end. The counter is never lowered, so the log line of a list's end shows how many lists have
// started so far, not which one closes.
int WRITE_TREE_START(void*, std::uint16_t owner_kind, std::uint16_t role) {
  ++g_state.lists;
  if (g_state.debug_log)
    log_line(formatted(IDS_IMPORT_LOG_TREE_START, unsigned{owner_kind}, unsigned{role}, g_state.lists));
  return 0;
}

int WRITE_TREE_END(void* user) {
  TextStream* stream = static_cast<TextStream*>(user);
  write_tree_element(stream, nullptr);
  if (g_state.debug_log) log_line(formatted(IDS_IMPORT_LOG_TREE_END, g_state.lists));
  const int result = stream_result(stream);
  if (result) g_state.callback_failed = true;
  return result;
}

// Messages go to the error file and the log but do not touch the error and warning counts, which
// the library keeps through the pointers it was given. The answer is 0 even when the error file
// cannot be written, so the parse goes on.
int PARSE_ERROR_V2(std::uint16_t line, const char* t, std::uint16_t continues) {
  if (!g_state.error_file_tried) open_error_file(line);
  if (g_state.error_stream && !g_state.error_file_failed) {
    if (t) stream_write(g_state.error_stream, t, static_cast<int>(std::strlen(t)));
    stream_write(g_state.error_stream, "\r\n", 2);
    // From here on further messages skip the file, and the final message box says that it could
    // not be written.
    if (stream_failed(g_state.error_stream)) g_state.error_file_failed = true;
  }
  if (g_state.debug_log)
    log_line(formatted(IDS_IMPORT_LOG_MESSAGE, continues == 1 ? "T" : "F", t ? t : ""));
  return 0;
}

int WRITE_DEBUG(const char* t) {
  if (g_state.debug_log) log_line(t ? t : "");
  return 0;
}

// --- The library call ---------------------------------------------------------------------------------

std::uint16_t run_parser_library(int dos_handle, TextStream* output, WindowRef owner) {
  char directory[260] = "";
  // Without the hook, or when it fails, the directory stays empty and the library's bare name is
  // loaded. Directory and name are joined as they are, so the directory has to end with its own
  // separator.
  const DocumentHost& documents = document_host();
  if (documents.program_directory && !documents.program_directory(directory, sizeof directory))
    directory[0] = '\0';
  const std::string path = std::string(directory) + text(IDS_IMPORT_LIBRARY_NAME);

  void* library = nullptr;
  if (g_library.load_library) {
    library = g_library.load_library(path.c_str(), owner);
  } else {
    // Shown only when there is no loader at all; a loader that returns null gets no message from
    // this function.
    message_box(IDS_DLL_NOT_FOUND, 0, 0, path.c_str(), -1);
  }
  if (!library) {
    // The returned 0 is no verdict here: read_interchange_file decides by g_state.failed, which
    // every early return sets.
    g_state.failed = true;
    return 0;
  }
  log_line(formatted(IDS_IMPORT_LOG_USING_PARSER, path.c_str()));

  ZentParseProc entry = g_library.bind_entry ? g_library.bind_entry(library) : nullptr;
  if (!entry) {
    message_box(IDS_DLL_NOT_FOUND, 0, 0, path.c_str(), -1);
    if (g_library.free_library) g_library.free_library(library);
    g_state.failed = true;
    return 0;
  }

  std::uint16_t result = 0;
  // The raw block is made a ParserInterface by placement new, so its default values are in place
  // before the fields are filled. It therefore needs the explicit destructor call before
  // free_block.
  void* block = alloc_block(sizeof(ParserInterface));
  if (block) {
    ParserInterface* record = new (block) ParserInterface();
    record->version = kParserInterfaceVersion;
    record->host_window = owner;
    copy_bounded(record->edition, text(IDS_EDITION_SHORT).c_str(), sizeof record->edition);
    // Without the hook the handle number itself is passed on as a pointer value.
    record->file_handle = g_library.file_handle
                              ? g_library.file_handle(dos_handle)
                              : reinterpret_cast<void*>(static_cast<std::intptr_t>(dos_handle));
    record->user_value = output;
    copy_bounded(record->program_directory, directory, sizeof record->program_directory);
    copy_bounded(record->settings_file, settings_file_name, sizeof record->settings_file);
    record->write_element = WRITE_ELEMENT_V2;
    record->write_level_start = WRITE_LEVEL_START_V2;
    record->write_level_end = WRITE_LEVEL_END;
    record->write_tree_start = WRITE_TREE_START;
    record->write_tree_end = WRITE_TREE_END;
    record->parse_error = PARSE_ERROR_V2;
    record->write_debug = WRITE_DEBUG;
    // The library counts directly into g_state. The addresses hold during the call because g_state
    // is static and is reset only when an import starts.
    record->error_count = &g_state.errors;
    record->warning_count = &g_state.warnings;
    record->oem_flag = settings.wdx_oem ? 1 : 0;
    result = entry(record);
    record->~ParserInterface();
    free_block(block);
  } else {
    g_state.failed = true;
  }
  log_line(formatted(IDS_IMPORT_LOG_RESULT, unsigned{result}, unsigned{g_state.errors},
                     unsigned{g_state.warnings}, g_state.levels, g_state.lists));
  // Only after the entry has returned and the record is gone, since both the code and the
  // callbacks' caller live in the library.
  if (g_library.free_library) g_library.free_library(library);

  // A callback that answered -1 stopped the library, which then reports no failure itself.
  if (g_state.callback_failed) g_state.failed = true;
  // A parse with warnings still counts as success; any other result fails the import, whether or
  // not one of the messages below belongs to it.
  if (result != PARSE_OK && result != PARSE_WARNINGS) {
    g_state.failed = true;
    if (result == PARSE_STACK_OVERFLOW) message_box(IDS_STACK_OVERFLOW, 0, 0);
    if (result == PARSE_NO_MEMORY) set_out_of_memory();
    if (result == PARSE_BUSY) message_box(IDS_LIBRARY_BUSY, 0, 0, path.c_str());
  }
  return result;
}

// --- The import -------------------------------------------------------------------------------------

Construct* read_interchange_file(std::uint16_t purpose, WindowRef window, std::uint16_t flags,
                                 DocumentFile* document) {
  // One state serves all imports, so an import must not be started while another is running: it
  // would wipe the values the callbacks are collecting.
  reset_state();
  if (!document || !document->stream) {
    g_state.failed = true;
    return nullptr;
  }
  g_state.read_flags = flags;
  g_state.document_path = document->path;
  g_state.error_file = make_error_file_name(document->path);
  // Fresh segment ids go on from the program's last one, unless the file brings its own counter.
  g_state.level_id = last_level_id;
  const int handle = document->stream->handle;
  // The library reads through the bare handle, not through the stream, so the handle itself must
  // stand at 0. It is set last, so that it holds whatever position the stream's seek left behind.
  stream_seek(document->stream, 0);
  dos_seek(handle, 0, DOS_SEEK_SET);

  char debug_name[260] = "";
  read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_PARSER_DEBUG_FILE, "", debug_name,
                      sizeof debug_name, settings_file_name);
  if (debug_name[0]) {
    g_state.debug_log = stream_open(debug_name, nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
    // A log that cannot be opened is reported, but the import goes on without it.
    if (!g_state.debug_log) message_box(IDS_UNABLE_TO_OPEN, 0, 0, debug_name);
  }

  char temp_name[260] = "";
  // Remembered apart from the open result, because a name may exist even when the file could not
  // be opened, and only a real name may be deleted later.
  const bool named = make_temp_file_name(temp_name);
  TextStream* output =
      named ? stream_open(temp_name, nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0) : nullptr;
  if (!output) {
    message_box(IDS_UNABLE_TO_OPEN, 0, 0, temp_name);
    g_state.failed = true;
  }

  std::uint16_t result = 0;
  if (output) {
    busy(true);
    // The current options and fonts are the starting values; header elements met during the parse
    // replace them.
    g_state.if_vertical = display_option(OPTION_IF_VERTICAL);
    g_state.level_numbers = display_option(OPTION_SEGMENT_NUMBERS);
    g_state.line_numbers = display_option(OPTION_LINE_NUMBERS);
    file_screen_font = screen_font;
    file_printer_font = printer_font;
    g_state.output = output;
    // Cleared of earlier failures: a 0 left by another write would make every callback answer -1
    // and stop the parse at once.
    write_ok = 1;
    write_diagram_header(output, HEADER_ONLY, text(IDS_EDITION_CODE).c_str());
    const std::int32_t chunk = begin_chunk(output, "TREE", kTreeFormatSubversion);
    if (chunk < 0 || output_failed(output)) {
      g_state.failed = true;
    } else {
      result = run_parser_library(handle, output, window);
      // Runs even after a failed parse; the work file is then discarded below.
      end_chunk(output, chunk);
    }
    // Asked before the close, while the stream still exists. The close is checked on its own, as
    // it can fail after all writes seemed to succeed.
    if (output_failed(output)) g_state.failed = true;
    if (stream_close(output) != 0) {
      g_state.failed = true;
      // A drive already noted is kept. The blank stands for an unknown drive: it is not zero, so
      // the test before the load still sees a full disk.
      if (!full_disk_drive) full_disk_drive = last_closed_drive ? last_closed_drive : ' ';
    }
    g_state.output = nullptr;
  }

  stream_close(document->stream);
  document->stream = nullptr;
  if (g_state.debug_log) {
    stream_close(g_state.debug_log);
    g_state.debug_log = nullptr;
  }
  // Closed before the report, so that a late write error is known by then and an editor started
  // from there finds the complete file.
  close_error_file();

  Construct* tree = nullptr;
  if (output && !g_state.failed && !full_disk_drive && !out_of_memory()) {
    const std::uint32_t saved_level_id = last_level_id;
    // Set before the load, so that the program's counter already covers the file's ids while the
    // tree is built. If no tree comes back, the saved value is restored.
    if (!(flags & READ_NEW_SEGMENT_IDS)) last_level_id = g_state.level_id;
    tree = load_work_file(window, temp_name, flags);
    if (tree) {
      adopt_header_values();
      // These purposes want the contents alone, so the segment around them is taken off; for
      // others the tree stays as loaded.
      if (purpose == LOAD_INSERT || purpose == LOAD_STANDARD_FILE || purpose == LOAD_CLIPBOARD)
        tree = unwrap_segment(tree);
    } else {
      last_level_id = saved_level_id;
    }
  } else if (named) {
    // Reached when the work file was not handed to load_work_file, including when it got a name
    // but could not be opened.
    delete_path(temp_name);
  }
  // Also catches a load that gave no tree and an unwrapping that left none.
  if (!tree) g_state.failed = true;

  g_state.result = result;
  // What the document did not take is not kept for the next import.
  free_block(g_state.short_info);
  g_state.short_info = nullptr;

  const unsigned errors = g_state.errors, warnings = g_state.warnings;
  // The three outcomes exclude each other: a written error file gets the full report, a failed one
  // a message with the counts, and counts without any error text a short box.
  if (g_state.error_file_written()) {
    report_import_result(purpose, g_state.first_error_line, warnings, errors,
                         g_state.error_file.c_str(), document, window);
  } else if (g_state.error_file_failed) {
    message_box(IDS_IMPORT_NO_ERROR_FILE, 0, 0, shown_path(document->path), errors, warnings,
                g_state.error_file.c_str());
  } else if (errors + warnings > 0) {
    message_box(IDS_IMPORT_COUNTS, 0, 0, shown_path(document->path), errors, warnings);
  }
  if (output) busy(false);
  return tree;
}

// --- The report --------------------------------------------------------------------------------------

EditorCommands make_editor_commands(const char* error_editor_template,
                                    const char* source_editor_template, const char* shown_file,
                                    const char* error_file, std::uint32_t first_error_line) {
  EditorCommands commands;
  char line[16];
  std::snprintf(line, sizeof line, "%u", static_cast<unsigned>(first_error_line ? first_error_line : 1));
  auto expand = [&](const char* templ) {
    if (!templ || !*templ) return std::string();
    char buffer[kPlaceholderTextLimit + 1];
    copy_bounded(buffer, templ, sizeof buffer);
    struct Row {
      unsigned id;
      const char* value;
      bool path;
    };
    // Source file and line can each be written with either of two placeholders, giving the same
    // value. A null value is replaced by an empty text.
    const Row rows[] = {{IDS_EDITOR_PLACEHOLDER_SOURCEFILE, shown_file, true},
                        {IDS_EDITOR_PLACEHOLDER_FN, shown_file, true},
                        {IDS_EDITOR_PLACEHOLDER_ERRFILE, error_file, true},
                        {IDS_EDITOR_PLACEHOLDER_LINE, line, false},
                        {IDS_EDITOR_PLACEHOLDER_LN, line, false}};
    // A command that would not fit is not started at all rather than started cut short.
    for (const Row& row : rows)
      if (replace_placeholder_cased(buffer, row.id, row.value ? row.value : "", sizeof buffer, row.path) ==
          PLACEHOLDER_NO_ROOM)
        return std::string();
    return std::string(buffer);
  };
  commands.error_file_editor = expand(error_editor_template);
  commands.source_file_editor = expand(source_editor_template);
  return commands;
}

void report_import_result(std::uint16_t purpose, std::uint32_t first_error_line, unsigned warnings,
                          unsigned errors, const char* error_file, DocumentFile* document,
                          WindowRef window) {
  if (errors + warnings == 0 || !document) return;
  std::string shown = document->path;
  {
    // Only a dot in the file name itself counts: "C:\a.b\plan" becomes "C:\a.b\plan.", while
    // "C:\a.b\plan.txt" stays as it is.
    const std::size_t slash = shown.find_last_of("\\/:");
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    if (shown.find('.', name_start) == std::string::npos) shown += '.';
  }
  // Without editor settings both templates are empty and only the list box appears. With them,
  // both templates must be non-null, because their first characters are read next without a test.
  const char* error_editor = editor_settings ? editor_settings->error_file_editor : "";
  const char* source_editor = editor_settings ? editor_settings->source_file_editor : "";
  const bool run_error = *error_editor != 0;
  const bool run_source = *source_editor != 0;
  const char* error_name = error_file ? error_file : "";

  // While a sent request is served no question is asked and no editor starts, even when editors
  // are set.
  if (serving_sent_request() || (!run_error && !run_source)) {
    message_box(IDS_IMPORT_ERROR_LIST, BOX_OK | BOX_ICON_ASTERISK, 0, shown.c_str(), errors,
                warnings, error_name);
    return;
  }
  const std::uint16_t question = BOX_YES_NO | BOX_ICON_QUESTION;
  int answer = BUTTON_NO;
  if (run_error && run_source)
    answer = message_box(IDS_IMPORT_ASK_BOTH_EDITORS, question, 0, shown.c_str(), errors, warnings,
                         error_name);
  else if (run_error)
    answer = message_box(IDS_IMPORT_ASK_ERROR_EDITOR, question, 0, shown.c_str(), errors, warnings,
                         error_name);
  else
    answer = message_box(IDS_IMPORT_ASK_SOURCE_EDITOR, question, 0, shown.c_str(), errors, warnings);
  // Anything but Yes ends here, before the document's stream or protection is touched.
  if (answer != BUTTON_YES) return;

  // Only the source editor works on the document's own file, so the error editor alone leaves the
  // stream as it is.
  if (run_source && document->stream) {
    // Keeping the file is offered only for a normal open with warnings and no errors, of a
    // document that may be written and whose path calls for a lock, as a network drive does unless
    // it is listed in UnLockDrives.
    const bool lockable = purpose == LOAD_OPEN && errors == 0 && !document->write_protected &&
                          document_detail::is_lock_required(document->path);
    if (lockable) {
      int lock = read_profile_bool3(IDS_KEY_LOCK_SOURCE_ON_WARNINGS, IDS_SECTION_SETTINGS,
                                    settings_file_name, IDS_WORD_ASK, 0, 0, 2);
      if (lock == 2) {
        const int choice = message_box(IDS_LOCK_SOURCE_QUESTION, BOX_YES_NO_CANCEL | BOX_ICON_QUESTION,
                                       0, shown_path(document->path));
        // Yes gives the file to the editor (0), No keeps it here (1), and Cancel gives -1, which
        // matches neither branch below and ends the report.
        lock = choice == BUTTON_YES ? 0 : choice == BUTTON_NO ? 1 : -1;
      }
      if (lock == 0) {
        // Write protection here; the editor may change the file.
        document->write_protected = 1;
        close_stream(document);
      } else if (lock == 1) {
        // The file stays ours to save; the editor sees it read-only.
        document_detail::reopen_document_file(0, document);
      } else {
        return;  // Cancel: no editor runs
      }
    } else {
      // Closed without write protection: the document can still be saved to this path later.
      close_stream(document);
    }
    // Set whether the file was closed or kept open for reading, but not after Cancel, which has
    // already returned.
    document->released_to_editor = 1;
  }
  // An editor that is not set gets an empty template and so an empty command; the run_ flags, not
  // the empty text, decide whether it is started.
  const EditorCommands commands = make_editor_commands(
      run_error ? error_editor : "", run_source ? source_editor : "", shown.c_str(), error_name,
      first_error_line);
  // An editor that runs but whose command came back empty did not fit its buffer: it is
  // reported as not started, never started cut short.
  if (run_error) start_editor_command(commands.error_file_editor, error_editor);
  if (run_source) start_editor_command(commands.source_file_editor, source_editor);
  (void)window;
}

}  // namespace zent
