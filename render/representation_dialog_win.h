// The Representation dialog (command 7300, dialog 525): its dialog procedure, the colour
// sample button, the if pictures, and the seam through which render runs modal dialogs
// and tells the diagram windows what changed.
#pragma once

#include <windows.h>
#include <commdlg.h>

namespace zent {

// What render needs of the frame to run its dialogs; filled by the frame at start-up. A
// null member falls back to the plain system call (dialogs), or is skipped.
struct RenderDialogHost {
  // Runs a modal dialog with the help context (the help manager's DialogBoxParam wrapper).
  INT_PTR (*dialog_box_param)(HINSTANCE instance, LPCSTR template_name, HWND owner,
                              DLGPROC procedure, LPARAM init, DWORD help_id) = nullptr;
  // Runs the colour dialog with the help context (the help manager's ChooseColor wrapper).
  BOOL (*choose_color)(CHOOSECOLORA* choose, DWORD help_id) = nullptr;
  // Refreshes every diagram window after the Representation dialog: always with
  // REFRESH_FRAME, with REFRESH_LAYOUT_STALE as well when `layout_stale`.
  void (*refresh_diagram_windows)(bool layout_stale) = nullptr;
  // With the 3-D controls library loaded: gives a control its 3-D look (Ctl3dSubclassCtl).
  void (*subclass_3d_control)(HWND control) = nullptr;
  // Whether an add-in is attached, and its label for the special-lines colour.
  bool (*addin_attached)() = nullptr;
  const char* (*addin_special_lines_label)() = nullptr;
};

void set_render_dialog_host(const RenderDialogHost& host);
const RenderDialogHost& render_dialog_host();

// Runs a dialog of the program's resources through the host (or DialogBoxParam).
INT_PTR run_render_dialog(HWND owner, int template_id, DLGPROC procedure, LPARAM init,
                          DWORD help_id);

// Command 7300: 1 when something changed (colours, numbers, if form, window options).
int representation_command(HWND window);

// Dialog procedure of dialog 525; the init value is the RepresentationChoice it edits.
INT_PTR CALLBACK DARSTELLUNG_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Subclass procedure of the colour sample button (control 3).
LRESULT CALLBACK COLORBUTTONPROC(HWND button, UINT message, WPARAM wparam, LPARAM lparam);
// The colour dialog for the working colour of `slot`; 1 when a colour was chosen.
int choose_slot_color(HWND dialog, int slot);

// Registers the class of the if pictures ("RBdbl") when the frame has not (its start-up
// registers it with RBWINDOWPROC); representation_command calls it before dialog 525. The
// dialog draws the pictures itself.
bool register_if_picture_class(HINSTANCE instance);

}  // namespace zent
