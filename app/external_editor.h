// The external editor of construct texts and the Editors dialog's record: the dialog's
// checks, the editor's command line, reading the edited text back and the whole editing
// pass. The system (the editor process, the windows, the diagram) is reached through seams,
// so that all of it runs in native tests; app/external_editor_win.h is the Win32 side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/resources/editors_ids.h"
#include "core/settings/settings.h"
#include "editor/view.h"  // TextPosition

namespace zent {

// --- Sizes --------------------------------------------------------------------------------------

// Room of the editor commands: the construct-text editor 519 characters, the two others 779.
constexpr std::size_t EXTERNAL_EDITOR_SIZE = sizeof(EditorSettings::external_editor);
constexpr std::size_t SOURCE_FILE_EDITOR_SIZE = sizeof(EditorSettings::source_file_editor);
constexpr std::size_t ERROR_FILE_EDITOR_SIZE = sizeof(EditorSettings::error_file_editor);

// Reading the edited file back: bytes the work buffer takes per read, and the longest text
// that is still one part (a longer one is cut at a line end).
constexpr int EDIT_READ_BYTES = 29990;
constexpr int EDIT_PART_LIMIT = 29989;
// More parts than this make the read-back fail.
constexpr int EDIT_PART_COUNT_LIMIT = 16384;

// --- The Editors dialog (568) ----------------------------------------------------------------------

// The dialog works on a copy of the settings; OK stores the copy after
// `check_editors_choice` passed, so a refused OK followed by Cancel changes nothing.

// One command field of the dialog: its control, its browse button, the placeholder its
// command must name, and the setting it edits (place and room in EditorSettings).
struct EditorsField {
  int field;
  int button;
  unsigned placeholder;
  std::size_t offset;
  std::size_t size;

  char* text(EditorSettings& settings) const { return reinterpret_cast<char*>(&settings) + offset; }
  const char* text(const EditorSettings& settings) const {
    return reinterpret_cast<const char*>(&settings) + offset;
  }
};

// The three command fields in the dialog's order: the construct-text editor (71, button 3,
// %TEMPFILE%), the source-file editor (72, 4, %SOURCEFILE%), the error-file editor (73, 5,
// %ERRFILE%).
constexpr int EDITORS_FIELD_COUNT = 3;
extern const EditorsField editors_fields[EDITORS_FIELD_COUNT];

// The field that a browse button (3, 4, 5) or a double click in a field (71, 72, 73)
// belongs to; null for any other id.
const EditorsField* find_editors_field(int control_id);

// The outcome of OK's checks: `field` 0 when everything passed; otherwise the control whose
// text is selected (71, 72, 73, or 141 for the default editor), the message to show (20625
// with `argument` the missing placeholder, or 20093).
struct EditorsCheck {
  int field = 0;
  unsigned message = 0;
  std::string argument;
};

// OK's checks in their order: each non-empty command holds its placeholder (%TEMPFILE%,
// %SOURCEFILE%, %ERRFILE%, found without regard to case; blanks only count as a command),
// and the external editor is the default editor only when its command is not empty.
EditorsCheck check_editors_choice(const EditorSettings& choice);

// Stores a checked choice; true when the default editor changed (the caller updates the
// text-edit buttons of the toolbar).
bool store_editors_choice(const EditorSettings& choice, EditorSettings& settings);

// --- The command line ---------------------------------------------------------------------------------

// The construct-text editor's command line from `templ`: %TEMPFILE% the temporary file (in
// double quotes when it holds a blank, unless the template quotes it already), %LINE% and
// %COLUMN% the caret's line and column counted from 1 ("1" each without a caret), each in
// the case its occurrence is written. False when the result would not fit into
// EXTERNAL_EDITOR_SIZE - 1 characters (nothing is cut; `out` is then empty).
bool external_editor_command(const char* templ, const char* temp_file, TextPosition caret,
                             std::string& out);

// --- Reading the edited text back ---------------------------------------------------------------

enum class ReadBackStatus {
  parts,          // `parts` holds the text (at least one part)
  too_long,       // a full read for a construct that must stay one statement: 20034
  unreadable,     // the file could not be opened, read or closed, or too many parts: 20045
  out_of_memory,  // a part could not be copied
};

// The parts of an edited file, each a pool string; those not taken over by the diagram are
// freed with the record.
struct ReadBackParts {
  std::vector<char*> parts;
  ReadBackParts() = default;
  ReadBackParts(const ReadBackParts&) = delete;
  ReadBackParts& operator=(const ReadBackParts&) = delete;
  ~ReadBackParts();
  void clear();
};

// Reads `path` with tabs expanded to multiples of 8 and every line end made CR LF. A text
// that fills a whole read (EDIT_READ_BYTES) is refused when `may_split` is false; otherwise
// every text longer than EDIT_PART_LIMIT is cut at its last line end, which goes (a CR LF
// stays whole even when the CR is the last byte of one read and the LF the first of the
// next), or, without a line end, where the read ended. A cut at the very end leaves no
// empty part behind it. A text of more than `part_limit` parts is unreadable (the limit
// is EDIT_PART_COUNT_LIMIT; tests pass a small one). Shows no message.
ReadBackStatus read_edited_text(const char* path, bool may_split, ReadBackParts& out,
                                std::size_t part_limit = EDIT_PART_COUNT_LIMIT);

// --- The editing pass --------------------------------------------------------------------------

// What a pass needs beside the child-process seam (app/child_process.h) and message_box.
// A member left empty is skipped (replace_selection: the text is not applied).
struct ExternalEditorHost {
  // The busy cursor (true) or the arrow (false).
  std::function<void(bool busy)> busy_cursor;
  // Disables the owner and the tool windows (false) or enables them again, restoring the
  // tool windows' states and activating the owner (true).
  std::function<void(bool enable)> enable_windows;
  // Puts the parts into the diagram in place of the selection, with the text caret and
  // anchor at the start; takes over the parts it uses (their pointers are cleared). True
  // when that succeeded.
  std::function<bool(std::vector<char*>& parts)> replace_selection;
};

// One edit of a construct's text in the outside editor.
struct ExternalEdit {
  std::string command_template;  // the ExternalEditor setting
  std::string temp_file;         // the program's temporary file
  std::string text;              // the construct's text as the editor gets it (CR LF lines)
  TextPosition caret = kNoTextPosition;
  bool may_split = true;         // the construct may become several statements
};

// The editing pass: writes the text to the temporary file (20043 with the command line when
// that fails, or when the command does not fit: 20042), starts the editor (its failure has
// been reported by the seam), waits for its end with the windows disabled, reads the file
// back. A text too long for its construct shows 20034 with Retry and Cancel: Retry runs the
// editor again on the same file, Cancel ends. A file that cannot be read back shows 20045.
// 1 when the edited text replaced the selection; 0 when nothing was applied (an unchanged
// text, any failure, Cancel, or a wait ended by WM_QUIT).
int run_external_edit(const ExternalEdit& edit, const ExternalEditorHost& host);

}  // namespace zent
