// The add-in's menu items in this process: graying from the add-in takes only the gray bits
// and always goes by command, the Add-In popup is found behind the File popup wherever the
// menu bar begins, the timer's hooks see the add-in's process end, and detaching lets go of
// that process.
#include "app/addin_win.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/addin.h"
#include "app/app_state.h"
#include "app/command_line.h"
#include "app/help_status.h"
#include "core/settings/settings.h"

namespace zent {
namespace {

constexpr UINT kNew = 2200;

// A frame with a menu bar of File, Edit, Insert, View and the Add-In popup; with
// `system_first` a maximized child's system menu leads the bar.
class AddInMenuBar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(allocate_global_blocks(), 1);
    reset_addin_table();
    frame_ = CreateWindowA("STATIC", "frame", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    if (frame_) DestroyWindow(frame_);
    reset_addin_table();
    free_global_blocks();
  }

  HMENU make_bar(bool system_first, bool with_file = true) {
    HMENU bar = CreateMenu();
    if (system_first) AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "");
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, with_file ? kNew : 2205, "&New");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    for (const char* title : {"&Edit", "&Insert", "&View"})
      AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), title);
    addin_popup_ = CreatePopupMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(addin_popup_), "&Add-In");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Window");
    SetMenu(frame_, bar);
    return bar;
  }
  AddInCommand* add_record(std::uint16_t id, const char* menu_text) {
    auto record = std::make_unique<AddInCommand>();
    record->id = id;
    std::snprintf(record->menu_text, sizeof record->menu_text, "%s", menu_text);
    AddInCommand* kept = record.get();
    addin_table().commands.push_back(std::move(record));
    if (menu_text[0]) AppendMenuA(addin_popup_, MF_STRING, id, menu_text);
    return kept;
  }

  HWND frame_ = nullptr;
  HMENU addin_popup_ = nullptr;
};

TEST_F(AddInMenuBar, ThePopupStandsFourBehindTheFilePopup) {
  make_bar(false);
  EXPECT_EQ(addin_menu_position(frame_), 4);
  make_bar(true);
  EXPECT_EQ(addin_menu_position(frame_), 5);
  make_bar(false, false);
  EXPECT_EQ(addin_menu_position(frame_), -1);
  SetMenu(frame_, nullptr);
  EXPECT_EQ(addin_menu_position(frame_), -1);
  EXPECT_EQ(addin_menu_position(nullptr), -1);
}

TEST_F(AddInMenuBar, GrayingTakesOnlyTheGrayBitsAndGoesByCommand) {
  make_bar(false);
  add_record(9501, "&First");
  add_record(9502, "&Second");
  add_record(9503, "");  // a mouse-only record
  struct Case {
    const char* what;
    WPARAM id;
    LPARAM flags;
    LRESULT reply;
    UINT state_of_9502;  // MF_GRAYED / MF_DISABLED / MF_CHECKED bits afterwards
  };
  const Case cases[] = {
      {"grayed", 9502, MF_GRAYED, MF_ENABLED, MF_GRAYED},
      {"enabled again", 9502, MF_ENABLED, MF_GRAYED, 0},
      {"disabled", 9502, MF_DISABLED, MF_ENABLED, MF_DISABLED},
      // By position, item 1 would be 9502's neighbour; the check mark is no graying.
      {"by position, checked", 9502, MF_BYPOSITION | MF_CHECKED | MF_GRAYED, MF_DISABLED,
       MF_GRAYED},
      {"high word ignored", 9502, MAKELPARAM(MF_ENABLED, MF_GRAYED), MF_GRAYED, 0},
      {"no menu text", 9503, MF_GRAYED, 0, 0},
      {"no record", 9504, MF_GRAYED, 0, 0},
      {"below the range", 9500, MF_GRAYED, -1, 0},
      {"above the range", 9599, MF_GRAYED, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(enable_addin_command(frame_, c.id, c.flags), c.reply) << c.what;
    EXPECT_EQ(GetMenuState(GetMenu(frame_), 9502, MF_BYCOMMAND) &
                  (MF_GRAYED | MF_DISABLED | MF_CHECKED),
              c.state_of_9502)
        << c.what;
    EXPECT_EQ(GetMenuState(GetMenu(frame_), 9501, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u)
        << c.what << ": the neighbour changed";
  }
  SetMenu(frame_, nullptr);
  EXPECT_EQ(enable_addin_command(frame_, 9502, MF_GRAYED), -1) << "without a menu";
}

TEST_F(AddInMenuBar, DetachingForgetsTheAddInAndClosesItsProcessHandle) {
  HWND addin = CreateWindowA("STATIC", "add-in", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(addin, nullptr);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
  ASSERT_NE(process, nullptr);
  HANDLE copy = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, 0,
                              FALSE, DUPLICATE_SAME_ACCESS));
  addin_connection->requested = addin_connection->attached = 1;
  addin_connection->window = addin;
  addin_connection->process_id = GetCurrentProcessId();
  addin_connection->process = process;
  EXPECT_EQ(attached_addin_window(), addin);

  detach_addin();
  EXPECT_EQ(addin_connection->attached, 0);
  EXPECT_EQ(addin_connection->window, nullptr);
  EXPECT_EQ(addin_connection->process, nullptr);
  EXPECT_EQ(addin_connection->process_id, 0u);
  EXPECT_EQ(attached_addin_window(), nullptr);
  // The handle the connection held is closed: only the copy still names the process.
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(process, &flags));
  EXPECT_TRUE(GetHandleInformation(copy, &flags));
  CloseHandle(copy);
  // Nothing is posted to a detached add-in.
  post_addin_command(9501, 0);
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, addin, 0, 0, PM_REMOVE));
  DestroyWindow(addin);
}

// What the help manager's timer asks: the window and process of the attached add-in, and
// whether that process has ended (a program that ran and exited stands for the add-in).
TEST_F(AddInMenuBar, TheTimerSeesTheAddInsProcessEnd) {
  const HelpStatusHooks saved_help = help_status_hooks();
  const SettingsHooks saved_settings = settings_hooks();
  install_addin_hooks();
  const HelpStatusHooks hooks = help_status_hooks();
  ASSERT_TRUE(hooks.addin_window && hooks.addin_process_ended && hooks.detach_addin);
  EXPECT_NE(settings_hooks().load_addin_menu, nullptr);

  char program[MAX_PATH] = "";
  ASSERT_NE(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
  std::string command = std::string("\"") + program + "\" --gtest_filter=NoSuchTest";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &startup, &child));
  CloseHandle(child.hThread);
  HANDLE waiting = OpenProcess(SYNCHRONIZE, FALSE, child.dwProcessId);
  ASSERT_NE(waiting, nullptr);
  addin_connection->requested = addin_connection->attached = 1;
  addin_connection->window = frame_;
  addin_connection->process_id = child.dwProcessId;
  addin_connection->process = waiting;

  std::uint32_t process_id = 0;
  EXPECT_EQ(hooks.addin_window(&process_id), static_cast<void*>(frame_));
  EXPECT_EQ(process_id, child.dwProcessId);
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(child.hProcess);
  EXPECT_TRUE(hooks.addin_process_ended());
  hooks.detach_addin();
  EXPECT_FALSE(hooks.addin_process_ended()) << "nothing is attached any more";
  EXPECT_EQ(hooks.addin_window(&process_id), nullptr);

  set_help_status_hooks(saved_help);
  set_settings_hooks(saved_settings);
}

}  // namespace
}  // namespace zent
