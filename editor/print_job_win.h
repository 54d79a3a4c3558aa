// The Win32 side of printing diagrams: the Print command, the GDI print calls and page device,
// the abort procedure and the modeless progress dialog 500.
//
// Start-up calls install_print_job_platform once; the frame routes 2225 (and Ctrl+P) to
// print_command through the FileCommandHost's `print_command`.
#pragma once

#include <windows.h>

#include "editor/print_calls.h"
#include "editor/print_job.h"

namespace zent {

// The progress dialog while it exists, else null.
extern HWND abort_dialog_window;

// Creates dialog 500 modeless over `owner` for `kind` (1 diagram, 0 structure list) and keeps
// it in abort_dialog_window; null when it cannot be made.
HWND create_abort_dialog(HWND owner, int kind);

// Centres the window on its visible parent, or else on the screen, kept inside the screen.
void center_window_on_parent(HWND window);

// Print (2225): the Print dialog, then the chosen area printed; 1 when a job ran.
int print_command(HWND window);

// Prints the area of the print settings on the printer; 1 when the document was ended.
int print_diagram_job(HWND window);

// The GDI print calls of a job owned by `frame` (its tool windows are disabled with it).
class GdiPrintCalls : public PrintCalls {
 public:
  explicit GdiPrintCalls(HWND frame) : frame_(frame) {}
  ~GdiPrintCalls() override;
  int create_dc(char kind) override;
  void* dc() override { return dc_; }
  void release_dc() override;
  int set_abort_proc() override;
  int start_doc(const char* name) override;
  int start_page() override;
  int end_page() override;
  int end_doc() override;
  int abort_doc() override;
  int query_abort() override;
  std::uint32_t tick_count() override;
  void wait_messages(std::uint32_t ms) override;
  void enable_frame(bool enable) override;
  int create_progress_dialog(int kind) override;
  void destroy_progress_dialog() override;
  void report_error(int result) override;

 private:
  HWND frame_;
  HDC dc_ = nullptr;
  int saved_ = 0;
};

// Installs the GDI print calls and page device for the printing routines (editor/print_job.h).
void install_print_job_platform(HWND frame);

// What the Print command needs of the frame: the page being printed on the status line, the
// prompt and help context of the whole command (begin before it, end after it), and the
// batch print of the command line.
struct PrintStatusHooks {
  void (*show_text)(const char* text) = nullptr;
  void (*begin)() = nullptr;
  void (*end)() = nullptr;
  // The batch print the command line asked for (none: an interactive Print), and where the
  // structure list type it chooses goes.
  BatchPrintRequest (*batch_request)() = nullptr;
  void (*set_structure_list_type)(int type) = nullptr;
};
void set_print_status_hooks(const PrintStatusHooks& hooks);

// The exported procedures keep their names unmangled; they live in the namespace since the
// system's headers name a procedure type ABORTPROC.
extern "C" {
// The abort procedure of a job: while the user has not cancelled and messages wait, the
// progress dialog's go to it and the others are translated and dispatched. TRUE unless
// cancelled.
BOOL CALLBACK ABORTPROC(HDC dc, int code);
// The progress dialog's procedure: any command (Cancel) sets `print_aborted`; WM_INITDIALOG
// fills and fits the texts for a diagram (param 1) or the structure list (param 0).
INT_PTR CALLBACK ABORTDIALOGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}

}  // namespace zent
