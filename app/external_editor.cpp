// The external editor's portable half: the Editors dialog's rules, the command line, the
// read-back of the edited file and the editing pass over the child-process seam.
#include "app/external_editor.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/child_process.h"
#include "app/frame_helpers.h"
#include "core/formats/text_stream.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/placeholders.h"
#include "core/platform/texts.h"
#include "editor/edit_commands.h"  // EDIT_CMD_EXTERNAL
#include "editor/text_edit.h"      // edit_command_for_mode

namespace zent {

// --- The Editors dialog ------------------------------------------------------------------------

const EditorsField editors_fields[EDITORS_FIELD_COUNT] = {
    {IDC_EDITORS_EXTERNAL_FIELD, IDC_EDITORS_EXTERNAL_BROWSE, IDS_EDITOR_PLACEHOLDER_TEMPFILE,
     offsetof(EditorSettings, external_editor), sizeof(EditorSettings::external_editor)},
    {IDC_EDITORS_SOURCE_FIELD, IDC_EDITORS_SOURCE_BROWSE, IDS_EDITOR_PLACEHOLDER_SOURCEFILE,
     offsetof(EditorSettings, source_file_editor), sizeof(EditorSettings::source_file_editor)},
    {IDC_EDITORS_ERROR_FIELD, IDC_EDITORS_ERROR_BROWSE, IDS_EDITOR_PLACEHOLDER_ERRFILE,
     offsetof(EditorSettings, error_file_editor), sizeof(EditorSettings::error_file_editor)},
};

// A row is found by its edit field or by its browse button, so a handler for either control
// reaches the same setting. Other controls give nullptr, which the caller must test for.
const EditorsField* find_editors_field(int control_id) {
  for (const EditorsField& f : editors_fields)
    if (control_id == f.field || control_id == f.button) return &f;
  return nullptr;
}

// Stops at the first problem, in table order, and names the control it belongs to. The check of
// the default editor comes after the three command fields.
EditorsCheck check_editors_choice(const EditorSettings& choice) {
  EditorsCheck check;
  for (const EditorsField& f : editors_fields) {
    const char* command = f.text(choice);
    // An empty command means that this editor is not set up, which is allowed here; the test after
    // the loop rejects it where the default editor depends on it.
    if (!command[0]) continue;
    const std::string placeholder = text(f.placeholder);
    if (find_text_nocase(command, placeholder.c_str())) continue;
    check.field = f.field;
    check.message = IDS_MSG_SYMBOL_MISSING;
    check.argument = placeholder;
    return check;
  }
  if (edit_command_for_mode(choice.default_editor) == EDIT_CMD_EXTERNAL && !choice.external_editor[0]) {
    check.field = IDC_EDITORS_DEFAULT_COMBO;
    check.message = IDS_MSG_EXTERNAL_EDITOR_NOT_CONFIGURED;
  }
  return check;
}

bool store_editors_choice(const EditorSettings& choice, EditorSettings& settings) {
  // Compared before the assignment, since afterwards both values would be equal.
  const bool default_changed = choice.default_editor != settings.default_editor;
  settings = choice;
  return default_changed;
}

// --- The command line ----------------------------------------------------------------------------

bool external_editor_command(const char* templ, const char* temp_file, TextPosition caret,
                             std::string& out) {
  // Cleared first, so a failure leaves an empty command and not an old one.
  out.clear();
  char buffer[EXTERNAL_EDITOR_SIZE];
  // A template as long as the buffer is refused too, because the terminating zero needs a byte.
  // This makes the strcpy below fit.
  if (!templ || std::strlen(templ) >= sizeof buffer) return false;
  std::strcpy(buffer, templ);
  const bool has_caret = caret.line >= 0 && caret.column >= 0;
  const std::string line = std::to_string(has_caret ? caret.line + 1 : 1);
  const std::string column = std::to_string(has_caret ? caret.column + 1 : 1);
  // The rows hold bare pointers into the two strings above, which therefore must live until the
  // loop is done.
  const struct {
    unsigned id;
    const char* value;
    bool quote_blanks;
  } rows[] = {
      {IDS_EDITOR_PLACEHOLDER_TEMPFILE, temp_file ? temp_file : "", true},
      {IDS_EDITOR_PLACEHOLDER_LINE, line.c_str(), false},
      {IDS_EDITOR_PLACEHOLDER_COLUMN, column.c_str(), false},
  };
  // Each replacement works on the result of the one before, in the same buffer. A negative answer
  // ends the whole call with out still empty.
  for (const auto& row : rows)
    if (replace_placeholder_cased(buffer, row.id, row.value, sizeof buffer, row.quote_blanks) < 0)
      return false;
  out = buffer;
  return true;
}

// --- Reading back ---------------------------------------------------------------------------------

ReadBackParts::~ReadBackParts() { clear(); }

// The parts are blocks from pool_strndup that this object owns, so they are released with
// free_block before the pointers are dropped.
void ReadBackParts::clear() {
  for (char* part : parts) free_block(part);
  parts.clear();
}

namespace {

// The edited file, read in pieces into a buffer of at most EDIT_READ_BYTES.
class EditedFileReader {
 public:
  // Opening may fail and leave a null stream, so opened() must be tested before fill() or close().
  explicit EditedFileReader(const char* path)
      : stream_(stream_open(path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_NONE,
                            STREAM_EXPAND_TABS | STREAM_NORMALIZE_LINE_ENDS)) {}
  // Closes the stream on the early returns of read_edited_text; after close() the pointer is null
  // and nothing happens here.
  ~EditedFileReader() {
    if (stream_) stream_close(stream_);
  }
  bool opened() const { return stream_ != nullptr; }

  // Reads after the text in `buffer` until it holds EDIT_READ_BYTES or the file ended.
  // With `skip_lf` an LF that comes first is dropped: it ends the line whose CR was the last
  // byte of the read before. False when reading failed.
  bool fill(std::string& buffer, bool skip_lf) {
    if (skip_lf) {
      char first;
      const int n = stream_read(stream_, &first, 1);
      if (n < 0) return false;
      if (n == 0) return true;
      // Any other character is text and becomes the start of the new buffer.
      if (first != '\n') buffer += first;
    }
    char chunk[STREAM_BUFFER_SIZE];
    while (buffer.size() < static_cast<std::size_t>(EDIT_READ_BYTES)) {
      // Limiting each read to the room left keeps the buffer from growing beyond EDIT_READ_BYTES.
      const std::size_t room = EDIT_READ_BYTES - buffer.size();
      const int n = stream_read(stream_, chunk, static_cast<int>(std::min(room, sizeof chunk)));
      if (n < 0) return false;
      if (n == 0) break;
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
  }

  bool close() {
    TextStream* s = stream_;
    // Set to null before closing, so the destructor does not close the stream a second time even
    // when this close fails.
    stream_ = nullptr;
    return stream_close(s) == 0;
  }

 private:
  TextStream* stream_;
};

bool keep_part(const std::string& text, ReadBackParts& out) {
  // On failure nothing is added to out; on success out owns the copy.
  char* copy = pool_strndup(text.data(), text.size());
  if (!copy) return false;
  out.parts.push_back(copy);
  return true;
}

}  // namespace

// Reads a buffer full, cuts a part off at its last line end, refills behind the remainder and
// repeats until the rest fits into one part. On failure, parts already cut may remain in out, so
// the caller must go by the status.
ReadBackStatus read_edited_text(const char* path, bool may_split, ReadBackParts& out,
                                std::size_t part_limit) {
  out.clear();
  EditedFileReader reader(path);
  if (!reader.opened()) return ReadBackStatus::unreadable;
  std::string buffer;
  buffer.reserve(EDIT_READ_BYTES + 1);
  if (!reader.fill(buffer, false)) return ReadBackStatus::unreadable;
  // A full buffer means the text has at least EDIT_READ_BYTES bytes, so a text of exactly that
  // length is already too long when it may not be split.
  if (buffer.size() >= static_cast<std::size_t>(EDIT_READ_BYTES) && !may_split)
    return ReadBackStatus::too_long;
  while (buffer.size() > static_cast<std::size_t>(EDIT_PART_LIMIT)) {
    // The line end at the cut belongs to neither part: "a CR LF b CR LF c" gives the part "a CR LF
    // b" and leaves "c" in the buffer.
    const std::size_t cr = buffer.rfind('\r');
    bool skip_lf = false;
    std::string part;
    // A CR at position 0 would give an empty part, so it is treated as if there were no line end
    // to cut at.
    if (cr != std::string::npos && cr > 0) {
      part = buffer.substr(0, cr);
      // Every line end reads as CR LF: a CR as the last byte has its LF in the next read.
      if (cr + 1 == buffer.size()) {
        skip_lf = true;
        buffer.clear();
      } else {
        buffer.erase(0, cr + 2);
      }
    } else {
      // Without a usable line end the whole buffer becomes one part, and the line continues in the
      // next.
      part.swap(buffer);
      buffer.clear();
    }
    // Tested before adding, so out never holds more than part_limit parts. Exceeding the limit is
    // reported as unreadable.
    if (out.parts.size() >= part_limit) return ReadBackStatus::unreadable;
    if (!keep_part(part, out)) return ReadBackStatus::out_of_memory;
    if (!reader.fill(buffer, skip_lf)) return ReadBackStatus::unreadable;
  }
  // Closed before the last part is stored, because a failing close makes the whole read count as
  // unreadable.
  if (!reader.close()) return ReadBackStatus::unreadable;
  // A text that ended with a cut has no empty statement behind it.
  if (out.parts.empty() || !buffer.empty()) {
    if (out.parts.size() >= part_limit) return ReadBackStatus::unreadable;
    // An empty file arrives here with no parts and an empty buffer, and is stored as one empty
    // part.
    if (!keep_part(buffer, out)) return ReadBackStatus::out_of_memory;
  }
  return ReadBackStatus::parts;
}

// --- The editing pass -----------------------------------------------------------------------------

namespace {

bool write_temp_file(const std::string& path, const std::string& text) {
  TextStream* s = stream_open(path.c_str(), nullptr, DOS_OPEN_WRITE | DOS_OPEN_CREATE, 0);
  if (!s) return false;
  // An empty text needs no write; opening with the create flag already provides the file.
  bool ok = text.empty() || stream_write(s, text.data(), static_cast<int>(text.size())) == 0;
  // The stream is closed after a failed write too, and a failing close alone also makes the result
  // false.
  if (stream_close(s) != 0) ok = false;
  return ok;
}

void show_busy(const ExternalEditorHost& host, bool busy) {
  if (host.busy_cursor) host.busy_cursor(busy);
}

void enable_windows(const ExternalEditorHost& host, bool enable) {
  if (host.enable_windows) host.enable_windows(enable);
}

// edited means that the wait succeeded and the file can be read back, failed that no process
// started, and quit that the wait returned false.
enum class PassEnd { edited, failed, quit };

// Starts the editor on the file and waits for its end with the windows disabled.
PassEnd edit_once(const std::string& command, const ExternalEditorHost& host) {
  const ChildProcess& seam = child_process();
  std::string program, arguments;
  split_program_and_arguments(command.c_str(), program, arguments);
  // Disabled before the start, so the user cannot change the document while the editor has its
  // text. Each way out below enables the windows again.
  enable_windows(host, false);
  show_busy(host, false);
  void* process = seam.start ? seam.start(program.c_str(), arguments.c_str(), ChildShow::normal)
                             : nullptr;
  if (!process) {
    enable_windows(host, true);
    // The seam has told the user; without one nobody has.
    if (!seam.start) message_box(IDS_CANNOT_EXECUTE, BOX_OK | BOX_ICON_EXCLAMATION, 0, command.c_str());
    return PassEnd::failed;
  }
  if (seam.bring_to_top) seam.bring_to_top(process);
  // Without a wait function the editor counts as ended at once.
  const bool ended = seam.wait ? seam.wait(process) : true;
  if (seam.close) seam.close(process);
  show_busy(host, true);
  enable_windows(host, true);
  return ended ? PassEnd::edited : PassEnd::quit;
}

}  // namespace

// Returns 1 only when replace_selection accepted the new text. Cancel, errors and an unchanged
// text give 0.
int run_external_edit(const ExternalEdit& edit, const ExternalEditorHost& host) {
  show_busy(host, true);
  int result = 0;
  std::string command;
  if (!external_editor_command(edit.command_template.c_str(), edit.temp_file.c_str(), edit.caret,
                               command)) {
    // The template is shown because the command is empty after this failure.
    message_box(IDS_CANNOT_EXECUTE, BOX_OK | BOX_ICON_EXCLAMATION, 0, edit.command_template.c_str());
  } else if (!write_temp_file(edit.temp_file, edit.text)) {
    message_box(IDS_MSG_TEMP_FILE_FAILED, BOX_OK | BOX_ICON_EXCLAMATION, 0, command.c_str());
  } else {
    // Retry after a too long text is the one way to a further pass; it starts the editor on the
    // same file without writing it again.
    for (;;) {
      if (edit_once(command, host) != PassEnd::edited) break;
      // Declared inside the loop, so the blocks of one pass are freed before the next.
      ReadBackParts parts;
      const ReadBackStatus status = read_edited_text(edit.temp_file.c_str(), edit.may_split, parts);
      if (status == ReadBackStatus::too_long) {
        // The file still holds the user's text: another pass lets the user shorten it.
        if (message_box(IDS_MSG_TEXT_TOO_LONG, BOX_RETRY_CANCEL | BOX_ICON_EXCLAMATION, 0) == BUTTON_RETRY)
          continue;
        break;
      }
      if (status == ReadBackStatus::unreadable)
        message_box(IDS_UNABLE_TO_OPEN, BOX_OK | BOX_ICON_EXCLAMATION, 0, edit.temp_file.c_str());
      if (status != ReadBackStatus::parts) break;
      // A text that comes back as one identical part is not written into the document, so the
      // result stays 0.
      const bool unchanged = parts.parts.size() == 1 && edit.text == parts.parts[0];
      if (!unchanged && host.replace_selection && host.replace_selection(parts.parts)) result = 1;
      break;
    }
  }
  // The failures above leave by break or fall through, not by return, so the busy cursor is
  // switched off for them as well.
  show_busy(host, false);
  return result;
}

}  // namespace zent
