// The status bar and help routing as a user meets them: a frame window with the program's
// menu layout, its status bar with prompts and key panes, menus opened and closed, F1 in
// menus, dialogs and the frame, the modal wrappers and the library callbacks.
#include "app/help_status_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/tests/frame_helpers_support.h"
#include "app/tests/gui_support.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"

namespace zent {
namespace {

// One call to the help engine as record_help saw it. The file name is copied into a string, so a
// record doesn't depend on the caller's buffer, and a null name is kept as an empty one.
struct HelpRecord {
  UINT command;
  ULONG_PTR data;
  std::string file;
};
std::vector<HelpRecord> g_help_calls;
// Makes record_help answer FALSE, as a help engine that can't be started would. SetUp clears it,
// so a test that sets it doesn't affect the next one.
bool g_help_fails = false;

// Stands in for the WinHelp call once SetUp has installed it. The call is recorded before the
// answer is chosen, so a failing call is listed in g_help_calls too.
BOOL record_help(HWND, const char* file, UINT command, ULONG_PTR data) {
  g_help_calls.push_back({command, data, file ? file : ""});
  return g_help_fails ? FALSE : TRUE;
}

// State shared between the hooks set in SetUp and the tests. The counters are results, while addin
// and addin_process are inputs: a test fills them in to say which add-in window the hook reports.
struct HookLog {
  int disabled = 0;
  int restored = 0;
  int end_mouse_mode = 0;
  int paste_updates = 0;
  int detached = 0;
  HWND addin = nullptr;
  std::uint32_t addin_process = 0;
};
HookLog g_log;

// The manager gets a pointer to a copy of lparam because it may change the value: for WM_SIZE it
// takes the bar's height off. DefWindowProcA must then receive the changed copy, not the original
// lparam. A nonzero answer from the manager ends the handling here.
LRESULT CALLBACK test_frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  LPARAM value = lparam;
  if (hpm_frame_message(window, message, wparam, &value)) return 0;
  // Only counts the command and changes no mode. A mode prompt set by a test therefore stays set
  // after this command arrives.
  if (message == WM_COMMAND && LOWORD(wparam) == CMD_END_MOUSE_MODE) ++g_log.end_mouse_mode;
  return DefWindowProcA(window, message, wparam, value);
}

// Plain items are appended first and submenus after them, so a submenu's position is the number of
// items plus its own index. In File, with two items, Execute lands at position 2, the number
// MenuSelect tests must pass for it.
HMENU popup(std::initializer_list<std::pair<const char*, UINT_PTR>> items,
            std::initializer_list<std::pair<const char*, HMENU>> popups = {}) {
  HMENU menu = CreatePopupMenu();
  for (const auto& item : items) AppendMenuA(menu, MF_STRING, item.second, item.first);
  for (const auto& sub : popups)
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub.second), sub.first);
  return menu;
}

// The program's menu bar, with a few items in each popup.
struct TestMenu {
  // Keeps just the handles the tests may need; the remaining popups are reachable through their
  // parents. The bar is handed to the frame window, and destroying that window frees the bar with
  // all its submenus.
  HMENU bar, file, execute, edit, enclose, enclose_if, options, font, help;
};
TestMenu make_menu() {
  // Inner popups are built before outer ones, since appending a submenu needs its finished handle.
  TestMenu m;
  m.execute = popup({{"&Compiler", 9000}, {"&Linker", 9001}});
  m.file = popup({{"&Save\tCtrl+S", 2210}, {"&Open...", 2205}}, {{"Exe&cute", m.execute}});
  m.enclose_if = popup({{"&then", 2461}, {"&else", 2462}});
  HMENU enclose_switch = popup({{"&case", 2487}, {"&default", 2488}});
  m.enclose = popup({{"&for", 2483}}, {{"&if", m.enclose_if}, {"switc&h", enclose_switch}});
  HMENU clipboard = popup({{"Cu&t", 2610}, {"&Paste", 2630}});
  m.edit = popup({{"U&ndo", 2310}}, {{"Encl&ose", m.enclose}, {"Cli&pboard", clipboard}});
  m.font = popup({{"&Screen...", 7400}});
  m.options = popup({{"&Repeat", 7100}}, {{"&Font", m.font}});
  m.help = popup({{"&Index", 12000}});
  m.bar = CreateMenu();
  // The order of these calls fixes the positions in the bar, from File at 0 to Help at 7. A
  // WM_MENUSELECT for a popup carries the position, so moving a line changes what such a selection
  // means.
  auto add = [&](HMENU sub, const char* title) {
    AppendMenuA(m.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), title);
  };
  add(m.file, "&File");
  add(m.edit, "&Edit");
  add(popup({{"St&atement", 3000}}), "&Insert");
  add(popup({{"Do&wn", 6000}}), "&View");
  add(popup({{"<empty>", 9599}}), "Add-&In");
  add(popup({{"&New window", 6400}}), "&Window");
  add(m.options, "&Options");
  add(m.help, "&Help");
  return m;
}

// Dispatches what arrives for `ms` milliseconds, through the manager's loop filter.
void pump(DWORD ms) {
  // The remaining time is taken as a signed difference, which stays right when the tick count
  // wraps. Starting at 0xFFFFFFF0 with 50 ms, end is 0x22, and the difference is still 50. The
  // loop body runs at least once, even for 0 ms.
  DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // The filter must see a message before it is translated or dispatched; a nonzero answer
      // means the manager has used it up. Messages fetched by a menu's or dialog's own loop don't
      // pass through this line.
      if (hpm_filter_message(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

// Text beyond 299 characters is cut, as the buffer also holds the terminator. An empty title and a
// failed call both give an empty string.
std::string window_text(HWND window) {
  char buffer[300];
  int n = GetWindowTextA(window, buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

class HelpStatusWinTest : public ::testing::Test {
 protected:
  // Settings, help state and hooks are put in place before start_hpm, so the manager starts with
  // the test's values. A failed ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override {
    GetKeyboardState(saved_keys_);
    saved_settings_ = settings;
    settings.status_bar_shown = 1;
    settings.page_numbers_shown = 1;
    clear_help_state();
    g_help_calls.clear();
    g_help_fails = false;
    g_log = HookLog{};
    set_winhelp_call(record_help);
    HelpStatusHooks hooks;
    // The running count doubles as the state value that the restore hook is given back; that hook
    // ignores it and only counts.
    hooks.disable_tool_windows = [] { return static_cast<std::uint32_t>(++g_log.disabled); };
    hooks.restore_tool_windows = [](std::uint32_t) { ++g_log.restored; };
    hooks.update_paste_command = [] { ++g_log.paste_updates; };
    hooks.help_file_path = [] { return "C:\\ZENT\\ZENT-CPP.HLP"; };
    hooks.addin_window = [](std::uint32_t* process) -> void* {
      *process = g_log.addin_process;
      return g_log.addin;
    };
    // Forgets the window as well as counting, so the addin_window hook reports null from then on
    // and the same add-in isn't offered for detaching again.
    hooks.detach_addin = [] {
      ++g_log.detached;
      g_log.addin = nullptr;
    };
    set_help_status_hooks(hooks);

    WNDCLASSA wc{};
    wc.lpfnWndProc = test_frame_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1));
    wc.lpszClassName = "HpmTestFrame";
    // The class is not unregistered in TearDown, so a later test in the same process finds it
    // already there and this call fails. The result is therefore not checked; the ASSERT on the
    // created window covers both cases.
    RegisterClassA(&wc);
    menu_ = make_menu();
    frame_ = CreateWindowExA(0, "HpmTestFrame", "Status bar test", WS_OVERLAPPEDWINDOW, 40, 40,
                             640, 360, nullptr, menu_.bar, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(frame_, nullptr);
    ASSERT_EQ(start_hpm(frame_, 0, true), 1);
    ShowWindow(frame_, SW_SHOWNORMAL);
    SetForegroundWindow(frame_);
    reset_contexts(HPM_STATUS | HPM_HELP);
    bar_ = status_bar_window();
    ASSERT_NE(bar_, nullptr);
    // Lets the messages caused by creating, showing and activating the frame run out before the
    // test looks at anything.
    pump(50);
  }

  void TearDown() override {
    // The frame is null when its creation failed in SetUp. The manager is stopped while its window
    // still exists.
    if (frame_) {
      stop_hpm(frame_);
      DestroyWindow(frame_);
    }
    // Drains what is still queued while the test's hooks are in place; they are taken out only
    // afterwards.
    pump(20);
    clear_help_state();
    set_status_bar_sink(nullptr);
    set_help_status_hooks(HelpStatusHooks{});
    set_winhelp_call(nullptr);
    settings = saved_settings_;
    SetKeyboardState(saved_keys_);
  }

  // Changes the key table of this thread only, so no real key press is needed and other programs
  // notice nothing. Only the given bits change: turning on 0x01 in an entry of 0x80 gives 0x81, a
  // key both held and toggled.
  void set_key(int key, BYTE bits, bool on) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[key] = static_cast<BYTE>(on ? (keys[key] | bits) : (keys[key] & ~bits));
    SetKeyboardState(keys);
  }
  // In the key table the low bit is the toggle state of lock keys, and the high bit used by
  // set_held means the key is down.
  void set_toggle(int key, bool on) { set_key(key, 0x01, on); }
  void set_held(int key, bool down) { set_key(key, 0x80, down); }
  // Looks only at the panes in use, the first status_panes.count entries, and answers -1 when none
  // has the label.
  int pane_index(std::uint16_t label) {
    for (int i = 0; i < status_panes.count; ++i)
      if (status_panes.panes[i].label_id == label) return i;
    return -1;
  }
  // Imitates the message Windows sends while the user moves through a menu, without opening one.
  // The low word holds a command id for a plain item, but a position for a popup; the flags in the
  // high word tell which.
  void select(UINT item, UINT flags, HMENU menu) {
    SendMessageA(frame_, WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(menu));
  }

  BYTE saved_keys_[256] = {};
  Settings saved_settings_;
  TestMenu menu_{};
  HWND frame_ = nullptr;
  HWND bar_ = nullptr;
};

TEST_F(HelpStatusWinTest, BarSitsAtTheBottomAndShowsFormattedTexts) {
  EXPECT_EQ(GetDlgItem(frame_, IDC_STATUS_BAR), bar_);
  char class_name[32];
  GetClassNameA(bar_, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, "HpmStatus");
  EXPECT_TRUE(IsWindowVisible(bar_));
  RECT client, bar;
  GetClientRect(frame_, &client);
  GetWindowRect(bar_, &bar);
  // Converts the rectangle's two corners from screen to client coordinates of the frame, so the
  // comparisons with the client rectangle below hold wherever the frame stands on the screen.
  MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&bar), 2);
  EXPECT_EQ(bar.bottom, client.bottom);
  EXPECT_EQ(bar.bottom - bar.top, GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(bar.right - bar.left, client.right);
  EXPECT_EQ(window_text(bar_), "Ready");

  show_status_text(IDS_STATUS_PRINTING_LIST, 3u);
  EXPECT_EQ(window_text(bar_), "Structure list is being printed...         Page 3");

  // The frame's client height loses the bar's height.
  LPARAM size = MAKELPARAM(600, 300);
  // Called directly rather than through SendMessage, since only this way can the test read back
  // the changed size. With a caption height of 23, the height 300 becomes 277.
  hpm_frame_message(frame_, WM_SIZE, SIZE_RESTORED, &size);
  EXPECT_EQ(HIWORD(size), 300 - GetSystemMetrics(SM_CYCAPTION));
  // Turned off, the bar hides and takes nothing off.
  settings.status_bar_shown = 0;
  // The size has to be set afresh, because the call before has already taken the bar's height off
  // it.
  size = MAKELPARAM(600, 300);
  hpm_frame_message(frame_, WM_SIZE, SIZE_RESTORED, &size);
  EXPECT_EQ(HIWORD(size), 300);
  EXPECT_FALSE(IsWindowVisible(bar_));
}

TEST_F(HelpStatusWinTest, KeyPanesFollowNumAndCapsLockOnTheTimer) {
  int num = pane_index(PANE_NUM), caps = pane_index(PANE_CAPS), ovr = pane_index(PANE_OVR);
  ASSERT_EQ(status_panes.count, 5);
  EXPECT_EQ(pane_index(PANE_PAGES), 0);
  EXPECT_EQ(ovr, 4);  // the rightmost
  set_toggle(VK_NUMLOCK, true);
  set_toggle(VK_CAPITAL, false);
  pump(500);  // the 350 ms timer refreshes the panes
  EXPECT_EQ(status_panes.panes[num].on, 1);
  EXPECT_EQ(status_panes.panes[caps].on, 0);
  // The same timer tick also runs the paste hook, so the count has grown during the wait.
  EXPECT_GT(g_log.paste_updates, 0);
  set_toggle(VK_NUMLOCK, false);
  set_toggle(VK_CAPITAL, true);
  pump(500);
  EXPECT_EQ(status_panes.panes[num].on, 0);
  EXPECT_EQ(status_panes.panes[caps].on, 1);

  // A long prompt covers panes from the left; a short one brings them back.
  show_status_string(std::string(200, 'W').c_str());
  EXPECT_EQ(status_panes.panes[0].shown, 0);
  show_status_text(PROMPT_READY);
  for (int i = 0; i < status_panes.count; ++i) EXPECT_EQ(status_panes.panes[i].shown, 1);

  // With page numbers off there are four panes, NUM leftmost and OVR rightmost.
  layout_status_panes(4, kPanesWithoutPages);
  SendMessageA(frame_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(600, 300));
  // Fatal on purpose: the checks below read panes 0 and 3, which mean something only if there are
  // four.
  ASSERT_EQ(status_panes.count, 4);
  EXPECT_EQ(status_panes.panes[0].label_id, PANE_NUM);
  EXPECT_EQ(status_panes.panes[3].label_id, PANE_OVR);
}

TEST_F(HelpStatusWinTest, MenuSelectShowsPromptsAndClosingRestoresTheText) {
  // A text other than the default, so that getting it back after the menu closes can be told from
  // a fallback to "Ready".
  show_status_text(IDS_STATUS_SAVING_OPTIONS);
  // Whether item is a command id or a position depends on flags. Execute is 2 in File because two
  // plain items come before it, and the if popup is 1 in Enclose after its single item. The prompt
  // need not equal the command: 9001 expects the text of 9000.
  struct Selection {
    UINT item, flags;
    HMENU menu;
    unsigned prompt;
  };
  // Popups by position: File in the bar, Execute in File, if in Enclose, Font in Options.
  const Selection selections[] = {
      {2210, MF_STRING, menu_.file, 2210},
      {0, MF_POPUP, menu_.bar, 10052},
      {2, MF_POPUP, menu_.file, 10079},
      {1, MF_POPUP, menu_.enclose, 10058},
      {1, MF_POPUP, menu_.options, 10070},
      {9001, MF_STRING, menu_.execute, 9000},
      {SC_CLOSE, MF_STRING | MF_SYSMENU, GetSystemMenu(frame_, FALSE), 61536},
  };
  for (const Selection& s : selections) {
    select(s.item, s.flags, s.menu);
    EXPECT_EQ(window_text(bar_), text(s.prompt)) << "item " << s.item;
  }
  // Flags of 0xFFFF with a null menu are how Windows reports that the menu has closed.
  select(0, 0xFFFF, nullptr);
  EXPECT_EQ(window_text(bar_), text(IDS_STATUS_SAVING_OPTIONS));
  EXPECT_FALSE(menu_prompt_active());
}

TEST_F(HelpStatusWinTest, EndOfTheMenuLoopEndsTheMenuStateEvenWithoutTheClosedMessage) {
  select(2205, MF_STRING, menu_.file);
  ASSERT_TRUE(menu_prompt_active());
  // No closing selection with 0xFFFF was sent before, so this message alone has to clear the menu
  // state and bring the text back.
  SendMessageA(frame_, WM_EXITMENULOOP, 0, 0);
  EXPECT_FALSE(menu_prompt_active());
  EXPECT_EQ(window_text(bar_), "Ready");
}

// What a script running inside a menu's or a dialog's own message loop saw.
struct LoopScript {
  // Counts the timer calls and serves menu_script as its step number; the dialog runs leave it at
  // 0.
  int ticks = 0;
  std::string seen_text;
  std::uint32_t seen_dialog_context = 0;
};
// Global because the timer and dialog procedures get no pointer to the test. run_menu and
// run_test_dialog each start with a fresh one, so read it before the next run.
LoopScript g_script;
HWND g_frame_for_script = nullptr;

bool g_script_presses_f1 = false;

// A timer inside the menu loop: notes the bar's text, presses F1 when asked, and ends the
// menu loop a few ticks later.
void CALLBACK menu_script(HWND, UINT, UINT_PTR id, DWORD) {
  // Runs from the menu's own message loop, every 150 ms. The first tick reads the bar while the
  // menu is open, and the third, at about 450 ms, stops the timer and closes the menu. If F1 has
  // closed it already, EndMenu finds nothing to end.
  ++g_script.ticks;
  if (g_script.ticks == 1) {
    g_script.seen_text = window_text(status_bar_window());
    // F1 while the menu is open: the filter hook takes it, the menu closes.
    if (g_script_presses_f1) PostMessageA(g_frame_for_script, WM_KEYDOWN, VK_F1, 0x003B0001);
  } else if (g_script.ticks >= 3) {
    KillTimer(nullptr, id);
    EndMenu();
  }
}

// Opens a menu as with Alt+`key`, runs menu_script inside its loop, and dispatches.
void run_menu(HWND frame, char key, bool press_f1) {
  g_script = LoopScript{};
  g_frame_for_script = frame;
  g_script_presses_f1 = press_f1;
  // A timer without a window gets its id from the system, so the returned value is what must be
  // used to kill it.
  UINT_PTR timer = SetTimer(nullptr, 0, 150, menu_script);
  // Posted, so the menu's modal loop starts inside pump below. That loop runs within one
  // DispatchMessageA call, and pump checks its deadline again only after the menu has closed;
  // menu_script is what guarantees that it does.
  PostMessageA(frame, WM_SYSCOMMAND, SC_KEYMENU, key);
  pump(1500);
  KillTimer(nullptr, timer);
}

TEST_F(HelpStatusWinTest, F1InAnOpenMenuClosesItAndOpensTheHighlightedItemsHelp) {
  run_menu(frame_, 'f', true);  // the File menu opens with its first item highlighted
  EXPECT_EQ(g_script.seen_text, text(2210));
  // Fatal, since the next lines read the first record.
  ASSERT_FALSE(g_help_calls.empty());
  EXPECT_EQ(g_help_calls[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(g_help_calls[0].data, 2210u);
  EXPECT_EQ(g_help_calls[0].file, "C:\\ZENT\\ZENT-CPP.HLP");
  EXPECT_FALSE(menu_prompt_active());
  EXPECT_EQ(window_text(bar_), "Ready");
}

TEST_F(HelpStatusWinTest, FramesSystemMenuShowsTheApplicationWindowsPrompts) {
  HMENU system_menu = GetSystemMenu(frame_, FALSE);
  // Windows keeps the low four bits of a system command for itself, so the expected prompt below
  // is looked up with them masked off: an id of 0xF123 would be read as 0xF120.
  UINT first = GetMenuItemID(system_menu, 0);
  ASSERT_GE(first, static_cast<UINT>(kFirstSystemCommand));
  run_menu(frame_, ' ', false);  // Alt+Space
  // The first item is highlighted: its prompt is the application window's (offset 0).
  EXPECT_EQ(g_script.seen_text, text(first & 0xFFF0));
  EXPECT_EQ(window_text(bar_), "Ready");
  EXPECT_FALSE(menu_prompt_active());
}

// A dialog template in memory: a caption and one edit field (id 100).
std::vector<WORD> dialog_template() {
  // Builds the packed layout Windows expects, as 16-bit words: header, menu, class, title, font,
  // then the control. Each field's place depends on those before it, so nothing can be left out or
  // reordered.
  std::vector<WORD> t;
  // Low word first, as a DWORD lies in memory: 0x12345678 is stored as 0x5678, then 0x1234.
  auto dword = [&](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  auto words = [&](std::initializer_list<WORD> list) { t.insert(t.end(), list); };
  auto string = [&](const char* s) {
    for (; *s; ++s) t.push_back(static_cast<WORD>(*s));
    t.push_back(0);
  };
  // DS_SETFONT promises a point size and a font name after the title. Without the flag, those
  // words would be taken for the start of the control.
  dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  dword(0);
  words({1, 10, 10, 160, 60});  // one control; x, y, cx, cy
  words({0, 0});                // no menu, the dialog class
  string("Help test");
  words({8});
  string("MS Shell Dlg");
  // The header takes 11 words, the title 10, the size 1 and the font name 13, which makes 35; one
  // zero word brings the control to word 36. A changed title or font name may change the need for
  // padding, hence the test.
  if (t.size() % 2) t.push_back(0);  // controls start on a DWORD
  dword(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
  dword(0);
  words({10, 10, 120, 14, 100});
  words({0xFFFF, 0x0081});  // the EDIT class
  words({0, 0});            // no text, no creation data
  return t;
}

enum class DialogAction { f1, alt_enter };
DialogAction g_dialog_action;

// Notes what the bar and the help state show at the start, then posts one key to the edit field.
// The key is posted, not sent, so it passes through the dialog's message loop, where a hook can
// catch it.
INT_PTR CALLBACK help_test_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      g_script.seen_text = window_text(status_bar_window());
      g_script.seen_dialog_context = help_state.dialog_help_context;
      HWND edit = GetDlgItem(dialog, 100);
      SetFocus(edit);
      if (g_dialog_action == DialogAction::f1) {
        PostMessageA(edit, WM_KEYDOWN, VK_F1, 0x003B0001);
      } else {
        // Marks this edit as the text editor's field, which the Alt+Enter case relies on. The
        // caller has to clear it afterwards, as the handle dies with the dialog.
        set_focused_editor_field(edit);
        PostMessageA(edit, WM_SYSKEYDOWN, VK_RETURN, 0x201C0001);  // the Alt context bit set
      }
      // Ends the dialog if the key doesn't, so the test can't hang. The answer 7 differs from IDOK
      // and so shows which of the two closed it.
      SetTimer(dialog, 1, 400, nullptr);
      // FALSE tells Windows that the focus has been set here; TRUE would let it choose the control
      // itself.
      return FALSE;
    }
    case WM_TIMER:
      EndDialog(dialog, 7);  // nothing ended it before
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) EndDialog(dialog, IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}

// Runs the test dialog through the manager's wrapper with `help_id`; its answer.
INT_PTR run_test_dialog(HWND owner, DialogAction action, DWORD help_id) {
  g_script = LoopScript{};
  g_dialog_action = action;
  // The template has to outlive the modal call, which returns only when the dialog has ended.
  std::vector<WORD> t = dialog_template();
  return hpm_dialog_box_indirect_param(GetModuleHandleA(nullptr),
                                       reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), owner,
                                       help_test_dialog, 0, help_id);
}

TEST_F(HelpStatusWinTest, F1InADialogOpensTheDialogsContextAndTheWrapperRestoresAll) {
  // The answer 7 comes from the fallback timer, which shows that F1 opened help without closing
  // the dialog.
  EXPECT_EQ(run_test_dialog(frame_, DialogAction::f1, 559), 7);
  EXPECT_EQ(g_script.seen_text, text(PROMPT_DIALOG_HELP));
  EXPECT_EQ(g_script.seen_dialog_context, 559u);
  EXPECT_EQ(g_log.disabled, 1);
  EXPECT_EQ(g_log.restored, 1);
  EXPECT_EQ(window_text(bar_), "Ready");
  EXPECT_EQ(help_state.dialog_help_context, 0u);
  pump(100);  // the posted WM_COMMAND 20209 reaches the frame
  ASSERT_EQ(g_help_calls.size(), 1u);
  EXPECT_EQ(g_help_calls[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(g_help_calls[0].data, 559u);
  EXPECT_EQ(g_log.end_mouse_mode, 0);  // F1 from the hook leaves the mouse mode alone
}

TEST_F(HelpStatusWinTest, F1InADialogWithoutContextPostsNothing) {
  // A help id of 0 means the dialog has no context of its own; it still runs and ends through its
  // timer.
  EXPECT_EQ(run_test_dialog(frame_, DialogAction::f1, 0), 7);
  pump(100);
  EXPECT_TRUE(g_help_calls.empty());
}

TEST_F(HelpStatusWinTest, AltEnterInTheTextEditorsFieldPressesOk) {
  INT_PTR result = run_test_dialog(frame_, DialogAction::alt_enter, 2323);
  set_focused_editor_field(nullptr);
  EXPECT_EQ(result, IDOK);
}

TEST_F(HelpStatusWinTest, F1InTheFrameOpensTheTopContextAndShiftF1NothingAtAll) {
  // Built by hand and given straight to the filter, so the result doesn't depend on which window
  // has the focus.
  MSG msg{frame_, WM_KEYDOWN, VK_F1, 0x003B0001, 0, {}};
  EXPECT_EQ(hpm_filter_message(&msg), 1);
  ASSERT_EQ(g_help_calls.size(), 1u);
  EXPECT_EQ(g_help_calls[0].data, HELP_CONTEXT_INDEX);

  set_mode_prompt(PROMPT_INSERTION_POINT);
  EXPECT_EQ(hpm_filter_message(&msg), 1);
  EXPECT_EQ(g_log.end_mouse_mode, 1);  // the insertion mode ends before help opens
  // The prompt stays because the test's frame only counts the command that ends the mode and never
  // clears the mode prompt.
  EXPECT_EQ(window_text(bar_), text(PROMPT_INSERTION_POINT));

  g_help_calls.clear();
  set_held(VK_SHIFT, true);
  EXPECT_EQ(hpm_filter_message(&msg), 1);  // swallowed
  EXPECT_TRUE(g_help_calls.empty());
  // Shift is released first, so that the next check sees Ctrl alone.
  set_held(VK_SHIFT, false);
  set_held(VK_CONTROL, true);
  EXPECT_EQ(hpm_filter_message(&msg), 0);  // Ctrl+F1 is not the manager's
  EXPECT_TRUE(g_help_calls.empty());
}

TEST_F(HelpStatusWinTest, FailingHelpEngineReportsIt) {
  CapturedBoxes boxes;
  g_help_fails = true;
  // The help context travels in lparam. The message is sent, not posted, so the failure has been
  // reported by the time this returns.
  SendMessageA(frame_, WM_COMMAND, CMD_CONTEXT_HELP, 2210);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Unable to load Help Manager.");
  EXPECT_TRUE(boxes.boxes[0].style & BOX_SYSTEM_MODAL);
}

TEST_F(HelpStatusWinTest, LibraryCallbacksFollowTheirContract) {
  HpmSetContextProc set = EXHPMSETCONTEXT;
  HpmRestoreContextProc restore = EXHPMRESTORECONTEXT;
  HpmEnableModelessProc modeless = EXENABLEMODELESSWINDOWS;
  std::uint32_t states = 0;
  // With 0 the tool windows are disabled and their state goes into states; the closing call with 1
  // hands the same variable back, so it must live across both.
  modeless(0, &states);
  set(7070, 0x22);
  EXPECT_EQ(window_text(bar_), text(PROMPT_DIALOG_HELP));
  set(7071, 6);  // a message box of the library inside its dialog
  set(PROMPT_MESSAGE_HELP, 1);
  EXPECT_EQ(window_text(bar_), text(PROMPT_MESSAGE_HELP));
  // The message box changes the prompt in the bar but not the F1 target, which is still the inner
  // dialog's 7071.
  EXPECT_EQ(dialog_help_context_for_f1(), 7071u);
  // Each restore names the code its set was given. The two inner ones are undone as 6, then 1, the
  // order they were set in, and the outer 7070 has to be back after both.
  restore(6);
  restore(1);
  EXPECT_EQ(dialog_help_context_for_f1(), 7070u);
  restore(0x22);
  modeless(1, &states);
  EXPECT_EQ(g_log.disabled, 1);
  EXPECT_EQ(g_log.restored, 1);
  EXPECT_EQ(window_text(bar_), "Ready");
  EXPECT_EQ(help_state.dialog_help_context, 0u);
}

TEST_F(HelpStatusWinTest, ToolWindowPromptFollowsActivation) {
  HWND tool = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "Structure list",
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 200, 100,
                              frame_, nullptr, GetModuleHandleA(nullptr), nullptr);
  // The window is a plain STATIC whose procedure doesn't call the manager, so each message the
  // manager should see is passed on by hand.
  auto tool_message = [&](UINT message, WPARAM wparam, LPARAM lparam) {
    hpm_window_message(tool, message, wparam, lparam, PROMPT_STRUCTURE_LIST);
  };
  LPARAM system_menu = reinterpret_cast<LPARAM>(GetSystemMenu(tool, FALSE));
  tool_message(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(window_text(bar_), text(PROMPT_STRUCTURE_LIST));
  // The key is addressed to the frame, yet help must open for the active tool window, whose prompt
  // takes the place of the general index.
  MSG msg{frame_, WM_KEYDOWN, VK_F1, 0x003B0001, 0, {}};
  hpm_filter_message(&msg);
  ASSERT_EQ(g_help_calls.size(), 1u);
  EXPECT_EQ(g_help_calls[0].data, PROMPT_STRUCTURE_LIST);
  // Its system menu: the window's own popup prompt and system-command offset.
  tool_message(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP | MF_SYSMENU), system_menu);
  EXPECT_EQ(window_text(bar_), text(10074));
  tool_message(WM_MENUSELECT, MAKEWPARAM(SC_MOVE, MF_SYSMENU), system_menu);
  // SC_MOVE is 61456, and this window's system commands are offset by 3, giving 61459. For the
  // frame the offset is 0.
  EXPECT_EQ(window_text(bar_), text(61459));
  tool_message(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(window_text(bar_), text(PROMPT_STRUCTURE_LIST));
  tool_message(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(window_text(bar_), "Ready");
  EXPECT_EQ(help_state.window_prompt, 0);
  DestroyWindow(tool);
}

TEST_F(HelpStatusWinTest, OverviewDragShowsItsPromptAndF1ExplainsIt) {
  HWND overview = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "Overview",
                                  WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 100, frame_,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
  auto overview_message = [&](UINT message, WPARAM wparam) {
    hpm_window_message(overview, message, wparam, 0, PROMPT_OVERVIEW);
  };
  overview_message(WM_ACTIVATE, WA_ACTIVE);
  set_mode_prompt(PROMPT_INSERTION_POINT);
  overview_message(WM_LBUTTONDOWN, MK_LBUTTON);
  EXPECT_EQ(window_text(bar_), text(PROMPT_SELECT_VISIBLE_AREA));
  // While the frame is dragged, F1 explains the drag even in insertion mode.
  EXPECT_EQ(frame_help_context(), PROMPT_SELECT_VISIBLE_AREA);
  overview_message(WM_LBUTTONUP, 0);
  EXPECT_EQ(window_text(bar_), text(PROMPT_INSERTION_POINT));  // the mode's prompt is back
  // Only the bar's text gives way to the mode; the Overview stays recorded as the active window's
  // prompt.
  EXPECT_EQ(help_state.window_prompt, PROMPT_OVERVIEW);
  // With no mode prompt set, the same press and release must lead back to the Overview's own
  // prompt.
  set_mode_prompt(0);
  overview_message(WM_LBUTTONDOWN, MK_LBUTTON);
  overview_message(WM_LBUTTONUP, 0);
  EXPECT_EQ(window_text(bar_), text(PROMPT_OVERVIEW));
  // Disabled (a dialog is open), the Overview's clicks change nothing.
  EnableWindow(overview, FALSE);
  overview_message(WM_LBUTTONDOWN, MK_LBUTTON);
  EXPECT_EQ(help_state.window_prompt, PROMPT_OVERVIEW);
  DestroyWindow(overview);
}

TEST_F(HelpStatusWinTest, TimerDetachesAnAddInWhoseWindowHasGone) {
  HWND addin = CreateWindowExA(0, "STATIC", "add-in", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  g_log.addin = addin;
  // The window belongs to the test itself, so its process goes on running after the window is
  // destroyed; the missing window alone has to be enough for detaching.
  g_log.addin_process = GetCurrentProcessId();
  pump(450);
  EXPECT_EQ(g_log.detached, 0);  // still there
  DestroyWindow(addin);
  // Longer than one 350 ms period, so at least one tick comes after the window has gone.
  pump(450);
  EXPECT_EQ(g_log.detached, 1);
}

TEST_F(HelpStatusWinTest, ScreenshotOfTheStatusBar) {
  set_toggle(VK_NUMLOCK, true);
  set_toggle(VK_CAPITAL, true);
  set_toggle(VK_SCROLL, false);
  update_page_count_pane();
  select(2210, MF_STRING, menu_.file);
  // Gives the pane timer time to pick up the simulated lock keys before the picture is taken.
  pump(450);
  // Paints the frame and its children, the bar among them, before returning, so the picture
  // doesn't depend on pending paint messages.
  RedrawWindow(frame_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pump(100);
  std::wstring path = gui::screenshot_folder() + L"status_bar.png";
  EXPECT_TRUE(gui::save_screenshot(frame_, path));
  select(0, 0xFFFF, nullptr);
}

}  // namespace
}  // namespace zent
