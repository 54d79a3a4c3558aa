// Tests of segment bodies on demand: loads with carry-over, discards, the view rule, offsets around a save, and the searches.
#include "core/formats/segment_bodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/platform/dos_file.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/tests/message_box_support.h"
#include "core/tests/stream_support.h"
#include "core/tests/tree_support.h"
#include "core/formats/text_stream.h"
#include "core/model/tree_fixup.h"

namespace zent {
namespace {

using namespace tree;
// --- A view ring that the tests drive ---------------------------------------------------------

struct FakeRing {
  static std::vector<Construct*> shown;       // the segment each window shows
  static std::vector<const Construct*> held;  // selections, pending ranges, undo steps

  static int count() { return static_cast<int>(shown.size()); }
  static Construct* shown_at(int i) { return shown[static_cast<std::size_t>(i)]; }
  static bool holds(const Construct* c) {
    return std::find(shown.begin(), shown.end(), c) != shown.end() ||
           std::find(held.begin(), held.end(), c) != held.end();
  }
  static void replace(const Construct* old, Construct* replacement) {
    for (Construct*& s : shown)
      if (s == old) s = replacement;
    shown.erase(std::remove(shown.begin(), shown.end(), nullptr), shown.end());
    for (const Construct*& h : held)
      if (h == old) h = replacement;
    held.erase(std::remove(held.begin(), held.end(), nullptr), held.end());
  }
  static ViewRing ring() {
    ViewRing r;
    r.view_count = count;
    r.shown_segment = shown_at;
    r.holds_construct = holds;
    r.replace_construct = replace;
    return r;
  }
};
std::vector<Construct*> FakeRing::shown;
std::vector<const Construct*> FakeRing::held;

// Segment ids of the test diagram.
enum : std::uint32_t { ID_TOP = 100, ID_A = 101, ID_B = 102, ID_D = 103, ID_C = 104 };

Construct* with_line(Construct* c, std::uint16_t line) {
  c->line = line;
  return c;
}

// The diagram written into the segment file:
//   top: "a", A, D, function f
//   A:   "a1" (line 7), B, function g        B: "b1", if
//   D:   "d1"                               f: "x", C        C: class K
Construct* make_diagram() {
  Construct* b = segment(1, statement("B"),
                         chain({statement("b1"), make(KIND_IF, {statement("c"), nullptr, nullptr})}),
                         SEGMENT_BODY_LOADED, ID_B);
  Construct* g = make(KIND_FUNCTION, {statement("g()"), statement("gb")});
  Construct* a = segment(1, statement("A"), chain({with_line(statement("a1"), 7), b, g}),
                         SEGMENT_BODY_LOADED, ID_A);
  Construct* d = segment(2, statement("D"), statement("d1"), SEGMENT_BODY_LOADED, ID_D);
  Construct* k = make(KIND_CLASS, {statement("K"), statement("m"), nullptr});
  Construct* c = segment(1, statement("C"), k, SEGMENT_BODY_LOADED, ID_C);
  Construct* f = make(KIND_FUNCTION, {statement("f()"), chain({statement("x"), c})});
  return segment(1, statement("top"), chain({statement("a"), a, d, f}), SEGMENT_BODY_LOADED, ID_TOP);
}

// The bytes of a diagram file whose tree is the list: 8-byte header, then the element stream.
ByteVector write_file(Construct* list, const char* edition = "JAV") {
  ByteSink sink;
  char header[8] = {};
  std::memcpy(header, edition, std::strlen(edition));
  std::memcpy(header + 4, "6.0", 3);
  stream_write(sink.stream, header, 8);
  write_ok = 1;
  tree_writer_flags = 0;
  write_tree_list(nullptr, list, nullptr, sink.stream);
  EXPECT_EQ(write_ok, 1);
  return sink.bytes();
}

Construct* child_segment(Construct* list, std::uint32_t id) {
  for (Construct* e = list; e; e = e->next)
    if (e->kind == KIND_SEGMENT && segment_info(e)->segment_id == id) return e;
  return nullptr;
}

std::string text_of(const Construct* c) {
  const char* t = get_construct_text(c);
  return t ? t : "<null>";
}

class SegmentBodiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_segment_body_manager();
    FakeRing::shown.clear();
    FakeRing::held.clear();
    set_view_ring(FakeRing::ring());
    set_segment_file_host({});

    Construct* diagram = make_diagram();
    segment_file = nullptr;
    bytes_ = write_file(diagram);
    free_construct_list(nullptr, diagram);
    open_file(bytes_);
    top_ = read_top();
    ASSERT_NE(top_, nullptr);
  }

  void TearDown() override {
    free_construct_list(nullptr, top_);
    FakeRing::shown.clear();
    FakeRing::held.clear();
    set_view_ring({});
    set_segment_file_host({});
    remove_segment_body_manager();
    segment_file = nullptr;
    tree_writer_flags = 0;
  }

  // Makes the bytes the segment file (kept open as a memory stream).
  void open_file(const ByteVector& bytes) {
    source_ = std::make_unique<ByteSource>(bytes);
    doc_ = DocumentFile{};
    std::memcpy(doc_.edition, "JAV", 4);
    std::memcpy(doc_.version, "6.0", 4);
    doc_.format_subversion = kTreeFormatSubversion;
    doc_.stream = source_->stream;
    segment_file = &doc_;
  }

  // The top list as a document load leaves it: every body on file.
  Construct* read_top() {
    std::memcpy(file_edition, "JAV", 4);
    std::memcpy(file_version, "6.0", 4);
    file_format_subversion = kTreeFormatSubversion;
    stream_seek(doc_.stream, 8);
    load_ok = 1;
    Construct* list = read_construct_list(nullptr, doc_.stream, READ_KEEP_LINES);
    EXPECT_EQ(load_ok, 1);
    return complete_loaded_tree(nullptr, nullptr, list);
  }

  Construct* top_body() { return segment_body(top_); }
  Construct* seg(std::uint32_t id) { return find_segment_by_id(top_, id); }
  Construct* load(std::uint32_t id) {
    Construct* s = seg(id);
    EXPECT_EQ(load_segment_body(s), 1) << id;
    return seg(id);
  }

  tree::PoolBalance balance_;
  ByteVector bytes_;
  std::unique_ptr<ByteSource> source_;
  DocumentFile doc_{};
  Construct* top_ = nullptr;

 private:
  SavedFileFormat saved_format_;
};

// --- Loading -----------------------------------------------------------------------------------

TEST_F(SegmentBodiesTest, FullLoadReadsTheBodyWithNestedSegmentsOnFile) {
  EXPECT_EQ(segment_flags(top_), SEGMENT_BODY_ON_FILE);
  ASSERT_EQ(load_segment_body(top_), 1);
  EXPECT_EQ(segment_flags(top_), SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
  EXPECT_EQ(describe(top_body()),
            "STATEMENT\"a\", SEGMENT#1{HEADER:[STATEMENT\"A\"] BODY:<on file>}, "
            "SEGMENT#2{HEADER:[STATEMENT\"D\"] BODY:<on file>}, "
            "FUNCTION{HEADER:[STATEMENT\"f()\"] BODY:[STATEMENT\"x\", "
            "SEGMENT#3{HEADER:[STATEMENT\"C\"] BODY:<on file>}]}");
  EXPECT_EQ(top_body()->back, top_);
  EXPECT_TRUE(back_links_consistent(top_, nullptr));
  // Loading what is loaded does nothing; what is neither loaded nor on file cannot load.
  Construct* body = top_body();
  EXPECT_EQ(load_segment_body(top_), 1);
  EXPECT_EQ(top_body(), body);
  EXPECT_EQ(load_segment_body(top_body()), 0);  // a statement
  EXPECT_EQ(load_segment_body(nullptr), 0);
}

TEST_F(SegmentBodiesTest, SkeletonReadsOnlyTheStructureAndAllNestedSkeletons) {
  ASSERT_EQ(load_segment_body(top_), 1);
  Construct* a = seg(ID_A);
  ASSERT_EQ(load_segment_skeleton(a), 1);
  EXPECT_EQ(segment_flags(a), SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);
  EXPECT_EQ(describe(segment_body(a)),
            "SEGMENT#1{HEADER:[STATEMENT\"B\"] BODY:[]}, "
            "FUNCTION{HEADER:[STATEMENT\"g()\"] BODY:[PLACEHOLDER(FUNCTION, BODY)]}");
  EXPECT_EQ(segment_flags(child_segment(segment_body(a), ID_B)),
            SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);

  // A skeleton of a segment with no record is an internal error, not a read.
  Construct* bare = segment(1, nullptr, nullptr, 0, 1);
  EXPECT_EQ(load_segment_skeleton(bare), 0);
  free_construct_list(nullptr, bare);
}

// Lines read on demand follow the segment's SEGMENT_LINES_INVALID mark.
TEST_F(SegmentBodiesTest, LinesOfALoadedBodyFollowTheLinesInvalidMark) {
  struct Case {
    bool invalid;
    std::uint16_t line;
  } cases[] = {{false, 7}, {true, 0}};
  ASSERT_EQ(load_segment_body(top_), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invalid);
    Construct* a = seg(ID_A);
    ASSERT_TRUE(discard_segment_body(a) || !(segment_flags(a) & SEGMENT_BODY_LOADED));
    free_construct_list(nullptr, segment_body(a));
    segment_info(a)->body = nullptr;
    set_segment_flags(a, static_cast<std::uint8_t>(SEGMENT_BODY_ON_FILE |
                                                   (c.invalid ? SEGMENT_LINES_INVALID : 0)));
    ASSERT_EQ(load_segment_body(a), 1);
    EXPECT_EQ(segment_body(a)->line, c.line);
    EXPECT_EQ(has_line_numbers(segment_body(a)), c.line != 0);
    EXPECT_EQ((segment_flags(a) & SEGMENT_LINES_INVALID) != 0, c.invalid);
  }
}

// B is loaded on its own while A is only a skeleton; loading A keeps B's body (moved, not
// read again), with its edits, and B no longer counts as clean either way.
TEST_F(SegmentBodiesTest, LoadingAParentCarriesResidentNestedBodiesOver) {
  struct Case {
    bool edit;
    const char* text;
  } cases[] = {{true, "edited"}, {false, "b1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(load_segment_body(top_), 1);
    Construct* a = seg(ID_A);
    ASSERT_EQ(load_segment_skeleton(a), 1);
    Construct* b = child_segment(segment_body(a), ID_B);
    ASSERT_EQ(load_segment_body(b), 1);
    Construct* b_body = segment_body(b);
    if (c.edit) {
      free_block(get_construct_text(b_body));
      set_construct_text(b_body, pool_strdup("edited"));
      mark_segments_modified(b_body, false);
      EXPECT_EQ(segment_flags(b), SEGMENT_BODY_LOADED);
    }

    ASSERT_EQ(load_segment_body(a), 1);
    Construct* new_b = child_segment(segment_body(a), ID_B);
    ASSERT_NE(new_b, nullptr);
    EXPECT_EQ(segment_body(new_b), b_body);
    EXPECT_EQ(b_body->back, new_b);
    EXPECT_EQ(text_of(segment_body(new_b)), c.text);
    EXPECT_EQ(segment_flags(new_b), SEGMENT_BODY_LOADED);
    // An edited body keeps its mark: it has no record of its own.
    EXPECT_EQ(segment_info(new_b)->record_offset == 0, c.edit);
    EXPECT_EQ(segment_flags(a), SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
    EXPECT_TRUE(back_links_consistent(top_, nullptr));
    // Nothing around an unclean body can be given back.
    EXPECT_EQ(discard_clean_segments(top_), 0);
    EXPECT_TRUE(segment_flags(a) & SEGMENT_BODY_LOADED);

    free_construct_list(nullptr, top_);
    top_ = read_top();
  }
}

TEST_F(SegmentBodiesTest, AFailedReadLeavesTheSegmentAsItWas) {
  ASSERT_EQ(load_segment_body(top_), 1);
  Construct* a = seg(ID_A);
  ASSERT_EQ(load_segment_skeleton(a), 1);
  Construct* skeleton = segment_body(a);
  std::uint32_t offset = segment_info(a)->record_offset;

  struct Case {
    const char* name;
    ByteVector bytes;
  };
  ByteVector damaged = bytes_;
  damaged[offset] = 5;  // a record length shorter than its header
  damaged[offset + 1] = damaged[offset + 2] = damaged[offset + 3] = 0;
  ByteVector truncated(bytes_.begin(), bytes_.begin() + offset + 20);
  Case cases[] = {{"damaged record", damaged}, {"truncated file", truncated}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteSource source(c.bytes);
    doc_.stream = source.stream;
    EXPECT_EQ(load_segment_body(a), 0);
    EXPECT_EQ(load_ok, 0);
    EXPECT_EQ(segment_flags(a), SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);
    EXPECT_EQ(segment_body(a), skeleton);
    doc_.stream = source_->stream;
  }
  // Without a segment file nothing can be read either.
  segment_file = nullptr;
  EXPECT_EQ(load_segment_body(a), 0);
  segment_file = &doc_;
  EXPECT_EQ(load_segment_body(a), 1);
}

// A segment file whose stream is closed is opened by its path, its header checked, and
// closed again.
TEST_F(SegmentBodiesTest, ClosedSegmentFileIsOpenedCheckedAndClosedAgain) {
  namespace fs = std::filesystem;
  struct Case {
    const char* edition;
    int loads;
    std::size_t messages;  // the refused header is reported once
  } cases[] = {{"JAV", 1, 0}, {"COB", 0, 1}};
  fs::path path = fs::temp_directory_path() /
                  ("zent_segments_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    ScopedRecordingHost boxes;
    ByteVector bytes = bytes_;
    std::memcpy(bytes.data(), c.edition, 3);
    {
      std::FILE* f = std::fopen(path.string().c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    DocumentFile file{};
    std::snprintf(file.path, sizeof file.path, "%s", path.string().c_str());
    file.format_subversion = kTreeFormatSubversion;
    segment_file = &file;
    Construct* top = segment(1, nullptr, nullptr, SEGMENT_BODY_ON_FILE, ID_TOP);
    segment_info(top)->record_offset = segment_info(top_)->record_offset;
    std::memcpy(file_version, "1.0", 4);
    EXPECT_EQ(load_segment_body(top), c.loads);
    EXPECT_EQ(file.stream, nullptr);
    EXPECT_STREQ(file_version, "1.0");  // the caller's description of its file is kept
    EXPECT_EQ(child_segment(segment_body(top), ID_A) != nullptr, c.loads == 1);
    EXPECT_EQ(boxes.host.boxes.size(), c.messages);
    free_construct_list(nullptr, top);
    segment_file = &doc_;
  }
  fs::remove(path);
}

// --- The rule about freed constructs -------------------------------------------------------------

TEST_F(SegmentBodiesTest, ViewsFollowALoadAndLetGoOfWhatItFrees) {
  ASSERT_EQ(load_segment_body(top_), 1);
  Construct* a = seg(ID_A);
  ASSERT_EQ(load_segment_skeleton(a), 1);
  Construct* b = child_segment(segment_body(a), ID_B);
  Construct* g = last_in_list(segment_body(a));
  ASSERT_EQ(load_segment_body(b), 1);
  Construct* b_body = segment_body(b);
  // A window shows B of the skeleton; a selection lies in its title, an undo step holds the
  // skeleton's function, another the statement in B's body.
  FakeRing::shown = {b};
  FakeRing::held = {get_child(b, ROLE_HEADER), g, b_body};
  EXPECT_EQ(find_held_construct(segment_body(a)), b);

  ASSERT_EQ(load_segment_body(a), 1);
  Construct* new_b = child_segment(segment_body(a), ID_B);
  Construct* new_g = last_in_list(segment_body(a));
  ASSERT_EQ(FakeRing::shown.size(), 1u);
  EXPECT_EQ(FakeRing::shown[0], new_b);
  // The title statement of the freed skeleton has no counterpart: it was let go. The
  // function was handed over; the body statement moved with its body and stays valid.
  EXPECT_EQ(FakeRing::held, (std::vector<const Construct*>{new_g, b_body}));
  EXPECT_EQ(new_g->kind, KIND_FUNCTION);
  EXPECT_EQ(segment_body(new_b), b_body);
}

TEST_F(SegmentBodiesTest, DiscardingLetsGoOfHeldConstructsAndKeepsStructure) {
  ASSERT_EQ(load_segment_body(top_), 1);
  Construct* a = load(ID_A);
  Construct* a1 = segment_body(a);
  Construct* g = last_in_list(a1);
  FakeRing::held = {a1, g};
  ASSERT_EQ(discard_segment_body(a), 1);
  EXPECT_EQ(segment_flags(a), SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);
  EXPECT_EQ(FakeRing::held, (std::vector<const Construct*>{g}));
  EXPECT_EQ(describe(segment_body(a)),
            "SEGMENT#1{HEADER:[STATEMENT\"B\"] BODY:<on file>}, "
            "FUNCTION{HEADER:[STATEMENT\"g()\"] BODY:[]}");
  EXPECT_TRUE(back_links_consistent(top_, nullptr));
}

// --- Discarding ----------------------------------------------------------------------------------

TEST_F(SegmentBodiesTest, DiscardKeepsShownAndEditedBodiesAndDiscardsTheRest) {
  struct Case {
    const char* name;
    bool show_b;
    bool edit_b;
    int result;
    bool a_loaded;
  } cases[] = {
      {"nothing shown or edited", false, false, 1, false},
      {"B shown", true, false, 0, true},
      {"B edited", false, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(load_segment_body(top_), 1);
    Construct* a = load(ID_A);
    Construct* b = load(ID_B);
    Construct* d = load(ID_D);
    FakeRing::shown.clear();
    if (c.show_b) FakeRing::shown = {b};
    if (c.edit_b) mark_segments_modified(segment_body(b), false);

    EXPECT_EQ(discard_clean_segments(top_), c.result);
    EXPECT_EQ((segment_flags(a) & SEGMENT_BODY_LOADED) != 0, c.a_loaded);
    EXPECT_EQ((segment_flags(b) & SEGMENT_BODY_LOADED) != 0, c.a_loaded);
    EXPECT_EQ((segment_flags(top_) & SEGMENT_BODY_LOADED) != 0, c.a_loaded);
    // The clean, unshown D goes whatever happens to its neighbours.
    EXPECT_EQ(segment_flags(d), SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);

    // Start again from the file.
    FakeRing::shown.clear();
    free_construct_list(nullptr, top_);
    top_ = read_top();
  }
}

TEST_F(SegmentBodiesTest, DiscardRefusesBodiesThatCannotBeReadBack) {
  ASSERT_EQ(load_segment_body(top_), 1);
  Construct* a = load(ID_A);
  segment_info(a)->record_offset = 0;
  EXPECT_EQ(discard_segment_body(a), 0);
  segment_info(a)->record_offset = segment_info(a)->kept_record_offset;
  segment_file = nullptr;
  EXPECT_EQ(discard_segment_body(a), 0);
  segment_file = &doc_;
  EXPECT_EQ(discard_segment_body(a), 1);
}

TEST_F(SegmentBodiesTest, ModificationMarksTheSegmentAndEveryLoadedEnclosingOne) {
  struct Case {
    const char* name;
    std::uint32_t start;  // a segment, or 0 for the statement in B's body
    bool include;
    std::vector<std::uint32_t> modified;
  } cases[] = {
      {"statement in B", 0, false, {ID_B, ID_A, ID_TOP}},
      {"B itself", ID_B, true, {ID_B, ID_A, ID_TOP}},
      {"around B", ID_B, false, {ID_A, ID_TOP}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(load_segment_body(top_), 1);
    load(ID_A);
    Construct* b = load(ID_B);
    load(ID_D);
    mark_segments_modified(c.start ? seg(c.start) : segment_body(b), c.include);
    for (std::uint32_t id : {ID_TOP, ID_A, ID_B, ID_D}) {
      bool expected = std::find(c.modified.begin(), c.modified.end(), id) != c.modified.end();
      const Construct* s = seg(id);
      EXPECT_EQ(!(segment_flags(s) & SEGMENT_CLEAN), expected) << id;
      EXPECT_EQ(segment_info(s)->record_offset == 0, expected) << id;
      EXPECT_EQ(segment_info(s)->kept_record_offset == 0, expected) << id;
    }
    free_construct_list(nullptr, top_);
    top_ = read_top();
  }
}

// --- Offsets around a save ---------------------------------------------------------------------------

class SaveTest : public SegmentBodiesTest {
 protected:
  // Loads A and B, edits B and leaves D, C on file; then writes the tree into a new file.
  void edit_and_save() {
    ASSERT_EQ(load_segment_body(top_), 1);
    load(ID_A);
    Construct* b = load(ID_B);
    Construct* b1 = segment_body(b);
    free_block(get_construct_text(b1));
    set_construct_text(b1, pool_strdup("edited"));
    mark_segments_modified(b1, false);
    ASSERT_EQ(load_segment_skeleton(find_segment_by_id(top_, ID_C)), 1);
    for (std::uint32_t id : {ID_TOP, ID_A, ID_B, ID_D, ID_C})
      before_[id] = segment_info(seg(id))->record_offset;
    ByteSink sink;
    char header[8] = {'J', 'A', 'V', 0, '6', '.', '0', 0};
    stream_write(sink.stream, header, 8);
    write_ok = 1;
    tree_writer_flags = 0;
    write_tree_list(nullptr, top_, nullptr, sink.stream);
    ASSERT_EQ(write_ok, 1);
    new_bytes_ = sink.bytes();
  }

  std::map<std::uint32_t, std::uint32_t> before_;
  ByteVector new_bytes_;
};

TEST_F(SaveTest, FailedSaveRollsOffsetsBackAndTheOldFileStillServes) {
  edit_and_save();
  rollback_segment_offsets(top_);
  for (auto [id, offset] : before_) EXPECT_EQ(segment_info(seg(id))->record_offset, offset) << id;
  // B had no record before the save: it is not clean, so it can never be thrown away.
  EXPECT_FALSE(segment_flags(seg(ID_B)) & SEGMENT_CLEAN);
  EXPECT_EQ(discard_clean_segments(top_), 0);
  EXPECT_EQ(text_of(segment_body(seg(ID_B))), "edited");
  // What is on file still comes from the old file.
  Construct* c = seg(ID_C);
  ASSERT_EQ(load_segment_body(c), 1);
  EXPECT_EQ(describe(segment_body(c)),
            "CLASS{HEADER:[STATEMENT\"K\"] BODY:[STATEMENT\"m\"] "
            "TRAILING_DECLARATIONS:[PLACEHOLDER(CLASS, TRAILING_DECLARATIONS)]}");
  ASSERT_EQ(load_segment_body(seg(ID_D)), 1);
  EXPECT_EQ(text_of(segment_body(seg(ID_D))), "d1");
}

TEST_F(SaveTest, GoodSaveCommitsOffsetsAndTheNewFileServesEveryBody) {
  edit_and_save();
  commit_segment_offsets(top_);
  for (std::uint32_t id : {ID_TOP, ID_A, ID_B, ID_D, ID_C}) {
    const SegmentInfo* info = segment_info(seg(id));
    EXPECT_EQ(info->kept_record_offset, info->record_offset) << id;
    EXPECT_NE(info->record_offset, 0u) << id;
  }
  // The new file becomes the segment file; every clean body can go and come back from it.
  open_file(new_bytes_);
  ASSERT_EQ(discard_clean_segments(top_), 1);
  EXPECT_EQ(segment_flags(top_), SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);
  ASSERT_EQ(load_segment_body(top_), 1);
  Construct* b = seg(ID_B);
  ASSERT_EQ(load_segment_body(seg(ID_A)), 1);
  b = seg(ID_B);
  ASSERT_EQ(load_segment_body(b), 1);
  EXPECT_EQ(text_of(segment_body(b)), "edited");
  ASSERT_EQ(load_segment_body(seg(ID_C)), 1);
  EXPECT_EQ(text_of(get_child(segment_body(seg(ID_C)), ROLE_HEADER)), "K");
  ASSERT_EQ(load_segment_body(seg(ID_D)), 1);
  EXPECT_EQ(text_of(segment_body(seg(ID_D))), "d1");
}

// --- Searches --------------------------------------------------------------------------------------

TEST_F(SegmentBodiesTest, FindersEnterTheSegmentsTheyAreMeantTo) {
  ASSERT_EQ(load_segment_body(top_), 1);
  Construct* a_statement = top_body();
  Construct* a = seg(ID_A);
  Construct* d = seg(ID_D);
  Construct* found = nullptr;

  // Only the first construct of the range is entered.
  EXPECT_EQ(find_kind_in_segment(a, d, KIND_FUNCTION, &found), SEARCH_FOUND);
  EXPECT_EQ(text_of(get_child(found, ROLE_HEADER)), "g()");
  EXPECT_EQ(find_kind_in_segment(a_statement, d, KIND_FUNCTION, &found), SEARCH_NOT_FOUND);
  EXPECT_EQ(found, nullptr);
  // A level is searched before the segments nested in it.
  EXPECT_EQ(find_kind_in_tree(top_, nullptr, KIND_FUNCTION, true, &found), SEARCH_FOUND);
  EXPECT_EQ(text_of(get_child(found, ROLE_HEADER)), "f()");
  // Through skeletons only: nothing is loaded in full.
  EXPECT_EQ(find_kind_in_skeleton(top_, nullptr, KIND_CLASS, &found), SEARCH_FOUND);
  Construct* c = get_enclosing_segment(found);
  EXPECT_EQ(segment_info(c)->segment_id, ID_C);
  EXPECT_EQ(segment_flags(c), SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);
}

TEST_F(SegmentBodiesTest, SearchDiscardsWhatItLoadedButKeepsTheBodyOfItsResult) {
  ASSERT_EQ(load_segment_body(top_), 1);
  Construct* found = nullptr;
  // Nothing of the kind: every body loaded for the search is given back.
  EXPECT_EQ(find_kind_in_tree(top_, nullptr, KIND_WHILE, true, &found), SEARCH_NOT_FOUND);
  for (std::uint32_t id : {ID_A, ID_B, ID_D, ID_C})
    EXPECT_FALSE(segment_flags(seg(id)) & SEGMENT_BODY_LOADED) << id;
  // The if in B: B's body (and A's, on the way) stay resident, so the result is alive.
  EXPECT_EQ(find_kind_in_tree(top_, nullptr, KIND_IF, true, &found), SEARCH_FOUND);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->kind, KIND_IF);
  EXPECT_EQ(segment_info(get_enclosing_segment(found))->segment_id, ID_B);
  EXPECT_TRUE(segment_flags(seg(ID_B)) & SEGMENT_BODY_LOADED);
  EXPECT_TRUE(segment_flags(seg(ID_A)) & SEGMENT_BODY_LOADED);
  EXPECT_FALSE(segment_flags(seg(ID_D)) & SEGMENT_BODY_LOADED);
}

// A body that cannot be made resident ends every search as a failure, never as "found".
TEST_F(SegmentBodiesTest, SearchesThatCannotReadABodyReportFailure) {
  ASSERT_EQ(load_segment_body(top_), 1);
  Construct* a = seg(ID_A);
  segment_file = nullptr;
  Construct* found = top_;
  EXPECT_EQ(find_kind_in_tree(top_, nullptr, KIND_WHILE, true, &found), SEARCH_FAILED);
  EXPECT_EQ(found, nullptr);
  found = top_;
  EXPECT_EQ(find_kind_in_skeleton(top_, nullptr, KIND_WHILE, &found), SEARCH_FAILED);
  EXPECT_EQ(found, nullptr);
  found = top_;
  EXPECT_EQ(find_kind_in_segment(a, nullptr, KIND_WHILE, &found), SEARCH_FAILED);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(range_contains_function(top_body(), nullptr), SEARCH_FAILED);
  EXPECT_EQ(find_segment_by_id(top_, ID_B), nullptr);
  SegmentLookup lookup{ID_B, nullptr, 1, 1, 0};
  EXPECT_EQ(locate_segment_by_id(top_, &lookup), SEARCH_FAILED);
  EXPECT_EQ(lookup.result, nullptr);
  // has_line_numbers skips what it cannot read.
  EXPECT_EQ(has_line_numbers(top_body()), 0);
  segment_file = &doc_;
  EXPECT_EQ(has_line_numbers(top_body()), 1);  // a1 in A has line 7
  EXPECT_FALSE(segment_flags(a) & SEGMENT_BODY_LOADED);
}

TEST_F(SegmentBodiesTest, RangeContainsFunctionLooksIntoSegmentBodiesAtListLevel) {
  ASSERT_EQ(load_segment_body(top_), 1);
  Construct* a_statement = top_body();
  Construct* a = seg(ID_A);
  Construct* d = seg(ID_D);
  EXPECT_EQ(range_contains_function(a_statement, a_statement), 0);
  EXPECT_EQ(range_contains_function(d, d), 0);
  EXPECT_EQ(range_contains_function(a_statement, a), 1);  // g in A
  EXPECT_FALSE(segment_flags(a) & SEGMENT_BODY_LOADED);   // given back
}

TEST_F(SegmentBodiesTest, LookupByIdWithLoadPathAnswersAConstructOfTheLoadedParent) {
  ASSERT_EQ(load_segment_body(top_), 1);
  // Without loading: B of A's skeleton.
  Construct* skeleton_b = find_segment_by_id(top_, ID_B);
  ASSERT_NE(skeleton_b, nullptr);
  EXPECT_EQ(segment_flags(seg(ID_A)), SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);
  EXPECT_EQ(find_segment_by_id(top_, 0), nullptr);
  EXPECT_EQ(find_segment_by_id(top_, 999), nullptr);

  SegmentLookup lookup{ID_B, nullptr, 1, 1, 0};
  ASSERT_EQ(locate_segment_by_id(top_, &lookup), SEARCH_FOUND);
  Construct* b = lookup.result;
  Construct* a = seg(ID_A);
  EXPECT_EQ(segment_flags(a), SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
  EXPECT_EQ(get_enclosing_segment(b), a);
  EXPECT_TRUE(list_contains(b, segment_body(a)));
  EXPECT_TRUE(segment_flags(b) & SEGMENT_BODY_LOADED);
  EXPECT_EQ(describe(segment_body(b)),
            "STATEMENT\"b1\", IF{CONDITION:[STATEMENT\"c\"] THEN:[PLACEHOLDER(IF, THEN)] "
            "ELSE:[PLACEHOLDER(IF, ELSE)]}");
}

}  // namespace
}  // namespace zent
