// The dispatcher's routing table, its memory guard and the set of built commands.
#include "app/dispatch.h"

#include <gtest/gtest.h>

#include "core/model/pool.h"

namespace zent {
namespace {

// Checks how a command number turns into a route, whether enough memory is free to run it, when a
// cut may delete, and which numbers count as built. The routing tests call route_command with a
// number, a program count and a running flag and compare fields of the route it returns, so they
// need no setup. The memory tests run on a fixture that swaps in a fake free-memory figure and
// clears the out-of-memory flag around each test, because both outlive a single call. The
// built-command test likewise clears its shared set before and after use.
struct RouteCase {
  unsigned id;
  CommandGroup group;
  bool mark;
  bool prompt_off;
};

TEST(DispatchTable, EachCommandGoesToItsHandlerGroup) {
  using G = CommandGroup;
  // Numeric neighbours need not share a group: 2335 is search although 2310 and 2365 on either
  // side are edit, and 4835 falls to mdi_default right after 4830 inserts.
  const RouteCase cases[] = {
      {200, G::scroll_view, false, false},   {211, G::scroll_view, false, false},
      {2200, G::file, true, true},           {2280, G::file, true, true},
      {2210, G::file_save, true, true},      {2290, G::file_save, true, true},
      {2230, G::printer_setup, false, false}, {2245, G::generate_all, false, false},
      {2255, G::export_file, false, false},  {2260, G::transfer, true, false},
      {2270, G::program, true, true},        {2310, G::edit, true, true},
      {2365, G::edit, true, true},           {2335, G::search, true, true},
      {2372, G::inplace_message, false, false}, {2375, G::inplace_ok, false, false},
      {2379, G::inplace_toggle, false, false}, {8150, G::help_on_text, false, false},
      {2461, G::enclose, true, true},        {2505, G::enclose, true, true},
      {2528, G::mdi_default, false, false},  {2610, G::clipboard_copy, false, false},
      {2630, G::insert, true, false},        {3806, G::insert, true, false},
      {4830, G::insert, true, false},        {4835, G::mdi_default, false, false},
      {8403, G::insert, true, true},         {6300, G::view, false, false},
      {6320, G::browse, false, false},       {6400, G::new_window, false, false},
      {6402, G::mdi_arrange, false, false},  {6403, G::mdi_close, false, false},
      {7300, G::representation, false, false}, {7450, G::fonts, false, false},
      {7510, G::tool_window, false, true},   {7570, G::source_attributes, false, false},
      {7600, G::save_settings, false, false}, {8160, G::about, true, false},
      {8305, G::recent_open, true, true},    {8600, G::escape, false, false},
      {8601, G::double_click, false, false}, {9598, G::addin_command, false, false},
      {9904, G::context_menu, false, false}, {8500, G::mdi_default, false, false},
  };
  for (const RouteCase& c : cases) {
    // A count of 0 and a flag of false keep listed programs out of this table; their numbers
    // depend on both arguments and have a test of their own.
    CommandRoute r = route_command(c.id, 0, false);
    EXPECT_EQ(r.group, c.group) << c.id;
    EXPECT_EQ(r.mark, c.mark) << c.id;
    EXPECT_EQ(r.prompt_off, c.prompt_off) << c.id;
  }
}

TEST(DispatchTable, BeforeActionsOfTheCommandsThatHaveThem) {
  EXPECT_TRUE(route_command(2210, 0, false).clear_last_write);
  EXPECT_FALSE(route_command(2200, 0, false).clear_last_write);
  EXPECT_TRUE(route_command(2225, 0, false).arm_printer_report);
  EXPECT_TRUE(route_command(7450, 0, false).arm_printer_report);
  // The false rows tie a before action to single commands: 7400 must not arm the report although
  // 7450 does, as 2200 must not clear what 2210 clears.
  EXPECT_FALSE(route_command(7400, 0, false).arm_printer_report);
  EXPECT_TRUE(route_command(2230, 0, false).mark_after);
  EXPECT_TRUE(route_command(8300, 0, false).capture_modifiers);
  EXPECT_TRUE(route_command(3100, 0, false).cancel_insertion);
  EXPECT_FALSE(route_command(8400, 0, false).cancel_insertion);
}

TEST(DispatchTable, ProgramCommandsExistOnlyForListedProgramsWhileNoneRuns) {
  // Listed programs are numbered from 9000, so with three of them 9002 is the last and 9003 is one
  // past the end and falls to the default group.
  EXPECT_EQ(route_command(9002, 3, false).group, CommandGroup::program);
  EXPECT_EQ(route_command(9003, 3, false).group, CommandGroup::mdi_default);
  // A running program takes even a number inside the list out of the program group, while the
  // fixed command 2270 below keeps its group.
  EXPECT_EQ(route_command(9000, 3, true).group, CommandGroup::mdi_default);
  EXPECT_EQ(route_command(2270, 0, true).group, CommandGroup::program);
}

class MemoryGuard : public ::testing::Test {
 protected:
  // Reads a static member, so a test can change the free amount between calls without installing
  // the source again.
  static std::uint32_t fake_free() { return free_kb; }
  void SetUp() override {
    clear_out_of_memory();
    set_free_memory_source(fake_free);
  }
  void TearDown() override {
    set_free_memory_source(nullptr);
    clear_out_of_memory();
  }
  static std::uint32_t free_kb;
};
std::uint32_t MemoryGuard::free_kb = 0;

TEST_F(MemoryGuard, HeavyCommandsNeedFiftyKilobytesTheRestTen) {
  struct Case {
    unsigned id;
    std::uint32_t free;
    int runs;
  };
  // The rows sit on both sides of each limit, and the limit itself is enough: 2205 is refused at
  // 49 KB and runs at 50 KB.
  const Case cases[] = {
      {2220, 9, 0},   {2220, 10, 1},  // Save as is not heavy
      {2205, 49, 0},  {2205, 50, 1},  // Open is
      {7510, 49, 0},  {6000, 50, 1},  {2365, 10, 1}, {2365, 0, 0},
  };
  for (const Case& c : cases) {
    // Without this, the refusal of 2220 at 9 KB could still show as a set flag when the next row
    // runs at 10 KB.
    clear_out_of_memory();
    free_kb = c.free;
    EXPECT_EQ(has_memory_for_command(c.id), c.runs) << c.id << " with " << c.free << " KB";
    // A refused command leaves the flag set for the report after it.
    EXPECT_EQ(out_of_memory(), c.runs == 0) << c.id;
  }
  EXPECT_EQ(required_memory_kb(7505), 50u);
  EXPECT_EQ(required_memory_kb(7520), 10u);
}

TEST_F(MemoryGuard, TheReportClearsTheFlagItShows) {
  free_kb = 5;
  // Asserted rather than expected: unless the command is refused, no flag is set and the report
  // below would have nothing to clear.
  ASSERT_EQ(has_memory_for_command(2200), 0);
  report_out_of_memory();
  EXPECT_FALSE(out_of_memory());
  report_out_of_memory();  // nothing to report: no box, flag stays clear
  EXPECT_FALSE(out_of_memory());
}

TEST(Cut, DeletesOnlyWhatTheClipboardHolds) {
  // The one combination that permits deleting; each call below spoils a single argument, so a
  // failure points at the condition that was missed.
  EXPECT_TRUE(cut_may_delete(true, false, 0));
  EXPECT_FALSE(cut_may_delete(false, false, 0));   // the copy failed
  EXPECT_FALSE(cut_may_delete(true, true, 0));     // memory ran out meanwhile
  EXPECT_FALSE(cut_may_delete(true, false, 'C'));  // the disk of the copy ran full
}

TEST(BuiltCommands, OnlyMarkedCommandsAreBuilt) {
  clear_built_commands();
  EXPECT_FALSE(is_command_built(2280));
  // Both ends of the range are included: 6401 and 6404 become built, while 6400 just below stays
  // unbuilt.
  set_commands_built(6401, 6404, true);
  EXPECT_TRUE(is_command_built(6401));
  EXPECT_TRUE(is_command_built(6404));
  EXPECT_FALSE(is_command_built(6400));
  // Equal ends change one number, here taking 6402 back out of the range marked above.
  set_commands_built(6402, 6402, false);
  EXPECT_FALSE(is_command_built(6402));
  // 70000 does not fit in 16 bits and must still get a plain false.
  EXPECT_FALSE(is_command_built(70000));
  clear_built_commands();
  EXPECT_FALSE(is_command_built(6401));
}

}  // namespace
}  // namespace zent
