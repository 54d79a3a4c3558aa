// The spooler and device-context calls a print job makes, behind one interface, so that the
// order of a job's calls and its handling of failures run and are tested without a printer.
//
// The diagram job (editor/print_job.cpp) and the list printer (editor/list_print.cpp) make
// every call that talks to the spooler, the printer's context, the progress dialog or the
// frame through a `PrintCalls`. The Win32 build implements it over GDI (editor/print_job_win.cpp);
// the tests over a recording stand-in (editor/tests/recording_print_calls.h).
//
// Results are as Windows gives them: a failure is 0 or less.
#pragma once

#include <cstdint>

namespace zent {

class PrintCalls {
 public:
  virtual ~PrintCalls() = default;

  // Makes the printer's device context ('D', for printing) or information context ('I', for
  // counting) with the printer font selected in a saved DC state; above 0 when it was made.
  virtual int create_dc(char kind) = 0;
  // The context made by create_dc (an HDC on Windows); null while there is none.
  virtual void* dc() = 0;
  // Restores the DC state saved by create_dc and deletes the context.
  virtual void release_dc() = 0;

  // Sets the abort procedure on the context (SetAbortProc).
  virtual int set_abort_proc() = 0;
  // Starts the document `name` (StartDoc); the name is what the spooler lists the job by.
  virtual int start_doc(const char* name) = 0;
  // Starts a page (StartPage), before the page's first output.
  virtual int start_page() = 0;
  // Ends the page (EndPage).
  virtual int end_page() = 0;
  // Ends the document (EndDoc): its pages are printed.
  virtual int end_doc() = 0;
  // Abandons the document (AbortDoc): nothing of it is printed that was not ended already.
  virtual int abort_doc() = 0;

  // Calls the abort procedure directly, which serves the progress dialog's messages;
  // 0 when the user cancelled, else above 0.
  virtual int query_abort() = 0;
  // Milliseconds since the system started (32 bits, wrapping).
  virtual std::uint32_t tick_count() = 0;
  // Waits at most `ms` milliseconds for a message to arrive (never a busy loop).
  virtual void wait_messages(std::uint32_t ms) = 0;

  // Disables (false) or enables (true) the frame and the tool windows for the job's time.
  virtual void enable_frame(bool enable) = 0;
  // Creates the modeless progress dialog: `kind` 1 for a diagram, 0 for the structure list.
  // Above 0 when it was made.
  virtual int create_progress_dialog(int kind) = 0;
  // Destroys the progress dialog; nothing when there is none.
  virtual void destroy_progress_dialog() = 0;

  // Reports a failed call's result to the user (message 20600 with the reason); results that
  // are not reported (the user's own cancel) show nothing.
  virtual void report_error(int result) = 0;
};

}  // namespace zent
