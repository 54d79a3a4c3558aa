// Printing the Structure list in the real program on the test printer: a source of 150
// functions, some with names longer than a line, printed from the Print dialog with the
// structure list as its area, and from the command line. The job holds several pages, each
// with both parts of the page header and its page number; the frame is disabled while the
// progress dialog shows; a list made only for printing is closed again. Pages kept as PNG.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/tests/gui_support.h"
#include "app/tests/print_output.h"
#include "editor/resources/print_dialog_ids.h"
#include "editor/resources/structure_list_ids.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_PRINT = 2225;
constexpr int kFunctions = 150;
constexpr const char* kFileName = "LIST150.CPP";

// A function whose name is longer than a printed line, every tenth one.
std::string function_name(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "f%03d", n);
  std::string result = name;
  if (n % 10 == 0) {
    result += "_";
    for (int i = 0; i < 16; ++i) result += "long_part_" + std::to_string(i) + "_";
  }
  return result;
}

std::string source_of_functions() {
  std::string text;
  for (int n = 1; n <= kFunctions; ++n)
    text += "void " + function_name(n) + "()\r\n{\r\n  x = " + std::to_string(n) + ";\r\n}\r\n\r\n";
  return text;
}

// The list's dialog of the program, visible or not.
HWND structure_list(const Program& program) {
  for (HWND w : gui::process_windows(program.process_id(), L"#32770"))
    if (GetDlgItem(w, IDC_STRUCTURE_ROWS)) return w;
  return nullptr;
}

// The progress dialog of a job: a dialog with the four centred texts and Cancel.
HWND progress_dialog(const Program& program) {
  for (HWND w : gui::process_windows(program.process_id(), L"#32770"))
    if (IsWindowVisible(w) && GetDlgItem(w, 101) && GetDlgItem(w, 104) && GetDlgItem(w, IDCANCEL) &&
        !GetDlgItem(w, IDC_STRUCTURE_ROWS) && !GetDlgItem(w, IDC_PRINT_LIST))
      return w;
  return nullptr;
}

class ListPrintSession {
 public:
  // The settings of the run: segments listed, page headers from page 1, `delay` seconds of
  // PrintDelay (the progress dialog stays that long), a 9-point printer font, in which both
  // parts of the header fit a line.
  std::wstring write_files(int delay) {
    const std::wstring ini = dir_.at(L"ZENT.INI");
    gui::write_file(ini, "[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\nLevellistType=0\r\n"
                         "PrtPageHeader=yes\r\nPrtStartPageNum=1\r\nPrtArea=4\r\n"
                         "PrinterFont=DejaVu Sans Mono,,90,4,-37,0,400,0,0,0,0,0,0,0,0,0,49,300,300\r\n"
                         "PrintDelay=" +
                             std::to_string(delay) + "\r\n");
    gui::write_file(source(), source_of_functions());
    return ini;
  }
  std::wstring source() const { return dir_.at(gui::widen(kFileName)); }
  const std::wstring& folder() const { return dir_.path(); }
  Program& program() { return program_; }
  ~ListPrintSession() {
    if (!program_.running()) return;
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }

 private:
  TempFolder dir_{L"zent list print "};
  Program program_;
};

// Removes the PNG pages an earlier run left under `name`, so that a shorter job is not
// counted with them.
void remove_old_pages(const std::wstring& name) {
  for (int page = 1;; ++page) {
    const std::wstring png = gui::screenshot_folder() + name + L"-" + std::to_wstring(page) + L".png";
    if (!gui::file_exists(png)) break;
    DeleteFileW(png.c_str());
  }
}

// What every page of a structure list job shows: the header's left part with the file's
// name, its right part with the page's number, rows, and a long name's continuation.
void expect_list_job(const std::wstring& job, const std::wstring& png_name) {
  const std::string postscript = gui::read_file(job);
  const int pages = gui::job_page_count(postscript);
  // 150 rows, 15 of them on more than one line, and the title do not fit one A4 page.
  EXPECT_GE(pages, 2);
  const std::vector<std::string> texts = gui::job_page_texts(job);
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(pages));
  for (int page = 1; page <= pages; ++page) {
    const std::string& t = texts[page - 1];
    EXPECT_TRUE(gui::contains(t, "Zentavir(JAV)-V6.0E - LIST150.CPP")) << "page " << page << ":\n" << t;
    EXPECT_TRUE(gui::contains(t, ("Page " + std::to_string(page)).c_str())) << "page " << page;
  }
  EXPECT_TRUE(gui::contains(texts[0], "Structure - Segments")) << texts[0];
  EXPECT_TRUE(gui::contains(texts[0], "1 f001")) << texts[0];
  // The tenth function's name runs on below its number: its last part is on a line of its
  // own further down the page.
  EXPECT_TRUE(gui::contains(texts[0], "10 f010_long_part_0_")) << texts[0];
  EXPECT_TRUE(gui::contains(texts[0], "long_part_15_")) << texts[0];
  bool last_row = false;
  for (const std::string& t : texts) last_row = last_row || gui::contains(t, "150 f150_long_part_0_");
  EXPECT_TRUE(last_row);
  remove_old_pages(png_name);
  EXPECT_EQ(gui::render_job_pages(job, png_name, 100).size(), static_cast<std::size_t>(pages));
}

TEST(ListPrintProgram, PrintDialogPrintsTheStructureListOnSeveralPages) {
  if (!gui::expect_test_printer("ListPrintProgram.PrintDialogPrintsTheStructureListOnSeveralPages")) return;
  ListPrintSession session;
  const std::wstring ini = session.write_files(3);
  Program& p = session.program();
  ASSERT_TRUE(p.start(L"-i=\"" + ini + L"\" \"" + session.source() + L"\"", session.folder()));
  ASSERT_EQ(structure_list(p), nullptr) << "the list is not open";
  const std::vector<std::wstring> before = gui::print_job_files();

  p.post_command(CMD_PRINT);
  HWND dialog = p.wait_window(L"#32770", L"Print", 10000);
  ASSERT_NE(dialog, nullptr) << "no Print dialog";
  HWND list_area = GetDlgItem(dialog, IDC_PRINT_AREA_LIST);
  ASSERT_NE(list_area, nullptr);
  SendMessageW(list_area, BM_CLICK, 0, 0);
  p.idle();
  EXPECT_EQ(SendMessageW(list_area, BM_GETCHECK, 0, 0), BST_CHECKED);
  gui::expect_screenshot(dialog, L"list-print-dialog");
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));

  // While the job waits out its PrintDelay the progress dialog is up and the frame is off.
  HWND progress = nullptr;
  ASSERT_TRUE(gui::wait_until([&] { return (progress = progress_dialog(p)) != nullptr; }, 20000))
      << "no progress dialog";
  wchar_t line[256] = L"";
  GetDlgItemTextW(progress, 101, line, 256);
  EXPECT_NE(std::wstring(line).find(L"Structure list for"), std::wstring::npos) << gui::narrow(line);
  // The dialog comes up just before the document starts; the frame goes off with it.
  EXPECT_TRUE(gui::wait_until([&] { return IsWindowEnabled(p.frame()) == FALSE; }, 10000))
      << "the frame was not disabled for the job";
  gui::expect_screenshot(progress, L"list-print-progress");

  const std::wstring job = gui::wait_print_job(before, "Structure list for", 60000);
  ASSERT_FALSE(job.empty()) << "no job of the structure list arrived";
  const std::string postscript = gui::read_file(job);
  EXPECT_NE(gui::job_title(postscript).find(kFileName), std::string::npos) << gui::job_title(postscript);
  expect_list_job(job, L"list-print-pages");

  // The job is over: the frame takes input again, the list made for it is gone.
  ASSERT_TRUE(gui::wait_until([&] { return IsWindowEnabled(p.frame()) != FALSE; }, 20000));
  EXPECT_TRUE(p.idle());
  EXPECT_EQ(progress_dialog(p), nullptr);
  EXPECT_EQ(structure_list(p), nullptr) << "the hidden list was closed";
  gui::expect_screenshot(p.frame(), L"list-print-after");
}

TEST(ListPrintProgram, CancelDuringTheJobLeavesNoJobAndGivesTheFrameBack) {
  if (!gui::expect_test_printer("ListPrintProgram.CancelDuringTheJobLeavesNoJobAndGivesTheFrameBack")) return;
  ListPrintSession session;
  const std::wstring ini = session.write_files(40);
  Program& p = session.program();
  ASSERT_TRUE(p.start(L"-i=\"" + ini + L"\" \"" + session.source() + L"\"", session.folder()));
  const std::vector<std::wstring> before = gui::print_job_files();

  p.post_command(CMD_PRINT);
  HWND dialog = p.wait_window(L"#32770", L"Print", 10000);
  ASSERT_NE(dialog, nullptr) << "no Print dialog";
  SendMessageW(GetDlgItem(dialog, IDC_PRINT_AREA_LIST), BM_CLICK, 0, 0);
  p.idle();
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  HWND progress = nullptr;
  ASSERT_TRUE(gui::wait_until([&] { return (progress = progress_dialog(p)) != nullptr; }, 20000))
      << "no progress dialog";
  ASSERT_TRUE(gui::wait_until([&] { return IsWindowEnabled(p.frame()) == FALSE; }, 10000))
      << "the frame was not disabled for the job";
  // The rows take far less than these seconds to print; the job then waits out its 40 seconds
  // with the document open, and all that time the frame takes no input.
  EXPECT_FALSE(gui::wait_until([&] { return IsWindowEnabled(p.frame()) != FALSE; }, 8000))
      << "the frame came back while the job waited out its delay";
  ASSERT_EQ(progress_dialog(p), progress) << "the job did not wait out its delay";
  gui::expect_screenshot(progress, L"list-print-waiting");
  // Cancel as the user clicks it: the wait ends at once, long before its 40 seconds.
  const DWORD clicked = GetTickCount();
  PostMessageW(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(progress, IDCANCEL)));
  ASSERT_TRUE(gui::wait_until([&] { return progress_dialog(p) == nullptr; }, 40000))
      << "the progress dialog stayed";
  EXPECT_LT(GetTickCount() - clicked, 10000u) << "Cancel did not end the wait";
  ASSERT_TRUE(gui::wait_until([&] { return IsWindowEnabled(p.frame()) != FALSE; }, 10000))
      << "the frame stayed disabled";
  EXPECT_TRUE(p.idle());
  EXPECT_EQ(structure_list(p), nullptr);
  // The cancelled document was abandoned: nothing of it reaches the printer.
  EXPECT_TRUE(gui::wait_print_job(before, "Structure list for", 5000).empty());
  gui::expect_screenshot(p.frame(), L"list-print-cancelled");
}

TEST(ListPrintProgram, CommandLinePrintsTheStructureListAndEnds) {
  if (!gui::expect_test_printer("ListPrintProgram.CommandLinePrintsTheStructureListAndEnds")) return;
  ListPrintSession session;
  const std::wstring ini = session.write_files(0);
  const std::vector<std::wstring> before = gui::print_job_files();
  Program& p = session.program();
  ASSERT_TRUE(p.launch(L"-i=\"" + ini + L"\" /ps \"" + session.source() + L"\"", session.folder()));
  DWORD exit_code = 1;
  ASSERT_TRUE(p.wait_exit(60000, &exit_code)) << "the batch print did not end";
  EXPECT_EQ(exit_code, 0u);
  const std::wstring job = gui::wait_print_job(before, "Structure list for", 30000);
  ASSERT_FALSE(job.empty()) << "no job of the structure list arrived";
  expect_list_job(job, L"list-print-batch");
}

}  // namespace
}  // namespace zent
