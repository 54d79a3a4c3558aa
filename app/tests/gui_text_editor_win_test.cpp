// The construct text editor window in the real program: Edit window (2323) on a statement,
// typing into its field, OK, Save; the file holds the typed text, Undo takes it back, Cancel
// changes nothing; with a screenshot of the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/tests/gui_reload_support.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;
using gui::contains;

constexpr unsigned CMD_SAVE = 2210;
constexpr unsigned CMD_UNDO = 2310;
constexpr unsigned CMD_EDIT_WINDOW = 2323;
constexpr int kField = 71;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/textedit/" + name);
}

std::string field_text(HWND dialog) {
  char text[1024] = "";
  SendMessageTimeoutA(GetDlgItem(dialog, kField), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                      SMTO_NORMAL, 5000, nullptr);
  return text;
}

// The program on a copy of TEXTEDIT.CPP: three declarations in one statement and main's
// segment below them, centred in the window.
class TextEditorWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A double click opens the editor window.
    run_ = new gui::SuiteRun(L"zent-textedit-",
                             "[Settings]\r\nFtAvailable=no\r\nDefaultEditor=1\r\n",
                             data_file("TEXTEDIT.CPP"), L"TEXTEDIT.CPP");
    program_ = &run_->program;
    dir_ = &run_->dir;
    started_ = run_->started;
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
    program_ = nullptr;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << "the program did not start";
    original_ = saved();
    original_file_ = gui::read_file(dir_->at(L"TEXTEDIT.CPP"));
    ASSERT_TRUE(contains(original_, "int a = 1;")) << original_;
  }
  void TearDown() override {
    for (HWND box : program_->open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_->idle();
  }

  HWND diagram() const { return program_->active_diagram_window(); }
  // A click at an offset from the centre of the diagram window's client area.
  void click(int dx, int dy) {
    gui::post_click(diagram(), dx, dy);
    program_->idle();
  }
  void select_statement() {
    click(0, -250);  // nothing selected first
    click(0, -15);   // the declarations' statement
  }
  // Edit window on the selection; the editor window once it shows.
  HWND open_editor() {
    program_->post_command(CMD_EDIT_WINDOW);
    return wait_editor();
  }
  HWND wait_editor() {
    HWND dialog = nullptr;
    gui::wait_until(
        [&] {
          for (HWND box : program_->open_boxes())
            if (GetDlgItem(box, kField)) dialog = box;
          return dialog != nullptr;
        },
        10000);
    return dialog;
  }
  void type(HWND dialog, const std::string& text) {
    HWND field = GetDlgItem(dialog, kField);
    for (unsigned char ch : text) PostMessageA(field, WM_CHAR, ch, 1);
    program_->idle();
  }
  void press(HWND dialog, int id) {
    gui::press_button(dialog, id);
    gui::wait_until([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
    program_->idle();
  }
  std::string saved() {
    EXPECT_TRUE(program_->send_command(CMD_SAVE));
    program_->idle();
    // Without the time of the save (the version line).
    return gui::without_save_stamp(gui::read_file(dir_->at(L"TEXTEDIT.CPP")));
  }

  static gui::SuiteRun* run_;
  static TempFolder* dir_;
  static Program* program_;
  static bool started_;
  std::string original_;
  std::string original_file_;  // the file as SetUp saved it
};

gui::SuiteRun* TextEditorWindow::run_ = nullptr;
TempFolder* TextEditorWindow::dir_ = nullptr;
Program* TextEditorWindow::program_ = nullptr;
bool TextEditorWindow::started_ = false;

TEST_F(TextEditorWindow, TypedTextIsSavedAfterOkAndOneUndoTakesItBack) {
  // A line typed behind the statement's text, ended with OK.
  auto add_line = [&](bool shot) {
    select_statement();
    HWND dialog = open_editor();
    ASSERT_NE(dialog, nullptr) << "no editor window";
    EXPECT_EQ(field_text(dialog), "int a = 1;\r\nint b = 2;\r\nint c = 3;");
    HWND field = GetDlgItem(dialog, kField);
    SendMessageTimeoutW(field, EM_SETSEL, 34, 34, SMTO_NORMAL, 5000, nullptr);
    type(dialog, "\rint d = 4;");
    const std::string typed = "int a = 1;\r\nint b = 2;\r\nint c = 3;\r\nint d = 4;";
    gui::wait_until([&] { return field_text(dialog) == typed; }, 5000);
    EXPECT_EQ(field_text(dialog), typed);
    if (shot)
      EXPECT_TRUE(gui::save_screenshot(dialog, gui::screenshot_folder() + L"text_editor_in_program.png"));
    press(dialog, IDOK);
    EXPECT_TRUE(program_->open_boxes().empty());
  };
  add_line(true);
  const std::string after = saved();
  EXPECT_TRUE(contains(after, "int c = 3;\r\nint d = 4;")) << after;
  // The save leaves nothing to undo; the edit is made again on the file as it was and
  // taken back by one Undo.
  EXPECT_FALSE(program_->item_enabled(CMD_UNDO)) << "Undo after the save";
  ASSERT_TRUE(gui::reload_document_from(*program_, dir_->at(L"TEXTEDIT.CPP"), original_file_));
  program_->idle();
  add_line(false);
  EXPECT_TRUE(program_->send_command(CMD_UNDO));
  program_->idle();
  const std::string undone = saved();
  EXPECT_FALSE(contains(undone, "int d = 4;")) << undone;
  EXPECT_TRUE(contains(undone, "int c = 3;")) << undone;
}

TEST_F(TextEditorWindow, ADoubleClickOpensTheEditorWindowWhenTheDefaultEditorSaysSo) {
  select_statement();
  RECT r;
  GetClientRect(diagram(), &r);
  const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2 - 15);
  PostMessageW(diagram(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(diagram(), WM_LBUTTONUP, 0, at);
  HWND dialog = wait_editor();
  ASSERT_NE(dialog, nullptr) << "no editor window after the double click";
  EXPECT_EQ(GetDlgItem(diagram(), kField), nullptr);  // not in place
  EXPECT_EQ(field_text(dialog), "int a = 1;\r\nint b = 2;\r\nint c = 3;");
  press(dialog, IDCANCEL);
  EXPECT_EQ(saved(), original_);
}

TEST_F(TextEditorWindow, CancelLeavesTheDiagramAsItWas) {
  select_statement();
  HWND dialog = open_editor();
  ASSERT_NE(dialog, nullptr) << "no editor window";
  type(dialog, "zzz");
  gui::wait_until([&] { return field_text(dialog).find("zzz") != std::string::npos; }, 5000);
  press(dialog, IDCANCEL);
  EXPECT_EQ(saved(), original_);
}

}  // namespace
}  // namespace zent
