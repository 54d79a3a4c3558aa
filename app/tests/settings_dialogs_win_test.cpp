// The Save settings and Source attributes dialogs on real windows: each test opens the
// dialog through its command, a helper thread works its controls as a user would and
// presses Ok or Cancel, and the test checks what reached the settings and the file.
#include "app/settings_dialogs_win.h"

#include "app/resources/settings_dialogs_ids.h"
#include "app/settings_dialogs.h"
#include "app/tests/frame_helpers_support.h"
#include "app/tests/gui_support.h"
#include "app/tests/settings_dialogs_support.h"
#include "render/tests/dialog_test_driver_win.h"

#include "core/platform/profile.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace zent {
namespace {

using dialog_test::click;
using dialog_test::field;
using dialog_test::focus_window;
using dialog_test::is_checked;
using dialog_test::is_enabled;
using dialog_test::layout_faults;
using dialog_test::press;
using dialog_test::rect_in;
using dialog_test::set_field;
using dialog_test::still_open;
using dialog_test::wait_dialog;
using dialog_test::with_dialog;

// Runs on the helper thread while the dialog is still open. The name is appended directly to the
// folder's path. EXPECT is used rather than ASSERT, so a picture that cannot be saved is reported
// under its name and the rest of the test goes on.
void screenshot(HWND dialog, const wchar_t* name) {
  EXPECT_TRUE(gui::save_screenshot(dialog, gui::screenshot_folder() + name)) << gui::narrow(name);
}

// The check boxes that decide what Save settings writes. The first test expects each of them
// checked on opening, the second clears them with one click apiece. One checked box is enough to
// keep Ok enabled, so the second test needs the full set here.
const int kAllBoxes[] = {IDC_SAVE_OPTIONS,         IDC_SAVE_SOURCE_PATH, IDC_SAVE_INSERT_PATH,
                         IDC_SAVE_EDITING_WINDOWS, IDC_SAVE_EXPORT_PATH, IDC_SAVE_OPEN_TYPE};

// Holds the settings state and the captured message boxes for one test. The commands run on the
// test's own thread with a null parent, while the lambda given to with_dialog works the controls.
class SettingsDialogsWin : public ::testing::Test {
 protected:
  // The three directories differ, so a wrong pair shows up in the checks: C:\EXP in open_dir can
  // only have come from the export pair. The first test moves the Open dialog to the export
  // directory, so pair 0 is chosen afresh before each test, and the default host drops callbacks.
  void SetUp() override {
    FilePaths& fp = state.paths;
    SettingsDialogState::set_pair(fp.save_dir, fp.save_pattern, "C:\\WORK", "*.JAV");
    SettingsDialogState::set_pair(fp.insert_dir, fp.insert_pattern, "C:\\INS", "*.JAV");
    SettingsDialogState::set_pair(fp.export_dir, fp.export_pattern, "C:\\EXP", "*.WDX");
    select_open_pair(0);
    set_settings_dialog_host(SettingsDialogHost{});
  }
  // The first test installs a callback in the host. Putting the default host back keeps that
  // callback from being called by whatever runs next.
  void TearDown() override { set_settings_dialog_host(SettingsDialogHost{}); }

  SettingsDialogState state;
  CapturedBoxes boxes;
};

// --- Save settings -------------------------------------------------------------------------------

int titles_renewed = 0;

// Two runs on the same state: Cancel first, because the "(missing)" checks prove something only
// while no earlier Ok has written the keys.
TEST_F(SettingsDialogsWin, SaveSettingsOkWritesTheCheckedKeysAndCancelWritesNothing) {
  int cancelled = with_dialog("Save settings", [](HWND d) {
    set_field(d, IDC_SOURCE_PATH_EDIT, "D:\\ELSEWHERE\\*.CPP");
    press(d, IDCANCEL);
  }, [] { return save_settings_command(nullptr); });
  // Cancel returns 0, the typed D:\ELSEWHERE reaches neither save_dir nor the file, and even the
  // options, whose box was checked, are not written.
  EXPECT_EQ(cancelled, 0);
  EXPECT_STREQ(state.paths.save_dir, "C:\\WORK");
  EXPECT_EQ(state.value_of("SavePath"), "(missing)");
  EXPECT_EQ(state.value_of("Indent"), "(missing)");

  // The counter lives at namespace scope so that the callback needs no capture. It is reset here
  // because a repeated run in the same process would otherwise start from the old count.
  titles_renewed = 0;
  SettingsDialogHost host;
  host.window_titles_changed = [] { ++titles_renewed; };
  set_settings_dialog_host(host);

  // Filled inside the lambda and compared after the dialog has closed.
  std::string shown_at_start, open_type;
  int saved = with_dialog("Save settings", [&](HWND d) {
    shown_at_start = field(d, IDC_SOURCE_PATH_EDIT);
    for (int box : kAllBoxes) EXPECT_TRUE(is_checked(d, box)) << box;
    // The keyboard focus starts on the first check box.
    EXPECT_EQ(focus_window(), GetDlgItem(d, IDC_SAVE_OPTIONS));
    // The insert box off: its field and button go gray, its key is not written.
    click(d, IDC_SAVE_INSERT_PATH);
    EXPECT_FALSE(is_enabled(d, IDC_INSERT_PATH_EDIT));
    EXPECT_FALSE(is_enabled(d, IDC_INSERT_PATH_BROWSE));
    // Typed in lower case on purpose: the text is split at its last backslash and stored in
    // capitals, giving directory D:\ELSEWHERE and pattern A*.CPP.
    set_field(d, IDC_SOURCE_PATH_EDIT, "d:\\elsewhere\\a*.cpp");
    // The Open dialog is to start in the export directory.
    HWND combo = GetDlgItem(d, IDC_OPEN_TYPE_COMBO);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
    // CB_SETCURSEL sends the dialog no CBN_SELCHANGE. The choice therefore has to be read from the
    // combo box itself when Ok is pressed, which the check of open_dir below depends on.
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    // CB_GETLBTEXT is given no buffer length, so the array has to be longer than the entry. "ETF
    // files" takes 10 bytes with its terminator.
    char entry[100] = "";
    SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(entry));
    open_type = entry;
    EXPECT_EQ(layout_faults(d), "");
    screenshot(d, L"dialog-save-settings.png");
    press(d, IDOK);
  }, [] { return save_settings_command(nullptr); });
  EXPECT_EQ(shown_at_start, "C:\\WORK\\*.JAV");
  EXPECT_EQ(open_type, "ETF files");
  EXPECT_EQ(saved, 1);
  EXPECT_STREQ(state.paths.save_dir, "D:\\ELSEWHERE");
  EXPECT_STREQ(state.paths.save_pattern, "A*.CPP");
  EXPECT_STREQ(state.paths.open_dir, "C:\\EXP");
  // One Ok renews the titles once, although both the source directory and the Open directory
  // changed.
  EXPECT_EQ(titles_renewed, 1);
  EXPECT_EQ(state.value_of("SavePath"), "D:\\ELSEWHERE\\A*.CPP");
  EXPECT_EQ(state.value_of("ExportPath"), "C:\\EXP\\*.WDX");
  // The second list entry, index 1, is stored as 3, so the file does not hold the list position.
  EXPECT_EQ(state.value_of("OpenType"), "3");
  // This is the key of the insert box that was cleared above; its neighbours SavePath and
  // ExportPath were written.
  EXPECT_EQ(state.value_of("FilePath"), "(missing)");
  EXPECT_EQ(state.value_of("Indent"), "3");
  EXPECT_EQ(state.value_of("MultiLineEdit"), "0,0,0,0");
  EXPECT_TRUE(boxes.boxes.empty());
}

// Clears all boxes, tries Ok, then checks a single box and saves with that alone.
TEST_F(SettingsDialogsWin, SaveSettingsOkIsGrayWhileNoBoxIsChecked) {
  bool gray = false, refused = false, back = false;
  int result = with_dialog("Save settings", [&](HWND d) {
    // Each box opens checked, so one click clears it.
    for (int box : kAllBoxes) click(d, box);
    gray = !is_enabled(d, IDOK) && !is_enabled(d, IDC_OPEN_TYPE_COMBO) &&
           !is_enabled(d, IDC_SOURCE_PATH_EDIT);
    press(d, IDOK);  // nothing to save: the dialog stays
    refused = still_open(d);
    // With only this box checked, the file gets EditUppercase but not Indent, which shows that
    // each box governs its own keys.
    click(d, IDC_SAVE_EDITING_WINDOWS);
    back = is_enabled(d, IDOK);
    press(d, IDOK);
  }, [] { return save_settings_command(nullptr); });
  EXPECT_TRUE(gray);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(back);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(state.value_of("EditUppercase"), "no");
  EXPECT_EQ(state.value_of("Indent"), "(missing)");
}

// Browses twice from the open dialog: once into a real folder with Ok, once with Cancel. The outer
// dialog is then cancelled as well, so the chosen directory is seen in the field but never reaches
// the paths.
TEST_F(SettingsDialogsWin, SaveSettingsBrowseChoosesADirectoryAndKeepsThePattern) {
  gui::TempFolder folder(L"zent-browse");
  std::filesystem::create_directory(folder.at(L"target"));
  const std::string start = gui::narrow(folder.path());  // with its trailing backslash
  std::string after;
  bool file_controls_hidden = false;
  WORD default_button = 0;
  std::string export_after_cancel;
  with_dialog("Save settings", [&](HWND d) {
    set_field(d, IDC_SOURCE_PATH_EDIT, start + "*.JAV");
    // The button opens a dialog of its own: post, so that this thread goes on.
    PostMessageA(GetDlgItem(d, IDC_SOURCE_PATH_BROWSE), BM_CLICK, 0, 0);
    // The chooser is found by its title, which names the field it was opened for.
    HWND chooser = wait_dialog("Standard directory for Open");
    // ASSERT leaves only the lambda, not the test, so the expectations after with_dialog still
    // run.
    ASSERT_NE(chooser, nullptr);
    // The chooser picks a directory only, so its file name, file list and type list must be
    // hidden.
    file_controls_hidden = !IsWindowVisible(GetDlgItem(chooser, IDC_DIR_FILE_NAME)) &&
                           !IsWindowVisible(GetDlgItem(chooser, IDC_DIR_FILE_LIST)) &&
                           !IsWindowVisible(GetDlgItem(chooser, IDC_DIR_TYPE_LIST));
    // Into the folder "target": a double click on its entry in the directory list.
    HWND list = GetDlgItem(chooser, IDC_DIR_LIST);
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    int target = -1;
    for (int i = 0; i < count; ++i) {
      char entry[MAX_PATH] = "";
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(entry));
      // The entry is accepted bare or in the brackets that Windows directory lists put around
      // folder names, in either case.
      if (_stricmp(entry, "target") == 0 || _stricmp(entry, "[target]") == 0) target = i;
    }
    ASSERT_GE(target, 0) << "no entry for the folder";
    // LB_SETCURSEL raises no notification and does not open the folder. The double click is
    // therefore sent as its own WM_COMMAND, after the selection it refers to has been set.
    SendMessageA(list, LB_SETCURSEL, target, 0);
    SendMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDC_DIR_LIST, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(layout_faults(chooser), "");
    screenshot(chooser, L"dialog-working-directory.png");
    // Posted, so that this thread can go on to wait for the window to vanish. The field is read
    // only after that, since the chooser's result is wanted, not the text from before.
    PostMessageA(chooser, WM_COMMAND, IDOK, 0);
    gui::wait_until([&] { return !IsWindow(chooser); }, 5000);
    after = field(d, IDC_SOURCE_PATH_EDIT);
    // Ok is the default button again.
    default_button = LOWORD(SendMessageA(d, DM_GETDEFID, 0, 0));

    // A double click in a directory field browses too; Cancel there keeps the field.
    PostMessageA(GetDlgItem(d, IDC_EXPORT_PATH_EDIT), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    HWND export_chooser = wait_dialog("Standard directory for Export");
    EXPECT_NE(export_chooser, nullptr);
    // A plain check instead of ASSERT: if no chooser came up, the lambda must still reach the
    // Cancel that closes Save settings.
    if (export_chooser) {
      PostMessageA(export_chooser, WM_COMMAND, IDCANCEL, 0);
      gui::wait_until([&] { return !IsWindow(export_chooser); }, 5000);
    }
    export_after_cancel = field(d, IDC_EXPORT_PATH_EDIT);
    press(d, IDCANCEL);
  }, [] { return save_settings_command(nullptr); });
  EXPECT_TRUE(file_controls_hidden);
  EXPECT_EQ(default_button, IDOK);
  EXPECT_EQ(export_after_cancel, "C:\\EXP\\*.WDX");
  // Cancel of Save settings keeps the directories as they were.
  EXPECT_STREQ(state.paths.save_dir, "C:\\WORK");
  std::string expected = start + "target\\*.JAV";
  EXPECT_EQ(_stricmp(after.c_str(), expected.c_str()), 0) << after << " / " << expected;
}

// --- Source attributes -----------------------------------------------------------------------------

TEST_F(SettingsDialogsWin, SourceAttributesTakeTheTypedExtensionWithOrWithoutItsDot) {
  // All three spellings must end as .CPP: a missing dot is added, a typed one is not doubled, and
  // small letters become capitals.
  for (const char* typed : {"CPP", ".CPP", "cpp"}) {
    SCOPED_TRACE(typed);
    // Each round needs the defaults back. Otherwise the second would open showing CPP instead of
    // JAV, and settings_changed would still be 1 from the round before.
    settings = Settings{};
    SettingsDialogState::set_pair(state.paths.save_dir, state.paths.save_pattern, "C:\\WORK", "*.JAV");
    std::string shown;
    int result = with_dialog("Source attributes", [&](HWND d) {
      shown = field(d, IDC_EXTENSION_COMBO);
      set_field(d, IDC_EXTENSION_COMBO, typed);
      press(d, IDOK);
    }, [] { return source_attributes_command(nullptr); });
    // The combo box shows the extension without the dot that default_extension keeps.
    EXPECT_EQ(shown, "JAV");
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(settings.default_extension, ".CPP");
    // The source pattern follows the new extension, so *.JAV becomes *.CPP.
    EXPECT_STREQ(state.paths.save_pattern, "*.CPP");
    EXPECT_EQ(settings.settings_changed, 1);
  }
  // Nothing is written to the settings file by this dialog.
  EXPECT_EQ(state.value_of("DefaultExtension"), "(missing)");
  EXPECT_TRUE(boxes.boxes.empty());
}

// Ok is pressed three times: refused for the indent, refused for the extension, then accepted. The
// last values must be valid, because nothing else closes the dialog here.
TEST_F(SettingsDialogsWin, SourceAttributesRefuseABadIndentAndAForbiddenExtension) {
  bool open_after_indent = false, open_after_extension = false;
  bool indent_focused = false, extension_focused = false;
  DWORD selection = 0;
  int result = with_dialog("Source attributes", [&](HWND d) {
    set_field(d, IDC_INDENT_EDIT, "17");
    press(d, IDOK);
    open_after_indent = still_open(d);
    indent_focused = focus_window() == GetDlgItem(d, IDC_INDENT_EDIT);
    // With null pointers EM_GETSEL returns the selection's start in the low word and its end in
    // the high word.
    selection = static_cast<DWORD>(SendDlgItemMessageA(d, IDC_INDENT_EDIT, EM_GETSEL, 0, 0));
    set_field(d, IDC_INDENT_EDIT, "4");
    set_field(d, IDC_EXTENSION_COMBO, "ERR");
    press(d, IDOK);
    open_after_extension = still_open(d);
    HWND focus = focus_window();
    HWND combo = GetDlgItem(d, IDC_EXTENSION_COMBO);
    // The focus of a combo box with an edit field lies in that child window, so the child's parent
    // is compared too.
    extension_focused = focus == combo || GetParent(focus) == combo;
    set_field(d, IDC_EXTENSION_COMBO, "H");
    press(d, IDOK);
  }, [] { return source_attributes_command(nullptr); });
  EXPECT_TRUE(open_after_indent);
  EXPECT_TRUE(indent_focused);
  EXPECT_EQ(LOWORD(selection), 0);
  EXPECT_EQ(HIWORD(selection), 2);  // "17" selected for typing over
  EXPECT_TRUE(open_after_extension);
  EXPECT_TRUE(extension_focused);
  // Only the extension brings up a message; the indent of 17 is refused by focus and selection
  // alone.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Extension ERR not allowed.");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(settings.indent, 4);
  EXPECT_STREQ(settings.default_extension, ".H");
}

TEST_F(SettingsDialogsWin, SourceAttributesCancelChangesNothing) {
  // A copy of the whole structure, compared bytewise at the end, so a field added to Settings is
  // covered without a change here.
  Settings before = settings;
  bool copy_boxes_follow = false;
  int result = with_dialog("Source attributes", [&](HWND d) {
    EXPECT_TRUE(is_checked(d, IDC_CHARSET_OEM));
    EXPECT_EQ(field(d, IDC_INDENT_EDIT), "3");
    // The copy options count only for the copy without comments.
    bool off_before = !is_enabled(d, IDC_COPY_LAST_MODIFICATION) && !is_enabled(d, IDC_COPY_AS_LABEL);
    click(d, IDC_COPY_WITHOUT_COMMENT);
    // The boxes must be gray before the click and enabled after it; checking only the second half
    // would pass if they never went gray.
    copy_boxes_follow = off_before && is_enabled(d, IDC_COPY_LAST_MODIFICATION) &&
                        is_enabled(d, IDC_COPY_BLOCK_COMMENT) && is_enabled(d, IDC_COPY_WITH_LABEL);
    click(d, IDC_CHARSET_ANSI);
    click(d, IDC_CURLY_BRACKET_INDENT);
    click(d, IDC_COPY_SEGMENT_HEADER);
    SendDlgItemMessageA(d, IDC_LINE_BREAKS_COMBO, CB_SETCURSEL, 1, 0);
    set_field(d, IDC_INDENT_EDIT, "9");
    set_field(d, IDC_EXTENSION_COMBO, "CXX");
    EXPECT_EQ(layout_faults(d), "");
    screenshot(d, L"dialog-source-attributes.png");
    press(d, IDCANCEL);
  }, [] { return source_attributes_command(nullptr); });
  EXPECT_TRUE(copy_boxes_follow);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(std::memcmp(&before, &settings, sizeof before), 0);
  EXPECT_STREQ(state.paths.save_pattern, "*.JAV");
}

TEST_F(SettingsDialogsWin, SourceAttributesOkTakesEveryControl) {
  int result = with_dialog("Source attributes", [&](HWND d) {
    click(d, IDC_CHARSET_ANSI);
    click(d, IDC_CURLY_BRACKET_INDENT);
    // This comes before the copy option below, whose box is gray until the copy without comments
    // is chosen.
    click(d, IDC_COPY_WITHOUT_COMMENT);
    click(d, IDC_COPY_SHORT_INFORMATION);
    SendDlgItemMessageA(d, IDC_LINE_BREAKS_COMBO, CB_SETCURSEL, 1, 0);
    // Zero is a valid indent and must be stored as 0, not taken for an empty field.
    set_field(d, IDC_INDENT_EDIT, "0");
    press(d, IDOK);
  }, [] { return source_attributes_command(nullptr); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(settings.source_oem, 0);
  EXPECT_EQ(settings.curly_bracket_indent, 0);
  EXPECT_EQ(settings.copy_without_comment, 1);
  // The short information box starts checked, so its click removes that bit and the other three
  // remain.
  EXPECT_EQ(settings.copy_options, COPY_LAST_MODIFICATION | COPY_SEGMENT_HEADER | COPY_BLOCK_COMMENT);
  EXPECT_EQ(settings.unix_line_ends, 1);
  EXPECT_EQ(settings.indent, 0);
  EXPECT_STREQ(settings.default_extension, ".JAV");

  // Ok without a change: nothing to save later.
  settings.settings_changed = 0;
  result = with_dialog("Source attributes", [](HWND d) { press(d, IDOK); },
                       [] { return source_attributes_command(nullptr); });
  // Ok without a change returns 0, the same as Cancel, so callers learn from the result whether
  // something changed, not which button was pressed.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(settings.settings_changed, 0);
}

TEST_F(SettingsDialogsWin, SourceAttributesInJavaModeHaveNoExtensionAndMoveUp) {
  // Both values are set before the command runs because they shape the dialog as it opens: Java
  // mode hides the extension, and source_oem 0 makes ANSI the checked button, which then gets the
  // focus.
  settings.java_mode = 1;
  settings.source_oem = 0;
  bool hidden = false, moved = false, focus_on_charset = false;
  int result = with_dialog("Source attributes", [&](HWND d) {
    hidden = !IsWindowVisible(GetDlgItem(d, IDC_FILE_NAMES_GROUP)) &&
             !IsWindowVisible(GetDlgItem(d, IDC_EXTENSION_COMBO)) &&
             !IsWindowVisible(GetDlgItem(d, IDC_EXTENSION_LABEL));
    RECT unit = {0, 0, 0, 7};  // the first group's top in dialog units
    MapDialogRect(d, &unit);
    // MapDialogRect has turned 7 vertical dialog units into pixels for the dialog's own font. The
    // character set group must sit there, in the place the hidden group left free.
    moved = rect_in(d, IDC_CHARACTER_SET_GROUP).top == unit.bottom;
    focus_on_charset = focus_window() == GetDlgItem(d, IDC_CHARSET_ANSI);
    RECT client;
    GetClientRect(d, &client);
    RECT margin = {0, 0, 0, 6};
    MapDialogRect(d, &margin);
    // The dialog shrinks along with the move: its client area ends 6 dialog units below Ok.
    EXPECT_EQ(client.bottom, rect_in(d, IDOK).bottom + margin.bottom);
    EXPECT_EQ(layout_faults(d), "");
    screenshot(d, L"dialog-source-attributes-java.png");
    set_field(d, IDC_INDENT_EDIT, "2");
    press(d, IDOK);
  }, [] { return source_attributes_command(nullptr); });
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(moved);
  EXPECT_TRUE(focus_on_charset);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(settings.indent, 2);
  // Ok leaves the extension alone when its control is hidden, while the indent is still taken.
  EXPECT_STREQ(settings.default_extension, ".JAV");
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace zent
