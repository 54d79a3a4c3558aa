// Replacing in the real program: Ctrl+H with a replacement over the whole diagram (bodies
// on file), the Replace bar below the frame flush right, Replace, Do not replace and
// Replace all with the count; one Undo per Replace and per Replace all; F3 after Cancel
// going on behind the hit; Replace all stopping at a header text that would grow too long
// (a diagram file); with screenshots of the bar and the frame.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/tests/diagram_fixture_win.h"
#include "app/tests/gui_support.h"
#include "core/platform/helpers.h"
#include "render/tests/key_input_win.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;
using gui::contains;

constexpr unsigned CMD_SAVE = 2210;
constexpr unsigned CMD_UNDO = 2310;
constexpr int kSearchField = 71;
constexpr int kReplaceBox = 51;
constexpr int kReplacementField = 72;
constexpr int kBarReplace = 3;
constexpr int kBarSkip = 4;
constexpr int kBarReplaceAll = 5;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/replace/" + name);
}

LRESULT send_to(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, message, wparam, lparam, SMTO_NORMAL, 5000, &result);
  return static_cast<LRESULT>(result);
}

// One run of the program on a diagram of its own for a whole suite.
struct Session {
  TempFolder* dir = nullptr;
  Program* program = nullptr;
  bool started = false;
  std::wstring file;

  // The program on `name` in a fresh folder: a copy of the fixture, or what `make` writes.
  void start(const wchar_t* name, bool (*make)(const std::wstring&)) {
    dir = new TempFolder(L"zent-replace-");
    program = new Program;
    file = dir->at(name);
    const std::wstring ini = dir->at(L"ZENT.INI");
    gui::write_file(ini, "[Settings]\r\nFtAvailable=no\r\n");
    const bool made = make ? make(file) : gui::copy_test_file(data_file(gui::narrow(name).c_str()), file);
    if (made) started = program->start(L"-i=\"" + ini + L"\" \"" + file + L"\"", dir->path());
    if (started) {
      // Room below the frame for the bar.
      SetWindowPos(program->frame(), nullptr, 40, 40, 860, 640, SWP_NOZORDER | SWP_NOACTIVATE);
      program->idle();
    }
  }
  void end() {
    if (program) program->exit_or_kill();
    delete program;
    delete dir;
    program = nullptr;
    dir = nullptr;
  }
};

class ReplaceFixture : public ::testing::Test {
 protected:
  virtual Session& session() = 0;
  Program* program() { return session().program; }

  void SetUp() override { ASSERT_TRUE(session().started) << "the program did not start"; }
  void TearDown() override {
    for (HWND box : program()->open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program()->idle();
  }

  std::string saved() {
    EXPECT_TRUE(program()->send_command(CMD_SAVE));
    program()->idle();
    return gui::without_save_stamp(gui::read_file(session().file));
  }
  // Undo, which a save would have cleared, then the file as Save writes it.
  void undo_to_original() {
    EXPECT_TRUE(program()->item_enabled(CMD_UNDO)) << gui::narrow(program()->menu_text(CMD_UNDO));
    EXPECT_TRUE(program()->send_command(CMD_UNDO));
    program()->idle();
    EXPECT_EQ(saved(), original_);
  }
  // Replace all of `search` by `replacement`, which the count says happened `count` times.
  void replace_all(const char* search, const char* replacement, const wchar_t* count_text) {
    HWND bar = search_and_replace(search, replacement);
    ASSERT_NE(bar, nullptr) << "no Replace bar for " << search;
    press(bar, kBarReplaceAll);
    HWND count = wait_message(count_text);
    ASSERT_NE(count, nullptr) << "no count for " << search;
    close_message(count);
    gui::wait_until([&] { return !IsWindow(bar); }, 10000);
    EXPECT_FALSE(IsWindow(bar));
  }

  // A dialog of the program that has control `id` (and, for the bar, no search field).
  HWND wait_dialog_with(int id, bool bar) {
    HWND found = nullptr;
    gui::wait_until(
        [&] {
          for (HWND box : program()->open_boxes())
            if (IsWindowVisible(box) && GetDlgItem(box, id) &&
                (!bar || !GetDlgItem(box, kSearchField)))
              found = box;
          return found != nullptr;
        },
        10000);
    return found;
  }
  // A message box saying `text`.
  HWND wait_message(const wchar_t* text) {
    HWND found = nullptr;
    gui::wait_until(
        [&] {
          for (HWND box : program()->open_boxes())
            if (gui::box_text(box).find(text) != std::wstring::npos) found = box;
          return found != nullptr;
        },
        10000);
    return found;
  }
  void close_message(HWND box) {
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    gui::wait_until([&] { return !IsWindow(box); }, 10000);
    program()->idle();
  }

  // Ctrl+H, the texts typed with replacing checked, OK: the Replace bar.
  HWND search_and_replace(const char* search, const char* replacement) {
    program()->press_key('H', {VK_CONTROL});
    HWND dialog = wait_dialog_with(kSearchField, false);
    EXPECT_NE(dialog, nullptr) << "no search dialog";
    if (!dialog) return nullptr;
    send_to(GetDlgItem(dialog, kSearchField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(search));
    send_to(GetDlgItem(dialog, kReplacementField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(replacement));
    if (send_to(GetDlgItem(dialog, kReplaceBox), BM_GETCHECK, 0, 0) != BST_CHECKED)
      send_to(GetDlgItem(dialog, kReplaceBox), BM_CLICK, 0, 0);
    EXPECT_EQ(send_to(GetDlgItem(dialog, kReplaceBox), BM_GETCHECK, 0, 0), BST_CHECKED);
    gui::press_button(dialog, IDOK);
    gui::wait_until([&] { return !IsWindow(dialog); }, 10000);
    return wait_dialog_with(kBarReplaceAll, true);
  }
  void press(HWND bar, int id) {
    gui::press_button(bar, id);
    program()->idle();
  }
  void cancel_bar(HWND bar) {
    press(bar, IDCANCEL);
    gui::wait_until([&] { return !IsWindow(bar); }, 10000);
    program()->idle();
  }

  std::string original_;
};

// The program on a copy of REPLACE.CPP: "int alpha = 1;" at the top and main below it,
// whose body (on file until something walks into it) uses alpha three times, once in a
// while's condition.
class ReplaceInProgram : public ReplaceFixture {
 protected:
  static void SetUpTestSuite() { session_.start(L"REPLACE.CPP", nullptr); }
  static void TearDownTestSuite() { session_.end(); }
  Session& session() override { return session_; }
  void SetUp() override {
    ReplaceFixture::SetUp();
    original_ = saved();
    ASSERT_TRUE(contains(original_, "int alpha = 1;")) << original_;
    ASSERT_TRUE(contains(original_, "while (alpha < 10)")) << original_;
  }
  static Session session_;
};
Session ReplaceInProgram::session_;

TEST_F(ReplaceInProgram, ReplaceDoNotReplaceAndReplaceAllFromTheBarBelowTheFrame) {
  HWND bar = search_and_replace("alpha", "omega");
  ASSERT_NE(bar, nullptr) << "no Replace bar";
  EXPECT_EQ(gui::window_text(bar), L"Replace");
  // Below the frame, flush with its right edge.
  RECT frame_rect, bar_rect;
  GetWindowRect(program()->frame(), &frame_rect);
  GetWindowRect(bar, &bar_rect);
  EXPECT_EQ(bar_rect.right, frame_rect.right);
  EXPECT_EQ(bar_rect.top, frame_rect.bottom);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(bar, kBarReplace)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(bar, kBarReplaceAll)));
  gui::expect_screenshot(bar, L"replace_bar");
  gui::expect_screenshot(program()->frame(), L"replace_first_hit");
  // The whole screen: the bar under the frame's bottom right corner.
  gui::expect_screenshot(GetDesktopWindow(), L"replace_bar_below_frame");

  press(bar, kBarReplace);     // int alpha = 1;
  press(bar, kBarSkip);        // int gamma = alpha; stays
  ASSERT_TRUE(IsWindow(bar));
  gui::expect_screenshot(program()->frame(), L"replace_hit_in_body");
  press(bar, kBarReplaceAll);  // the while's header and the loop's body
  HWND count = wait_message(L"Search text was replaced 2 times.");
  ASSERT_NE(count, nullptr) << "no count";
  close_message(count);
  gui::wait_until([&] { return !IsWindow(bar); }, 10000);
  EXPECT_FALSE(IsWindow(bar));
  gui::expect_screenshot(program()->frame(), L"replace_after_replace_all");

  const std::string after = saved();
  EXPECT_TRUE(contains(after, "int omega = 1;")) << after;
  EXPECT_TRUE(contains(after, "int gamma = alpha;")) << after;
  EXPECT_TRUE(contains(after, "while (omega < 10)")) << after;
  EXPECT_TRUE(contains(after, "gamma = gamma + omega;")) << after;
  // The save cleared the undo history: the file is put back by replacing back.
  replace_all("omega", "alpha", L"Search text was replaced 3 times.");
  EXPECT_EQ(saved(), original_);
}

TEST_F(ReplaceInProgram, OneUndoTakesBackOneReplace) {
  HWND bar = search_and_replace("alpha", "omega");
  ASSERT_NE(bar, nullptr) << "no Replace bar";
  press(bar, kBarReplace);
  cancel_bar(bar);
  undo_to_original();
}

TEST_F(ReplaceInProgram, ReplaceAllIsOneUndoableCommand) {
  HWND bar = search_and_replace("alpha", "omega");
  ASSERT_NE(bar, nullptr) << "no Replace bar";
  press(bar, kBarReplaceAll);
  HWND count = wait_message(L"Search text was replaced 4 times.");
  ASSERT_NE(count, nullptr) << "no count";
  close_message(count);
  undo_to_original();
}

TEST_F(ReplaceInProgram, F3AfterCancelGoesOnBehindTheCancelledHit) {
  HWND bar = search_and_replace("alpha", "omega");
  ASSERT_NE(bar, nullptr) << "no Replace bar";
  cancel_bar(bar);
  program()->press_key(VK_F3);
  bar = wait_dialog_with(kBarReplaceAll, true);
  ASSERT_NE(bar, nullptr) << "F3 showed no bar";
  press(bar, kBarReplace);  // the second hit, in main's body
  // F3 inside the bar goes on like Do not replace.
  SetForegroundWindow(bar);
  test::send_key_chord({}, VK_F3);
  program()->idle();
  ASSERT_TRUE(IsWindow(bar));
  press(bar, kBarReplace);  // the header was passed over: the loop's body
  cancel_bar(bar);
  const std::string after = saved();
  EXPECT_TRUE(contains(after, "int alpha = 1;")) << after;
  EXPECT_TRUE(contains(after, "int gamma = omega;")) << after;
  EXPECT_TRUE(contains(after, "while (alpha < 10)")) << after;
  EXPECT_TRUE(contains(after, "gamma = gamma + omega;")) << after;
  replace_all("omega", "alpha", L"Search text was replaced 2 times.");
  EXPECT_EQ(saved(), original_);
}

TEST_F(ReplaceInProgram, EachReplaceIsItsOwnCommand) {
  HWND bar = search_and_replace("alpha", "omega");
  ASSERT_NE(bar, nullptr) << "no Replace bar";
  press(bar, kBarReplace);
  press(bar, kBarReplace);
  cancel_bar(bar);
  // One Undo takes back the second Replace only.
  EXPECT_TRUE(program()->send_command(CMD_UNDO));
  program()->idle();
  const std::string after = saved();
  EXPECT_TRUE(contains(after, "int omega = 1;")) << after;
  EXPECT_TRUE(contains(after, "int gamma = alpha;")) << after;
  replace_all("omega", "alpha", L"Search text was replaced 1 times.");
  EXPECT_EQ(saved(), original_);
}

// A diagram file whose while has a header text (as diagram files keep them), with a
// segment below the top whose body lies on file:
//   x = 1;   segment "void step()" { x = 2; }   while [x < 10] { x = x + 1; }
bool write_header_diagram(const std::wstring& path) {
  Construct* loop = create_construct(nullptr, 3200);
  if (!loop) return false;
  set_header_text(loop, pool_strdup("x < 10"));
  Construct* old_body = get_child(loop, ROLE_BODY);
  set_child(new_statement("x = x + 1;"), loop, ROLE_BODY);
  free_construct_list(nullptr, old_body);
  Construct* step = gui::titled_segment("void step()", new_statement("x = 2;"));
  Construct* first = new_statement("x = 1;");
  if (!step || !first) return false;
  first->next = step;
  step->next = loop;
  return gui::write_diagram_fixture(path, wrap_in_segment(first, true));
}

class ReplaceInDiagramFile : public ReplaceFixture {
 protected:
  static void SetUpTestSuite() { session_.start(L"HEADER.JAV", write_header_diagram); }
  static void TearDownTestSuite() { session_.end(); }
  Session& session() override { return session_; }
  static Session session_;
};
Session ReplaceInDiagramFile::session_;

TEST_F(ReplaceInDiagramFile, ReplaceAllStopsAtAHeaderThatWouldBeTooLongAndKeepsWhatItDid) {
  const std::string original = saved();
  ASSERT_TRUE(contains(original, "x = x + 1;")) << original;
  // The header "x < 10" would grow to 33 characters; the statements take it.
  const char* longer = "a_much_longer_name_for_the_x";
  HWND bar = search_and_replace("x", longer);
  ASSERT_NE(bar, nullptr) << "no Replace bar";
  press(bar, kBarReplaceAll);
  HWND too_long = wait_message(L"Resulting text too long. Unable to replace text.");
  ASSERT_NE(too_long, nullptr) << "no message about the length";
  close_message(too_long);
  HWND count = wait_message(L"Search text was replaced 2 times.");
  ASSERT_NE(count, nullptr) << "no count";
  close_message(count);
  // The bar stays on the header, neither Replace offered there.
  ASSERT_TRUE(IsWindow(bar));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(bar, kBarReplace)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(bar, kBarReplaceAll)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(bar, kBarSkip)));
  gui::expect_screenshot(bar, L"replace_bar_at_long_header");
  gui::expect_screenshot(program()->frame(), L"replace_stopped_at_header");
  cancel_bar(bar);
  const std::string after = saved();
  const std::string name = longer;
  // The statements before the header were replaced (one of them in a body that was on
  // file), the one behind it was not. (The source keeps no header texts.)
  EXPECT_TRUE(contains(after, (name + " = 1;").c_str())) << after;
  EXPECT_TRUE(contains(after, (name + " = 2;").c_str())) << after;
  EXPECT_TRUE(contains(after, "x = x + 1;")) << after;
}

}  // namespace
}  // namespace zent
