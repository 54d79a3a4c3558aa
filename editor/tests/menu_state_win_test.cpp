// Menu state and keyboard navigation under Wine: a frame of the test's own with the Edit,
// Insert and View menus, a diagram window on a small tree driven by its navigation
// commands, and the menu (and toolbar seam) read back after each move.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "core/model/factory.h"
#include "core/settings/font_spec.h"
#include "editor/menu_state_win.h"
#include "editor/mouse_modes.h"
#include "editor/navigation.h"
#include "editor/tests/navigation_test_trees.h"
#include "editor/tests/test_frame_win.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/colors.h"
#include "render/gdi_canvas.h"
#include "render/tests/canvas_support.h"
#include "render/tests/dialog_test_driver_win.h"
#include "render/tests/sample_diagram_support.h"

namespace zent {
namespace {

constexpr char kFrameClass[] = "MenuStateTestFrame";
constexpr char kChildClass[] = "lumchild";

HWND g_mdi_client = nullptr;
bool g_closing = false;
std::map<unsigned, bool> g_buttons;  // the toolbar seam's last word per command

LRESULT CALLBACK frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return test::frame_default(window, message, wparam, lparam, &g_mdi_client);
}

void pump() { test::pump_messages(); }

HMENU popup(std::initializer_list<std::pair<UINT, HMENU>> items) {
  HMENU menu = CreatePopupMenu();
  for (const auto& [id, sub] : items) {
    if (sub)
      AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sub");
    else if (id == 0)
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuA(menu, MF_STRING, id, "item");
  }
  return menu;
}

// The frame's menu as the program has it: File, Edit (Enclose at position 13), Insert, View.
HMENU make_frame_menu() {
  HMENU enclose = popup({{0, popup({{2461, nullptr}, {2462, nullptr}})},
                         {0, popup({{2487, nullptr}, {2488, nullptr}})},
                         {2483, nullptr}, {2481, nullptr}, {2482, nullptr}, {2504, nullptr},
                         {2496, nullptr}, {2494, nullptr}});
  HMENU edit = popup({{2310, nullptr}, {0, nullptr}, {2320, nullptr}, {2323, nullptr}, {2325, nullptr},
                      {2328, nullptr}, {2329, nullptr}, {2330, nullptr}, {2335, nullptr}, {2340, nullptr},
                      {2350, nullptr}, {2360, nullptr}, {2365, nullptr}, {0, enclose}, {2600, nullptr},
                      {0, popup({{2610, nullptr}, {2620, nullptr}, {2630, nullptr}})}, {0, nullptr},
                      {2670, nullptr}, {2680, nullptr}, {2690, nullptr}});
  HMENU insert = popup({{3000, nullptr}, {0, nullptr}, {3100, nullptr}, {4400, nullptr}, {4500, nullptr},
                        {4600, nullptr}, {3710, nullptr}, {3200, nullptr}, {3720, nullptr}, {4710, nullptr},
                        {4720, nullptr}, {4730, nullptr}, {4740, nullptr}, {3740, nullptr}, {3650, nullptr},
                        {0, nullptr}, {5500, nullptr}});
  HMENU view = popup({{6000, nullptr}, {6100, nullptr}, {6200, nullptr}});
  HMENU menu = CreateMenu();
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup({{2200, nullptr}, {2280, nullptr}})), "&File");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(insert), "&Insert");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
  return menu;
}

bool gray_by_command(HMENU menu, UINT id) {
  UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
  return state == static_cast<UINT>(-1) || (state & MF_GRAYED) != 0;
}
bool gray_by_position(HMENU menu, UINT position) {
  return (GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED) != 0;
}

// main: a; b; if (<condition>) { t } else <placeholder>; switch (k) { case 1: d; default: f }
struct Tree {
  Construct *a, *b, *cond, *iff, *t, *sw, *d, *top;
  Tree() {
    using namespace test;
    a = statement("a = 1;");
    b = statement("b = 2;");
    cond = placeholder(KIND_IF, ROLE_CONDITION);
    t = statement("t();");
    iff = node(KIND_IF, {{ROLE_CONDITION, cond}, {ROLE_THEN, t}, {ROLE_ELSE, placeholder(KIND_IF, ROLE_ELSE)}});
    d = statement("d();");
    Construct* c1 = node(KIND_CASE, {{ROLE_HEADER, statement("1")}, {ROLE_BRANCH_BODY, d}});
    Construct* df = node(KIND_DEFAULT, {{ROLE_BRANCH_BODY, statement("f();")}});
    sw = node(KIND_SWITCH, {{ROLE_HEADER, statement("k")}, {ROLE_BRANCHES, list({c1, df})}});
    top = segment("main", list({a, b, iff, sw}));
    set_back_links(top, nullptr);
  }
};

class MenuStateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(buffers.ok());
    ASSERT_NE(tree.top, nullptr);
    menu = make_frame_menu();
    frame = test::create_test_frame(frame_proc, kFrameClass, kChildClass, "Menu state test", menu);
    ASSERT_NE(frame, nullptr);

    ViewHost host = test::test_view_host(frame, g_mdi_client, kChildClass, [] { return g_closing; });
    host.update_command_states = command_states_hook;
    set_view_host(host);
    install_view_hooks();
    install_view_system();
    g_buttons.clear();
    set_command_button_sink([](unsigned id, bool enabled) { g_buttons[id] = enabled; });

    screen.emplace(frame);

    view = open_first_view();
    ASSERT_NE(view, nullptr);
    set_diagram_tree(frame, tree.top);
    pump();
    SetFocus(window());
  }

  void TearDown() override {
    g_closing = true;
    if (frame) DestroyWindow(frame);
    pump();
    g_closing = false;
    restore_caret_blink_time();
    while (view_ring()) free_view(view_ring());
    current_view = nullptr;
    set_diagram_root(nullptr);
    free_construct_list(nullptr, tree.top);
    screen.reset();
    remove_view_hooks();
    set_view_system(nullptr);
    set_measure_context_source(nullptr);
    set_view_host(ViewHost{});
    set_command_button_sink(nullptr);
    set_command_built_filter(nullptr);
    view_capture_active = 0;
    current_mouse_mode = MOUSE_MODE_NORMAL;
    UnregisterClassA(kChildClass, GetModuleHandleA(nullptr));
    UnregisterClassA(kFrameClass, GetModuleHandleA(nullptr));
    g_mdi_client = nullptr;
  }

  HWND window() const { return static_cast<HWND>(view->window); }
  void key_command(unsigned command) {
    SendMessageA(window(), WM_COMMAND, MAKEWPARAM(command, 1), 0);
    pump();
  }
  // Every command the toolbar seam heard of is in the state the menu shows.
  void expect_buttons_follow_menu() {
    for (const auto& [id, enabled] : g_buttons)
      if (GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
        EXPECT_EQ(enabled, !gray_by_command(menu, id)) << id;
      }
  }

  test::RenderStateGuard guard;
  test::EditorBuffers buffers;
  Tree tree;
  HWND frame = nullptr;
  HMENU menu = nullptr;
  std::optional<test::TestScreenFont> screen;
  ViewWindow* view = nullptr;
};

TEST_F(MenuStateWindowTest, TheMenuFollowsEachMoveOfTheKeys) {
  update_command_states(frame);
  EXPECT_TRUE(gray_by_command(menu, 2365));   // nothing selected
  EXPECT_FALSE(gray_by_command(menu, 2620));  // Copy to clipboard of a segment with content
  EXPECT_FALSE(gray_by_command(menu, 4500));  // a switch: case
  EXPECT_TRUE(gray_by_command(menu, 4600));   // ... which has its default
  EXPECT_FALSE(gray_by_command(menu, 3740));  // top level: function
  EXPECT_TRUE(gray_by_command(menu, 6100));   // the top segment
  expect_buttons_follow_menu();

  key_command(CMD_SELECT_SEGMENT_FIRST);
  EXPECT_EQ(view->selection_first, tree.a);
  EXPECT_FALSE(gray_by_command(menu, 2365));
  EXPECT_FALSE(gray_by_command(menu, 2670));  // Refine
  EXPECT_FALSE(gray_by_command(menu, 2494));  // Enclose in a block
  EXPECT_TRUE(gray_by_command(menu, 2329));   // Join of one

  key_command(CMD_EXTEND_DOWN);
  EXPECT_EQ(view->selection_last, tree.b);
  EXPECT_FALSE(gray_by_command(menu, 2329));  // two statements join
  EXPECT_TRUE(gray_by_command(menu, 2670));

  key_command(CMD_SELECT_NEXT);
  EXPECT_EQ(view->selection_first, tree.iff);
  EXPECT_TRUE(gray_by_command(menu, 2670));
  EXPECT_FALSE(gray_by_command(menu, 2350));  // Duplicate

  key_command(CMD_SELECT_FIRST_INNER);
  EXPECT_EQ(view->selection_first, tree.t);
  EXPECT_FALSE(gray_by_command(menu, 2600));  // Extract: the then content replaces the if
  key_command(CMD_SELECT_PREVIOUS_BRANCH);
  EXPECT_EQ(view->selection_first, tree.cond);
  // The condition placeholder: neither deleted, copied, moved, duplicated nor enclosed.
  for (UINT id : {2365u, 2340u, 2360u, 2610u, 2620u, 2350u, 2494u, 2461u, 2504u})
    EXPECT_TRUE(gray_by_command(menu, id)) << id;
  // The Enclose submenu stays enabled; its own submenus go gray with their items.
  // Popups are found by a command they hold: a maximised diagram window puts its system
  // menu in front of the menu bar's popups.
  const int edit_position = find_menu_position(menu, 2365);
  ASSERT_GE(edit_position, 0);
  EXPECT_EQ(find_menu_position(menu, 2200), edit_position - 1);
  HMENU edit = GetSubMenu(menu, edit_position);
  EXPECT_FALSE(gray_by_position(edit, 13));
  HMENU enclose = GetSubMenu(edit, 13);
  EXPECT_TRUE(gray_by_position(enclose, 0));
  EXPECT_FALSE(gray_by_position(menu, edit_position + 1));  // the Insert popup
  expect_buttons_follow_menu();
  EXPECT_TRUE(dialog_test::save_dialog_screenshot(frame, "menu_state_condition_selected.bmp"));
}

TEST_F(MenuStateWindowTest, KeysAreRefusedWhileTheMouseIsHeldOrATextIsEdited) {
  key_command(CMD_SELECT_SEGMENT_FIRST);
  ASSERT_EQ(view->selection_first, tree.a);
  view_capture_active = 1;
  key_command(CMD_SELECT_NEXT);
  EXPECT_EQ(view->selection_first, tree.a);
  view_capture_active = 0;
  current_mouse_mode = MOUSE_MODE_INPLACE_EDIT;
  key_command(CMD_SELECT_NEXT);
  EXPECT_EQ(view->selection_first, tree.a);
  current_mouse_mode = MOUSE_MODE_NORMAL;
  key_command(CMD_SELECT_NEXT);
  EXPECT_EQ(view->selection_first, tree.b);
  // Enter outside insertion mode inserts nothing.
  key_command(CMD_INSERT_AFTER_SELECTION);
  EXPECT_EQ(tree.b->next, tree.iff);
}

TEST_F(MenuStateWindowTest, CommandsWithoutHandlerStayGray) {
  set_command_built_filter([](unsigned id) { return id != 2365; });
  key_command(CMD_SELECT_SEGMENT_FIRST);
  EXPECT_TRUE(gray_by_command(menu, 2365));
  EXPECT_FALSE(gray_by_command(menu, 2340));
  EXPECT_FALSE(g_buttons[2365]);
  set_command_built_filter(nullptr);
  update_command_states(frame);
  EXPECT_FALSE(gray_by_command(menu, 2365));
}

TEST_F(MenuStateWindowTest, AnItemsTextIsCutAtACharacter) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = const_cast<char*>("Stru&cture list\tCtrl+C");
  ASSERT_TRUE(SetMenuItemInfoA(menu, 6100, FALSE, &info));
  EXPECT_TRUE(truncate_menu_text(menu, 6100, '\t'));
  char text[64] = "";
  GetMenuStringA(menu, 6100, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Stru&cture list");
  EXPECT_TRUE(truncate_menu_text(menu, 6100, '#'));  // no such character: the text stays
  GetMenuStringA(menu, 6100, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Stru&cture list");
  EXPECT_FALSE(truncate_menu_text(menu, 9999, '\t'));
}

}  // namespace
}  // namespace zent
