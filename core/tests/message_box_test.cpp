// message_box: style rules, help contexts and frame handling around a box, the queue while
// nobody can answer, and the emergency reserve.
#include "core/platform/message_box.h"

#include "core/model/pool.h"
#include "core/tests/message_box_support.h"
#include "core/platform/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zent {
namespace {

using Calls = std::vector<std::string>;

// Drives message_box and show_queued_messages against a recording host: a test sets the host's
// fields to describe the frame, the cursor or a load request, makes the call, then checks the
// recorded boxes and calls. A fresh ScopedRecordingHost gives a case empty records, an empty queue
// and start-up over. The out-of-memory flag, the injected pool failure and the emergency reserve
// are global too, but the scope does not reset them, so the tests that touch them put them back.
TEST(MessageBox, AppliesTheStyleRules) {
  // Style 0 gains the exclamation icon; the other styles here gain none. With a frame a box
  // becomes task-modal unless it asks for system modality; without one, both kinds of modality are
  // taken out.
  struct Case {
    std::uint16_t style;
    bool frame;
    std::uint16_t shown;
  } const cases[] = {
      {0, false, BOX_ICON_EXCLAMATION},
      {0, true, BOX_ICON_EXCLAMATION | BOX_TASK_MODAL},
      {BOX_YES_NO | BOX_ICON_QUESTION, true, BOX_YES_NO | BOX_ICON_QUESTION | BOX_TASK_MODAL},
      {BOX_SYSTEM_MODAL | BOX_ICON_EXCLAMATION, true, BOX_SYSTEM_MODAL | BOX_ICON_EXCLAMATION},
      {BOX_SYSTEM_MODAL | BOX_ICON_EXCLAMATION, false, BOX_ICON_EXCLAMATION},
      {BOX_TASK_MODAL | BOX_OK_CANCEL, false, BOX_OK_CANCEL},
  };
  for (const Case& c : cases) {
    ScopedRecordingHost scope;
    scope.host.frame = c.frame;
    // Cancel differs from the host's default OK, so the result must come from the box.
    scope.host.answer = BUTTON_CANCEL;
    EXPECT_EQ(message_box(IDS_QUEUED_MESSAGE, c.style, 0, "text"), BUTTON_CANCEL);
    ASSERT_EQ(scope.host.boxes.size(), 1u);
    EXPECT_EQ(scope.host.boxes[0].style, c.shown) << "style " << c.style << " frame " << c.frame;
    EXPECT_EQ(scope.host.boxes[0].caption, "Zentavir(JAV)");
    EXPECT_EQ(scope.host.boxes[0].text, "text");
  }
}

TEST(MessageBox, SetsContextsAndRestoresTheFrameAroundTheBox) {
  // After "show" the tool windows return first, then the frame, the contexts and the focus, so the
  // focus is set when the frame has its old state again. The contexts are popped in the order they
  // were pushed, 6 before 1, and a system-modal box uses a single one with flag 7.
  struct Case {
    const char* what;
    bool frame, visible, enabled;
    std::uint16_t style, help_id;
    Calls calls;
  } const cases[] = {
      {"no frame yet: only cursor and tool windows",
       false, false, true, 0, 0,
       {"arrow", "tools off", "show", "tools back 21", "current cursor"}},
      {"help id 0 becomes the message id; focus comes back",
       true, true, true, 0, 0,
       {"arrow", "push 20199 6", "push 10104 1", "get focus", "enable 0", "tools off", "show",
        "tools back 21", "enable 1", "pop 6", "pop 1", "set focus", "current cursor"}},
      {"hidden, disabled frame: no focus kept, stays disabled",
       true, false, false, BOX_OK, 555,
       {"arrow", "push 555 6", "push 10104 1", "enable 0", "tools off", "show", "tools back 21",
        "enable 0", "pop 6", "pop 1", "current cursor"}},
      {"system modal: the manual's context",
       true, true, true, BOX_SYSTEM_MODAL | BOX_ICON_HAND, 555,
       {"arrow", "push 10127 7", "get focus", "enable 0", "tools off", "show", "tools back 21",
        "enable 1", "pop 7", "set focus", "current cursor"}},
  };
  for (const Case& c : cases) {
    ScopedRecordingHost scope;
    scope.host.frame = c.frame;
    scope.host.visible = c.visible;
    // enable_frame changes this field during the call, so the second "enable" shows whether the
    // earlier state was remembered: a frame that started disabled gets "enable 0" twice.
    scope.host.enabled = c.enabled;
    message_box(IDS_QUEUED_MESSAGE, c.style, c.help_id, "x");
    EXPECT_EQ(scope.host.calls, c.calls) << c.what;
  }
}

TEST(MessageBox, FormatsBoundedAndCutsAt511Characters) {
  struct Case {
    std::size_t argument_length;
    std::size_t shown_length;
  } const cases[] = {{0, 0}, {511, 511}, {512, 511}, {5000, 511}};
  // The shown text equals the argument, so the cut falls at 511 characters of it: 512 lose one and
  // 5000 lose 4489.
  for (const Case& c : cases) {
    ScopedRecordingHost scope;
    std::string argument(c.argument_length, 'w');
    message_box(IDS_QUEUED_MESSAGE, 0, 0, argument.c_str());
    ASSERT_EQ(scope.host.boxes.size(), 1u);
    EXPECT_EQ(scope.host.boxes[0].text, argument.substr(0, c.shown_length));
  }
  ScopedRecordingHost scope;
  message_box(65000, 0, 0);  // a message without a text shows an empty box
  ASSERT_EQ(scope.host.boxes.size(), 1u);
  EXPECT_EQ(scope.host.boxes[0].text, "");
}

// While start-up runs every box is answered OK at once; the OK-only ones appear later.
TEST(MessageBox, QueuesDuringStartUpAndShowsOnlyOkMessagesLater) {
  ScopedRecordingHost scope;
  // Baseline for the check at the end that the queue left no text allocated.
  int live_before = pool_live_allocations();
  startup_queue_active = 1;
  struct Queued {
    const char* text;
    std::uint16_t style;
    std::uint16_t help_id;
    bool shown_later;
  } const queued[] = {
      {"first", BOX_ICON_EXCLAMATION, 0, true},
      {"save?", BOX_YES_NO | BOX_ICON_QUESTION, 0, false},
      {"retry?", BOX_RETRY_CANCEL, 77, false},
      {"second", BOX_ICON_ASTERISK, 88, true},
      {"third", 0, 0, true},
  };
  // The host would say No, so an OK can only come from the queue.
  scope.host.answer = BUTTON_NO;
  for (const Queued& q : queued) EXPECT_EQ(message_box(IDS_QUEUED_MESSAGE, q.style, q.help_id, q.text), BUTTON_OK);
  EXPECT_TRUE(scope.host.boxes.empty());
  // The two questions are counted as well; they are dropped when the queue is shown.
  EXPECT_EQ(message_queue.count, 5u);

  // The frame appears between queuing and showing, so modality and contexts must be worked out at
  // showing time.
  scope.host.frame = true;
  show_queued_messages(&startup_queue_active);
  EXPECT_EQ(startup_queue_active, 0u);
  EXPECT_EQ(message_queue.count, 0u);
  std::vector<std::string> shown;
  for (const ShownBox& b : scope.host.boxes) shown.push_back(b.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "third"}));
  // Stored without modality (there was no frame), made task-modal now; help ids kept.
  ASSERT_EQ(scope.host.boxes.size(), 3u);
  EXPECT_EQ(scope.host.boxes[1].style, BOX_ICON_ASTERISK | BOX_TASK_MODAL);
  EXPECT_EQ(scope.host.boxes[2].style, BOX_ICON_EXCLAMATION | BOX_TASK_MODAL);
  EXPECT_NE(std::find(scope.host.calls.begin(), scope.host.calls.end(), "push 88 6"),
            scope.host.calls.end());
  EXPECT_NE(std::find(scope.host.calls.begin(), scope.host.calls.end(), "push 20199 6"),
            scope.host.calls.end());
  EXPECT_EQ(pool_live_allocations(), live_before) << "every queued text is freed";
}

TEST(MessageBox, KeepsTheFirstTenQueuedMessagesInOrder) {
  ScopedRecordingHost scope;
  startup_queue_active = 1;
  // Each text is a temporary that dies with its statement, so the queue needs its own copy. The
  // eleventh finds the queue full and is dropped; the ten older ones stay.
  for (int i = 1; i <= 11; ++i) message_box(IDS_QUEUED_MESSAGE, 0, 0, std::to_string(i).c_str());
  EXPECT_EQ(message_queue.count, 10u);
  show_queued_messages(&startup_queue_active);
  std::vector<std::string> shown;
  for (const ShownBox& b : scope.host.boxes) shown.push_back(b.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

TEST(MessageBox, QueuesWhileAnAddInLoadRequestIsServed) {
  ScopedRecordingHost scope;
  scope.host.serving_load_request = true;
  // OK comes back although the box has no such button, so callers must expect it.
  EXPECT_EQ(message_box(IDS_QUEUED_MESSAGE, BOX_YES_NO_CANCEL, 0, "question"), BUTTON_OK);
  EXPECT_EQ(message_box(IDS_QUEUED_MESSAGE, 0, 0, "note"), BUTTON_OK);
  EXPECT_TRUE(scope.host.boxes.empty());

  // Shown while the request is still being served: the note is queued again, not lost.
  startup_queue_active = 1;
  show_queued_messages(&startup_queue_active);
  EXPECT_TRUE(scope.host.boxes.empty());
  ASSERT_EQ(message_queue.count, 1u);
  EXPECT_STREQ(message_queue.entries[0].text, "note");

  // The call clears the flag it is given, which need not be the global one.
  std::uint16_t driven = 1;
  scope.host.serving_load_request = false;
  show_queued_messages(&driven);
  EXPECT_EQ(driven, 0u);
  ASSERT_EQ(scope.host.boxes.size(), 1u);
  EXPECT_EQ(scope.host.boxes[0].text, "note");
  EXPECT_EQ(message_queue.count, 0u);
}

TEST(MessageBox, SkipsAQueuedMessageWhoseTextCouldNotBeKept) {
  ScopedRecordingHost scope;
  startup_queue_active = 1;
  // With the flag set the copy of the text cannot be allocated, yet the message still takes a
  // place in the queue, with a null text.
  set_out_of_memory();
  message_box(IDS_QUEUED_MESSAGE, 0, 0, "lost");
  clear_out_of_memory();
  message_box(IDS_QUEUED_MESSAGE, 0, 0, "kept");
  ASSERT_EQ(message_queue.count, 2u);
  EXPECT_EQ(message_queue.entries[0].text, nullptr);
  // The entry with the null text is passed over rather than shown as an empty box.
  show_queued_messages(&startup_queue_active);
  ASSERT_EQ(scope.host.boxes.size(), 1u);
  EXPECT_EQ(scope.host.boxes[0].text, "kept");
}

TEST(MessageBox, FreesTheEmergencyReserveAroundABoxWhenMemoryRanOut) {
  struct Case {
    const char* what;
    bool out_of_memory;
    bool reserve;
    bool retake_fails;
    bool reserve_during_box;
    bool reserve_after;
  } const cases[] = {
      {"memory fine: the reserve stays", false, true, false, true, true},
      {"out of memory: freed for the box and taken again", true, true, false, false, true},
      {"out of memory, taking it again fails: no reserve", true, true, true, false, false},
      {"out of memory without a reserve", true, false, false, false, false},
  };
  for (const Case& c : cases) {
    ScopedRecordingHost scope;
    if (c.reserve) {
      ASSERT_TRUE(alloc_emergency_reserve());
    }
    if (c.out_of_memory) set_out_of_memory();
    // during_box runs after show_box has noted the reserve, so the failure hits the attempt to
    // take it back and not the freeing before.
    if (c.retake_fails) scope.host.during_box = [] { pool_fail_after(0); };
    message_box(IDS_OUT_OF_MEMORY, 0, 0);
    ASSERT_EQ(scope.host.boxes.size(), 1u);
    EXPECT_EQ(scope.host.boxes[0].text, "Out of memory. Job cancelled.");
    EXPECT_EQ(scope.host.boxes[0].reserve_present, c.reserve_during_box) << c.what;
    EXPECT_EQ(emergency_reserve != nullptr, c.reserve_after) << c.what;
    EXPECT_EQ(out_of_memory(), c.out_of_memory) << c.what << ": the flag is left as it was";
    // The scope leaves these three alone, so without the reset the next case would start with
    // them.
    pool_fail_after(-1);
    clear_out_of_memory();
    free_emergency_reserve();
  }
}

TEST(MessageBox, BusyCursorKeepsThePrintingCursor) {
  ScopedRecordingHost scope;
  scope.host.printing = false;
  EXPECT_EQ(busy_cursor(), scope.host.hourglass);
  scope.host.printing = true;
  EXPECT_EQ(busy_cursor(), scope.host.shown);
}

}  // namespace
}  // namespace zent
