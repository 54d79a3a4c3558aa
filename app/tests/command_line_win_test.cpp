// The add-in window check of the command line against real windows and processes: a window
// counts only while it exists and its process runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/command_line.h"

namespace zent {
namespace {

std::uintptr_t handle_of(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// The folder of this test program, where the build puts the small helper programs.
std::string bin_folder() {
  char path[MAX_PATH] = "";
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

struct WindowOfProcess {
  DWORD process_id;
  HWND found;
};

BOOL CALLBACK find_window_of_process(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<WindowOfProcess*>(lparam);
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  if (id != search->process_id || std::string(name) != "zuzared") return TRUE;
  search->found = window;
  return FALSE;
}

TEST(AddInWindowCheck, AWindowOfThisRunningProcessCountsAndADestroyedOneDoesNot) {
  HWND window = CreateWindowExA(0, "STATIC", "add-in", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  std::uint32_t process_id = 0;
  void* process = nullptr;
  EXPECT_TRUE(addin_window_check(handle_of(window), &process_id, &process));
  EXPECT_EQ(process_id, GetCurrentProcessId());
  // The handle waits on the process: this one runs.
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(WaitForSingleObject(static_cast<HANDLE>(process), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  release_addin_process(process);
  DestroyWindow(window);
  process = nullptr;
  EXPECT_FALSE(addin_window_check(handle_of(window), &process_id, &process));
  EXPECT_FALSE(addin_window_check(1234, &process_id, &process));
  EXPECT_FALSE(addin_window_check(0, &process_id, &process));
  EXPECT_EQ(process, nullptr);
}

// The frame of a program that has ended is no add-in's window: the handle it had, taken
// while it ran, is refused once the program is gone.
TEST(AddInWindowCheck, TheWindowOfAnEndedProcessDoesNotCount) {
  const std::string program = bin_folder() + "ZENT-CPP.EXE";
  // A settings file of its own, so that the run touches no one else's.
  char temp[MAX_PATH] = "";
  char ini[MAX_PATH] = "";
  ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
  ASSERT_NE(GetTempFileNameA(temp, "ZAI", 0, ini), 0u);
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "FtAvailable", "no", ini));
  std::string command = "\"" + program + "\" -i=\"" + ini + "\" -ro";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  WindowOfProcess search{process.dwProcessId, nullptr};
  for (int i = 0; i < 500 && !search.found; ++i) {
    Sleep(20);
    EnumWindows(find_window_of_process, reinterpret_cast<LPARAM>(&search));
  }
  std::uint32_t process_id = 0;
  void* taken = nullptr;
  if (search.found) {
    EXPECT_TRUE(addin_window_check(handle_of(search.found), &process_id, &taken));
    EXPECT_EQ(process_id, process.dwProcessId);
  }
  // Closed as a user would, so that it cleans up after itself; ended when it does not go.
  if (search.found) PostMessageA(search.found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  DeleteFileA(ini);
  ASSERT_NE(search.found, nullptr) << "the program made no frame";
  // The handle taken while it ran has seen its end.
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(WaitForSingleObject(static_cast<HANDLE>(taken), 0), static_cast<DWORD>(WAIT_OBJECT_0));
  release_addin_process(taken);
  taken = nullptr;
  EXPECT_FALSE(addin_window_check(handle_of(search.found), &process_id, &taken));
}

}  // namespace
}  // namespace zent
