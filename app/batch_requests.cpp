/*
 * Maps a batch request to its command number, decides whether an arriving one runs, waits or is
 * dropped, and picks how the run ends. Requests kept by arrive come out through next, oldest
 * first.
 */
#include "app/batch_requests.h"

namespace zent {

unsigned batch_request_command(BatchRequest request) {
  switch (request) {
    case BatchRequest::print: return 2225;
    case BatchRequest::generate: return 2235;
    case BatchRequest::generate_all: return 2245;
    case BatchRequest::save: return 2210;
    case BatchRequest::export_file: return 2250;
    case BatchRequest::none: break;
  }
  return 0;
}

BatchArrival BatchRequestQueue::arrive(BatchRequest request, bool idle) {
  if (request == BatchRequest::none) return BatchArrival::dropped;
  // Being idle is not enough: with save already waiting, a print that arrives now goes behind it.
  if (idle && count_ == 0) return BatchArrival::run;
  for (std::size_t i = 0; i < count_; ++i)
    if (held_[i] == request) return BatchArrival::dropped;
  held_[count_++] = request;  // five kinds, five places
  return BatchArrival::kept;
}

BatchRequest BatchRequestQueue::next(bool idle) {
  if (!idle || count_ == 0) return BatchRequest::none;
  const BatchRequest oldest = held_[0];
  // The rest move up one place, so held_[0] stays the oldest.
  for (std::size_t i = 1; i < count_; ++i) held_[i - 1] = held_[i];
  --count_;
  return oldest;
}

bool batch_result_counts(BatchRequest request) {
  return request == BatchRequest::save || request == BatchRequest::print ||
         request == BatchRequest::export_file;
}

BatchEnding batch_ending(bool command_done, bool batch_run, bool edits_unsaved) {
  if (command_done) return BatchEnding::exit;
  // A batch run gets no prompts: with batch_run true, even unsaved edits give end_unattended.
  if (batch_run || !edits_unsaved) return BatchEnding::end_unattended;
  return BatchEnding::close_with_prompts;
}

}  // namespace zent
