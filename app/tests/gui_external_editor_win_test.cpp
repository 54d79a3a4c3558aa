// The external editor in the real program: Alt+Enter hands the selected statement to the
// configured outside editor (a stand-in of our own that changes its file as told), waits
// for its end with the frame disabled and without using the processor, and puts the edited
// text back (Undo takes it out again); the Editors dialog refuses a command without its
// placeholder and Cancel then keeps every command.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "app/resources/frame_ids.h"
#include "app/tests/gui_reload_support.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;
using gui::contains;

// A statement first, then an if whose condition must stay one statement.
constexpr char kSource[] =
    "a = 1;\r\n"
    "if (a) {\r\n"
    "  b();\r\n"
    "}\r\n"
    "d();\r\n";

std::wstring standin_path() { return gui::bin_folder() + L"editor_standin.exe"; }

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The last argument, without its quotes, of the last command line in the stand-in's log
// (one line per run).
std::string last_argument(const std::string& log) {
  std::string line = log.substr(0, log.find_last_not_of("\r\n") + 1);
  line = line.substr(line.find_last_of('\n') + 1);
  if (!line.empty() && line.back() == '"') {
    line.pop_back();
    return line.substr(line.find_last_of('"') + 1);
  }
  return line.substr(line.find_last_of(' ') + 1);
}

class ExternalEditorProgram : public ::testing::Test {
 protected:
  // The program on a copy of kSource with `editor_arguments` (before the file) as the
  // stand-in's options of the ExternalEditor command.
  void start(const std::string& editor_arguments) {
    const std::string command = "\"" + gui::narrow(standin_path()) + "\" \"--log=" + gui::narrow(log_path()) +
                                "\" " + editor_arguments + " %TEMPFILE%";
    ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\nDefaultEditor=0\r\nExternalEditor=" +
                                           command + "\r\nSourceFileEditor=srced %SOURCEFILE%\r\n"));
    ASSERT_TRUE(gui::write_file(file(), kSource));
    ASSERT_TRUE(program_.start(L"-i=\"" + ini() + L"\" \"" + file() + L"\"", dir_.path()));
    SetForegroundWindow(program_.frame());
    ASSERT_TRUE(program_.idle());
  }
  void TearDown() override { program_.exit_or_kill(); }

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  std::wstring file() const { return dir_.at(L"EXTED.CPP"); }
  std::wstring log_path() const { return dir_.at(L"editor log.txt"); }
  int editor_runs() const {
    const std::string log = gui::read_file(log_path());
    int n = 0;
    for (std::size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1)) ++n;
    return n;
  }

  // An open tool window: a dialog titled as the frame.
  HWND tool_window() const {
    const std::wstring title = gui::window_text(program_.frame());
    for (HWND w : program_.open_boxes())
      if (IsWindowVisible(w) && gui::window_text(w) == title) return w;
    return nullptr;
  }
  void key(WORD k, std::initializer_list<WORD> modifiers = {}) {
    program_.press_key(k, modifiers);
    ASSERT_TRUE(program_.idle());
  }
  void select_first_statement() { key(VK_HOME, {VK_CONTROL}); }
  // The if, its then-branch's statement, the condition above it.
  void select_condition() {
    key(VK_HOME, {VK_CONTROL});
    key(VK_DOWN);
    key(VK_RIGHT, {VK_CONTROL});
    key(VK_UP, {VK_CONTROL});
  }
  // Alt+Enter, then waits until the stand-in has run `runs` times in all and the frame
  // takes input again.
  void edit_externally(int runs) {
    ASSERT_TRUE(program_.item_enabled(CMD_EXTERNAL_EDITOR)) << "2325 is gray";
    program_.press_key(VK_RETURN, {VK_MENU});
    ASSERT_TRUE(gui::wait_until([&] { return editor_runs() >= runs && IsWindowEnabled(program_.frame()); }, 20000))
        << "the editor did not run, or the frame stayed disabled";
    ASSERT_TRUE(program_.idle());
  }
  // What Save writes now, without its first line (the time of the save).
  std::string saved() {
    EXPECT_TRUE(program_.send_command(CMD_SAVE));
    const std::string text = gui::read_file(file());
    return text.substr(text.find('\n') + 1);
  }

  TempFolder dir_{L"zent-exted-"};
  Program program_;
};

TEST_F(ExternalEditorProgram, AnEditComesBackAndUndoTakesItOut) {
  // The stand-in types two tabs after the new text: they come back as blanks to column 16.
  start("--replace=1; --with=42;\\t\\t/*t*/");
  select_first_statement();
  edit_externally(1);
  // The stand-in got the program's temporary file, upper-cased as %TEMPFILE% is written,
  // and the file stays until the program ends.
  const std::string log = gui::read_file(log_path());
  const std::string name = last_argument(log);
  char temp_dir[MAX_PATH] = "";
  ASSERT_NE(GetTempPathA(sizeof temp_dir, temp_dir), 0u);
  const std::size_t dir_length = std::strlen(temp_dir);
  ASSERT_GT(name.size(), dir_length + 7) << log;
  EXPECT_EQ(name, upper(name)) << log;
  EXPECT_NE(upper(temp_dir), temp_dir) << "the temporary folder's name shows no case";
  EXPECT_EQ(name.substr(0, dir_length), upper(temp_dir)) << log;
  EXPECT_EQ(name.substr(dir_length, 3), "ZEN") << log;
  EXPECT_EQ(name.substr(name.size() - 4), ".TMP") << log;
  EXPECT_NE(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES) << name;
  EXPECT_TRUE(program_.item_enabled(CMD_UNDO)) << "the edit made no undo step";
  EXPECT_TRUE(program_.item_enabled(CMD_SAVE)) << "the document is not modified";
  gui::expect_screenshot(program_.frame(), L"external_editor_edited");

  program_.post_command(CMD_UNDO);
  ASSERT_TRUE(program_.idle());
  const std::string undone = saved();
  EXPECT_TRUE(contains(undone, "a = 1;")) << undone;
  EXPECT_FALSE(contains(undone, "42")) << undone;

  // Again, now kept: the diagram holds the edited text.
  select_first_statement();
  edit_externally(2);
  const std::string edited = saved();
  EXPECT_TRUE(contains(edited, "a = 42;         /*t*/")) << edited;
  EXPECT_FALSE(contains(edited, "\t")) << edited;
  EXPECT_FALSE(contains(edited, "a = 1;")) << edited;
  EXPECT_TRUE(contains(edited, "d();")) << edited;
}

TEST_F(ExternalEditorProgram, AnEditorThatChangesNothingLeavesNoUndoStep) {
  start("");
  select_first_statement();
  edit_externally(1);
  EXPECT_FALSE(program_.item_enabled(CMD_UNDO)) << "an unchanged text left an undo step";
  EXPECT_FALSE(program_.item_enabled(CMD_SAVE)) << "an unchanged text modified the document";
  EXPECT_TRUE(program_.open_boxes().empty());
}

TEST_F(ExternalEditorProgram, TooLongForAConditionOffersRetryAndCancelEndsIt) {
  start("--write=29990");
  select_condition();
  ASSERT_TRUE(program_.item_enabled(CMD_EXTERNAL_EDITOR)) << "2325 is gray on the condition";
  program_.press_key(VK_RETURN, {VK_MENU});
  ASSERT_TRUE(gui::wait_until([&] { return editor_runs() >= 1; }, 20000)) << "the editor did not run";
  HWND box = program_.wait_box(L"Text too long.");
  ASSERT_NE(box, nullptr) << "no 20034";
  EXPECT_NE(GetDlgItem(box, IDRETRY), nullptr);
  gui::expect_screenshot(box, L"external_editor_text_too_long");
  ASSERT_TRUE(program_.answer(box, IDCANCEL));
  EXPECT_EQ(editor_runs(), 1) << "Cancel ran the editor again";
  EXPECT_TRUE(program_.open_boxes().empty());
  EXPECT_FALSE(program_.item_enabled(CMD_SAVE)) << "the cut text went into the diagram";
  EXPECT_TRUE(IsWindowEnabled(program_.frame()));
}

TEST_F(ExternalEditorProgram, TheWaitForTheEditorUsesNoProcessorTime) {
  start("--sleep=2000");
  // The Overview, a tool window, is open beside the diagram.
  program_.post_command(CMD_OVERVIEW);
  HWND overview = nullptr;
  ASSERT_TRUE(gui::wait_until([&] { return (overview = tool_window()) != nullptr; }, 10000)) << "no Overview";
  ASSERT_TRUE(program_.idle());
  ASSERT_TRUE(IsWindowEnabled(overview));
  select_first_statement();
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                               program_.process_id());
  ASSERT_NE(process, nullptr);
  auto cpu_ms = [&] {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return -1.0;
    auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
  };
  program_.press_key(VK_RETURN, {VK_MENU});
  ASSERT_TRUE(gui::wait_until([&] { return editor_runs() >= 1; }, 20000)) << "the editor did not start";
  // While the editor runs neither the frame nor the tool window takes input.
  EXPECT_FALSE(IsWindowEnabled(program_.frame()));
  EXPECT_FALSE(IsWindowEnabled(overview));
  const double before = cpu_ms();
  Sleep(1500);
  const double after = cpu_ms();
  ASSERT_GE(before, 0.0);
  EXPECT_LT(after - before, 300.0) << "the wait used the processor";
  ASSERT_TRUE(gui::wait_until([&] { return IsWindowEnabled(program_.frame()) != FALSE; }, 20000));
  EXPECT_TRUE(IsWindowEnabled(overview));
  CloseHandle(process);
}

TEST_F(ExternalEditorProgram, EditorsDialogRefusesMissingSymbolsAndCancelKeepsEveryCommand) {
  start("");
  const std::string external_before = gui::profile_value(ini(), "Settings", "ExternalEditor");
  program_.post_command(CMD_EDITORS);
  HWND dialog = program_.wait_window(L"#32770", L"Editors", 10000);
  ASSERT_NE(dialog, nullptr) << "7675 opened no dialog";
  EXPECT_EQ(gui::control_text(dialog, 71), gui::widen(external_before));
  EXPECT_EQ(gui::control_text(dialog, 72), L"srced %SOURCEFILE%");
  gui::expect_screenshot(dialog, L"editors_dialog");
  // The fields take what their settings hold, and no more.
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 71), EM_GETLIMITTEXT, 0, 0), 519);
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 72), EM_GETLIMITTEXT, 0, 0), 779);
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 73), EM_GETLIMITTEXT, 0, 0), 779);

  // "..." of field 71, and a double click in field 72, open the Open dialog titled "Editor";
  // Cancel keeps the field, and OK is the default button again.
  auto browse_and_cancel = [&](const wchar_t* screenshot) {
    HWND browse = nullptr;
    ASSERT_TRUE(gui::wait_until(
        [&] {
          for (HWND w : gui::process_windows(program_.process_id(), L"#32770"))
            if (gui::window_text(w) == L"Editor") browse = w;
          return browse != nullptr;
        },
        10000))
        << "no browse dialog";
    if (screenshot) gui::expect_screenshot(browse, screenshot);
    PostMessageW(browse, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(browse); }, 10000));
    ASSERT_TRUE(program_.idle());
  };
  gui::press_button(dialog, 3);
  browse_and_cancel(L"editors_browse");
  EXPECT_EQ(gui::control_text(dialog, 71), gui::widen(external_before));
  EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), IDOK);
  HWND field72 = GetDlgItem(dialog, 72);
  PostMessageW(field72, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(field72, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  PostMessageW(field72, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(field72, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  browse_and_cancel(nullptr);
  EXPECT_EQ(gui::control_text(dialog, 72), L"srced %SOURCEFILE%");

  // Field 71 fine, field 72 without its symbol: 20625 names it.
  gui::set_control_text(dialog, 71, L"newed %tempfile%");
  gui::set_control_text(dialog, 72, L"srced");
  gui::press_button(dialog, IDOK);
  HWND box = program_.wait_box(L"Symbol %SOURCEFILE% missing.");
  ASSERT_NE(box, nullptr) << "no 20625";
  gui::expect_screenshot(box, L"editors_symbol_missing");
  ASSERT_TRUE(program_.answer(box, IDOK));
  ASSERT_TRUE(IsWindow(dialog)) << "the dialog closed on a refused OK";

  // The external editor as default without its command: 20093.
  gui::set_control_text(dialog, 71, L"");
  gui::set_control_text(dialog, 72, L"srced %SOURCEFILE%");
  SendMessageW(GetDlgItem(dialog, 141), CB_SETCURSEL, 2, 0);
  gui::press_button(dialog, IDOK);
  box = program_.wait_box(L"External editor cannot be used as default editor if not configured.");
  ASSERT_NE(box, nullptr) << "no 20093";
  ASSERT_TRUE(program_.answer(box, IDOK));
  ASSERT_TRUE(IsWindow(dialog));

  gui::press_button(dialog, IDCANCEL);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000));
  ASSERT_TRUE(program_.idle());
  // Nothing was stored: the dialog shows the old commands again.
  program_.post_command(CMD_EDITORS);
  dialog = program_.wait_window(L"#32770", L"Editors", 10000);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gui::control_text(dialog, 71), gui::widen(external_before));
  EXPECT_EQ(gui::control_text(dialog, 72), L"srced %SOURCEFILE%");
  EXPECT_EQ(gui::control_text(dialog, 73), L"");
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 141), CB_GETCURSEL, 0, 0), 0);
  gui::press_button(dialog, IDCANCEL);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000));
}

}  // namespace
}  // namespace zent
