// Replacing without a window: text limits, replaced texts, Replace and Replace all as
// undoable commands on small trees (bodies in memory and on file), and the confirmation
// bar's commands, placement and button states.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/formats/segment_bodies.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "editor/replace.h"
#include "editor/search.h"
#include "editor/search_state.h"
#include "editor/selection.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/tests/line_search_on_file.h"
#include "editor/tests/search_file_support.h"
#include "editor/tests/text_edit_support.h"
#include "editor/undo.h"
#include "editor/view.h"
#include "editor/view_commands.h"

namespace zent {
namespace {

using test::text_of;

// One diagram window with its own search settings and walk, put back at the end.
class ReplaceWorld : public test::StatementWorld {
 public:
  // The search settings and the walk are globals. The settings are swapped by pointer and the walk
  // by value; starting from an empty walk keeps start() from freeing a working view that belongs
  // to the saved one.
  ReplaceWorld() {
    saved_state_ = search_state;
    init_search_state(&state_);
    search_state = &state_;
    saved_walk_ = search_walk;
    search_walk = SearchWalk{};
  }
  // The working view made by start() is freed before the saved walk is copied back, since that
  // copy overwrites the one pointer to it. search_state must leave state_ here too, because state_
  // ends with this object.
  ~ReplaceWorld() {
    if (search_walk.working_view) free_view(search_walk.working_view);
    search_walk = saved_walk_;
    search_state = saved_state_;
  }

  // Both texts are copied without a length check, so they must fit the fields of SearchState. The
  // other settings stay as they were, and a test may call this again halfway to change what the
  // next step searches for.
  void settings(const char* search, const char* replacement, bool replace, bool match_case = false) {
    std::strcpy(state_.search_text, search);
    std::strcpy(state_.replacement, replacement);
    state_.replace = replace ? 1 : 0;
    state_.match_case = match_case ? 1 : 0;
  }

  // The first hit of the area as the search command finds it: the walk's working view is a
  // copy of the window, which then takes the hit. False when nothing was found.
  bool start(int area) {
    state_.area = static_cast<std::int16_t>(area);
    // Cleared before the view is copied, so that the working view does not inherit the offset of
    // an earlier hit and begin in the middle of a text.
    view->search_hit_offset = 0;
    set_search_area(&search_walk, view, top(), area);
    // A second start in the same world replaces the working view of the first.
    if (search_walk.working_view) free_view(search_walk.working_view);
    search_walk.working_view = new_view(nullptr, view);
    if (!search_walk.working_view) return false;
    // When the area begins at the root, the working view must show the root, whichever segment the
    // window itself shows.
    if (search_walk.start_segment == top())
      view_top_segment(search_walk.working_view, top(), 0);
    // Both replace commands start as offered; a hit whose replacement would be too long takes them
    // away during the search.
    search_walk.replace_enabled = search_walk.replace_all_enabled = 1;
    if (!find_next_match(&search_walk)) return false;
    // The window takes the hit only after the search succeeded; a failed search leaves its
    // selection alone.
    copy_view_state(view, search_walk.working_view);
    return true;
  }

  std::string hit_text() const { return text_of(view->search_hit); }
  int hit_offset() const { return view->search_hit_offset; }

  // Runs a button's command with no window behind it. The command works on the global walk and
  // settings, and what the bar would do next (end, show the hit, give a message) comes back in the
  // outcome, which the tests check.
  BarOutcome press(int control) { return confirmation_bar_command(nullptr, control); }

  // The offsets at which the bar shows hits in the first statement when `control` is pressed
  // until the bar ends.
  std::vector<int> offsets_until_end(int control) {
    // Begins with the hit already shown, so start() must have succeeded before.
    std::vector<int> offsets{hit_offset()};
    // The limit of 50 presses keeps a walk that does not move on from hanging the test; the
    // comparison with the expected offsets then fails instead.
    for (int guard = 0; guard < 50; ++guard) {
      const BarOutcome out = press(control);
      if (out.end_bar) break;
      offsets.push_back(hit_offset());
    }
    return offsets;
  }

 private:
  SearchState state_;
  SearchState* saved_state_;
  SearchWalk saved_walk_;
};

// Builds a loop for a test tree. The header text is copied into the pool, and a null header leaves
// the loop without one. A null body statement keeps the body that the factory made. The result is
// null when the loop cannot be created.
Construct* while_loop(const char* header, Construct* body_statement) {
  Construct* w = create_construct(nullptr, FACTORY_WHILE);
  if (!w) return nullptr;
  set_header_text(w, header ? pool_strdup(header) : nullptr);
  if (body_statement) {
    // Fetched before set_child puts the new body in its place; afterwards the loop no longer leads
    // to the old one, and it could not be freed.
    Construct* old = get_child(w, ROLE_BODY);
    set_child(body_statement, w, ROLE_BODY);
    free_construct_list(nullptr, old);
  }
  return w;
}

// --- Limits -----------------------------------------------------------------------------------

TEST(ReplaceLimits, EachKindHasItsLimitAndStatementWordsShrinkItWithinOneTo29989) {
  ReplaceWorld world;
  struct Case {
    std::uint16_t kind;
    std::uint16_t w1, w2;
    std::int32_t limit;
  };
  // The statement rows follow 29989 - (first word - 6) * second word, with no change up to a first
  // word of 6: 7 and 10 give 29979, 16 and 1000 give 29989 - 10000 = 19989, and 40 and 1000 would
  // give 29989 - 34000, hence 1. In the 65535 row the product is 65529 * 65535, whose low 16 bits
  // are just 7, so a wrapped product would leave 29982.
  const Case cases[] = {
      {KIND_STATEMENT, 0, 0, 29989},     {KIND_STATEMENT, 6, 500, 29989},
      {KIND_STATEMENT, 7, 10, 29979},    {KIND_STATEMENT, 16, 1000, 19989},
      {KIND_STATEMENT, 40, 1000, 1},     // would be negative: at least one character
      {KIND_STATEMENT, 65535, 65535, 1},  // no 16-bit wrap into a large limit
      {KIND_FREE_FORMAT, 0, 0, 29989},   {KIND_WHILE, 0, 0, 33},
      {KIND_IF, 0, 0, 33},               {KIND_LUM_COND, 0, 0, 33},
  };
  for (const Case& c : cases) {
    Construct* k = alloc_construct(c.kind);
    ASSERT_NE(k, nullptr);
    if (c.kind == KIND_LUM_COND) set_lum_cond_subkind(k, 7);
    set_statement_word(k, 0, c.w1);
    set_statement_word(k, 1, c.w2);
    EXPECT_EQ(replacement_text_limit(k), c.limit) << construct_kind_name(c.kind) << " " << c.w1 << "," << c.w2;
    free_construct_list(nullptr, k);
  }
  // No construct gives 0, which differs from the smallest real limit of 1.
  EXPECT_EQ(replacement_text_limit(nullptr), 0);
}

// The limits of 33 and 29989 are exclusive: the new text must stay below them. replacement_fits
// gives the new length, or -1 when it does not fit, and sets both button flags of the walk
// accordingly.
TEST(ReplaceLimits, AHeaderMayGrowTo32AndAStatementTo29988Characters) {
  ReplaceWorld world;
  world.settings("x", "yy", true);
  Construct* header = alloc_construct(KIND_WHILE);
  Construct* statement = alloc_construct(KIND_STATEMENT);
  struct Case {
    Construct* construct;
    std::size_t length;  // of the text before, holding one x
    std::int32_t result;
  };
  // Replacing the one x by yy adds one character: 31 becomes 32 and fits a header, 32 becomes 33
  // and does not. The statement rows do the same around 29988.
  const Case cases[] = {
      {header, 31, 32},
      {header, 32, -1},
      {statement, 29987, 29988},
      {statement, 29988, -1},
  };
  for (const Case& c : cases) {
    // The text is handed over as an argument and not stored in the construct, which serves here
    // just to give the limit.
    std::string text(c.length - 1, 'a');
    text += 'x';
    SearchWalk walk{};
    EXPECT_EQ(replacement_fits(c.construct, text.c_str(), 0, &walk), c.result) << c.length;
    EXPECT_EQ(walk.replace_enabled, c.result < 0 ? 0 : 1) << c.length;
    EXPECT_EQ(walk.replace_all_enabled, c.result < 0 ? 0 : 1) << c.length;
  }
  free_construct_list(nullptr, header);
  free_construct_list(nullptr, statement);
}

// The same 31-character text is asked about from different offsets and in both modes. With x
// becoming yy, one replacement gives 32 and fits the header's limit of 33, while two give 33 and
// do not.
TEST(ReplaceLimits, ReplaceAllIsOfferedOnlyWhenEveryRemainingMatchFits) {
  ReplaceWorld world;
  world.settings("x", "yy", true);
  Construct* header = alloc_construct(KIND_IF);
  const std::string text = std::string(28, 'a') + "x x";  // 31 characters, two matches
  SearchWalk walk{};
  // One more character fits, two do not: Replace stays, Replace all goes.
  EXPECT_EQ(replacement_fits(header, text.c_str(), 28, &walk), 32);
  EXPECT_EQ(walk.replace_enabled, 1);
  EXPECT_EQ(walk.replace_all_enabled, 0);
  // Counted from the hit on: at the second x only one match is left, so both fit.
  SearchWalk behind{};
  // The offset 30 is that of the second x, so the match at 28 is no longer counted.
  EXPECT_EQ(replacement_fits(header, text.c_str(), 30, &behind), 32);
  EXPECT_EQ(behind.replace_all_enabled, 1);
  // In replace-all mode the whole count must fit.
  SearchWalk all{};
  // Now the length after both replacements decides, 31 + 2 = 33, so nothing is built and the count
  // stays 0.
  all.replace_all_mode = 1;
  EXPECT_EQ(replacement_fits(header, text.c_str(), 0, &all), -1);
  EXPECT_EQ(build_replaced_text(header, text.c_str(), 0, &all), nullptr);
  EXPECT_EQ(all.replacement_count, 0);
  // Same lengths never grow.
  world.settings("x", "y", true);
  // The walk may be null when just the length is wanted: 31 - 2 + 2 = 31.
  EXPECT_EQ(replacement_fits(header, text.c_str(), 0, nullptr), 31);
  EXPECT_EQ(replacement_fits(nullptr, text.c_str(), 0, nullptr), 0);
  free_construct_list(nullptr, header);
}

// --- Replaced texts ---------------------------------------------------------------------------

TEST(ReplacedText, OneHitOrEveryMatchBehindTheOffset) {
  // Texts are built without a tree. In replace-all mode the matches from the offset on are
  // replaced and counted; otherwise the one at the offset is replaced and the count stays 0, as in
  // the rows that end in 0.
  ReplaceWorld world;
  struct Case {
    const char* text;
    int offset;
    const char* search;
    const char* replacement;
    bool all;
    bool match_case;
    const char* result;
    int count;
  };
  // In the first row the search goes on behind the match at 0, so the next is at 2 and the result
  // is "bb". In the second, the a before offset 1 and the a behind the match stay, giving "aba".
  // The rows with high characters show that ignoring case pairs 0xC4 with 0xE4 and 0xD7 with 0xF7,
  // while 0x5B and 0x7B stay apart.
  const Case cases[] = {
      {"aaaa", 0, "aa", "b", true, false, "bb", 2},
      {"aaaa", 1, "aa", "b", false, false, "aba", 0},
      {"Abc abc ABC", 0, "abc", "x", true, false, "x x x", 3},
      {"Abc abc ABC", 4, "abc", "x", true, true, "Abc x ABC", 1},
      {"hello world", 6, "o", "0", true, false, "hello w0rld", 1},   // nothing before the offset
      {"\xC4\xE4x\xD7\xF7", 0, "\xE4", "o", true, false, "oox\xD7\xF7", 2},  // one character each
      {"\xD7\xF7", 0, "\xF7", "-", true, false, "--", 2},
      {"[{", 0, "[", "(", true, false, "({", 1},                       // 0x5B and 0x7B differ
      {"ab", 0, "ab", "", false, false, "", 0},
      {"a.b.c", 0, ".", "::", true, false, "a::b::c", 2},
      {"aXa", 0, "a", "aa", true, false, "aaXaa", 2},                  // no match inside a replacement
  };
  // A statement has the large limit, so length does not get in the way in these rows.
  Construct* s = alloc_construct(KIND_STATEMENT);
  for (const Case& c : cases) {
    world.settings(c.search, c.replacement, true, c.match_case);
    SearchWalk walk{};
    walk.replace_all_mode = c.all ? 1 : 0;
    char* text = build_replaced_text(s, c.text, c.offset, &walk);
    // Null is kept for a replacement that cannot be made; a text that becomes empty is still a
    // block holding "".
    ASSERT_NE(text, nullptr) << c.text;
    EXPECT_STREQ(text, c.result) << c.text << " / " << c.search;
    EXPECT_EQ(walk.replacement_count, c.count) << c.text << " / " << c.search;
    // The built text belongs to the caller.
    free_block(text);
  }
  free_construct_list(nullptr, s);
}

// Emptying a text ends differently by kind: the statement is exchanged for a new empty one, while
// the loop stays the same construct and loses its header. One undo must take back both, since they
// are made in one command group.
TEST(ReplacedText, AnEmptiedStatementGivesItsPlaceAndAnEmptiedHeaderKeepsTheLoop) {
  ReplaceWorld world;
  world.show(test::make_segment("top", link_list({new_statement("keep"), new_statement("gone"),
                                                  while_loop("gone", new_statement("inner"))})));
  const std::string before = test::serialise_tree(world.top());
  world.settings("gone", "", true);
  // replace_in_construct does not open a group itself here; the test opens one first and closes it
  // before the undo.
  ASSERT_NE(world.begin(kSearchReplaceCommand), nullptr);
  Construct* statement = world.nth(1);
  Construct* loop = world.nth(2);
  Construct* holder = replace_in_construct(statement, 0, nullptr);
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder, statement);  // an empty statement took its place
  EXPECT_EQ(world.nth(1), holder);
  // An empty statement may have no text at all or an empty one; both count as length 0.
  EXPECT_EQ(get_construct_text(holder) ? std::strlen(get_construct_text(holder)) : 0u, 0u);
  // The loop stays with what it holds; only its header is gone.
  EXPECT_EQ(replace_in_construct(loop, 0, nullptr), loop);
  EXPECT_EQ(world.nth(2), loop);
  EXPECT_EQ(get_header_text(loop), nullptr);
  EXPECT_EQ(text_of(get_child(loop, ROLE_BODY)), "inner");
  end_command_group(nullptr, world.view);
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

// Two refusals with the same answer, null. The header would grow from 6 to 6 - 1 + 30 = 35
// characters, above its 32. The statement has room for that, so its null comes from the memory
// shortage.
TEST(ReplacedText, ATextThatDoesNotFitOrMemoryThatRunsOutChangesNothing) {
  ReplaceWorld world;
  world.show(test::make_segment("top", link_list({while_loop("x < 10", nullptr), new_statement("x")})));
  const std::string before = test::serialise_tree(world.top());
  ASSERT_NE(world.begin(kSearchReplaceCommand), nullptr);
  world.settings("x", std::string(30, 'y').c_str(), true);
  EXPECT_EQ(replace_in_construct(world.nth(0), 0, nullptr), nullptr);
  set_out_of_memory();
  EXPECT_EQ(replace_in_construct(world.nth(1), 0, nullptr), nullptr);
  // Memory is given back before the group is aborted and the tree written out for the comparison,
  // so the shortage strikes the replacement alone.
  clear_out_of_memory();
  // Aborted and not ended: the command came to nothing, and the tree must equal its earlier form
  // without an undo.
  abort_command_group(nullptr, world.view, current_undo_group);
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

// --- The bar's commands -----------------------------------------------------------------------

TEST(ConfirmationBar, TwoLettersInFourOfferHitsAsTheBarSays) {
  // Where the skip button goes on depends on the mode. With "aa" in "aaaa", a plain search resumes
  // at 2, behind the hit, and then finds no more. With replacing on, it resumes one character
  // further, so the overlapping hits at 1 and 2 are offered too; at 3 a single letter is left.
  struct Case {
    bool replace;
    int control;
    std::vector<int> offsets;
  };
  const Case cases[] = {
      {false, BAR_SKIP, {0, 2}},     // Continue steps behind each hit
      {true, BAR_SKIP, {0, 1, 2}},   // Do not replace offers overlapping hits
  };
  for (const Case& c : cases) {
    // A new world for each row, so that no walk or settings carry over.
    ReplaceWorld world;
    world.show_statements({"aaaa"});
    world.settings("aa", "b", c.replace);
    ASSERT_TRUE(world.start(SEARCH_SEGMENT));
    EXPECT_EQ(world.offsets_until_end(c.control), c.offsets) << c.replace;
    EXPECT_EQ(world.view->search_hit, nullptr);
    EXPECT_EQ(text_of(world.nth(0)), "aaaa");
  }
}

// Replace all takes the hits at 0 and 2 without overlap: four letters become "bb" and the count is
// 2. The bar then ends with a count message, and a single undo brings the old text back.
TEST(ConfirmationBar, ReplaceAllOfTwoLettersInFourGivesTwoAndCountsTwo) {
  ReplaceWorld world;
  world.show_statements({"aaaa"});
  world.settings("aa", "b", true);
  ASSERT_TRUE(world.start(SEARCH_SEGMENT));
  const std::string before = test::serialise_tree(world.top());
  const BarOutcome out = world.press(BAR_REPLACE_ALL);
  EXPECT_TRUE(out.end_bar);
  EXPECT_EQ(out.result, 1);
  EXPECT_TRUE(out.count_message);
  EXPECT_FALSE(out.too_long_message);
  EXPECT_EQ(out.replacement_count, 2);
  EXPECT_EQ(text_of(world.nth(0)), "bb");
  EXPECT_EQ(world.view->search_hit, nullptr);
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

// With a becoming aa, the hit at 0 turns "a a" into "aa a". The search resumes at 2, the end of
// the replacement, and finds the last a at 3; resuming at 1 would find the new text itself. The
// undo is asked for while that next hit is already shown.
TEST(ConfirmationBar, ReplaceSelectsTheReplacementGoesOnBehindItAndIsUndoneAlone) {
  ReplaceWorld world;
  world.show_statements({"a a", "xa"});
  world.settings("a", "aa", true);
  ASSERT_TRUE(world.start(SEARCH_SEGMENT));
  const std::string before = test::serialise_tree(world.top());
  BarOutcome out = world.press(BAR_REPLACE);
  EXPECT_FALSE(out.end_bar);
  EXPECT_TRUE(out.show_hit);
  EXPECT_EQ(text_of(world.nth(0)), "aa a");
  // The next hit lies behind the replacement, not inside it.
  EXPECT_EQ(world.view->search_hit, world.nth(0));
  EXPECT_EQ(world.hit_offset(), 3);
  // The hit is shown as a text selection of one letter, from 3 to 4.
  EXPECT_EQ(world.view->anchor.column, 3);
  EXPECT_EQ(world.view->caret.column, 4);
  // Undo takes back that one replacement.
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

// The two statements are replaced first, then the walk reaches the header, where 24 - 1 + 13 = 36
// characters would pass the 32 allowed. The bar stays open there, reports both the count so far
// and the length, and leaves the loop's body, which comes after the header, untouched.
TEST(ConfirmationBar, ReplaceAllStopsAtAHeaderThatWouldReachItsLimitAndKeepsWhatItDid) {
  ReplaceWorld world;
  world.show(test::make_segment(
      "top", link_list({new_statement("x = 1"), new_statement("y = x"),
                        while_loop("x < limit_of_the_loop_27", new_statement("x = x + 1"))})));
  const std::string before = test::serialise_tree(world.top());
  world.settings("x", "much_longer_x", true);  // the header would grow from 24 to 36 characters
  ASSERT_TRUE(world.start(SEARCH_SEGMENT));
  const BarOutcome out = world.press(BAR_REPLACE_ALL);
  // Unlike a finished Replace all, this one keeps the bar open, so the user can still skip the
  // header.
  EXPECT_FALSE(out.end_bar);
  EXPECT_TRUE(out.update_buttons);
  EXPECT_TRUE(out.show_hit);
  EXPECT_TRUE(out.too_long_message);
  EXPECT_TRUE(out.count_message);
  EXPECT_EQ(out.replacement_count, 2);
  EXPECT_EQ(text_of(world.nth(0)), "much_longer_x = 1");
  EXPECT_EQ(text_of(world.nth(1)), "y = much_longer_x");
  EXPECT_EQ(std::string(get_header_text(world.nth(2))), "x < limit_of_the_loop_27");
  EXPECT_EQ(text_of(get_child(world.nth(2), ROLE_BODY)), "x = x + 1");
  // The bar shows the header where it stopped, with neither Replace offered.
  EXPECT_EQ(world.view->search_hit, world.nth(2));
  EXPECT_EQ(world.view->selection_first, world.nth(2));
  EXPECT_EQ(world.hit_offset(), 0);
  EXPECT_EQ(search_walk.replace_enabled, 0);
  EXPECT_EQ(search_walk.replace_all_enabled, 0);
  // Do not replace goes on to the loop's body, which still fits.
  world.press(BAR_SKIP);
  EXPECT_EQ(world.view->search_hit, get_child(world.nth(2), ROLE_BODY));
  // The replacements so far were one command.
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

// A shortage during a single Replace closes the bar, forgets the hit and leaves the tree as it
// was. The first hit is found before memory is cut off, so the search itself does not suffer from
// it.
TEST(ConfirmationBar, AReplaceThatRunsOutOfMemoryEndsTheBarAndChangesNothing) {
  ReplaceWorld world;
  world.show_statements({"aaaa"});
  world.settings("a", "b", true);
  ASSERT_TRUE(world.start(SEARCH_SEGMENT));
  const std::string before = test::serialise_tree(world.top());
  set_out_of_memory();
  const BarOutcome out = world.press(BAR_REPLACE);
  clear_out_of_memory();
  EXPECT_TRUE(out.end_bar);
  // The result is 1, as after a finished Replace all; 0 is what Cancel gives.
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(world.view->search_hit, nullptr);
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

// The shortage strikes at the first statement, so the count stays 0. The length message must stay
// off: running out of memory is not to be reported as a text that is too long.
TEST(ConfirmationBar, ReplaceAllThatRunsOutOfMemoryEndsTheBar) {
  ReplaceWorld world;
  world.show_statements({"aaaa", "a"});
  world.settings("a", "b", true);
  ASSERT_TRUE(world.start(SEARCH_SEGMENT));
  const std::string before = test::serialise_tree(world.top());
  set_out_of_memory();
  const BarOutcome out = world.press(BAR_REPLACE_ALL);
  clear_out_of_memory();
  EXPECT_TRUE(out.end_bar);
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.replacement_count, 0);
  EXPECT_FALSE(out.too_long_message);
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

// A title is drawn in two places, so changing it must make two layouts stale. Both segments get
// the mark 7 for their devices beforehand, and a mark that survives would mean an old picture
// stays in use.
TEST(ConfirmationBar, ReplacingASegmentTitleLaysOutTheSegmentThatDrawsIt) {
  ReplaceWorld world;
  Construct* inner = test::make_segment("old title", link_list({new_statement("body")}));
  world.show(test::make_segment("top", link_list({new_statement("first"), inner})));
  SegmentInfo* top_info = segment_info(world.top());
  SegmentInfo* inner_info = segment_info(inner);
  for (SegmentInfo* info : {top_info, inner_info})
    for (std::uint16_t& id : info->font_ids) id = 7;
  world.settings("old", "new", true);
  ASSERT_TRUE(world.start(SEARCH_SEGMENT));
  // The title is a construct of its own, the segment's header child, and it is this child that
  // becomes the hit.
  ASSERT_EQ(world.view->search_hit, get_child(inner, ROLE_HEADER));
  // Calls the replacement directly and not through the bar, so the test has to end the command
  // group itself.
  ASSERT_EQ(replace_current_match(nullptr, world.view), 1);
  EXPECT_EQ(text_of(get_child(inner, ROLE_HEADER)), "new title");
  // The top draws the segment's box with its title, the segment its title frame.
  for (SegmentInfo* info : {top_info, inner_info})
    for (std::uint16_t id : info->font_ids) EXPECT_EQ(id, 0);
  end_command_group(nullptr, world.view);
}

// The area covers the first two statements. Emptying "zap" exchanges the second for a new empty
// statement, so the walk's end has to move to the new one; with the old pointer the walk would not
// meet its end and would go on to the third.
TEST(ConfirmationBar, ASelectedAreaEndsWhereItsEmptiedLastConstructWas) {
  ReplaceWorld world;
  world.show_statements({"a", "zap", "zap"});
  world.select(world.nth(0), world.nth(1));
  world.settings("zap", "", true);
  ASSERT_TRUE(world.start(SEARCH_SELECTION));
  ASSERT_EQ(world.view->search_hit, world.nth(1));
  const BarOutcome out = world.press(BAR_REPLACE);
  // The third statement lies behind the area: the bar ends.
  EXPECT_TRUE(out.end_bar);
  EXPECT_EQ(out.result, 1);
  // The second place now holds the new empty statement, and the end of the area must point at it.
  EXPECT_EQ(search_walk.end_construct, world.nth(1));
  EXPECT_EQ(text_of(world.nth(2)), "zap");
}

// Cancel drops the hit but leaves "one" selected, from column 0 to 3, and sets the offset to 3.
// Continuing from there must find the other "one" at 8 and not the cancelled one at 0.
TEST(ConfirmationBar, CancelLeavesTheHitSelectedAndContinuingGoesOnBehindIt) {
  ReplaceWorld world;
  world.show_statements({"one two one"});
  world.settings("one", "1", true);
  ASSERT_TRUE(world.start(SEARCH_SEGMENT));
  const BarOutcome out = world.press(BAR_CANCEL);
  EXPECT_TRUE(out.end_bar);
  EXPECT_EQ(out.result, 0);
  EXPECT_FALSE(out.show_hit);  // a statement's text selection stays as it is
  EXPECT_EQ(world.view->search_hit, nullptr);
  EXPECT_EQ(world.view->selection_first, world.nth(0));
  EXPECT_EQ(world.view->anchor.column, 0);
  EXPECT_EQ(world.view->caret.column, 3);
  EXPECT_EQ(world.hit_offset(), 3);
  // F3: the walk starts again at the selection, behind the cancelled hit.
  ASSERT_TRUE(set_continue_area(&search_walk, world.view, world.top(), SEARCH_SEGMENT));
  // The working view takes over the window's selection and offset, which tell the search where to
  // go on.
  copy_view_state(search_walk.working_view, world.view);
  ASSERT_TRUE(find_next_match(&search_walk));
  EXPECT_EQ(search_walk.working_view->search_hit, world.nth(0));
  EXPECT_EQ(search_walk.working_view->search_hit_offset, 8);
}

// A header keeps a caret and no text range: the n in "i < n" is at 4, so anchor and caret both end
// at 5. The display has to change for this, hence show_hit, which stays off for a statement.
TEST(ConfirmationBar, CancelOnAHeaderLeavesTheCaretBehindTheHit) {
  ReplaceWorld world;
  world.show(test::make_segment("top", link_list({while_loop("i < n", nullptr)})));
  world.settings("n", "m", true);
  ASSERT_TRUE(world.start(SEARCH_SEGMENT));
  const BarOutcome out = world.press(BAR_CANCEL);
  EXPECT_TRUE(out.show_hit);
  EXPECT_EQ(world.view->selection_first, world.nth(0));
  EXPECT_EQ(world.view->anchor.column, world.view->caret.column);
  EXPECT_EQ(world.view->caret.column, 5);
}

// The bodies start on file. Three texts hold the word: the first statement, the title of one
// segment and the body of that segment, which must be read for it. The body of the other segment
// holds no match and must still be on file afterwards.
TEST(ConfirmationBar, ReplaceAllReachesBodiesOnFileAndLeavesUntouchedOnesOnFile) {
  ReplaceWorld world;
  test::OnFileDiagram file(test::make_segment(
      "top", link_list({new_statement("call alpha"),
                        test::titled("void alpha()", 0, link_list({new_statement("alpha(1)")})),
                        test::titled("void beta()", 0, link_list({new_statement("gamma(2)")}))})));
  ASSERT_NE(file.root(), nullptr);
  world.show(file.root());
  Construct* alpha = world.nth(1);
  Construct* beta = world.nth(2);
  ASSERT_FALSE(segment_body_in_memory(alpha));
  ASSERT_FALSE(segment_body_in_memory(beta));
  world.settings("alpha", "omega", true);
  ASSERT_TRUE(world.start(SEARCH_DIAGRAM));
  EXPECT_EQ(world.view->search_hit, world.nth(0));
  const BarOutcome out = world.press(BAR_REPLACE_ALL);
  EXPECT_TRUE(out.end_bar);
  EXPECT_EQ(out.replacement_count, 3);
  EXPECT_EQ(text_of(world.nth(0)), "call omega");
  EXPECT_EQ(text_of(get_child(alpha, ROLE_HEADER)), "void omega()");
  ASSERT_TRUE(segment_body_in_memory(alpha));
  EXPECT_EQ(text_of(segment_body(alpha)), "omega(1)");
  // A changed body no longer counts as clean, since its copy on file is out of date.
  EXPECT_FALSE(segment_flags(alpha) & SEGMENT_CLEAN);
  // The body without the text was not read.
  EXPECT_FALSE(segment_body_in_memory(beta));
  // The tree goes while its segment file is still open.
  clear_undo_history(nullptr);
  test::free_shown_diagram();
}

// Bodies nested three deep, the deepest inside a loop's body: each replacement marks every
// segment around it modified, and the walk climbs back out of each body it entered.
TEST(ConfirmationBar, ReplaceAllDeepInNestedBodiesMarksEverySegmentAroundItModified) {
  ReplaceWorld world;
  Construct* deepest = test::titled("void deep()", 0, link_list({new_statement("alpha(3)")}));
  Construct* inner = test::titled("void inner()", 0,
                                  link_list({new_statement("x"), while_loop("more", deepest)}));
  Construct* outer = test::titled("void outer()", 0, link_list({new_statement("alpha(1)"), inner}));
  test::OnFileDiagram file(test::make_segment(
      "top", link_list({new_statement("call alpha"), outer,
                        test::titled("void beta()", 0, link_list({new_statement("gamma(2)")}))})));
  ASSERT_NE(file.root(), nullptr);
  world.show(file.root());
  world.settings("alpha", "omega", true);
  ASSERT_TRUE(world.start(SEARCH_DIAGRAM));
  const BarOutcome out = world.press(BAR_REPLACE_ALL);
  EXPECT_TRUE(out.end_bar);
  EXPECT_EQ(out.replacement_count, 3);
  // The segments are looked up again from the shown tree, since the bodies have been on file and
  // were read back; the pointers used to build the tree are not relied on.
  Construct* loaded_outer = world.nth(1);
  ASSERT_TRUE(segment_body_in_memory(loaded_outer));
  EXPECT_EQ(text_of(segment_body(loaded_outer)), "omega(1)");
  Construct* loaded_inner = segment_body(loaded_outer)->next;
  ASSERT_TRUE(segment_body_in_memory(loaded_inner));
  Construct* loop = segment_body(loaded_inner)->next;
  ASSERT_EQ(loop->kind, KIND_WHILE);
  Construct* loaded_deepest = get_child(loop, ROLE_BODY);
  ASSERT_TRUE(segment_body_in_memory(loaded_deepest));
  EXPECT_EQ(text_of(segment_body(loaded_deepest)), "omega(3)");
  // Checked from the deepest outwards, so a failure names the first segment that the marking did
  // not reach.
  for (Construct* s : {loaded_deepest, loaded_inner, loaded_outer}) {
    EXPECT_FALSE(segment_flags(s) & SEGMENT_CLEAN) << text_of(get_child(s, ROLE_HEADER));
    EXPECT_EQ(segment_info(s)->record_offset, 0u) << text_of(get_child(s, ROLE_HEADER));
  }
  char number[kSegmentNameSize];
  // The loop between the inner and the deepest segment adds no level to the number. It must come
  // out the same when formatted now and as stored in the segment's info.
  EXPECT_STREQ(format_segment_number(number, loaded_deepest), "1.1.1");
  EXPECT_STREQ(segment_info(loaded_deepest)->number_text, "1.1.1");
  EXPECT_EQ(search_walk.working_view->shown_segment, world.top()) << "the walk climbed back out";
  EXPECT_FALSE(segment_body_in_memory(world.nth(2))) << "the body without the text was not read";
  clear_undo_history(nullptr);
  test::free_shown_diagram();
}

// With the segment file closed at the start, reading three bodies could open and close it three
// times. The whole command may open it once, and must have closed it when it returns.
TEST(ConfirmationBar, ReplaceAllOpensAClosedSegmentFileOnceForAllItsBodies) {
  ReplaceWorld world;
  test::OnFileDiagram file(test::make_segment(
      "top", link_list({new_statement("call alpha"),
                        test::titled("void one()", 0, link_list({new_statement("alpha(1)")})),
                        test::titled("void two()", 0, link_list({new_statement("alpha(2)")})),
                        test::titled("void three()", 0, link_list({new_statement("alpha(3)")}))})));
  ASSERT_NE(file.root(), nullptr);
  {
    // The inner block bounds the life of the file on disk: the undo history and the tree are freed
    // inside it, before `disk` goes.
    test::SegmentFileOnDisk disk;
    ASSERT_TRUE(disk.ok());
    world.show(file.root());
    world.settings("alpha", "omega", true);
    ASSERT_TRUE(world.start(SEARCH_DIAGRAM));
    dos_file_clear_failures();
    const BarOutcome out = world.press(BAR_REPLACE_ALL);
    EXPECT_TRUE(out.end_bar);
    // One match in the first statement and one in each of the three bodies; the titles hold none.
    EXPECT_EQ(out.replacement_count, 4);
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(segment_body_in_memory(world.nth(i))) << i;
      EXPECT_EQ(text_of(segment_body(world.nth(i))), "omega(" + std::to_string(i) + ")");
    }
    // Three records scanned and three bodies read through one open, closed at the end.
    EXPECT_EQ(dos_file_call_count(DOS_OP_OPEN), 1u);
    // The bodies stay in memory although the file is closed again.
    EXPECT_FALSE(disk.open());
    clear_undo_history(nullptr);
    test::free_shown_diagram();
  }
  dos_file_clear_failures();
}

// --- Placement and buttons --------------------------------------------------------------------

struct TopmostWindows {
  // Plays the screen's top-most windows for the placement code. The first rectangle that holds the
  // point is reported, and `calls` counts the questions, so a test can tell whether the probing
  // comes to an end.
  std::vector<Rect> rects;
  int calls = 0;
  // Static so that it can serve as a plain callback; the object arrives through `context`. Right
  // and bottom edges lie outside a rectangle, so a task bar from 984 to 1024 is met at 984 but not
  // at 1024.
  static bool at(void* context, std::int32_t x, std::int32_t y, Rect* rect) {
    auto* self = static_cast<TopmostWindows*>(context);
    ++self->calls;
    for (const Rect& r : self->rects)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        *rect = r;
        return true;
      }
    return false;
  }
};

TEST(BarPlacement, BelowTheOwnerFlushRightInsideTheScreenAndClearOfTaskBars) {
  const Rect bar{0, 0, 300, 40};
  struct Case {
    const char* what;
    Rect owner;
    std::vector<Rect> topmost;
    BarPoint expected;
  };
  // The bar is 300 by 40. Below the first frame it starts at 700 - 300 = 400 and at 500. At the
  // screen's corner it stops at 979, 983. A task bar pushes it to one pixel clear of the bar:
  // above one that starts at 984 it lies at 984 - 1 - 40 = 943, left of one at 1200 at 899, and
  // below one that ends at 30 at 31.
  const Case cases[] = {
      {"below the frame", {100, 100, 700, 500}, {}, {400, 500}},
      {"maximised frame: bottom-right corner", {0, 0, 1280, 1024}, {}, {979, 983}},
      {"frame beyond the right edge", {900, 100, 1500, 500}, {}, {979, 500}},
      {"frame wholly left of and above the screen", {-900, -900, -500, -500}, {}, {0, 0}},
      {"bottom task bar", {0, 0, 1280, 1024}, {{0, 984, 1280, 1024}}, {979, 943}},
      {"right task bar", {0, 0, 1280, 1024}, {{1200, 0, 1280, 1024}}, {899, 983}},
      {"top task bar, frame above the screen", {0, -600, 600, -100}, {{0, 0, 1280, 30}}, {300, 31}},
      {"left task bar and a frame wholly left", {-900, 100, -500, 500}, {{0, 0, 60, 1024}}, {61, 500}},
  };
  for (const Case& c : cases) {
    TopmostWindows windows{c.topmost};
    BarScreenProbe probe;
    probe.topmost_window_at = TopmostWindows::at;
    probe.context = &windows;
    const BarPoint p = place_confirmation_bar(c.owner, bar, 1280, 1024, &probe);
    EXPECT_EQ(p.x, c.expected.x) << c.what;
    EXPECT_EQ(p.y, c.expected.y) << c.what;
  }
  // Without a probe no top-most window is looked for.
  const BarPoint plain = place_confirmation_bar({0, 0, 1280, 1024}, bar, 1280, 1024, nullptr);
  // Without a probe the bar sits flush in the corner, 1280 - 300 and 1024 - 40, one pixel further
  // each way than with one.
  EXPECT_EQ(plain.x, 980);
  EXPECT_EQ(plain.y, 984);
}

TEST(BarPlacement, AProbeThatCannotMoveOnStops) {
  // A top-most window whose rectangle does not hold the point it was met at (an empty one):
  // stepping over it would not move the probe.
  TopmostWindows windows;
  BarScreenProbe probe;
  probe.context = &windows;
  // Reports a window at whatever point is asked for, with an empty rectangle. The lambda captures
  // nothing, so it converts to the plain callback type, and the counter travels through `context`.
  probe.topmost_window_at = [](void* context, std::int32_t, std::int32_t, Rect* rect) {
    ++static_cast<TopmostWindows*>(context)->calls;
    *rect = {0, 0, 0, 0};
    return true;
  };
  place_confirmation_bar({0, 0, 640, 480}, {0, 0, 300, 40}, 1280, 1024, &probe);
  // Where the bar ends up is not checked, just that the probing stops after a few questions.
  EXPECT_LT(windows.calls, 20);
}

// The plan lists the changes for Replace all first and Replace second, and they have to be applied
// in that order. With both off, the focus moves from Replace all to Replace and from there to Do
// not replace; the other way round it would stay on a disabled Replace.
TEST(BarButtons, ADisabledButtonGivesItsFocusAndDefaultToItsFallback) {
  struct Case {
    const char* what;
    bool replace_focus, replace_default, all_focus, all_default;
    bool replace_enabled, all_enabled;
    // In a change, 0 as the target means that focus or default stays where it is.
    BarButtonChange all, replace;
  };
  const Case cases[] = {
      {"both offered", true, true, false, false, true, true,
       {BAR_REPLACE_ALL, true, 0, 0}, {BAR_REPLACE, true, 0, 0}},
      {"replace all off while it has focus and default", false, false, true, true, true, false,
       {BAR_REPLACE_ALL, false, BAR_REPLACE, BAR_REPLACE}, {BAR_REPLACE, true, 0, 0}},
      {"both off: replace all's focus goes on to do not replace", false, false, true, true, false, false,
       {BAR_REPLACE_ALL, false, BAR_REPLACE, BAR_REPLACE}, {BAR_REPLACE, false, BAR_SKIP, BAR_SKIP}},
      {"replace off with focus and default", true, true, false, false, false, true,
       {BAR_REPLACE_ALL, true, 0, 0}, {BAR_REPLACE, false, BAR_SKIP, BAR_SKIP}},
      {"replace off without them", false, false, false, false, false, true,
       {BAR_REPLACE_ALL, true, 0, 0}, {BAR_REPLACE, false, 0, 0}},
  };
  for (const Case& c : cases) {
    const BarButtonPlan plan = plan_bar_buttons({true, true, c.replace_focus, c.replace_default},
                                                {true, true, false, false},
                                                {true, true, c.all_focus, c.all_default},
                                                c.replace_enabled, c.all_enabled);
    // Both buttons are listed even when neither is turned off, so a button disabled for an earlier
    // hit is enabled again.
    ASSERT_EQ(plan.count, 2) << c.what;
    const BarButtonChange* expected[] = {&c.all, &c.replace};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(plan.changes[i].control, expected[i]->control) << c.what;
      EXPECT_EQ(plan.changes[i].enable, expected[i]->enable) << c.what;
      EXPECT_EQ(plan.changes[i].move_focus_to, expected[i]->move_focus_to) << c.what;
      EXPECT_EQ(plan.changes[i].move_default_to, expected[i]->move_default_to) << c.what;
    }
  }
  // The Search bar has no buttons 3 and 5: nothing changes.
  EXPECT_EQ(plan_bar_buttons({}, {true, true, true, true}, {}, false, false).count, 0);
  // Replace gets the first focus when both arguments are true; in the other two combinations
  // tried, Do not replace gets it.
  EXPECT_EQ(initial_bar_focus(true, true), BAR_REPLACE);
  EXPECT_EQ(initial_bar_focus(true, false), BAR_SKIP);
  EXPECT_EQ(initial_bar_focus(false, false), BAR_SKIP);
}

}  // namespace
}  // namespace zent
