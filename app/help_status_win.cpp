// The help and status-line manager's windows: the status bar, menu prompts and F1 in the
// frame and the tool windows, the message filter hook, the help engine and the wrappers
// that run every modal dialog of the program with its help context.
#include "app/help_status_win.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/frame_helpers_win.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/print_job.h"

namespace zent {

namespace {

constexpr char kStatusClass[] = "HpmStatus";
constexpr int kTextIndent = 2;  // the prompt and pane labels start 2 pixels into their area

// The single instance g_win is shared by the window procedure, the filter hook and the frame
// handlers. WM_CREATE fills bar, font, text metrics and timer_running, and WM_DESTROY clears the
// handles and the timer flag again. An empty page_text stands for a page count that has not been
// worked out yet. The focused_editor_field handle is set from outside and used by FHHPMFILTER
// alone.
struct StatusBarWindow {
  HWND frame = nullptr;
  HWND bar = nullptr;
  HFONT font = nullptr;
  HHOOK filter_hook = nullptr;
  bool timer_running = false;
  int text_height = 0;
  int text_top = 2;
  std::vector<std::uint16_t> prompt_table;
  std::string page_text;
  HWND focused_editor_field = nullptr;
};
StatusBarWindow g_win;

BOOL default_winhelp(HWND window, const char* file, UINT command, ULONG_PTR data) {
  return WinHelpA(window, file, command, data);
}
// Calls to the help engine go through this pointer, so set_winhelp_call can put another function
// in place of WinHelpA. Passing null there restores the default, so the pointer itself is not
// null.
WinHelpCall g_winhelp = default_winhelp;

// The bar as the portable rules see it.
class WindowSink : public StatusBarSink {
 public:
  bool exists() override { return g_win.bar && IsWindow(g_win.bar); }
  std::string text() override {
    char buffer[kStatusTextSize];
    // GetWindowTextA returns the number of characters copied without the terminator. A return of
    // 0, for an empty text or a failure, becomes an empty string.
    int n = GetWindowTextA(g_win.bar, buffer, static_cast<int>(sizeof buffer));
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  void set_text(const char* text) override {
    // The message arrives in status_set_text, which stores the text, works out which panes it
    // covers and invalidates the area. UpdateWindow then paints at once, so the new prompt is on
    // screen before the caller goes on, even if it does not return to its message loop for a
    // while.
    SendMessageA(g_win.bar, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    UpdateWindow(g_win.bar);
  }
  void show_bar() override {
    // SW_SHOWNA shows the bar without activating it, so the focus stays where it is. With the
    // setting off, a request to show the bar has no effect.
    if (settings.status_bar_shown) ShowWindow(g_win.bar, SW_SHOWNA);
  }
};
WindowSink g_sink;

bool bar_visible() { return g_win.bar && IsWindow(g_win.bar) && IsWindowVisible(g_win.bar); }

RECT to_rect(const PaneRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Pane `index` with its frame, which lies one pixel outside the rectangle.
void invalidate_pane(int index) {
  if (!bar_visible() || index < 0 || index >= status_panes.count) return;
  RECT r = to_rect(status_panes.panes[index].rect);
  // paint_status_bar draws the pane's edges at left - 1, top - 1, right and bottom. Without the
  // extra pixel on each side those lines would stay outside the repainted area.
  InflateRect(&r, 1, 1);
  InvalidateRect(g_win.bar, &r, TRUE);
}

int text_width(HDC dc, const char* text) {
  SIZE size{};
  if (!text || !*text) return 0;
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  return size.cx;
}

// Width of each text in the bar's font.
std::vector<int> measure(const std::vector<std::string>& texts) {
  std::vector<int> widths;
  HDC dc = GetDC(g_win.bar);
  // A DC from GetDC starts with the system font, so the bar's font has to be selected first or the
  // widths would not match what is painted. The result holds one width for each input, in the same
  // order, which lets fit_prompt_area read element 0.
  HGDIOBJ old = g_win.font ? SelectObject(dc, g_win.font) : nullptr;
  for (const std::string& t : texts) widths.push_back(text_width(dc, t.c_str()));
  if (old) SelectObject(dc, old);
  ReleaseDC(g_win.bar, dc);
  return widths;
}

// The page pane ignores its on flag and has some text at all times. Any other pane that is off
// yields an empty string, and painting that just fills the pane with the background colour.
std::string pane_label(const StatusPane& pane) {
  if (pane.label_id == PANE_PAGES) {
    return g_win.page_text.empty() ? text(PANE_PAGES_UNKNOWN) : g_win.page_text;
  }
  return pane.on ? text(pane.label_id) : std::string();
}

// The text ends at `text_end`: hide the panes it covers and repaint what changed.
void fit_prompt_area(const char* shown) {
  // Read before cover_panes runs, because that call can move prompt_right and both the old and the
  // new edge are needed for the repaint below.
  int old_right = status_panes.prompt_right;
  int width = measure({shown ? shown : ""})[0];
  // Done even while the bar is hidden, so the pane layout already fits the text when the bar is
  // shown again. A null text counts as an empty one with width 0.
  bool changed = cover_panes(status_panes, status_panes.prompt_left + kTextIndent + width);
  if (!bar_visible()) return;
  if (changed) {
    InvalidateRect(g_win.bar, nullptr, TRUE);
    return;
  }
  RECT client;
  GetClientRect(g_win.bar, &client);
  // The wider of the two extents is repainted so that the old separator is erased too. With an old
  // edge of 300 and a new one of 260 the area runs to 302; the 2 extra pixels take in the
  // separator's two lines at prompt_right and prompt_right + 1.
  int right = old_right > status_panes.prompt_right ? old_right : status_panes.prompt_right;
  RECT area{status_panes.prompt_left, 0, right + 2, client.bottom};
  InvalidateRect(g_win.bar, &area, TRUE);
}

// --- Status bar window --------------------------------------------------------------------

struct FontSearch {
  int desired_height;
  bool found;
  bool scalable;
  LOGFONTA font;
};

void choose_status_font(HWND bar) {
  // The bar is as tall as a window caption, and the font may use that height less 4 pixels. A
  // caption of 23 gives a desired text height of 19.
  int bar_height = GetSystemMetrics(SM_CYCAPTION);
  status_panes.bar_height = bar_height;
  FontSearch search{bar_height - 4, false, false, {}};
  HDC dc = GetDC(bar);
  // The face names come from string resources in order of preference, and the loop ends at the
  // first face for which HPMENUM finds a usable size. An empty string is skipped because it names
  // no face.
  for (unsigned id = IDS_STATUS_FONT_FIRST; id <= IDS_STATUS_FONT_LAST && !search.found; ++id) {
    std::string face = text(id);
    if (face.empty()) continue;
    EnumFontFamiliesA(dc, face.c_str(), reinterpret_cast<FONTENUMPROCA>(HPMENUM),
                      reinterpret_cast<LPARAM>(&search));
  }
  LOGFONTA font = search.font;
  if (!search.found) {
    font = LOGFONTA{};
    font.lfHeight = search.desired_height;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    lstrcpynA(font.lfFaceName, "Helv", LF_FACESIZE);
  }
  // The enumerated font may carry its own width, weight or style. A width of 0 lets GDI choose the
  // one that matches the height, and the rest is reset so that the bar gets plain text.
  font.lfWidth = 0;
  font.lfWeight = FW_NORMAL;
  font.lfItalic = 0;
  font.lfUnderline = 0;
  font.lfStrikeOut = 0;
  g_win.font = CreateFontIndirectA(&font);

  // The metrics must come from the font that was really created, which can differ from the one
  // asked for, so it is selected before GetTextMetricsA.
  HGDIOBJ old = g_win.font ? SelectObject(dc, g_win.font) : nullptr;
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  if (old) SelectObject(dc, old);
  ReleaseDC(bar, dc);
  g_win.text_height = metrics.tmHeight;
  status_panes.gap = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 4;
  // Centres the text but keeps it at least 2 pixels from the top, below the border lines. A bar of
  // 23 with text of 16 gives 3; a bar of 20 with text of 18 gives 1, which is raised to 2.
  int top = (bar_height - g_win.text_height) / 2;
  g_win.text_top = top > 2 ? top : 2;
}

LRESULT status_create(HWND bar, const CREATESTRUCTA* create) {
  // Set before CreateWindowExA returns, so start_hpm can measure the pane labels right after
  // creating the bar.
  g_win.bar = bar;
  choose_status_font(bar);
  status_panes.prompt_left = 3;
  HWND frame = create && create->hwndParent ? create->hwndParent : GetParent(bar);
  // The timer belongs to the frame, not to the bar, so its ticks reach hpm_frame_message. If it
  // can't be had, the bar still works and timer_running stays false, which makes the frame ignore
  // the timer and status_destroy skip KillTimer.
  if (SetTimer(frame, IDT_STATUS_TIMER, STATUS_TIMER_MS, nullptr)) g_win.timer_running = true;
  return 0;
}

LRESULT status_set_text(HWND bar, LPARAM lparam) {
  // The default handling stores the text first, because paint_status_bar reads it back from the
  // window. The width is then fitted from the same string.
  LRESULT result = DefWindowProcA(bar, WM_SETTEXT, 0, lparam);
  fit_prompt_area(reinterpret_cast<const char*>(lparam));
  return result;
}

void draw_line(HDC dc, HPEN pen, int x1, int y1, int x2, int y2) {
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  // LineTo leaves out the end point. That is why the pane edges below run to right + 1 or bottom +
  // 1 where the corner pixel has to be drawn.
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
}

void paint_status_bar(HWND bar, HDC dc) {
  RECT client;
  GetClientRect(bar, &client);
  int w = client.right, h = client.bottom;
  // When face and shadow have the same colour the raised and sunken edges could not be seen. The
  // lines are then left out, and a pane with a label is marked by inverting it instead.
  bool mono = GetSysColor(COLOR_BTNFACE) == GetSysColor(COLOR_BTNSHADOW);
  HPEN frame_pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ old_font = g_win.font ? SelectObject(dc, g_win.font) : nullptr;
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));

  if (!mono) {
    draw_line(dc, frame_pen, 0, 0, w, 0);
    draw_line(dc, highlight, 0, 1, w, 1);
    draw_line(dc, highlight, 0, 1, 0, h);
    draw_line(dc, shadow, 0, h - 1, w, h - 1);
    draw_line(dc, shadow, w - 1, 1, w - 1, h);
    draw_line(dc, shadow, status_panes.prompt_right, 2, status_panes.prompt_right, h - 1);
    draw_line(dc, highlight, status_panes.prompt_right + 1, 2, status_panes.prompt_right + 1,
              h - 1);
  }

  char prompt[kStatusFormatSize];
  int n = GetWindowTextA(bar, prompt, static_cast<int>(sizeof prompt));
  // ETO_OPAQUE fills the whole area with the background colour and ETO_CLIPPED keeps a long prompt
  // from running into the panes. An old prompt is therefore wiped even when the new text is empty.
  RECT area{status_panes.prompt_left, 2, status_panes.prompt_right, h - 1};
  ExtTextOutA(dc, area.left + kTextIndent, g_win.text_top, ETO_CLIPPED | ETO_OPAQUE, &area,
              prompt, n > 0 ? static_cast<UINT>(n) : 0, nullptr);

  for (int i = 0; i < status_panes.count; ++i) {
    const StatusPane& pane = status_panes.panes[i];
    if (!pane.shown) continue;
    RECT r = to_rect(pane.rect);
    std::string label = pane_label(pane);
    if (!mono) {
      // Shadow on the left and top with highlight on the right and bottom makes the pane look
      // sunken. These lines lie just outside the rectangle, so the opaque text fill does not paint
      // over them.
      draw_line(dc, shadow, r.left - 1, r.bottom, r.left - 1, r.top - 1);
      draw_line(dc, shadow, r.left - 1, r.top - 1, r.right + 1, r.top - 1);
      draw_line(dc, highlight, r.right, r.top, r.right, r.bottom + 1);
      draw_line(dc, highlight, r.left, r.bottom, r.right + 1, r.bottom);
    }
    ExtTextOutA(dc, r.left + kTextIndent, g_win.text_top, ETO_CLIPPED | ETO_OPAQUE, &r,
                label.c_str(), static_cast<UINT>(label.size()), nullptr);
    if (mono && !label.empty()) {
      // The width is the label plus 4 pixels: the indent of 2 before the text and 2 after it. A
      // label 20 pixels wide in a pane starting at 100 is inverted from 100 to 124.
      RECT inverted{r.left, r.top, r.left + text_width(dc, label.c_str()) + 4, r.bottom};
      InvertRect(dc, &inverted);
    }
  }

  if (old_font) SelectObject(dc, old_font);
  // The pens can be deleted here because draw_line puts the previous pen back after each line, so
  // none of them is still selected in the DC.
  DeleteObject(frame_pen);
  DeleteObject(shadow);
  DeleteObject(highlight);
}

LRESULT status_paint(HWND bar) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even when nothing is drawn, because they clear the update region.
  // Without them Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(bar, &ps);
  if (IsWindowVisible(bar)) paint_status_bar(bar, dc);
  EndPaint(bar, &ps);
  return 0;
}

LRESULT status_destroy(HWND bar) {
  // The timer was set on the parent window, so it has to be stopped with that same window and not
  // with the bar.
  if (g_win.timer_running) KillTimer(GetParent(bar), IDT_STATUS_TIMER);
  g_win.timer_running = false;
  if (g_win.font) DeleteObject(g_win.font);
  g_win.font = nullptr;
  if (g_win.bar == bar) g_win.bar = nullptr;
  return 0;
}

// --- Menus ----------------------------------------------------------------------------------

class WindowsMenuTree : public MenuTreeView {
 public:
  int item_count(MenuRef menu) const override {
    // MenuRef is an untyped const pointer that keeps the portable menu rules free of Windows
    // types; the cast turns it back into the handle it was made from.
    return GetMenuItemCount(static_cast<HMENU>(const_cast<void*>(menu)));
  }
  MenuRef popup_at(MenuRef menu, int position) const override {
    return GetSubMenu(static_cast<HMENU>(const_cast<void*>(menu)), position);
  }
};

bool diagram_window_maximized(HWND frame) {
  const HelpStatusHooks& hooks = help_status_hooks();
  // A hook, if set, decides alone. Otherwise the frame's MDI client is asked, and WM_MDIGETACTIVE
  // writes the maximized state through its lParam. A frame without such a client counts as not
  // maximized.
  if (hooks.diagram_window_maximized) return hooks.diagram_window_maximized();
  HWND client = FindWindowExA(frame, nullptr, "MDICLIENT", nullptr);
  if (!client) return false;
  BOOL maximized = FALSE;
  SendMessageA(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized));
  return maximized != FALSE;
}

// Prompt of the popup reported by a WM_MENUSELECT to the frame.
std::uint16_t frame_popup_prompt(HWND frame, HMENU menu, UINT position, UINT flags) {
  // For an item that opens a popup, WM_MENUSELECT reports its position in the parent menu and not
  // a command id, so the popup's handle has to be fetched first.
  HMENU popup = menu ? GetSubMenu(menu, static_cast<int>(position)) : nullptr;
  HMENU system_menu = GetSystemMenu(frame, FALSE);
  bool frame_system = popup && popup == system_menu;
  if (!popup && (flags & MF_SYSMENU)) frame_system = true;  // the frame's own system menu
  WindowsMenuTree tree;
  // While an MDI child is maximized, Windows puts that child's system menu in front of the frame's
  // own menus, which shifts the positions in the bar by one. The lookup is told of this state
  // along with the popup.
  int index = popup_table_index(tree, GetMenu(frame), popup, frame_system,
                                diagram_window_maximized(frame));
  // A system-menu selection that matches no popup uses entry 0 of the prompt table. Any other
  // popup without a match keeps its negative index.
  if (index < 0 && (flags & MF_SYSMENU)) index = 0;
  return popup_prompt_id(g_win.prompt_table, index);
}

// The low word of wparam is the item, the high word its flags, and lparam the menu handle.
// popup_prompt starts at 0 and is filled in by the callers, since the frame and the tool windows
// find it in different ways.
MenuSelect unpack_menu_select(WPARAM wparam, LPARAM lparam) {
  MenuSelect select{};
  select.item = LOWORD(wparam);
  select.flags = HIWORD(wparam);
  select.has_menu = lparam != 0;
  return select;
}

// The system-menu prompt and system-command offset of a tool window, by its help id.
struct WindowPrompts {
  std::uint16_t help_id, system_popup, offset;
};
// One row for each tool window with prompts of its own. For example, PROMPT_PAGE_PREVIEW gets
// 10081 as the prompt of its system menu and 5 as the offset for the commands in it.
constexpr WindowPrompts kWindowPrompts[] = {
    {PROMPT_OVERVIEW, 10073, 2},       {PROMPT_STRUCTURE_LIST, 10074, 3},
    {PROMPT_RESULT_WINDOW, 10080, 4},  {PROMPT_PAGE_PREVIEW, 10081, 5},
    {PROMPT_DIAGRAM_WINDOW, 10072, 1}, {PROMPT_TOOLBOX, 10089, 6},
};

// Returns null for a help id without a row; hpm_window_message then uses 0 for both the popup
// prompt and the offset.
const WindowPrompts* window_prompts(std::uint16_t help_id) {
  for (const WindowPrompts& w : kWindowPrompts)
    if (w.help_id == help_id) return &w;
  return nullptr;
}

// --- Frame messages -------------------------------------------------------------------------

int frame_size(HWND frame, WPARAM wparam, LPARAM* lparam) {
  if (!g_win.bar || !IsWindow(g_win.bar)) return 0;
  int bar_height = status_panes.bar_height;
  // A hidden bar takes no room, so the size in lparam is left as it came and the frame keeps its
  // full height.
  if (wparam == SIZE_MINIMIZED || !settings.status_bar_shown) {
    ShowWindow(g_win.bar, SW_HIDE);
    return 0;
  }
  // The caller's size is reduced by the bar, so whatever it lays out afterwards ends above it.
  // With a bar of 23, a client area of 800 by 600 becomes 800 by 577, and the bar is placed at
  // 577. The height does not go below 0.
  if (lparam) {
    int width = LOWORD(*lparam);
    int height = HIWORD(*lparam) - bar_height;
    *lparam = MAKELPARAM(width, height > 0 ? height : 0);
  }
  RECT client;
  GetClientRect(frame, &client);
  RECT now;
  GetWindowRect(g_win.bar, &now);
  // GetWindowRect gives screen coordinates, while the comparison and MoveWindow need the frame's
  // client coordinates. Both corners are converted in one call.
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&now), 2);
  int top = client.bottom - bar_height;
  if (now.left != 0 || now.top != top || now.right != client.right || now.bottom != client.bottom)
    MoveWindow(g_win.bar, 0, top, client.right, bar_height, TRUE);
  ShowWindow(g_win.bar, SW_SHOWNA);
  // The panes must move to the new right edge before the prompt is fitted, because which of them
  // the text covers depends on where they are. The current text is read back since a new width can
  // cover or free panes without any change of prompt.
  align_panes_right(status_panes, client.right);
  fit_prompt_area(g_sink.text().c_str());
  InvalidateRect(g_win.bar, nullptr, TRUE);
  return 0;
}

int frame_key_down(HWND frame, WPARAM wparam, LPARAM lparam) {
  // A negative GetKeyState means the key is down. Bit 29 of lparam is set when Alt was held, which
  // is how a WM_SYSKEYDOWN posted on as WM_KEYDOWN can still be told apart.
  F1Action action = frame_key_action(static_cast<unsigned>(wparam), GetKeyState(VK_CONTROL) < 0,
                                     GetKeyState(VK_SHIFT) < 0, (lparam & (1 << 29)) != 0);
  if (action == F1Action::pass) return 0;
  if (action == F1Action::swallow) return 1;
  show_help(HELP_CONTEXT, frame_help_context());
  // While a mode prompt is active, the insertion-point prompt is pushed once more after the help
  // call, with HPM_REPLACE among its flags.
  if (help_state.mode_prompt_active)
    push_context(PROMPT_INSERTION_POINT, HPM_STATUS | HPM_HELP | HPM_REPLACE);
  return 1;
}

int frame_command(WPARAM wparam, LPARAM lparam) {
  WORD id = LOWORD(wparam);
  // Toolbar notifications also come as WM_COMMAND but do not mean that a menu choice was made, so
  // they leave the menu prompts alone.
  if (id < CMD_TOOLBAR_NOTIFY_FIRST || id > CMD_TOOLBAR_NOTIFY_LAST) end_menu_prompts();
  if (id != CMD_CONTEXT_HELP) return 0;
  // For this command lparam carries the help context number. FHHPMFILTER posts it that way for F1
  // in a dialog or menu.
  show_help(HELP_CONTEXT, static_cast<ULONG_PTR>(lparam));
  return 1;
}

// A window of the attached add-in is gone, or its handle now belongs to another process.
bool addin_vanished(HWND window, std::uint32_t process_id) {
  if (!IsWindow(window)) return true;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Windows can give a closed window's handle to a new one, so a living handle alone proves
  // nothing. A process id of 0 means the owner is not known, and then only the IsWindow test
  // counts.
  return process_id != 0 && owner != process_id;
}

void status_timer(HWND frame) {
  const HelpStatusHooks& hooks = help_status_hooks();
  // Polling on each tick catches changes that reach this program without a key message, such as
  // overwrite mode being switched by a command. It comes before the print check, so the panes stay
  // current during printing.
  update_key_panes();
  // While a print job serves its messages nothing else here runs inside it.
  if (print_job_running()) return;
  if (hooks.update_paste_command) hooks.update_paste_command();
  // With TRUE each call flips the caption between its two looks, so repeated ticks make it blink
  // for as long as the messages wait.
  if (hooks.addin_driving_with_messages_waiting && hooks.addin_driving_with_messages_waiting())
    FlashWindow(frame, TRUE);
  if (hooks.addin_window && hooks.detach_addin) {
    std::uint32_t process_id = 0;
    HWND window = static_cast<HWND>(hooks.addin_window(&process_id));
    const bool ended = hooks.addin_process_ended && hooks.addin_process_ended();
    // Either sign is enough: the add-in's process has ended, or its window is gone. Without a
    // window nothing is detached, even if the process is reported as ended.
    if (window && (ended || addin_vanished(window, process_id))) hooks.detach_addin();
  }
}

// --- Modal wrappers ------------------------------------------------------------------------

DWORD template_number(LPCSTR name) {
  // A resource name is either a small number stored in the pointer or a real string. A template
  // given as number 120 yields 120; one given by name, or null, yields 0, meaning no help context
  // from the template.
  return (name && IS_INTRESOURCE(name)) ? LOWORD(reinterpret_cast<ULONG_PTR>(name)) : 0;
}

// The help id, else the number of the template that `flags` enables (`template_flag`).
DWORD template_help(DWORD help_id, DWORD flags, DWORD template_flag, LPCSTR name) {
  if (help_id) return help_id;
  return (flags & template_flag) ? template_number(name) : 0;
}

template <class Call>
auto run_modal(DWORD help_id, Call call) {
  // The help context is in force exactly while the call runs, and the saved context is handed back
  // afterwards. Since the call is made before this function returns, the wrappers can capture
  // their parameters by reference. The call must return a value.
  ModalContext context = begin_modal_context(help_id);
  auto result = call();
  end_modal_context(context);
  return result;
}

// Builds the help file name from the program's own path: C:\bin\prog.exe gives C:\bin\prog.HLP. A
// dot counts as an extension only after the last slash, so C:\a.b\prog gives C:\a.b\prog.HLP. A
// path that fills the buffer may be cut off and is given up as an empty string.
std::string own_help_file() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  std::string s(path, n);
  std::size_t slash = s.find_last_of("\\/");
  std::size_t dot = s.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s.resize(dot);
  return s + ".HLP";
}

}  // namespace

// --- Start and end ------------------------------------------------------------------------------

int register_status_class(int later_instance) {
  // Window classes belong to each process here, so a later instance registers its own.
  (void)later_instance;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA existing;
  // A second call finds the class and goes on to the hook, which is also set just once. The result
  // is 1 only when both are in place.
  if (!GetClassInfoA(instance, kStatusClass, &existing)) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FWHPMSTATUS;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A class background may be given as a system colour number plus 1 instead of a brush, so
    // there is no brush here to delete.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kStatusClass;
    if (!RegisterClassA(&wc)) return 0;
  }
  if (!g_win.filter_hook)
    g_win.filter_hook = SetWindowsHookExA(WH_MSGFILTER, FHHPMFILTER, nullptr, GetCurrentThreadId());
  return g_win.filter_hook ? 1 : 0;
}

HWND create_status_bar(HWND frame) {
  // The bar starts with no size; frame_size gives it its place at the next WM_SIZE. WM_CREATE is
  // handled inside this call, so g_win.bar and the font are ready when it returns.
  return CreateWindowExA(0, kStatusClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                         frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_STATUS_BAR)),
                         GetModuleHandleA(nullptr), nullptr);
}

namespace {

bool load_prompt_table() {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  return rcdata_bytes(GetModuleHandleA(nullptr), IDR_POPUP_PROMPTS, &bytes, &size) &&
         parse_prompt_table(bytes, size, &g_win.prompt_table);
}

}  // namespace

// The order matters: the class must exist before the window, and the window with its font before
// the panes are laid out, since layout_status_panes gives each label a width of 0 without a bar. A
// result of 0 means a step failed; the steps before it stay in place.
int start_hpm(HWND frame, int later_instance, bool page_numbers_shown) {
  g_win.frame = frame;
  set_status_bar_sink(&g_sink);
  if (!register_status_class(later_instance)) return 0;
  if (!create_status_bar(frame)) return 0;
  if (page_numbers_shown)
    layout_status_panes(5, kPanesWithPages);
  else
    layout_status_panes(4, kPanesWithoutPages);
  return load_prompt_table() ? 1 : 0;
}

void stop_hpm(HWND frame) {
  // Help is closed first because show_help passes g_win.frame to the engine, and that handle is
  // cleared at the end.
  show_help(HELP_QUIT, 0);
  if (g_win.filter_hook) UnhookWindowsHookEx(g_win.filter_hook);
  g_win.filter_hook = nullptr;
  g_win.prompt_table.clear();
  end_menu_prompts();
  if (g_win.frame == frame) g_win.frame = nullptr;
}

HWND status_bar_window() { return g_win.bar && IsWindow(g_win.bar) ? g_win.bar : nullptr; }


// --- Panes ---------------------------------------------------------------------------------------

void update_key_panes() {
  if (!bar_visible()) return;
  const HelpStatusHooks& hooks = help_status_hooks();
  // The low bit of GetKeyState is the toggle state of a lock key, not whether it is pressed.
  // Without an overwrite_mode hook the program counts as inserting.
  KeyStates keys{(GetKeyState(VK_NUMLOCK) & 1) != 0, (GetKeyState(VK_CAPITAL) & 1) != 0,
                 (GetKeyState(VK_SCROLL) & 1) != 0,
                 hooks.overwrite_mode && hooks.overwrite_mode()};
  std::vector<int> changed;
  apply_key_states(status_panes, keys, &changed);
  // Only panes whose state changed are repainted. This function runs on timer ticks and key
  // presses, and a full repaint each time would make the bar flicker.
  for (int index : changed) invalidate_pane(index);
}

void set_pane_state(int index, int on) {
  if (index < 0 || index >= status_panes.count) return;
  // Any nonzero value becomes 1 before the comparison, so a call with 5 on a pane that is already
  // on changes nothing and repaints nothing.
  std::uint8_t state = on ? 1 : 0;
  if (status_panes.panes[index].on == state) return;
  status_panes.panes[index].on = state;
  invalidate_pane(index);
}

void layout_status_panes(int count, const std::uint16_t* ids) {
  if (!ids || count < 0) return;
  if (count > kMaxPanes) count = kMaxPanes;
  std::vector<std::string> labels;
  for (int i = 0; i < count; ++i) labels.push_back(text(ids[i]));
  // Without a bar there is no font to measure with, so the widths are 0. The vector has one entry
  // for each label either way, as layout_panes takes its data with the same count.
  std::vector<int> widths = g_win.bar ? measure(labels) : std::vector<int>(labels.size(), 0);
  layout_panes(status_panes, count, ids, widths.data());
}

void update_page_count_pane() {
  // The page pane exists only in the full layout, where it is pane 0. In the shorter layout index
  // 0 is another pane, which must not be repainted as a page count.
  if (!bar_visible() || !settings.page_numbers_shown || status_panes.count != kMaxPanes ||
      status_panes.panes[0].label_id != PANE_PAGES)
    return;
  const HelpStatusHooks& hooks = help_status_hooks();
  int across = -1, down = -1;
  if (hooks.count_pages) {
    // The hook may have written one of the two numbers before it failed, so both go back to -1,
    // the value for an unknown count.
    if (!hooks.count_pages(&across, &down)) across = down = -1;
  } else {
    count_pages_for_status(&across, &down);
  }
  std::string now = page_count_text(across, down);
  // Comparing the finished text avoids a repaint when the count is the same as before.
  if (now == g_win.page_text) return;
  g_win.page_text = now;
  invalidate_pane(0);
}

// --- Filters ---------------------------------------------------------------------------------------

LRESULT hpm_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                           std::uint16_t window_help_id) {
  if (!status_bar_window()) return 0;
  HelpState& s = help_state;
  const WindowPrompts* prompts = window_prompts(window_help_id);
  // Handled before the diagram window is turned away below, so that window still gets prompts for
  // its system menu. Every path returns 0, so the result does not tell a handled message from
  // another.
  if (message == WM_MENUSELECT) {
    MenuSelect select = unpack_menu_select(wparam, lparam);
    select.popup_prompt = prompts ? prompts->system_popup : 0;
    std::uint16_t offset = prompts ? prompts->offset : 0;
    handle_menu_select(select, SystemPromptOffsets{offset, offset});
    return 0;
  }
  if (window_help_id == PROMPT_DIAGRAM_WINDOW) return 0;
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) {
        // An active mode prompt stays in the bar, but the window is still recorded as the owner of
        // the prompt. The record is what the deactivation branch and the mouse branches check.
        if (!s.mode_prompt_active) show_status_prompt(window_help_id);
        s.window_prompt = window_help_id;
      } else if (s.window_prompt == window_help_id ||
                 (window_help_id == PROMPT_OVERVIEW &&
                  s.window_prompt == PROMPT_SELECT_VISIBLE_AREA)) {
        s.window_prompt = 0;
        // Reached only if the recorded prompt belongs to the window being deactivated, so a prompt
        // recorded by another window is not wiped. The overview has two prompts to match: its own
        // and the one shown while an area is being selected.
        show_current_prompt();
      }
      break;
    case WM_SYSKEYDOWN:
      // Passed on as WM_KEYDOWN so that frame_key_down also sees keys pressed with a tool window
      // active. lparam goes along unchanged and still tells whether Alt was down.
      if (g_win.frame) PostMessageA(g_win.frame, WM_KEYDOWN, wparam, lparam);
      break;
    case WM_LBUTTONDOWN:
      if (window_help_id == PROMPT_OVERVIEW && IsWindowEnabled(window)) {
        show_status_prompt(PROMPT_SELECT_VISIBLE_AREA);
        s.window_prompt = PROMPT_SELECT_VISIBLE_AREA;
      }
      break;
    case WM_LBUTTONUP:
      // The release counts only if the press was recorded, so a button that went down elsewhere
      // does not change the prompt.
      if (window_help_id == PROMPT_OVERVIEW && IsWindowEnabled(window) &&
          s.window_prompt == PROMPT_SELECT_VISIBLE_AREA) {
        if (s.mode_prompt_active)
          show_current_prompt();
        else
          show_status_prompt(PROMPT_OVERVIEW);
        s.window_prompt = PROMPT_OVERVIEW;
      }
      break;
    default:
      break;
  }
  return 0;
}

int hpm_frame_message(HWND frame, UINT message, WPARAM wparam, LPARAM* lparam) {
  // lparam comes as a pointer because WM_SIZE writes the reduced height back to the caller; null
  // is read as 0. The result is 1 for a key, help command or timer tick used up here and 0 for the
  // rest, including a WM_SIZE that moved the bar.
  LPARAM value = lparam ? *lparam : 0;
  switch (message) {
    case WM_SIZE:
      return frame_size(frame, wparam, lparam);
    case WM_MENUSELECT: {
      // Without a bar nothing is shown, but the selection still ends insertion mode.
      MenuSelect select = unpack_menu_select(wparam, value);
      // When a menu closes, Windows sends a message with all flag bits set, MF_POPUP among them.
      // Without the second test it would be looked up as if a popup had been selected.
      if ((select.flags & MF_POPUP) && select.flags != kMenuClosedFlags)
        select.popup_prompt = frame_popup_prompt(frame, reinterpret_cast<HMENU>(value),
                                                 select.item, select.flags);
      handle_menu_select(select, kFrameSystemOffsets);
      return 0;
    }
    case WM_EXITMENULOOP:
      end_menu_prompts();
      return 0;
    case WM_KEYDOWN:
      return frame_key_down(frame, wparam, value);
    case WM_COMMAND:
      return frame_command(wparam, value);
    case WM_TIMER:
      // Other timers of the frame get 0 and remain for the caller to handle.
      if (wparam != IDT_STATUS_TIMER || !g_win.timer_running) return 0;
      status_timer(frame);
      return 1;
    default:
      return 0;
  }
}

int hpm_filter_message(MSG* message) {
  if (!message) return 0;
  // System keys update the panes too, but only a plain WM_KEYDOWN is offered to the frame. The
  // result is 1 when the frame used the key or swallowed it.
  if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) update_key_panes();
  if (message->message != WM_KEYDOWN || !g_win.frame) return 0;
  return hpm_frame_message(g_win.frame, WM_KEYDOWN, message->wParam, &message->lParam);
}

extern "C" LRESULT CALLBACK FWHPMSTATUS(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      return status_create(window, reinterpret_cast<const CREATESTRUCTA*>(lparam));
    case WM_SETTEXT:
      return status_set_text(window, lparam);
    case WM_PAINT:
      return status_paint(window);
    case WM_DESTROY:
      return status_destroy(window);
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

extern "C" LRESULT CALLBACK FHHPMFILTER(int code, WPARAM wparam, LPARAM lparam) {
  MSG* m = reinterpret_cast<MSG*>(lparam);
  // A negative code must go on to the next hook without being looked at.
  if (code < 0 || !m) return CallNextHookEx(nullptr, code, wparam, lparam);
  bool key_down = m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN;
  if (key_down && m->wParam == VK_F1 && code == MSGF_DIALOGBOX) {
    std::uint32_t context = dialog_help_context_for_f1();
    if (context != 0 && g_win.frame) {
      help_state.help_from_filter = 1;
      // Posted and not sent, so the help opens from the frame's normal message handling after this
      // hook has returned. Changing the message to WM_NULL and returning 1 keeps the dialog from
      // also acting on F1.
      PostMessageA(g_win.frame, WM_COMMAND, CMD_CONTEXT_HELP, static_cast<LPARAM>(context));
      m->message = WM_NULL;
      return 1;
    }
    // Nothing will ask for help, so no mark is left for a later request to find.
    MessageBeep(0);
    return 1;
  }
  if (key_down && m->wParam == VK_F1 && code == MSGF_MENU) {
    // The context is taken now, while the item is still selected. The key is then turned into
    // Escape, which closes the menu level, and the posted command brings up the help afterwards.
    help_state.help_from_filter = 1;
    if (g_win.frame)
      PostMessageA(g_win.frame, WM_COMMAND, CMD_CONTEXT_HELP,
                   static_cast<LPARAM>(menu_help_context_for_f1()));
    m->message = WM_KEYDOWN;
    m->wParam = VK_ESCAPE;
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  // Alt+Enter in the registered field acts like the dialog's OK button. The field must be
  // registered, be the target of the message and hold the focus, so the keys keep their usual
  // meaning in other controls.
  if (m->message == WM_SYSKEYDOWN && m->wParam == VK_RETURN && (m->lParam & (1 << 29)) &&
      code == MSGF_DIALOGBOX && g_win.focused_editor_field && m->hwnd == g_win.focused_editor_field &&
      GetFocus() == g_win.focused_editor_field) {
    PostMessageA(GetParent(g_win.focused_editor_field), WM_COMMAND, IDOK, 0);
    return 1;
  }
  // The panes follow the keys also while a dialog or menu has its own message loop.
  if (key_down || code == MSGF_DIALOGBOX) update_key_panes();
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

extern "C" int CALLBACK HPMENUM(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD font_type,
                                LPARAM data) {
  FontSearch* search = reinterpret_cast<FontSearch*>(data);
  if (!font || !search) return 0;
  if (font_type & RASTER_FONTTYPE) {
    // A raster face comes in fixed sizes: keep the largest that fits the bar.
    int height = metrics ? metrics->tmHeight : font->lfHeight;
    // With a desired height of 19 and sizes of 13, 16 and 20, the 13 is taken, then replaced by
    // 16, and 20 is refused. If no size fits, found stays false and choose_status_font goes on to
    // the next face.
    if (height <= search->desired_height &&
        (!search->found || height > search->font.lfHeight)) {
      search->font = *font;
      search->font.lfHeight = height;
      search->found = true;
    }
    return 1;
  }
  // A scalable face can be made at exactly the desired height, so it replaces a raster size kept
  // earlier, and returning 0 ends the enumeration.
  search->font = *font;
  search->font.lfHeight = search->desired_height;
  search->found = true;
  search->scalable = true;
  return 0;
}

// --- Help ---------------------------------------------------------------------------------------

void set_winhelp_call(WinHelpCall call) { g_winhelp = call ? call : default_winhelp; }

BOOL call_winhelp(HWND window, const char* file, UINT command, ULONG_PTR data) {
  return g_winhelp(window, file, command, data);
}

BOOL show_help(UINT command, ULONG_PTR context) {
  // GetAsyncKeyState tells whether a button is down at this moment, whatever messages are still
  // queued. plan_help_call uses it to plan the call.
  bool button_down = GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0;
  HelpCall call = plan_help_call(command, static_cast<std::uint32_t>(context), button_down);
  HWND frame = g_win.frame;
  // Sent and not posted, so the mouse mode is over before the help window opens.
  if (call.end_mouse_mode && frame) SendMessageA(frame, WM_COMMAND, CMD_END_MOUSE_MODE, 1);
  if (call.file.empty()) call.file = own_help_file();
  // Without a file name the engine is not called, and the request is treated as a failed one.
  BOOL ok = call.file.empty() ? FALSE
                              : g_winhelp(frame, call.file.c_str(), call.command, call.context);
  // Nothing to report when there was no help open to quit.
  if (!ok && command != HELP_QUIT)
    message_box(IDS_HELP_ENGINE_FAILED, BOX_SYSTEM_MODAL | BOX_ICON_EXCLAMATION, 0);
  return ok;
}

// --- Modal wrappers --------------------------------------------------------------------------------

INT_PTR hpm_dialog_box_param(HINSTANCE instance, LPCSTR template_name, HWND owner,
                             DLGPROC procedure, LPARAM init_param, DWORD help_id) {
  // Passing 1 for both flag values makes the test in template_help succeed, so a help_id of 0
  // falls back to the template's number. DialogBoxParamA has no flags that could switch the
  // template off.
  return run_modal(template_help(help_id, 1, 1, template_name), [&] {
    return DialogBoxParamA(instance, template_name, owner, procedure, init_param);
  });
}

INT_PTR hpm_dialog_box(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC procedure,
                       DWORD help_id) {
  return hpm_dialog_box_param(instance, template_name, owner, procedure, 0, help_id);
}

INT_PTR hpm_dialog_box_indirect_param(HINSTANCE instance, LPCDLGTEMPLATEA dialog_template,
                                      HWND owner, DLGPROC procedure, LPARAM init_param,
                                      DWORD help_id) {
  // The template is given in memory and has no number, so there is nothing to fall back to and a
  // help_id of 0 is passed on as it is.
  return run_modal(help_id, [&] {
    return DialogBoxIndirectParamA(instance, dialog_template, owner, procedure, init_param);
  });
}

BOOL hpm_choose_color(CHOOSECOLORA* choose, DWORD help_id) {
  // Checked before run_modal because the help context is worked out from the structure's flags and
  // template name before the dialog call is made. The same holds for the wrappers below that read
  // such a structure.
  if (!choose) return FALSE;
  return run_modal(template_help(help_id, choose->Flags, CC_ENABLETEMPLATE, choose->lpTemplateName),
                   [&] { return ChooseColorA(choose); });
}

BOOL hpm_choose_font(CHOOSEFONTA* choose, DWORD help_id) {
  if (!choose) return FALSE;
  return run_modal(template_help(help_id, choose->Flags, CF_ENABLETEMPLATE, choose->lpTemplateName),
                   [&] { return ChooseFontA(choose); });
}

short hpm_get_file_title(LPCSTR file, LPSTR title, WORD size, DWORD help_id) {
  return run_modal(help_id, [&] { return GetFileTitleA(file, title, size); });
}

HWND hpm_find_text(FINDREPLACEA* find, DWORD help_id) {
  if (!find) return nullptr;
  return run_modal(template_help(help_id, find->Flags, FR_ENABLETEMPLATE, find->lpTemplateName),
                   [&] { return FindTextA(find); });
}

HWND hpm_replace_text(FINDREPLACEA* replace, DWORD help_id) {
  if (!replace) return nullptr;
  return run_modal(help_id, [&] { return ReplaceTextA(replace); });
}

BOOL hpm_get_open_file_name(OPENFILENAMEA* open, DWORD help_id) {
  if (!open) return FALSE;
  return run_modal(template_help(help_id, open->Flags, OFN_ENABLETEMPLATE, open->lpTemplateName),
                   [&] { return GetOpenFileNameA(open); });
}

BOOL hpm_get_save_file_name(OPENFILENAMEA* save, DWORD help_id) {
  if (!save) return FALSE;
  return run_modal(template_help(help_id, save->Flags, OFN_ENABLETEMPLATE, save->lpTemplateName),
                   [&] { return GetSaveFileNameA(save); });
}

BOOL hpm_print_dlg(PRINTDLGA* print, DWORD help_id) {
  if (!print) return FALSE;
  DWORD id = help_id;
  if (!id) {
    // The print structure has two templates, each with its own flag. The setup template counts
    // only when the setup dialog is asked for and its flag is set; otherwise the print template is
    // used if it is enabled. With neither, or with a template given by name, the id stays 0.
    if ((print->Flags & PD_PRINTSETUP) && (print->Flags & PD_ENABLESETUPTEMPLATE))
      id = template_number(print->lpSetupTemplateName);
    else if (print->Flags & PD_ENABLEPRINTTEMPLATE)
      id = template_number(print->lpPrintTemplateName);
  }
  return run_modal(id, [&] { return PrintDlgA(print); });
}

// --- Library callbacks -----------------------------------------------------------------------------

extern "C" void WINAPI EXHPMSETCONTEXT(DWORD id, WORD flags) { push_context(id, flags); }

// The counterpart of EXHPMSETCONTEXT: that one pushes a context and this one pops it, with the
// flags passed on unchanged.
extern "C" void WINAPI EXHPMRESTORECONTEXT(WORD flags) { pop_context(flags); }

extern "C" WORD WINAPI EXENABLEMODELESSWINDOWS(WORD restore, std::uint32_t* states) {
  return static_cast<WORD>(enable_modeless_windows(restore, states));
}

// Passing null ends the Alt+Enter handling in FHHPMFILTER, which tests this handle before it
// compares it with the message's window.
void set_focused_editor_field(HWND field) { g_win.focused_editor_field = field; }

}  // namespace zent
