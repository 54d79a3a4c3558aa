// The in-place editor of a diagram window: field 71 over the selected construct, its
// handler, the hatched frame, growth through the layout on device 3, the mouse while it
// runs, and the routing of the text-edit commands 2320/2323/2325 and 2370-2383.
//
// At most one in-place edit exists. It runs inside the command group that the Edit
// command began; committing ends the group, cancelling or a commit that changes nothing
// aborts it. The field is the edit field of editor/text_edit_win.h (subclassed, committed
// with commit_edit_dialog_text); that side reaches this one only through the hooks
// installed by install_inplace_editing.
#pragma once

#include <windows.h>

#include <cstdint>

#include "editor/inplace_edit.h"
#include "editor/view.h"

namespace zent {

// The field (0 when no edit runs).
HWND inplace_edit_window();

// Starts editing the text of the view's selection: in place when asked and possible
// (the field over the construct), else in the editor window (modal, through
// run_text_editor_window). 1 when an editor runs or ran and owns the command group, 0
// when nothing could start or the editor window ended without a commit (the caller aborts
// the group then).
int begin_text_edit(HWND owner, ViewWindow* view, bool in_place);

// The text-edit commands of the selected text construct, inside the group the Edit
// command began: 2320 in place, 2323 editor window, 2325 external editor (through the
// hook below). A selection whose joined text is longer than one field holds (29988
// characters) is refused with a message before either editor opens. Non-zero when the
// group was committed or handed to a running editor; otherwise the group has been aborted.
int edit_text_command(HWND frame, ViewWindow* view, std::uint16_t command);

// The external editor of 2325: non-zero when it took the text. Without a hook 2325
// answers 0 and stays gray.
using ExternalEditorHook = int (*)(HWND window, Construct* construct, TextPosition caret);
void set_external_editor_hook(ExternalEditorHook hook);
bool external_editor_available();

// The in-place editor's handler, called with the diagram window in the place of a
// dialog: WM_INITDIALOG (begin_text_edit), WM_COMMAND from the field (71) and the edit's
// commands (1 commit, 2 cancel, 52 Capitalize, 2381 select all). The field's own WM_SIZE
// reaches the edit through the edit-field hooks.
LRESULT inplace_edit_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Commits a running edit. True when no in-place edit remains afterwards; false when the
// commit failed and the field keeps its text (the caller's command is then dropped).
// Without a field it only leaves mouse mode 2.
bool end_inplace_edit();

// True when mouse mode 2 is on, the field exists and `window` is its parent.
bool is_inplace_editing(HWND window);

// Lays the construct out for the field's text (device 3) when the text outgrew it; 1
// when it was re-laid out and the field moved.
int grow_inplace_edit(HWND field, bool first_call);

// The hatched frame around the edited constructs, on the diagram window's prepared DC;
// nothing unless the window hosts the edit.
void paint_inplace_edit_frame(HWND window, HDC dc);

// The diagram window's part (each does nothing unless the window hosts the edit): after
// WM_SIZE the field follows its construct and its caret stays visible; on WM_SETFOCUS the
// focus goes on to the field (true then); a character typed into the window that started
// the edit goes on to the field.
void inplace_window_resized(HWND window);
bool inplace_window_focused(HWND window);
void forward_char_to_inplace_edit(HWND window, WPARAM ch, LPARAM lparam);

// What the edit needs of the frame: the status line (the position display and the edit's
// prompt) and whether help files for selected text are configured. A null member is skipped.
struct InplaceEditHost {
  void (*show_status_text)(const char* text) = nullptr;
  void (*push_prompt)(unsigned text_id) = nullptr;
  void (*pop_prompt)() = nullptr;
  // Tells that memory ran out (and clears the flag), for a commit that failed outside the
  // frame's commands: a window closed or a click outside the field.
  void (*report_out_of_memory)() = nullptr;
  // Whether help files for help on selected text are configured (2383 stays gray without).
  bool (*help_files_configured)() = nullptr;
};
void set_inplace_edit_host(const InplaceEditHost& host);

// The frame's handling of 2370-2381 (code: the notification code of its WM_COMMAND, 1
// for an accelerator, -1 (0xFFFF) for a toolbar button passing it on). For 2380 the frame
// has already toggled the overwrite mode; this shows it.
void inplace_frame_command(HWND frame, std::uint16_t id, std::uint16_t code);

// Tests only: the registered message "ZentTestInplaceCommitFailure" to the frame makes the
// next in-place commit run out of memory after `wparam` more system allocations. It is
// taken (true, *result 1) only while the settings file holds [Test] FailureInjection=yes;
// otherwise the message is not this function's (false).
bool handle_inplace_test_message(UINT message, WPARAM wparam, LRESULT* result);

// Installs the layout hook, the mouse hook of mode 2 and the edit field's hooks; start-up
// and the tests, once.
void install_inplace_editing();

}  // namespace zent
