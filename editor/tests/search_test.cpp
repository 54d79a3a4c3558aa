// Tests of Find without windows: letter pairs, matching inside texts and bounded buffers, the
// scan of stored segment records, the walk's order and areas over trees in memory and with
// bodies on file, the search dialog's record and the flow of the two commands.
#include "editor/search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/segment_bodies.h"
#include "core/formats/text_stream.h"
#include "core/platform/dos_file.h"
#include "core/platform/global_memory.h"
#include "core/tests/message_box_support.h"
#include "core/tests/profile_support.h"
#include "editor/selection.h"
#include "editor/view_commands.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/tests/line_search_on_file.h"
#include "editor/tests/navigation_test_trees.h"
#include "editor/tests/search_file_support.h"
#include "editor/tests/view_support.h"

namespace zent {
namespace {

using test::list;
using test::segment;
using test::statement;

// The search settings of one test: a record of its own when the program's is not made, the
// program's otherwise; put back afterwards.
class SearchSettings {
 public:
  SearchSettings() {
    // The global pointer is set before the copy is taken, so the constructor and destructor can
    // work through search_state in both situations.
    if (!search_state) {
      search_state = &local_;
      own_ = true;
    }
    // The copy must precede the reset to defaults, or the destructor would put back the defaults
    // instead of the program's settings.
    saved_ = *search_state;
    init_search_state(search_state);
  }
  ~SearchSettings() {
    *search_state = saved_;
    // The pointer is cleared last, since the contents are written back through it. A record the
    // program made keeps its pointer.
    if (own_) search_state = nullptr;
  }
  // search_state may point at local_ inside this object, so a copy would restore the record a
  // second time and could clear the pointer while the first object is still in use.
  SearchSettings(const SearchSettings&) = delete;
  SearchSettings& operator=(const SearchSettings&) = delete;

  void set(const char* text, bool match_case = false) {
    // The text is cut to the record's size with its terminator. Only the text and the case setting
    // change; the area and the other settings stay as they are.
    std::snprintf(search_state->search_text, kSearchTextSize, "%s", text);
    search_state->match_case = match_case ? 1 : 0;
  }

 private:
  SearchState local_{};
  SearchState saved_{};
  bool own_ = false;
};

// --- Letters ---------------------------------------------------------------------------------------

TEST(CharsMatch, LettersOfBothHalvesOfTheCodePageMatchTheirOtherCase) {
  SearchSettings settings;
  // The matching pairs lie 0x20 apart, from 0x41 to 0x5A and from 0xC0 to 0xDE. The rows that must
  // fail sit just outside: 0x40, 0x5B, 0xBF and 0xDF are also 0x20 away from their partner, so a
  // bare test of that bit would wrongly accept them.
  struct Case {
    unsigned char x, y;
    bool ignoring_case, with_case;
  } cases[] = {
      {0x41, 0x61, true, false},  // A a
      {0x61, 0x41, true, false},
      {0x5A, 0x7A, true, false},  // Z z
      {0xC4, 0xE4, true, false},  // A and a with diaeresis
      {0xC0, 0xE0, true, false},
      {0xDE, 0xFE, true, false},
      {0xD7, 0xF7, true, false},  // the pair at the multiplication sign is included
      {0x5B, 0x7B, false, false}, // [ {
      {0x40, 0x60, false, false}, // @ `
      {0xDF, 0xFF, false, false},
      {0xBF, 0xDF, false, false},
      {0x41, 0x42, false, false},
      {0x41, 0x41, true, true},
      {0xE4, 0xE4, true, true},
      {0x00, 0x20, false, false},
  };
  for (const Case& c : cases) {
    // chars_match takes the case setting from the global record and not as an argument, so it has
    // to be set before each call. The text "x" has no bearing on the results.
    settings.set("x", false);
    EXPECT_EQ(chars_match(c.x, c.y), c.ignoring_case ? 1 : 0) << std::hex << int(c.x) << " " << int(c.y);
    settings.set("x", true);
    EXPECT_EQ(chars_match(c.x, c.y), c.with_case ? 1 : 0) << std::hex << int(c.x) << " " << int(c.y);
  }
}

// --- Texts -------------------------------------------------------------------------------------------

TEST(FindInText, FirstMatchAndNonOverlappingCount) {
  SearchSettings settings;
  // Counting goes on behind each match: in "aaaaa" the matches at 0 and 2 use four letters, and
  // the one left over is too short for a third. An empty search text matches nowhere and counts 0,
  // and a search text longer than the text does the same.
  struct Case {
    const char* text;
    const char* search;
    bool match_case;
    int first;  // -1: none
    int count;
  } cases[] = {
      {"aaaa", "aa", false, 0, 2},
      {"aaaaa", "aa", false, 0, 2},
      {"x = Max(a, MAX);", "max", false, 4, 2},
      {"x = Max(a, MAX);", "max", true, -1, 0},
      {"x = Max(a, MAX);", "MAX", true, 11, 1},
      {"\xC4rger \xE4rger", "\xE4RGER", false, 0, 2},
      {"ab", "abc", false, -1, 0},
      {"", "a", false, -1, 0},
      {"abc", "", false, -1, 0},
      {"line 1\r\nline 2", "1\r\nl", false, 5, 1},
  };
  for (const Case& c : cases) {
    settings.set(c.search, c.match_case);
    const char* at = find_in_text(c.text, c.search);
    EXPECT_EQ(at ? static_cast<int>(at - c.text) : -1, c.first) << c.text << " / " << c.search;
    EXPECT_EQ(count_matches(c.text, c.search), c.count) << c.text << " / " << c.search;
  }
  EXPECT_EQ(find_in_text(nullptr, "a"), nullptr);
  EXPECT_EQ(count_matches(nullptr, "a"), 0);
}

// A buffer of exactly the bytes given, on the heap, so that the sanitizer sees any read past it.
std::unique_ptr<char[]> exact_bytes(const std::string& bytes) {
  // No terminator is added, so a function that relies on a NUL instead of the count reads outside
  // the allocation.
  std::unique_ptr<char[]> b(new char[bytes.size()]);
  std::memcpy(b.get(), bytes.data(), bytes.size());
  return b;
}

TEST(FindInBuffer, ComparesOnlyWhereTheWholeTextLiesInTheBytesGiven) {
  SearchSettings settings;
  settings.set("needle");
  // The count bounds the search, not the contents: "needlexxxx" holds the word, yet with a count
  // of 5 there is no room for its six bytes. The strings with a NUL inside are built with an
  // explicit length, because a plain literal would end at the NUL and drop the bytes behind it.
  struct Case {
    std::string bytes;
    std::size_t count;
    int found;  // offset or -1
  } cases[] = {
      {"xxxxneedle", 10, 4},                     // at the very end
      {"xxxxneedl", 9, -1},                      // its last byte would lie past the buffer
      {"needlexxxx", 6, 0},                      // the count ends right behind it
      {"needlexxxx", 5, -1},                     // the count cuts it
      {std::string("nee\0dle needle", 14), 14, 8},  // a NUL ends a comparison
      {std::string("nee\0dle", 7), 7, -1},
      {"NEEDLE", 6, 0},
      {"", 0, -1},
  };
  for (const Case& c : cases) {
    // The empty case still gets a buffer of one byte, but its count of 0 forbids looking at it.
    std::unique_ptr<char[]> b = exact_bytes(c.bytes.empty() ? std::string(1, 'x') : c.bytes);
    const char* at = find_in_buffer(b.get(), "needle", c.count);
    EXPECT_EQ(at ? static_cast<int>(at - b.get()) : -1, c.found) << c.bytes << " " << c.count;
  }
}

TEST(SearchConstructText, SearchesFromTheOffsetInsideTheOwnText) {
  SearchSettings settings;
  settings.set("ab");
  test::TreeOwner t(list({statement("ab ab ab"), test::free_format("xxAB"), test::node(KIND_WHILE)}));
  // The first text is 8 characters long with matches at 0, 3 and 6. A search from 1 finds 3, one
  // from 6 finds the match that starts right there, and from 7 only one character is left, too few
  // for a match. Offsets outside the text and a null construct give -1 as well.
  Construct* s = t.top;
  EXPECT_EQ(search_construct_text(s, 0), 0);
  EXPECT_EQ(search_construct_text(s, 1), 3);
  EXPECT_EQ(search_construct_text(s, 6), 6);
  EXPECT_EQ(search_construct_text(s, 7), -1);
  EXPECT_EQ(search_construct_text(s, 8), -1);   // the offset lies at the end
  EXPECT_EQ(search_construct_text(s, -1), -1);
  EXPECT_EQ(search_construct_text(s->next, 0), 2);
  EXPECT_EQ(search_construct_text(s->next->next, 0), -1);  // no text of its own
  EXPECT_EQ(search_construct_text(nullptr, 0), -1);
}

// --- The record scan -----------------------------------------------------------------------------------

// A segment file in memory holding one record of hand-made bytes at offset 64, and a segment
// whose body is on file at that record.
class RecordFile {
 public:
  // `payload`: the record's bytes behind its length word; `length` the stored record length
  // (0xFFFFFFFF: the true one); `tail`: bytes behind the record.
  RecordFile(const std::string& payload, std::uint32_t length = 0xFFFFFFFF,
             const std::string& tail = std::string()) {
    // The record starts at 64, behind a block of zeros that carries only the edition and version
    // at its front.
    std::string bytes(kOffset, '\0');
    // The two literals are kept apart on purpose: written as one, the escape \0 would take in the
    // digit 6 behind it and yield a single byte with the value 6.
    std::memcpy(&bytes[0], "JAV\0" "6.0\0", 8);
    // The stored length counts its own four bytes: a payload of 10 bytes is stored as 14. Passing
    // another length lets a test build a record that contradicts the file.
    const std::uint32_t stored = length == 0xFFFFFFFF ? static_cast<std::uint32_t>(payload.size() + 4) : length;
    // The length goes in with its lowest byte first, whatever the byte order of the machine: 14
    // becomes 0E 00 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((stored >> (8 * i)) & 0xFF));
    bytes += payload;
    bytes += tail;
    // The handle of a moveable block is not an address, so the block is locked for the copy and
    // unlocked again before the stream is opened on it.
    block_ = global_alloc(GLOBAL_MOVEABLE, static_cast<std::uint32_t>(bytes.size()));
    std::memcpy(global_lock(block_), bytes.data(), bytes.size());
    global_unlock(block_);
    stream_ = stream_open_memory(block_, static_cast<std::uint32_t>(bytes.size()), MEMORY_STREAM_RAW, 0);
    doc_.stream = stream_;
    // The previous file is remembered, so several of these objects can be alive at once. The
    // newest is then the current segment file, and destruction in reverse order hands the place
    // back step by step.
    saved_file_ = segment_file;
    segment_file = &doc_;
    seg_ = test::make_segment("on file", nullptr);
    set_segment_flags(seg_, SEGMENT_BODY_ON_FILE);
    // The offset points at the length word, not at the payload four bytes behind it.
    segment_info(seg_)->record_offset = kOffset;
  }
  ~RecordFile() {
    // The global pointer must leave doc_ before this object ends, and the stream is closed before
    // the memory block under it is freed.
    segment_file = saved_file_;
    if (stream_) stream_close(stream_);
    global_free(block_);
    free_construct_list(nullptr, seg_);
  }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  Construct* segment() const { return seg_; }
  static constexpr std::uint32_t kOffset = 64;

 private:
  GlobalHandle block_ = nullptr;
  TextStream* stream_ = nullptr;
  DocumentFile doc_{};
  DocumentFile* saved_file_ = nullptr;
  Construct* seg_ = nullptr;
};

// Digits only, so the filler can neither contain a letter of the search text nor complete a match
// by accident.
std::string filler(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + i % 10));
  return s;
}

TEST(SearchSegmentSource, FindsMatchesInEveryWindowOfTheRecordAndNothingElse) {
  SearchSettings settings;
  settings.set("needle");
  const std::size_t w = kSearchScanWindow;  // windows of the record's bytes behind its length
  // Windows after the first begin with the last 5 bytes of the one before, one less than the
  // length of "needle". The second window therefore brings w - 5 new bytes and ends at payload
  // byte 2w - 5; a text starting 3 bytes before that has three bytes on each side of the border
  // and is only found thanks to the kept bytes.
  struct Case {
    const char* what;
    std::string payload;
    std::string tail;
    int expected;
  } cases[] = {
      {"in the first window", filler(100) + "needle" + filler(100), "", 1},
      {"across the first border", filler(w - 3) + "needle" + filler(50), "", 1},
      {"ending at the first border", filler(w - 6) + "needle" + filler(50), "", 1},
      {"starting at the first border", filler(w) + "needle" + filler(50), "", 1},
      {"across the second border", filler(2 * w - 5 - 3) + "NEEDLE" + filler(9), "", 1},
      {"at the end of the last partial window", filler(3 * w + 17) + "needle", "", 1},
      {"nowhere", filler(3 * w + 17), "", 0},
      {"only behind the record", filler(w + 10), "needle", 0},
      {"in a binary field", std::string("\x01\x00needle\x00", 9), "", 1},
      {"cut by a NUL", std::string("need\x00le", 7), "", 0},
      // The last window holds the kept 5 bytes and 10 new ones; "nee" ends the new bytes and
      // the first window left "dle" in the buffer right behind them: never a match.
      {"stale bytes behind the last window", filler(15) + "dle" + filler(w - 18) + filler(7) + "nee", "", 0},
  };
  for (const Case& c : cases) {
    RecordFile file(c.payload, 0xFFFFFFFF, c.tail);
    reset_search_scan_counters();
    // The 6 is the length of the search text; the text itself comes from the settings.
    EXPECT_EQ(search_segment_source(file.segment(), 6), c.expected) << c.what;
    if (c.expected == 0) {
      // A record may be ruled out only after it was read to its end. The count includes the four
      // bytes of the length word, and bytes kept from one window to the next must not be counted
      // twice. For a match no full count is demanded.
      EXPECT_EQ(search_scan_counters.bytes_scanned, c.payload.size() + 4) << c.what;
    }
  }
}

TEST(SearchSegmentSource, ARecordThatCannotBeReadInFullMayHoldTheText) {
  SearchSettings settings;
  settings.set("needle");
  // Longer than the file: the load is tried and reports the damage.
  RecordFile longer(filler(200), 5000);
  EXPECT_EQ(search_segment_source(longer.segment(), 6), 1);
  // No length (the body was read at once when written): nothing bounds it.
  RecordFile unbounded(filler(200), 0);
  EXPECT_EQ(search_segment_source(unbounded.segment(), 6), 1);
  // A record offset past the end of the file.
  RecordFile moved(filler(10));
  segment_info(moved.segment())->record_offset = 100000;
  EXPECT_EQ(search_segment_source(moved.segment(), 6), 1);
}

TEST(SearchSegmentSource, CaseFollowsTheSettingAndNoRecordMeansNothingToLoad) {
  SearchSettings settings;
  RecordFile file(filler(40) + "Needle" + filler(40));
  settings.set("needle", false);
  EXPECT_EQ(search_segment_source(file.segment(), 6), 1);
  settings.set("needle", true);
  EXPECT_EQ(search_segment_source(file.segment(), 6), 0);
  // A body in memory is always walked; a segment with neither body nor record has none.
  set_segment_flags(file.segment(), SEGMENT_BODY_LOADED);
  EXPECT_EQ(search_segment_source(file.segment(), 6), 1);
  set_segment_flags(file.segment(), 0);
  EXPECT_EQ(search_segment_source(file.segment(), 6), 0);
  EXPECT_EQ(search_segment_source(nullptr, 6), 0);
  // The statement holds the very text, yet the answer is 0, since only segments have a record to
  // ask about.
  test::TreeOwner not_a_segment(statement("needle"));
  EXPECT_EQ(search_segment_source(not_a_segment.top, 6), 0);
}

TEST(SearchSegmentSource, AFailedTreeReadBeforeItLeavesTheScanAsItIs) {
  SearchSettings settings;
  settings.set("needle");
  // A tree read cut short: the reader keeps its failure until its next read begins.
  GlobalHandle block = global_alloc(GLOBAL_MOVEABLE, 3);
  std::memcpy(global_lock(block), "\x02\x00\x07", 3);
  global_unlock(block);
  TextStream* cut = stream_open_memory(block, 3, MEMORY_STREAM_RAW, 0);
  // The flag is set to success first, so the 0 asserted below must come from the read that
  // follows.
  load_ok = 1;
  free_construct_list(nullptr, read_construct_list(nullptr, cut, 0));
  stream_close(cut);
  global_free(block);
  ASSERT_EQ(load_ok, 0);
  // The scan still rules a record out, and still finds a match in another.
  RecordFile without(filler(300));
  EXPECT_EQ(search_segment_source(without.segment(), 6), 0);
  RecordFile with(filler(100) + "needle" + filler(100));
  EXPECT_EQ(search_segment_source(with.segment(), 6), 1);
  // The flag is global and is put back so that later tests don't start with a failure.
  load_ok = 1;
}

TEST(SearchSegmentSource, ASegmentFileThatCannotBeOpenedLeavesItToTheLoad) {
  SearchSettings settings;
  settings.set("needle");
  // The record file comes first, because its constructor makes itself the current segment file;
  // only then can the missing one take its place.
  RecordFile file(filler(40));
  DocumentFile missing{};
  std::snprintf(missing.path, sizeof missing.path, "%s", "no such directory/nowhere.wrk");
  DocumentFile* saved = segment_file;
  segment_file = &missing;
  EXPECT_EQ(search_segment_source(file.segment(), 6), 1);
  // The pointer has to leave the local object before the test returns.
  segment_file = saved;
}

// --- The walk ------------------------------------------------------------------------------------------

class SearchWalkTest : public ::testing::Test {
 protected:
  // search_walk and the scan counters are global, so each test starts them afresh and doesn't
  // inherit a hit or a count from the one before.
  void SetUp() override {
    ASSERT_TRUE(state.ok());
    search_walk = SearchWalk{};
    reset_search_scan_counters();
  }
  void TearDown() override {
    // The working view refers to constructs of the shown diagram, so it goes first, then the
    // trees, and the file behind them last.
    end_walk();
    search_walk = SearchWalk{};
    test::free_shown_diagram();
    file.reset();
  }
  void show(Construct* top) {
    // The walk needs the links back to the parents to get out of a nested segment and on to what
    // follows it.
    set_back_links(top, nullptr);
    set_diagram_root(top);
    view = state.add_view(1, top);
  }
  void show_on_file(Construct* top) {
    set_back_links(top, nullptr);
    file = std::make_unique<test::OnFileDiagram>(top);
    ASSERT_NE(file->root(), nullptr);
    // The diagram shown is the root held by the file object, not the tree passed in. Tests must
    // therefore reach their constructs through diagram_root() after this call and not keep
    // pointers from the building of the tree.
    set_diagram_root(file->root());
    view = state.add_view(1, file->root());
  }
  // A working copy of the view with the area set as dialog 563's OK sets it.
  void begin(const char* text, int area) {
    settings.set(text);
    search_state->area = static_cast<std::int16_t>(area);
    // A test may begin several searches; the earlier working view is freed before the pointer to
    // it is overwritten.
    end_walk();
    // The search moves and selects only in this copy. The selection of the test's own view stays,
    // so several areas can be tried on it one after the other.
    search_walk.working_view = new_view(nullptr, view);
    set_search_area(&search_walk, search_walk.working_view, diagram_root(), area);
    if (search_walk.start_segment == diagram_root())
      view_top_segment(search_walk.working_view, diagram_root(), 0);
  }
  void end_walk() {
    if (search_walk.working_view) free_view(search_walk.working_view);
    search_walk.working_view = nullptr;
  }
  // The next hit as "text@offset", or "none"; the walk then goes on behind it by `step`.
  std::string next(int step) {
    if (!find_next_match(&search_walk)) return "none";
    ViewWindow* w = search_walk.working_view;
    std::string hit = test::text_of(w->search_hit) + "@" + std::to_string(w->search_hit_offset);
    // The next search resumes at the construct of the last hit, from the offset stored in the
    // view. Moving the offset by 1 permits overlapping hits, and moving it by the search length
    // skips them.
    search_walk.start_construct = w->search_hit;
    w->search_hit_offset = static_cast<std::int16_t>(w->search_hit_offset + step);
    return hit;
  }
  std::vector<std::string> all_hits(int step) {
    std::vector<std::string> hits;
    // The limit of 50 ends the loop should the walk return the same hit again and again.
    for (std::string h = next(step); h != "none" && hits.size() < 50; h = next(step)) hits.push_back(h);
    return hits;
  }
  int resident_bodies() {
    int n = 0;
    // The root is left out, since it is shown and its body is in memory in any case. What is
    // counted are the bodies a search has loaded and not given up.
    for (Construct* c : test::all_constructs(diagram_root()))
      if (c->kind == KIND_SEGMENT && c != diagram_root() && (segment_flags(c) & SEGMENT_BODY_LOADED)) ++n;
    return n;
  }

  test::ViewState state;
  SearchSettings settings;
  std::unique_ptr<test::OnFileDiagram> file;
  ViewWindow* view = nullptr;
};

using Hits = std::vector<std::string>;

TEST_F(SearchWalkTest, OverlappingHitsAreOfferedByStepAndTheSearchLengthSkipsThem) {
  show(segment("top", list({statement("aaaa"), statement("b")})));
  begin("aa", SEARCH_DIAGRAM);
  // A step of 2 goes from 0 to 2 and then to 4, the end of the text. A step of 1 also finds the
  // match at 1, which overlaps both others.
  EXPECT_EQ(all_hits(2), (Hits{"aaaa@0", "aaaa@2"}));
  begin("aa", SEARCH_DIAGRAM);
  EXPECT_EQ(all_hits(1), (Hits{"aaaa@0", "aaaa@1", "aaaa@2"}));
}

TEST_F(SearchWalkTest, DepthFirstOwnTextThenChildListsThenTheNextSibling) {
  Construct* loop = test::node(KIND_WHILE, {{ROLE_CONDITION, statement("x cond")},
                                             {ROLE_BODY, list({statement("x body 1"), statement("x body 2")})}});
  Construct* inner = segment("x inner title", statement("x inner body"));
  show(segment("x top title", list({statement("x first"), loop, inner, statement("x last")})));
  // Every text starts with the search letter, so the list of hits is the order of the walk itself.
  // Both lists of the loop come before the segment that follows it, and the inner body comes
  // before "x last".
  begin("x", SEARCH_DIAGRAM);
  EXPECT_EQ(all_hits(1), (Hits{"x top title@0", "x first@0", "x cond@0", "x body 1@0", "x body 2@0",
                               "x inner title@0", "x inner body@0", "x last@0"}));
}

TEST_F(SearchWalkTest, WithoutLowerSegmentsOnlyTheTitlesOfSegmentBoxesAreSearched) {
  Construct* inner = segment("x inner title", statement("x inner body"));
  show(segment("top", list({statement("x first"), inner, statement("x last")})));
  begin("x", SEARCH_SEGMENT);
  // Set after the area was prepared, so it is the walk that has to heed it on reaching the inner
  // segment: its title is offered, its body is passed over.
  search_state->lower_segments = 0;
  EXPECT_EQ(all_hits(1), (Hits{"x first@0", "x inner title@0", "x last@0"}));
}

TEST_F(SearchWalkTest, AreasStartAtTheSelectionAndTheSelectedAreaEndsWithIt) {
  show(segment("x top", list({statement("x a"), statement("x b"), statement("x c"), statement("x d")})));
  Construct* b = segment_body(diagram_root())->next;
  // The selection runs from b to c. The selected area must stop behind c, the area to the
  // segment's end goes on to d, and the whole segment ignores the selection and includes the
  // title.
  set_view_selection(view, b, b->next);
  begin("x", SEARCH_SELECTION);
  EXPECT_EQ(all_hits(1), (Hits{"x b@0", "x c@0"}));
  begin("x", SEARCH_TO_SEGMENT_END);
  EXPECT_EQ(all_hits(1), (Hits{"x b@0", "x c@0", "x d@0"}));
  begin("x", SEARCH_SEGMENT);
  EXPECT_EQ(all_hits(1), (Hits{"x top@0", "x a@0", "x b@0", "x c@0", "x d@0"}));
}

TEST_F(SearchWalkTest, FromTheCaretStartsBehindItInTheFirstSelectedText) {
  show(segment("top", list({statement("x1 x2 x3"), statement("x4")})));
  Construct* s = segment_body(diagram_root());
  set_view_selection(view, s, s);
  // The letter stands at 0, 3 and 6. With the caret at column 3 the match that begins right at the
  // caret still counts, and only the one at 0 is left out. The following statement is searched
  // from its start.
  view->anchor = view->caret = TextPosition{3, 0};
  begin("x", SEARCH_TO_SEGMENT_END);
  EXPECT_EQ(all_hits(1), (Hits{"x1 x2 x3@3", "x1 x2 x3@6", "x4@0"}));
}

TEST_F(SearchWalkTest, AHitSelectsItsTextInTheWorkingView) {
  show(segment("top", statement("first\r\nsecond match")));
  begin("match", SEARCH_DIAGRAM);
  ASSERT_EQ(find_next_match(&search_walk), 1);
  ViewWindow* w = search_walk.working_view;
  EXPECT_EQ(w->selection_first, segment_body(diagram_root()));
  EXPECT_EQ(w->selection_last, w->selection_first);
  // Lines count from 0, and the column starts again behind the line end: "match" takes columns 7
  // to 11 of "second match". The anchor lies on its first character and the caret behind its last.
  EXPECT_EQ(w->anchor.line, 1);
  EXPECT_EQ(w->anchor.column, 7);
  EXPECT_EQ(w->caret.line, 1);
  EXPECT_EQ(w->caret.column, 12);
}

TEST_F(SearchWalkTest, AWholeDiagramSearchFromANestedSegmentGoesToTheTop) {
  Construct* b = segment("x B", statement("x in B"));
  Construct* a = segment("x A", list({statement("x in A"), b}));
  show(segment("x top", list({a, statement("x after")})));
  // The view shows the innermost segment, yet the first hit must be the top title: for the whole
  // diagram the starting place of the user plays no part.
  set_view_segment(view, b, 0);
  begin("x", SEARCH_DIAGRAM);
  EXPECT_EQ(search_walk.working_view->shown_segment, diagram_root());
  EXPECT_EQ(all_hits(1), (Hits{"x top@0", "x A@0", "x in A@0", "x B@0", "x in B@0", "x after@0"}));
}

TEST_F(SearchWalkTest, ToTheDiagramEndFromANestedSegmentWalksOnBehindIt) {
  Construct* b = segment("x B", list({statement("x b1"), statement("x b2")}));
  Construct* a = segment("x A", list({b, statement("x a after")}));
  show(segment("x top", list({statement("x before"), a, statement("x after")})));
  set_view_segment(view, b, 0);
  Construct* b2 = segment_body(b)->next;
  // The start is the second statement of B. "x b1", "x before" and the titles of A and B lie
  // before it and must not appear. After the end of B the walk climbs to the rest of A and then to
  // the rest of the top segment.
  set_view_selection(view, b2, b2);
  begin("x", SEARCH_TO_DIAGRAM_END);
  EXPECT_EQ(all_hits(1), (Hits{"x b2@0", "x a after@0", "x after@0"}));
}

TEST_F(SearchWalkTest, TheSelectedTextIsTheRunBetweenAnchorAndCaret) {
  show(segment("top", statement("first line\r\nsecond line")));
  Construct* s = segment_body(diagram_root());
  set_view_selection(view, s, s);
  char buffer[kSearchTextSize];
  // Positions are column first, so {6, 0} to {10, 0} is "line" in "first line". A run over a line
  // end keeps both its characters. The size includes the terminator: 5 bytes leave room for
  // "firs".
  struct Case {
    TextPosition anchor, caret;
    std::size_t size;
    const char* text;
  } cases[] = {
      {{6, 0}, {10, 0}, sizeof buffer, "line"},
      {{10, 0}, {6, 0}, sizeof buffer, "line"},           // caret before the anchor
      {{6, 0}, {6, 1}, sizeof buffer, "line\r\nsecond"},  // across a line end
      {{0, 0}, {6, 1}, 5, "firs"},                        // cut to the buffer
      {{3, 0}, {3, 0}, sizeof buffer, ""},                // no run selected
  };
  for (const Case& c : cases) {
    view->anchor = c.anchor;
    view->caret = c.caret;
    EXPECT_STREQ(selected_search_text(view, buffer, c.size), c.text);
  }
  clear_view_selection(view);
  EXPECT_STREQ(selected_search_text(view, buffer, sizeof buffer), "");
}

// --- The walk over bodies on file ---------------------------------------------------------------------

// top: "first"; segments one, two, three with a statement each; three holds segment deep.
Construct* three_segments(const char* last_text) {
  Construct* deep = segment("deep", statement(last_text));
  return segment("top", list({statement("first"), segment("one", statement("alpha = 1;")),
                              segment("two", statement("beta = 2;")),
                              segment("three", list({statement("gamma = 3;"), deep}))}));
}

TEST_F(SearchWalkTest, ATextFoundNowhereLoadsNoBody) {
  show_on_file(three_segments("delta = 4;"));
  begin("omega", SEARCH_DIAGRAM);
  EXPECT_EQ(find_next_match(&search_walk), 0);
  // Reading the records is enough to rule the text out, so no body may be brought into memory.
  EXPECT_EQ(search_scan_counters.bodies_loaded, 0u);
  EXPECT_GT(search_scan_counters.records_scanned, 0u);
  EXPECT_EQ(resident_bodies(), 0);
  EXPECT_EQ(search_walk.working_view->search_hit, nullptr);
}

TEST_F(SearchWalkTest, ATextOnlyInTheDeepestSegmentLoadsOnlyItsPath) {
  show_on_file(three_segments("omega = 4;"));
  begin("omega", SEARCH_DIAGRAM);
  // The text belongs to a segment below three, so the scan for three must not rule it out:
  // otherwise the walk would never get as far as deep.
  ASSERT_EQ(find_next_match(&search_walk), 1);
  EXPECT_EQ(test::text_of(search_walk.working_view->search_hit), "omega = 4;");
  // Three and deep: the records of one and two do not hold it.
  EXPECT_EQ(search_scan_counters.bodies_loaded, 2u);
  EXPECT_EQ(resident_bodies(), 2);
  // The working view has followed the hit into the segment that contains it, so the hit can be
  // shown there.
  EXPECT_EQ(test::text_of(get_child(search_walk.working_view->shown_segment, ROLE_HEADER)), "deep");
}

TEST_F(SearchWalkTest, ABodyLoadedForNothingIsGivenUpWhenTheWalkLeavesIt) {
  // "beta" lies in the record of two and, as a word of the title of deep, in the record of
  // three: both are loaded and left again; nothing is found in the bodies.
  Construct* deep = segment("beta", statement("x"));
  show_on_file(segment("top", list({segment("one", statement("a")), segment("two", statement("beta")),
                                    segment("three", list({statement("c"), deep}))})));
  begin("beta", SEARCH_DIAGRAM);
  // The first hit is the statement in two, the second the title inside three. The step of 4 is the
  // length of the text, which puts each next search behind the hit.
  EXPECT_EQ(all_hits(4), (Hits{"beta@0", "beta@0"}));
  EXPECT_EQ(resident_bodies(), 0);
}

TEST_F(SearchWalkTest, AChangedBodyInsideASkeletonIsSearchedThoughTheRecordLacksTheText) {
  show_on_file(three_segments("delta = 4;"));
  Construct* three = segment_body(diagram_root())->next->next->next;
  ASSERT_EQ(test::text_of(get_child(three, ROLE_HEADER)), "three");
  // Three's body only as a skeleton, with deep loaded and edited in memory.
  ASSERT_EQ(load_segment_skeleton(three), 1);
  // The body of a skeleton is searched for its first segment; the statement before it is not the
  // one wanted.
  Construct* deep = segment_body(three);
  while (deep && deep->kind != KIND_SEGMENT) deep = deep->next;
  ASSERT_NE(deep, nullptr);
  ASSERT_EQ(load_segment_body(deep), 1);
  Construct* edited = segment_body(deep);
  set_construct_text(edited, pool_strdup("omega = 5;"));
  // The record on file still holds "delta = 4;". Marking the segments as modified belongs to the
  // edit, and the search has to go by the tree and not by the outdated record.
  mark_segments_modified(edited, false);
  begin("omega", SEARCH_DIAGRAM);
  ASSERT_EQ(find_next_match(&search_walk), 1);
  EXPECT_EQ(search_walk.working_view->search_hit, edited);
}

TEST_F(SearchWalkTest, ABodyThatCannotBeLoadedEndsTheWalkAsFailed) {
  show_on_file(three_segments("omega = 4;"));
  // The record of segment two lies past the end of the file: its scan cannot rule the text
  // out, and its load fails.
  Construct* two = segment_body(diagram_root())->next->next;
  ASSERT_EQ(test::text_of(get_child(two, ROLE_HEADER)), "two");
  segment_info(two)->record_offset = 1000000;
  // Installed before the search, so a message box raised by the failing load is recorded and does
  // not wait for a user.
  ScopedRecordingHost boxes;
  begin("omega", SEARCH_DIAGRAM);
  EXPECT_EQ(find_next_match(&search_walk), 0);
  // The return value 0 alone would also mean that nothing was found; this flag tells the two
  // outcomes apart.
  EXPECT_EQ(search_walk.load_failed, 1);
}

TEST_F(SearchWalkTest, AWholeDiagramSearchOpensAClosedSegmentFileOnceAndClosesItAgain) {
  struct Case {
    const char* what;
    const char* search;
    int found;
    std::uint64_t bodies;
  } cases[] = {
      {"a text found nowhere", "omega", 0, 0},
      {"a text in the deepest segment", "delta", 1, 2},
  };
  for (const Case& c : cases) {
    show_on_file(three_segments("delta = 4;"));
    {
      // The inner scope ends the file on disk before the in-memory file behind it is reset, since
      // its destructor puts that one back as the segment file.
      test::SegmentFileOnDisk disk;
      ASSERT_TRUE(disk.ok()) << c.what;
      begin(c.search, SEARCH_DIAGRAM);
      // Reset after the preparation, so the counts below belong to the search alone.
      reset_search_scan_counters();
      // One open is expected in each round of the loop, so the count of the file layer has to
      // begin anew here as well.
      dos_file_clear_failures();
      EXPECT_EQ(find_next_match(&search_walk), c.found) << c.what;
      // The records of the segments are scanned, and each body loaded, in one open.
      EXPECT_GE(search_scan_counters.records_scanned, 3u) << c.what;
      EXPECT_EQ(search_scan_counters.bodies_loaded, c.bodies) << c.what;
      EXPECT_EQ(dos_file_call_count(DOS_OP_OPEN), 1u) << c.what;
      EXPECT_FALSE(disk.open()) << c.what;
      // The view and the trees are released while the file on disk is still the segment file, in
      // the same order as in TearDown.
      end_walk();
      test::free_shown_diagram();
    }
    file.reset();
  }
  dos_file_clear_failures();
}

// --- Showing a hit ---------------------------------------------------------------------------------

TEST_F(SearchWalkTest, RevealingAHitCentresItsTextNotItsConstruct) {
  // One statement of 60 lines, far taller than the window; the hit lies on line 55.
  std::string text;
  for (int line = 0; line < 60; ++line) text += line == 55 ? "x = needle;\r\n" : "x = 0;\r\n";
  text += "end;";
  show(segment("top", list({statement("before"), statement(text.c_str())})));
  view->window_ext = view->viewport_ext = {400, 300};
  // The view is laid out once before the search, as it would be when a user starts one from an
  // open window.
  refresh_view(test::fake_window(1), view, REFRESH_LAYOUT | REFRESH_FRAME);
  begin("needle", SEARCH_DIAGRAM);
  ASSERT_EQ(find_next_match(&search_walk), 1);
  // The hit was made in the working copy; the real view takes over its state before it can be
  // revealed.
  copy_view_state(view, search_walk.working_view);
  EXPECT_EQ(view->anchor.line, 55);
  refresh_view(test::fake_window(1), view, REFRESH_LAYOUT | REFRESH_REVEAL | REFRESH_FRAME);
  const Rect hit = view->search_hit_rect;
  // An empty rectangle must fail here, since it could satisfy the bounds below without any hit
  // having been measured.
  ASSERT_LT(hit.left, hit.right);
  // The rectangle is in the coordinates of the segment, so it is compared with the origin and the
  // extent of the window and not with 0 and 300.
  EXPECT_GE(hit.top, view->window_org.y);
  EXPECT_LE(hit.bottom, view->window_org.y + view->window_ext.y);
  EXPECT_GE(hit.left, view->window_org.x);
  EXPECT_LE(hit.right, view->window_org.x + view->window_ext.x);
  // Centred on it, a window without extents or an empty rectangle moves nothing.
  const ViewPair before = view->window_org;
  view->window_ext = {0, 300};
  centre_view_on_area(&state.system.canvas, view, Rect{0, 0, 10, 10});
  view->window_ext = {400, 300};
  centre_view_on_area(&state.system.canvas, view, Rect{5, 5, 5, 20});
  EXPECT_EQ(view->window_org.x, before.x);
  EXPECT_EQ(view->window_org.y, before.y);
}

// --- The dialog's record ---------------------------------------------------------------------------

TEST(SearchDialogState, WithNothingSelectedOnlyCurrentSegmentOrWholeDiagramRemain) {
  SearchState stored{};
  init_search_state(&stored);
  // Without a selection, an area that starts at one makes no sense and falls back to the whole
  // diagram; the current segment is kept. A stored 0, which is no area, becomes the whole diagram
  // even when something is selected.
  struct Case {
    int stored_area;
    bool selected;
    int area;
  } cases[] = {
      {SEARCH_SEGMENT, false, SEARCH_SEGMENT},         {SEARCH_TO_SEGMENT_END, false, SEARCH_DIAGRAM},
      {SEARCH_SELECTION, false, SEARCH_DIAGRAM},       {SEARCH_DIAGRAM, false, SEARCH_DIAGRAM},
      {SEARCH_TO_DIAGRAM_END, false, SEARCH_DIAGRAM},  {SEARCH_SELECTION, true, SEARCH_SELECTION},
      {SEARCH_TO_DIAGRAM_END, true, SEARCH_TO_DIAGRAM_END}, {0, true, SEARCH_DIAGRAM},
  };
  for (const Case& c : cases) {
    stored.area = static_cast<std::int16_t>(c.stored_area);
    // Stored as 0, so a 1 in the dialog's record must come from its initialisation, which derives
    // the box from the area.
    stored.lower_segments = 0;
    SearchDialogState d{};
    init_search_dialog(&d, stored, false, c.selected, false, "", true);
    EXPECT_EQ(d.state.area, c.area) << c.stored_area << " " << c.selected;
    // The conditional applies to the whole comparison: 1 for either of the two whole-diagram
    // areas, otherwise 0.
    EXPECT_EQ(d.state.lower_segments, c.area == SEARCH_DIAGRAM || c.area == SEARCH_TO_DIAGRAM_END ? 1 : 0);
    // Only the record changed.
    EXPECT_EQ(stored.area, c.stored_area);
  }
}

TEST(SearchDialogState, LowerSegmentsFollowTheWholeDiagramAreas) {
  SearchState stored{};
  init_search_state(&stored);
  stored.area = SEARCH_DIAGRAM;
  SearchDialogState d{};
  init_search_dialog(&d, stored, false, true, false, "", true);
  search_dialog_toggle_lower(&d);  // unchecked while the whole diagram is chosen
  EXPECT_EQ(d.state.lower_segments, 0);
  EXPECT_EQ(d.state.area, SEARCH_SEGMENT);
  // 33 is the number of the whole-diagram button. Choosing it checks the box again, because that
  // area includes the lower segments.
  search_dialog_pick_area(&d, 33);
  EXPECT_EQ(d.state.area, SEARCH_DIAGRAM);
  EXPECT_EQ(d.state.lower_segments, 1);
  // 34, up to the segment's end, leaves the box as it was, so the toggle behind it takes it from 1
  // to 0. The area stays this time, as it doesn't depend on lower segments.
  search_dialog_pick_area(&d, 34);
  search_dialog_toggle_lower(&d);
  EXPECT_EQ(d.state.area, SEARCH_TO_SEGMENT_END);
  EXPECT_EQ(d.state.lower_segments, 0);
  search_dialog_pick_area(&d, 35);
  EXPECT_EQ(d.state.lower_segments, 1);
  EXPECT_EQ(search_area_radio(SEARCH_SELECTION), 32);
  EXPECT_EQ(search_radio_area(34), SEARCH_TO_SEGMENT_END);
  // 52 is not one of the area buttons, and 0 says so.
  EXPECT_EQ(search_radio_area(52), 0);
}

TEST(SearchDialogState, TheSelectedTextPrefillsUntilATextWasConfirmed) {
  SearchState stored{};
  init_search_state(&stored);
  std::snprintf(stored.search_text, kSearchTextSize, "%s", "old");
  // Longer than the field: of the 120 characters 79 remain, which leaves one byte for the
  // terminator.
  const std::string long_selection(120, 'q');
  SearchDialogState d{};
  init_search_dialog(&d, stored, false, true, false, long_selection.c_str(), true);
  EXPECT_EQ(std::string(d.state.search_text), std::string(79, 'q'));
  // Once a text was confirmed, the stored one wins over the selection.
  stored.text_confirmed = 1;
  init_search_dialog(&d, stored, false, true, false, "selected", true);
  EXPECT_STREQ(d.state.search_text, "old");
}

TEST(SearchDialogState, TheReplaceBoxStartsAsLeftOnlyWhenRetained) {
  SearchState stored{};
  init_search_state(&stored);
  stored.replace = 1;
  SearchDialogState d{};
  init_search_dialog(&d, stored, false, true, false, "", true);
  EXPECT_EQ(d.state.replace, 1);
  // The same stored record with the last argument false: the replace box comes up cleared,
  // whatever was stored.
  init_search_dialog(&d, stored, false, true, false, "", false);
  EXPECT_EQ(d.state.replace, 0);
}

TEST(SearchDialogState, OkStoresEverythingAndAnEmptyTextStoresNothing) {
  SearchState stored{};
  init_search_state(&stored);
  SearchDialogState d{};
  init_search_dialog(&d, stored, false, true, false, "", true);
  std::snprintf(d.state.search_text, kSearchTextSize, "%s", "find");
  std::snprintf(d.state.replacement, kSearchTextSize, "%s", "put");
  d.state.match_case = 1;
  d.state.replace = 1;
  d.state.area = SEARCH_SELECTION;
  d.capitalize = true;
  bool capitalize = false;
  SearchState before = stored;
  // Only the text is emptied; the replacement, the area and the other fields still differ from the
  // stored record. The comparison below would therefore notice if any of them were stored before
  // the text was checked.
  SearchDialogState empty = d;
  empty.state.search_text[0] = '\0';
  EXPECT_FALSE(apply_search_dialog(empty, &stored, &capitalize));
  EXPECT_EQ(std::memcmp(&before, &stored, sizeof stored), 0);
  EXPECT_FALSE(capitalize);
  ASSERT_TRUE(apply_search_dialog(d, &stored, &capitalize));
  EXPECT_STREQ(stored.search_text, "find");
  EXPECT_STREQ(stored.replacement, "put");
  EXPECT_EQ(stored.match_case, 1);
  EXPECT_EQ(stored.replace, 1);
  EXPECT_EQ(stored.area, SEARCH_SELECTION);
  // Set by OK itself, not by the test. From then on the stored text is offered again in place of
  // the selection.
  EXPECT_EQ(stored.text_confirmed, 1);
  EXPECT_TRUE(capitalize);
}

// --- The commands ------------------------------------------------------------------------------------

// What the command asked of the windows.
struct CommandLog {
  int dialogs = 0;
  int shown = 0;
  int bars = 0;
  int menu_updates = 0;
  // What the dialog does: nullptr cancels; otherwise the text typed and the area chosen.
  const char* typed = nullptr;
  // The whole diagram, unless a test picks another button.
  int radio = 33;
  // Taken while the bar runs, because the command clears its walk before it returns.
  std::string selection_at_bar;
};
// The hooks below capture nothing and reach the log of the running test through this pointer.
// SetUp must have set it before a hook is called.
CommandLog* g_log = nullptr;

SearchCommandHooks logging_hooks() {
  SearchCommandHooks h;
  // Stands in for the user: the text and the area go into the dialog's own record, and it is left
  // to the command to store them. Returning 0 means Cancel and leaves that record as it was.
  h.run_dialog = [](WindowRef, SearchDialogState* d) {
    ++g_log->dialogs;
    if (!g_log->typed) return 0;
    std::snprintf(d->state.search_text, kSearchTextSize, "%s", g_log->typed);
    search_dialog_pick_area(d, g_log->radio);
    return 1;
  };
  h.show_hit = [](WindowRef) {
    ++g_log->shown;
    return 1;
  };
  h.run_bar = [](WindowRef) {
    ++g_log->bars;
    // Read from the current view and not from the working one, so it proves that the hit has
    // reached the window the user sees.
    g_log->selection_at_bar = test::text_of(current_view->selection_first) + "@" +
                              std::to_string(current_view->search_hit_offset);
    return 0;
  };
  h.update_command_states = [](WindowRef) { ++g_log->menu_updates; };
  return h;
}

class SearchCommandTest : public SearchWalkTest {
 protected:
  void SetUp() override {
    SearchWalkTest::SetUp();
    g_log = &log;
  }
  void TearDown() override {
    // The pointer is cleared before the log it points to is destroyed with the fixture.
    g_log = nullptr;
    SearchWalkTest::TearDown();
  }
  std::vector<std::string> box_texts() {
    std::vector<std::string> texts;
    for (const ShownBox& b : boxes.host.boxes) texts.push_back(b.text);
    return texts;
  }
  CommandLog log;
  ScopedRecordingHost boxes;
};

TEST_F(SearchCommandTest, AHitIsShownInTheCurrentWindowAndTheBarRuns) {
  show(segment("top", list({statement("a"), statement("the needle")})));
  log.typed = "needle";
  // 2330 is the command that asks through the dialog first.
  EXPECT_EQ(run_search_command(nullptr, 2330, logging_hooks()), 1);
  EXPECT_EQ(log.dialogs, 1);
  EXPECT_EQ(log.shown, 1);
  EXPECT_EQ(log.bars, 1);
  EXPECT_EQ(log.selection_at_bar, "the needle@4");
  EXPECT_TRUE(box_texts().empty());
  EXPECT_STREQ(search_state->search_text, "needle");
  EXPECT_EQ(search_state->text_confirmed, 1);
  // After the command no pointer into the diagram or to the freed working view may remain, as the
  // next edit could remove what it points to.
  EXPECT_EQ(search_walk.working_view, nullptr);
  EXPECT_EQ(search_walk.start_construct, nullptr);
  EXPECT_EQ(search_walk.scope, nullptr);
  EXPECT_EQ(search_previous_view, nullptr);
}

TEST_F(SearchCommandTest, NothingFoundSaysSoAndCancelKeepsTheStoredText) {
  show(segment("top", statement("a")));
  settings.set("kept");
  log.typed = "needle";
  run_search_command(nullptr, 2330, logging_hooks());
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Search text not found."}));
  EXPECT_EQ(log.menu_updates, 1);
  EXPECT_EQ(log.bars, 0);
  // The text is stored by OK, before the search runs, and stays even when nothing was found.
  EXPECT_STREQ(search_state->search_text, "needle");
  log.typed = nullptr;  // Cancel
  settings.set("kept");
  run_search_command(nullptr, 2330, logging_hooks());
  EXPECT_STREQ(search_state->search_text, "kept");
  // Still the one box of the first search: cancelling must neither search nor report anything.
  EXPECT_EQ(box_texts().size(), 1u);
}

TEST_F(SearchCommandTest, ContinueStartsAtTheSelectionBehindTheCaret) {
  show(segment("top", list({statement("x1 x2"), statement("x3")})));
  Construct* s = segment_body(diagram_root());
  settings.set("x");
  // This area would begin at the start of the segment and give "x1 x2@0". Continue has to start at
  // the selection all the same.
  search_state->area = SEARCH_SEGMENT;
  // Nothing selected: Continue does nothing.
  run_search_command(nullptr, 2335, logging_hooks());
  EXPECT_EQ(log.bars, 0);
  EXPECT_TRUE(box_texts().empty());
  set_view_selection(view, s, s);
  // The letter stands at 0 and 3; from column 1 the next match is the one at 3.
  view->anchor = view->caret = TextPosition{1, 0};
  run_search_command(nullptr, 2335, logging_hooks());
  EXPECT_EQ(log.selection_at_bar, "x1 x2@3");
}

TEST_F(SearchCommandTest, ADamagedWorkFileIsReportedByTheLoadAndNotAsNotFound) {
  show_on_file(three_segments("omega = 4;"));
  // The work file on disk, cut inside the record of segment three.
  testing_support::TempSettingsDir dir;
  const std::string path = dir.path("cut.wrk");
  {
    TextStream* in = segment_file->stream;
    std::string bytes;
    char chunk[512];
    stream_seek(in, 0);
    // Reads the whole stream in pieces until a read returns nothing more, and adds only the bytes
    // actually read.
    for (int got; (got = stream_read(in, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(got));
    Construct* three = segment_body(diagram_root())->next->next->next;
    ASSERT_EQ(test::text_of(get_child(three, ROLE_HEADER)), "three");
    // The cut leaves the start of the record with its length word but not its end. The scan can't
    // rule the text out, so the walk tries the load, and that is what fails.
    bytes.resize(segment_info(three)->record_offset + 20);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  DocumentFile on_disk{};
  // The record for the file on disk is filled by hand. Four bytes take the terminator along with
  // the three characters.
  std::memcpy(on_disk.edition, "JAV", 4);
  std::memcpy(on_disk.version, "6.0", 4);
  on_disk.format_subversion = segment_file->format_subversion;
  std::snprintf(on_disk.path, sizeof on_disk.path, "%s", path.c_str());
  DocumentFile* saved = segment_file;
  segment_file = &on_disk;
  SegmentFileHost host;
  host.finish_diagram_load = finish_diagram_load;
  set_segment_file_host(host);
  log.typed = "omega";
  run_search_command(nullptr, 2330, logging_hooks());
  set_segment_file_host(SegmentFileHost{});
  // The file is closed while on_disk is still the segment file; after the pointer is put back, the
  // call would act on the other one.
  close_segment_file();
  segment_file = saved;
  EXPECT_EQ(log.bars, 0);
  const std::vector<std::string> texts = box_texts();
  // Exactly one box: the load has reported the damage, and the command must not add that the text
  // was not found, which nobody can know here.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0], "Search text not found.");
  EXPECT_EQ(search_scan_counters.bodies_loaded, 0u);
}

}  // namespace
}  // namespace zent
