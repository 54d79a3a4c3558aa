// The four dialogs of the Options and Font menus in the real program: each is opened from
// its menu command, one value is changed, Ok is pressed, and the value is found in the
// settings file once Save settings has written it (only Save settings writes the general
// keys; the other dialogs change the settings in memory).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/resources/settings_dialogs_ids.h"
#include "app/tests/gui_support.h"
#include "render/resources/display_dialogs_ids.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_EXIT = 2280;
constexpr unsigned CMD_REPRESENTATION = 7300;
constexpr unsigned CMD_SCREEN_FONT = 7400;
constexpr unsigned CMD_SOURCE_ATTRIBUTES = 7570;
constexpr unsigned CMD_SAVE_SETTINGS = 7600;

class DialogsInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\n"));
    ASSERT_TRUE(program_.start(L"-i=\"" + ini() + L"\""));
  }
  // Exit. A display or font change marks the diagram changed, so the program asks whether
  // to save it: No. Any other question fails the test.
  void TearDown() override {
    if (!program_.running()) return;
    program_.post_command(CMD_EXIT);
    std::string other;
    const bool ended = gui::wait_until(
        [&] {
          for (HWND box : program_.open_boxes()) {
            const std::string text = gui::narrow(gui::box_text(box));
            if (text.find("Save changes in") != std::string::npos) {
              PostMessageW(box, WM_COMMAND, IDNO, 0);
            } else if (other.find(text) == std::string::npos) {
              other += " [" + text + "]";
              PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            }
          }
          return !program_.running();
        },
        20000);
    EXPECT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(other, "");
    DWORD code = 99;
    EXPECT_TRUE(program_.wait_exit(5000, &code));
    EXPECT_EQ(code, 0u);
  }

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  std::string setting(const char* key) const { return gui::profile_value(ini(), "Settings", key); }

  // Opens the dialog of `command` from the menu; null when it does not appear.
  HWND open(unsigned command, const wchar_t* title) {
    program_.post_command(command);
    HWND dialog = program_.wait_window(L"#32770", title, 10000);
    EXPECT_NE(dialog, nullptr) << gui::narrow(title);
    return dialog;
  }
  // Ok, and the program is done with what it does after it.
  void ok(HWND dialog) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000)) << "the dialog stays";
    EXPECT_TRUE(program_.idle());
  }
  void screenshot(HWND dialog, const wchar_t* name) {
    EXPECT_TRUE(gui::save_screenshot(dialog, gui::screenshot_folder() + name)) << gui::narrow(name);
  }
  // Save settings with every box checked: the options reach the file.
  void save_settings() {
    HWND dialog = open(CMD_SAVE_SETTINGS, L"Save settings");
    if (dialog) ok(dialog);
  }
  void set_text(HWND dialog, int id, const wchar_t* text) {
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }

  TempFolder dir_{L"zent-gui-dialogs-"};
  Program program_;
};

TEST_F(DialogsInTheProgram, SaveSettingsWritesTheTypedDirectory) {
  HWND dialog = open(CMD_SAVE_SETTINGS, L"Save settings");
  ASSERT_NE(dialog, nullptr);
  set_text(dialog, IDC_SOURCE_PATH_EDIT, L"c:\\projects\\src\\*.cpp");
  screenshot(dialog, L"program-save-settings.png");
  ok(dialog);
  EXPECT_EQ(setting("SavePath"), "C:\\PROJECTS\\SRC\\*.CPP");
  EXPECT_EQ(setting("OpenType"), "0");
}

TEST_F(DialogsInTheProgram, SourceAttributesReachTheFileWithSaveSettings) {
  HWND dialog = open(CMD_SOURCE_ATTRIBUTES, L"Source attributes");
  ASSERT_NE(dialog, nullptr);
  set_text(dialog, IDC_INDENT_EDIT, L"7");
  screenshot(dialog, L"program-source-attributes.png");
  ok(dialog);
  EXPECT_EQ(setting("Indent"), "");  // not written by the dialog itself
  save_settings();
  EXPECT_EQ(setting("Indent"), "7");
}

TEST_F(DialogsInTheProgram, RepresentationReachesTheFileWithSaveSettings) {
  HWND dialog = open(CMD_REPRESENTATION, L"Representation");
  ASSERT_NE(dialog, nullptr);
  SendMessageW(GetDlgItem(dialog, IDC_LINE_NUMBERS), BM_CLICK, 0, 0);
  screenshot(dialog, L"program-representation.png");
  ok(dialog);
  save_settings();
  EXPECT_EQ(setting("LineNumbers"), "yes");
}

TEST_F(DialogsInTheProgram, ScreenFontReachesTheFileWithSaveSettings) {
  save_settings();
  const std::string before = setting("ScreenFont");
  HWND dialog = open(CMD_SCREEN_FONT, L"Screen font");
  ASSERT_NE(dialog, nullptr);
  // Another face: the first one of the list that is not the current one.
  HWND faces = GetDlgItem(dialog, IDC_FONT_FACE_LIST);
  const LRESULT count = SendMessageW(faces, CB_GETCOUNT, 0, 0);
  ASSERT_GT(count, 1);
  const LRESULT current = SendMessageW(faces, CB_GETCURSEL, 0, 0);
  std::wstring chosen;
  for (LRESULT i = 0; i < count && chosen.empty(); ++i) {
    wchar_t face[64] = L"";
    SendMessageW(faces, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(face));
    // Vertical faces ("@...") are not for diagrams.
    if (i == current || face[0] == L'@') continue;
    SendMessageW(faces, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_FONT_FACE_LIST, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(faces));
    chosen = face;
  }
  ASSERT_FALSE(chosen.empty());
  screenshot(dialog, L"program-screen-font.png");
  ok(dialog);
  save_settings();
  const std::string after = setting("ScreenFont");
  EXPECT_NE(after, before);
  EXPECT_EQ(after.rfind(gui::narrow(chosen) + ",", 0), 0u) << after;
}

}  // namespace
}  // namespace zent
