// The batch requests' waiting rules: what runs at once, what waits for the program to be
// idle and in which order, and how the program goes after the request's command.
#include "app/batch_requests.h"

#include <gtest/gtest.h>

#include <vector>

namespace zent {
namespace {

using R = BatchRequest;
using A = BatchArrival;

// One move in a case's script, and the result expected of it. The test loop compares only one of
// the two results: arrival when request is set, runs when request is none. The other field is
// filler there, which is why the timer steps carry A::dropped.
struct Step {
  R request;  // none: only the timer's check
  bool idle;
  A arrival;  // for a request
  R runs;     // what the timer's check after it runs (none: nothing)
};

// Steps build on each other: each one meets the queue as the steps before it left it, so their
// order is part of the case.
struct QueueCase {
  const char* name;
  std::vector<Step> steps;
};

TEST(BatchRequestQueue, RunsWhenIdleAndKeepsWhatComesWhileBusyInOrder) {
  // In the case with an idle arrival, save comes with idle true but gets A::kept, not A::run,
  // because export_file and generate still wait. Each idle check then releases one request:
  // export_file, generate, save, and finally none.
  const QueueCase cases[] = {
      {"idle: at once, nothing waits", {{R::save, true, A::run, R::none}}},
      {"busy: kept until idle",
       {{R::save, false, A::kept, R::none},
        {R::none, false, A::dropped, R::none},
        {R::none, true, A::dropped, R::save},
        {R::none, true, A::dropped, R::none}}},
      {"a repetition while busy is done once",
       {{R::print, false, A::kept, R::none},
        {R::print, false, A::dropped, R::none},
        {R::none, true, A::dropped, R::print},
        {R::none, true, A::dropped, R::none}}},
      {"the oldest first; an idle arrival waits behind what waits",
       {{R::export_file, false, A::kept, R::none},
        {R::generate, false, A::kept, R::none},
        {R::save, true, A::kept, R::none},
        {R::none, true, A::dropped, R::export_file},
        {R::none, false, A::dropped, R::none},
        {R::none, true, A::dropped, R::generate},
        {R::none, true, A::dropped, R::save},
        {R::none, true, A::dropped, R::none}}},
      {"every kind waits at once",
       {{R::print, false, A::kept, R::none},
        {R::generate, false, A::kept, R::none},
        {R::generate_all, false, A::kept, R::none},
        {R::save, false, A::kept, R::none},
        {R::export_file, false, A::kept, R::none},
        {R::generate_all, false, A::dropped, R::none},
        {R::none, true, A::dropped, R::print},
        {R::none, true, A::dropped, R::generate},
        {R::none, true, A::dropped, R::generate_all},
        {R::none, true, A::dropped, R::save},
        {R::none, true, A::dropped, R::export_file},
        {R::none, true, A::dropped, R::none}}},
  };
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh queue for each case keeps one script's leftovers out of the next.
    BatchRequestQueue queue;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& s = c.steps[i];
      if (s.request != R::none) {
        EXPECT_EQ(queue.arrive(s.request, s.idle), s.arrival);
      } else {
        EXPECT_EQ(queue.next(s.idle), s.runs);
      }
    }
    // A script has to drain what it queued, so a new case that ends with a request still kept
    // fails here.
    EXPECT_FALSE(queue.waiting());
  }
}

TEST(BatchRequests, CommandsAndTheEndAfterThem) {
  EXPECT_EQ(batch_request_command(R::print), 2225u);
  EXPECT_EQ(batch_request_command(R::generate), 2235u);
  EXPECT_EQ(batch_request_command(R::generate_all), 2245u);
  EXPECT_EQ(batch_request_command(R::save), 2210u);
  EXPECT_EQ(batch_request_command(R::export_file), 2250u);
  // No request maps to command 0.
  EXPECT_EQ(batch_request_command(R::none), 0u);
  // Generate writes nothing and always gives 0: that is no failure.
  EXPECT_TRUE(batch_result_counts(R::save));
  EXPECT_TRUE(batch_result_counts(R::print));
  EXPECT_TRUE(batch_result_counts(R::export_file));
  EXPECT_FALSE(batch_result_counts(R::generate));
  EXPECT_FALSE(batch_result_counts(R::generate_all));

  struct EndCase {
    bool done, batch_run, edits;
    BatchEnding ending;
  };
  // With done false, only the pair batch_run false and edits true gives close_with_prompts; in a
  // batch run the ending stays end_unattended even with edits.
  const EndCase cases[] = {
      {true, true, false, BatchEnding::exit},
      {true, false, true, BatchEnding::exit},
      {false, true, false, BatchEnding::end_unattended},
      {false, true, true, BatchEnding::end_unattended},
      {false, false, false, BatchEnding::end_unattended},
      // A failure never drops the user's edits: the close asks as usual.
      {false, false, true, BatchEnding::close_with_prompts},
  };
  for (const EndCase& c : cases) {
    // gtest's Message writes bools as words, so a failure in the last case is traced as
    // "falsefalsetrue", in the order done, batch_run, edits.
    SCOPED_TRACE(testing::Message() << c.done << c.batch_run << c.edits);
    EXPECT_EQ(batch_ending(c.done, c.batch_run, c.edits), c.ending);
  }
}

}  // namespace
}  // namespace zent
