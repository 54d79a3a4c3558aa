// The transfer-list dialog and its add/modify, follow-up and file dialogs on Win32, and the double-click edit subclass.
#include "transfer/transfer_dialog_win.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/platform/helpers.h"
#include "transfer/ft_file_win.h"
#include "transfer/ft_start_win.h"
#include "transfer/langres_win.h"
#include "transfer/product_table.h"
#include "transfer/transfer_dialog.h"
#include "transfer/transfer_options_win.h"

namespace zent {
namespace {

// Name of the window property that holds the edit's previous window procedure. Its presence also
// marks an edit as subclassed, so subclass_double_click_edit tests it before doing anything.
constexpr const char* kOldEditProcProperty = "ZentFtlEditProc";
// on_open_list passes a single size for both the pre and the post buffer, so the two must keep the
// same length.
constexpr std::size_t kCommandBufferSize = kFtLocalCommandSize;  // pre- and post-processing

// --- Small helpers ----------------------------------------------------------------------------

void limit_item(HWND dialog, int id, int characters) {
  // EM_LIMITTEXT bounds what the user can type, not what SetDlgItemTextA puts in. Callers pass the
  // buffer size less one, which leaves room for the terminating zero.
  SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(characters), 0);
}

// A control that is missing from the dialog is skipped silently, so callers need not test for it.
void enable_item(HWND dialog, int id, bool on) {
  if (HWND c = GetDlgItem(dialog, id)) EnableWindow(c, on ? TRUE : FALSE);
}

bool item_checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The value is null until WM_INITDIALOG has stored it, and a dialog procedure can receive messages
// before that.
TransferDialogContext* dialog_context(HWND dialog) {
  return reinterpret_cast<TransferDialogContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Pair each call with unlock_options, which accepts the null that comes back when there are no
// options.
TransferOptions* locked_options(TransferDialogContext* ctx) {
  // The options stay locked by TRANSFERIEREN for the whole dialog.
  return ctx && ctx->options ? static_cast<TransferOptions*>(global_lock(ctx->options)) : nullptr;
}
void unlock_options(TransferDialogContext* ctx, TransferOptions* options) {
  if (options) global_unlock(ctx->options);
}

// The text is built from string first, the inserted text and string second; a second of 0 is
// passed where nothing follows. The context may be null, and the box then gets no title.
int box(TransferDialogContext* ctx, unsigned first, const char* inserted, unsigned second, UINT type,
        std::uint16_t help) {
  return transfer_message_box(first, inserted, second, type, ctx ? ctx->title : nullptr, help, ctx);
}

std::string current_directory() {
  char buf[MAX_PATH] = "";
  get_current_directory(buf, sizeof buf);
  return buf;
}

// The current directory belongs to the whole process, so it is set again before each use that
// depends on it. An empty working directory leaves it alone.
void enter_working_directory(TransferDialogContext* ctx) {
  if (ctx && ctx->working_directory[0]) SetCurrentDirectoryA(ctx->working_directory);
}
// Counterpart of enter_working_directory. The common file dialogs move the current directory to
// the folder of the chosen file, as OFN_NOCHANGEDIR is not set here, and this carries that move
// into the context for the next dialog.
void keep_working_directory(TransferDialogContext* ctx) {
  if (ctx) copy_bounded(ctx->working_directory, current_directory().c_str(), sizeof ctx->working_directory);
}

// The comdlg entry points, called through the help context of the file dialog.
bool run_file_dialog(TransferDialogContext* ctx, OPENFILENAMEA* ofn, bool save, std::uint16_t help) {
  // The help id is set before the dialog and restored after it whatever the outcome, so the
  // calling dialog gets its own help back on cancel too.
  set_dialog_help(ctx, help);
  const BOOL ok = save ? GetSaveFileNameA(ofn) : GetOpenFileNameA(ofn);
  restore_dialog_help(ctx);
  return ok != FALSE;
}

// The OK and Cancel texts of the library's file dialogs.
void label_file_dialog_buttons(HWND dialog) {
  // Works on the hook's own window: with OFN_ENABLEHOOK and without OFN_EXPLORER the system shows
  // the old-style dialog and hands the hook that dialog itself, where IDOK and IDCANCEL are direct
  // children.
  SetDlgItemTextA(dialog, IDOK, library_text(3000).c_str());
  SetDlgItemTextA(dialog, IDCANCEL, library_text(3100).c_str());
}

// --- Transfer-list dialog (template 100) -----------------------------------------------------------

std::vector<std::size_t> selected_lines(HWND dialog) {
  // Returns the selected rows in ascending order. on_modify takes the front one and on_delete
  // walks them from the back, so both rely on the sort. A count of zero or LB_ERR gives an empty
  // result.
  HWND list = GetDlgItem(dialog, list_ctl::list);
  const int n = static_cast<int>(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
  std::vector<int> items(n > 0 ? static_cast<std::size_t>(n) : 0u);
  if (n > 0) SendMessageA(list, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(items.data()));
  std::vector<std::size_t> out;
  for (int i : items)
    if (i >= 0) out.push_back(static_cast<std::size_t>(i));
  std::sort(out.begin(), out.end());
  return out;
}

// Makes one button the default for the Enter key and for drawing. DM_SETDEFID alone does not
// reliably redraw the previous button, so that one is first set back to a plain push button;
// otherwise two buttons could show the default frame.
void set_default_button(HWND dialog, int id) {
  const LRESULT old = SendMessageA(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(old) == DC_HASDEFID && LOWORD(old) != id)
    SendDlgItemMessageA(dialog, LOWORD(old), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(id), 0);
  SendDlgItemMessageA(dialog, id, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Call this after every change of the rows or of the selection, since nothing else keeps the
// buttons in step. It gathers the row count, the number of selected rows and whether a transfer
// system is set, and list_buttons decides from these three.
void update_list_buttons(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  TransferOptions* options = locked_options(ctx);
  // Only this flag is needed from the options, so they are unlocked again before any control is
  // touched.
  const bool system_set = options && options->transfer_system[0];
  unlock_options(ctx, options);
  const auto lines = static_cast<std::size_t>(SendDlgItemMessageA(dialog, list_ctl::list, LB_GETCOUNT, 0, 0));
  const ListButtons b = list_buttons(lines, selected_lines(dialog).size(), system_set);
  enable_item(dialog, list_ctl::start_list, b.start_list);
  enable_item(dialog, list_ctl::save, b.save_list);
  enable_item(dialog, list_ctl::remove, b.remove);
  enable_item(dialog, list_ctl::start_selected, b.start_selected);
  enable_item(dialog, list_ctl::change_direction, b.change_direction);
  enable_item(dialog, list_ctl::modify, b.modify);
  set_default_button(dialog, b.default_button);
}

// Uses the same two library texts as refill_list and on_add, so that a rewritten row looks like
// one that was filled in fresh.
std::string line_of(const TransferEntry& e) {
  return transfer_list_line(e, library_text(1700).c_str(), library_text(1800).c_str());
}

// Rebuilds the list box from the working list. Row i stands for transfer i of the chain, and
// modify, delete, change direction and start all use row numbers as chain positions, so the order
// of the rows must stay that of the chain.
void refill_list(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  HWND list = GetDlgItem(dialog, list_ctl::list);
  // Drawing is off while the rows are replaced, which avoids a repaint for each one. It has to be
  // switched on again below, followed by an invalidate so that the new content shows.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : transfer_list_lines(ctx->working_list, library_text(1700).c_str(),
                                                     library_text(1800).c_str()))
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  update_list_buttons(dialog);
}

// Rewrites the lines of the given transfers and selects them again.
void rewrite_lines(HWND dialog, const std::vector<std::size_t>& positions) {
  TransferDialogContext* ctx = dialog_context(dialog);
  HWND list = GetDlgItem(dialog, list_ctl::list);
  for (std::size_t i : positions) {
    LockedBlock<TransferEntry> e(transfer_at(ctx->working_list, i));
    // A position without a transfer is left out, and its row stays as it was.
    if (!e) continue;
    const std::string line = line_of(*e.get());
    const auto at = static_cast<WPARAM>(i);
    // A list box cannot change the text of a row, so the row is deleted and inserted at the same
    // index. The other rows keep their numbers, but the selection of this one is lost and is set
    // again.
    SendMessageA(list, LB_DELETESTRING, at, 0);
    SendMessageA(list, LB_INSERTSTRING, at, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessageA(list, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
  }
  // Selecting by message sends no LBN_SELCHANGE, so the buttons have to be updated explicitly.
  update_list_buttons(dialog);
}

// Moves the typed default logon into the shared options. The handlers that create, edit or start
// transfers call it first, so that the options they pass on hold what the dialog shows.
void take_default_logon_edit(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  TransferOptions* options = locked_options(ctx);
  if (options) take_default_logon(options, dialog_item_text(dialog, list_ctl::default_logon).c_str());
  unlock_options(ctx, options);
}

// The context is updated only when this runs, not as the user types, so it has to come before the
// texts are saved or handed to a transfer.
void take_pre_post_edits(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  read_dialog_item(dialog, list_ctl::pre_processing, ctx->pre_processing);
  read_dialog_item(dialog, list_ctl::post_processing, ctx->post_processing);
}

void show_pre_post(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  SetDlgItemTextA(dialog, list_ctl::pre_processing, ctx->pre_processing);
  SetDlgItemTextA(dialog, list_ctl::post_processing, ctx->post_processing);
}

// Without additional processing the group goes and what stands below it moves up.
void remove_additional_processing(HWND dialog) {
  HWND group = GetDlgItem(dialog, list_ctl::group);
  if (!group) return;
  RECT g;
  GetWindowRect(group, &g);
  // Screen coordinates become client coordinates of the dialog, which is what SetWindowPos expects
  // for a child. The 2 converts both corners of the rectangle.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&g), 2);
  RECT below{};
  HWND start_selected = GetDlgItem(dialog, list_ctl::start_selected);
  GetWindowRect(start_selected, &below);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&below), 2);
  // The shift is the distance from the top of the group to the top of the start-selected button.
  // With the group from 200 to 290 and the button at 300 it is 100: controls whose top is at 290
  // or lower move up by 100, and the dialog becomes 100 shorter.
  const int shift = below.top - g.top;
  // When the button does not stand below the top of the group there is no space to close, and the
  // layout is left alone.
  if (shift <= 0) return;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    // The test uses the group's rectangle as it was measured, so moves already made do not affect
    // it. Controls inside the group have their top above its bottom edge and stay where they are.
    if (r.top >= g.bottom)
      SetWindowPos(c, nullptr, r.left, r.top - shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT w;
  GetWindowRect(dialog, &w);
  // The height is that of the whole window, but frame and caption do not change, so the same shift
  // can be taken off. The position of 0, 0 is ignored because of SWP_NOMOVE.
  SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - shift,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Prepares the list dialog from the context given as parameter. The context must be stored in the
// window first, because show_pre_post and the later handlers fetch it from there.
BOOL list_dialog_init(HWND dialog, LPARAM parameter) {
  auto* ctx = reinterpret_cast<TransferDialogContext*>(parameter);
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  set_dialog_help(ctx, kHelpTransferListDialog);
  TransferOptions* options = locked_options(ctx);
  const TransferProduct product = options ? product_from_name(options->transfer_system) : TransferProduct::none;
  apply_product_controls(dialog, ProductDialog::transfer_list, product);
  // Either the pre- and post-processing group is taken out or its two edits are limited and
  // filled. A missing transfer system or missing options are treated as product none.
  if (product_without_pre_post(product)) {
    remove_additional_processing(dialog);
  } else {
    limit_item(dialog, list_ctl::pre_processing, kFtLocalCommandSize - 1);
    limit_item(dialog, list_ctl::post_processing, kFtLocalCommandSize - 1);
    show_pre_post(dialog);
  }
  // The list starts empty with nothing selected, so all actions that need rows begin disabled.
  // update_list_buttons takes over with the first change.
  for (int id : {list_ctl::start_list, list_ctl::start_selected, list_ctl::change_direction, list_ctl::save,
                 list_ctl::modify, list_ctl::remove})
    enable_item(dialog, id, false);
  HWND focus = GetDlgItem(dialog, list_ctl::default_list);
  // Without a default list its button cannot be used, so it is disabled, hidden on request, and
  // the focus goes to the add button instead. Focus on a disabled control would leave the keyboard
  // without effect.
  if (!ctx->default_list) {
    enable_item(dialog, list_ctl::default_list, false);
    if (ctx->hide_default_list_button) ShowWindow(focus, SW_HIDE);
    focus = GetDlgItem(dialog, list_ctl::add);
  }
  if (options) {
    const DefaultLogonField f = default_logon_field(*options);
    SetDlgItemTextA(dialog, list_ctl::default_logon_label, library_text(f.label_id).c_str());
    limit_item(dialog, list_ctl::default_logon, f.limit);
    // A password is not shown as it is typed; a profile is.
    SendDlgItemMessageA(dialog, list_ctl::default_logon, EM_SETPASSWORDCHAR, f.profile ? 0 : '*', 0);
    SetDlgItemTextA(dialog, list_ctl::default_logon, default_logon_text(*options).c_str());
  }
  unlock_options(ctx, options);
  SendDlgItemMessageA(dialog, list_ctl::list, LB_RESETCONTENT, 0, 0);
  SetFocus(focus);
  // FALSE tells the dialog manager that the focus has been set here; with TRUE it would move it to
  // the first control again.
  return FALSE;
}

void on_save_list(HWND dialog);

// "Save transfer list?" when the working list has changed: false when the user cancels (also
// a cancelled save).
bool ask_save_changed_list(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  // Only a list that still has transfers is asked about. When the last one has been deleted there
  // is nothing to save, even though list_changed is set.
  if (!ctx->working_list || !ctx->list_changed) return true;
  const int answer = box(ctx, 1900, nullptr, 0, MB_YESNOCANCEL | MB_ICONQUESTION, kHelpSaveQuestion);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) {
    on_save_list(dialog);
    // on_save_list returns nothing; choose_list_file leaves its outcome in cancelled, and that is
    // read here.
    if (ctx->cancelled) return false;
  }
  return true;
}

// Replaces the working list by a copy of the default list. The copy lets the user edit or delete
// transfers and still load the unchanged default list again.
void on_default_list(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  take_default_logon_edit(dialog);
  if (!ask_save_changed_list(dialog)) return;
  // The copy is made before the old list is freed, so a failed allocation loses nothing. An absent
  // default list gives a null copy too, which is not a failure, hence the test on both handles.
  GlobalHandle copy = copy_transfer_list(ctx->default_list);
  if (ctx->default_list && !copy) return;  // out of memory: the list stays as it is
  free_list_of_transfers(ctx->working_list);
  ctx->working_list = copy;
  ctx->list_changed = 0;
  refill_list(dialog);
}

// Data of one run of the add/modify dialog. It lives on the stack of on_add or on_modify, which is
// enough because the dialog is modal. The dialog's fields are collected in record and reach the
// transfer only on OK.
struct EditSession {
  TransferDialogContext* ctx;
  TransferEditRecord record;
};

// Creates a transfer first and lets the dialog fill it in. Until the dialog ends, entry_under_edit
// owns it; after that it is either appended to the working list or freed.
void on_add(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  take_default_logon_edit(dialog);
  ctx->entry_under_edit = create_new_transfer(ctx->options, nullptr, nullptr);
  if (!ctx->entry_under_edit) return;
  ctx->edit_mode = 0;
  EditSession session{ctx, {}};
  // Only 1 means OK. Cancel and any other result take the branch that frees the new transfer.
  if (run_library_dialog(101, dialog, FT_PROC, reinterpret_cast<LPARAM>(&session)) == 1) {
    // This may be the head of several transfers, since a wildcard in the local file name adds one
    // for each match. The rows are therefore built from the whole chain and not from one entry.
    GlobalHandle added = ctx->entry_under_edit;
    // Counted before the append, because this number is then the row of the first new transfer:
    // with 5 transfers in rows 0 to 4, the added ones start at row 5, and the list is scrolled
    // there.
    const std::size_t before = count_transfers(ctx->working_list);
    WorkingList(&ctx->working_list).append(added);
    HWND list = GetDlgItem(dialog, list_ctl::list);
    for (const std::string& line : transfer_list_lines(added, library_text(1700).c_str(), library_text(1800).c_str()))
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessageA(list, LB_SETTOPINDEX, before, 0);
    ctx->list_changed = 1;
    update_list_buttons(dialog);
  } else {
    free_list_of_transfers(ctx->entry_under_edit);
  }
  // In both branches the transfer now belongs to the working list or is gone, so the handle must
  // not stay behind here.
  ctx->entry_under_edit = nullptr;
}

void on_modify(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  const std::vector<std::size_t> selected = selected_lines(dialog);
  if (selected.empty()) return;
  take_default_logon_edit(dialog);
  // The dialog edits the transfer in place, inside the working list. It is not owned by
  // entry_under_edit here, so unlike in on_add nothing is freed on cancel. With several rows
  // selected only the first is edited.
  ctx->entry_under_edit = transfer_at(ctx->working_list, selected.front());
  if (!ctx->entry_under_edit) return;
  ctx->edit_mode = 1;
  EditSession session{ctx, {}};
  if (run_library_dialog(101, dialog, FT_PROC, reinterpret_cast<LPARAM>(&session)) == 1) {
    // The row was built from the old values and has to be made again; the list box keeps its own
    // copy of the text.
    rewrite_lines(dialog, {selected.front()});
    ctx->list_changed = 1;
  }
  ctx->entry_under_edit = nullptr;
}

void on_delete(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  const std::vector<std::size_t> selected = selected_lines(dialog);
  if (selected.empty()) return;
  if (box(ctx, 3200, nullptr, 0, MB_OKCANCEL | MB_ICONQUESTION, kHelpDeleteQuestion) != IDOK) return;
  // The head of the chain may be among the removed transfers, so the returned handle replaces the
  // old one.
  ctx->working_list = remove_transfers_at(ctx->working_list, selected);
  HWND list = GetDlgItem(dialog, list_ctl::list);
  // Rows go from the highest to the lowest so that the remaining numbers stay valid. With rows 1
  // and 3 selected, deleting 1 first would turn row 3 into row 2, and the next deletion would hit
  // the wrong one.
  for (auto i = selected.rbegin(); i != selected.rend(); ++i)
    SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(*i), 0);
  ctx->list_changed = 1;
  update_list_buttons(dialog);
  // The remove button may just have been disabled while it had the focus, so the focus moves to
  // the add button.
  SetFocus(GetDlgItem(dialog, list_ctl::add));
}

void on_change_direction(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  const std::vector<std::size_t> selected = selected_lines(dialog);
  change_direction_at(ctx->working_list, selected);
  // A turned transfer is a change of the list that a save would keep.
  if (!selected.empty()) ctx->list_changed = 1;
  // The turned transfers stay selected, so the user can turn them back or start them at once.
  rewrite_lines(dialog, selected);
}

// The directory of the list file and its name, where the list-file dialogs start.
void split_list_file(const char* list_file, std::string* directory, std::string* name) {
  // Needs file_name_part to return a pointer into list_file, since the directory length is the
  // difference of the two. C:\LISTS\A.FT gives C:\LISTS and A.FT. C:\A.FT keeps its backslash, as
  // C: alone would mean the current directory of that drive. A bare A.FT gives an empty directory.
  const char* part = file_name_part(list_file);
  *name = part;
  *directory = std::string(list_file, static_cast<std::size_t>(part - list_file));
  if (directory->size() > 1 && directory->back() == '\\' && (*directory)[directory->size() - 2] != ':')
    directory->pop_back();
}

// Runs the open or save dialog for list files and leaves the choice in path. It returns true only
// when the user confirmed a name, and records the opposite in ctx->cancelled for
// ask_save_changed_list.
bool choose_list_file(HWND dialog, bool save, char* path, DWORD size) {
  TransferDialogContext* ctx = dialog_context(dialog);
  std::string directory, name;
  split_list_file(ctx->list_file, &directory, &name);
  // The dialog takes its first file name from this buffer and writes the chosen one back into it,
  // so the buffer has to be a valid string before the call.
  copy_bounded(path, name.c_str(), size);
  char filter[128];
  build_filter_string(filter, sizeof filter, library_text(2600).c_str(), "*.FT");
  // The structure below stores only pointers, so title, filter and directory are locals that
  // outlive the dialog call. A temporary from library_text would be gone by then.
  const std::string title = library_text(save ? 1200 : 1100);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = path;
  ofn.nMaxFile = size;
  ofn.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
  ofn.lpstrTitle = title.c_str();
  // Added by the dialog when the user types a name without an extension, so LIST becomes LIST.FT.
  ofn.lpstrDefExt = "FT";
  ofn.Flags = OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
              (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  ofn.lpfnHook = LOAD_SAVE_PROC;
  // The only way for the hook LOAD_SAVE_PROC to learn the context; it reads the value in
  // WM_INITDIALOG.
  ofn.lCustData = reinterpret_cast<LPARAM>(ctx);
  // Holds 2 while the save dialog runs, 1 for the open dialog, and 0 when neither is up.
  ctx->file_dialog_mode = save ? 2 : 1;
  const bool ok = run_file_dialog(ctx, &ofn, save, save ? kHelpSaveListDialog : kHelpOpenListDialog);
  ctx->file_dialog_mode = 0;
  // A dialog that fails counts as cancelled too, since both return false.
  ctx->cancelled = ok ? 0 : 1;
  return ok;
}

// Loads a list file in place of the working list. The question about unsaved changes comes before
// the file is chosen, and the old list is freed only after the new one has been read in full.
void on_open_list(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  enter_working_directory(ctx);
  if (ask_save_changed_list(dialog)) {
    char path[MAX_PATH] = "";
    if (choose_list_file(dialog, false, path, sizeof path)) {
      // Read into buffers of their own: a file that is refused leaves the list, its pre- and
      // post-processing and the list file as they were.
      char pre[kCommandBufferSize] = "", post[kCommandBufferSize] = "";
      const FtReadResult result = load_transfer_list_reporting(path, ctx, ctx->title, pre, post, sizeof pre);
      if (result.status == kFtReadOk) {
        free_list_of_transfers(ctx->working_list);
        // From here the context owns the chain that was read.
        ctx->working_list = result.first;
        copy_bounded(ctx->pre_processing, pre, sizeof ctx->pre_processing);
        copy_bounded(ctx->post_processing, post, sizeof ctx->post_processing);
        copy_bounded(ctx->list_file, path, sizeof ctx->list_file);
        ctx->list_changed = 0;
        show_pre_post(dialog);
        refill_list(dialog);
      } else if (result.status == kFtCannotOpen) {
        // Of the results other than success, only a file that cannot be opened gets its message
        // here.
        box(ctx, 300, path, 0, 0, kHelpUnableToOpen);
      }
    }
  }
  // Reached on every path, so a folder the user browsed to is kept for the next dialog even when
  // nothing was loaded.
  keep_working_directory(ctx);
}

void on_save_list(HWND dialog) {
  TransferDialogContext* ctx = dialog_context(dialog);
  enter_working_directory(ctx);
  // Both commands are written into the list file, so the edits are read before the store.
  take_pre_post_edits(dialog);
  char path[MAX_PATH] = "";
  if (choose_list_file(dialog, true, path, sizeof path)) {
    // Remembered even if the store below fails, so the next file dialog starts from the same
    // place.
    copy_bounded(ctx->list_file, path, sizeof ctx->list_file);
    if (store_transfer_list_with_cursor(ctx->working_list, path, ctx->pre_processing, ctx->post_processing)) {
      // Cleared only after a successful store; otherwise the user would no longer be asked to
      // save.
      ctx->list_changed = 0;
    } else {
      // The message names the drive by its letter: C:\LISTS\A.FT gives C. A path without a drive,
      // such as a network path that starts with two backslashes, gives a question mark.
      char drive[2] = {path[0] && path[1] == ':' ? path[0] : '?', '\0'};
      box(ctx, 1601, drive, 1602, 0, kHelpDiskFull);
    }
  }
  keep_working_directory(ctx);
}

// A missing or empty path counts as no file. Only the attributes are asked for, so the file is not
// opened.
bool command_file_exists() {
  const char* bat = ft_bat_path();
  return bat && *bat && GetFileAttributesA(bat) != INVALID_FILE_ATTRIBUTES;
}

// Starts the whole list or just the selected rows. The refusal because of an existing command file
// comes first, before marks, options or context have been changed.
void on_start(HWND dialog, bool all) {
  TransferDialogContext* ctx = dialog_context(dialog);
  TransferOptions* options = locked_options(ctx);
  const TransferProduct product = options ? product_from_name(options->transfer_system) : TransferProduct::none;
  unlock_options(ctx, options);
  if (start_refused_by_command_file(product, command_file_exists())) {
    box(ctx, 1300, ft_bat_path(), 1400, 0, kHelpCommandFileExists);
    return;
  }
  if (!all) {
    HWND list = GetDlgItem(dialog, list_ctl::list);
    const auto n = static_cast<std::size_t>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    std::vector<bool> selected(n);
    // The vector has one flag for each row, in chain order, which is how mark_selected matches
    // them to transfers. LB_GETSEL is negative on error, so the comparison with zero treats that
    // as not selected.
    for (std::size_t i = 0; i < n; ++i) selected[i] = SendMessageA(list, LB_GETSEL, i, 0) > 0;
    mark_selected(ctx->working_list, selected);
  }
  // Options and both commands must be current before the start below, which receives them from the
  // context.
  take_default_logon_edit(dialog);
  take_pre_post_edits(dialog);
  if (!ctx->working_list) return;
  // The last flag tells whether the whole list is meant or only the transfers marked above.
  START_FILE_TRANSFER(dialog, static_cast<HGLOBAL>(ctx->working_list), static_cast<HGLOBAL>(ctx->options),
                      ctx->title, ctx, all ? 1 : 0, ctx->pre_processing, ctx->post_processing);
}

void on_close(HWND dialog) {
  take_default_logon_edit(dialog);
  // A cancelled question or save leaves the dialog open with the list unchanged.
  if (!ask_save_changed_list(dialog)) return;
  EndDialog(dialog, 0);
}

void on_list_notification(HWND dialog, WORD code) {
  if (code == LBN_SELCHANGE) update_list_buttons(dialog);
  if (code != LBN_DBLCLK) return;
  HWND list = GetDlgItem(dialog, list_ctl::list);
  const LRESULT caret = SendMessageA(list, LB_GETCARETINDEX, 0, 0);
  // In a multiple-selection list a click can also take a selection away, so the row under the
  // caret has to be selected. Testing the modify button as well keeps a double click from doing
  // what the button would not allow at that moment.
  if (caret >= 0 && SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(caret), 0) > 0 &&
      IsWindowEnabled(GetDlgItem(dialog, list_ctl::modify)))
    on_modify(dialog);
}

// The notification code matters only for the list box; the buttons act on their id alone. TRUE
// marks the command as handled, FALSE leaves it to the dialog manager.
BOOL list_dialog_command(HWND dialog, WORD id, WORD code) {
  switch (id) {
    case list_ctl::list: on_list_notification(dialog, code); break;
    case list_ctl::default_list: on_default_list(dialog); break;
    case list_ctl::add: on_add(dialog); break;
    case list_ctl::modify: on_modify(dialog); break;
    case list_ctl::remove: on_delete(dialog); break;
    case list_ctl::change_direction: on_change_direction(dialog); break;
    case list_ctl::open: on_open_list(dialog); break;
    case list_ctl::save: on_save_list(dialog); break;
    case list_ctl::start_list: on_start(dialog, true); break;
    case list_ctl::start_selected: on_start(dialog, false); break;
    case list_ctl::close: on_close(dialog); break;
    default: return FALSE;
  }
  return TRUE;
}

// --- Add/modify dialog (template 101) -----------------------------------------------------------

EditSession* edit_session(HWND dialog) {
  return reinterpret_cast<EditSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// A transfer is identified either by user ID, account and password or by a profile, so one side is
// disabled whenever the other is on. The text in the disabled edits is kept, and switching back
// shows it again.
void enable_identification(HWND dialog, bool profile) {
  for (int id : {edit_ctl::user_id, edit_ctl::account, edit_ctl::logon_password}) enable_item(dialog, id, !profile);
  enable_item(dialog, edit_ctl::profile, profile);
}

// Fills the dialog from the record. read_edit_record is the way back for everything but the
// directory, so a new field has to be added to both.
void show_edit_record(HWND dialog, const TransferEditRecord& r) {
  SetDlgItemTextA(dialog, edit_ctl::directory, r.directory);
  SetDlgItemTextA(dialog, edit_ctl::host, r.host);
  SetDlgItemTextA(dialog, edit_ctl::vnx_command, r.vnx_command);
  SetDlgItemTextA(dialog, edit_ctl::user_id, r.user_id);
  SetDlgItemTextA(dialog, edit_ctl::account, r.account);
  SetDlgItemTextA(dialog, edit_ctl::logon_password, r.logon_password);
  SetDlgItemTextA(dialog, edit_ctl::remote_file, r.remote_file);
  SetDlgItemTextA(dialog, edit_ctl::file_password, r.file_password);
  SetDlgItemTextA(dialog, edit_ctl::local_file, r.local_file);
  SetDlgItemTextA(dialog, edit_ctl::profile, r.profile);
  CheckDlgButton(dialog, edit_ctl::overwrite, r.overwrite ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, edit_ctl::compress, r.compress ? BST_CHECKED : BST_UNCHECKED);
  // CheckRadioButton clears every button with an id between the two given, so the ids of a pair
  // must enclose nothing else.
  CheckRadioButton(dialog, edit_ctl::text_radio, edit_ctl::binary_radio,
                   r.text ? edit_ctl::text_radio : edit_ctl::binary_radio);
  CheckRadioButton(dialog, edit_ctl::send_radio, edit_ctl::receive_radio,
                   r.send ? edit_ctl::send_radio : edit_ctl::receive_radio);
  CheckRadioButton(dialog, edit_ctl::user_id_radio, edit_ctl::profile_radio,
                   r.use_profile ? edit_ctl::profile_radio : edit_ctl::user_id_radio);
  // Setting a radio button by message sends no click, so edit_dialog_command does not run and the
  // edits are enabled here.
  enable_identification(dialog, r.use_profile != 0);
}

// The directory is not read back, because it is a label that only on_browse_local_file changes;
// the record keeps its value.
void read_edit_record(HWND dialog, TransferEditRecord* r) {
  read_dialog_item(dialog, edit_ctl::host, r->host);
  read_dialog_item(dialog, edit_ctl::vnx_command, r->vnx_command);
  read_dialog_item(dialog, edit_ctl::user_id, r->user_id);
  read_dialog_item(dialog, edit_ctl::account, r->account);
  read_dialog_item(dialog, edit_ctl::logon_password, r->logon_password);
  read_dialog_item(dialog, edit_ctl::remote_file, r->remote_file);
  read_dialog_item(dialog, edit_ctl::file_password, r->file_password);
  read_dialog_item(dialog, edit_ctl::local_file, r->local_file);
  read_dialog_item(dialog, edit_ctl::profile, r->profile);
  r->overwrite = item_checked(dialog, edit_ctl::overwrite) ? 1 : 0;
  r->compress = item_checked(dialog, edit_ctl::compress) ? 1 : 0;
  // Each pair of radio buttons becomes one flag, taken from one button; the other choice is simply
  // 0.
  r->text = item_checked(dialog, edit_ctl::text_radio) ? 1 : 0;
  r->send = item_checked(dialog, edit_ctl::send_radio) ? 1 : 0;
  r->use_profile = item_checked(dialog, edit_ctl::profile_radio) ? 1 : 0;
}

// OK is possible only with a local file name. It runs on every change of that edit, and once after
// the dialog has been filled.
void update_edit_ok(HWND dialog) {
  enable_item(dialog, edit_ctl::ok, GetWindowTextLengthA(GetDlgItem(dialog, edit_ctl::local_file)) > 0);
}

// Prepares the add/modify dialog. The session is stored first, as filling the edits already sends
// notifications to the dialog procedure.
BOOL edit_dialog_init(HWND dialog, LPARAM parameter) {
  auto* session = reinterpret_cast<EditSession*>(parameter);
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  TransferDialogContext* ctx = session->ctx;
  const bool modify = ctx->edit_mode == 1;
  set_dialog_help(ctx, modify ? kHelpModifyDialog : kHelpAddDialog);
  SetWindowTextA(dialog, library_text(modify ? 900 : 800).c_str());
  limit_item(dialog, edit_ctl::host, kFtHostSize - 1);
  limit_item(dialog, edit_ctl::user_id, kFtUserIdSize - 1);
  limit_item(dialog, edit_ctl::account, kFtAccountSize - 1);
  limit_item(dialog, edit_ctl::logon_password, kFtLogonPasswordSize - 1);
  limit_item(dialog, edit_ctl::remote_file, kFtRemoteFileSize - 1);
  limit_item(dialog, edit_ctl::file_password, kFtFilePasswordSize - 1);
  limit_item(dialog, edit_ctl::local_file, kFtLocalFileSize - 1);
  limit_item(dialog, edit_ctl::profile, kFtProfileSize - 1);
  limit_item(dialog, edit_ctl::vnx_command, kFtVnxCommandSize - 1);
  // The record takes its directory from the current directory, so the working directory has to be
  // entered before edit_record_begin.
  enter_working_directory(ctx);
  TransferOptions* options = locked_options(ctx);
  if (options) {
    LockedBlock<TransferEntry> entry(ctx->entry_under_edit);
    session->record = edit_record_begin(entry.get(), *options, current_directory().c_str());
    show_edit_record(dialog, session->record);
    // Comes after show_edit_record, because the product table can clear and disable controls. In
    // the other order the record's values would reappear in controls the product does not use.
    apply_product_controls(dialog, ProductDialog::edit_transfer, product_from_name(options->transfer_system));
  }
  unlock_options(ctx, options);
  update_edit_ok(dialog);
  // Makes a double click in the local file edit open the file dialog. FT_PROC undoes it in
  // WM_DESTROY.
  subclass_double_click_edit(GetDlgItem(dialog, edit_ctl::local_file));
  return TRUE;
}

void on_browse_local_file(HWND dialog) {
  EditSession* session = edit_session(dialog);
  TransferDialogContext* ctx = session->ctx;
  char path[MAX_PATH] = "";
  char filter[128];
  build_filter_string(filter, sizeof filter, library_text(2700).c_str(), "*.*");
  const std::string title = library_text(1000);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrInitialDir = ctx->working_directory[0] ? ctx->working_directory : nullptr;
  ofn.lpstrTitle = title.c_str();
  // OFN_FILEMUSTEXIST is left out, so a name that does not exist yet can be chosen for a file to
  // be received.
  ofn.Flags = OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  ofn.lpfnHook = LOCAL_FILE_PROC;
  ofn.lCustData = reinterpret_cast<LPARAM>(ctx);
  const bool ok = run_file_dialog(ctx, &ofn, false, kHelpLocalFileDialog);
  // The chosen file's folder becomes the working directory, and both the directory label and the
  // shortened name below are made from it. It is kept on cancel as well.
  keep_working_directory(ctx);
  if (!ok) return;
  // Takes over what has been typed so far; then only the directory and the local file are replaced
  // by the choice.
  read_edit_record(dialog, &session->record);
  copy_bounded(session->record.directory, directory_label(ctx->working_directory).c_str(),
               sizeof session->record.directory);
  copy_bounded(session->record.local_file, shorten_to_current_directory(path, ctx->working_directory),
               sizeof session->record.local_file);
  SetDlgItemTextA(dialog, edit_ctl::directory, session->record.directory);
  // Changing the text sends EN_CHANGE, and through it update_edit_ok enables the OK button.
  SetDlgItemTextA(dialog, edit_ctl::local_file, session->record.local_file);
}

void on_edit_postprocessing(HWND dialog);

// The name a file message shows: the path shortened to the current directory.
const char* shown_name(const std::string& path) { return shorten_to_current_directory(path.c_str(), current_directory().c_str()); }

// Checks a name without wildcard expansion. A file to send must exist and not be a directory; a
// file to receive must be one that can be written or created. On failure the user gets a message,
// and the caller keeps the dialog open.
bool check_single_file(HWND dialog, const TransferEditRecord& r, const std::string& path) {
  TransferDialogContext* ctx = edit_session(dialog)->ctx;
  if (r.send) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    box(ctx, 400, shown_name(path), 500, 0, kHelpFileNotFound);
    return false;
  }
  if (local_file_is_writable(path.c_str())) return true;
  box(ctx, 400, shown_name(path), 1500, 0, kHelpUnableToCreate);
  return false;
}

// Checks the input and carries it into the transfer. Each early return leaves the dialog open with
// the user's entries, and EndDialog with 1 is reached only after all checks have passed.
void on_edit_ok(HWND dialog) {
  EditSession* session = edit_session(dialog);
  TransferDialogContext* ctx = session->ctx;
  TransferEditRecord& r = session->record;
  read_edit_record(dialog, &r);
  // Applies the rule of update_edit_ok once more to the text actually read.
  if (!r.local_file[0]) return;
  if (!edit_record_secrets_storable(r)) {
    // A control character could not be kept in a list file.
    MessageBeep(0);
    return;
  }
  const std::string path = edit_local_path(r);
  // Modify concerns exactly one transfer, so wildcards are not expanded on this path; the name
  // goes straight to the check for a single file.
  if (ctx->edit_mode == 1) {
    if (!check_single_file(dialog, r, path)) return;
    LockedBlock<TransferEntry> entry(ctx->entry_under_edit);
    finish_modify(entry.get(), r, path);
    EndDialog(dialog, 1);
    return;
  }
  GlobalHandle chain = nullptr;
  // Only the name part is examined, so the directory does not take part in the matching.
  if (has_wildcard(file_name_part(path.c_str()))) {
    const std::vector<std::string> names = files_matching(path.c_str());
    if (names.empty()) {
      box(ctx, 400, shown_name(path), 500, 0, kHelpFileNotFound);
      return;
    }
    const std::string directory(path.c_str(), static_cast<std::size_t>(file_name_part(path.c_str()) - path.c_str()));
    {
      LockedBlock<TransferEntry> commands(ctx->entry_under_edit);
      if (!commands) return;
      // The follow-up dialog writes its commands into the transfer under edit and not into the
      // record, so that transfer is passed along as their source.
      chain = make_wildcard_transfers(r, directory, names, *commands.get());
    }
    if (!chain) return;
  } else if (!check_single_file(dialog, r, path)) {
    return;
  }
  // A chain made from wildcards is handed over here; for a single file it is null. If finish_add
  // fails, the dialog stays open.
  if (finish_add(ctx->entry_under_edit, r, path, chain)) EndDialog(dialog, 1);
}

BOOL edit_dialog_command(HWND dialog, WORD id, WORD code) {
  switch (id) {
    case edit_ctl::ok: on_edit_ok(dialog); break;
    case edit_ctl::cancel: EndDialog(dialog, 0); break;
    case edit_ctl::user_id_radio:
    case edit_ctl::profile_radio: enable_identification(dialog, id == edit_ctl::profile_radio); break;
    case edit_ctl::browse: on_browse_local_file(dialog); break;
    case edit_ctl::postprocessing: on_edit_postprocessing(dialog); break;
    // This edit sends two codes of interest: EN_CHANGE from the control itself and
    // kEditDoubleClick, posted by DBLCLKEDITWINDOWPROC.
    case edit_ctl::local_file:
      if (code == EN_CHANGE) update_edit_ok(dialog);
      if (code == kEditDoubleClick) on_browse_local_file(dialog);
      break;
    default: return FALSE;
  }
  return TRUE;
}

// --- Follow-up processing dialog (template 104) ----------------------------------------------------

void on_edit_postprocessing(HWND dialog) {
  EditSession* session = edit_session(dialog);
  TransferDialogContext* ctx = session->ctx;
  LockedBlock<TransferEntry> entry(ctx->entry_under_edit);
  TransferOptions* options = locked_options(ctx);
  FollowUpSession follow{};
  // The dialog starts from the transfer's own commands, from those of the options when there is no
  // transfer, and from an empty record when there is neither.
  follow.record = entry ? follow_up_from(*entry.get()) : options ? follow_up_from(*options) : FollowUpRecord{};
  follow.product = options ? product_from_name(options->transfer_system) : TransferProduct::none;
  follow.help = ctx;
  // Record and product are copies, so the options need not stay locked by this function while the
  // dialog runs.
  unlock_options(ctx, options);
  // The dialog works on the copy in follow, so on cancel the transfer keeps its commands.
  if (run_library_dialog(104, dialog, FOLGE_VER_PROC, reinterpret_cast<LPARAM>(&follow)) == 1 && entry)
    follow_up_to(follow.record, entry.get());
}

BOOL follow_up_dialog_init(HWND dialog, LPARAM parameter) {
  auto* session = reinterpret_cast<FollowUpSession*>(parameter);
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  set_dialog_help(session->help, kHelpFollowUpDialog);
  // Fits the record to the product before it is shown; the same step is repeated on OK, after the
  // edits have been read.
  follow_up_for_product(&session->record, session->product);
  // The eight edits have consecutive ids from kFollowUpFirstEdit, and edit i belongs to text[i].
  // The loop for IDOK depends on the same numbering.
  for (int i = 0; i < 8; ++i) {
    limit_item(dialog, kFollowUpFirstEdit + i, follow_up_limit(i));
    SetDlgItemTextA(dialog, kFollowUpFirstEdit + i, session->record.text[i]);
  }
  apply_product_controls(dialog, ProductDialog::follow_up, session->product);
  // For this product the focus starts in the third edit, and FALSE keeps the dialog manager from
  // moving it.
  if (session->product == TransferProduct::torvan) {
    SetFocus(GetDlgItem(dialog, kFollowUpFirstEdit + 2));
    return FALSE;
  }
  return TRUE;
}

BOOL follow_up_dialog_command(HWND dialog, WORD id) {
  auto* session = reinterpret_cast<FollowUpSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (id) {
    // follow_up_limit counts characters, and copy_bounded gets a buffer size, hence the 1 added
    // for the terminating zero.
    case IDOK:
      for (int i = 0; i < 8; ++i)
        copy_bounded(session->record.text[i], dialog_item_text(dialog, kFollowUpFirstEdit + i).c_str(),
                     static_cast<std::size_t>(follow_up_limit(i)) + 1);
      follow_up_for_product(&session->record, session->product);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// The window's user value holds the FollowUpSession passed as parameter, which the caller must
// keep alive until the dialog ends. It can be null in WM_DESTROY if the dialog never got as far as
// its initialization.
INT_PTR follow_up_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return follow_up_dialog_init(dialog, lparam);
    case WM_COMMAND:
      return follow_up_dialog_command(dialog, LOWORD(wparam));
    case WM_DESTROY: {
      auto* session = reinterpret_cast<FollowUpSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
      if (session) restore_dialog_help(session->help);
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// --- Shared helpers -----------------------------------------------------------------------------

std::string dialog_item_text(HWND dialog, int id) {
  // A missing control gives an empty string. The buffer has one byte more than the reported length
  // for the terminating zero: for AB the length is 2 and the buffer 3. The reported length can be
  // larger than the real one, so the string is cut at its first zero.
  HWND c = GetDlgItem(dialog, id);
  const int n = c ? GetWindowTextLengthA(c) : 0;
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  if (n > 0) GetWindowTextA(c, &s[0], n + 1);
  s.resize(std::strlen(s.c_str()));
  return s;
}

// Applies the product table to one dialog and skips entries whose control is not there. Call it
// after the controls have been filled, as cleared entries lose their content.
void apply_product_controls(HWND dialog, ProductDialog which, TransferProduct product) {
  for (const ProductControl& c : product_controls(which, product)) {
    HWND item = GetDlgItem(dialog, c.id);
    if (!item) continue;
    ShowWindow(item, c.shown ? SW_SHOWNA : SW_HIDE);
    EnableWindow(item, c.enabled ? TRUE : FALSE);
    if (!c.cleared) continue;
    char cls[16] = "";
    GetClassNameA(item, cls, sizeof cls);
    // A check box or radio button is cleared by its mark; setting its text would erase the label.
    // Other classes, such as edits, are cleared by their text.
    if (lstrcmpiA(cls, "Button") == 0)
      CheckDlgButton(dialog, c.id, BST_UNCHECKED);
    else
      SetWindowTextA(item, "");
  }
}

void subclass_double_click_edit(HWND edit) {
  // A second subclassing would store our own procedure as the previous one, and each forwarded
  // message would then call itself without end.
  if (!edit || GetPropA(edit, kOldEditProcProperty)) return;
  const LONG_PTR old = SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DBLCLKEDITWINDOWPROC));
  SetPropA(edit, kOldEditProcProperty, reinterpret_cast<HANDLE>(old));
}

// May be called more than once: the property is gone after the first call, and the later ones do
// nothing. Both FT_PROC and the edit's own WM_NCDESTROY call it.
void unsubclass_double_click_edit(HWND edit) {
  if (!edit) return;
  HANDLE old = RemovePropA(edit, kOldEditProcProperty);
  if (old) SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
}

// The value comes from EndDialog in the dialog's procedure. Callers compare it with 1, so any
// other result counts as cancelled.
INT_PTR run_library_dialog(unsigned template_number, HWND owner, DLGPROC procedure, LPARAM parameter) {
  return localized_dialog_box_param(transfer_library_instance(), MAKEINTRESOURCEA(template_number), owner,
                                    procedure, parameter);
}

unsigned localized_dialog_number(unsigned n) {
  return localized_dialog_id(
      [](void* module, unsigned id) {
        // MAKEINTRESOURCEA keeps only 16 bits, so a larger number would find a different resource:
        // 0x10064 would be looked up as 100. Such numbers are reported as not present.
        return id <= 0xFFFF &&
               FindResourceA(static_cast<HMODULE>(module), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)) != nullptr;
      },
      transfer_library_instance(), n, get_language_code());
}

// A missing context or callback is allowed and means that the caller provides no help. Each set
// needs a matching restore_dialog_help, which the dialog procedures do in WM_DESTROY.
void set_dialog_help(const TransferContext* context, std::uint16_t help_id) {
  if (context && context->set_help_context) context->set_help_context(help_id, kDialogHelpLevel);
}

void restore_dialog_help(const TransferContext* context) {
  if (context && context->restore_help_context) context->restore_help_context(kDialogHelpLevel);
}

// Returns a string of its own. A c_str() taken directly from the call is valid only until the end
// of that statement, so a pointer that is stored needs a named string.
std::string library_text(unsigned id) {
  char buf[1024] = "";
  load_localized_string(transfer_library_instance(), id, buf, sizeof buf);
  return buf;
}

// Tries the access instead of judging by attributes. The answer holds for this moment only and
// reserves nothing for the later transfer.
bool local_file_is_writable(const char* path) {
  if (!path || !*path) return false;
  // An existing file: opened for writing as it stands, never emptied.
  HANDLE existing = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    CloseHandle(existing);
    return true;
  }
  const DWORD error = GetLastError();
  // Only a missing file goes on to the creation test. A missing directory, a denied access or a
  // sharing conflict gives other errors and means not writable.
  if (error != ERROR_FILE_NOT_FOUND) return false;
  // A missing one: made only when nothing of that name appeared meanwhile, and only that is deleted.
  HANDLE created = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) return false;
  CloseHandle(created);
  DeleteFileA(path);
  return true;
}

// Returns bare file names without directory, sorted regardless of case. No match and an unreadable
// directory both give an empty list.
std::vector<std::string> files_matching(const char* pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Windows also matches the short 8.3 names, so *.TXT can turn up a file whose long extension
    // only begins with TXT. Checking the long name again removes such hits.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wildcard_matches(file_name_part(pattern), found.cFileName))
      names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  // The order in which the system delivers files depends on the file system, so the names are
  // sorted to give the same sequence everywhere.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; });
  return names;
}

}  // namespace zent

using namespace zent;

extern "C" {

// Runs the transfer-list dialog for one owner window and returns when it is closed. It takes over
// default_list and frees it on every path, so the caller must not use that handle afterwards; the
// options stay with the caller.
WORD WINAPI TRANSFERIEREN(HWND owner, HGLOBAL default_list, HGLOBAL options, const char* title,
                          const char* list_file, const char* working_directory, HelpSetContextProc set_context,
                          HelpRestoreContextProc restore_context, EnableModelessProc enable_modeless,
                          WORD hide_default_list_button, const char* pre_processing,
                          const char* post_processing) {
  {
    LockedBlock<TransferOptions> locked(options);
    if (!locked || !locked->transfer_system[0]) {
      free_list_of_transfers(default_list);
      return 0;
    }
  }
  // A reference to the stored head of the context chain. Opening and closing a context can both
  // change the head, so each result is written back.
  zent::GlobalHandle& chain = transfer_context_chain();
  chain = open_transfer_context(chain, owner, default_list, options, title, list_file, working_directory,
                                set_context, restore_context, hide_default_list_button, pre_processing,
                                post_processing);
  zent::GlobalHandle context = find_transfer_context(chain, owner);
  {
    LockedBlock<TransferDialogContext> ctx(context);
    // Without a context nobody else would free the default list, so it is done here, after the
    // chain has been tidied.
    if (!ctx) {
      chain = close_transfer_context(chain, owner);
      free_list_of_transfers(default_list);
      return 0;
    }
    // Filled by the call that disables the caller's modeless windows and handed back to the call
    // that enables them, so the same array must serve both.
    std::uint32_t states[4] = {};
    if (enable_modeless) enable_modeless(0, states);
    // The dialog gets a raw pointer into the locked block, so the lock has to last until the
    // dialog has ended.
    run_library_dialog(100, owner, TRANSFER_PROC, reinterpret_cast<LPARAM>(ctx.get()));
    SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));
    if (enable_modeless) enable_modeless(1, states);
    // The lists are freed and their handles replaced while the context is still locked. The block
    // then ends and releases the lock before close_transfer_context is called for it.
    ctx->working_list = free_list_of_transfers(ctx->working_list);
    ctx->default_list = free_list_of_transfers(ctx->default_list);
  }
  SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
  chain = close_transfer_context(chain, owner);
  return 0;
}

INT_PTR CALLBACK TRANSFER_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return list_dialog_init(dialog, lparam);
    case WM_COMMAND:
      return list_dialog_command(dialog, LOWORD(wparam), HIWORD(wparam));
    case WM_DESTROY:
      // Matches the set_dialog_help call of list_dialog_init. The context may be null if the
      // dialog was never initialized, which the function accepts.
      restore_dialog_help(dialog_context(dialog));
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK FT_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return edit_dialog_init(dialog, lparam);
    case WM_COMMAND:
      return edit_dialog_command(dialog, LOWORD(wparam), HIWORD(wparam));
    case WM_DESTROY:
      // A parent receives WM_DESTROY before its children are destroyed, so the edit can still be
      // found here.
      unsubclass_double_click_edit(GetDlgItem(dialog, edit_ctl::local_file));
      if (EditSession* session = edit_session(dialog)) restore_dialog_help(session->ctx);
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK FOLGE_VER_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return follow_up_dialog_proc(dialog, message, wparam, lparam);
}

// Needs no context, unlike LOAD_SAVE_PROC: all it does is set the button texts, and the result is
// taken from the return value of the dialog call.
UINT_PTR CALLBACK LOCAL_FILE_PROC(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    label_file_dialog_buttons(dialog);
    return TRUE;
  }
  return FALSE;
}

UINT_PTR CALLBACK LOAD_SAVE_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      label_file_dialog_buttons(dialog);
      const auto* ofn = reinterpret_cast<const OPENFILENAMEA*>(lparam);
      // Later messages do not carry the OPENFILENAMEA structure, so the context is attached to the
      // window for WM_COMMAND.
      SetPropA(dialog, "ZentFtlContext", reinterpret_cast<HANDLE>(ofn ? ofn->lCustData : 0));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDCANCEL)
        if (auto* ctx = static_cast<TransferDialogContext*>(GetPropA(dialog, "ZentFtlContext"))) ctx->cancelled = 1;
      // FALSE lets the common dialog carry out the command itself, including the cancel.
      return FALSE;
    case WM_DESTROY:
      // A window's properties have to be removed before it is destroyed.
      RemovePropA(dialog, "ZentFtlContext");
      return FALSE;
    default:
      return FALSE;
  }
}

LRESULT CALLBACK DBLCLKEDITWINDOWPROC(HWND edit, UINT message, WPARAM wparam, LPARAM lparam) {
  // Read before anything else, because WM_NCDESTROY removes the property below and the message
  // must still reach the previous procedure.
  const auto old = reinterpret_cast<WNDPROC>(GetPropA(edit, kOldEditProcProperty));
  if (message == WM_LBUTTONDBLCLK) {
    // Posted and not sent, so the mouse message is finished before the modal file dialog opens.
    // Returning 0 without forwarding leaves out the edit's usual selection of a word.
    PostMessageA(GetParent(edit), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), kEditDoubleClick),
                 reinterpret_cast<LPARAM>(edit));
    return 0;
  }
  // A last chance to restore the procedure for an edit whose dialog has not done so.
  if (message == WM_NCDESTROY) unsubclass_double_click_edit(edit);
  // Without a stored procedure the message goes to the default handling, so none is dropped.
  return old ? CallWindowProcA(old, edit, message, wparam, lparam) : DefWindowProcA(edit, message, wparam, lparam);
}

WORD WINAPI START_FILE_TRANSFER(HWND owner, HGLOBAL first, HGLOBAL options, const char* caption,
                                TransferDialogContext* context, WORD all, const char* pre_processing,
                                const char* post_processing) {
  return start_file_transfer(owner, first, options, caption, context, all, pre_processing, post_processing);
}

// Passing null puts run_file_transfer back, so a driver is set in either case.
void WINAPI SET_START_FILE_TRANSFER_DRIVER(StartFileTransferProc driver) {
  set_start_file_transfer_driver(driver ? driver : run_file_transfer);
}

}  // extern "C"
