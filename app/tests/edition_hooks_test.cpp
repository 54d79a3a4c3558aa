// The edition hooks answer exactly what the shared code expects of this edition.
#include "core/document/edition_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/model/construct.h"

namespace zent {
namespace {

// Pins down what the edition hooks answer, which arguments they leave untouched, and how changes
// to the document reach an installed handler. The fixed results go through one table whose entries
// wrap each call and turn pointers and numbers alike into long long. The notification tests run on
// a fixture that installs a recorder as the handler; it logs each value and flag and hands back
// the state it replaced, so a test can check the results, the log and the final state. The fixture
// resets the recorder first and removes the handler afterwards, since both are shared between
// tests.
struct FixedResult {
  const char* hook;
  std::function<long long()> call;
  long long expected;
};

TEST(EditionHooks, EveryHookGivesItsFixedResult) {
  Construct construct{};
  construct.kind = KIND_LUM_PROC;
  Construct* c = &construct;
  // A made-up address that is only passed along; a hook that followed it would most likely crash
  // the test.
  void* window = reinterpret_cast<void*>(0x1234);
  char options[8] = {};
  // Turns a pointer into a number, so an expected 0 in a pointer row means that the hook returned
  // null.
  auto ptr = [](const void* p) { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(p)); };

  // The lambdas capture the locals by reference and run only in the loop below, while those locals
  // are still alive.
  const FixedResult cases[] = {
      {"create_resource_construct", [&] { return ptr(create_resource_construct()); }, 0},
      {"create_program_call_construct", [&] { return ptr(create_program_call_construct()); }, 0},
      {"edit_lum_proc_options", [&] { return (long long)edit_lum_proc_options(window, c); }, 1},
      {"edit_variable_construct", [&] { return (long long)edit_variable_construct(window, c); }, 1},
      {"free_lum_proc_options", [&] { return (long long)free_lum_proc_options(options); }, 0},
      {"lum_proc_options_text", [&] { return ptr(lum_proc_options_text(c)); }, 0},
      {"create_host_construct", [&] { return ptr(create_host_construct("SET X", 2, 5, 6)); }, 0},
      {"edit_lum_cond_construct", [&] { return (long long)edit_lum_cond_construct(window, c, 3); }, 1},
      {"edit_host_command_construct",
       [&] { return (long long)edit_host_command_construct(window, c); }, 0},
      {"structure_list_kind76_text", [&] { return ptr(structure_list_kind76_text(c)); }, 0},
      {"edit_host_construct_text", [&] { return (long long)edit_host_construct_text(); }, 1},
      {"host_construct_text", [&] { return ptr(host_construct_text(c, 1)); }, 0},
      {"edition_command_filter",
       [&] { return (long long)edition_command_filter(nullptr, 2210, 0); }, 1},
  };
  for (const FixedResult& r : cases) EXPECT_EQ(r.call(), r.expected) << r.hook;

  // The option record handed over for freeing is left alone.
  EXPECT_EQ(std::memcmp(options, "\0\0\0\0\0\0\0\0", 8), 0);
}

TEST(EditionHooks, ReplacementSyntaxIsAlwaysRightAndLeavesThePositionAlone) {
  // Empty, well-formed and unbalanced text must all give 0, so the answer cannot come from
  // parsing.
  for (const char* text : {"", "x = 1;", "))(("}) {
    // Set anew for each text to a value that stands out, so that a write to the position, even of
    // 0, would show.
    std::uint16_t position = 77;
    EXPECT_EQ(check_replacement_syntax(text, &position, 0, 0, 0), 0) << text;
    EXPECT_EQ(position, 77) << text;
  }
  EXPECT_EQ(check_replacement_syntax(nullptr, nullptr, 0, 0, 0), 0);
}

TEST(EditionHooks, FilePreviewWritesNoOutputAndHooksWithoutResultTouchNothing) {
  // Filled beforehand, so that even an empty string written by the hook would be noticed.
  char short_info[16] = "keep";
  char last_modification[16] = "keep too";
  edition_file_preview("C:\\X\\HOST.VRX", short_info, last_modification);
  EXPECT_STREQ(short_info, "keep");
  EXPECT_STREQ(last_modification, "keep too");

  Construct construct{};
  construct.kind = KIND_VRK_COMMAND;
  construct.line = 9;
  finish_host_command_construct(&construct);
  // A null construct must be accepted as well.
  finish_host_command_construct(nullptr);
  EXPECT_EQ(construct.kind, KIND_VRK_COMMAND);
  EXPECT_EQ(construct.line, 9);
  // Still null from the value initialisation above, so the hook has attached no record.
  EXPECT_EQ(construct.payload.record, nullptr);
  notify_layout_changed();
  edition_recent_menu_hook(nullptr, nullptr, 2400);
}

// A stand-in for the file commands' modified state.
struct ModifiedState {
  static std::uint16_t state;
  static std::vector<std::pair<int, int>> calls;
  // Keeps the old state before overwriting it, because the caller gets the state from before the
  // change. It is static, like the data it uses, so it can be installed without an object.
  static std::uint16_t set(std::uint16_t value, std::uint16_t flag) {
    calls.emplace_back(value, flag);
    std::uint16_t previous = state;
    state = value;
    return previous;
  }
};
std::uint16_t ModifiedState::state = 0;
std::vector<std::pair<int, int>> ModifiedState::calls;

class ModifiedNotifications : public ::testing::Test {
 protected:
  void SetUp() override {
    // The members are static and keep their contents from test to test; without the reset, results
    // and log would depend on the order of the tests.
    ModifiedState::state = 0;
    ModifiedState::calls.clear();
    set_document_modified_handler(&ModifiedState::set);
  }
  void TearDown() override { set_document_modified_handler(nullptr); }
};

TEST_F(ModifiedNotifications, DocumentModifiedForwardsValueAndFlagAndGivesThePreviousState) {
  EXPECT_EQ(notify_document_modified(1, 1), 0);
  // Each result is the value set by the call before: starting from 0, setting 1, 0, 1 gives back
  // 0, 1, 0 and leaves 1.
  EXPECT_EQ(notify_document_modified(0, 0), 1);
  EXPECT_EQ(notify_document_modified(1, 0), 0);
  EXPECT_EQ(ModifiedState::state, 1);
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {0, 0}, {1, 0}};
  EXPECT_EQ(ModifiedState::calls, expected);
}

TEST_F(ModifiedNotifications, SegmentNumberingMarksModifiedWithTheFlagSet) {
  ModifiedState::state = 0;
  EXPECT_EQ(notify_segment_numbers_changed(0x10002u, "1.2", 1), 0);
  // Neither the segment number nor its text reaches the handler: with null text the call still
  // logs value 1 and flag 1. It returns 1 because the call before left that state.
  EXPECT_EQ(notify_segment_numbers_changed(0x10002u, nullptr, 1), 1);
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {1, 1}};
  EXPECT_EQ(ModifiedState::calls, expected);
  EXPECT_EQ(ModifiedState::state, 1);
}

TEST_F(ModifiedNotifications, WithoutAHandlerNothingIsForwarded) {
  // Undoes the installation done by SetUp. With no handler to ask for a previous state, both
  // notifications give 0, and the empty log shows that the recorder was not reached.
  set_document_modified_handler(nullptr);
  EXPECT_EQ(notify_document_modified(1, 1), 0);
  EXPECT_EQ(notify_segment_numbers_changed(5, "5", 1), 0);
  EXPECT_TRUE(ModifiedState::calls.empty());
}

}  // namespace
}  // namespace zent
