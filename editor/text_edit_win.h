// The program's edit fields on Win32: the edit-field subclass (tab stops, auto-indent, overwrite,
// OEM characters), the ZentEdit superclass, the double-click subclass, the construct text editor
// window (dialogs 529/530) with its commit, and small list, clipboard and style helpers.
#pragma once

#include <windows.h>

#include <cstdint>

#include "editor/text_edit.h"
#include "editor/view.h"

namespace zent {

// --- The in-place editor's hooks -------------------------------------------------------------
// Installed by the in-place editor so that the edit field never calls into it directly; a null
// member is skipped. `end_inplace_edit`: commit and end the running in-place edit (Alt+Enter,
// F10); `field_resized`: WM_SIZE of the in-place field; `overwrite_shown`: the overwrite state
// to show on the in-place edit's toolbar button 2380.
struct EditFieldInplaceHooks {
  bool (*end_inplace_edit)();
  void (*field_resized)(HWND field);
  void (*overwrite_shown)(bool on);
};
void set_edit_field_inplace_hooks(const EditFieldInplaceHooks& hooks);

// --- Registered messages of the subclass -------------------------------------------------------
// "LUM_EM_SUBINIT" (wParam 1 multi-line, 0 single-line: tab mode 1, no auto-indent),
// "LUM_EM_INDENT" (wParam: auto-indent on/off), "LUM_EM_SETMYTABSTOPS" (wParam: tab mode 0-4).
UINT lum_em_subinit_message();
UINT lum_em_indent_message();
UINT lum_em_setmytabstops_message();

// --- The edit-field subclass ---------------------------------------------------------------------
LRESULT CALLBACK EDITSUBCLASSPROC(HWND field, UINT message, WPARAM wparam, LPARAM lparam);
// Installs the subclass on the dialog's field and sends SUBINIT (multi-line flag), SETMYTABSTOPS
// (tab mode) and INDENT (auto-indent). The previous procedure is kept with the field itself, so
// several fields may be subclassed at once. False when the field does not exist.
bool subclass_editor_control(HWND dialog, int field_id, const TextEditOptions* options);
// Puts the field's previous procedure back (nothing when it is not subclassed).
void restore_editor_control(HWND dialog, int field_id);
// Installs the subclass on a field directly (the file dialogs) and sends SUBINIT with the field's
// multi-line style bit.
bool subclass_edit_field(HWND field);
// The previous procedure of a subclassed field, null when it is not subclassed.
WNDPROC previous_edit_procedure(HWND field);

// Whether the position display follows the field now (off while several blanks are typed in
// one go); the in-place editor asks before it shows the position.
bool edit_position_display_on();

// Types blanks up to the next tab stop of `tab_mode` at the caret: the first through
// `type_char_overwriting`, the others through `type_blanks`.
void insert_tab_blanks(WNDPROC previous, HWND field, int tab_mode);
// `count` WM_CHAR blanks straight to the previous procedure, with the position display off until
// the last one.
void type_blanks(WNDPROC previous, HWND field, int count);
// Types a character, replacing the one under the caret in overwrite mode (see `overwrite_action`).
LRESULT type_char_overwriting(WNDPROC previous, HWND field, UINT message, WPARAM ch, LPARAM lparam);
// WM_KEYDOWN of VK_INSERT with none of Ctrl, Shift and Alt down.
bool is_insert_key(UINT message, WPARAM key);
// Shows the overwrite mode: on the in-place toolbar button when `window` holds the in-place field
// 71, else in the window's check box 61 when it has one.
void show_overwrite_state(HWND window);

// --- ZentEdit and the double-click subclass -------------------------------------------------------
// Registers the class "ZentEdit": the EDIT class as GetClassInfoEx reads it, with overwrite
// typing. 1 when registered (or already there), else 0.
int register_edit_superclass(HINSTANCE instance);
LRESULT CALLBACK SUPEREDITWNDPROC(HWND field, UINT message, WPARAM wparam, LPARAM lparam);
// Edit fields whose double click is a command: WM_LBUTTONDBLCLK is posted to the parent as
// WM_COMMAND(MAKEWPARAM(id, 0x1000), field); WM_CHAR types with overwrite.
LRESULT CALLBACK DBLCLKEDITWINDOWPROC(HWND field, UINT message, WPARAM wparam, LPARAM lparam);
bool subclass_double_click_field(HWND field);
constexpr WORD kEditDoubleClickCode = 0x1000;

// --- The construct text editor window ---------------------------------------------------------------
INT_PTR CALLBACK COMMENT_DIALOG_BOX_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Runs the editor window on `view`'s selection (the running group open), modal with `owner`.
// 1 when the group was committed or left to the caller, 0 when the window ended without a commit
// or could not be shown (the caller aborts the group then).
int run_text_editor_window(HWND owner, ViewWindow* view);
// The commit of field 71 of `editor_window` (the editor window, or the diagram window holding the
// in-place field) for the current view: 0 committed, 1 failed (memory), 4 a program call's text
// left in the work buffer, 5 unchanged. The Capitalize/COBOL choices are read by the caller.
int commit_edit_dialog_text(HWND editor_window, TextEditOptions* options, int* caret_tracker, int limit);
// The numbers the position display shows for the caret of `field` (the caret tracker as
// `caret_of_edit_selection` keeps it).
EditPositionNumbers edit_field_position(HWND field, int* caret_tracker, int column_base, unsigned source_line);
// The position display of field 71 of `window` (statics 101, 102, 104): as on EN_CHANGE.
void update_edit_position_display(HWND window, int* caret_tracker, unsigned source_line,
                                  int column_base);

// --- Helpers ---------------------------------------------------------------------------------------------
// The metrics of the font `field` shows its text in.
TEXTMETRICA field_font_metrics(HWND field);
// Moves a window onto the screen (vertically first, then sideways); its size is kept.
void move_window_onto_screen(HWND window);
// Adds strings first, first + 1, ... to combo box `control` until the first empty one.
void fill_list_from_strings(HWND dialog, int control, unsigned first_id);
// Adds the non-empty strings first .. first + count - 1, item data the index i.
void fill_list_with_string_ids(HWND dialog, int control, unsigned first_id, int count);
// OR / AND-NOT the two halves of GWL_STYLE; clear returns the previous style.
void set_window_style_bits(HWND window, WORD high, WORD low);
LONG_PTR clear_window_style_bits(HWND window, WORD high, WORD low);

// Clipboard helpers for an OEM-font field; each opens and closes the clipboard itself.
// Replaces non-empty CF_TEXT by a converted copy (to OEM: upper-cased when asked, then converted;
// from OEM: converted, then upper-cased when asked). False when there was nothing to convert.
bool convert_clipboard_text(HWND owner, bool to_oem, bool upper);
// A new moveable copy of the format's data, or 0 when absent.
HGLOBAL copy_clipboard_data(HWND owner, UINT format);
// Empties the clipboard and sets `handle` for `format` (the clipboard owns it then).
bool put_clipboard_data(HWND owner, UINT format, HGLOBAL handle);
// Replaces CF_TEXT by its part before the first CR.
bool keep_first_clipboard_line(HWND owner);

// --- Other editions --------------------------------------------------------------------------------------
// The choice-list editor: 1 when the chosen text was committed.
int run_combo_text_editor(HWND window, ViewWindow* view, Construct* construct);
INT_PTR CALLBACK COMBO_BOX_DLG_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
BOOL CALLBACK COMBOCALLBACK(HWND child, LPARAM lparam);

}  // namespace zent
