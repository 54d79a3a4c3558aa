// Construct factory: default children by command, placeholder rules, the model-level insert,
// segment ids and numbering, wrapping, installing a tree and the insert-content dispatch.
#include "core/model/factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/tests/tree_support.h"
#include "core/model/work_buffers.h"

namespace zent {
namespace {

using namespace zent::tree;

// Sources, window hooks, the failure setting and the out-of-memory flag are process-wide, so each
// test starts with empty sources and hooks and leaves neither a pending failure nor the flag to
// the next one.
class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    // The reset replaces sources and hooks by empty structs rather than restoring earlier ones. A
    // test that needs a source or hook must therefore install it in its own body.
    reset();
    // Passing -1 ends the failure setting. A test that stops at an ASSERT between switching it on
    // and off would otherwise make later tests run out of memory.
    pool_fail_after(-1);
    clear_out_of_memory();
  }
  static void reset() {
    set_factory_sources({});
    set_diagram_window_hooks({});
  }
  // As a member it is built before SetUp and destroyed after TearDown. By then the Owned locals of
  // the test body have given back their trees, so what is still taken from the pool counts as left
  // behind.
  PoolBalance balance_;
};

// The kind/role names as `describe` writes them.
std::string ph(const char* owner, const char* role) {
  // ph("IF", "THEN") gives "PLACEHOLDER(IF, THEN)". A placeholder is named by the construct and
  // role it stands for, so the same role under another owner gives a different text.
  return std::string("PLACEHOLDER(") + owner + ", " + role + ")";
}

// A new case has a placeholder for its header but a real BREAK in its body. The default branch has
// the same body and no header list at all.
std::string case_branch() { return "CASE{HEADER:[" + ph("CASE", "HEADER") + "] BRANCH_BODY:[BREAK]}"; }
std::string default_branch() { return "DEFAULT{BRANCH_BODY:[BREAK]}"; }
// Here both lists hold placeholders. The same shape serves for the ordinary branches of an
// ON_CONDITION and for its OTHERWISE branch.
std::string condition_branch() {
  return "ON_CONDITION_BRANCH{CONDITION:[" + ph("ON_CONDITION_BRANCH", "CONDITION") +
         "] BRANCH_BODY:[" + ph("ON_CONDITION_BRANCH", "BRANCH_BODY") + "]}";
}
std::string selector_branch() {
  return "ON_SELECTOR_BRANCH{HEADER:[" + ph("ON_SELECTOR_BRANCH", "HEADER") + "] BRANCH_BODY:[" +
         ph("ON_SELECTOR_BRANCH", "BRANCH_BODY") + "]}";
}
// A new switch has three branches: two cases, then the default last. The shapes are compared as
// text, so the order counts.
std::string switch_cases() { return case_branch() + ", " + case_branch() + ", " + default_branch(); }

// Runs create_construct without any source installed, so each shape comes from the factory's own
// default children. That is why 5000 gives an ACTION_BLOCK here, while the test with a standard
// file source gets that file's content for the same command.
TEST_F(FactoryTest, EveryCommandGivesItsShape) {
  struct Case {
    std::uint16_t command;
    std::string shape;
  };
  // Two rows differ from the usual pattern: 4310 gives a bare placeholder owned by AND, with no
  // AND around it, and 4950 gives the ITERATION of 4940 with its two headers already filled with
  // "0" and "1". A segment reads as #0 because creating it does not number it.
  const std::vector<Case> cases = {
      // This edition's Insert menu.
      {3000, "STATEMENT"},
      {3010, "SEGMENT#0{HEADER:[" + ph("SEGMENT", "HEADER") + "] BODY:[]}"},
      {3100, "IF{CONDITION:[" + ph("IF", "CONDITION") + "] THEN:[" + ph("IF", "THEN") +
                 "] ELSE:[" + ph("IF", "ELSE") + "]}"},
      {3200, "WHILE{CONDITION:[" + ph("WHILE", "CONDITION") + "] BODY:[" + ph("WHILE", "BODY") + "]}"},
      {3650, "BLOCK{HEADER:[" + ph("BLOCK", "HEADER") + "] BODY:[" + ph("BLOCK", "BODY") + "]}"},
      {3710, "FOR{HEADER:[" + ph("FOR", "HEADER") + "] BODY:[" + ph("FOR", "BODY") + "]}"},
      {3720, "DO_WHILE{BODY:[" + ph("DO_WHILE", "BODY") + "] CONDITION:[" +
                 ph("DO_WHILE", "CONDITION") + "]}"},
      {3740, "FUNCTION{HEADER:[" + ph("FUNCTION", "HEADER") + "] BODY:[" + ph("FUNCTION", "BODY") + "]}"},
      {3780, "BREAK"},
      {3790, "CONTINUE"},
      {4400, "SWITCH{HEADER:[" + ph("SWITCH", "HEADER") + "] BRANCHES:[" + switch_cases() + "]}"},
      {4500, case_branch()},
      {4600, default_branch()},
      {4700, "RETURN{HEADER:[" + ph("RETURN", "HEADER") + "]}"},
      {4710, "CLASS{HEADER:[" + ph("CLASS", "HEADER") + "] BODY:[" + ph("CLASS", "BODY") +
                 "] TRAILING_DECLARATIONS:[" + ph("CLASS", "TRAILING_DECLARATIONS") + "]}"},
      {4720, "PRIVATE"},
      {4730, "PUBLIC"},
      {4740, "PROTECTED"},
      // Other editions' constructs.
      {3150, "IF_ERROR{THEN:[" + ph("IF_ERROR", "THEN") + "] ELSE:[" + ph("IF_ERROR", "ELSE") + "]}"},
      {3300, "ON_CONDITION{BRANCHES:[" + condition_branch() + ", " + condition_branch() +
                 "] OTHERWISE:[" + condition_branch() + "]}"},
      {3500, "CYCLE{BODY:[" + ph("CYCLE", "BODY") + "]}"},
      {3600, "WHEN_EXIT{CONDITION:[" + ph("WHEN_EXIT", "CONDITION") + "]}"},
      {3700, "FRAME{HEADER:[" + ph("FRAME", "HEADER") + "] BODY:[" + ph("FRAME", "BODY") +
                 "] TRAILING_DECLARATIONS:[" + ph("FRAME", "TRAILING_DECLARATIONS") + "]}"},
      {3730, "CALL{HEADER:[" + ph("CALL", "HEADER") + "]}"},
      {3733, "LUM_PROC{DECLARATIONS:[" + ph("LUM_PROC", "DECLARATIONS") + "] BODY:[" +
                 ph("LUM_PROC", "BODY") + "] ABNORMAL_END:[" + ph("LUM_PROC", "ABNORMAL_END") + "]}"},
      {3735, "VARIABLE{BODY:[]}"},
      {3737, "VARIANT"},
      {3745, "VR_FUNCTION{HEADER:[" + ph("VR_FUNCTION", "HEADER") + "] BODY:[" +
                 ph("VR_FUNCTION", "BODY") + "]}"},
      {3750, "ON_SELECTOR{HEADER:[" + ph("ON_SELECTOR", "HEADER") + "] BRANCHES:[" +
                 selector_branch() + ", " + selector_branch() + "] OTHERWISE:[" +
                 selector_branch() + "]}"},
      {3770, "LEAVE{HEADER:[" + ph("LEAVE", "HEADER") + "]}"},
      {3775, "WHEN_LEAVE{CONDITION:[" + ph("WHEN_LEAVE", "CONDITION") + "] HEADER:[" +
                 ph("WHEN_LEAVE", "HEADER") + "]}"},
      {3880, "JUMP_RESTART"},
      {4310, ph("AND", "CONDITION")},
      {4320, "AND{CONDITION:[" + ph("AND", "CONDITION") + ", " + ph("AND", "CONDITION") + "]}"},
      {4330, "OR{CONDITION:[" + ph("OR", "CONDITION") + ", " + ph("OR", "CONDITION") + "]}"},
      {4340, "XOR{CONDITION:[" + ph("XOR", "CONDITION") + ", " + ph("XOR", "CONDITION") + "]}"},
      {4350, "NOT{CONDITION:[" + ph("NOT", "CONDITION") + "]}"},
      {4930, "CHOICE{BRANCHES:[" + default_branch() + ", " + default_branch() + "]}"},
      {4940, "ITERATION{HEADER:[" + ph("ITERATION", "HEADER") + "] SECOND_HEADER:[" +
                 ph("ITERATION", "SECOND_HEADER") + "] BODY:[" + ph("ITERATION", "BODY") + "]}"},
      {4950, "ITERATION{HEADER:[STATEMENT\"0\"] SECOND_HEADER:[STATEMENT\"1\"] BODY:[" +
                 ph("ITERATION", "BODY") + "]}"},
      {5000, "ACTION_BLOCK{HEADER:[" + ph("ACTION_BLOCK", "HEADER") + "] BODY:[" +
                 ph("ACTION_BLOCK", "BODY") + "] ABNORMAL_END:[" +
                 ph("ACTION_BLOCK", "ABNORMAL_END") + "]}"},
      {5300, "VRK_COMMAND"},
      {5350, "VRK_COMMAND"},
      {5400, "FREE_FORMAT"},
  };
  for (const Case& c : cases) {
    // Owned frees the construct at the end of each round, also when the ASSERT below leaves the
    // test early.
    Owned made(create_construct(nullptr, c.command));
    ASSERT_NE(made.root, nullptr) << c.command;
    EXPECT_EQ(describe(made.root), c.shape) << c.command;
    // A command gives one root without a successor. Kinds that need several elements, such as the
    // branches of a switch, hold them in child lists and not beside the root.
    EXPECT_EQ(made.root->next, nullptr) << c.command;
    EXPECT_EQ(made.root->line, 0) << c.command;
    // The null second argument is the expected back link of the root: a new construct is not
    // attached to anything yet, while its children must already point back correctly.
    EXPECT_EQ(back_links_consistent(made.root, nullptr), 1) << c.command;
  }
}

// Covers what `describe` does not show: 5300 and 5350 both read as VRK_COMMAND and differ only in
// the type of their side record, 1 or 2. The reverse table needs that value as the variant to find
// the right command again.
TEST_F(FactoryTest, SideRecordsAndSegmentsOfNewConstructs) {
  Owned command(create_construct(nullptr, 5300));
  Owned statement(create_construct(nullptr, 5350));
  ASSERT_NE(vrk_command_record(command.root), nullptr);
  ASSERT_NE(vrk_command_record(statement.root), nullptr);
  EXPECT_EQ(vrk_command_record(command.root)->type, 1);
  EXPECT_EQ(vrk_command_record(statement.root)->type, 2);

  // The counter is global and other tests move it, so the expected ids are relative: with a
  // counter of 41 the two segments get 42 and 43.
  std::uint32_t before = last_level_id;
  Owned first(create_construct(nullptr, FACTORY_SEGMENT));
  Owned second(create_construct(nullptr, FACTORY_SEGMENT));
  ASSERT_NE(segment_info(first.root), nullptr);
  EXPECT_EQ(segment_info(first.root)->segment_id, before + 1);
  EXPECT_EQ(segment_info(second.root)->segment_id, before + 2);
  // The loaded flag is what tells an empty body from one that is still on file. A new segment has
  // a null body and must carry the flag, or its body would count as not read yet.
  EXPECT_EQ(segment_flags(first.root), SEGMENT_BODY_LOADED);
  EXPECT_EQ(segment_body(first.root), nullptr);
}

TEST_F(FactoryTest, CommandsThatCreateNothing) {
  // Unknown ids, the kinds this edition does not create, and paste with an empty clipboard.
  for (std::uint16_t command : {0, 1, 2999, 3001, 5100, 5200, 9999, 2630, 2640, 5500, 8400}) {
    EXPECT_EQ(create_construct(nullptr, command), nullptr) << command;
  }
  // A null result has two meanings, and only the flag separates them: an unknown command or an
  // empty clipboard must not look like an allocation failure.
  EXPECT_FALSE(out_of_memory());
}

// --- Sources -------------------------------------------------------------------------------

const char* g_clipboard_text = nullptr;
std::uint16_t g_pending_command = 0;
int g_standard_file_loads = 0;
unsigned g_standard_file_id = 0;

// Returns a pool copy because g_clipboard_text points at a literal, which no one may free. A null
// text stands for an empty clipboard.
char* fake_clipboard_text(WindowRef) { return g_clipboard_text ? pool_strdup(g_clipboard_text) : nullptr; }
std::uint16_t fake_pending_command() { return g_pending_command; }
// Counts the loads and keeps the id only when no name is passed. A load by name records 0, so the
// comparison with kStandardFileNameId in the test also covers which of the two arguments was used.
Construct* fake_standard_file(WindowRef, const char* name, unsigned id) {
  ++g_standard_file_loads;
  g_standard_file_id = name ? 0 : id;
  return statement("standard");
}

// The text goes into one construct as it is: the line break inside it neither splits it into two
// statements nor gets converted. The command decides only the kind, STATEMENT or FREE_FORMAT.
TEST_F(FactoryTest, PasteTakesTheClipboardText) {
  FactorySources sources = {};
  sources.paste_clipboard_text = fake_clipboard_text;
  set_factory_sources(sources);
  g_clipboard_text = "a = 1;\r\nb = 2;";
  Owned pasted(create_construct(nullptr, FACTORY_PASTE));
  Owned free_format(create_construct(nullptr, FACTORY_PASTE_FREE_FORMAT));
  EXPECT_EQ(describe(pasted.root), "STATEMENT\"a = 1;\r\nb = 2;\"");
  EXPECT_EQ(describe(free_format.root), "FREE_FORMAT\"a = 1;\r\nb = 2;\"");
  // The source stays installed and now returns null, which is a different path from having no
  // source at all. Both must create nothing.
  g_clipboard_text = nullptr;
  EXPECT_EQ(create_construct(nullptr, FACTORY_PASTE), nullptr);
}

// The action block command asks the standard file source first and falls back to the default
// children only when the pending command is kStandardFileBlockedCommand. The 2360 row shows that a
// pending command as such does not block the load.
TEST_F(FactoryTest, ActionBlockInsertsTheStandardFileUnlessBlocked) {
  FactorySources sources = {};
  sources.load_standard_file = fake_standard_file;
  sources.pending_command = fake_pending_command;
  set_factory_sources(sources);
  struct Case {
    std::uint16_t pending;
    int loads;
    const char* shape_start;
  };
  const Case cases[] = {{0, 1, "STATEMENT\"standard\""},
                        {2360, 1, "STATEMENT\"standard\""},
                        {kStandardFileBlockedCommand, 0, "ACTION_BLOCK{"}};
  for (const Case& c : cases) {
    g_pending_command = c.pending;
    g_standard_file_loads = 0;
    Owned made(create_construct(nullptr, FACTORY_ACTION_BLOCK));
    EXPECT_EQ(g_standard_file_loads, c.loads) << c.pending;
    // rfind with position 0 can match only at the start, so this is a prefix test. The blocked
    // case checks just the kind, as the full default shape is covered by the table of all
    // commands.
    EXPECT_EQ(describe(made.root).rfind(c.shape_start, 0), 0u) << describe(made.root);
    // Without a load the id still holds the value of the previous round, so it says nothing and is
    // not checked.
    if (c.loads) {
      EXPECT_EQ(g_standard_file_id, kStandardFileNameId);
    }
  }
}

int g_file_calls = 0;
std::uint16_t g_recent_command = 0;
bool g_private_format = false;
Construct* fake_clipboard_diagram(WindowRef) { return statement("from clipboard"); }
bool fake_private_format() { return g_private_format; }
// Writes through `failed` without testing it, so the dispatch has to pass a valid pointer to its
// sources even when its own caller gave none.
Construct* fake_insert_file(WindowRef, int* failed) {
  ++g_file_calls;
  *failed = 0;
  return statement("file");
}
// Stands for a file that could not be read: null together with failed = 1. The command is recorded
// to show that the dispatch hands it on unchanged, since it says which recent file is meant.
Construct* fake_recent_file(WindowRef, std::uint16_t command, int* failed) {
  g_recent_command = command;
  *failed = 1;  // the file could not be read
  return nullptr;
}

// create_insert_content picks a source by command: paste takes the clipboard diagram if the
// private format is available and the clipboard text otherwise, the file commands go to their own
// sources, and the rest goes to the plain factory.
TEST_F(FactoryTest, InsertContentComesFromItsSource) {
  g_file_calls = 0;
  g_recent_command = 0;
  g_private_format = false;
  FactorySources sources = {};
  sources.get_clipboard_diagram = fake_clipboard_diagram;
  sources.private_format_available = fake_private_format;
  sources.insert_file_command = fake_insert_file;
  sources.insert_recent_file = fake_recent_file;
  set_factory_sources(sources);
  struct Case {
    std::uint16_t command;
    bool private_format;
    const char* shape;
    int failed;
  };
  // The BREAK row has the private format available and still gives a BREAK, so the clipboard plays
  // a part only for paste. An unknown command such as 4242 reports failed = 1, although
  // create_construct alone just returns null.
  const Case cases[] = {
      {FACTORY_PASTE, true, "STATEMENT\"from clipboard\"", 0},
      {FACTORY_PASTE, false, "", 1},  // no clipboard text source: nothing to paste
      {FACTORY_INSERT_FILE, false, "STATEMENT\"file\"", 0},
      {8403, false, "", 1},
      {FACTORY_BREAK, true, "BREAK", 0},
      {4242, false, "", 1},
  };
  for (const Case& c : cases) {
    g_private_format = c.private_format;
    // Starts at -1, a value no case expects, so a path that forgets to write the result is noticed
    // even where 0 would be right.
    int failed = -1;
    Owned made(create_insert_content(nullptr, c.command, &failed));
    // `describe` gives an empty string for a null tree, so the failing rows need no branch of
    // their own.
    EXPECT_EQ(describe(made.root), c.shape) << c.command;
    EXPECT_EQ(failed, c.failed) << c.command;
  }
  EXPECT_EQ(g_recent_command, 8403);
  // Of the six rows only FACTORY_INSERT_FILE may reach the file source. The recent-file command
  // 8403 has to go to the other one.
  EXPECT_EQ(g_file_calls, 1);
}

// SetUp has left the sources empty, so both commands find no one to ask. The second call also
// shows that the result pointer is optional: null is accepted and the failure is then seen from
// the null tree.
TEST_F(FactoryTest, InsertFileWithoutItsSourceFails) {
  int failed = 0;
  EXPECT_EQ(create_insert_content(nullptr, FACTORY_INSERT_FILE, &failed), nullptr);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(create_insert_content(nullptr, FACTORY_INSERT_RECENT_LAST, nullptr), nullptr);
}

// --- Reverse table ---------------------------------------------------------------------------

TEST_F(FactoryTest, InsertCommandForKind) {
  // Checks the way back from a kind to its insert command. The variant matters for kind 2, where 1
  // gives 5300 and 2 gives 5350; a result of 0 means that the kind has no insert command.
  struct Case {
    std::uint16_t kind, variant, command;
  };
  const Case cases[] = {
      {2, 1, 5300},  {2, 2, 5350},  {3, 1, 3100},  {4, 1, 3200},  {5, 1, 3500},  {6, 1, 3600},
      {7, 1, 3300},  {8, 1, 3400},  {9, 1, 4320},  {10, 1, 4330}, {11, 1, 4350}, {12, 1, 4310},
      {13, 1, 3650}, {14, 1, 3010}, {15, 1, 3000}, {16, 1, 3750}, {17, 1, 3760}, {18, 1, 3710},
      {19, 1, 3720}, {20, 1, 3730}, {21, 1, 3775}, {22, 1, 3780}, {23, 1, 3790}, {24, 1, 3770},
      {25, 1, 3150}, {26, 1, 5000}, {27, 1, 3733}, {28, 1, 5400}, {29, 1, 4400}, {30, 1, 4500},
      {31, 1, 4600}, {32, 1, 4700}, {33, 1, 3735}, {48, 1, 3740}, {51, 1, 3700}, {54, 1, 3880},
      {62, 1, 4340}, {65, 1, 4710}, {66, 1, 4720}, {67, 1, 4730}, {68, 1, 4740}, {71, 1, 3737},
      {77, 1, 3745}, {0, 1, 0},     {1, 1, 0},     {49, 1, 0},    {50, 1, 0},    {69, 1, 0},
      {70, 1, 0},    {76, 1, 0},    {78, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(insert_command_for_kind(c.kind, c.variant), c.command) << c.kind;

  // The command of a kind creates that kind (12's command makes the placeholder of a
  // condition place instead).
  for (std::uint16_t kind = 1; kind <= kLastConstructKind; ++kind) {
    // Walks the whole range of kinds instead of a list, so a new kind with a command that creates
    // something else fails here without a new row.
    std::uint16_t command = insert_command_for_kind(kind, 1);
    if (!command || kind == KIND_LUM_COND) continue;
    Owned made(create_construct(nullptr, command));
    ASSERT_NE(made.root, nullptr) << kind;
    EXPECT_EQ(made.root->kind, kind);
  }
}

// --- Allocation failures -------------------------------------------------------------------

// Fills the Construct chunk with `fillers` slots so that the construct being built runs out
// of memory after a different number of allocations each time.
TEST_F(FactoryTest, FailureMidwayLeavesNothingBehind) {
  // The number of free slots in a round is worked out from the fillers alone. Constructs left by
  // another test would shift that count and move the point of failure.
  ASSERT_EQ(pool_chunk_count(0), 0) << "an earlier test left constructs behind";
  for (std::uint16_t command : std::initializer_list<std::uint16_t>{FACTORY_SWITCH, FACTORY_CLASS, 3300}) {
    int failures = 0;
    // The bound is inclusive so that the last round starts with every slot of the chunk taken. The
    // rounds before leave one slot, then two and so on, which moves the failure through the steps
    // of building the construct.
    for (int fillers = 0; fillers <= kPoolSlotsPerChunk; ++fillers) {
      std::vector<Construct*> filler;
      // BREAK has no children, so each filler takes exactly one construct slot.
      for (int i = 0; i < fillers; ++i) filler.push_back(alloc_construct(KIND_BREAK));
      // From here the pool can still hand out free slots but gets no new memory. The setting
      // surrounds just the one call, because the fillers before it and the comparison construct
      // after it must succeed.
      pool_fail_after(0);
      Construct* made = create_construct(nullptr, command);
      pool_fail_after(-1);
      if (made) {
        EXPECT_FALSE(out_of_memory());
        // A success under pressure must be complete: the shape is compared with one built with
        // memory to spare, so a construct that silently lacks some children does not pass.
        Owned complete(create_construct(nullptr, command));
        EXPECT_EQ(describe(made), describe(complete.root));
        free_construct_list(nullptr, made);
      } else {
        ++failures;
        // A null result must come with the flag. Whether the partly built children were freed is
        // left to the pool balance of the fixture.
        EXPECT_TRUE(out_of_memory()) << command << " with " << fillers;
      }
      pool_fail_after(-1);
      // The flag stays set until it is cleared, and while it is set nothing is created. Without
      // this line the fillers of the next round would fail too.
      clear_out_of_memory();
      for (Construct* c : filler) free_block(c);
    }
    // More than one failure per command is required, so that the failure really fell at different
    // depths of the construction and not just at the first allocation.
    EXPECT_GT(failures, 1) << command;
  }
}

TEST_F(FactoryTest, NothingIsCreatedWhileMemoryIsOut) {
  // Built before the flag is set, because the flag would stop this construct as well.
  Owned owner(make(KIND_SWITCH));
  set_out_of_memory();
  std::uint32_t before = last_level_id;
  EXPECT_EQ(create_construct(nullptr, FACTORY_IF), nullptr);
  EXPECT_EQ(create_construct(nullptr, FACTORY_SEGMENT), nullptr);
  EXPECT_EQ(create_segment_info(0), nullptr);
  // A refused segment must not use up an id, so the counter may move only once the allocation has
  // succeeded.
  EXPECT_EQ(last_level_id, before);
  // The two roles stand for the two ways to fill a range: a single placeholder for the header, and
  // whole branches with children of their own.
  for (std::uint16_t role : {ROLE_HEADER, ROLE_BRANCHES}) {
    ConstructRange range;
    make_placeholder_range(owner.root, role, &range);
    EXPECT_EQ(range.first, nullptr) << role;
  }
}

// --- Segment ids -------------------------------------------------------------------------

TEST_F(FactoryTest, SegmentIdsAndTheCounter) {
  // An id of 0 asks for a new one, another value is taken over as it is. The counter is the
  // highest id known so far: with 10, a request for 7 leaves it at 10 and a request for 900 raises
  // it to 900, so later new ids do not collide.
  struct Case {
    std::uint32_t counter_before;
    std::uint32_t requested;
    std::uint32_t id;
    std::uint32_t counter_after;
  };
  const Case cases[] = {
      {10, 0, 11, 11},     // a new id
      {10, 7, 7, 10},      // an id below the counter keeps the counter
      {10, 10, 10, 10},
      {10, 900, 900, 900}, // a larger id raises it
      {0xFFFFFFFFu, 0, 1, 1},  // the counter goes on at 1, never at 0
  };
  for (const Case& c : cases) {
    // Set in each round because the previous round moved the counter. In the last row 0xFFFFFFFF +
    // 1 wraps to 0, which would read as "no id", so the result has to be 1.
    last_level_id = c.counter_before;
    SegmentInfo* info = create_segment_info(c.requested);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->segment_id, c.id) << c.requested;
    EXPECT_EQ(last_level_id, c.counter_after) << c.requested;
    EXPECT_EQ(info->body, nullptr);
    EXPECT_EQ(info->record_offset, 0u);
    free_block(info);
  }
  last_level_id = 41;
  SegmentInfo* a = create_segment_info(0);
  SegmentInfo* b = create_segment_info(0);
  EXPECT_EQ(a->segment_id, 42u);
  EXPECT_EQ(b->segment_id, 43u);
  free_block(a);
  free_block(b);
}

// --- Placeholder rules ---------------------------------------------------------------------

TEST_F(FactoryTest, PlaceholderRangesByOwnerAndRole) {
  // make_placeholder_range only builds the range and says where it belongs; linking it is a
  // separate step. The test does both and compares the whole tree, so a wrong place shows as
  // clearly as a wrong placeholder.
  struct Case {
    const char* what;
    Construct* (*build)();        // the tree; `owner_of` picks the owner in it
    Construct* (*owner_of)(Construct* tree);
    std::uint16_t role;
    std::string tree_after;       // the tree once the range is inserted
  };
  auto self = [](Construct* t) { return t; };
  // A filled role gets nothing, except that AND, OR and XOR are filled up to two operands: none
  // gives two placeholders, one gives one, two give none. An empty segment body takes the
  // placeholder of the place the segment stands in, so inside an IF's condition it reads
  // PLACEHOLDER(IF, CONDITION), and a segment at the root gets none.
  const std::vector<Case> cases = {
      {"empty then", [] { return make(KIND_IF, {statement("c"), nullptr, statement("e")}); }, self,
       ROLE_THEN,
       "IF{CONDITION:[STATEMENT\"c\"] THEN:[" + ph("IF", "THEN") + "] ELSE:[STATEMENT\"e\"]}"},
      {"filled else", [] { return make(KIND_IF, {nullptr, nullptr, statement("e")}); }, self,
       ROLE_ELSE, "IF{CONDITION:[] THEN:[] ELSE:[STATEMENT\"e\"]}"},
      {"empty and", [] { return make(KIND_AND); }, self, ROLE_CONDITION,
       "AND{CONDITION:[" + ph("AND", "CONDITION") + ", " + ph("AND", "CONDITION") + "]}"},
      {"short or", [] { return make(KIND_OR, {statement("a")}); }, self, ROLE_CONDITION,
       "OR{CONDITION:[STATEMENT\"a\", " + ph("OR", "CONDITION") + "]}"},
      {"full xor", [] { return make(KIND_XOR, {chain({statement("a"), statement("b")})}); }, self,
       ROLE_CONDITION, "XOR{CONDITION:[STATEMENT\"a\", STATEMENT\"b\"]}"},
      {"not", [] { return make(KIND_NOT); }, self, ROLE_CONDITION,
       "NOT{CONDITION:[" + ph("NOT", "CONDITION") + "]}"},
      {"switch cases", [] { return make(KIND_SWITCH, {statement("x"), nullptr}); }, self,
       ROLE_BRANCHES, "SWITCH{HEADER:[STATEMENT\"x\"] BRANCHES:[" + switch_cases() + "]}"},
      {"switch expression", [] { return make(KIND_SWITCH); }, self, ROLE_HEADER,
       "SWITCH{HEADER:[" + ph("SWITCH", "HEADER") + "] BRANCHES:[]}"},
      {"case body", [] { return make(KIND_CASE); }, self, ROLE_BRANCH_BODY,
       "CASE{HEADER:[] BRANCH_BODY:[" + ph("CASE", "BRANCH_BODY") + "]}"},
      {"segment title", [] { return segment(1, nullptr, statement("s")); }, self, ROLE_HEADER,
       "SEGMENT#1{HEADER:[" + ph("SEGMENT", "HEADER") + "] BODY:[STATEMENT\"s\"]}"},
      {"empty segment body", [] { return segment(1, statement("t"), nullptr); }, self, ROLE_BODY,
       "SEGMENT#1{HEADER:[STATEMENT\"t\"] BODY:[]}"},
      {"segment body in a condition",
       [] { return make(KIND_IF, {segment(2, statement("t"), nullptr), nullptr, nullptr}); },
       [](Construct* t) { return get_child(t, ROLE_CONDITION); }, ROLE_BODY,
       "IF{CONDITION:[SEGMENT#2{HEADER:[STATEMENT\"t\"] BODY:[" + ph("IF", "CONDITION") +
           "]}] THEN:[] ELSE:[]}"},
      {"segment body on file",
       [] {
         // The body is null here too, but the flag says that it is on file. A placeholder would
         // claim that the body is empty, so the range must stay empty.
         return make(KIND_IF, {segment(2, statement("t"), nullptr, SEGMENT_BODY_ON_FILE), nullptr,
                               nullptr});
       },
       [](Construct* t) { return get_child(t, ROLE_CONDITION); }, ROLE_BODY,
       "IF{CONDITION:[SEGMENT#2{HEADER:[STATEMENT\"t\"] BODY:<on file>}] THEN:[] ELSE:[]}"},
      {"variable variants", [] { return make(KIND_VARIABLE); }, self, ROLE_BODY, "VARIABLE{BODY:[]}"},
      {"role the kind lacks", [] { return make(KIND_BREAK); }, self, ROLE_BODY, "BREAK"},
      {"choice", [] { return make(KIND_CHOICE); }, self, ROLE_BRANCHES,
       "CHOICE{BRANCHES:[" + default_branch() + ", " + default_branch() + "]}"},
      {"otherwise branch", [] { return make(KIND_ON_CONDITION); }, self, ROLE_OTHERWISE,
       "ON_CONDITION{BRANCHES:[] OTHERWISE:[" + condition_branch() + "]}"},
      {"selector branches", [] { return make(KIND_ON_SELECTOR); }, self, ROLE_BRANCHES,
       "ON_SELECTOR{HEADER:[] BRANCHES:[" + selector_branch() + ", " + selector_branch() +
           "] OTHERWISE:[]}"},
      {"next of a lone operand", [] { return make(KIND_AND, {statement("a")}); },
       [](Construct* t) { return get_child(t, ROLE_CONDITION); }, ROLE_NEXT,
       "AND{CONDITION:[STATEMENT\"a\", " + ph("AND", "CONDITION") + "]}"},
      {"next of a statement in a body", [] { return make(KIND_WHILE, {nullptr, statement("a")}); },
       [](Construct* t) { return get_child(t, ROLE_BODY); }, ROLE_NEXT,
       "WHILE{CONDITION:[] BODY:[STATEMENT\"a\"]}"},
  };
  for (const Case& c : cases) {
    Owned tree(c.build());
    Construct* owner = c.owner_of(tree.root);
    ConstructRange range;
    make_placeholder_range(owner, c.role, &range);
    // An empty range is a valid answer. The tree is compared below in that case as well and must
    // be unchanged.
    if (range.first) {
      EXPECT_EQ(range.last, last_in_list(range.first)) << c.what;
      // Role and anchor come from the range and can differ from what was asked for. For OR with
      // the operand "a" the request is the condition of the OR, but the placeholder has to go
      // after "a", since inserting at the condition itself would put it in front. Note the
      // argument order: last before first.
      insert_range_at(range.role, range.anchor, range.last, range.first, tree.root);
    }
    EXPECT_EQ(describe(tree.root), c.tree_after) << c.what;
    EXPECT_EQ(back_links_consistent(tree.root, nullptr), 1) << c.what;
  }
}

// The placeholder is named after the construct that holds the operand, AND, and not after the IF
// around it. It comes back unlinked, so the test owns and frees it.
TEST_F(FactoryTest, ShortConditionPlaceholder) {
  Owned tree(make(KIND_IF, {make(KIND_AND, {statement("a")}), nullptr, nullptr}));
  Construct* and_construct = get_child(tree.root, ROLE_CONDITION);
  Construct* operand = get_child(and_construct, ROLE_CONDITION);
  Owned placeholder(placeholder_for_short_condition(operand));
  ASSERT_NE(placeholder.root, nullptr);
  EXPECT_EQ(describe(placeholder.root), ph("AND", "CONDITION"));
  // The if's condition is not an operand list.
  EXPECT_EQ(placeholder_for_short_condition(and_construct), nullptr);
  EXPECT_EQ(placeholder_for_short_condition(nullptr), nullptr);
}

// --- Insert -----------------------------------------------------------------------------------

TEST_F(FactoryTest, InsertRangeAtEachKindOfPlace) {
  // The role says how to read the anchor: ROLE_ROOT has none and puts the range before the whole
  // tree, ROLE_NEXT puts it after the anchor, and a child role puts it at the head of that child
  // list of the anchor.
  struct Case {
    const char* what;
    std::uint16_t role;
    bool anchor_is_root;  // else the anchor is the root's first body element
    bool root_changes;
    std::string after;
  };
  const Case cases[] = {
      {"root", ROLE_ROOT, false, true, "STATEMENT\"x\", STATEMENT\"y\", WHILE{CONDITION:[] BODY:[STATEMENT\"a\", STATEMENT\"b\"]}"},
      {"child head", ROLE_BODY, true, false, "WHILE{CONDITION:[] BODY:[STATEMENT\"x\", STATEMENT\"y\", STATEMENT\"a\", STATEMENT\"b\"]}"},
      {"next", ROLE_NEXT, false, false, "WHILE{CONDITION:[] BODY:[STATEMENT\"a\", STATEMENT\"x\", STATEMENT\"y\", STATEMENT\"b\"]}"},
      {"empty condition", ROLE_CONDITION, true, false, "WHILE{CONDITION:[STATEMENT\"x\", STATEMENT\"y\"] BODY:[STATEMENT\"a\", STATEMENT\"b\"]}"},
  };
  for (const Case& c : cases) {
    Owned tree(make(KIND_WHILE, {nullptr, chain({statement("a"), statement("b")})}));
    Construct* range = chain({statement("x"), statement("y")});
    // In the root row this picks the first body element, but the call below passes null for
    // ROLE_ROOT, so the value is not used there.
    Construct* anchor = c.anchor_is_root ? tree.root : get_child(tree.root, ROLE_BODY);
    // The range has two elements, so range->next is its last one. The function takes the last
    // element first because it joins the old successor to it.
    Construct* root = insert_range_at(c.role, c.role == ROLE_ROOT ? nullptr : anchor,
                                      range->next, range, tree.root);
    EXPECT_EQ(root != tree.root, c.root_changes) << c.what;
    // After an insert at the root, "x" is the new head of the list. Owned has to hold that head,
    // or "x" and "y" would not be freed.
    tree.root = root;
    EXPECT_EQ(describe(tree.root), c.after) << c.what;
    EXPECT_EQ(back_links_consistent(tree.root, nullptr), 1) << c.what;
  }
}

// Three refusals: a role that BREAK does not have, a null anchor and a null range. Each returns
// the old root and links nothing.
TEST_F(FactoryTest, InsertRangeRefusesWhatHasNoPlace) {
  Owned tree(make(KIND_BREAK));
  Owned range(statement("x"));
  EXPECT_EQ(insert_range_at(ROLE_BODY, tree.root, range.root, range.root, tree.root), tree.root);
  EXPECT_EQ(insert_range_at(ROLE_BODY, nullptr, range.root, range.root, tree.root), tree.root);
  EXPECT_EQ(insert_range_at(ROLE_NEXT, tree.root, nullptr, nullptr, tree.root), tree.root);
  EXPECT_EQ(describe(tree.root), "BREAK");
  // The caller still owns a refused range. Had it been linked even partly, both Owned objects
  // would reach the same construct and free it twice.
  EXPECT_EQ(range.root->back, nullptr);
}

// --- Numbering, wrap and unwrap ------------------------------------------------------------

TEST_F(FactoryTest, RenumberingCountsSegmentsPerLevel) {
  // The block opens no level of its own: the segment inside it counts on as "2", and only the
  // segment inside that one starts a new level with "2.1". The next segment of the outer list is
  // then "3".
  Owned tree(segment(
      7, nullptr,
      chain({segment(0, nullptr, nullptr),
             make(KIND_BLOCK, {nullptr, segment(0, nullptr, segment(0, nullptr, nullptr))}),
             segment(0, nullptr, chain({segment(0, nullptr, nullptr), segment(0, nullptr, nullptr)})),
             segment(0, nullptr, nullptr, SEGMENT_BODY_ON_FILE)})));
  // The root gets its own number by hand because renumber_segment works on what is below it. That
  // number is not put in front of the children either: they read "1" and "2", not "1.1" and "1.2".
  set_segment_number(tree.root, 1);
  renumber_segment(tree.root);
  std::vector<std::string> numbers;
  // Gathers the numbers depth first, in reading order. It is a std::function because the lambda
  // calls itself by name.
  std::function<void(Construct*)> collect = [&](Construct* list) {
    for (Construct* e = list; e; e = e->next) {
      if (e->kind == KIND_SEGMENT) {
        numbers.push_back(segment_info(e)->number_text ? segment_info(e)->number_text : "?");
        // A body on file cannot be walked, yet the segment itself is numbered: the last one gets
        // "4" although its contents are not in memory.
        if (segment_body_in_memory(e)) collect(segment_body(e));
      } else {
        for_each_child_list(0, e, [&](Construct* child) {
          collect(child);
          return 1;
        });
      }
    }
  };
  collect(segment_body(tree.root));
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "2.1", "3", "3.1", "3.2", "4"}));
  EXPECT_EQ(segment_number(tree.root), 1);
}

// keep_title decides whether the new segment keeps the title placeholder that the factory gives it
// or has an empty header. A null list is allowed and gives a segment with an empty body.
TEST_F(FactoryTest, WrapInSegment) {
  struct Case {
    bool list;
    bool keep_title;
    std::string shape;
  };
  const Case cases[] = {
      {true, true, "SEGMENT#0{HEADER:[" + ph("SEGMENT", "HEADER") + "] BODY:[STATEMENT\"a\", BREAK]}"},
      {true, false, "SEGMENT#0{HEADER:[] BODY:[STATEMENT\"a\", BREAK]}"},
      {false, true, "SEGMENT#0{HEADER:[" + ph("SEGMENT", "HEADER") + "] BODY:[]}"},
  };
  for (const Case& c : cases) {
    // On success the list belongs to the segment, so only `wrapped` owns it afterwards and there
    // is no second Owned for the list.
    Construct* list = c.list ? chain({statement("a"), make(KIND_BREAK)}) : nullptr;
    Owned wrapped(wrap_in_segment(list, c.keep_title));
    ASSERT_NE(wrapped.root, nullptr);
    EXPECT_EQ(describe(wrapped.root), c.shape);
    EXPECT_EQ(back_links_consistent(wrapped.root, nullptr), 1);
  }
  // Out of memory: no segment, the list as it was.
  Owned list(chain({statement("a"), statement("b")}));
  // On failure the ownership does not move: `list` still frees both statements, which is why the
  // head must have no back link to a segment that was not made.
  set_out_of_memory();
  EXPECT_EQ(wrap_in_segment(list.root, true), nullptr);
  clear_out_of_memory();
  EXPECT_EQ(describe(list.root), "STATEMENT\"a\", STATEMENT\"b\"");
  EXPECT_EQ(list.root->back, nullptr);
}

// Takes the body out of a segment only if the segment is the sole root and its body is in memory.
// A successor would lose its place and a body on file would be lost, so those trees come back as
// they are.
TEST_F(FactoryTest, UnwrapSegment) {
  struct Case {
    const char* what;
    Construct* (*build)();
    bool unwrapped;
    std::string result;
  };
  const Case cases[] = {
      {"single segment",
       [] { return segment(1, statement("t"), chain({statement("a"), statement("b")})); }, true,
       "STATEMENT\"a\", STATEMENT\"b\""},
      {"empty body", [] { return segment(1, statement("t"), nullptr); }, true, ""},
      {"with successor",
       [] { return chain({segment(1, nullptr, statement("a")), statement("z")}); }, false,
       "SEGMENT#1{HEADER:[] BODY:[STATEMENT\"a\"]}, STATEMENT\"z\""},
      {"body on file", [] { return segment(1, nullptr, nullptr, SEGMENT_BODY_ON_FILE); }, false,
       "SEGMENT#1{HEADER:[] BODY:<on file>}"},
      {"not a segment", [] { return statement("a"); }, false, "STATEMENT\"a\""},
  };
  for (const Case& c : cases) {
    Construct* tree = c.build();
    // The result owns whatever is left. After an unwrap `tree` is no longer the test's to use, so
    // below only its address is compared and nothing is read through it.
    Owned result(unwrap_segment(tree));
    EXPECT_EQ(result.root == tree, !c.unwrapped) << c.what;
    EXPECT_EQ(describe(result.root), c.result) << c.what;
    // Unwrapping an empty body gives null, the one row without a tree to check links in.
    if (result.root) {
      EXPECT_EQ(back_links_consistent(result.root, nullptr), 1) << c.what;
    }
  }
}

// --- Installing a tree ----------------------------------------------------------------------

std::vector<std::string> g_window_calls;
// Holds a plain pointer for comparison. The tree itself belongs to the Owned in the test.
Construct* g_shown_tree = nullptr;
bool g_has_window = true;
bool fake_has_window(WindowRef) { return g_has_window; }
void fake_clear_undo() { g_window_calls.push_back("clear undo"); }
void fake_show(WindowRef, Construct* tree) {
  // Records the root's number at the moment of showing, so "show #1" in the log proves that
  // numbering came before the window saw the tree.
  g_window_calls.push_back("show #" + std::to_string(segment_number(tree)));
  g_shown_tree = tree;
}
void fake_update(WindowRef) { g_window_calls.push_back("update"); }

// A lone segment is installed as it is, while a list of several elements is first wrapped in a
// titled segment, so the window gets one root segment in both cases. Existing numbers are
// replaced: the inner segment made with 5 ends as 1.
TEST_F(FactoryTest, SetDiagramTreeWrapsNumbersAndShows) {
  DiagramWindowHooks hooks = {fake_has_window, fake_clear_undo, fake_show, fake_update};
  set_diagram_window_hooks(hooks);
  // An invented handle is enough, because the fake hooks ignore the window they are given.
  WindowRef frame = reinterpret_cast<WindowRef>(0x100);
  struct Case {
    const char* what;
    Construct* (*build)();
    bool wrapped;
    std::string shape;
  };
  const Case cases[] = {
      {"one segment", [] { return segment(0, statement("t"), segment(0, nullptr, nullptr)); }, false,
       "SEGMENT#1{HEADER:[STATEMENT\"t\"] BODY:[SEGMENT#1{HEADER:[] BODY:[]}]}"},
      {"statements", [] { return chain({statement("a"), segment(5, nullptr, nullptr)}); }, true,
       "SEGMENT#1{HEADER:[" + ph("SEGMENT", "HEADER") +
           "] BODY:[STATEMENT\"a\", SEGMENT#1{HEADER:[] BODY:[]}]}"},
  };
  for (const Case& c : cases) {
    g_window_calls.clear();
    Construct* tree = c.build();
    Owned installed(set_diagram_tree(frame, tree));
    EXPECT_EQ(installed.root != tree, c.wrapped) << c.what;
    EXPECT_EQ(describe(installed.root), c.shape) << c.what;
    // The order is part of the contract: the undo state of the old tree goes first, then the new
    // tree is shown, then the window is updated.
    EXPECT_EQ(g_window_calls, (std::vector<std::string>{"clear undo", "show #1", "update"}))
        << c.what;
    EXPECT_EQ(g_shown_tree, installed.root);
  }

  // Without a window, or without diagram windows, the tree stays as it is.
  g_window_calls.clear();
  Owned loose(chain({statement("a"), statement("b")}));
  EXPECT_EQ(set_diagram_tree(nullptr, loose.root), loose.root);
  // This global is not part of the fixture's reset, so the test sets it back to true itself a few
  // lines below.
  g_has_window = false;
  EXPECT_EQ(set_diagram_tree(frame, loose.root), loose.root);
  g_has_window = true;
  EXPECT_TRUE(g_window_calls.empty());
  EXPECT_EQ(describe(loose.root), "STATEMENT\"a\", STATEMENT\"b\"");
}

// --- Work buffers and string tables ------------------------------------------------------

// Puts an emergency reserve that an earlier test left aside for the length of a test, so
// that the pool balance sees only what the buffer set takes and gives back.
struct ReserveParking {
  // Frees a reserve if there is one and remembers that there was, so that the destructor does not
  // create one that the earlier tests did not have.
  ReserveParking() : had_reserve(free_emergency_reserve()) {}
  ~ReserveParking() {
    if (had_reserve) alloc_emergency_reserve();
  }
  bool had_reserve;
};

// TearDown frees the buffer set even after a failed ASSERT, before the pool balance is taken, and
// clears the flag so that the reserve can be allocated again.
class WorkBuffersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    free_editor_buffers();
    clear_out_of_memory();
  }
  // Must stay declared before balance_: members are built in order and destroyed in reverse. The
  // reserve is thus gone before the balance starts counting and comes back after it has finished.
  ReserveParking parking_;
  PoolBalance balance_;
};

TEST_F(WorkBuffersTest, TheSetHoldsBuffersAndStringTables) {
  ASSERT_EQ(alloc_editor_buffers(), 1);
  // A second call that allocated again would lose the pointers of the first set, and the pool
  // balance would show it.
  EXPECT_EQ(alloc_editor_buffers(), 1);  // a second call keeps the set
  ASSERT_NE(text_work_buffer, nullptr);
  ASSERT_NE(undo_menu_text, nullptr);
  EXPECT_NE(emergency_reserve, nullptr);
  // The tables come zeroed from the allocation, so code that fills only some of their entries can
  // rely on 0 in the others.
  for (std::uint16_t* table : {kind_filter_table, insertable_kinds, insert_availability_table}) {
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < kKindTableEntries; ++i) EXPECT_EQ(table[i], 0);
  }
  // Writing the whole of each buffer is allowed (the sanitizers watch the pool's blocks).
  std::memset(text_work_buffer, 'x', kTextWorkBufferSize);
  std::memset(undo_menu_text, 'x', kUndoMenuTextSize);

  struct Entry {
    char** table;
    int index;
    const char* text;
  };
  // A sample with entries from the start, the middle and the far end of the tables, because a list
  // loaded with a shifted first id would put each text one place off.
  const Entry entries[] = {
      {keyword_table, 0, "if ("},          {keyword_table, 18, "break;"},
      {keyword_table, 22, ""},             {keyword_table, 25, ""},
      {keyword_table, 29, "switch ("},     {keyword_table, 62, ". ."},
      {keyword_table, 67, "protected:"},   {keyword_table, 75, "function"},
      {keyword_table, 78, ""},             {placeholder_texts, 0, "header"},
      {placeholder_texts, 14, "statement"}, {placeholder_texts, 16, ""},
      {placeholder_texts, 17, "class header"}, {placeholder_texts, 33, "function header"},
      {placeholder_forms, 5, "<expression>"}, {placeholder_forms, 16, ""},
      {placeholder_forms, 30, "<(reg)>"},  {registration_strings, 0, ""},
      {registration_strings, 5, "Embedding"}, {registration_strings, 14, "rivudid"},
      {registration_strings, 16, ".jav"},  {registration_strings, 30, "(old format)"},
  };
  for (const Entry& e : entries) {
    // These two are ASSERTs because the next line reads through the pointer, and a table that
    // failed to load would crash the test instead of failing it.
    ASSERT_NE(e.table, nullptr);
    ASSERT_NE(e.table[e.index], nullptr) << e.text;
    EXPECT_STREQ(e.table[e.index], e.text);
  }

  free_editor_buffers();
  EXPECT_EQ(text_work_buffer, nullptr);
  EXPECT_EQ(keyword_table, nullptr);
  EXPECT_EQ(registration_strings, nullptr);
  EXPECT_EQ(emergency_reserve, nullptr);
  // TearDown calls it a third time, so freeing must depend on the pointers having been set to null
  // and not on a matching allocation.
  free_editor_buffers();  // a second free does nothing
}

// The form is the text in lower case between angle brackets: "Class Header" gives "<class
// header>". A null text still gives a block of its own, so the caller can free the result without
// a special case.
TEST_F(WorkBuffersTest, PlaceholderForms) {
  struct Case {
    const char* text;
    const char* form;
  };
  const Case cases[] = {{"Class Header", "<class header>"}, {"", ""}, {nullptr, ""}, {"x", "<x>"}};
  for (const Case& c : cases) {
    char* form = make_placeholder_form(c.text);
    ASSERT_NE(form, nullptr);
    EXPECT_STREQ(form, c.form);
    free_block(form);
  }
}

int g_client_allocs = 0;
int g_client_releases = 0;
bool g_client_succeeds = true;
// Follows the convention of alloc_editor_buffers: 1 for success, 0 for failure. The count goes up
// in both cases, so a failed attempt is seen as well.
int client_alloc() {
  ++g_client_allocs;
  return g_client_succeeds ? 1 : 0;
}
void client_release() { ++g_client_releases; }

TEST_F(WorkBuffersTest, FailureKeepsNothing) {
  const EditorBufferClient client = {client_alloc, client_release};
  ASSERT_TRUE(add_editor_buffer_client(client));
  // Registering the same pair again reports success but adds nothing. The check for exactly one
  // allocation per round would otherwise see two.
  ASSERT_TRUE(add_editor_buffer_client(client));  // once only
  struct Case {
    const char* what;
    bool client_ok;
    bool memory_out;
    int result;
  };
  // With memory out the set fails before it asks the client, so the client's allocation count
  // stays 0. With a failing client the buffers already taken have to be given back.
  const Case cases[] = {
      {"all there", true, false, 1},
      {"a client fails", false, false, 0},
      {"memory out", true, true, 0},
  };
  for (const Case& c : cases) {
    g_client_allocs = g_client_releases = 0;
    g_client_succeeds = c.client_ok;
    if (c.memory_out) set_out_of_memory();
    EXPECT_EQ(alloc_editor_buffers(), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(text_work_buffer, nullptr) << c.what;
      EXPECT_EQ(keyword_table, nullptr) << c.what;
      EXPECT_EQ(placeholder_forms, nullptr) << c.what;
      EXPECT_EQ(emergency_reserve, nullptr) << c.what;
      // The release is called once after each failure, even when the client's own allocation
      // failed or was not reached. A client's release function must therefore cope with having
      // nothing to free.
      EXPECT_EQ(g_client_releases, 1) << c.what;
    }
    EXPECT_EQ(g_client_allocs, c.memory_out ? 0 : 1) << c.what;
    // Gives back the set of the successful round. It comes after the release count is checked,
    // since freeing the set may call the client again.
    free_editor_buffers();
    clear_out_of_memory();
  }
  // The client list is global and outlives the test. The allocation below shows that a removed
  // client is no longer asked.
  remove_editor_buffer_client(client);
  g_client_allocs = 0;
  ASSERT_EQ(alloc_editor_buffers(), 1);
  EXPECT_EQ(g_client_allocs, 0);
}

// Indexes count from the first id passed, so list[27] is the string with the id
// kFirstRegistrationStringId + 27.
TEST_F(WorkBuffersTest, StringListsLoadAndFree) {
  char** list = load_string_list(kFirstRegistrationStringId, kRegistrationStringCount);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list[27], "open");
  EXPECT_STREQ(list[29], "");
  // Returns null so that a caller can free and clear its pointer in one assignment. The count must
  // be the one used for loading, as the list itself is passed without its length.
  EXPECT_EQ(free_string_list(list, kRegistrationStringCount), nullptr);
  EXPECT_EQ(load_string_list(kFirstKeywordId, 0), nullptr);
}

}  // namespace
}  // namespace zent
