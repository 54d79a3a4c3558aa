// Printing diagrams in the real program on the test printer: the whole diagram in landscape
// with page headers and save space, the segment too wide for a page fitted into one page,
// and a print job held open by PrintDelay that a second Print command and the status timer
// cannot enter; the job's pages are rendered as PNG files and the progress dialog is shot.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/tests/diagram_fixture_win.h"
#include "app/tests/gui_support.h"
#include "app/tests/print_output.h"
#include "editor/resources/print_dialog_ids.h"
#include "editor/resources/print_progress_ids.h"
#include "render/printer.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned kPrintCommand = 2225;
constexpr unsigned kSaveCommand = 2210;
constexpr char kPrinter[] = "ZentPS2";
// Terms of the statement that makes segment "Wide" wider than a landscape page. How many pages
// across it takes depends on the font the printer gives the program, so the tests take that
// count from the Print dialog's preview.
constexpr int kWideTerms = 15;

std::string wide_statement() {
  std::string line = "sum = 0";
  for (int i = 0; i < kWideTerms; ++i) line += " + value" + std::to_string(2000 + i);
  return line + ";";
}

// top { "Wide" { one long statement }, "Low" { y = 2; "Lower" { z = 3; } } }
bool write_fixture(const std::wstring& path) {
  Construct* wide = gui::titled_segment("Wide", new_statement(wide_statement().c_str()));
  Construct* lower = gui::titled_segment("Lower", new_statement("z = 3;"));
  Construct* low_body = new_statement("y = 2;");
  if (!wide || !lower || !low_body) return false;
  low_body->next = lower;
  Construct* low = gui::titled_segment("Low", low_body);
  if (!low) return false;
  wide->next = low;
  return gui::write_diagram_fixture(path, wrap_in_segment(wide, true));
}

// The settings text that chooses the second test printer in landscape, as printer set-up
// stores it; empty when the printer does not know its settings.
std::string landscape_settings() {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<char*>(kPrinter), &printer, nullptr)) return "";
  const LONG size = DocumentPropertiesA(nullptr, printer, const_cast<char*>(kPrinter), nullptr, nullptr, 0);
  std::vector<std::uint8_t> block(size > 0 ? static_cast<std::size_t>(size) : 0);
  bool ok = size > 0 && DocumentPropertiesA(nullptr, printer, const_cast<char*>(kPrinter),
                                            reinterpret_cast<DEVMODEA*>(block.data()), nullptr,
                                            DM_OUT_BUFFER) == IDOK;
  ClosePrinter(printer);
  if (!ok) return "";
  auto* mode = reinterpret_cast<DEVMODEA*>(block.data());
  mode->dmOrientation = DMORIENT_LANDSCAPE;
  mode->dmFields |= DM_ORIENTATION;
  return "device=ZentPS2,wineps.drv,CUPS:ZentPS2\r\nDevMode=" +
         encode_devmode_text(kPrinter, block.data(), block.size()) + "\r\n";
}

class PrintSession {
 public:
  bool start() {
    const std::string printer = landscape_settings();
    if (printer.empty()) return false;
    ini_ = dir_.at(L"ZENT.INI");
    gui::write_file(ini_,
                    "[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\n" + printer +
                        "PrtArea=4\r\nPrtLowerSegments=yes\r\nPrtPageHeader=yes\r\n"
                        "PrtStartPageNum=3\r\nPrtFitIntoPage=no\r\nPrtMinFontSize=2\r\n"
                        "PrtPreviewList=0\r\nPrtSaveSpace=yes\r\nPrintDelay=0\r\n");
    path_ = dir_.at(L"PAGES.JAV");
    if (!write_fixture(path_)) return false;
    return program_.start(L"-i=\"" + ini_ + L"\" \"" + path_ + L"\"", dir_.path());
  }
  ~PrintSession() {
    if (!program_.running()) return;
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }
  Program& program() { return program_; }
  const std::wstring& ini() const { return ini_; }
  const std::wstring& path() const { return path_; }
  const std::wstring& folder() const { return dir_.path(); }
  // The job's document name: the document's path as the program spells it.
  std::string document_name() const { return "PAGES.JAV"; }
  void set_print_delay(int seconds) {
    WritePrivateProfileStringW(L"Settings", L"PrintDelay", std::to_wstring(seconds).c_str(), ini_.c_str());
  }

  // Ctrl+P, and the Print dialog it opens (null when something else came).
  HWND open_print_dialog() {
    SetForegroundWindow(program_.frame());
    program_.idle();
    program_.press_key('P', {VK_CONTROL});
    HWND dialog = program_.wait_window(L"#32770", L"Print", 10000);
    if (!dialog)
      for (HWND box : program_.open_boxes())
        ADD_FAILURE() << "instead of the Print dialog: " << gui::narrow(gui::box_text(box));
    return dialog;
  }
  void set_check(HWND dialog, int id, bool on) {
    HWND box = GetDlgItem(dialog, id);
    if ((SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED) == on) return;
    SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box),
                        SMTO_NORMAL, 10000, nullptr);
  }
  // A radio button or check box clicked as the user would.
  void click(HWND dialog, int id) {
    SendMessageTimeoutW(GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, nullptr);
    program_.idle();
  }
  // Preview in the Print dialog: the rows of its list once the count has filled it.
  std::vector<std::string> preview_rows(HWND dialog) {
    SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRINT_PREVIEW, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PRINT_PREVIEW)), SMTO_NORMAL, 20000, nullptr);
    HWND list = GetDlgItem(dialog, IDC_PRINT_LIST);
    std::vector<std::string> rows;
    if (!gui::wait_until([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) > 0; }, 20000)) return rows;
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t text[300] = L"";
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      rows.push_back(gui::narrow(text));
    }
    return rows;
  }
  // The whole diagram printed without fitting from the Print dialog, its job held open by a
  // PrintDelay of `delay_seconds`: the progress dialog of the running job, or null.
  HWND start_held_job(int delay_seconds);
  // The pages of the whole diagram without fitting: the top segment's page, the pages the
  // preview counts for "Wide", and the page "Low" and "Lower" share (save space); 0 when the
  // preview gave no count. Asked once, from a Print dialog that is then cancelled.
  int whole_diagram_pages();
  // Ok in the Print dialog: the job starts.
  void print(HWND dialog) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }

 private:
  TempFolder dir_{L"zent-print-"};
  std::wstring ini_;
  std::wstring path_;
  int whole_pages_ = 0;
  Program program_;
};

// The dialog of the program's process with the given control, or null.
HWND progress_dialog(const Program& program) {
  for (HWND w : gui::process_windows(program.process_id(), L"#32770"))
    if (IsWindowVisible(w) && GetDlgItem(w, IDC_PROGRESS_LINE3) && !GetDlgItem(w, IDC_PRINT_LIST)) return w;
  return nullptr;
}

// The pages a preview row counts ("3 x 1  1 Wide": 3); 0 when the row says no count.
int counted_pages(const std::string& row) {
  int across = 0, down = 0;
  if (std::sscanf(row.c_str(), "%d x %d", &across, &down) != 2 || across < 1 || down < 1) return 0;
  return across * down;
}

int PrintSession::whole_diagram_pages() {
  if (whole_pages_ > 0) return whole_pages_;
  HWND dialog = open_print_dialog();
  if (!dialog) return 0;
  set_check(dialog, IDC_PRINT_FIT_INTO_PAGE, false);
  const std::vector<std::string> rows = preview_rows(dialog);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  gui::wait_until([&] { return !IsWindow(dialog); }, 10000);
  program_.idle();
  if (rows.size() != 1) {
    ADD_FAILURE() << "the preview should list the one segment too wide for a page: " << rows.size() << " rows";
    return 0;
  }
  const int wide = counted_pages(rows[0]);
  EXPECT_GT(wide, 1) << rows[0];
  whole_pages_ = wide > 1 ? wide + 2 : 0;
  return whole_pages_;
}

HWND PrintSession::start_held_job(int delay_seconds) {
  set_print_delay(delay_seconds);
  HWND dialog = open_print_dialog();
  if (!dialog) return nullptr;
  set_check(dialog, IDC_PRINT_FIT_INTO_PAGE, false);
  print(dialog);
  gui::wait_until([&] { return progress_dialog(program_) != nullptr; }, 15000);
  return progress_dialog(program_);
}

// What the program shows instead of going on, for a failure's message.
std::string open_box_texts(const Program& program) {
  std::string texts;
  for (HWND box : program.open_boxes())
    texts += "[" + gui::narrow(gui::window_text(box)) + ": " + gui::narrow(gui::box_text(box)) + "] ";
  return texts;
}

// The interchange files in `folder`.
std::vector<std::wstring> interchange_files(const std::wstring& folder) {
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*.WDX").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do found.push_back(data.cFileName);
  while (FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

std::string all_texts(const std::vector<std::string>& pages) {
  std::string all;
  for (const std::string& p : pages) all += p + "\n";
  return all;
}

class PrintProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new PrintSession;
    started_ = session_->start();
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << "the program did not start (or " << kPrinter << " gave no settings)";
  }
  void TearDown() override {
    for (HWND box : s().program().open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    s().program().idle();
  }
  PrintSession& s() { return *session_; }
  static PrintSession* session_;
  static bool started_;
};
PrintSession* PrintProgram::session_ = nullptr;
bool PrintProgram::started_ = false;

TEST_F(PrintProgram, TheWholeDiagramPrintsInLandscapeWithHeadersAndSharedPages) {
  if (!gui::expect_test_printer("PrintProgram.TheWholeDiagramPrintsInLandscapeWithHeadersAndSharedPages")) return;
  const int expected = s().whole_diagram_pages();
  ASSERT_GT(expected, 3);
  const std::vector<std::wstring> before = gui::print_job_files();
  HWND dialog = s().open_print_dialog();
  ASSERT_NE(dialog, nullptr);
  s().set_check(dialog, IDC_PRINT_FIT_INTO_PAGE, false);
  s().print(dialog);
  const std::wstring job = gui::wait_print_job(before, s().document_name(), 20000);
  ASSERT_FALSE(job.empty()) << "print_command sent no job; open: " << open_box_texts(s().program());
  const std::string postscript = gui::read_file(job);
  EXPECT_EQ(gui::job_orientation(postscript), "Landscape");
  // The top segment on page 3; "Wide" on the pages after it; "Low" and "Lower" below it share
  // the last page (save space).
  EXPECT_EQ(gui::job_page_count(postscript), expected);
  const std::vector<std::string> pages = gui::job_page_texts(job);
  ASSERT_EQ(static_cast<int>(pages.size()), expected) << all_texts(pages);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_TRUE(gui::contains(pages[i], "Zentavir(JAV)-V6.0E")) << i << ": " << pages[i];
    EXPECT_TRUE(gui::contains(pages[i], ("Page " + std::to_string(3 + i)).c_str())) << pages[i];
    EXPECT_TRUE(gui::contains(pages[i], "PAGES.JAV")) << "header line 2: " << pages[i];
  }
  EXPECT_TRUE(gui::contains(pages.back(), "y = 2;") && gui::contains(pages.back(), "z = 3;")) << pages.back();
  EXPECT_FALSE(gui::contains(pages.front(), "y = 2;")) << "the top segment's page: " << pages.front();
  EXPECT_EQ(static_cast<int>(gui::render_job_pages(job, L"print_whole_diagram").size()), expected);
  EXPECT_EQ(progress_dialog(s().program()), nullptr) << "the progress dialog stayed";
  EXPECT_TRUE(IsWindowEnabled(s().program().frame())) << "the frame stayed disabled";
}

TEST_F(PrintProgram, FitIntoPagePutsTheWideSegmentOnOnePage) {
  if (!gui::expect_test_printer("PrintProgram.FitIntoPagePutsTheWideSegmentOnOnePage")) return;
  const std::vector<std::wstring> before = gui::print_job_files();
  HWND dialog = s().open_print_dialog();
  ASSERT_NE(dialog, nullptr);
  s().set_check(dialog, IDC_PRINT_FIT_INTO_PAGE, true);
  SendMessageTimeoutW(GetDlgItem(dialog, IDC_PRINT_MIN_FONT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"2"),
                      SMTO_NORMAL, 10000, nullptr);
  s().print(dialog);
  const std::wstring job = gui::wait_print_job(before, s().document_name(), 20000);
  ASSERT_FALSE(job.empty()) << "print_command sent no job; open: " << open_box_texts(s().program());
  const std::string postscript = gui::read_file(job);
  // The fitted "Wide" is small enough now to go below the top segment on its page (save
  // space); "Low" and "Lower" share the next.
  EXPECT_EQ(gui::job_page_count(postscript), 2);
  const std::vector<std::string> pages = gui::job_page_texts(job);
  ASSERT_EQ(pages.size(), 2u) << all_texts(pages);
  const std::string last_term = "value" + std::to_string(2000 + kWideTerms - 1);
  EXPECT_TRUE(gui::contains(pages[0], "value2000") && gui::contains(pages[0], last_term.c_str()))
      << "the whole statement on one page: " << pages[0];
  EXPECT_TRUE(gui::contains(pages[0], "Page 3")) << pages[0];
  EXPECT_TRUE(gui::contains(pages[1], "Page 4") && gui::contains(pages[1], "z = 3;")) << pages[1];
  EXPECT_EQ(gui::render_job_pages(job, L"print_fit_into_page").size(), 2u);
}

TEST_F(PrintProgram, ACommandDuringAJobHeldOpenDoesNotRunInsideIt) {
  if (!gui::expect_test_printer("PrintProgram.ACommandDuringAJobHeldOpenDoesNotRunInsideIt")) return;
  const std::vector<std::wstring> before = gui::print_job_files();
  ASSERT_NE(s().start_held_job(4), nullptr) << "no progress dialog while the job is held open";
  HWND progress = progress_dialog(s().program());
  EXPECT_EQ(gui::narrow(gui::window_text(GetDlgItem(progress, IDC_PROGRESS_LINE1))), "PAGES.JAV");
  EXPECT_EQ(gui::narrow(gui::window_text(GetDlgItem(progress, IDC_PROGRESS_LINE2))), "is sent to");
  EXPECT_TRUE(gui::contains(gui::narrow(gui::window_text(GetDlgItem(progress, IDC_PROGRESS_LINE3))), "ZentPS2"));
  EXPECT_FALSE(IsWindowEnabled(s().program().frame())) << "the frame is off during the job";
  gui::expect_screenshot(progress, L"print_progress");

  // Print again while the job still waits.
  PostMessageW(s().program().frame(), WM_COMMAND, kPrintCommand, 0);
  Sleep(1500);
  EXPECT_EQ(s().program().wait_window(L"#32770", L"Print", 500), nullptr)
      << "a second Print ran inside the job";
  EXPECT_NE(progress_dialog(s().program()), nullptr) << "the job ended before its delay";

  const std::wstring job = gui::wait_print_job(before, s().document_name(), 20000);
  ASSERT_FALSE(job.empty()) << "print_command sent no job; open: " << open_box_texts(s().program());
  ASSERT_TRUE(gui::wait_until([&] { return progress_dialog(s().program()) == nullptr; }, 15000));
  s().program().idle();
  EXPECT_TRUE(IsWindowEnabled(s().program().frame()));
  EXPECT_EQ(s().program().wait_window(L"#32770", L"Print", 500), nullptr)
      << "the command left out during the job came back after it";
  std::vector<std::wstring> after = gui::print_job_files();
  EXPECT_EQ(after.size(), before.size() + 1) << "one job, not two";
  s().set_print_delay(0);

  // The program still prints afterwards.
  HWND again = s().open_print_dialog();
  ASSERT_NE(again, nullptr);
  PostMessageW(again, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(PrintProgram, TheJobOfASegmentHasAsManyPagesAsThePrintDialogCounts) {
  if (!gui::expect_test_printer("PrintProgram.TheJobOfASegmentHasAsManyPagesAsThePrintDialogCounts")) return;
  // The Print dialog's count of the wide segment, which View then shows.
  HWND dialog = s().open_print_dialog();
  ASSERT_NE(dialog, nullptr);
  s().set_check(dialog, IDC_PRINT_FIT_INTO_PAGE, false);
  const std::vector<std::string> rows = s().preview_rows(dialog);
  ASSERT_EQ(rows.size(), 1u) << "the preview lists the one segment too wide for a page";
  const int counted = counted_pages(rows[0]);
  EXPECT_GT(counted, 1) << rows[0];
  HWND list = GetDlgItem(dialog, IDC_PRINT_LIST);
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRINT_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list),
                      SMTO_NORMAL, 10000, nullptr);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRINT_VIEW, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PRINT_VIEW)));
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000)) << "View left the dialog open";
  s().program().idle();

  // That segment alone: the job holds exactly the counted pages.
  const std::vector<std::wstring> before = gui::print_job_files();
  dialog = s().open_print_dialog();
  ASSERT_NE(dialog, nullptr);
  s().click(dialog, IDC_PRINT_AREA_CURRENT);
  s().set_check(dialog, IDC_PRINT_LOWER_SEGMENTS, false);
  s().print(dialog);
  const std::wstring job = gui::wait_print_job(before, s().document_name(), 20000);
  ASSERT_FALSE(job.empty()) << "print_command sent no job; open: " << open_box_texts(s().program());
  EXPECT_EQ(gui::job_page_count(gui::read_file(job)), counted) << "counted: " << rows[0];
  const std::vector<std::string> pages = gui::job_page_texts(job);
  ASSERT_EQ(static_cast<int>(pages.size()), counted) << all_texts(pages);
  // The wide statement across them, and nothing of the segments below.
  const std::string printed = all_texts(pages);
  const std::string last_term = "value" + std::to_string(2000 + kWideTerms - 1);
  EXPECT_TRUE(gui::contains(printed, "value2000") && gui::contains(printed, last_term.c_str())) << printed;
  EXPECT_FALSE(gui::contains(printed, "y = 2;")) << printed;

  // The other cases print the whole diagram from its top again.
  s().program().press_key(VK_HOME, {VK_MENU});
  s().program().idle();
  const std::vector<std::wstring> restored = gui::print_job_files();
  dialog = s().open_print_dialog();
  ASSERT_NE(dialog, nullptr);
  s().click(dialog, IDC_PRINT_AREA_DIAGRAM);
  s().set_check(dialog, IDC_PRINT_LOWER_SEGMENTS, true);
  s().print(dialog);
  const std::wstring whole = gui::wait_print_job(restored, s().document_name(), 20000);
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(gui::job_page_count(gui::read_file(whole)), s().whole_diagram_pages());
}

// A program of its own: the export request ends it.
TEST(PrintProgramHeldJob, AChangedPrinterAndABatchRequestDuringAJobWaitForItsEnd) {
  if (!gui::expect_test_printer("PrintProgramHeldJob.AChangedPrinterAndABatchRequestDuringAJobWaitForItsEnd")) return;
  PrintSession own;
  ASSERT_TRUE(own.start()) << "the program did not start (or " << kPrinter << " gave no settings)";
  ASSERT_TRUE(interchange_files(own.folder()).empty());
  ASSERT_FALSE(own.program().item_enabled(kSaveCommand)) << "the diagram starts unchanged";
  const int expected = own.whole_diagram_pages();
  ASSERT_GT(expected, 3);
  ASSERT_FALSE(own.program().item_enabled(kSaveCommand)) << "the preview changed the diagram";
  const std::vector<std::wstring> before = gui::print_job_files();
  ASSERT_NE(own.start_held_job(4), nullptr) << "no progress dialog while the job is held open";

  // Another instance's printer set-up tells this one (a sent message, as the system's), and
  // an add-in asks for an export and the end of the program.
  HWND frame = own.program().frame();
  SendMessageTimeoutW(frame, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(L"ZentPS2"), SMTO_NORMAL,
                      10000, nullptr);
  PostMessageW(frame, RegisterWindowMessageW(L"Exportieren&Beenden"), 0, 0);
  Sleep(1000);
  ASSERT_NE(progress_dialog(own.program()), nullptr) << "the job ended before its delay";
  EXPECT_FALSE(own.program().item_enabled(kSaveCommand))
      << "frame_devmode_change remade the printer font and layouts inside the job";
  EXPECT_TRUE(interchange_files(own.folder()).empty()) << "the export request ran inside the job";

  const std::wstring job = gui::wait_print_job(before, own.document_name(), 20000);
  ASSERT_FALSE(job.empty()) << "print_command sent no job; open: " << open_box_texts(own.program());
  EXPECT_EQ(gui::job_page_count(gui::read_file(job)), expected);
  // After the job both are taken up: the printer change marks the diagram changed, and the
  // export is written before the program goes on to its end (which asks about the change).
  EXPECT_TRUE(gui::wait_until([&] { return own.program().item_enabled(kSaveCommand); }, 15000))
      << "the printer change held back during the job was lost";
  EXPECT_TRUE(gui::wait_until([&] { return !interchange_files(own.folder()).empty(); }, 15000))
      << "the export request held back during the job was lost";
  if (own.program().running()) gui::expect_screenshot(frame, L"print_held_requests_after_job");
}

TEST_F(PrintProgram, CancelAfterThePagesEndsTheJobWithThemAtOnce) {
  if (!gui::expect_test_printer("PrintProgram.CancelAfterThePagesEndsTheJobWithThemAtOnce")) return;
  const int expected = s().whole_diagram_pages();
  ASSERT_GT(expected, 3);
  const std::vector<std::wstring> before = gui::print_job_files();
  ASSERT_NE(s().start_held_job(30), nullptr) << "no progress dialog while the job is held open";
  // The pages take well under a second; then the job only waits out its delay.
  Sleep(3000);
  const DWORD cancelled_at = GetTickCount();
  HWND progress = progress_dialog(s().program());
  PostMessageW(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(progress, IDCANCEL)));
  const std::wstring job = gui::wait_print_job(before, s().document_name(), 20000);
  s().set_print_delay(0);
  ASSERT_FALSE(job.empty()) << "Cancel after the pages dropped them; open: " << open_box_texts(s().program());
  EXPECT_LT(GetTickCount() - cancelled_at, 15000u) << "the job waited out its delay after Cancel";
  EXPECT_EQ(gui::job_page_count(gui::read_file(job)), expected) << "the pages ended before Cancel";
  ASSERT_TRUE(gui::wait_until([&] { return progress_dialog(s().program()) == nullptr; }, 10000));
  EXPECT_TRUE(IsWindowEnabled(s().program().frame()));
}

TEST_F(PrintProgram, ABatchPrintAsksNothingPrintsTheDiagramAndEnds) {
  if (!gui::expect_test_printer("PrintProgram.ABatchPrintAsksNothingPrintsTheDiagramAndEnds")) return;
  const int expected = s().whole_diagram_pages();
  ASSERT_GT(expected, 3);
  const std::vector<std::wstring> before = gui::print_job_files();
  Program batch;
  ASSERT_TRUE(batch.launch(L"-i=\"" + s().ini() + L"\" -p \"" + s().path() + L"\"", s().folder()));
  const std::wstring job = gui::wait_print_job(before, s().document_name(), 20000);
  DWORD code = 0;
  const bool ended = batch.wait_exit(20000, &code);
  if (!ended) {
    ADD_FAILURE() << "the batch print did not end; open: " << open_box_texts(batch);
    batch.kill();
  }
  ASSERT_FALSE(job.empty()) << "print_command printed nothing in the batch run";
  EXPECT_EQ(gui::job_page_count(gui::read_file(job)), expected) << "the whole diagram, as interactively";
}

}  // namespace
}  // namespace zent
