// The Print dialog in the real program on the test printer: Ctrl+P opens it narrow, Preview
// widens it to the list of segments that need several pages, where a segment three pages
// wide is listed as "3 x 1  " under "too wide"; View opens that segment and prints nothing;
// Ok follows the number fields in use; Cancel after toggling the page header keeps the
// stored setting; with screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/diagram_fixture_win.h"
#include "app/tests/gui_support.h"
#include "app/tests/print_output.h"
#include "editor/resources/print_dialog_ids.h"
#include "render/tests/screen_capture_win.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

// A statement line wide enough for three printer pages across and less than four.
constexpr int kWideTerms = 10;
// Statements that make the top segment several pages high.
constexpr int kTallStatements = 60;

// top { 1 "Wide" { one long statement }, 2 "Small" { x = 1; }, kTallStatements statements }:
// the top is a page wide and several pages high.
bool write_wide_diagram(const std::wstring& path) {
  std::string line = "total = 0";
  for (int i = 0; i < kWideTerms; ++i) line += " + term" + std::to_string(1000 + i);
  line += ";";
  Construct* wide = gui::titled_segment("Wide", new_statement(line.c_str()));
  Construct* small = gui::titled_segment("Small", new_statement("x = 1;"));
  if (!wide || !small) {
    free_construct_list(nullptr, wide);
    free_construct_list(nullptr, small);
    return false;
  }
  wide->next = small;
  Construct* last = small;
  for (int i = 0; i < kTallStatements && last; ++i)
    last = last->next = new_statement(("step" + std::to_string(i) + "();").c_str());
  Construct* top = last ? wrap_in_segment(wide, true) : nullptr;
  if (!top) free_construct_list(nullptr, wide);
  return gui::write_diagram_fixture(path, top);
}

class PrintDialogSession {
 public:
  // The program on the wide diagram; `settings` go into [Settings] after the usual keys.
  bool start(const char* settings = "LevellistType=0\r\nPrtArea=4\r\n") {
    const std::wstring ini = dir_.at(L"ZENT.INI");
    gui::write_file(ini, std::string("[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\n"
                                     "PrtPageHeader=yes\r\nPrtStartPageNum=1\r\nPrtFitIntoPage=no\r\n"
                                     "PrtPreviewList=0\r\nPrtSaveSpace=yes\r\n") +
                             settings);
    const std::wstring path = dir_.at(L"WIDE.JAV");
    if (!write_wide_diagram(path)) return false;
    return program_.start(L"-i=\"" + ini + L"\" \"" + path + L"\"", dir_.path());
  }
  ~PrintDialogSession() {
    if (!program_.running()) return;
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }
  Program& program() { return program_; }

  // Ctrl+P in the frame, and the dialog it opens.
  HWND open_dialog() {
    SetForegroundWindow(program_.frame());
    program_.idle();
    program_.press_key('P', {VK_CONTROL});
    HWND dialog = program_.wait_window(L"#32770", L"Print", 10000);
    if (dialog) {
      program_.idle();
      return dialog;
    }
    // What came instead (a message of the printer, say) tells why.
    for (HWND box : program_.open_boxes())
      ADD_FAILURE() << "instead of the Print dialog: \"" << gui::narrow(gui::window_text(box)) << "\" "
                    << gui::narrow(gui::box_text(box));
    return nullptr;
  }
  // A click on a button of the dialog as the dialog manager reports it.
  void click(HWND dialog, int id) {
    SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)), SMTO_NORMAL, 20000, nullptr);
    program_.idle();
  }
  // Types a field's new text as a paste would: the field tells the dialog it changed.
  void set_field(HWND dialog, int id, const wchar_t* text) {
    SendMessageTimeoutW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                        10000, nullptr);
    program_.idle();
  }
  // Widens the dialog with Preview and waits for the list to fill; its list, null when it
  // stayed empty.
  HWND open_preview_list(HWND dialog) {
    click(dialog, IDC_PRINT_PREVIEW);
    HWND list = GetDlgItem(dialog, IDC_PRINT_LIST);
    // The list fills when the filter's posted change arrives.
    if (!gui::wait_until([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) > 0; }, 20000)) return nullptr;
    return list;
  }
  // Selects a row of the preview list as a click does: the dialog hears of the change.
  void select_listed_row(HWND dialog, int row) {
    HWND list = GetDlgItem(dialog, IDC_PRINT_LIST);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRINT_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list),
                        SMTO_NORMAL, 10000, nullptr);
    program_.idle();
  }
  // Closes the dialog with a button; false when it stays.
  bool close_with(HWND dialog, int id) {
    gui::press_button(dialog, id);
    const bool gone = gui::wait_until([&] { return !IsWindow(dialog); }, 10000);
    program_.idle();
    return gone;
  }
  std::string diagram_title() const { return gui::narrow(gui::window_text(program_.active_diagram_window())); }
  // The Structure list's window (a dialog of the program with list 161 and combo 141 but no
  // Print dialog controls), shown or not; null when there is none.
  HWND structure_list() const {
    for (HWND w : gui::process_windows(program_.process_id(), L"#32770"))
      if (GetDlgItem(w, 161) && !GetDlgItem(w, IDC_PRINT_WIDE_MARKER)) return w;
    return nullptr;
  }

 private:
  TempFolder dir_{L"zent-printdlg-"};
  Program program_;
};


// The text of the combo box's selected item ("" without one).
std::string combo_selection(HWND combo) {
  const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (at == CB_ERR) return std::string();
  wchar_t text[100] = L"";
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  return gui::narrow(text);
}

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
bool visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
bool checked(HWND dialog, int id) {
  return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
int width_of(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r.right - r.left;
}

class PrintDialogProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new PrintDialogSession;
    started_ = session_->start();
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(started_) << "the program did not start"; }
  void TearDown() override {
    // A dialog a failed case left open goes, so that the next case opens its own.
    for (HWND box : s().program().open_boxes()) s().close_with(box, IDCANCEL);
  }
  PrintDialogSession& s() { return *session_; }

  static PrintDialogSession* session_;
  static bool started_;
};
PrintDialogSession* PrintDialogProgram::session_ = nullptr;
bool PrintDialogProgram::started_ = false;

TEST_F(PrintDialogProgram, PreviewListsTheWideSegmentAndViewOpensItWithoutPrinting) {
  if (!gui::expect_test_printer("PrintDialogProgram.PreviewListsTheWideSegmentAndViewOpensItWithoutPrinting"))
    return;
  const std::vector<std::wstring> jobs_before = gui::print_job_files();
  const std::string top_title = s().diagram_title();
  HWND dialog = s().open_dialog();
  ASSERT_NE(dialog, nullptr) << "Ctrl+P opened no Print dialog";

  // Narrow: the preview controls lie beyond its right edge and are hidden.
  RECT narrow{}, marker{};
  GetWindowRect(dialog, &narrow);
  GetWindowRect(GetDlgItem(dialog, IDC_PRINT_WIDE_MARKER), &marker);
  EXPECT_GT(marker.right, narrow.right);
  EXPECT_FALSE(visible(dialog, IDC_PRINT_LIST));
  EXPECT_FALSE(visible(dialog, IDC_PRINT_VIEW));
  EXPECT_TRUE(checked(dialog, IDC_PRINT_AREA_DIAGRAM));
  EXPECT_TRUE(checked(dialog, IDC_PRINT_LOWER_SEGMENTS)) << "the entire diagram prints its lower segments";
  EXPECT_FALSE(enabled(dialog, IDC_PRINT_AREA_SELECTED)) << "nothing is selected";
  gui::expect_screenshot(dialog, L"print_dialog_narrow");

  HWND list = s().open_preview_list(dialog);
  ASSERT_NE(list, nullptr) << "the preview list stayed empty";
  RECT wide{};
  GetWindowRect(dialog, &wide);
  EXPECT_EQ(wide.left, narrow.left);
  EXPECT_EQ(wide.bottom - wide.top, narrow.bottom - narrow.top);
  EXPECT_GE(wide.right, marker.right) << "the wide dialog reaches marker 104";
  EXPECT_GT(width_of(dialog), (narrow.right - narrow.left) * 3 / 2);
  EXPECT_TRUE(visible(dialog, IDC_PRINT_LIST));
  EXPECT_FALSE(enabled(dialog, IDC_PRINT_PREVIEW));
  EXPECT_EQ(combo_selection(GetDlgItem(dialog, IDC_PRINT_FILTER)), "too wide");
  EXPECT_EQ(gui::list_box_lines(list), (std::vector<std::string>{"3 x 1  1 Wide"}));
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), 7) << "the prefix's length";
  EXPECT_TRUE(visible(dialog, IDC_PRINT_VIEW));
  EXPECT_FALSE(enabled(dialog, IDC_PRINT_VIEW)) << "no row is selected yet";
  gui::expect_screenshot(dialog, L"print_dialog_preview");

  // Selecting the row enables View, which shows the segment and ends the dialog.
  s().select_listed_row(dialog, 0);
  EXPECT_TRUE(enabled(dialog, IDC_PRINT_VIEW));
  ASSERT_TRUE(s().close_with(dialog, IDC_PRINT_VIEW)) << "View left the dialog open";
  EXPECT_TRUE(gui::contains(s().diagram_title(), "1:Wide")) << "View shows the listed segment: " << s().diagram_title();
  gui::expect_screenshot(s().program().frame(), L"print_dialog_viewed_segment");
  // Nothing reaches the printer.
  Sleep(1500);
  EXPECT_EQ(gui::print_job_files(), jobs_before) << "View printed a job";
  // Back at the top for the next case.
  s().program().press_key(VK_HOME, {VK_MENU});
  s().program().idle();
  EXPECT_EQ(s().diagram_title(), top_title);
}

TEST_F(PrintDialogProgram, OkFollowsOnlyTheNumberFieldsInUse) {
  HWND dialog = s().open_dialog();
  ASSERT_NE(dialog, nullptr) << "Ctrl+P opened no Print dialog";
  ASSERT_TRUE(checked(dialog, IDC_PRINT_PAGE_HEADER));
  ASSERT_TRUE(enabled(dialog, IDOK));
  struct Step {
    int field;
    const wchar_t* text;
    bool ok;
  } steps[] = {
      {IDC_PRINT_START_PAGE, L"0", false},
      {IDC_PRINT_START_PAGE, L"3", true},
      {IDC_PRINT_MAX_DEPTH, L"0", false},
      {IDC_PRINT_MAX_DEPTH, L"", true},  // unlimited
      {IDC_PRINT_MAX_DEPTH, L"2", true},
  };
  for (const Step& step : steps) {
    s().set_field(dialog, step.field, step.text);
    EXPECT_EQ(enabled(dialog, IDOK), step.ok) << step.field << " = \"" << gui::narrow(step.text) << '"';
  }
  // An invalid start page stops counting once page headers are off.
  s().set_field(dialog, IDC_PRINT_START_PAGE, L"0");
  EXPECT_FALSE(enabled(dialog, IDOK));
  // Ok reached anyway (Enter) refuses the field: the dialog stays, the field has the focus
  // with its whole text selected.
  s().click(dialog, IDOK);
  ASSERT_TRUE(IsWindow(dialog)) << "Ok with an invalid start page closed the dialog";
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &thread));
  EXPECT_EQ(thread.hwndFocus, GetDlgItem(dialog, IDC_PRINT_START_PAGE));
  DWORD from = 1, to = 0;
  SendMessageW(GetDlgItem(dialog, IDC_PRINT_START_PAGE), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
               reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 1u);
  s().click(dialog, IDC_PRINT_PAGE_HEADER);
  EXPECT_FALSE(enabled(dialog, IDC_PRINT_START_PAGE));
  EXPECT_TRUE(enabled(dialog, IDOK)) << "the disabled start page does not count";
  s().click(dialog, IDC_PRINT_PAGE_HEADER);
  EXPECT_FALSE(enabled(dialog, IDOK)) << "checked again, the start page counts again";
  // The structure list disables the lower segments and with them the depth.
  s().set_field(dialog, IDC_PRINT_START_PAGE, L"1");
  s().set_field(dialog, IDC_PRINT_MAX_DEPTH, L"0");
  EXPECT_FALSE(enabled(dialog, IDOK));
  s().click(dialog, IDC_PRINT_AREA_LIST);
  EXPECT_FALSE(enabled(dialog, IDC_PRINT_LOWER_SEGMENTS));
  EXPECT_FALSE(enabled(dialog, IDC_PRINT_PREVIEW));
  EXPECT_TRUE(enabled(dialog, IDOK));
  gui::expect_screenshot(dialog, L"print_dialog_structure_list_area");
  EXPECT_TRUE(s().close_with(dialog, IDCANCEL));
}

TEST_F(PrintDialogProgram, CancelAfterTogglingThePageHeaderKeepsTheStoredSetting) {
  const std::vector<std::wstring> jobs_before = gui::print_job_files();
  HWND dialog = s().open_dialog();
  ASSERT_NE(dialog, nullptr) << "Ctrl+P opened no Print dialog";
  const bool header = checked(dialog, IDC_PRINT_PAGE_HEADER);
  s().click(dialog, IDC_PRINT_PAGE_HEADER);
  EXPECT_NE(checked(dialog, IDC_PRINT_PAGE_HEADER), header);
  EXPECT_NE(enabled(dialog, IDC_PRINT_START_PAGE), header) << "the start page follows the check box";
  s().click(dialog, IDC_PRINT_SAVE_SPACE);
  ASSERT_TRUE(s().close_with(dialog, IDCANCEL));

  dialog = s().open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(checked(dialog, IDC_PRINT_PAGE_HEADER), header) << "Cancel kept the page header setting";
  EXPECT_TRUE(checked(dialog, IDC_PRINT_SAVE_SPACE)) << "Cancel kept save space";
  EXPECT_TRUE(s().close_with(dialog, IDCANCEL));
  EXPECT_EQ(gui::print_job_files(), jobs_before) << "Cancel printed a job";
}

// The Page preview follows the check box while the dialog is open, and shows the stored
// setting again after Cancel.
TEST_F(PrintDialogProgram, CancelRepaintsThePagePreviewWithTheStoredHeader) {
  Program& p = s().program();
  const std::wstring frame_title = gui::window_text(p.frame());
  p.post_command(7505);
  p.idle();
  HWND preview = nullptr;
  ASSERT_TRUE(gui::wait_until(
      [&] {
        for (HWND w : p.open_boxes())
          if (IsWindowVisible(w) && gui::window_text(w) == frame_title) preview = w;
        return preview != nullptr;
      },
      10000))
      << "the Page preview did not open";
  SetWindowPos(preview, nullptr, 20, 20, 360, 480, SWP_NOZORDER | SWP_NOACTIVATE);
  p.idle();
  ScreenPicture stored, toggled, cancelled;
  ASSERT_TRUE(capture_window(preview, &stored));

  HWND dialog = s().open_dialog();
  ASSERT_NE(dialog, nullptr) << "Ctrl+P opened no Print dialog";
  // Out of the preview's way.
  SetWindowPos(dialog, nullptr, 600, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  s().click(dialog, IDC_PRINT_PAGE_HEADER);
  ASSERT_TRUE(capture_window(preview, &toggled));
  EXPECT_NE(toggled.bgr, stored.bgr) << "the preview shows the pages without headers";
  gui::expect_screenshot(preview, L"print_dialog_preview_header_toggled");
  ASSERT_TRUE(s().close_with(dialog, IDCANCEL));
  ASSERT_TRUE(capture_window(preview, &cancelled));
  EXPECT_EQ(cancelled.bgr, stored.bgr) << "after Cancel the preview shows the stored header again";
  p.post_command(7505);
  p.idle();
}

// The stored area is the Structure list, which lists classes here: the diagram has none.
TEST(PrintDialogEmptyClassList, TheListAreaIsDisabledAndTheListMadeForTheDialogGoesWithIt) {
  PrintDialogSession s;
  ASSERT_TRUE(s.start("LevellistType=1\r\nPrtArea=6\r\n")) << "the program did not start";
  ASSERT_EQ(s.structure_list(), nullptr) << "no Structure list before the dialog";
  HWND dialog = s.open_dialog();
  ASSERT_NE(dialog, nullptr) << "Ctrl+P opened no Print dialog";
  EXPECT_FALSE(enabled(dialog, IDC_PRINT_AREA_LIST)) << "the empty list cannot be printed";
  EXPECT_FALSE(checked(dialog, IDC_PRINT_AREA_LIST));
  EXPECT_TRUE(checked(dialog, IDC_PRINT_AREA_DIAGRAM)) << "the entire diagram instead";
  HWND hidden = s.structure_list();
  ASSERT_NE(hidden, nullptr) << "the dialog asks a Structure list for its rows";
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_EQ(s.program().menu_state(7510) & MF_CHECKED, 0u) << "the user did not open it";
  gui::expect_screenshot(dialog, L"print_dialog_empty_class_list");
  ASSERT_TRUE(s.close_with(dialog, IDCANCEL));
  EXPECT_TRUE(gui::wait_until([&] { return s.structure_list() == nullptr; }, 5000))
      << "the hidden Structure list stayed after Cancel";
}

// Leaving through View, which shows a listed segment, closes the list made for the dialog
// as Cancel does, and the Structure list command stays unchecked.
TEST(PrintDialogEmptyClassList, ViewClosesTheListMadeForTheDialogToo) {
  if (!gui::expect_test_printer("PrintDialogEmptyClassList.ViewClosesTheListMadeForTheDialogToo")) return;
  PrintDialogSession s;
  ASSERT_TRUE(s.start("LevellistType=1\r\nPrtArea=4\r\n")) << "the program did not start";
  const std::vector<std::wstring> jobs_before = gui::print_job_files();
  HWND dialog = s.open_dialog();
  ASSERT_NE(dialog, nullptr) << "Ctrl+P opened no Print dialog";
  HWND hidden = s.structure_list();
  ASSERT_NE(hidden, nullptr) << "the dialog asks a Structure list for its rows";
  EXPECT_FALSE(IsWindowVisible(hidden));
  HWND list = s.open_preview_list(dialog);
  ASSERT_NE(list, nullptr) << "the preview list stayed empty";
  EXPECT_EQ(gui::list_box_lines(list), (std::vector<std::string>{"3 x 1  1 Wide"}));
  s.select_listed_row(dialog, 0);
  ASSERT_TRUE(enabled(dialog, IDC_PRINT_VIEW));
  ASSERT_TRUE(s.close_with(dialog, IDC_PRINT_VIEW)) << "View left the dialog open";
  EXPECT_TRUE(gui::contains(s.diagram_title(), "1:Wide")) << "View shows the listed segment: " << s.diagram_title();
  EXPECT_TRUE(gui::wait_until([&] { return s.structure_list() == nullptr; }, 5000))
      << "the hidden Structure list stayed after View";
  EXPECT_EQ(s.program().menu_state(7510) & MF_CHECKED, 0u);
  gui::expect_screenshot(s.program().frame(), L"print_dialog_view_closes_hidden_list");
  Sleep(1500);
  EXPECT_EQ(gui::print_job_files(), jobs_before) << "View printed a job";
}

}  // namespace
}  // namespace zent
