// The Win32 child-process seam with real programs: start, the ended test, the wait that keeps
// serving messages (and gives WM_QUIT back), and the handle's release.
#include "app/child_process_win.h"

#include <gtest/gtest.h>

#include <string>

#include "app/child_process.h"
#include "app/tests/frame_helpers_support.h"
#include "app/tests/gui_support.h"
#include "core/model/pool.h"

namespace zent {
namespace {

class ChildProcessWin : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = child_process();
    install_child_process_win();
    probe_ = gui::narrow(gui::bin_folder() + L"std_probe.exe");
    ASSERT_TRUE(gui::file_exists(gui::widen(probe_)));
  }
  void TearDown() override { set_child_process(previous_); }

  // The probe runs until the file `release()` makes exists. A start that fails says whether
  // the system ran out of memory for it (the seam reports that case without a box).
  void* start_held() {
    void* process = child_process().start(
        probe_.c_str(), ("--wait-for=\"" + gui::narrow(release_file()) + "\"").c_str(), ChildShow::minimized);
    EXPECT_NE(process, nullptr) << "the probe did not start" << (out_of_memory() ? " (out of memory)" : "");
    clear_out_of_memory();
    return process;
  }
  std::wstring release_file() const { return dir_.at(L"release.txt"); }
  void release() const { gui::write_file(release_file(), "go"); }

  gui::TempFolder dir_{L"zent child "};
  ChildProcess previous_;
  std::string probe_;
};

TEST_F(ChildProcessWin, StartedProgramEndsAndIsSeenToEnd) {
  const std::string touched = gui::narrow(dir_.at(L"ran.txt"));
  void* process = child_process().start(probe_.c_str(), ("--touch=\"" + touched + "\"").c_str(),
                                        ChildShow::minimized);
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(gui::wait_until([&] { return child_process().ended(process); }, 15000));
  EXPECT_TRUE(gui::file_exists(dir_.at(L"ran.txt")));
  child_process().close(process);
}

TEST_F(ChildProcessWin, WaitServesMessagesUntilTheProgramEnds) {
  void* process = start_held();
  ASSERT_NE(process, nullptr);
  Sleep(300);
  EXPECT_FALSE(child_process().ended(process));
  // A timer of this thread ends the program from inside the wait: only a wait that serves
  // the queue gets there.
  static std::wstring release_path;
  release_path = release_file();
  const UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    gui::write_file(release_path, "go");
  });
  ASSERT_NE(timer, 0u);
  const ULONGLONG before = GetTickCount64();
  EXPECT_TRUE(child_process().wait(process));
  EXPECT_TRUE(child_process().ended(process));
  EXPECT_LT(GetTickCount64() - before, 15000u);
  child_process().close(process);
}

TEST_F(ChildProcessWin, QuitEndsTheWaitAndIsPostedAgain) {
  void* process = start_held();
  ASSERT_NE(process, nullptr);
  PostQuitMessage(7);
  EXPECT_FALSE(child_process().wait(process));
  EXPECT_FALSE(child_process().ended(process));
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
  release();
  EXPECT_TRUE(child_process().wait(process));
  child_process().close(process);
}

TEST_F(ChildProcessWin, FailedStartGivesNoHandle) {
  const std::string missing = gui::narrow(dir_.at(L"no such program.exe"));
  CapturedBoxes boxes;
  void* process = child_process().start(missing.c_str(), "", ChildShow::normal);
  EXPECT_EQ(process, nullptr);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("Unable to execute program"), std::string::npos);
}

TEST_F(ChildProcessWin, WindowsAreFoundByTheirProcess) {
  // The probe has no window of its own.
  void* process = start_held();
  ASSERT_NE(process, nullptr);
  EXPECT_FALSE(bring_process_windows_to_top(GetProcessId(static_cast<HANDLE>(process))));
  release();
  EXPECT_TRUE(child_process().wait(process));
  child_process().close(process);
  // This process's visible window is.
  HWND window = CreateWindowExA(0, "STATIC", "child process test", WS_POPUP | WS_VISIBLE, 10, 10, 50, 20,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(bring_process_windows_to_top(GetCurrentProcessId()));
  DestroyWindow(window);
  EXPECT_FALSE(bring_process_windows_to_top(0));
}

}  // namespace
}  // namespace zent
