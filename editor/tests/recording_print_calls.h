// A stand-in for the print calls that records each call by name and can make one of them
// fail, so that tests check the order of a job's calls and what a failure leaves behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/print_calls.h"

namespace zent {
namespace testing_support {

class RecordingPrintCalls : public PrintCalls {
 public:
  // The names of the calls in the order they were made ("create_dc D", "start_doc name",
  // "start_page", "end_page", ...; query_abort and tick_count are recorded only when
  // `record_polls` is set, since a job makes many).
  std::vector<std::string> calls;
  bool record_polls = false;

  // The call named `fail_name` fails (gives `fail_result`) the `fail_at`-th time it is made
  // (1 = the first time); an empty name fails the `fail_at`-th recorded call of any name.
  std::string fail_name;
  int fail_at = 0;
  int fail_result = -1;

  // query_abort reports a cancel (0) from its `cancel_at`-th call on (0: never); the user's
  // cancel is also what `print_aborted` says, which the test sets in `on_cancel`.
  int cancel_at = 0;
  void (*on_cancel)() = nullptr;

  // The clock: each tick_count call advances it by `tick_step`; wait_messages advances it by
  // the time waited, or by `wait_step` when a message arrives sooner (0: never sooner).
  std::uint32_t now = 1000;
  std::uint32_t tick_step = 0;
  std::uint32_t wait_step = 0;

  // What stays open: the context, the document, the page, the dialog, whether the frame is off.
  bool dc_open = false;
  bool doc_open = false;
  bool page_open = false;
  bool dialog_open = false;
  bool frame_enabled = true;
  int pages_ended = 0;
  std::vector<int> reported;  // results given to report_error
  // A non-null stand-in for the context's handle while it is open.
  void* dc_handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5a00));

  int count(const std::string& name) const {
    int n = 0;
    for (const std::string& c : calls)
      if (c == name || c.compare(0, name.size() + 1, name + " ") == 0) ++n;
    return n;
  }
  bool has(const std::string& name) const { return count(name) > 0; }

  int create_dc(char kind) override {
    int r = record(std::string("create_dc ") + kind, 1);
    if (r > 0) dc_open = true;
    return r;
  }
  void* dc() override { return dc_open ? dc_handle : nullptr; }
  void release_dc() override {
    record("release_dc", 1);
    dc_open = false;
  }
  int set_abort_proc() override { return record("set_abort_proc", 1); }
  int start_doc(const char* name) override {
    int r = record(std::string("start_doc ") + (name ? name : ""), 1);
    if (r > 0) doc_open = true;
    return r;
  }
  int start_page() override {
    int r = record("start_page", 1);
    if (r > 0) page_open = true;
    return r;
  }
  int end_page() override {
    int r = record("end_page", 1);
    page_open = false;
    if (r > 0) ++pages_ended;
    return r;
  }
  int end_doc() override {
    int r = record("end_doc", 1);
    doc_open = false;
    return r;
  }
  int abort_doc() override {
    int r = record("abort_doc", 1);
    doc_open = false;
    page_open = false;
    return r;
  }
  int query_abort() override {
    ++queries_;
    if (record_polls) calls.push_back("query_abort");
    if (cancel_at > 0 && queries_ >= cancel_at) {
      if (on_cancel) on_cancel();
      return 0;
    }
    return 1;
  }
  std::uint32_t tick_count() override {
    if (record_polls) calls.push_back("tick_count");
    now += tick_step;
    return now;
  }
  void wait_messages(std::uint32_t ms) override {
    if (record_polls) calls.push_back("wait_messages");
    std::uint32_t waited = ms ? ms : 1;
    if (wait_step && wait_step < waited) waited = wait_step;
    now += waited;
  }
  void enable_frame(bool enable) override {
    record(enable ? "enable_frame 1" : "enable_frame 0", 1);
    frame_enabled = enable;
  }
  int create_progress_dialog(int kind) override {
    int r = record("create_progress_dialog " + std::to_string(kind), 1);
    if (r > 0) dialog_open = true;
    return r;
  }
  void destroy_progress_dialog() override {
    record("destroy_progress_dialog", 1);
    dialog_open = false;
  }
  void report_error(int result) override {
    record("report_error", 1);
    reported.push_back(result);
  }

 private:
  int queries_ = 0;
  int recorded_ = 0;
  int fail_seen_ = 0;  // calls named `fail_name` made so far

  // Records `entry` and gives `ok`, or the failure result when this is the call to fail.
  int record(const std::string& entry, int ok) {
    calls.push_back(entry);
    ++recorded_;
    if (fail_at <= 0) return ok;
    if (fail_name.empty()) return recorded_ == fail_at ? fail_result : ok;
    const std::string name = entry.substr(0, entry.find(' '));
    if (name != fail_name && entry != fail_name) return ok;
    return ++fail_seen_ == fail_at ? fail_result : ok;
  }
};

}  // namespace testing_support
}  // namespace zent
