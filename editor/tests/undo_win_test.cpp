// The Undo item of a real frame menu under Wine: its text names the last command from the
// menu's own items and popups (also with a maximised child's system menu in front of File),
// goes back to the plain text after Undo, and is grayed while nothing can be undone.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/model/work_buffers.h"
#include "editor/range_edit.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/undo.h"
#include "editor/view_host.h"

namespace zent {
namespace {

using test::EditWorld;

// A menu bar laid out as the program's: File, Edit (Undo first, the Enclose popup at
// position 13), Insert.
HMENU build_menu_bar(bool system_menu_in_front) {
  HMENU bar = CreateMenu();
  // The extra popup shifts the others by one: File moves from position 0 to 1, Edit from 1 to 2,
  // Insert from 2 to 3. Finding a popup by a fixed position would then pick the wrong one.
  if (system_menu_in_front) {
    HMENU sys = CreatePopupMenu();
    AppendMenuA(sys, MF_STRING, 0xF060, "&Close");
    // With MF_POPUP the id argument carries the popup's handle, and the popup is destroyed
    // together with the bar it hangs in.
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sys), "-");
  }
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 2200, "&New\tCtrl+N");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  HMENU edit = CreatePopupMenu();
  AppendMenuA(edit, MF_STRING, 2310, "U&ndo\tAlt+Bksp");
  AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
  // Undo is at position 0 and the separator at 1, so these eleven items fill 2 to 12 and the
  // Enclose popup lands at 13. Adding or dropping a row here moves the popup.
  const struct {
    UINT id;
    const char* text;
  } items[] = {{2320, "Edit te&xt...\tShift+Enter"}, {2323, "Edit &window...\tCtrl+Enter"},
               {2325, "Extern&al editor...\tAlt+Enter"}, {2328, "Spli&t\tCtrl+T"},
               {2329, "Jo&in\tCtrl+I"}, {2330, "Searc&h/Replace...\tCtrl+H"},
               {2335, "&Continue search\tF3"}, {2340, "Cop&y\tCtrl+Y"},
               {2350, "Dup&licate\tCtrl+L"}, {2360, "&Move\tCtrl+M"}, {2365, "D&elete\tDel"}};
  for (const auto& item : items) AppendMenuA(edit, MF_STRING, item.id, item.text);
  HMENU enclose = CreatePopupMenu();
  // One entry is enough, as the Undo text uses the title of the popup and not the item inside it.
  AppendMenuA(enclose, MF_STRING, 2481, "&while");
  AppendMenuA(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(enclose), "Encl&ose");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  HMENU insert = CreatePopupMenu();
  AppendMenuA(insert, MF_STRING, 3000, "St&atement");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(insert), "&Insert");
  return bar;
}

// Runs each test with both menu bars. Unlike the tests with a replaced lookup, the names here come
// from real menu items, and the results are read back through the Windows menu functions.
class UndoMenuWinTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.state.ok());
    ASSERT_NE(undo_menu_text, nullptr);
    saved_plain_ = undo_menu_text;
    std::strcpy(undo_menu_text, "U&ndo\tAlt+Bksp");
    // The predefined STATIC class saves registering one, and the window is never shown. It takes
    // over the menu bar, which goes away with it.
    frame_ = CreateWindowExA(0, "STATIC", "undo menu", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200,
                             nullptr, build_menu_bar(GetParam()), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(frame_, nullptr);
    // The host gives the editor code the frame whose Undo item the tests read, so it is set before
    // the first command runs.
    ViewHost host;
    host.frame_window = frame_;
    set_view_host(host);
    Construct* a = new_statement("a;");
    Construct* b = new_statement("b;");
    Construct* top = wrap_in_segment(link_list({a, b}), true);
    set_back_links(top, nullptr);
    world.show(top);
  }
  void TearDown() override {
    // The host is reset first, so that it does not keep the handle of a destroyed window.
    set_view_host(ViewHost{});
    if (frame_) DestroyWindow(frame_);
    std::strcpy(undo_menu_text, saved_plain_.c_str());
  }
  // Looking up by command also searches the popups, so the same call works for both menu bars. The
  // buffer starts empty, so a missing item reads as an empty text.
  std::string undo_item() {
    char text[128] = "";
    GetMenuStringA(GetMenu(frame_), 2310, text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  // For a missing item GetMenuState returns all bits set, which counts as not enabled here.
  bool undo_enabled() {
    return !(GetMenuState(GetMenu(frame_), 2310, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  }
  // Read anew at each use, because the commands change which construct comes first.
  Construct* body() { return segment_body(world.top()); }

  EditWorld world;
  HWND frame_ = nullptr;
  std::string saved_plain_;
};

TEST_P(UndoMenuWinTest, NamesTheLastCommandFromTheMenu) {
  Construct* a = body();
  Construct* b = a->next;
  ASSERT_TRUE(world.move(a, a, b, ROLE_NEXT));
  EXPECT_EQ(undo_item(), "U&ndo Move\tAlt+Bksp");
  EXPECT_TRUE(undo_enabled());
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(undo_item(), "U&ndo\tAlt+Bksp");
  EXPECT_TRUE(undo_enabled());  // the redo
  Construct* s = new_statement("new;");
  // After the Undo the body is a, b again, and the new statement goes between them. The insert
  // commands share the popup title "Insert" as their name.
  ASSERT_TRUE(world.drop(3000, s, s, body(), ROLE_NEXT, true));
  EXPECT_EQ(undo_item(), "U&ndo Insert\tAlt+Bksp");
  ASSERT_NE(world.enclose(body(), body(), 3200, ROLE_BODY), nullptr);
  EXPECT_EQ(undo_item(), "U&ndo Enclose\tAlt+Bksp");
  // A plain command once more, to show that the name goes back from a popup title to an item's own
  // text.
  ASSERT_TRUE(world.remove(body(), body()));
  EXPECT_EQ(undo_item(), "U&ndo Delete\tAlt+Bksp");
}

TEST_P(UndoMenuWinTest, IsGrayWithoutHistoryAndForAnIncompleteGroup) {
  clear_undo_history(frame_);
  EXPECT_EQ(undo_item(), "U&ndo\tAlt+Bksp");
  EXPECT_FALSE(undo_enabled());
  ASSERT_TRUE(world.begin(2365));
  ASSERT_TRUE(delete_range(world.view, body()->next, nullptr));
  set_out_of_memory();
  select_range_undoable(world.view, body(), body(), nullptr, nullptr);  // this step is lost
  clear_out_of_memory();
  end_command_group(frame_, world.view);
  // Text and state are independent: the item still names the Delete, but it is gray because one of
  // its steps is missing.
  EXPECT_EQ(undo_item(), "U&ndo Delete\tAlt+Bksp");
  EXPECT_FALSE(undo_enabled());
  EXPECT_EQ(world.messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(MenuBars, UndoMenuWinTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // gtest allows only letters, digits and underscores in these names, and
                           // they must differ from each other.
                           return std::string(info.param ? "ChildMaximised" : "Plain");
                         });

}  // namespace
}  // namespace zent
