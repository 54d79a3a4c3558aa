// The "File transfer settings" dialog on Win32: product list and product-dependent fields, follow-up commands over the record, and the directory chooser on template 105.
#include "transfer/settings_dialog_win.h"

#include <commdlg.h>

#include <string>

#include "core/platform/directory_chooser_win.h"
#include "core/platform/helpers.h"
#include "transfer/langres_win.h"
#include "transfer/settings_dialog.h"
#include "transfer/transfer_options_win.h"

namespace zent {
namespace {

using namespace settings_ctl;

// Runs the modal settings dialog over a working record and writes the options only after it ended
// with 1. SET_DEFAULT_TRANSFER_OPTIONS builds this session on its stack and hands its address to
// FTDLGPROC, where WM_INITDIALOG stores it in the window for the later handlers. The controls hold
// the current input, so a product change, OK and Postprocessing each read them back into the
// record before using it. The session's pointers lead into locked blocks, so both locks must last
// until the dialog has closed.
struct SettingsSession {
  SettingsRecord record;
  const TransferOptions* options;  // for the 3-D flags
  TransferDialogContext* ctx;      // help procedures
};

// The result is null until WM_INITDIALOG has stored the pointer, because the window's user slot
// starts at zero.
SettingsSession* session_of(HWND dialog) {
  return reinterpret_cast<SettingsSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// EM_LIMITTEXT restricts what the user types, not text set by the program. The limit leaves out
// the terminator, so callers pass the field's size less one, such as 8 for the 9 bytes of the
// processor name.
void set_item(HWND dialog, int id, const char* text, int limit) {
  SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  SetDlgItemTextA(dialog, id, text);
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The product is found by the item's text and not by its list position, so the result does not
// depend on the list's order. Here `product` is the combo box's control number.
TransferProduct chosen_product(HWND dialog) {
  HWND combo = GetDlgItem(dialog, product);
  const LRESULT i = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return TransferProduct::none;
  char name[128] = "";
  // CB_GETLBTEXT takes no buffer size, so the length is tested first. It does not count the
  // terminator: 127 characters still fit, 128 are refused.
  if (SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof name))
    return TransferProduct::none;
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
  return product_from_name(name);
}

void show_settings_record(HWND dialog, const SettingsRecord& r) {
  set_item(dialog, vnx_command, r.vnx_command, kFtVnxCommandSize - 1);
  set_item(dialog, host, r.partner, kFtHostSize - 1);
  set_item(dialog, processor, r.processor, 8);
  set_item(dialog, user_id, r.user_id, kFtUserIdSize - 1);
  set_item(dialog, account, r.account, kFtAccountSize - 1);
  set_item(dialog, remote_file, r.remote_file, kFtRemoteFileSize - 1);
  set_item(dialog, pre_processing, r.pre_processing, kFtLocalCommandSize - 1);
  set_item(dialog, post_processing, r.post_processing, kFtLocalCommandSize - 1);
  set_item(dialog, ft_dir, r.ft_file_directory, 259);
  set_item(dialog, aws_dir, r.aws_directory, 259);
  // CheckRadioButton unchecks the whole number range before it checks one button, so the two
  // numbers of each pair must stay adjacent, with the lower one first.
  CheckRadioButton(dialog, userid_radio, profile_radio, r.use_profile ? profile_radio : userid_radio);
  CheckRadioButton(dialog, send_radio, receive_radio, r.send ? send_radio : receive_radio);
  CheckRadioButton(dialog, text_radio, binary_radio, r.text ? text_radio : binary_radio);
  CheckDlgButton(dialog, overwrite, r.overwrite ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, compress, r.compress ? BST_CHECKED : BST_UNCHECKED);
}

// Hidden and disabled controls are read too, so their texts survive a change of product. With no
// product chosen the name becomes "". The follow-up commands have no control here and are left
// alone.
void read_settings_record(HWND dialog, SettingsRecord* r) {
  copy_bounded(r->product, product_name(chosen_product(dialog)), sizeof r->product);
  read_dialog_item(dialog, processor, r->processor);
  read_dialog_item(dialog, aws_dir, r->aws_directory);
  read_dialog_item(dialog, host, r->partner);
  read_dialog_item(dialog, vnx_command, r->vnx_command);
  r->send = checked(dialog, send_radio) ? 1 : 0;
  r->text = checked(dialog, text_radio) ? 1 : 0;
  r->overwrite = checked(dialog, overwrite) ? 1 : 0;
  r->compress = checked(dialog, compress) ? 1 : 0;
  r->use_profile = checked(dialog, profile_radio) ? 1 : 0;
  read_dialog_item(dialog, remote_file, r->remote_file);
  read_dialog_item(dialog, user_id, r->user_id);
  read_dialog_item(dialog, account, r->account);
  read_dialog_item(dialog, pre_processing, r->pre_processing);
  read_dialog_item(dialog, post_processing, r->post_processing);
  read_dialog_item(dialog, ft_dir, r->ft_file_directory);
}

// The browse buttons of 3-D dialogs: square, right beside their edits.
void align_browse_button(HWND dialog, int button, int edit) {
  RECT r;
  GetWindowRect(GetDlgItem(dialog, edit), &r);
  // The window's rectangle is in screen coordinates, but a child is placed in its parent's client
  // coordinates. The RECT is passed as two points, its corners.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // The edit's height becomes both sides of the button: an edit with right 180, top 40 and bottom
  // 54 puts a 14 by 14 button at 181, 40.
  const int side = r.bottom - r.top;
  SetWindowPos(GetDlgItem(dialog, button), nullptr, r.right + 1, r.top, side, side, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The drop-down shows every item: item height times count, the edit part and two borders.
void size_combo_dropdown(HWND dialog) {
  HWND combo = GetDlgItem(dialog, product);
  const int items = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  const int item_height = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
  // Index -1 asks for the height of the closed box's field instead of a list item.
  const int edit_height = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  RECT r;
  GetWindowRect(combo, &r);
  // The height of a drop-down combo box includes its opened list. With 12 items of 13, a field of
  // 15 and a border of 1 it is 156 + 15 + 2 + 4 = 177. The position 0, 0 is ignored because of
  // SWP_NOMOVE.
  SetWindowPos(combo, nullptr, 0, 0, r.right - r.left,
               item_height * items + edit_height + 2 * GetSystemMetrics(SM_CYBORDER) + 4,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void fill_product_list(HWND dialog, const char* selected) {
  HWND combo = GetDlgItem(dialog, product);
  for (unsigned id = 10000;; id += 100) {
    const std::string name = library_text(id);
    // The first id without text ends the list, so a gap in the string numbers would hide the
    // products behind it.
    if (name.empty()) break;
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  // The start index -1 makes the search cover the whole list. An empty name is not searched for.
  const LRESULT at = selected[0] ? SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(selected))
                                 : CB_ERR;
  // Setting the selection to -1 leaves the box without a choice.
  SendMessageA(combo, CB_SETCURSEL, at == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(at), 0);
}

BOOL settings_init(HWND dialog, LPARAM parameter) {
  auto* s = reinterpret_cast<SettingsSession*>(parameter);
  // Stored first, because the command and destroy handlers reach the session only through this
  // slot.
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  set_dialog_help(s->ctx, kHelpSettingsDialog);
  show_settings_record(dialog, s->record);
  fill_product_list(dialog, s->record.product);
  const TransferProduct p = product_from_name(s->record.product);
  // OK stays disabled without a known product; on_product_chosen enables it later.
  EnableWindow(GetDlgItem(dialog, ok), p != TransferProduct::none);
  if (p != TransferProduct::none) apply_product_controls(dialog, ProductDialog::settings, p);
  if (s->options && s->options->ctl3d_flag && s->options->ctl3d_library) {
    align_browse_button(dialog, ft_dir_browse, ft_dir);
    align_browse_button(dialog, aws_browse, aws_dir);
  }
  // Both edits must be released again in settings_destroy.
  subclass_double_click_edit(GetDlgItem(dialog, ft_dir));
  subclass_double_click_edit(GetDlgItem(dialog, aws_dir));
  // This must follow fill_product_list, since the height depends on the number of items.
  size_combo_dropdown(dialog);
  SetFocus(GetDlgItem(dialog, product));
  // FALSE keeps the focus just set; TRUE would let the dialog manager move it to its own default
  // control.
  return FALSE;
}

void on_product_chosen(HWND dialog) {
  SettingsSession* s = session_of(dialog);
  // The typed texts are saved before the product's rules are applied to the record.
  read_settings_record(dialog, &s->record);
  const TransferProduct p = chosen_product(dialog);
  settings_choose_product(&s->record, p);
  EnableWindow(GetDlgItem(dialog, ok), p != TransferProduct::none);
  apply_product_controls(dialog, ProductDialog::settings, p);
  // The record may have lost its profile choice: picking rdac with the profile button checked sets
  // use_profile to 0, and the user ID button must show that.
  CheckRadioButton(dialog, userid_radio, profile_radio, s->record.use_profile ? profile_radio : userid_radio);
}

void on_settings_ok(HWND dialog) {
  SettingsSession* s = session_of(dialog);
  // The controls are read while they still exist; after EndDialog the caller has just the record.
  read_settings_record(dialog, &s->record);
  switch (check_settings_record(s->record)) {
    case SettingsCheck::ok:
      EndDialog(dialog, 1);
      break;
    case SettingsCheck::aws_directory_missing:
      // The dialog stays open with the record already updated, which is harmless because the
      // options are not touched before result 1.
      MessageBeep(0);
      SetFocus(GetDlgItem(dialog, aws_dir));
      break;
    case SettingsCheck::no_product:
      break;
  }
}

void on_settings_postprocessing(HWND dialog) {
  SettingsSession* s = session_of(dialog);
  // This brings the record's product up to date, which the follow-up session needs.
  read_settings_record(dialog, &s->record);
  FollowUpSession follow{s->record.commands, product_from_name(s->record.product), s->ctx};
  // The commands return to the record only on result 1, and reach the options only if the settings
  // dialog is then left with OK too.
  if (run_library_dialog(104, dialog, DEF_FOLGE_VER_PROC, reinterpret_cast<LPARAM>(&follow)) == 1)
    s->record.commands = follow.record;
}

// A file-open dialog serves to choose a directory. It starts with the file name "Junk", and
// chooser_result_directory later cuts off the name part. The start and title strings must outlive
// the call because ofn holds pointers into them.
void choose_directory(HWND dialog, int edit) {
  const std::string start = chooser_start_directory(dialog_item_text(dialog, edit).c_str());
  const std::string title = library_text(edit == ft_dir ? 3800 : 3900);
  char file[MAX_PATH] = "Junk";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.hInstance = transfer_library_instance();
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  // A null start directory leaves the choice to the system.
  ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  ofn.lpstrTitle = title.c_str();
  // Without the hook and template flags, lpfnHook and lpTemplateName would be ignored.
  ofn.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  ofn.lpfnHook = HOOK_DIR_PROC;
  ofn.lpTemplateName = MAKEINTRESOURCEA(localized_dialog_number(105));
  // Cancel and failure alike leave the edit's text as it was.
  if (!GetOpenFileNameA(&ofn)) return;
  SetDlgItemTextA(dialog, edit, chooser_result_directory(file).c_str());
}

// The numbers 1 and 2 are also IDOK and IDCANCEL, so Enter and Esc arrive here as well. TRUE marks
// a message as handled, even where the notification code was of no interest.
BOOL settings_command(HWND dialog, WORD id, WORD code) {
  switch (id) {
    case ok: on_settings_ok(dialog); break;
    case cancel: EndDialog(dialog, 0); break;
    case product:
      if (code == CBN_SELCHANGE) on_product_chosen(dialog);
      break;
    case postprocessing: on_settings_postprocessing(dialog); break;
    case ft_dir_browse: choose_directory(dialog, ft_dir); break;
    case aws_browse: choose_directory(dialog, aws_dir); break;
    case ft_dir:
    case aws_dir:
      // The id is the edit's own number, so it can be passed on as the target.
      if (code == kEditDoubleClick) choose_directory(dialog, id);
      break;
    default: return FALSE;
  }
  return TRUE;
}

void settings_destroy(HWND dialog) {
  // A dialog destroyed before WM_INITDIALOG has no session, hence the test.
  if (SettingsSession* s = session_of(dialog)) restore_dialog_help(s->ctx);
  unsubclass_double_click_edit(GetDlgItem(dialog, ft_dir));
  unsubclass_double_click_edit(GetDlgItem(dialog, aws_dir));
}

}  // namespace
}  // namespace zent

using namespace zent;

extern "C" {

WORD WINAPI SET_DEFAULT_TRANSFER_OPTIONS(HWND owner, HGLOBAL options, const char* title,
                                         HelpSetContextProc set_context, HelpRestoreContextProc restore_context,
                                         EnableModelessProc enable_modeless, WORD hide_flag) {
  LockedBlock<TransferOptions> locked(options);
  if (!locked) return 0;
  zent::GlobalHandle& chain = transfer_context_chain();
  // The context opened here must be closed on the way out, so no return may be added between this
  // call and close_transfer_context.
  chain = open_transfer_context(chain, owner, nullptr, options, title, nullptr, nullptr, set_context,
                                restore_context, hide_flag, nullptr, nullptr);
  INT_PTR result = 0;
  {
    // The inner block releases the context's lock before the context is closed.
    LockedBlock<TransferDialogContext> ctx(find_transfer_context(chain, owner));
    SettingsSession session{settings_record_begin(*locked.get()), locked.get(), ctx.get()};
    std::uint32_t states[4] = {};
    // Both calls get the same states array, zeroed before the first, and they must stay paired
    // around the dialog.
    if (enable_modeless) enable_modeless(0, states);
    result = run_library_dialog(103, owner, FTDLGPROC, reinterpret_cast<LPARAM>(&session));
    // Only OK reaches the options, with everything the dialog and its follow-up dialog took.
    if (result == 1) apply_settings_record(session.record, locked.get());
    if (enable_modeless) enable_modeless(1, states);
  }
  chain = close_transfer_context(chain, owner);
  // A dialog that could not be created returns 0 or -1, and both count as nothing changed.
  return result == 1 ? 1 : 0;
}

INT_PTR CALLBACK FTDLGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return settings_init(dialog, lparam);
    case WM_COMMAND:
      return settings_command(dialog, LOWORD(wparam), HIWORD(wparam));
    case WM_DESTROY:
      settings_destroy(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK DEF_FOLGE_VER_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return follow_up_dialog_proc(dialog, message, wparam, lparam);
}

UINT_PTR CALLBACK HOOK_DIR_PROC(HWND dialog, UINT message, WPARAM, LPARAM) {
  return directory_chooser_hook(dialog, message);
}

}  // extern "C"
