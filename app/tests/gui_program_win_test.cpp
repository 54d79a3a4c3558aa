// The real program as a user meets it: started on a fixture file under Wine, driven by its
// menu commands, with screenshots of the frame in the build folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_EXIT = 2280;
constexpr unsigned CMD_TRANSFER = 2260;
constexpr unsigned CMD_FILE_TRANSFER_OPTIONS = 7530;
constexpr unsigned CMD_NEW_WINDOW = 6400;
constexpr unsigned CMD_CLOSE_WINDOW = 6403;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/program/" + name);
}

// The sample that the README shows.
std::wstring sample_file() {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/../../../samples/SAMPLE.CPP");
}

class ProgramTest : public ::testing::Test {
 protected:
  // The settings file of the run; without the file-transfer library's product the start
  // is quiet only when transfers are off.
  void write_settings(const std::string& settings = "[Settings]\r\nFtAvailable=no\r\n") {
    ASSERT_TRUE(gui::write_file(ini(), settings));
  }
  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  // Copies a fixture into the run's folder; returns its path there.
  std::wstring fixture(const char* name) { return copy_in(data_file(name), gui::widen(name)); }
  std::wstring copy_in(const std::wstring& from, const std::wstring& name) {
    bool exists = false;
    const std::string bytes = gui::read_file(from, &exists);
    EXPECT_TRUE(exists) << gui::narrow(from);
    const std::wstring path = dir_.at(name);
    EXPECT_TRUE(gui::write_file(path, bytes));
    return path;
  }
  std::wstring arguments(const std::wstring& rest) const {
    return L"-i=\"" + ini() + L"\" " + rest;
  }
  void screenshot(const wchar_t* name) {
    gui::expect_screenshot(program_.frame(), name);
  }
  // Exits through File > Exit and expects exit code 0.
  void exit_program() {
    program_.post_command(CMD_EXIT);
    DWORD code = 99;
    ASSERT_TRUE(program_.wait_exit(20000, &code)) << "the program did not end";
    EXPECT_EQ(code, 0u);
  }

  TempFolder dir_{L"zent-gui-"};
  Program program_;
};

TEST_F(ProgramTest, ShowsTheFileInOneMaximisedWindowAndKeepsTheLastWindowOpen) {
  write_settings();
  const std::wstring file = copy_in(sample_file(), L"SAMPLE.CPP");
  ASSERT_TRUE(program_.start(arguments(L"\"" + file + L"\"")));
  const std::vector<HWND> boxes = program_.open_boxes();
  EXPECT_TRUE(boxes.empty()) << gui::narrow(gui::box_text(boxes[0]));

  const std::wstring title = gui::window_text(program_.frame());
  EXPECT_EQ(title.rfind(L"Zentavir(JAV) - ", 0), 0u) << gui::narrow(title);
  EXPECT_NE(title.find(L"SAMPLE.CPP"), std::wstring::npos) << gui::narrow(title);
  std::vector<HWND> windows = program_.diagram_windows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(IsZoomed(windows[0]));
  screenshot(L"frame_with_diagram");

  // The lone window cannot be closed, from the menu or its system menu.
  EXPECT_TRUE(program_.menu_state(CMD_CLOSE_WINDOW) & MF_GRAYED);
  const std::vector<gui::MenuItem> system = program_.system_menu(windows[0]);
  const gui::MenuItem* close = gui::find_item(system, SC_CLOSE);
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->state & MF_GRAYED);

  // A second window on the same document; then either may close.
  ASSERT_TRUE(program_.send_command(CMD_NEW_WINDOW));
  ASSERT_TRUE(program_.idle());
  windows = program_.diagram_windows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_FALSE(program_.menu_state(CMD_CLOSE_WINDOW) & MF_GRAYED);
  screenshot(L"frame_with_two_windows");

  ASSERT_TRUE(program_.send_command(CMD_CLOSE_WINDOW));
  ASSERT_TRUE(program_.idle());
  windows = program_.diagram_windows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(IsZoomed(windows[0]));
  EXPECT_TRUE(program_.menu_state(CMD_CLOSE_WINDOW) & MF_GRAYED);

  exit_program();
}

TEST_F(ProgramTest, WithoutTransfersTheirCommandsAreGoneAndNothingIsSaid) {
  write_settings();
  ASSERT_TRUE(program_.start(arguments(L"")));
  EXPECT_TRUE(program_.open_boxes().empty());
  EXPECT_EQ(program_.menu_state(CMD_TRANSFER), 0xFFFFFFFFu);
  EXPECT_EQ(program_.menu_state(CMD_FILE_TRANSFER_OPTIONS), 0xFFFFFFFFu);
  // An untitled diagram is shown.
  ASSERT_EQ(program_.diagram_windows().size(), 1u);
  EXPECT_NE(gui::window_text(program_.frame()).find(L"(Untitled)"), std::wstring::npos);
  exit_program();
}

// A settings file that is not there or cannot be read gives the defaults. With the
// defaults transfers are on, and the missing transfer library is reported once.
TEST_F(ProgramTest, MissingOrDamagedSettingsStartWithTheDefaults) {
  struct Case {
    const char* name;
    bool write;
    std::string bytes;
  };
  const Case cases[] = {
      {"missing", false, ""},
      {"binary garbage", true, std::string("\x00\xff\xfe[\x01\x02=\r\n\x1a", 10)},
      {"values of the wrong kind", true,
       "[Settings]\r\nStatusBar=maybe\r\nIndent=-40000\r\nScreenFont=,,,x,\r\nFtAvailable\r\n"},
  };
  const std::wstring file = fixture("WINDOWS.CPP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(ini().c_str());
    if (c.write) ASSERT_TRUE(gui::write_file(ini(), c.bytes));
    ASSERT_TRUE(program_.launch(arguments(L"\"" + file + L"\"")));
    std::vector<std::wstring> said;
    const bool up = gui::wait_until(
        [&] {
          for (HWND box : program_.open_boxes()) {
            said.push_back(gui::box_text(box));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
          }
          HWND f = program_.frame();
          return f && IsWindowVisible(f) && IsWindowEnabled(f) && program_.open_boxes().empty();
        },
        30000);
    ASSERT_TRUE(up);
    ASSERT_TRUE(program_.idle());
    for (const std::wstring& text : said) {
      EXPECT_NE(text.find(L"ZENT-FTL.DLL"), std::wstring::npos) << gui::narrow(text);
    }
    EXPECT_EQ(program_.diagram_windows().size(), 1u);
    exit_program();
  }
}

TEST_F(ProgramTest, InitializeAloneEndsWithoutAWindow) {
  write_settings();
  for (const wchar_t* word : {L"initialize", L"  -INITIALIZE", L"/Initialize"}) {
    SCOPED_TRACE(gui::narrow(word));
    ASSERT_TRUE(program_.launch(word));
    DWORD code = 99;
    bool framed = false;
    const bool ended = gui::wait_until(
        [&] {
          if (program_.frame()) framed = true;
          return !program_.running();
        },
        20000);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(program_.wait_exit(0, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(framed);
  }
}

TEST_F(ProgramTest, InitializeWithAFileNameOpensIt) {
  write_settings();
  const std::wstring file = fixture("WINDOWS.CPP");
  ASSERT_TRUE(program_.start(arguments(L"initialize \"" + file + L"\"")));
  EXPECT_NE(gui::window_text(program_.frame()).find(L"WINDOWS.CPP"), std::wstring::npos);
  exit_program();
}

// A batch run whose work cannot be done ends by itself with a non-zero code: nobody is
// there to answer a message.
TEST_F(ProgramTest, FailedBatchRunsEndNonZeroWithoutWaitingForAPerson) {
  write_settings();
  const std::wstring missing = dir_.at(L"MISSING.CPP");
  const std::wstring out = dir_.at(L"OUT.CPP");
  const std::wstring runs[] = {
      L"-s=\"" + out + L"\" \"" + missing + L"\"",
      L"-p \"" + missing + L"\"",
  };
  for (const std::wstring& run : runs) {
    SCOPED_TRACE(gui::narrow(run));
    ASSERT_TRUE(program_.launch(arguments(run)));
    DWORD code = 0;
    bool shown = false;
    ASSERT_TRUE(program_.wait_batch_end(30000, &code, &shown)) << "the batch run waits";
    EXPECT_NE(code, 0u);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(gui::file_exists(out));
  }
}

// Start to the first painted diagram of a large source; run by scripts/startup_bench.sh,
// which names the source in ZENT_STARTUP_SOURCE and the runs in ZENT_STARTUP_RUNS.
TEST_F(ProgramTest, StartupTimeOfALargeSource) {
  const char* source = std::getenv("ZENT_STARTUP_SOURCE");
  if (!source || !*source) GTEST_SKIP() << "ZENT_STARTUP_SOURCE names no source";
  const char* runs_text = std::getenv("ZENT_STARTUP_RUNS");
  const int runs = runs_text ? std::max(1, std::atoi(runs_text)) : 5;
  write_settings();
  bool exists = false;
  const std::string bytes = gui::read_file(gui::widen(source), &exists);
  ASSERT_TRUE(exists) << source;
  const std::wstring file = dir_.at(L"LARGE.CPP");
  ASSERT_TRUE(gui::write_file(file, bytes));
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // start() returns once the frame is enabled and the program waits for input, that is
    // after the diagram window has painted.
    if (!program_.start(arguments(L"\"" + file + L"\""))) {
      DWORD code = 0;
      const bool ended = program_.wait_exit(0, &code);
      FAIL() << "the program did not come up" << (ended ? ", exit code " + std::to_string(code) : "");
    }
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    ASSERT_EQ(program_.diagram_windows().size(), 1u);
    if (i == 0) screenshot(L"frame_large_source");
    exit_program();
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf("start to first painted diagram: median %.0f ms, best %.0f ms, worst %.0f ms (%d runs)\n",
              median, times.front(), times.back(), runs);
  EXPECT_LT(median, 1000.0);
}

}  // namespace
}  // namespace zent
