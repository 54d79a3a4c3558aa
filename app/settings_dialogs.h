// The records behind the Save settings and Source attributes dialogs: what each dialog
// starts with, the checks made at OK, and how an accepted record is taken over into the
// settings. The dialog procedures (app/settings_dialogs_win.h) only move values between
// their controls and these records.
#pragma once

#include <cstdint>
#include <vector>

// is_allowed_extension, which the default extension must pass, is one of the file dialogs' rules.
#include "app/file_dialogs.h"

namespace zent {

// --- Save settings (dialog 559) -----------------------------------------------------------

// The typed texts of the three directory fields hold at most this many characters.
constexpr int kDirectoryFieldLimit = 260;

struct SaveSettingsChoice {
  unsigned mask;                              // the checked boxes, as SaveSettingsMask bits
  char source_text[kDirectoryFieldLimit + 1];  // field 71: save directory and pattern
  char insert_text[kDirectoryFieldLimit + 1];  // field 72: insert directory and pattern
  char export_text[kDirectoryFieldLimit + 1];  // field 74: export directory and pattern
  int open_type;  // the pair the Open dialog starts with: 0 save, 1 source, 3 export
};

// Every box checked, the three pairs of `file_paths` joined with '\' and upper-cased, and
// the open pair's type (0 when it equals none).
SaveSettingsChoice save_settings_begin();

// One entry of the "Default file type for Open file" list: the check box whose text it
// shows and the pair it stands for.
struct OpenTypeEntry {
  int check_box;
  int type;
};

// The entries for the boxes the dialog has (`has_box` says which of 52, 54 and 57 exist),
// in that order: 52 the save pair (0), 54 the source pair (1), 57 the export pair (3).
std::vector<OpenTypeEntry> open_type_entries(bool (*has_box)(int check_box, void* data),
                                             void* data);

// The entry to select at the start: the first whose pair equals the open pair, else 0.
int initial_open_type_index(const std::vector<OpenTypeEntry>& entries);

// OK: the three fields become their pairs (whether their boxes are checked or not) and the
// open pair becomes a copy of the pair of `open_type`.
void save_settings_take(const SaveSettingsChoice& choice);

// Writes the keys of `mask` (save_settings_keys) between progress(1) and progress(0) (the
// busy cursor and the status text; null: none); a failed write then shows message 20047
// with the settings file's name. 0 for an empty mask (nothing is written) or a failed
// write, else 1.
int save_settings_write(void* frame, unsigned mask, void (*progress)(int begin));

// A browse button's field text split at its last '\' into the directory the directory
// chooser starts in (the '\' kept after a drive colon) and the pattern that follows.
void split_browse_text(const char* text, char* dir, int dir_size, char* pattern,
                       int pattern_size);

// The field's text after a directory was chosen: the directory, '\' (unless it ends in
// one) and the old pattern.
void browse_result_text(const char* chosen_dir, const char* pattern, char* out, int size);

// The directory part of the path the directory chooser returns: the path without its file
// name, the '\' kept only after a drive colon.
void chosen_directory(const char* path, char* out, int size);

// Title of the directory chooser for a directory field: string (field id - 29).
unsigned browse_title_id(int edit_id);

// --- Source attributes (dialog 539) ---------------------------------------------------------

struct SourceAttributes {
  char extension[8];   // the default extension as typed, without its dot (at most 3 shown)
  char indent[8];      // the indent as typed
  std::uint16_t oem;                   // sources are OEM
  std::uint16_t unix_line_ends;        // the line-end list's index: 1 UNIX
  std::uint16_t curly_bracket_indent;
  std::uint16_t copy_without_comment;
  std::uint16_t copy_options;          // CopyOption bits
};

// The current settings as the dialog shows them.
SourceAttributes source_attributes_begin();

enum class SourceAttributesCheck {
  ok,
  bad_indent,     // not a number 0-16: the dialog beeps and selects the field again
  bad_extension,  // refused by is_allowed_extension (message 20038 shown)
};

// The checks of OK, in order: the indent, then (outside Java mode) the extension. On ok
// `indent` and `extension` (with its dot, upper-cased) hold what is to be taken over.
SourceAttributesCheck check_source_attributes(const SourceAttributes& typed, bool java_mode,
                                              std::uint16_t* indent, char* extension,
                                              int extension_size);

// Takes a checked record over: the default extension (outside Java mode, also into the
// save pattern), indent, character set, line ends, braces and the copy options. Sets
// `settings_changed` and returns 1 when anything differs from before; 0 otherwise.
int apply_source_attributes(const SourceAttributes& typed, bool java_mode,
                            std::uint16_t indent, const char* extension);

// --- What the dialogs change elsewhere ------------------------------------------------------

// Installed by the frame at start-up; a null member is skipped.
struct SettingsDialogHost {
  // Save settings changed the Open directory: diagram window titles show names relative to
  // it and are renewed.
  void (*window_titles_changed)() = nullptr;
  // Save settings took new directories: both recent-file menus are rebuilt against them.
  void (*rebuild_recent_menus)() = nullptr;
};

void set_settings_dialog_host(const SettingsDialogHost& host);
const SettingsDialogHost& settings_dialog_host();

}  // namespace zent
