// The project browser in the real program with the real ZENT-PV.DLL on a fixture project:
// Definition with one hit in the open file goes to its line without a list, References
// lists the referring places sorted in a sizeable dialog whose OK opens the chosen file,
// a name without references gives its message, no project brings the project dialog, the
// chosen project is kept by the settings, an ambiguous name is first resolved by the
// library, Ctrl opens another file in a second instance, and a library lacking one entry
// point leaves the commands gray; with screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/resources/browser_ids.h"
#include "app/resources/frame_ids.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

// The window command of Ctrl+Home (sent to the diagram window).
constexpr unsigned NAV_SEGMENT_FIRST = 252;
// The file name of the library's open dialog (explorer form).
constexpr int kFileNameCombo = 1148;
// The list of the library's choice among several definitions.
constexpr int kDefinitionChoiceList = 3;

// The open file: a call of draw_box (one statement with the line after it) and draw_box
// itself, whose body holds line 6.
const char kMainSource[] =
    "draw_box(2);\r\n"
    "lonely = 0;\r\n"
    "\r\n"
    "void draw_box(int size)\r\n"
    "{\r\n"
    "  lonely = size;\r\n"
    "  lonely = lonely + 1;\r\n"
    "}\r\n";
// The other file: paint calls draw_box at line 3.
const char kOtherSource[] =
    "void paint()\r\n"
    "{\r\n"
    "  draw_box(5);\r\n"
    "  draw_box(6);\r\n"
    "}\r\n";
// draw_box [1] is defined at MAIN.CPP:6 and referred to from start [2] (MAIN.CPP:1), from
// paint [3] (OTHER.CPP:3) and from the class Canvas [4] (OTHER.CPP:4), in this order; lonely
// [5] has no references.
const char kProject[] =
    "V2.50\r\n"
    "O\tF\t1\t0\t0\t0\tdraw_box\tMAIN.CPP\t6\r\n"
    "O\tF\t2\t0\t0\t0\tstart\tMAIN.CPP\t1\r\n"
    "O\tF\t3\t0\t0\t0\tpaint\tOTHER.CPP\t1\r\n"
    "O\tC\t4\t0\t0\t0\tCanvas\tOTHER.CPP\t4\r\n"
    "O\tD\t5\t0\t0\t0\tlonely\tMAIN.CPP\t2\r\n"
    "R\t1\t2\tMAIN.CPP\t1\t1\r\n"
    "R\t1\t3\tOTHER.CPP\t3\t1\r\n"
    "R\t1\t4\tOTHER.CPP\t4\t1\r\n";

class BrowserSession {
 public:
  // The program on MAIN.CPP with both browser settings on, `library` as BrowserDLL and,
  // when `with_project`, APP.PVX as the project.
  // With `launch_only` it returns once the process runs (start-up may still wait for a box).
  bool start(const char* library, bool with_project, const char* main_source = kMainSource,
             bool launch_only = false) {
    std::string ini_text = "[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\nBrowserSupportDef=yes\r\n"
                           "BrowserSupportRef=yes\r\nBrowserDLL=" + std::string(library) + "\r\n";
    if (with_project) ini_text += "Project=" + gui::narrow(project()) + "\r\n";
    if (!gui::write_file(ini(), ini_text) || !gui::write_file(main_file(), main_source) ||
        !gui::write_file(dir_.at(L"OTHER.CPP"), kOtherSource) || !gui::write_file(project(), kProject))
      return false;
    const std::wstring arguments = L"-i=\"" + ini() + L"\" \"" + main_file() + L"\"";
    return launch_only ? program_.launch(arguments, dir_.path()) : program_.start(arguments, dir_.path());
  }
  ~BrowserSession() {
    if (!program_.running()) return;
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }

  Program& program() { return program_; }
  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  std::wstring project() const { return dir_.at(L"APP.PVX"); }
  std::wstring main_file() const { return dir_.at(L"MAIN.CPP"); }
  HWND diagram() const { return program_.active_diagram_window(); }
  std::wstring title() const { return gui::window_text(diagram()); }
  std::wstring frame_title() const { return gui::window_text(program_.frame()); }
  // The first construct of the top body selected afresh, its caret before its first
  // character.
  void select_first() {
    program_.press_key(VK_ESCAPE);
    navigate(NAV_SEGMENT_FIRST);
  }
  void navigate(unsigned id) {
    SendMessageTimeoutW(diagram(), WM_COMMAND, MAKEWPARAM(id, 1), 0, SMTO_NORMAL, 10000, nullptr);
    program_.idle();
  }
  // A dialog of the program whose title holds `title`, once it is there.
  HWND dialog(const wchar_t* title) const { return program_.wait_window(L"#32770", title, 10000); }

 private:
  TempFolder dir_{L"zent browser "};
  Program program_;
};

// Ctrl pressed or released through the system's input queue, as a user holds it.
void ctrl_key(bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = VK_CONTROL;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_CONTROL, 0));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

// The row of list `list_id` whose text holds `part`, selected as a click selects it (the
// dialog is told); false when no row holds it.
bool select_row(HWND dialog, const char* part, int list_id = IDC_BROWSE_LIST) {
  HWND list = GetDlgItem(dialog, list_id);
  const std::vector<std::string> lines = gui::list_box_lines(list);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(part) == std::string::npos) continue;
    SendMessageTimeoutW(list, LB_SETCURSEL, i, 0, SMTO_NORMAL, 5000, nullptr);
    SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(list_id, LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(list), SMTO_NORMAL, 5000, nullptr);
    return true;
  }
  return false;
}

RECT client_rect_of(HWND dialog, int id) {
  RECT rect = {};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool holds(const std::wstring& text, const std::wstring& part) {
  std::wstring a = text, b = part;
  std::transform(a.begin(), a.end(), a.begin(), ::towupper);
  std::transform(b.begin(), b.end(), b.begin(), ::towupper);
  return a.find(b) != std::wstring::npos;
}

// --- One program on the fixture project -------------------------------------------------------

class BrowserProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new BrowserSession;
    started_ = session_->start("ZENT-PV.DLL", true);
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(started_) << "the program did not start"; }
  BrowserSession& s() { return *session_; }

  static BrowserSession* session_;
  static bool started_;
};

BrowserSession* BrowserProgram::session_ = nullptr;
bool BrowserProgram::started_ = false;

TEST_F(BrowserProgram, DefinitionWithOneHitInTheOpenFileGoesToItsLineWithoutAList) {
  s().select_first();
  const std::wstring top = s().title();
  ASSERT_TRUE(s().program().item_enabled(CMD_VIEW_DEFINITION)) << "the caret stands on draw_box";
  EXPECT_TRUE(s().program().item_enabled(CMD_PROJECT));
  ASSERT_TRUE(s().program().send_command(CMD_VIEW_DEFINITION));
  s().program().idle();
  EXPECT_TRUE(s().program().open_boxes().empty()) << "one result opens without a list";
  // Line 6 lies in draw_box's body: the window shows that segment now.
  EXPECT_NE(s().title(), top);
  EXPECT_TRUE(holds(s().frame_title(), L"MAIN.CPP"));
  gui::expect_screenshot(s().program().frame(), L"browser_definition_line");
  s().program().send_command(CMD_VIEW_TOP);
}

// Last of the suite: it opens the other file.
TEST_F(BrowserProgram, ReferencesListSortedGrowsOnlyTheListAndOkOpensTheChosenFile) {
  s().select_first();
  s().program().post_command(CMD_VIEW_REFERENCES);
  HWND dialog = s().dialog(L"References");
  ASSERT_NE(dialog, nullptr);
  HWND list = GetDlgItem(dialog, IDC_BROWSE_LIST);
  const std::vector<std::string> lines = gui::list_box_lines(list);
  ASSERT_EQ(lines.size(), 3u);
  // The library gives start, paint, Canvas; the list shows them by their text, each with
  // its kind, its file shortened to the column and its line.
  EXPECT_EQ(lines[0].substr(0, 6), "Class\t");
  EXPECT_NE(lines[0].find("\tline: 4"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].substr(0, 11), "Subroutine\t");
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) < 0;
  }));
  gui::expect_screenshot(dialog, L"browser_references_list");

  // The system menu offers Size; no row is selected and OK is gray, and OK sent anyway
  // does nothing.
  const std::vector<gui::MenuItem> menu = s().program().system_menu(dialog);
  EXPECT_NE(gui::find_item(menu, SC_SIZE), nullptr);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
  SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0, SMTO_NORMAL, 5000, nullptr);
  EXPECT_TRUE(IsWindow(dialog));

  // A taller dialog: the list alone grows by as much, the buttons stay where they were.
  RECT window = {};
  GetWindowRect(dialog, &window);
  const RECT list_before = client_rect_of(dialog, IDC_BROWSE_LIST);
  const RECT ok_before = client_rect_of(dialog, IDOK);
  const RECT cancel_before = client_rect_of(dialog, IDCANCEL);
  const int width = window.right - window.left;
  SetWindowPos(dialog, nullptr, 0, 0, width, window.bottom - window.top + 120,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s().program().idle();
  GetWindowRect(dialog, &window);
  EXPECT_EQ(window.right - window.left, width);
  const RECT list_after = client_rect_of(dialog, IDC_BROWSE_LIST);
  EXPECT_EQ(list_after.top, list_before.top);
  EXPECT_EQ(list_after.left, list_before.left);
  EXPECT_EQ(list_after.right, list_before.right);
  EXPECT_EQ(list_after.bottom - list_before.bottom, 120);
  EXPECT_EQ(client_rect_of(dialog, IDOK).top, ok_before.top);
  EXPECT_EQ(client_rect_of(dialog, IDCANCEL).bottom, cancel_before.bottom);
  gui::expect_screenshot(dialog, L"browser_references_taller");

  // The row of OTHER.CPP chosen, as a click selects it; OK opens that file at line 3.
  ASSERT_TRUE(select_row(dialog, "OTHER.CPP\tline: 3")) << lines[1] << " / " << lines[2];
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
  gui::press_button(dialog, IDOK);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000));
  s().program().idle();
  EXPECT_TRUE(s().program().open_boxes().empty());
  EXPECT_TRUE(holds(s().frame_title(), L"OTHER.CPP")) << gui::narrow(s().frame_title());
  // Line 3 lies in paint's body: the window shows paint's segment.
  EXPECT_TRUE(holds(s().title(), L"paint")) << gui::narrow(s().title());
  gui::expect_screenshot(s().program().frame(), L"browser_references_opened");
}

// --- Without a project ------------------------------------------------------------------------

TEST(BrowserWithoutProject, TheProjectDialogComesWhoseCancelDoesNothingAndProjectKeepsTheChoice) {
  BrowserSession s;
  ASSERT_TRUE(s.start("ZENT-PV.DLL", false));
  s.select_first();
  const std::wstring top = s.title();
  s.program().post_command(CMD_VIEW_DEFINITION);
  HWND open = s.dialog(L"ProVista project");
  ASSERT_NE(open, nullptr);
  gui::expect_screenshot(open, L"browser_project_dialog");
  gui::press_button(open, IDCANCEL);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(open); }, 10000));
  s.program().idle();
  EXPECT_TRUE(s.program().open_boxes().empty());
  EXPECT_EQ(s.title(), top);

  // Options > Project...: the chosen project is the one worked with from now on.
  s.program().post_command(CMD_PROJECT);
  open = s.dialog(L"ProVista project");
  ASSERT_NE(open, nullptr);
  // The library's open dialog is the explorer form: its file name is a combo box.
  gui::set_control_text(open, GetDlgItem(open, kFileNameCombo) ? kFileNameCombo : gui::kFileNameEdit, s.project());
  gui::press_button(open, IDOK);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(open); }, 10000));
  s.program().idle();
  // The project now answers: draw_box's definition is found in the open file.
  s.select_first();
  ASSERT_TRUE(s.program().send_command(CMD_VIEW_DEFINITION));
  s.program().idle();
  EXPECT_TRUE(s.program().open_boxes().empty());
  EXPECT_NE(s.title(), top);
  // The choice changed the settings: the end asks to save them, and they keep the project.
  s.program().press_key(VK_ESCAPE);
  s.program().post_command(CMD_EXIT);
  HWND question = s.program().wait_box(L"Save settings?");
  ASSERT_NE(question, nullptr);
  PostMessageW(question, WM_COMMAND, IDYES, 0);
  DWORD code = 99;
  HWND what = s.dialog(L"Save settings");
  ASSERT_NE(what, nullptr);
  gui::press_button(what, IDOK);
  ASSERT_TRUE(s.program().wait_exit(20000, &code));
  EXPECT_TRUE(holds(gui::widen(gui::profile_value(s.ini(), "Settings", "Project")), s.project()))
      << gui::profile_value(s.ini(), "Settings", "Project");
}

// A file that begins with lonely, which nothing refers to.
TEST(BrowserNoHit, ANameWithoutReferencesGivesItsMessage) {
  BrowserSession s;
  ASSERT_TRUE(s.start("ZENT-PV.DLL", true, "lonely = 0;\r\n"));
  s.select_first();
  ASSERT_TRUE(s.program().item_enabled(CMD_VIEW_REFERENCES)) << "the caret stands on lonely";
  s.program().post_command(CMD_VIEW_REFERENCES);
  HWND box = s.program().wait_box(L"No references found for 'lonely'.");
  ASSERT_NE(box, nullptr);
  gui::expect_screenshot(box, L"browser_no_references");
  EXPECT_TRUE(s.program().answer(box, IDOK));
  EXPECT_TRUE(s.program().open_boxes().empty());
}

// A toolbar button or an add-in may send Definition while its item is gray: a caret on a
// number asks the library nothing (it would answer that nothing was found).
TEST(BrowserUnfitWord, ACommandSentWhileTheItemIsGrayAsksTheLibraryNothing) {
  BrowserSession s;
  ASSERT_TRUE(s.start("ZENT-PV.DLL", true, "9;\r\nlonely = 0;\r\n"));
  s.select_first();
  const std::wstring title = s.title();
  ASSERT_FALSE(s.program().item_enabled(CMD_VIEW_DEFINITION)) << "the caret stands on 9";
  for (unsigned command : {CMD_VIEW_DEFINITION, CMD_VIEW_REFERENCES}) {
    s.program().post_command(command);
    Sleep(1000);
    s.program().idle();
    for (HWND box : s.program().open_boxes())
      ADD_FAILURE() << command << " reached the library: " << gui::narrow(gui::box_text(box));
    EXPECT_EQ(s.title(), title);
  }
}

// References of a name with two definitions: the library first asks which one is meant;
// the one chosen has a single reference, which opens at once without the list.
TEST(BrowserAmbiguousName, ReferencesFirstAskWhichDefinitionThenOpenTheOnlyReference) {
  BrowserSession s;
  ASSERT_TRUE(s.start("ZENT-PV.DLL", true, "paint();\r\n"));
  // paint [10] and Window::paint [11]; start refers to the first, helper to the second.
  ASSERT_TRUE(gui::write_file(s.project(),
                              "V2.50\r\n"
                              "O\tF\t10\t0\t0\t0\tpaint\tOTHER.CPP\t1\r\n"
                              "O\tF\t11\t0\t0\t0\tWindow::paint\tOTHER.CPP\t4\r\n"
                              "O\tF\t2\t0\t0\t0\tstart\tMAIN.CPP\t1\r\n"
                              "O\tF\t3\t0\t0\t0\thelper\tOTHER.CPP\t2\r\n"
                              "R\t10\t2\tMAIN.CPP\t1\t1\r\n"
                              "R\t11\t3\tOTHER.CPP\t3\t1\r\n"));
  s.select_first();
  s.program().post_command(CMD_VIEW_REFERENCES);
  HWND choice = s.dialog(L"ProVista definition");
  ASSERT_NE(choice, nullptr);
  const std::vector<std::string> lines = gui::list_box_lines(GetDlgItem(choice, kDefinitionChoiceList));
  ASSERT_EQ(lines.size(), 2u);
  gui::expect_screenshot(choice, L"browser_ambiguous_choice");
  ASSERT_TRUE(select_row(choice, "line: 4", kDefinitionChoiceList)) << lines[0] << " / " << lines[1];
  gui::press_button(choice, IDOK);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(choice); }, 10000));
  s.program().idle();
  EXPECT_TRUE(s.program().open_boxes().empty()) << "one reference opens without the list";
  EXPECT_TRUE(holds(s.frame_title(), L"OTHER.CPP")) << gui::narrow(s.frame_title());
  EXPECT_TRUE(holds(s.title(), L"paint")) << gui::narrow(s.title());
}

// With Ctrl held at the command, the chosen result in another file opens in a second
// instance of the program at its line (its path, which holds blanks, stays one word), and
// this one keeps its document.
TEST(BrowserSecondInstance, CtrlAtTheCommandOpensTheOtherFileInASecondInstance) {
  BrowserSession s;
  ASSERT_TRUE(s.start("ZENT-PV.DLL", true));
  s.select_first();
  SetForegroundWindow(s.program().frame());
  ctrl_key(false);
  s.program().idle();
  s.program().post_command(CMD_VIEW_REFERENCES);
  HWND dialog = s.dialog(L"References");
  ctrl_key(true);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(select_row(dialog, "OTHER.CPP\tline: 3"));
  gui::press_button(dialog, IDOK);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000));
  HWND second = gui::other_frame_showing(L"OTHER.CPP", s.program().process_id(), 30000);
  ASSERT_NE(second, nullptr) << "no second instance shows OTHER.CPP";
  s.program().idle();
  EXPECT_TRUE(holds(s.frame_title(), L"MAIN.CPP")) << gui::narrow(s.frame_title());
  // The second instance went to line 3, in paint's body.
  EXPECT_TRUE(gui::wait_until([&] { return holds(gui::window_text(second), L"paint"); }, 10000))
      << gui::narrow(gui::window_text(second));
  gui::expect_screenshot(GetDesktopWindow(), L"browser_second_instance");
  gui::end_process_of(second);
}

// --- Libraries that cannot be bound -------------------------------------------------------------

TEST(BrowserLibraryBinding, OnlyALoadableLibraryWithAllSevenEntryPointsEnablesTheCommands) {
  struct Case {
    const char* library;
    bool bound;
    const wchar_t* message;  // shown at the end of start-up (null: none)
  } cases[] = {{"zent-pv-missing.dll", false, nullptr},
               {"no-such-browser.dll", false, L"no-such-browser.dll not found"},
               {"ZENT-PV.DLL", true, nullptr}};
  for (const Case& c : cases) {
    BrowserSession s;
    ASSERT_TRUE(s.start(c.library, true, kMainSource, c.message != nullptr)) << c.library;
    if (c.message) {
      HWND box = s.program().wait_box(c.message, 30000);
      ASSERT_NE(box, nullptr) << c.library;
      gui::expect_screenshot(box, L"browser_library_not_found");
      ASSERT_TRUE(s.program().answer(box, IDOK));
      ASSERT_TRUE(gui::wait_until([&] { return IsWindowEnabled(s.program().frame()) != FALSE; }, 10000));
      s.program().idle();
    }
    s.select_first();
    for (unsigned id : {CMD_VIEW_DEFINITION, CMD_VIEW_REFERENCES, CMD_PROJECT}) {
      const UINT state = s.program().menu_state(id);
      ASSERT_NE(state, 0xFFFFFFFFu) << c.library << " " << id;
      EXPECT_EQ((state & MF_GRAYED) == 0, c.bound) << c.library << " " << id;
    }
    if (!c.bound && !c.message) {
      // Sent anyway (as a toolbar or an add-in could), the commands do nothing.
      ASSERT_TRUE(s.program().send_command(CMD_VIEW_DEFINITION));
      EXPECT_TRUE(s.program().open_boxes().empty());
      gui::expect_screenshot(s.program().frame(), L"browser_missing_entry");
    }
  }
}

}  // namespace
}  // namespace zent
