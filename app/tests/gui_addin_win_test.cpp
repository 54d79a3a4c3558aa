// The add-in's commands in the real program under Wine: the Add-In popup built from the
// settings file, the command chosen from the menu, by its function key, by its toolbox button
// and by a double click reaching the add-in with each source, graying from the add-in, and
// the popup, buttons and marks going away when the add-in ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/resources/frame_ids.h"
#include "app/resources/toolbar_ids.h"
#include "app/tests/addin_standin_support.h"
#include "app/tests/gui_support.h"
#include "app/tests/help_viewer_support.h"
#include "toolbar/toolbar_api.h"
#include "toolbar/toolbar_model.h"

namespace zent {
namespace {

using gui::AddInMessage;
using gui::TestAddIn;
using gui::red_pixels;

constexpr int kCheck = 9501;  // menu item with Ctrl+F9
constexpr int kMark = 9502;   // menu item, toolbox button and Ctrl+Shift double click
constexpr WORD kSourceMenu = 0, kSourceKey = 1, kSourceButton = 0xFFFF, kSourceDoubleClick = 0x8000;

// The toolbox image is the first of a strip in the add-in's own executable (this one).
const std::string kSettings =
    "[Settings]\r\nFtAvailable=no\r\n"
    "[AddIn]\r\n"
    "AddInMenu=\"&Checker\",\"Commands of the checker\",#\r\n"
    "AddInCmd1=\"&Check line\\tCtrl+F9\",9501,\"Ctrl+F9\",,\"Checks the line\",,,#\r\n"
    "AddInCmd2=\"&Mark construct\",9502,," + std::to_string(IDB_TOOLBOX_IMAGES_1) +
    ",\"Marks the construct\",\"CHECKER.HLP\",42,#\r\n"
    "MouseCmd1=9502,\"Ctrl+Shift\",#\r\n";

// Keys held down (or let go) through the system's input queue.
void hold_keys(std::initializer_list<WORD> keys, bool down) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, 0));
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

class AddInCommands : public gui::AddInTest {
 protected:
  AddInCommands() : AddInTest(L"zent addin commands ") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepare(kSettings));
    ASSERT_NO_FATAL_FAILURE(attach());
  }

  gui::Program& program() { return addin_.program(); }

  // The commands the add-in got since the last clear(): id and source of each.
  std::vector<std::pair<int, WORD>> commands() const {
    std::vector<std::pair<int, WORD>> got;
    for (const AddInMessage& m : addin_.received("ZentAddInCmd")) {
      EXPECT_EQ(reinterpret_cast<HWND>(m.wparam), frame_) << "the command did not name the frame";
      got.emplace_back(LOWORD(m.lparam), HIWORD(m.lparam));
    }
    return got;
  }
  // Waits for the program and a little for its posts to arrive at the add-in.
  void settle() {
    program().idle();
    addin_.wait_for("ZentAddInCmd", 1500);
  }
  // The title of the menu bar's item at `position` (the popups stand at depth 0).
  std::wstring bar_title(int position) {
    int at = 0;
    for (const gui::MenuItem& item : program().menu())
      if (item.depth == 0 && at++ == position) return item.text;
    return L"";
  }
  HWND open_toolbox() {
    program().post_command(CMD_TOOLBOX);
    program().idle();
    HWND box = nullptr;
    gui::wait_until([&] {
      for (HWND w : gui::process_windows(program().process_id(), L"ZentTb"))
        if (IsWindowVisible(w)) box = w;
      return box != nullptr;
    }, 10000);
    return box;
  }
  static LRESULT ask_bar(HWND bar, UINT message, WPARAM wparam) {
    DWORD_PTR result = static_cast<DWORD_PTR>(-2);
    SendMessageTimeoutW(bar, message, wparam, 0, SMTO_NORMAL, 5000, &result);
    return static_cast<LRESULT>(result);
  }
  // Centre of the toolbox button of `command` in the box's client area: the box lays its
  // buttons out in columns from the top, each full before the next.
  static POINT button_centre(HWND box, unsigned command) {
    const LRESULT index = ask_bar(box, TBM_COMMAND_TO_INDEX, command);
    const LRESULT count = ask_bar(box, TBM_BUTTON_COUNT, 0);
    RECT client{};
    GetClientRect(box, &client);
    const int columns = (client.right - 5) / kButtonStepX;
    const int rows = static_cast<int>((count + columns - 1) / columns);
    const int column = static_cast<int>(index) / rows, row = static_cast<int>(index) % rows;
    return POINT{kToolboxMargin + column * kButtonStepX + 12,
                 kToolboxMargin + row * kButtonStepY + 12};
  }
  LRESULT ask(const char* name, WPARAM wparam = 0, LPARAM lparam = 0) {
    LRESULT reply = -77;
    EXPECT_TRUE(addin_.send(name, wparam, lparam, &reply)) << name << " got no answer";
    program().idle();
    return reply;
  }
};

// The popup carries the add-in's title and items (the tab before the key's name kept), and
// every way of choosing a command reaches the add-in with its own source.
TEST_F(AddInCommands, EveryWayOfChoosingACommandReachesTheAddInWithItsSource) {
  // The maximized diagram window's system menu leads the bar; restored, the popup is fifth.
  EXPECT_EQ(ask("ZentGetAddInMenuPos"), 5);
  EXPECT_EQ(bar_title(5), L"&Checker");
  SendMessageW(program().mdi_client(), WM_MDIRESTORE,
               reinterpret_cast<WPARAM>(program().active_diagram_window()), 0);
  program().idle();
  EXPECT_EQ(ask("ZentGetAddInMenuPos"), 4);
  EXPECT_EQ(bar_title(4), L"&Checker");
  const std::vector<gui::MenuItem> items = program().menu();
  const gui::MenuItem* check = gui::find_item(items, kCheck);
  ASSERT_NE(check, nullptr) << "no item for the first command";
  EXPECT_EQ(check->text, L"&Check line\tCtrl+F9");
  ASSERT_NE(gui::find_item(items, kMark), nullptr);
  EXPECT_EQ(gui::find_item(items, CMD_ADDIN_EMPTY), nullptr) << "<empty> stayed";

  // The menu opened by its mnemonic; Enter takes its first item.
  program().press_key('C', {VK_MENU});
  ASSERT_TRUE(gui::wait_until(
      [&] { return !gui::process_windows(program().process_id(), L"#32768").empty(); }, 5000))
      << "the Add-In menu did not open";
  gui::expect_screenshot(frame_, L"addin-menu-open");
  program().press_key(VK_RETURN);
  settle();
  EXPECT_EQ(commands(), (std::vector<std::pair<int, WORD>>{{kCheck, kSourceMenu}}));

  // Ctrl+F9 in the diagram window; Ctrl+Shift+F9 is no key of the add-in's.
  addin_.clear();
  program().press_key(VK_F9, {VK_CONTROL, VK_SHIFT});
  program().press_key(VK_F9, {VK_CONTROL});
  settle();
  EXPECT_EQ(commands(), (std::vector<std::pair<int, WORD>>{{kCheck, kSourceKey}}));

  // The toolbox button, clicked.
  addin_.clear();
  HWND box = open_toolbox();
  ASSERT_NE(box, nullptr) << "no toolbox";
  ASSERT_GE(ask_bar(box, TBM_COMMAND_TO_INDEX, kMark), 0) << "the add-in's button is missing";
  const POINT at = button_centre(box, kMark);
  PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  PostMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  settle();
  gui::expect_screenshot(box, L"addin-toolbox-button");
  EXPECT_EQ(commands(), (std::vector<std::pair<int, WORD>>{{kMark, kSourceButton}}));

  // A double click with Ctrl and Shift held, on the diagram.
  addin_.clear();
  HWND view = program().active_diagram_window();
  ASSERT_NE(view, nullptr);
  RECT client{};
  GetClientRect(view, &client);
  POINT at_view{client.right / 2, client.bottom / 2 - 15};
  ClientToScreen(view, &at_view);
  ASSERT_TRUE(gui::move_mouse(program(), at_view));
  // Keys and clicks through the one input queue, in the order the user makes them.
  SetForegroundWindow(frame_);
  hold_keys({VK_CONTROL, VK_SHIFT}, true);
  for (int click = 0; click < 2; ++click) {
    gui::mouse_button(at_view, MOUSEEVENTF_LEFTDOWN);
    gui::mouse_button(at_view, MOUSEEVENTF_LEFTUP);
  }
  hold_keys({VK_SHIFT, VK_CONTROL}, false);
  Sleep(200);
  settle();
  EXPECT_EQ(commands(), (std::vector<std::pair<int, WORD>>{{kMark, kSourceDoubleClick}}));
}

// ZentEnableAddInCmd grays the item and the button with MF_GRAYED and gives both back with
// MF_ENABLED; flags other than graying are not taken (MF_BYPOSITION would name item 9502).
TEST_F(AddInCommands, TheAddInGraysItsItemAndButton) {
  HWND box = open_toolbox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ask("ZentEnableAddInCmd", kMark, MF_GRAYED | MF_BYPOSITION | MF_CHECKED), MF_ENABLED);
  EXPECT_EQ(program().menu_state(kMark) & (MF_GRAYED | MF_CHECKED), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(ask_bar(box, TBM_IS_ENABLED, kMark), 0);
  gui::expect_screenshot(box, L"addin-toolbox-button-grayed");
  // The grayed item and button choose nothing.
  addin_.clear();
  const POINT at = button_centre(box, kMark);
  PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  PostMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  settle();
  EXPECT_TRUE(commands().empty());

  EXPECT_EQ(ask("ZentEnableAddInCmd", kMark, MF_ENABLED), MF_GRAYED);
  EXPECT_TRUE(program().item_enabled(kMark));
  EXPECT_NE(ask_bar(box, TBM_IS_ENABLED, kMark), 0);
  // Outside the range, and an id without a record.
  EXPECT_EQ(ask("ZentEnableAddInCmd", 9500, MF_GRAYED), -1);
  EXPECT_EQ(ask("ZentEnableAddInCmd", 9503, MF_GRAYED), 0);
}

// F1 on a highlighted item: an item without a help file of its own opens the one topic of
// the program's help for add-in commands; an item with one opens its context there.
TEST_F(AddInCommands, FOneOnAnItemOpensItsHelp) {
  gui::HelpViewer viewer;
  ASSERT_TRUE(viewer.exists());
  struct Case {
    int downs;  // Down presses after the menu opened on its first item
    std::uint32_t context;
    const char* file_end;
  };
  for (const Case& c : {Case{0, 9501, ".HLP"}, Case{1, 42, "CHECKER.HLP"}}) {
    viewer.clear();
    program().press_key('C', {VK_MENU});
    for (int i = 0; i < c.downs; ++i) program().press_key(VK_DOWN);
    program().press_key(VK_F1);
    ASSERT_TRUE(gui::wait_until([&] { return !viewer.calls().empty(); }, 5000))
        << "no help for item " << c.downs;
    const gui::HelpCall call = viewer.calls().front();
    EXPECT_EQ(call.command, static_cast<UINT>(HELP_CONTEXT)) << c.downs;
    EXPECT_EQ(call.data, c.context) << c.downs;
    const std::string file = call.file;
    EXPECT_TRUE(file.size() >= std::strlen(c.file_end) &&
                _stricmp(file.c_str() + file.size() - std::strlen(c.file_end), c.file_end) == 0)
        << file;
    for (int i = 0; i < 2; ++i) program().press_key(VK_ESCAPE);
  }
}

// The add-in ends: within a second the popup is the program's own again ("<empty>" under
// its title), the button and the red marks are gone and Ctrl+F9 does nothing for it.
TEST_F(AddInCommands, WhenTheAddInEndsItsMenuButtonsAndMarksGo) {
  HWND box = open_toolbox();
  ASSERT_NE(box, nullptr);
  // The segment of line 17 shown, and the lines around it marked (the selected construct
  // shows inverted, the others in red).
  ASSERT_NE(ask("ZentPosNumber", 0, 17), 0);
  std::vector<std::uint32_t> lines;
  for (std::uint32_t line = 10; line <= 30; ++line) lines.push_back(line);
  LRESULT reply = -77;
  ASSERT_TRUE(addin_.send_set_special_lines(lines, &reply));
  EXPECT_EQ(reply, 1);
  program().idle();
  HWND view = program().active_diagram_window();
  ASSERT_NE(view, nullptr);
  SetForegroundWindow(frame_);
  EXPECT_TRUE(gui::wait_until([&] { return red_pixels(view) > 0; }, 3000)) << "no red mark";
  gui::expect_screenshot(frame_, L"addin-marked-before-detach");
  const int position = static_cast<int>(ask("ZentGetAddInMenuPos"));
  ASSERT_EQ(bar_title(position), L"&Checker");

  addin_.destroy();
  const DWORD gone = GetTickCount();
  ASSERT_TRUE(gui::wait_until([&] { return ask_bar(box, TBM_COMMAND_TO_INDEX, kMark) == -1; }, 3000))
      << "the add-in's button stayed";
  EXPECT_LE(GetTickCount() - gone, 1200u) << "detached late";
  EXPECT_EQ(bar_title(position), L"&Add-In");
  const std::vector<gui::MenuItem> items = program().menu();
  const gui::MenuItem* empty = gui::find_item(items, CMD_ADDIN_EMPTY);
  ASSERT_NE(empty, nullptr) << "<empty> is not back";
  EXPECT_EQ(empty->text, L"<empty>");
  EXPECT_EQ(gui::find_item(items, kCheck), nullptr);
  EXPECT_EQ(gui::find_item(items, kMark), nullptr);
  // Ctrl+F9 is an ordinary key again: nothing opens, the program stays idle.
  program().press_key(VK_F9, {VK_CONTROL});
  EXPECT_TRUE(program().idle());
  EXPECT_TRUE(program().open_boxes().empty());
  SetForegroundWindow(frame_);
  program().idle();
  EXPECT_EQ(red_pixels(view), 0) << "the marks stayed";
  gui::expect_screenshot(frame_, L"addin-detached");
}

}  // namespace
}  // namespace zent
