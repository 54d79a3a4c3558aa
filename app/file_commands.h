// The File menu's commands (New, Open, Save, Save as, Print, Exit, About), the Open and Save
// as dialog runs, the checks for a file another program changed, and the document helpers
// that the commands share. Portable: the windows are reached through FileCommandHost.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/resources/frame_ids.h"
#include "core/platform/message_box.h"

namespace zent {

struct DocumentFile;
struct DocumentHost;
struct FileDialogRun;

// Help contexts of the two dialogs.
constexpr unsigned kOpenDialogHelpContext = 542;
constexpr unsigned kSaveAsDialogHelpContext = 548;

// What the file commands need of the windows, the dialogs and the other programs; the frame
// installs it. A null member falls back to what its comment says.
struct FileCommandHost {
  // Runs a common file dialog (template 535 with its hook) for `run`: 1 OK with run->path
  // filled, 0 Cancel. Null: every dialog is cancelled.
  int (*run_file_dialog)(WindowRef owner, unsigned title_id, FileDialogRun* run) = nullptr;
  // Starts a second instance of the program on `path` (null or empty: without a file),
  // read-only when asked. Null: nothing starts.
  bool (*start_new_instance)(const char* path, bool read_only) = nullptr;
  // Sends a command to the frame and returns when it is handled (8600 before a reload).
  // Null: nothing.
  void (*send_frame_command)(WindowRef frame, unsigned command) = nullptr;
  // Exit: WM_CLOSE to the frame. Null: nothing.
  void (*close_frame)(WindowRef frame) = nullptr;
  // Print (2225); 1 when it printed. Null: printing is not there, the command does nothing.
  // The frame leaves it null until the printing commands are built.
  int (*print_command)(WindowRef frame) = nullptr;
  // Shows the About box (dialog 540) with the free memory in KB measured before the reserve
  // was released. Null: nothing is shown.
  void (*show_about_box)(WindowRef frame, std::uint32_t free_kb) = nullptr;
  // The free memory in KB. Null: 0.
  std::uint32_t (*free_memory_kb)() = nullptr;
  // Sends the attached add-in the name of the document that changed. Null: nothing.
  void (*notify_addin)(const char* path) = nullptr;
  // The window titles follow the document's name. Null: nothing.
  void (*renew_titles)() = nullptr;
  // The Open recent menu is built again against open_dir. Null: nothing. The frame leaves it
  // null until the recent-files commands build that menu.
  void (*rebuild_recent_menu)() = nullptr;
  // The arrow cursor (or the mode's) after a command. Null: nothing.
  void (*arrow_cursor)() = nullptr;
  // Makes `path` the current drive and directory. Null: the C++ library's.
  bool (*change_directory)(const char* path) = nullptr;
};
void set_file_command_host(const FileCommandHost& host);
const FileCommandHost& file_command_host();

// --- Commands -------------------------------------------------------------------------------

// The File menu: 2200 New, 2205 Open, 2210 Save, 2220 and 2290 Save as, 2225 Print, 2280
// Exit, 8160 About. `code` is the WM_COMMAND notification code (1 from an accelerator).
// Returns 1 when the command did its work; a failed save makes Save and Save as return 0.
int file_command(WindowRef frame, unsigned id, unsigned code);

// Whether a command opening a file hands it to a second instance: Ctrl held at its start, or
// the separate-window setting with a document that is not empty (Shift alone keeps it in this
// window). `keys` holds the held keys as HELD_KEY_SHIFT and HELD_KEY_CTRL.
bool wants_separate_instance(unsigned keys);

// The Open dialog and the load of the chosen file; `separate` opens it in a second
// instance. 1 when a document was opened (or handed to a second instance).
int open_file_dialog(WindowRef frame, bool separate);

// Save: under the record's name (the Save as dialog when it has none). 1 when saved.
int save_current(WindowRef frame, DocumentFile* file);
// Save as (null) or Save under a given record's name; then the add-in is told. 1 when saved.
int save_command(WindowRef frame, DocumentFile* file);
// Chooses the target (choose_save_name) and saves there. 1 when saved.
int save_document_as(WindowRef frame, const char* current_name);

// The target of a save: with a current name that name (unless it is a write-protected
// document file or the user declines to overwrite another program's change), else the
// Save as dialog's choice. 1 with `name` filled, 0 with `name` empty.
int choose_save_name(WindowRef frame, const char* current_name, char* name, std::size_t size);

// --- Documents ------------------------------------------------------------------------------

// Fills the members of the documents' host that the file commands provide: discard, new,
// and the Insert file dialog. The frame installs the whole.
void fill_file_command_document_host(DocumentHost* host);

// The Insert file dialog (type 3) in insert_dir with insert_pattern, which follow the
// choice. 1 with the chosen path (260 bytes), 0 when cancelled.
int insert_file_dialog(WindowRef window, char* path);

// An untitled diagram from the standard file `standard_name` (null: "stdnew" with the
// default extension) replaces the document.
void new_document(WindowRef window, const char* standard_name);
// Lets the document go: unmodified, its tree and (unless kept) its other windows, its files,
// its short information and header texts.
void discard_document(WindowRef window, bool keep_views);
// Closes the work file and the streams of the current and export files, clears the records
// and the converted file's name.
void close_document_files();
// The file of the command line becomes the document (an untitled diagram when none did). 1
// when the named file was opened or created.
int open_command_line_file(WindowRef frame, const char* name);

// What ensure_file_exists found.
enum EnsureFileInfo : int {
  ENSURE_EXISTS = 0,      // the file opens for reading
  ENSURE_CREATED = 1,     // it did not exist and was created as an untitled diagram
  ENSURE_DECLINED = 2,    // it did not exist and the user did not want it created
  ENSURE_IN_USE = 3,      // another program holds it (sharing violation)
  ENSURE_NOT_OPENED = 4,  // it could not be opened or created for another reason
};
// 0 when the file exists (its probe is closed again), else 1 with the reason in `info`. A
// missing file is offered for creation (20200) when `ask` is set, and created without a
// question while an add-in's request is served.
int ensure_file_exists(WindowRef frame, const char* name, bool ask, EnsureFileInfo* info);

// --- Changes on disk ------------------------------------------------------------------------

// Command 8620: when the document's file changed on disk since it was loaded, saved or last
// looked at, asks 20244 (20245 when modified) and reloads on Yes. Each change is reported
// once.
void check_changed_on_disk(WindowRef frame);
// Before a save over the document's own file: BUTTON_YES when it may be overwritten (no
// change, or the user or the add-in's request agreed), else BUTTON_NO or BUTTON_CANCEL.
int check_before_overwrite(WindowRef frame);
// Esc to the frame, then the file again as the document (write-protected and the other
// windows kept when it was write-protected). Nothing is written.
void reload_document(WindowRef frame);

// --- Notices and helpers --------------------------------------------------------------------

// Tells an attached add-in that the document (or `path`) changed.
void notify_file_changed(const char* path);
// The run no longer serves an embedded object.
void end_embedding();
// The file's modification time, 0 when unreadable.
std::uint32_t get_file_time(const char* path);
// 1 when the document is untitled, unmodified and its diagram has no content.
int is_document_empty();
// The name messages give a file: relative to the Open directory, "(Untitled)" for an empty
// path; into `buffer`.
void format_file_name(char* buffer, std::size_t size, const char* path);
// A message box with the file's name (format_file_name) as its one argument.
int show_file_message(std::uint16_t id, std::uint16_t style, const char* path);

}  // namespace zent
