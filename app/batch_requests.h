// The five batch requests that anyone may send to the frame: print, generate, generate all,
// save or export, and then end the program. The program serves them only while it is idle; a
// request that comes while a modal dialog, a menu, a print job or a mouse mode holds it is
// kept and run once it is idle again (the Windows side checks on a timer).
#pragma once

#include <cstddef>

namespace zent {

enum class BatchRequest { none, print, generate, generate_all, save, export_file };

// The command a request runs before the end: 2225, 2235, 2245, 2210 or 2250 (0 for none).
unsigned batch_request_command(BatchRequest request);

// What becomes of a request that arrives.
enum class BatchArrival { run, kept, dropped };

// The requests of a run that wait for the program to be idle, oldest first. A kind that
// already waits is not kept twice, so that a caller repeating its request while the program
// is busy gets it done once.
class BatchRequestQueue {
 public:
  // A request arrives while the program is `idle` or not. It runs at once only while idle
  // and nothing older waits; otherwise it waits (or is dropped as a repetition).
  BatchArrival arrive(BatchRequest request, bool idle);
  // The request to run now: the oldest waiting one while idle, else none.
  BatchRequest next(bool idle);
  bool waiting() const { return count_ > 0; }
  std::size_t count() const { return count_; }
  void clear() { count_ = 0; }

 private:
  static constexpr std::size_t kKinds = 5;  // one place per kind
  BatchRequest held_[kKinds] = {};
  std::size_t count_ = 0;
};

// How the program goes after the command of a request.
enum class BatchEnding {
  exit,                // the command did its work: File > Exit
  end_unattended,      // it failed: the run ends without questions, with a non-zero exit code
  close_with_prompts,  // it failed while the user has edits the end would drop: the usual
                       // questions of a close, still with a non-zero exit code
};
// Whether the request's command tells by its result that it did its work: Save, Print and
// Export do; Generate and Generate all write nothing in this edition and always give 0.
bool batch_result_counts(BatchRequest request);
// `command_done`: the command's result (for a request whose result counts) and no failure
// noted before in the run.
BatchEnding batch_ending(bool command_done, bool batch_run, bool edits_unsaved);

}  // namespace zent
