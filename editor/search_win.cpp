// Find on Win32: the search commands with their window hooks, dialog 563, and showing a hit
// in the diagram window.
#include <windows.h>

#include "editor/search_win.h"

#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/overview_win.h"
#include "editor/replace_win.h"
#include "editor/resources/search_dialog_ids.h"
#include "editor/selection.h"
#include "editor/text_edit_win.h"
#include "editor/view_commands_win.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/gdi_canvas.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/representation_dialog_win.h"

namespace zent {

namespace {

// Runs the find commands by giving run_search_command a set of window hooks, and shows a hit in
// the diagram window. The dialog edits a SearchDialogState that arrives as the init value and is
// then kept in DWLP_USER; button handlers change the record first and redraw the buttons from it,
// while the two texts are read back on OK. A hit is highlighted in place if the window already
// shows its segment, otherwise the window is refreshed. search_previous_view carries the view
// state from one shown hit to the next.
HWND as_hwnd(WindowRef w) { return static_cast<HWND>(w); }

// Null until on_init_dialog has attached the record; on_command depends on that.
SearchDialogState* record_of(HWND dialog) {
  return reinterpret_cast<SearchDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Only the ES_UPPERCASE bit changes; the field's other style bits are read and written back.
void set_uppercase(HWND dialog, bool upper) {
  HWND field = GetDlgItem(dialog, IDC_SEARCH_REPLACEMENT);
  LONG_PTR style = GetWindowLongPtrA(field, GWL_STYLE);
  style = upper ? (style | ES_UPPERCASE) : (style & ~static_cast<LONG_PTR>(ES_UPPERCASE));
  SetWindowLongPtrA(field, GWL_STYLE, style);
}

// The record's choices shown by the buttons.
void show_choices(HWND dialog, const SearchDialogState& d) {
  // CheckRadioButton clears the other buttons in the id range, so the area buttons must have ids
  // between these two.
  CheckRadioButton(dialog, IDC_SEARCH_AREA_SEGMENT, IDC_SEARCH_AREA_TO_DIAGRAM_END,
                   search_area_radio(d.state.area));
  CheckDlgButton(dialog, IDC_SEARCH_REPLACE, d.state.replace ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SEARCH_LOWER_SEGMENTS, d.state.lower_segments ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SEARCH_MATCH_CASE, d.state.match_case ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SEARCH_CAPITALIZE, d.capitalize ? BST_CHECKED : BST_UNCHECKED);
}

// `text` must have room for kSearchTextSize bytes. It is emptied first, so a failed read leaves an
// empty string.
void read_field(HWND dialog, int id, char* text) {
  text[0] = '\0';
  GetDlgItemTextA(dialog, id, text, kSearchTextSize);
  text[kSearchTextSize - 1] = '\0';
}

void focus_field(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  // The range 0 to -1 selects the whole text, so typing replaces it.
  SendMessageA(field, EM_SETSEL, 0, -1);
  SetFocus(field);
}

BOOL on_init_dialog(HWND dialog, LPARAM init) {
  auto* d = reinterpret_cast<SearchDialogState*>(init);
  // Without a record there is nothing to edit; result 0 makes run_dialog report that OK was not
  // pressed.
  if (!d) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (d->has_text_caret) {
    char text[64];
    load_text(IDS_SEARCH_FROM_CARET_SEGMENT, text, sizeof text);
    SetDlgItemTextA(dialog, IDC_SEARCH_AREA_TO_SEGMENT_END, text);
    load_text(IDS_SEARCH_FROM_CARET_DIAGRAM, text, sizeof text);
    SetDlgItemTextA(dialog, IDC_SEARCH_AREA_TO_DIAGRAM_END, text);
  }
  // The limit is 79 characters, which leaves the last of the 80 bytes for the NUL.
  SendDlgItemMessageA(dialog, IDC_SEARCH_TEXT, EM_LIMITTEXT, kSearchTextSize - 1, 0);
  SendDlgItemMessageA(dialog, IDC_SEARCH_REPLACEMENT, EM_LIMITTEXT, kSearchTextSize - 1, 0);
  // The record is attached only after the fields are filled: filling them is no typing.
  SetDlgItemTextA(dialog, IDC_SEARCH_TEXT, d->state.search_text);
  SetDlgItemTextA(dialog, IDC_SEARCH_REPLACEMENT, d->state.replacement);
  // Attached any earlier, the EN_CHANGE from filling the replacement field would reach on_command
  // and turn Replace on by itself.
  SetWindowLongPtrA(dialog, DWLP_USER, init);
  if (!d->has_selection)
    for (int id : {IDC_SEARCH_AREA_SELECTION, IDC_SEARCH_AREA_TO_SEGMENT_END, IDC_SEARCH_SEGMENT_END_LABEL,
                   IDC_SEARCH_AREA_TO_DIAGRAM_END, IDC_SEARCH_DIAGRAM_END_LABEL})
      EnableWindow(GetDlgItem(dialog, id), FALSE);
  show_choices(dialog, *d);
  set_uppercase(dialog, d->capitalize);
  // The EN_CHANGE sent while filling was ignored, so the first state of OK is set here.
  EnableWindow(GetDlgItem(dialog, IDOK), d->state.search_text[0] != '\0');
  focus_field(dialog, IDC_SEARCH_TEXT);
  return FALSE;  // the focus is set
}

// The texts enter the record only here. After Cancel it still has its old texts, although button
// choices made meanwhile are already in it.
void on_ok(HWND dialog, SearchDialogState* d) {
  read_field(dialog, IDC_SEARCH_TEXT, d->state.search_text);
  read_field(dialog, IDC_SEARCH_REPLACEMENT, d->state.replacement);
  EndDialog(dialog, 1);
}

INT_PTR on_command(HWND dialog, WPARAM wparam) {
  SearchDialogState* d = record_of(dialog);
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  // Handled before the record is tested, so the dialog can be closed even without one.
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  // Notifications sent while on_init_dialog fills the fields end here.
  if (!d) return FALSE;
  switch (id) {
    case IDC_SEARCH_TEXT:
      if (code == EN_CHANGE)
        enable_dialog_control(dialog, IDOK, IDC_SEARCH_TEXT,
                              GetWindowTextLengthA(GetDlgItem(dialog, IDC_SEARCH_TEXT)) > 0);
      return TRUE;
    case IDC_SEARCH_REPLACEMENT:
      if (code == EN_CHANGE) {
        // Editing the replacement, even deleting from it, implies that the user wants to replace.
        d->state.replace = 1;
        show_choices(dialog, *d);
      }
      return TRUE;
    case IDC_SEARCH_AREA_SEGMENT:
    case IDC_SEARCH_AREA_SELECTION:
    case IDC_SEARCH_AREA_DIAGRAM:
    case IDC_SEARCH_AREA_TO_SEGMENT_END:
    case IDC_SEARCH_AREA_TO_DIAGRAM_END:
      search_dialog_pick_area(d, id);
      show_choices(dialog, *d);
      return TRUE;
    case IDC_SEARCH_REPLACE:
      d->state.replace = d->state.replace ? 0 : 1;
      show_choices(dialog, *d);
      // Switching Replace on moves to the replacement field; switching it off leaves the focus
      // alone.
      if (d->state.replace) focus_field(dialog, IDC_SEARCH_REPLACEMENT);
      return TRUE;
    case IDC_SEARCH_LOWER_SEGMENTS:
      search_dialog_toggle_lower(d);
      show_choices(dialog, *d);
      return TRUE;
    case IDC_SEARCH_MATCH_CASE:
      d->state.match_case = d->state.match_case ? 0 : 1;
      show_choices(dialog, *d);
      return TRUE;
    case IDC_SEARCH_CAPITALIZE:
      d->capitalize = !d->capitalize;
      show_choices(dialog, *d);
      set_uppercase(dialog, d->capitalize);
      return TRUE;
    case IDOK:
      on_ok(dialog, d);
      return TRUE;
    default:
      return FALSE;
  }
}

// --- The command's window hooks ------------------------------------------------------------

int run_dialog(WindowRef frame, SearchDialogState* dialog) {
  // The fields are of the program's edit class: registered at start-up, or here when this
  // runs before that (registering twice keeps the first).
  register_edit_superclass(GetModuleHandleA(nullptr));
  // Only the 1 that on_ok passes to EndDialog counts as OK; other results become 0.
  return run_render_dialog(as_hwnd(frame), IDD_SEARCH, SUCHEN_PROC, reinterpret_cast<LPARAM>(dialog), 0) == 1
             ? 1
             : 0;
}

int show_hit(WindowRef window) { return show_search_hit(as_hwnd(window)); }
int run_bar(WindowRef frame) { return run_confirmation_bar(as_hwnd(frame)); }

void update_states(WindowRef frame) {
  const ViewHost& host = view_host();
  // The host may have no such hook. A null frame stands for the host's own frame window.
  if (host.update_command_states) host.update_command_states(frame ? frame : host.frame_window);
}

bool retain_replace() {
  return read_profile_bool(IDS_KEY_RETAIN_REPLACE_CHECKBOX, IDS_SECTION_SETTINGS, settings_file_name, 1) != 0;
}

SearchCommandHooks system_hooks() {
  SearchCommandHooks h;
  h.run_dialog = run_dialog;
  h.show_hit = show_hit;
  h.run_bar = run_bar;
  h.update_command_states = update_states;
  h.retain_replace = retain_replace;
  return h;
}

// A corner inside the rectangle: the right and bottom edges lie outside it.
bool corners_visible(HDC dc, const RECT& r) {
  // An empty rectangle counts as visible, so a hit without bounds causes no centring.
  if (r.right <= r.left || r.bottom <= r.top) return true;
  // With left 0 and right 10 the tested pixels are 0 and 9.
  return PtVisible(dc, r.left, r.top) && PtVisible(dc, r.right - 1, r.bottom - 1);
}

void remember_shown_view(ViewWindow* view) {
  if (search_previous_view) copy_view_state(search_previous_view, view);
}

}  // namespace

int search_command(HWND frame, UINT command) {
  return run_search_command(frame, command, system_hooks());
}

int show_search_hit(HWND window) {
  ViewWindow* view = current_view;
  update_states(view_host().frame_window);
  if (!view || !window) return 0;
  // Drawing in place is right only if the pixels in the window belong to the shown segment and no
  // repaint is waiting.
  if (!view->paint_pending && view->painted_segment && view->painted_segment == view->shown_segment) {
    // The walk's segment changes do not move the window.
    if (search_previous_view) view->window_org = search_previous_view->window_org;
    if (HDC dc = get_view_dc(window)) {
      update_selection_highlight(window, dc, view);
      RECT r;
      search_hit_bounds(dc, view, &r);
      view->search_hit_rect = Rect{r.left, r.top, r.right, r.bottom};
      // Centring moves the origin, so the old pixels are wrong everywhere: the whole window is
      // erased and painted at once.
      if (!corners_visible(dc, r) && view->search_hit) {
        centre_view_on_rect(dc, view, r);
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
      }
      // Comes after centring, so that the overview gets the final origin.
      update_overview_rectangle(nullptr, view);
      release_view_dc(window, dc);
    }
    remember_shown_view(view);
    return 1;
  }
  refresh_view(window, view, REFRESH_LAYOUT | REFRESH_REVEAL | REFRESH_FRAME | REFRESH_UNDOABLE);
  UpdateWindow(window);
  // Saved after the repaint, so the next hit starts from the view as it is now shown.
  remember_shown_view(view);
  return 0;
}

void search_hit_bounds(HDC dc, ViewWindow* view, RECT* out) {
  if (!out) return;
  // Emptied first, so that an early return still gives the caller a defined, empty rectangle.
  SetRectEmpty(out);
  if (!dc || !view) return;
  if (view->text_region) {
    GetRgnBox(static_cast<HRGN>(view->text_region), out);
    return;
  }
  // The region the highlight would make, measured without making it: a region kept in the
  // record must match what is inverted on the screen.
  OutputScope scope(static_cast<OutputDevice>(view_device(view)), OUTPUT_WINDOW);
  GdiCanvas canvas(dc);
  const Rect r = search_hit_area(&canvas, view);
  SetRect(out, r.left, r.top, r.right, r.bottom);
}

// Changes the view only; the caller must repaint, as show_search_hit does.
void centre_view_on_rect(HDC dc, ViewWindow* view, const RECT& rect) {
  if (!dc || !view) return;
  OutputScope scope(static_cast<OutputDevice>(view_device(view)), OUTPUT_WINDOW);
  GdiCanvas canvas(dc);
  centre_view_on_area(&canvas, view, Rect{rect.left, rect.top, rect.right, rect.bottom});
}

}  // namespace zent

INT_PTR CALLBACK SUCHEN_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return zent::on_init_dialog(dialog, lparam);
    case WM_COMMAND:
      return zent::on_command(dialog, wparam);
    default:
      return FALSE;
  }
}
