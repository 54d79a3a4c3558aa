// Win32 side of the project-browser client: the library bound by name, the Project,
// Definition and References commands, and the sizeable result list.
#include "app/browser_client_win.h"

#include <cstring>
#include <new>
#include <string>

#include "app/app_state.h"
#include "app/browser_client.h"
#include "app/command_line.h"
#include "app/file_commands.h"
#include "app/file_prompts.h"
#include "app/frame_helpers_win.h"
#include "app/help_status_win.h"
#include "app/resources/browser_ids.h"
#include "app/startup_win.h"
#include "browser/browser_api.h"
#include "browser/definition_list_win.h"
#include "browser/pv_library.h"
#include "core/document/document.h"
#include "core/formats/segment_bodies.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/text_fit.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/selected_text.h"
#include "editor/text_edit_win.h"
#include "editor/view.h"
#include "editor/view_commands.h"

namespace zent {

namespace {

// The bound library: its module, the chosen result and the entry points in binding order.
struct BrowserLibrary {
  // Stays null when the library could not be loaded; unload_browser_library tests it, so a
  // half-filled object can be freed too.
  HMODULE module = nullptr;
  // Written by init_list or choose_row just before they end the dialog with 1, and read by
  // run_browse once the dialog has returned.
  BrowseChoice choice;
  PtkRequestProc get_db_name = nullptr;
  PtkRequestProc browse = nullptr;
  PtkRowProc get_first = nullptr;
  PtkRowProc get_previous = nullptr;
  PtkRowProc get_next = nullptr;
  PtkRowProc get_last = nullptr;
  PtkCloseProc close = nullptr;
};

// Null means that no library is bound. The commands test this pointer before they use an entry,
// and a failed load leaves it null again.
BrowserLibrary* browser_library = nullptr;
std::string browser_library_name;

// The address is stored even when it is null; the result lets load_browser_library chain the calls
// with && and stop at the first missing name.
template <typename Proc>
bool bind_entry(HMODULE module, const char* name, Proc* entry) {
  *entry = library_entry<Proc>(module, name);
  return *entry != nullptr;
}

// The request with the frame, the help procedures and the program's project name.
BrowserData browser_request(HWND frame) {
  // Zeroing matters because symbol and eDefRef are filled in by run_browse alone; project_command
  // sends them as zero.
  BrowserData request = {};
  request.owner = frame;
  request.set_context = EXHPMSETCONTEXT;
  request.restore_context = EXHPMRESTORECONTEXT;
  request.enable_modeless = EXENABLEMODELESSWINDOWS;
  // The request points at the program's own buffer, not at a copy, so a project picked in the
  // library lands in app_state->project_name. That is why both commands bring the settings up to
  // date afterwards, and why size must be this buffer's size.
  request.lpszBrowser = app_state->project_name;
  request.size = sizeof app_state->project_name;
  return request;
}

// The project the settings keep follows the one the browser works with.
void keep_project_in_settings() {
  // This copy counts by the settings' buffer and the reverse one in load_browser_library by
  // app_state's, so the two arrays must keep the same size.
  std::memcpy(settings.project_name, app_state->project_name, sizeof settings.project_name);
  settings.project_name[sizeof settings.project_name - 1] = '\0';
}

// --- The result list ------------------------------------------------------------------------

struct BrowseList {
  BrowserLibrary* library;
  BrowseRows rows;
  // True while init_list changes the frame and moves the dialog. WM_SIZE and WM_GETMINMAXINFO are
  // passed over meanwhile, because client and limits are not measured yet.
  bool initialising = false;
  RECT client = {};
  BrowseListLimits limits = {};
};

// Null until WM_INITDIALOG has stored the pointer; a dialog receives messages before that one, so
// the procedure tests the result.
BrowseList* list_of(HWND dialog) {
  return reinterpret_cast<BrowseList*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// GetWindowRect answers in screen coordinates. Mapping from the null window with a count of 2
// converts both corners to the dialog's client coordinates, which browse_list_limits expects.
RECT child_rect(HWND dialog, int id) {
  RECT rect = {};
  HWND child = GetDlgItem(dialog, id);
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Every row into the list, kind and file shortened to their columns; a row the list does
// not take, or one there is no memory to keep, ends the filling.
void fill_list(HWND dialog, BrowseList& state) {
  char format[50] = "";
  load_text(IDS_BROWSE_ROW_FORMAT, format, sizeof format);
  DefinitionListFill fill(dialog, IDC_BROWSE_LIST, format);

  char kind[kBrowseKindSize];
  char file[260];
  char row[kBrowseRowSize];
  DWORD line = 0;
  // init_list has already stepped through the first results, so the filling starts over with
  // get_first and changes to get_next inside the loop. Three results take one get_first and three
  // get_next calls, the last of which ends it.
  PtkRowProc next = state.library->get_first;
  while (next(dialog, kind, sizeof kind, file, sizeof file, &line) == ptk::ok) {
    next = state.library->get_next;
    kind[sizeof kind - 1] = '\0';
    file[sizeof file - 1] = '\0';
    const unsigned number = state.rows.add(file, line);
    if (number == 0 || !fill.add(kind, file, line, number, row, sizeof row)) break;
  }
}

// The system menu's Size item, as the frame's menu words it, before Close.
void add_size_item(HWND dialog) {
  HMENU frame_menu = GetSystemMenu(frame_window ? frame_window : GetParent(dialog), FALSE);
  HMENU menu = GetSystemMenu(dialog, FALSE);
  char text[64] = "";
  if (!frame_menu || !menu || !GetMenuStringA(frame_menu, SC_SIZE, text, sizeof text, MF_BYCOMMAND))
    return;
  if (GetMenuStringA(menu, SC_SIZE, nullptr, 0, MF_BYCOMMAND)) return;  // the system gave one
  // Both insertions go directly before Close, so the separator added second lands between the two:
  // Size, separator, Close.
  InsertMenuA(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_SIZE, text);
  InsertMenuA(menu, SC_CLOSE, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
}

INT_PTR init_list(HWND dialog, BrowseList& state) {
  BrowserLibrary& library = *state.library;
  state.initialising = true;
  // Exactly one result: it is chosen without showing the list.
  char kind[kBrowseKindSize];
  char file[260];
  DWORD line = 0;
  // Two calls tell one result from several: get_first must succeed and get_next must fail. With no
  // result at all the code goes on and shows an empty list.
  if (library.get_first(dialog, kind, sizeof kind, file, sizeof file, &line) == ptk::ok) {
    file[sizeof file - 1] = '\0';
    char next_kind[kBrowseKindSize];
    char next_file[260];
    DWORD next_line = 0;
    if (library.get_next(dialog, next_kind, sizeof next_kind, next_file, sizeof next_file, &next_line) != ptk::ok) {
      set_browse_choice(library.choice, file, line);
      // Ending the dialog during WM_INITDIALOG closes it before it becomes visible; run_browse
      // sees the same 1 as after OK.
      EndDialog(dialog, 1);
      return TRUE;
    }
  }
  fill_list(dialog, state);

  // A sizing frame, then the limits of the dialog as it now stands.
  SetWindowLongPtrA(dialog, GWL_STYLE, GetWindowLongPtrA(dialog, GWL_STYLE) | WS_THICKFRAME);
  // Windows keeps the old frame after a style change until SWP_FRAMECHANGED makes it recalculate.
  // The measurements below must follow this call, or they would describe the dialog without its
  // sizing frame.
  SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  RECT window = {};
  GetWindowRect(dialog, &window);
  const RECT list = child_rect(dialog, IDC_BROWSE_LIST);
  const RECT cancel = child_rect(dialog, IDCANCEL);
  state.limits = browse_list_limits(window.right - window.left, window.bottom - window.top, list.top,
                                    list.bottom - list.top, cancel.bottom, GetSystemMetrics(SM_CYSCREEN));
  add_size_item(dialog);
  move_window_onto_screen(dialog);
  // Taken after the frame change and the move, as the height from which size_list reckons the
  // first resize.
  GetClientRect(dialog, &state.client);
  state.initialising = false;
  HWND list_box = GetDlgItem(dialog, IDC_BROWSE_LIST);
  // Nothing is selected at first, so OK starts gray; the LBN_SELCHANGE branch of the dialog
  // procedure enables it.
  SendMessageA(list_box, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  SetFocus(list_box);
  return FALSE;  // the focus is set
}

void size_list(HWND dialog, BrowseList& state) {
  RECT client = {};
  GetClientRect(dialog, &client);
  const RECT list = child_rect(dialog, IDC_BROWSE_LIST);
  const int height = browse_list_height(list.bottom - list.top, state.client.bottom - state.client.top,
                                        client.bottom - client.top);
  // The list is resized without drawing, and the invalidation below then repaints the whole dialog
  // in one go.
  SetWindowPos(GetDlgItem(dialog, IDC_BROWSE_LIST), nullptr, 0, 0, list.right - list.left, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  InvalidateRect(dialog, nullptr, TRUE);
  // The next WM_SIZE has to measure from here. If the client grows from 300 to 340 and then to
  // 350, the second step must count 10, not 50.
  state.client = client;
}

// OK: the selected item's row becomes the choice; without a selected item nothing happens.
void choose_row(HWND dialog, BrowseList& state) {
  HWND list = GetDlgItem(dialog, IDC_BROWSE_LIST);
  const LRESULT item = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (item == LB_ERR) return;
  const LRESULT number = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(item), 0);
  // The item's data is the row's number in BrowseRows, not its position in the box, so sorting
  // cannot mix up the results. LB_ERR or an unknown number leaves the dialog open.
  const BrowseRows::Row* row = number == LB_ERR ? nullptr : state.rows.find(static_cast<unsigned>(number));
  if (!row) return;
  // The choice has to be copied out before the dialog ends, because WM_DESTROY clears the rows and
  // the file name with them.
  set_browse_choice(state.library->choice, row->file.c_str(), row->line);
  EndDialog(dialog, 1);
}

// --- Opening the chosen result ------------------------------------------------------------

void go_to_result_line(HWND frame, std::uint32_t line, bool new_window) {
  Construct* root = diagram_root();
  if (root && has_line_numbers(root) == 1)
    go_to_line(frame, line, true, true, new_window);
  else
    message_box(TEXT_NO_LINE_NUMBERS, 0, 0);
}

void open_choice(HWND frame, const BrowseChoice& choice, bool new_window) {
  switch (browse_target(choice.file, current_file ? current_file->path : nullptr, new_window)) {
    case BrowseTarget::nothing:
      return;
    case BrowseTarget::current_document:
      go_to_result_line(frame, choice.line, new_window);
      return;
    case BrowseTarget::new_instance:
      start_new_instance(choice.file, choice.line, false);
      return;
    case BrowseTarget::replace_document: {
      // A refusal leaves here before anything has changed: the present document stays and the
      // chosen result is dropped.
      if (!may_replace_document(frame)) return;
      const int opened = open_document(frame, choice.file, 0, 0);
      notify_file_changed(nullptr);
      end_embedding();
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      // The root is fetched again after open_document, since a pointer taken earlier would belong
      // to the replaced document.
      Construct* root = diagram_root();
      if (root && has_line_numbers(root) == 1)
        go_to_line(frame, choice.line, true, true, new_window);
      else if (opened)
        message_box(TEXT_NO_LINE_NUMBERS, 0, 0);
      return;
    }
  }
}

// One request of the library for `symbol`: the list, the message or nothing, then the
// library's results are closed (a cancelled list leaves them to the next request).
void run_browse(HWND frame, const char* symbol, bool references) {
  BrowserLibrary& library = *browser_library;
  BrowserData request = browser_request(frame);
  request.symbol = symbol;
  request.eDefRef = references ? kBrowseReferences : kBrowseDefinitions;
  // Decided before the library and the list run, so keys pressed while the list is up do not
  // change where the choice opens.
  const bool new_window = use_separate_window_for_segments();
  const BrowseReaction reaction = browse_reaction(library.browse(&request), references);
  if (reaction.show_list) {
    const unsigned dialog = browse_list_dialog(references);
    // The dialog holds a pointer to this local object; that works because the call below returns
    // only after the dialog has ended.
    BrowseList state{&library, {}, false, {}, {}};
    // Emptied so that an earlier browse's result cannot be taken for this one's.
    library.choice = BrowseChoice{};
    const INT_PTR chosen = hpm_dialog_box_param(app_instance, MAKEINTRESOURCEA(dialog), frame, DLGBROWSELIST,
                                                reinterpret_cast<LPARAM>(&state), dialog);
    if (chosen != 1) return;
    open_choice(frame, library.choice, new_window);
  } else if (reaction.message_takes_symbol) {
    message_box(reaction.message, 0, 0, symbol);
  } else if (reaction.message_takes_project) {
    message_box(reaction.message, 0, 0, app_state->project_name);
  } else if (reaction.message) {
    message_box(reaction.message, 0, 0);
  }
  library.close(frame);
}

}  // namespace

// --- Loading ------------------------------------------------------------------------------------

bool load_browser_library() {
  // Loading again first frees the library bound before, so its module and object are not lost.
  unload_browser_library();
  char name[4096] = "";
  read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_BROWSER_DLL, "", name, sizeof name, settings_file_name);
  if (!name[0]) return false;
  browser_library_name = name;
  browser_library = new (std::nothrow) BrowserLibrary;
  if (!browser_library) {
    browser_library_name.clear();
    return false;
  }
  BrowserLibrary& library = *browser_library;
  library.module = load_dynamic_library(0, browser_library_name.c_str(), nullptr);
  // Each index must stay paired with its member. get_first, get_previous, get_next and get_last
  // share one type, so a swapped pair would compile and step the wrong way.
  const bool bound = library.module && bind_entry(library.module, kBrowserEntryNames[0], &library.get_db_name) &&
                     bind_entry(library.module, kBrowserEntryNames[1], &library.browse) &&
                     bind_entry(library.module, kBrowserEntryNames[2], &library.get_first) &&
                     bind_entry(library.module, kBrowserEntryNames[3], &library.get_previous) &&
                     bind_entry(library.module, kBrowserEntryNames[4], &library.get_next) &&
                     bind_entry(library.module, kBrowserEntryNames[5], &library.get_last) &&
                     bind_entry(library.module, kBrowserEntryNames[6], &library.close);
  if (!bound) {
    // This also frees a module that did load but lacks one of the entries.
    unload_browser_library();
    return false;
  }
  // A project named on the command line is the one worked with; else the settings' one.
  if (app_state && app_state->project_given)
    keep_project_in_settings();
  else if (app_state)
    std::memcpy(app_state->project_name, settings.project_name, sizeof app_state->project_name);
  // Binding alone decides the result; without app_state the project names are simply left as they
  // are.
  return true;
}

// Handles every stage of loading: no object, an object without a module, or a complete one. The
// pointer is reset, so a second call does nothing more.
void unload_browser_library() {
  browser_library_name.clear();
  if (!browser_library) return;
  if (browser_library->module) FreeLibrary(browser_library->module);
  delete browser_library;
  browser_library = nullptr;
}

// --- Commands -------------------------------------------------------------------------------

int project_command(HWND frame) {
  if (!browser_library || !browser_library->get_db_name || !app_state) return 0;
  BrowserData request = browser_request(frame);
  if (browser_library->get_db_name(&request) != ptk::ok) return 0;
  keep_project_in_settings();
  return 1;
}

int browse_command(HWND frame, unsigned command, unsigned code) {
  if (!app_state) return 0;
  HCURSOR remembered = GetCursor();
  // Must come before run_browse, which asks use_separate_window_for_segments for the new-window
  // decision.
  capture_modifier_keys(code == 1);
  SetCursor(static_cast<HCURSOR>(busy_cursor()));
  // The library can write another project through the request, so the name is remembered here and
  // compared after the browse.
  char project[sizeof app_state->project_name];
  copy_bounded(project, app_state->project_name, sizeof project);
  int done = 0;
  if (browser_library && browser_library->browse && browser_library->close) {
    // A toolbar or an add-in may send the command while its item is gray: only a word that
    // may be looked up reaches the library.
    char* symbol = current_view ? copy_selected_text(current_view, 0xFFFF, 0) : nullptr;
    // Without a view the symbol is null, and this test is relied on to turn that away as well.
    if (is_browsable_word(symbol)) {
      run_browse(frame, symbol, command == 6330);
      done = 1;
    }
    // Freed only after run_browse, because the request and the message texts use the symbol's
    // memory directly.
    if (symbol) free_block(symbol);
  }
  if (std::strcmp(project, app_state->project_name) != 0) {
    keep_project_in_settings();
    settings.settings_changed = 1;
  }
  SetCursor(remembered);
  // 1 means that a word was sent to the library, even if nothing was found or the list was
  // cancelled.
  return done;
}

INT_PTR CALLBACK DLGBROWSELIST(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  BrowseList* state = list_of(dialog);
  switch (message) {
    case WM_INITDIALOG:
      state = reinterpret_cast<BrowseList*>(lparam);
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      return init_list(dialog, *state);
    case WM_SIZE:
      if (state && !state->initialising && wparam != SIZE_MINIMIZED) size_list(dialog, *state);
      return FALSE;
    case WM_GETMINMAXINFO: {
      // Windows asks for these sizes already while it creates a window with a sizing frame or
      // caption, before there is a state to answer from.
      if (!state || state->initialising) return FALSE;
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = state->limits.min_width;
      info->ptMaxTrackSize.x = state->limits.max_width;
      info->ptMinTrackSize.y = state->limits.min_height;
      info->ptMaxTrackSize.y = state->limits.max_height;
      return TRUE;
    }
    case WM_COMMAND:
      if (!state) return FALSE;
      switch (LOWORD(wparam)) {
        case IDC_BROWSE_LIST:
          if (HIWORD(wparam) == LBN_SELCHANGE)
            EnableWindow(GetDlgItem(dialog, IDOK),
                         SendDlgItemMessageA(dialog, IDC_BROWSE_LIST, LB_GETCURSEL, 0, 0) != LB_ERR);
          else if (HIWORD(wparam) == LBN_DBLCLK)
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          return TRUE;
        case IDOK:
          choose_row(dialog, *state);
          return TRUE;
        case IDCANCEL:
          // run_browse takes any result other than 1 as no choice and opens nothing.
          EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (state) state->rows.clear();
      return FALSE;
  }
  return FALSE;
}

}  // namespace zent
