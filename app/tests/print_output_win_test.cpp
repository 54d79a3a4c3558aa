// The test printer that the print tests rely on: a job printed through GDI arrives as a
// PostScript file with its document name, page count, orientation and texts, and renders.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/tests/gui_support.h"
#include "app/tests/print_output.h"

namespace zent {
namespace gui {
namespace {

// Prints `pages` pages, each with "Probe page <n>", on the named printer in the given
// orientation; true when the document was ended.
bool print_probe(const char* printer, const char* title, int pages, short orientation) {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_ORIENTATION;
  mode.dmOrientation = orientation;
  HDC dc = CreateDCA(nullptr, printer, nullptr, &mode);
  if (dc == nullptr) return false;
  DOCINFOA doc = {};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = title;
  bool ok = StartDocA(dc, &doc) > 0;
  for (int page = 1; ok && page <= pages; ++page) {
    ok = StartPage(dc) > 0;
    const std::string text = "Probe page " + std::to_string(page);
    TextOutA(dc, 200, 200, text.c_str(), static_cast<int>(text.size()));
    ok = ok && EndPage(dc) > 0;
  }
  ok = ok && EndDoc(dc) > 0;
  DeleteDC(dc);
  return ok;
}

TEST(TestPrinter, JobArrivesWithItsTitlePagesOrientationAndTexts) {
  if (!expect_test_printer("TestPrinter.JobArrivesWithItsTitlePagesOrientationAndTexts")) return;
  const std::vector<std::wstring> before = print_job_files();
  const std::string title = "C:\\PROBE\\TEST " + std::to_string(GetCurrentProcessId()) + ".JAV";
  ASSERT_TRUE(print_probe("ZentPS2", title.c_str(), 2, DMORIENT_LANDSCAPE));

  const std::wstring job = wait_print_job(before, title);
  ASSERT_FALSE(job.empty()) << "no job named " << title;
  const std::string postscript = read_file(job);
  EXPECT_EQ(title, job_title(postscript));
  EXPECT_EQ(2, job_page_count(postscript));
  EXPECT_EQ("Landscape", job_orientation(postscript));

  const std::vector<std::string> texts = job_page_texts(job);
  ASSERT_EQ(2u, texts.size());
  EXPECT_TRUE(contains(texts[0], "Probe page 1")) << texts[0];
  EXPECT_TRUE(contains(texts[1], "Probe page 2")) << texts[1];
  EXPECT_EQ(2u, render_job_pages(job, L"test-printer-probe").size());
}

}  // namespace
}  // namespace gui
}  // namespace zent
