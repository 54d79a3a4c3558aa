// What the test printer received: the PostScript jobs that the Windows print tests find by
// their document name, their pages rendered as PNG files into the build folder and the
// texts on them. The test printer is started by the test run (scripts/common.sh,
// zent_start_test_printer), which names its job folder in ZENT_PRINT_JOBS; the renderer is
// the system's PostScript interpreter, run from Wine as a Unix program.
// Windows only: included by the *_win_test.cpp files.
#pragma once

#include <string>
#include <vector>

namespace zent {
namespace gui {

// The job folder as a Windows path with a trailing backslash, or "" without a test printer.
std::wstring print_jobs_folder();
// Whether the test printer runs; when not, the running test fails with a message that names
// `test_function` and says how to start the printer.
bool expect_test_printer(const char* test_function);

// The job files now in the folder (names only), so that a test can tell its own job from
// the ones before it.
std::vector<std::wstring> print_job_files();
// Waits until a job that is not in `before` and whose "%%Title:" line holds `title_part`
// is complete; its full path, or "" when none came within `timeout_ms`.
std::wstring wait_print_job(const std::vector<std::wstring>& before, const std::string& title_part,
                            unsigned timeout_ms = 30000);
// The job's "%%Page:" lines.
int job_page_count(const std::string& postscript);
// The job's "%%Orientation:" value ("Portrait", "Landscape"), "" without one.
std::string job_orientation(const std::string& postscript);
// The job's "%%Title:" value.
std::string job_title(const std::string& postscript);

// Renders every page of the job as <screenshot folder>/<name>-<n>.png at `dpi` and returns
// the PNG paths in page order (empty when the renderer failed).
std::vector<std::wstring> render_job_pages(const std::wstring& job, const std::wstring& name,
                                           int dpi = 72);
// The texts of each page of the job, as the interpreter's text device extracts them.
std::vector<std::string> job_page_texts(const std::wstring& job);

}  // namespace gui
}  // namespace zent
