// Win32 side of the transfer dialogs: TRANSFERIEREN with the transfer-list, add/modify and follow-up dialogs, the file choosers and their hooks, and the double-click edit subclass.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "transfer/transfer_dialog.h"
#include "transfer/transfer_list.h"

namespace zent {

// The caller's modality callback (the program's EXENABLEMODELESSWINDOWS): 0 before a dialog
// with a state buffer of the library, 1 after it with the same buffer.
using EnableModelessProc = WORD(WINAPI*)(WORD restore, std::uint32_t* states);

// The notification code of a double click in a subclassed edit (WM_COMMAND to its parent).
constexpr WORD kEditDoubleClick = 0x1000;

// Replaces the edit's window procedure by DBLCLKEDITWINDOWPROC; the one replaced is kept
// with the window and given back when it is destroyed (or by unsubclass_double_click_edit).
void subclass_double_click_edit(HWND edit);
void unsubclass_double_click_edit(HWND edit);

// A dialog of the library in the caller's language, with its help context (level 0x22) set
// through the context's procedures while it runs.
INT_PTR run_library_dialog(unsigned template_number, HWND owner, DLGPROC procedure, LPARAM parameter);

// The resource id of the library's dialog n in the caller's language (n * 100 + 44 or 49).
unsigned localized_dialog_number(unsigned n);

// The help context of a dialog: set at its start, restored when it ends (no procedure: nothing).
void set_dialog_help(const TransferContext* context, std::uint16_t help_id);
void restore_dialog_help(const TransferContext* context);

// The follow-up processing dialog (template 104) over a record of its own: the transfer-list
// side gives it the commands of the entry under edit, the settings dialog those of its record.
// OK leaves the edited commands in `record`; nothing else is changed.
struct FollowUpSession {
  FollowUpRecord record;
  TransferProduct product;
  const TransferContext* help;
};
INT_PTR follow_up_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The whole text of a dialog's control; read into a record's field, cut to it.
std::string dialog_item_text(HWND dialog, int id);
template <std::size_t N>
void read_dialog_item(HWND dialog, int id, char (&field)[N]) {
  put_text(field, dialog_item_text(dialog, id).c_str());
}

// Shows, hides, enables and disables the product-dependent controls of a dialog by the product
// table, unchecking or emptying those the table clears.
void apply_product_controls(HWND dialog, ProductDialog which, TransferProduct product);

// A library text in the caller's language.
std::string library_text(unsigned id);

// The receive test of the add/modify dialog: true when the file can be written. An existing
// file is opened for writing without being emptied; a missing one is created exclusively and
// deleted again, so no existing file is ever changed.
bool local_file_is_writable(const char* path);

// The files (not folders) a wildcard path names, in name order.
std::vector<std::string> files_matching(const char* pattern);

}  // namespace zent

extern "C" {
// Shows the transfer-list dialog for the caller's list; the list becomes the library's and is
// freed before the call returns. Returns 0.
WORD WINAPI TRANSFERIEREN(HWND owner, HGLOBAL default_list, HGLOBAL options, const char* title,
                          const char* list_file, const char* working_directory,
                          zent::HelpSetContextProc set_context,
                          zent::HelpRestoreContextProc restore_context,
                          zent::EnableModelessProc enable_modeless, WORD hide_default_list_button,
                          const char* pre_processing, const char* post_processing);

INT_PTR CALLBACK TRANSFER_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK FT_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK FOLGE_VER_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
UINT_PTR CALLBACK LOCAL_FILE_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
UINT_PTR CALLBACK LOAD_SAVE_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK DBLCLKEDITWINDOWPROC(HWND edit, UINT message, WPARAM wparam, LPARAM lparam);

// START_FILE_TRANSFER: runs a list with the options' product through the library's own driver
// (installed when the library loads) or the one a test installed.
WORD WINAPI START_FILE_TRANSFER(HWND owner, HGLOBAL first, HGLOBAL options, const char* caption,
                                zent::TransferDialogContext* context, WORD all,
                                const char* pre_processing, const char* post_processing);
// Installs the function that START_FILE_TRANSFER hands its runs to (null: the library's own again).
void WINAPI SET_START_FILE_TRANSFER_DRIVER(zent::StartFileTransferProc driver);
}
