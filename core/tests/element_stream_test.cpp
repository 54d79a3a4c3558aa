// Tests of the element stream: byte layout, round trips, reader flags, old sub-versions, damage, copying records and the skeleton reader.
#include "core/formats/element_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/model/factory.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/tests/stream_support.h"
#include "core/tests/tree_support.h"
#include "core/formats/text_stream.h"

namespace zent {
namespace {

using namespace tree;

// Builds element-stream bytes by hand.
struct Bytes : LittleEndianBytes<Bytes> {
  // Mark 0xFF, kind and line make five bytes. What follows them depends on the kind, so the caller
  // chains the rest of the layout and closes its lists with end().
  Bytes& element(std::uint16_t kind, std::uint16_t line = 0) { return u8(ELEMENT_MARK).u16(kind).u16(line); }
  Bytes& end() { return u8(LIST_END); }
  // The string is a 16-bit count that includes the NUL, followed by the characters without it: "x"
  // becomes 02 00 'x'. A null text is stored as count 0.
  Bytes& statement(const char* text, std::uint16_t line = 0) { return element(KIND_STATEMENT, line).str(text); }
  // A segment of sub-version 6 or later: flags byte, id, empty title, record with the body.
  Bytes& segment(std::uint32_t id, const Bytes& body, std::uint8_t flags = 0, std::uint16_t line = 0) {
    // These parts take 5 + 1 + 4 + 1 = 11 bytes, so in a stream that begins with a segment the
    // record starts at offset 11. Several tests below use that number directly.
    element(KIND_SEGMENT, line).u8(flags).u32(id).end();
    return record(body);
  }
  Bytes& record(const Bytes& body, std::uint32_t source_length = 0, std::uint32_t source_position = 0) {
    // The length field counts the 12 header bytes as well as the body: the nine-byte body of
    // statement "x" gives 12 + 9 = 21. The body must bring its own end byte, because none is added
    // here.
    return u32(static_cast<std::uint32_t>(kSegmentRecordHeaderSize + body.v.size()))
        .u32(source_length)
        .u32(source_position)
        .raw(body);
  }
};

// Frees with the program's own free, which also frees side records.
struct Owned {
  // Takes over the whole list, siblings included. A null list is fine, since a failed or empty
  // read may give one.
  explicit Owned(Construct* list = nullptr) : p(list) {}
  ~Owned() { free_construct_list(nullptr, p); }
  // A copy would free the same list a second time, so copying is deleted.
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Construct* p;
};

// Texts handed to a construct or a side record belong to the tree afterwards and are freed with
// it. They therefore have to come from the pool and cannot be string literals.
char* dup(const char* text) { return pool_strdup(text); }

// No constructor runs, so T must be a plain struct. The callers fill in some fields and leave
// others, such as next or a second text, relying on the block to arrive zeroed.
template <typename T>
T* record() {
  return static_cast<T*>(alloc_block(sizeof(T)));
}

// Gives each test the same starting state. The reader and writer report through the globals
// load_ok and write_ok, which the helpers here do not reset, so a test that makes several passes
// has to set them back to 1 itself.
class ElementStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current format is the default. Tests of older layouts call use_file again before they
    // read.
    use_file("JAV", "6.0", kTreeFormatSubversion);
    load_ok = 1;
    write_ok = 1;
    tree_writer_flags = 0;
    // New segment ids are counted up from here, so stored ids below 100 leave the counter alone,
    // and the first new id is 101.
    last_level_id = 100;
    segment_file = nullptr;
    set_segment_body_hooks({});
    set_old_element_converter(nullptr);
    set_element_read_limit(-1);
  }
  // segment_file may point into the fixture and the hooks may point at functions of one test, so
  // both are cleared before the next test can run into them.
  void TearDown() override {
    segment_file = nullptr;
    set_segment_body_hooks({});
    set_old_element_converter(nullptr);
    set_element_read_limit(-1);
    tree_writer_flags = 0;
  }

  // With last null the whole list is written. Writing is not free of side effects: unless
  // TREE_WRITE_FOREIGN_STREAM is set, it updates the flags and record offsets of the segments in
  // the tree.
  ByteVector write_bytes(Construct* list, Construct* last = nullptr) {
    ByteSink sink;
    write_tree_list(nullptr, list, last, sink.stream);
    return sink.bytes();
  }

  // The source lives only for this call. Bodies left on file by the flags cannot be fetched
  // through it later; a test that needs them must set up a segment file over the same bytes.
  Construct* read_from(const ByteVector& data, std::uint16_t flags) {
    ByteSource source(data);
    return read_construct_list(nullptr, source.stream, flags);
  }

  // As a member it is constructed before SetUp and destroyed after TearDown, so it spans
  // everything a test allocates, including what its Owned locals free on leaving the test body.
  PoolBalance balance_;

 private:
  // Constructed before SetUp calls use_file, so it sees the format that was in force before the
  // test.
  SavedFileFormat saved_format_;
};

// --- Layout ----------------------------------------------------------------------------------

TEST_F(ElementStreamTest, SegmentWithStatementXHasTwentyOneByteRecord) {
  // The body has to be marked as loaded, or the writer would look for a record to copy instead of
  // writing the statement from memory. The 5 comes out as the stored id.
  Owned tree(segment(1, nullptr, statement("x"), SEGMENT_BODY_LOADED | SEGMENT_LINES_INVALID, 5));
  ByteVector bytes = write_bytes(tree.p);
  // Of the segment flags, the stored byte holds 0x20 for the invalid lines and nothing for the
  // loaded body, which is a state of memory rather than of the file.
  const ByteVector expected = {0xFF, 0x0E, 0x00, 0x00, 0x00,                          // segment element
                               0x20, 0x05, 0x00, 0x00, 0x00,                          // flags, id
                               0xF0,                                                  // empty title
                               0x15, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,        // record header
                               0xFF, 0x0F, 0x00, 0x00, 0x00, 0x02, 0x00, 'x', 0xF0,   // body
                               0xF0};
  EXPECT_EQ(bytes, expected);
  // The length field sits right after the 11 bytes of element, flags, id and empty title. It
  // counts 12 header bytes plus a body of 5 + 2 + 1 + 1 = 9.
  EXPECT_EQ(u32_at(bytes, 11), 21u);
  EXPECT_EQ(write_ok, 1);
  // Written into its own segment file: loaded and clean, lines valid again, offset of the record.
  EXPECT_EQ(segment_flags(tree.p), SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
  EXPECT_EQ(segment_info(tree.p)->record_offset, 11u);
}

TEST_F(ElementStreamTest, EmptyListIsOneEndByteAndReadsBackAsNull) {
  // The end byte is needed even without elements, since it is the only thing that tells an empty
  // list from a cut-off stream.
  EXPECT_EQ(write_bytes(nullptr), ByteVector{LIST_END});
  Owned read(read_from({LIST_END}, READ_KEEP_LINES));
  EXPECT_EQ(read.p, nullptr);
  EXPECT_EQ(load_ok, 1);
}

TEST_F(ElementStreamTest, ForeignStreamLeavesOffsetsAndFlagsAlone) {
  Owned tree(segment(1, nullptr, statement("x"), SEGMENT_BODY_LOADED | SEGMENT_LINES_INVALID, 5));
  // A value that an ordinary write would not produce: it would store 11 here, as in the layout
  // test above, so an update could not go unnoticed.
  segment_info(tree.p)->record_offset = 777;
  tree_writer_flags = TREE_WRITE_FOREIGN_STREAM;
  write_bytes(tree.p);
  EXPECT_EQ(segment_flags(tree.p), SEGMENT_BODY_LOADED | SEGMENT_LINES_INVALID);
  EXPECT_EQ(segment_info(tree.p)->record_offset, 777u);
}

// The last construct is itself written, and the list still gets its end byte, although c follows b
// in memory.
TEST_F(ElementStreamTest, WritingStopsAfterLast) {
  Construct* a = statement("a");
  Construct* b = statement("b");
  Owned list(chain({a, b, statement("c")}));
  EXPECT_EQ(write_bytes(a, b), Bytes().statement("a").statement("b").end().v);
}

// --- Round trips of every kind --------------------------------------------------------------------

// Kinds the stream writes.
bool written_kind(std::uint16_t kind) {
  // Kinds 49 and 50 are absent from this list: the reader accepts them, but the writer sets
  // write_ok to 0 for them, so they cannot make a round trip.
  if (kind >= 1 && kind <= 33) return true;
  switch (kind) {
    case 48: case 51: case 54: case 62: case 65: case 66: case 67: case 68: case 69: case 70:
    case 71: case 77:
      return true;
    default:
      return false;
  }
}

// Copies the text but takes over the list of values as it is. Operands and values nest in each
// other: an operand holds values, and a value holds further operands. Siblings are linked by the
// caller through next.
VrkOperand* operand(std::uint16_t v16, std::uint8_t v8, const char* text, VrkValue* values) {
  auto* op = record<VrkOperand>();
  op->value16 = v16;
  op->value8 = v8;
  op->text = text ? dup(text) : nullptr;
  op->values = values;
  return op;
}

VrkValue* value(const char* text, VrkOperand* operands) {
  auto* v = record<VrkValue>();
  v->text = text ? dup(text) : nullptr;
  v->operands = operands;
  return v;
}

// A construct of the kind with something in every part the stream stores.
Construct* sample(std::uint16_t kind) {
  Construct* c = nullptr;
  switch (kind) {
    case KIND_PLACEHOLDER:
      // A placeholder has no lists of its own. It stores two words, the kind of its owner and the
      // role it stands for.
      c = placeholder(KIND_IF, ROLE_CONDITION);
      break;
    case KIND_STATEMENT:
      // The line break inside the text must come back unchanged, as strings are stored by count
      // and not by line.
      c = statement("a\r\nb");
      break;
    case KIND_FREE_FORMAT:
      c = make(kind);
      set_construct_text(c, dup(""));  // an empty text stays empty, not null
      break;
    case KIND_SEGMENT:
      // Both the title and the body hold something, and the body is marked as loaded so that the
      // writer takes it from memory. The id 42 lies below the counter's 100, so reading it back
      // does not move the counter.
      c = segment(0, chain({statement("title")}), chain({statement("body"), make(KIND_BREAK)}),
                  SEGMENT_BODY_LOADED, 42);
      break;
    case KIND_VRK_COMMAND: {
      c = make(kind);
      auto* r = record<VrkCommandRecord>();
      // The command type decides what the record may hold and whether it can be written at all;
      // type 3, for one, is refused in KindsWithoutLayoutAreNotWritten.
      r->type = 2;
      r->value8 = 7;
      r->text1 = dup("t1");
      r->text2 = dup("t2");
      VrkOperand* inner = operand(3, 4, nullptr, nullptr);
      // Goes through both levels of nesting: operand "o" holds value "v", which holds an operand
      // without text. The sibling "p" added next has no values, so an empty list of values is
      // covered too.
      VrkOperand* first = operand(0x1234, 9, "o", value("v", inner));
      first->next = operand(5, 6, "p", nullptr);
      r->operands = first;
      set_vrk_command_record(c, r);
      break;
    }
    case KIND_LUM_COND: {
      // Every subkind, as a list of kind-12 constructs.
      Construct* list[9] = {};
      for (std::uint16_t sub = 1; sub <= 9; ++sub) {
        Construct* e = make(kind);
        set_lum_cond_subkind(e, sub);
        // Subkind 7 carries a plain text, subkinds 1, 3, 4, 5 and 6 a record, and 2, 8 and 9
        // neither.
        if (sub == 7) {
          set_construct_text(e, dup("seven"));
        } else if (sub <= 6 && sub != 2) {
          auto* r = record<LumCondRecord>();
          // The numbers differ by subkind and by place, so a field that is swapped or skipped
          // shows up. Subkind 4 gets the values 40 to 42 and the texts "40" to "45".
          for (int i = 0; i < 3; ++i) r->values[i] = static_cast<std::uint16_t>(sub * 10 + i);
          for (int i = 0; i < 6; ++i) r->texts[i] = dup(std::to_string(sub * 10 + i).c_str());
          for (int i = 0; i < 64; ++i) r->bytes[i] = static_cast<std::uint8_t>(i + sub);
          set_lum_cond_record(e, r);
        }
        list[sub - 1] = e;
      }
      return chain({list[0], list[1], list[2], list[3], list[4], list[5], list[6], list[7], list[8]});
    }
    case KIND_LUM_PROC: {
      c = make(kind, {chain({statement("d")}), chain({statement("b")}), nullptr});
      auto* r = record<LumProcOptions>();
      r->values[0] = 1;
      r->values[1] = 2;
      r->values[2] = 3;
      r->byte1 = 4;
      r->byte2 = 5;
      r->value_after_bytes = 6;
      r->final_byte = 7;
      r->value_after_texts = 8;
      // Entries 1 to 7 stay null between the two texts, so the null entries must keep their places
      // for "last" to come back at index 8.
      r->texts[0] = dup("first");
      r->texts[8] = dup("last");
      set_lum_proc_options(c, r);
      // The same kind without its option record.
      c->next = make(kind);
      break;
    }
    case KIND_VARIABLE: {
      c = make(kind, {chain({statement("v")})});
      auto* r = record<VariableRecord>();
      r->value = 0xBEEF;
      // The second text stays null here, while the variant below leaves out the first. Between
      // them they show that a null text keeps its position.
      r->text1 = dup("one");
      set_variable_record(c, r);
      break;
    }
    case KIND_VARIANT: {
      c = make(kind);
      auto* r = record<VariantRecord>();
      r->text2 = dup("two");
      set_variant_record(c, r);
      break;
    }
    default: {
      KindSlots slots = kind_child_roles(kind);
      c = make(kind);
      // Every list of the kind gets its own text, "list 0", "list 1" and so on, so two lists read
      // in the wrong order would not compare equal.
      for (int i = 0; i < slots.count; ++i)
        set_child(statement(("list " + std::to_string(i)).c_str()), c, slots.roles[i]);
      if (has_header_text(c)) set_header_text(c, dup("header"));
      break;
    }
  }
  // A non-zero line that depends on the kind, for example 14 * 3 + 1 = 43 for a segment. If the
  // reader lost it, the second write would store 0 and the byte comparison would fail. Siblings
  // get the line too, but nested constructs keep their own.
  for (Construct* e = c; e; e = e->next) e->line = static_cast<std::uint16_t>(kind * 3 + 1);
  return c;
}

TEST_F(ElementStreamTest, EveryWrittenKindRoundTripsByteForByte) {
  for (std::uint16_t kind = 1; kind <= kLastConstructKind; ++kind) {
    if (!written_kind(kind)) continue;
    SCOPED_TRACE(construct_kind_name(kind));
    Owned original(sample(kind));
    ByteVector first = write_bytes(original.p);
    ASSERT_EQ(write_ok, 1);
    load_ok = 1;
    // READ_BODIES_NOW puts the segment's body in memory. Without it the second write would need a
    // segment file to copy from, and none is open here.
    Owned read(read_from(first, READ_KEEP_LINES | READ_BODIES_NOW));
    ASSERT_EQ(load_ok, 1);
    EXPECT_EQ(describe(read.p), describe(original.p));
    // This comparison covers more than describe() does: line numbers and the contents of side
    // records do not appear in the description, but they do appear in the bytes.
    EXPECT_EQ(write_bytes(read.p), first);
    EXPECT_EQ(write_ok, 1);
  }
}

TEST_F(ElementStreamTest, EmptyTextAndNullTextStayApart) {
  Construct* empty = statement(nullptr);
  // An empty text is stored with count 1 (just the NUL, which is counted but not written) and a
  // null text with count 0. That difference is all the reader has to go by.
  set_construct_text(empty, dup(""));
  Owned list(chain({empty, statement(nullptr)}));
  Owned read(read_from(write_bytes(list.p), 0));
  ASSERT_NE(read.p, nullptr);
  ASSERT_NE(get_construct_text(read.p), nullptr);
  EXPECT_STREQ(get_construct_text(read.p), "");
  EXPECT_EQ(get_construct_text(read.p->next), nullptr);
}

TEST_F(ElementStreamTest, KindsWithoutLayoutAreNotWritten) {
  for (std::uint16_t kind : {34, 40, 47, 49, 50, 52, 53, 76}) {
    SCOPED_TRACE(kind);
    // A refused kind leaves write_ok at 0, so it has to be set again before the next one.
    write_ok = 1;
    Owned c(make(kind));
    write_bytes(c.p);
    EXPECT_EQ(write_ok, 0);
  }
  write_ok = 1;
  // Having a layout for the kind is not enough: the type inside the side record is checked as
  // well.
  Owned command(make(KIND_VRK_COMMAND));
  auto* r = record<VrkCommandRecord>();
  r->type = 3;
  set_vrk_command_record(command.p, r);
  write_bytes(command.p);
  EXPECT_EQ(write_ok, 0);
}

TEST_F(ElementStreamTest, ReaderAcceptsKinds49And50) {
  Bytes b;
  // A choice has one list. The iteration below has three, each closed by its own end byte: header,
  // second header and body. The final end() closes the top list.
  b.element(KIND_CHOICE).statement("alt").end();
  b.element(KIND_ITERATION).statement("h").end().statement("h2").end().statement("b").end();
  b.end();
  Owned read(read_from(b.v, 0));
  EXPECT_EQ(load_ok, 1);
  EXPECT_EQ(describe(read.p),
            "CHOICE{BRANCHES:[STATEMENT\"alt\"]}, ITERATION{HEADER:[STATEMENT\"h\"] "
            "SECOND_HEADER:[STATEMENT\"h2\"] BODY:[STATEMENT\"b\"]}");
}

// --- Tree strings ------------------------------------------------------------------------------

TEST_F(ElementStreamTest, TreeStringCountsAreChecked) {
  struct Case {
    // The count includes a NUL that is not stored, so count 2 means one character, count 1 an
    // empty text and count 0 a null text.
    std::uint16_t count;
    bool ok;
    std::size_t length;  // of the text read; npos for null
  } cases[] = {
      {0, true, std::string::npos}, {1, true, 0}, {2, true, 1},
      {kTreeStringMaxCount, true, kTreeTextMaxLength}, {kTreeStringMaxCount + 1, false, 0},
      {0xFFFF, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Bytes b;
    b.u16(c.count);
    // Count 0 is left out because 0 - 1u would wrap round to 4294967295 characters.
    if (c.count) b.v.insert(b.v.end(), c.count - 1u, 'q');
    load_ok = 1;
    ByteSource source(b.v);
    char* text = read_tree_string(nullptr, source.stream);
    EXPECT_EQ(load_ok, c.ok ? 1 : 0);
    if (c.ok && c.length != std::string::npos) {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::strlen(text), c.length);
    } else {
      EXPECT_EQ(text, nullptr);
    }
    // The string is read directly and not into a construct, so no Owned would free it.
    free_block(text);
  }
}

TEST_F(ElementStreamTest, WriterNeverWritesAStringTheReaderRefuses) {
  // The writer has to cut a text that is over the limit, and its count must match the cut length.
  // The statement "next" shows this: with a wrong count the reader would lose its place before
  // reaching it.
  std::string longest(kTreeTextMaxLength + 500, 'w');
  Owned list(chain({statement(longest.c_str()), statement("next")}));
  Owned read(read_from(write_bytes(list.p), 0));
  ASSERT_EQ(load_ok, 1);
  EXPECT_EQ(std::strlen(get_construct_text(read.p)), kTreeTextMaxLength);
  EXPECT_STREQ(get_construct_text(read.p->next), "next");
}

TEST_F(ElementStreamTest, OldStringLayout) {
  std::string long_text(5000, 'z');
  struct Case {
    const char* edition;
    const char* version;
    // In the old layout 0xF0 alone is a null text, and 0xFF is followed by characters up to a NUL.
    // Any other first byte is damage. An empty text cannot be expressed: 0xFF followed at once by
    // the NUL reads as null.
    ByteVector text;
    bool ok;
    const char* expected;  // null: null text
  } cases[] = {
      {"VR ", "2.4", {0xF0}, true, nullptr},
      {"VR ", "2.4", {0xFF, 'h', 'i', 0}, true, "hi"},
      {"VR ", "2.4", {0xFF, 0}, true, nullptr},  // no characters: null
      {"C  ", "1.6", {0xFF, 'c', 0}, true, "c"},
      {"COL", "1.6", {0xFF, 'k', 0}, true, "k"},
      {"VR ", "2.4", {0x12}, false, nullptr},
      {"VR ", "2.4", {0xFF, 'n', 'o'}, false, nullptr},  // no NUL before the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + c.version);
    use_file(c.edition, c.version, 1);
    load_ok = 1;
    Bytes b;
    b.element(KIND_STATEMENT).raw(c.text.data(), c.text.size()).end();
    Owned read(read_from(b.v, 0));
    EXPECT_EQ(load_ok, c.ok ? 1 : 0);
    // After a failed load the content of the list is not defined by this test, so only load_ok is
    // compared. Owned still frees whatever was returned.
    if (!c.ok) continue;
    ASSERT_NE(read.p, nullptr);
    if (c.expected)
      EXPECT_STREQ(get_construct_text(read.p), c.expected);
    else
      EXPECT_EQ(get_construct_text(read.p), nullptr);
  }

  // A text longer than the old limit is cut and skipped to its NUL, so the stream stays in step.
  use_file("VR ", "2.4", 1);
  load_ok = 1;
  Bytes b;
  b.element(KIND_STATEMENT).u8(0xFF).raw(long_text.data(), long_text.size()).u8(0);
  // Six bytes for five letters, because the old layout stores the NUL.
  b.element(KIND_STATEMENT).u8(0xFF).raw("after", 6).end();
  Owned read(read_from(b.v, 0));
  ASSERT_EQ(load_ok, 1);
  // The old limit includes the NUL, hence one character fewer than kOldTreeStringSize.
  EXPECT_EQ(std::strlen(get_construct_text(read.p)), kOldTreeStringSize - 1);
  EXPECT_STREQ(get_construct_text(read.p->next), "after");

  // Other editions and later versions use counted strings.
  use_file("VR ", "2.5", 1);
  load_ok = 1;
  Owned counted(read_from(Bytes().statement("new").end().v, 0));
  EXPECT_EQ(load_ok, 1);
  EXPECT_STREQ(get_construct_text(counted.p), "new");
}

// --- Reader flags, lines and ids ----------------------------------------------------------------

TEST_F(ElementStreamTest, LinesFollowTheReadFlags) {
  struct Case {
    std::uint16_t flags;
    // Bit 0x20 marks the lines of the body as invalid. The case that adds 0x11 shows that those
    // other bits are not taken over into the flags in memory.
    std::uint8_t stored_segment_flags;
    std::uint16_t body_line;       // line of the statement in the body after reading
    std::uint16_t top_line;        // line of the top statement
    // Whether the body is loaded or on file follows from READ_BODIES_NOW, not from the stored
    // byte. When READ_ZERO_LINES and READ_KEEP_LINES are both given, zeroing wins.
    std::uint8_t segment_flags_after;
  } cases[] = {
      {READ_KEEP_LINES | READ_BODIES_NOW, 0, 9, 4, SEGMENT_BODY_LOADED},
      {READ_BODIES_NOW, 0, 0, 0, SEGMENT_BODY_LOADED},
      {READ_KEEP_LINES | READ_ZERO_LINES | READ_BODIES_NOW, 0, 0, 0,
       SEGMENT_BODY_LOADED | SEGMENT_LINES_INVALID},
      // The stored flag byte invalidates the lines of that body only.
      {READ_KEEP_LINES | READ_BODIES_NOW, 0x20 | 0x11, 0, 4,
       SEGMENT_BODY_LOADED | SEGMENT_LINES_INVALID},
      {READ_KEEP_LINES, 0x20, 0, 4, SEGMENT_BODY_ON_FILE | SEGMENT_LINES_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    load_ok = 1;
    Bytes b;
    // Three different lines, 4 for the top statement, 3 for the segment and 9 inside the body, so
    // that a line ending up in the wrong place can be recognised.
    b.statement("top", 4).segment(7, Bytes().statement("in", 9).end(), c.stored_segment_flags, 3).end();
    Owned read(read_from(b.v, c.flags));
    ASSERT_EQ(load_ok, 1);
    EXPECT_EQ(read.p->line, c.top_line);
    Construct* seg = read.p->next;
    EXPECT_EQ(segment_flags(seg), c.segment_flags_after);
    // The last case leaves the body on file, so there is no statement in memory to look at.
    if (segment_flags(seg) & SEGMENT_BODY_LOADED) {
      EXPECT_EQ(segment_body(seg)->line, c.body_line);
    }
  }
}

TEST_F(ElementStreamTest, SegmentIdsAndTheCounter) {
  struct Case {
    const char* version;
    std::uint16_t subversion;
    std::uint16_t flags;
    std::uint32_t stored_id;
    // The counter must never fall below an id in use, or a segment created later would get the
    // same id as an existing one.
    std::uint32_t counter_before;
    std::uint32_t id_after;
    std::uint32_t counter_after;
  } cases[] = {
      {"6.0", 14, 0, 900, 100, 900, 900},                      // a larger id raises the counter
      {"6.0", 14, 0, 7, 100, 7, 100},                          // a smaller one leaves it
      {"6.0", 14, READ_NEW_SEGMENT_IDS, 7, 100, 101, 101},     // new ids ignore the stored one
      {"6.0", 14, 0, 0, 100, 101, 101},                        // id 0 takes the next value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored_id);
    use_file("JAV", c.version, c.subversion);
    last_level_id = c.counter_before;
    load_ok = 1;
    Owned read(read_from(Bytes().segment(c.stored_id, Bytes().end()).end().v, c.flags));
    ASSERT_EQ(load_ok, 1);
    EXPECT_EQ(segment_info(read.p)->segment_id, c.id_after);
    EXPECT_EQ(last_level_id, c.counter_after);
  }
}

TEST_F(ElementStreamTest, OldSubversionsOfTheSegmentElement) {
  // Sub-version 5 has the flags byte but no id; sub-version 2 has neither; before 3.0 neither.
  struct Case {
    const char* version;
    std::uint16_t subversion;
    // The version is looked at before the sub-version: 2.9 has no flags byte although its
    // sub-version 9 is higher than 5.
    bool flags_byte;
  } cases[] = {{"3.0", 5, true}, {"3.0", 2, false}, {"2.9", 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + "/" + std::to_string(c.subversion));
    use_file("JAV", c.version, c.subversion);
    last_level_id = 40;
    load_ok = 1;
    Bytes b;
    b.element(KIND_SEGMENT);
    // The value 0x20 makes the reader clear the lines of the body. Without the byte the lines are
    // kept, which is why the body line is expected to be 0 in one case and 5 in the others.
    if (c.flags_byte) b.u8(0x20);
    b.end().record(Bytes().statement("s", 5).end()).end();
    Owned read(read_from(b.v, READ_KEEP_LINES | READ_BODIES_NOW));
    ASSERT_EQ(load_ok, 1);
    // With no id in the file, the segment takes the next value of the counter, 40 + 1.
    EXPECT_EQ(segment_info(read.p)->segment_id, 41u);
    EXPECT_EQ(segment_body(read.p)->line, c.flags_byte ? 0 : 5);
  }
}

TEST_F(ElementStreamTest, OldKindWordsMapKinds) {
  struct Case {
    std::uint16_t subversion;
    // Up to sub-version 8 the command element starts with an extra word that decides the kind: 1
    // keeps the command, 2, 3 and 4 turn it into another kind. From sub-version 9 the word is gone
    // and the record mark comes first. In sub-version 1 a block has such a word after its text.
    Bytes stream;
    const char* expected;
  } cases[] = {
      {8, Bytes().element(KIND_VRK_COMMAND).u16(3).end(), "RESOURCE"},
      {8, Bytes().element(KIND_VRK_COMMAND).u16(2).end(), "PROGRAM_CALL"},
      {8, Bytes().element(KIND_VRK_COMMAND).u16(4).u8(0xFF).str("a").str("b").end(), "VARIANT"},
      {8, Bytes().element(KIND_VRK_COMMAND).u16(1).u8(0xF0).end(), "VRK_COMMAND"},
      {9, Bytes().element(KIND_VRK_COMMAND).u8(0xF0).end(), "VRK_COMMAND"},
      // A block whose word is 3 is a function: its title and body become header and body.
      {1, Bytes().element(KIND_BLOCK).str("dropped").u16(3).statement("f()").end().statement("b").end().end(),
       "FUNCTION{HEADER:[STATEMENT\"f()\"] BODY:[STATEMENT\"b\"]}"},
      {1, Bytes().element(KIND_BLOCK).str("kept").u16(1).end().end().end(),
       "BLOCK\"kept\"{HEADER:[] BODY:[]}"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.expected);
    use_file("JAV", "3.0", c.subversion);
    load_ok = 1;
    Owned read(read_from(c.stream.v, 0));
    EXPECT_EQ(load_ok, 1);
    EXPECT_EQ(describe(read.p), c.expected);
  }
}

TEST_F(ElementStreamTest, OldSideRecordLayouts) {
  // Before sub-version 14 a kind-12 record of subkind 4 holds two texts.
  use_file("JAV", "6.0", 13);
  // The record holds a mark, two words and two texts. If the reader expected a third text, as
  // newer files have, it would take the bytes of the following statement for it, so "after" checks
  // that the stream is still in step.
  Owned cond(read_from(Bytes().element(KIND_LUM_COND).u16(4).u8(0xFF).u16(1).u16(2).str("x").str("y")
                           .statement("after").end().v, 0));
  ASSERT_EQ(load_ok, 1);
  EXPECT_STREQ(lum_cond_record(cond.p)->texts[1], "y");
  EXPECT_EQ(lum_cond_record(cond.p)->texts[2], nullptr);
  EXPECT_STREQ(get_construct_text(cond.p->next), "after");

  // Before version 2.2 an operand holds a second text and nested operands.
  use_file("VR ", "2.1", 1);
  load_ok = 1;
  Bytes b;
  b.element(KIND_VRK_COMMAND).u16(1);  // the old kind word
  // Record mark, type 1, value 2, then the text in the old layout. Lengths such as 2 for "c"
  // include the stored NUL.
  b.u8(0xFF).u16(1).u8(2).u8(0xFF).raw("c", 2);
  // The outer operand has the numbers 3 and 4, its own text "op" and the second text that newer
  // versions no longer have.
  b.u8(0xFF).u16(3).u8(4).u8(0xFF).raw("op", 3).u8(0xFF).raw("second", 7);
  b.u8(0xFF).u16(5).u8(6).u8(0xF0).u8(0xF0).u8(0xF0);  // nested operand without texts
  b.u8(0xF0).u8(0xF0);                                 // end of the nested and outer operands
  b.end();
  Owned command(read_from(b.v, 0));
  ASSERT_EQ(load_ok, 1);
  const VrkCommandRecord* r = vrk_command_record(command.p);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->text1, "c");
  ASSERT_NE(r->operands, nullptr);
  // The reader turns the second text and the nested operands into one value of the operand, which
  // is how newer files store them. The rest of the program then needs to know one shape only.
  ASSERT_NE(r->operands->values, nullptr);
  EXPECT_STREQ(r->operands->values->text, "second");
  ASSERT_NE(r->operands->values->operands, nullptr);
  EXPECT_EQ(r->operands->values->operands->value16, 5);
}

// --- Damage ------------------------------------------------------------------------------------------

TEST_F(ElementStreamTest, DamagedStreamsFailTheLoad) {
  // Nine bytes long. One case puts it under a record length of 40, which promises 40 - 12 = 28
  // bytes of body, so the body ends too early.
  Bytes good_body;
  good_body.statement("b").end();
  struct Case {
    const char* name;
    Bytes stream;
    // Some faults show only when the body is parsed, others already when it is skipped by its
    // length. A length of 12 must fail both ways, because a record of just a header has no room
    // for the end byte of its body.
    std::uint16_t flags;
  } cases[] = {
      {"record length 1", Bytes().element(14).u8(0).u32(1).end().u32(1).u32(0).u32(0).end(), 0},
      {"record length 12", Bytes().element(14).u8(0).u32(1).end().u32(12).u32(0).u32(0).end(), 0},
      {"record length 12, bodies now", Bytes().element(14).u8(0).u32(1).end().u32(12).u32(0).u32(0).end().end(),
       READ_BODIES_NOW},
      {"record past the end", Bytes().element(14).u8(0).u32(1).end().u32(0x7FFFFFF0).u32(0).u32(0).end(), 0},
      {"record length above 2 GB", Bytes().element(14).u8(0).u32(1).end().u32(0xFFFFFFF0).u32(0).u32(0).end(), 0},
      {"body shorter than its record",
       Bytes().element(14).u8(0).u32(1).end().u32(40).u32(0).u32(0).raw(good_body).end(), READ_BODIES_NOW},
      {"kind 0", Bytes().element(0).end(), 0},
      {"kind 78", Bytes().element(78).end(), 0},
      {"kind without layout", Bytes().element(40).end(), 0},
      {"placeholder owner kind 78", Bytes().element(1).u16(78).u16(2).end(), 0},
      {"placeholder role 23", Bytes().element(1).u16(3).u16(23).end(), 0},
      {"command type 3", Bytes().element(2).u8(0xFF).u16(3).u8(0).str("t").u8(0xF0).end(), 0},
      {"record mark 0x12", Bytes().element(33).u8(0x12).end(), 0},
      {"control byte 0x12", Bytes().statement("a").u8(0x12), 0},
      {"no end byte", Bytes().statement("a"), 0},
      {"empty stream", Bytes(), 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    load_ok = 1;
    // A failed read may still return the part it had built, so the result is owned here too.
    Owned read(read_from(c.stream.v, c.flags));
    EXPECT_EQ(load_ok, 0);
  }
}

TEST_F(ElementStreamTest, RecordsMustStayInsideTheirChunk) {
  Bytes b;
  b.segment(1, Bytes().statement("b").end()).end();
  // The stream goes on behind the chunk: the record itself must end within it.
  ByteVector data = b.v;
  // With these bytes the end of the stream cannot be what stops the reader, which leaves the limit
  // as the only cause of a failure.
  data.insert(data.end(), 64, 0);
  // The stream is 33 bytes long and the record runs from offset 11 to 32. A limit of 31 cuts into
  // the record and must fail; a limit of 33 takes in the record and the final end byte.
  for (std::int64_t limit : {static_cast<std::int64_t>(b.v.size()) - 2, static_cast<std::int64_t>(b.v.size())}) {
    SCOPED_TRACE(limit);
    load_ok = 1;
    set_element_read_limit(limit);
    Owned read(read_from(data, 0));
    EXPECT_EQ(load_ok, limit == static_cast<std::int64_t>(b.v.size()) ? 1 : 0);
  }
}

// A stream with every part of the format, for cutting short.
Bytes rich_stream() {
  Bytes inner;
  inner.statement("deep", 2).end();
  Bytes body;
  // The if has a header text followed by three lists: the condition with one statement, then two
  // empty ones for its branches.
  body.statement("b1", 1).segment(12, inner).element(KIND_IF).str("h").statement("c").end().end().end();
  body.end();
  Bytes b;
  b.element(KIND_PLACEHOLDER).u16(3).u16(8);
  b.segment(11, body, 0x20);
  b.element(KIND_VARIANT).u8(0xFF).str("v1").str(nullptr);
  // The last two bytes close the values of operand "o" and then the list of operands.
  b.element(KIND_VRK_COMMAND).u8(0xFF).u16(1).u8(1).str("t").u8(0xFF).u16(2).u8(3).str("o").u8(0xF0).u8(0xF0);
  b.end();
  return b;
}

TEST_F(ElementStreamTest, EveryTruncationFailsWithoutLeaks) {
  const Bytes full = rich_stream();
  // With flags 0 the segment bodies are skipped by their length; with READ_BODIES_NOW they are
  // parsed. A cut inside a body therefore has to be noticed in two different ways.
  for (std::uint16_t flags : {std::uint16_t{0}, std::uint16_t{READ_BODIES_NOW | READ_KEEP_LINES}}) {
    load_ok = 1;
    // The full stream must load first. Otherwise the failures below could come from a mistake in
    // the stream and not from the cut.
    Owned whole(read_from(full.v, flags));
    ASSERT_EQ(load_ok, 1);
    // Every shorter prefix lacks at least the last end byte, so none of them is a complete stream.
    for (std::size_t n = 0; n < full.v.size(); ++n) {
      SCOPED_TRACE(n);
      load_ok = 1;
      ByteVector cut(full.v.begin(), full.v.begin() + static_cast<std::ptrdiff_t>(n));
      Owned read(read_from(cut, flags));
      EXPECT_EQ(load_ok, 0);
      load_ok = 1;
      ByteSource source(cut);
      // The skeleton reader gives null on failure instead of a partial list, so there is nothing
      // to free here.
      EXPECT_EQ(read_skeleton_list(nullptr, source.stream, flags | READ_SKELETON), nullptr);
      EXPECT_EQ(load_ok, 0);
    }
  }
}

TEST_F(ElementStreamTest, NestingDepthIsBounded) {
  // Blocks nested far deeper than any diagram: refused, not a stack overflow.
  const int depth = 20 * kMaxListNesting;
  Bytes b;
  // A do-while has two lists. Each new one opens inside the first list of the one before it, and
  // the loop below then closes both lists of each, from the innermost outwards.
  for (int i = 0; i < depth; ++i) b.element(KIND_DO_WHILE);
  for (int i = 0; i < depth; ++i) b.end().end();
  b.end();
  Owned read(read_from(b.v, 0));
  EXPECT_EQ(load_ok, 0);
  load_ok = 1;
  ByteSource source(b.v);
  EXPECT_EQ(read_skeleton_list(nullptr, source.stream, READ_SKELETON), nullptr);
  EXPECT_EQ(load_ok, 0);

  // Operand lists count too.
  Bytes ops;
  ops.element(KIND_VRK_COMMAND).u8(0xFF).u16(1).u8(0).str(nullptr);
  // Each turn adds an operand and a value, both without text. The next turn continues inside that
  // value's operands, so the nesting grows by two lists per turn.
  for (int i = 0; i < depth; ++i) ops.u8(0xFF).u16(0).u8(0).str(nullptr).u8(0xFF).str(nullptr);
  load_ok = 1;
  Owned deep_ops(read_from(ops.v, 0));
  EXPECT_EQ(load_ok, 0);
}

TEST_F(ElementStreamTest, WriterRefusesWhatTheReaderWouldRefuse) {
  // A chain of nested do-whiles: each level is one list.
  auto nested = [](int levels) {
    Construct* inner = nullptr;
    // The new loop takes the previous one into its first list and leaves the second empty.
    for (int i = 0; i < levels; ++i) inner = make(KIND_DO_WHILE, {inner, nullptr});
    return inner;
  };
  // Counting the top list, n levels make n + 1 nested lists. So kMaxListNesting - 1 levels just
  // reach the limit, and one more goes beyond it.
  for (int levels : {kMaxListNesting - 1, kMaxListNesting}) {
    SCOPED_TRACE(levels);
    write_ok = 1;
    Owned tree(nested(levels));
    ByteVector bytes = write_bytes(tree.p);
    load_ok = 1;
    Owned read(read_from(bytes, 0));
    const bool fits = levels < kMaxListNesting;
    EXPECT_EQ(write_ok, fits ? 1 : 0);
    // What the reader makes of a refused write does not matter: the writer has already reported
    // the failure.
    if (fits) {
      EXPECT_EQ(load_ok, 1);
    }
  }
}

TEST_F(ElementStreamTest, OutOfMemoryEndsTheRead) {
  Bytes b;
  b.statement("a").statement("b").end();
  ByteSource source(b.v);
  // Set after the source and its bytes exist, and cleared again straight after the read, so that
  // only the reader's own allocations fail.
  set_out_of_memory();
  Construct* read = read_construct_list(nullptr, source.stream, 0);
  clear_out_of_memory();
  free_construct_list(nullptr, read);
  EXPECT_EQ(load_ok, 0);
}

// --- Segment records on file and copying them ------------------------------------------------------

// A segment file over bytes, as the documents would describe it.
class SegmentFileTest : public ElementStreamTest {
 protected:
  // Opens bytes as the file that segment bodies are copied from. The version and sub-version are
  // those of the segment file itself and are independent of the format set by use_file.
  void open_segment_file(const ByteVector& bytes, const char* version = "6.0",
                         std::uint16_t subversion = kTreeFormatSubversion) {
    // Kept in a member because file_.stream refers to it for as long as segment_file is set.
    source_ = std::make_unique<ByteSource>(bytes);
    file_ = DocumentFile{};
    file_.stream = source_->stream;
    std::strncpy(file_.version, version, 3);
    std::memcpy(file_.edition, "JAV", 4);
    file_.format_subversion = subversion;
    segment_file = &file_;
  }
  void TearDown() override {
    segment_file = nullptr;
    ElementStreamTest::TearDown();
  }
  std::unique_ptr<ByteSource> source_;
  DocumentFile file_{};
};

int g_loads = 0;
// A load hook that refuses and counts. A write that copies the record leaves g_loads alone; one
// that needs the body in memory asks once and then fails. Tests set g_loads to 0 before they
// write.
int fail_load(Construct*) {
  ++g_loads;
  return 0;
}

TEST_F(SegmentFileTest, RecordOnFileIsCopiedByteForByte) {
  // The source fields of an imported segment travel with the record.
  Bytes b;
  // The statement takes 5 + 2 + 4 = 11 bytes and the segment up to its record another 11, so the
  // record starts at offset 22.
  b.statement("lead").element(KIND_SEGMENT).u8(0).u32(3).end();
  // The values 0x44 and 0x55 have no part in parsing the body. They would be lost if the record
  // were rebuilt from its body instead of copied.
  b.record(Bytes().statement("body").end(), 0x44, 0x55).end();
  open_segment_file(b.v);
  Owned tree(read_from(b.v, READ_KEEP_LINES));
  ASSERT_EQ(load_ok, 1);
  Construct* seg = tree.p->next;
  ASSERT_EQ(segment_flags(seg), SEGMENT_BODY_ON_FILE);

  struct Case {
    std::uint8_t writer_flags;
    std::size_t padding;
  } cases[] = {{0, 0}, {0, 7}, {TREE_WRITE_FOREIGN_STREAM, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.padding);
    const std::uint32_t before = segment_info(seg)->record_offset;
    tree_writer_flags = c.writer_flags;
    write_ok = 1;
    ByteSink sink;
    // Bytes ahead of the tree move the record in the output: with 7 of them it lands at 22 + 7 =
    // 29, and that must be the new offset. In a foreign stream the old offset stays, since the
    // segment still belongs to its own file.
    sink.pad(c.padding);
    write_tree_list(nullptr, tree.p, nullptr, sink.stream);
    ByteVector out = sink.bytes();
    EXPECT_EQ(write_ok, 1);
    EXPECT_EQ(ByteVector(out.begin() + static_cast<std::ptrdiff_t>(c.padding), out.end()), b.v);
    EXPECT_EQ(segment_info(seg)->record_offset,
              c.writer_flags ? before : static_cast<std::uint32_t>(before + c.padding));
    // Put the offset back for the next case: the segment file has not changed.
    segment_info(seg)->record_offset = before;
  }
}

TEST_F(SegmentFileTest, CopyingAsksTheSegmentFileNotTheLastFileRead) {
  Bytes b;
  b.segment(3, Bytes().statement("body").end()).end();
  Owned tree(read_from(b.v, 0));
  ASSERT_EQ(load_ok, 1);
  // The first hook loads a body. Because it fails, a write succeeds here only if the record was
  // copied.
  set_segment_body_hooks({fail_load, nullptr, nullptr, nullptr, nullptr});
  struct Case {
    const char* segment_file_version;
    std::uint16_t segment_file_subversion;
    bool copied;
  } cases[] = {{"6.0", 14, true}, {"6.0", 13, false}, {"2.9", 14, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.segment_file_version) + "/" + std::to_string(c.segment_file_subversion));
    open_segment_file(b.v, c.segment_file_version, c.segment_file_subversion);
    segment_info(tree.p)->record_offset = 11;
    // This format is too old for copying. If the writer looked at it instead of the segment file,
    // the first case would fail.
    use_file("VR ", "2.0", 1);  // some other file read since
    g_loads = 0;
    write_ok = 1;
    ByteVector out = write_bytes(tree.p);
    EXPECT_EQ(write_ok, c.copied ? 1 : 0);
    EXPECT_EQ(g_loads, c.copied ? 0 : 1);
    if (c.copied) {
      EXPECT_EQ(out, b.v);
    }
  }
}

TEST_F(SegmentFileTest, BodyNeitherCopiedNorLoadedFailsTheWrite) {
  Bytes b;
  b.segment(3, Bytes().statement("body").end()).end();
  Owned tree(read_from(b.v, 0));
  // No file to copy from and no hook to load the body, so the writer has no source for it and must
  // report the failure instead of writing an empty segment.
  segment_file = nullptr;
  write_ok = 1;
  write_bytes(tree.p);
  EXPECT_EQ(write_ok, 0);
}

TEST_F(SegmentFileTest, DamagedRecordLengthInTheSegmentFileFailsTheCopy) {
  Bytes b;
  b.segment(3, Bytes().statement("body").end()).end();
  Owned tree(read_from(b.v, 0));
  ByteVector damaged = b.v;
  // The low byte of the length field. The true length is 12 + 12 = 24; a length of 5 is smaller
  // than the record header itself.
  damaged[11] = 5;  // record length 5
  open_segment_file(damaged);
  write_ok = 1;
  write_bytes(tree.p);
  EXPECT_EQ(write_ok, 0);
}

// Parent P (on file, its skeleton resident) holding nested N.
Bytes nested_segments() {
  Bytes inner;
  inner.statement("inner body").end();
  Bytes outer;
  // P's record starts at offset 11 and its body at 23. The statement takes 17 bytes and the start
  // of N another 11, so N's record lies at offset 51.
  outer.statement("outer body").segment(21, inner).end();
  Bytes b;
  b.segment(20, outer).end();
  return b;
}

TEST_F(SegmentFileTest, NestedOffsetsFollowACopiedRecord) {
  const Bytes b = nested_segments();
  open_segment_file(b.v);
  Owned tree(read_from(b.v, 0));
  ASSERT_EQ(load_ok, 1);
  // Make the skeleton of P resident, as a structure scan would.
  SegmentInfo* outer = segment_info(tree.p);
  // A fresh source, because the record is read by its offset and independently of the first read.
  ByteSource again(b.v);
  Construct* skeleton = read_record_body(nullptr, again.stream, outer->record_offset,
                                         READ_KEEP_LINES | READ_BODIES_NOW | READ_SKELETON);
  ASSERT_EQ(load_ok, 1);
  ASSERT_NE(skeleton, nullptr);
  set_child(skeleton, tree.p, ROLE_BODY);
  // Both flags together say that the children in memory are just an outline and that the full body
  // is still in the file.
  set_segment_flags(tree.p, SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);
  // N is the first construct of the body, because the skeleton has dropped the statement before
  // it.
  Construct* nested = segment_body(tree.p);
  ASSERT_EQ(nested->kind, KIND_SEGMENT);
  const std::uint32_t nested_before = segment_info(nested)->record_offset;

  ByteSink sink;
  sink.pad(9);
  write_tree_list(nullptr, tree.p, nullptr, sink.stream);
  ByteVector out = sink.bytes();
  ASSERT_EQ(write_ok, 1);
  // kept_record_offset still holds the offset from before the write, so it serves as the base for
  // the expected shift.
  EXPECT_EQ(segment_info(tree.p)->record_offset, outer->kept_record_offset + 9);
  // N was moved along inside P's copied bytes without being written itself. Its offset goes from
  // 51 to 60, and without this step it would name the wrong bytes in the new file.
  EXPECT_EQ(segment_info(nested)->record_offset, nested_before + 9);
  // The nested offset names its record in the new file.
  ByteSource written(out);
  Owned body(read_record_body(nullptr, written.stream, segment_info(nested)->record_offset, READ_KEEP_LINES));
  EXPECT_EQ(load_ok, 1);
  EXPECT_EQ(describe(body.p), "STATEMENT\"inner body\"");
}

TEST_F(SegmentFileTest, EditedNestedBodyIsNotLostToACopy) {
  const Bytes b = nested_segments();
  open_segment_file(b.v);
  Owned tree(read_from(b.v, 0));
  SegmentInfo* outer = segment_info(tree.p);
  ByteSource again(b.v);
  Construct* skeleton = read_record_body(nullptr, again.stream, outer->record_offset,
                                         READ_KEEP_LINES | READ_BODIES_NOW | READ_SKELETON);
  ASSERT_NE(skeleton, nullptr);
  set_child(skeleton, tree.p, ROLE_BODY);
  set_segment_flags(tree.p, SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);
  // The nested body was loaded and edited: loaded, not clean, its record fields cleared.
  Construct* nested = segment_body(tree.p);
  // Frees the old content before set_child puts the edited statement in its place.
  free_construct_list(nullptr, segment_body(nested));
  set_child(statement("edited"), nested, ROLE_BODY);
  set_segment_flags(nested, SEGMENT_BODY_LOADED);
  // With both offsets at 0 there is no record from which the nested body could be copied.
  segment_info(nested)->record_offset = segment_info(nested)->kept_record_offset = 0;

  set_segment_body_hooks({fail_load, nullptr, nullptr, nullptr, nullptr});
  g_loads = 0;
  write_ok = 1;
  write_bytes(tree.p);
  // The parent's old record does not hold the edit: it must be rebuilt, not copied.
  EXPECT_EQ(g_loads, 1);
  // Rebuilding P needs its full body, as the skeleton lacks the statement "outer body". The hook
  // refuses to load it, so the write must fail and not store an incomplete body.
  EXPECT_EQ(write_ok, 0);
}

TEST_F(SegmentFileTest, CleanLoadedBodyShownInAWindowIsWrittenNotCopied) {
  Bytes b;
  b.segment(3, Bytes().statement("body").end()).end();
  open_segment_file(b.v);
  Owned tree(read_from(b.v, READ_BODIES_NOW));
  set_segment_flags(tree.p, SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
  segment_info(tree.p)->record_offset = 11;
  free_construct_list(nullptr, segment_body(tree.p));
  set_child(statement("in memory"), tree.p, ROLE_BODY);  // differs from the record on purpose
  // With the body not shown, the record counts and "body" is copied. With it shown, the content in
  // memory counts and "in memory" is written.
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    // The third hook tells whether a body is shown in a window. The plus turns each lambda into a
    // function pointer, which gives both branches of the conditional the same type.
    set_segment_body_hooks({nullptr, nullptr,
                            shown ? +[](const Construct*) { return true; }
                                  : +[](const Construct*) { return false; },
                            nullptr, nullptr});
    // The previous pass has written the tree and may have changed the offset and the flags, so
    // both start afresh.
    segment_info(tree.p)->record_offset = 11;
    set_segment_flags(tree.p, SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
    ByteVector out = write_bytes(tree.p);
    load_ok = 1;
    Owned read(read_from(out, READ_BODIES_NOW));
    EXPECT_EQ(describe(segment_body(read.p)), shown ? "STATEMENT\"in memory\"" : "STATEMENT\"body\"");
  }
}

TEST_F(SegmentFileTest, BodyLoadedForWritingIsOfferedBack) {
  Bytes b;
  b.segment(3, Bytes().statement("body").end()).end();
  open_segment_file(b.v, "6.0", 13);  // too old to copy from
  Owned tree(read_from(b.v, 0));
  // The hooks are plain function pointers and their lambdas cannot capture, so they reach this
  // state through statics. These are set by hand, because they would otherwise keep their values
  // if the test ran again.
  static Construct* loaded_body;
  static int discards;
  loaded_body = nullptr;
  discards = 0;
  set_segment_body_hooks({[](Construct* seg) {
                            loaded_body = statement("loaded");
                            set_child(loaded_body, seg, ROLE_BODY);
                            // Marked as clean because nothing was edited: the body is in memory
                            // just for this write.
                            set_segment_flags(seg, SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
                            return 1;
                          },
                          [](Construct*) {
                            // Counts the offer but frees nothing, so the body stays in the tree
                            // and is freed with it.
                            ++discards;
                            return 0;
                          },
                          nullptr, nullptr, nullptr});
  ByteVector out = write_bytes(tree.p);
  EXPECT_EQ(write_ok, 1);
  EXPECT_EQ(discards, 1);
  EXPECT_EQ(out, Bytes().segment(3, Bytes().statement("loaded").end()).end().v);
}

TEST_F(ElementStreamTest, CopyStreamRange) {
  ByteVector data(10000);
  // The pattern repeats after 256 bytes, so a copy that starts a few bytes off gives different
  // data.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  struct Case {
    std::uint32_t offset;
    std::uint32_t length;
    int result;
  } cases[] = {{0, 10000, 1}, {100, 9000, 1}, {9000, 1001, 0}, {20000, 1, 0}};
  // The range 9000 + 1001 ends one byte behind the 10000 that exist, and 20000 starts behind them.
  // Both must report failure instead of a short copy.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    ByteSource source(data);
    ByteSink sink;
    EXPECT_EQ(copy_stream_range(source.stream, c.offset, sink.stream, c.length), c.result);
    if (c.result) {
      EXPECT_EQ(sink.bytes(), ByteVector(data.begin() + c.offset, data.begin() + c.offset + c.length));
    }
  }
  ByteSource self(data);
  // Reading and writing would share one stream position, so a copy onto the same stream is
  // refused.
  EXPECT_EQ(copy_stream_range(self.stream, 0, self.stream, 10), 0);
}

// --- The skeleton reader ------------------------------------------------------------------------

TEST_F(ElementStreamTest, SkeletonKeepsOnlyTheStructuralOutline) {
  Bytes fn;
  fn.element(KIND_FUNCTION, 8).statement("f()").end().statement("in f").end();
  Bytes nested_body;
  nested_body.statement("x").end();
  Bytes b;
  b.statement("s", 1);
  b.element(KIND_BLOCK, 2).str("block").statement("title").end().raw(fn).end();  // lifted out
  // The class has three lists: header, body and trailing declarations. The statement in its body
  // is dropped, while header and trailing declarations are kept.
  b.element(KIND_CLASS, 3).statement("class C").end().statement("member").end().statement("tail").end();
  b.segment(30, nested_body);
  b.element(KIND_VARIANT).u8(0xFF).str("skipped").str(nullptr);
  b.end();
  struct Case {
    std::uint16_t flags;
    // Even when the body is read, it stays marked as on file: its statement "x" is left out of the
    // skeleton, so the empty list in memory must not be taken for the whole body.
    std::uint8_t segment_flags;
    const char* body;
  } cases[] = {
      {READ_KEEP_LINES | READ_SKELETON, SEGMENT_BODY_ON_FILE, "BODY:<on file>"},
      {READ_KEEP_LINES | READ_BODIES_NOW | READ_SKELETON, SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON,
       "BODY:[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    load_ok = 1;
    ByteSource source(b.v);
    Owned skeleton(read_skeleton_list(nullptr, source.stream, c.flags));
    ASSERT_EQ(load_ok, 1);
    EXPECT_EQ(describe(skeleton.p),
              std::string("FUNCTION{HEADER:[STATEMENT\"f()\"] BODY:[]}, CLASS{HEADER:[STATEMENT\"class C\"] "
                          "BODY:[] TRAILING_DECLARATIONS:[STATEMENT\"tail\"]}, SEGMENT#0{HEADER:[] ") +
                  c.body + "}");
    EXPECT_EQ(skeleton.p->line, 8);
    Construct* seg = skeleton.p->next->next;
    EXPECT_EQ(segment_flags(seg), c.segment_flags);
    EXPECT_EQ(segment_info(seg)->segment_id, 30u);
  }
}

// --- The old-element converter hook -------------------------------------------------------------

TEST_F(ElementStreamTest, ConverterTakesElementsAfterTheirHeaderText) {
  // Static because the converter is a plain function pointer whose lambda cannot capture. It is
  // cleared before each read.
  static std::string seen;
  set_old_element_converter([](std::uint16_t kind, Construct* c, WindowRef window, TextStream* stream,
                               std::uint16_t flags) -> int {
    seen += construct_kind_name(kind);
    seen += ' ';
    // Returning 0 declines the element, and the reader goes on with it in the usual way.
    if (kind != KIND_CYCLE) return 0;
    // A converter that takes an element must read the rest of its data itself, here the one list
    // of the cycle, or the reader would go on in the wrong place. Passing the flags on is what
    // gets the nested statement offered as well.
    Construct* body = read_construct_list(window, stream, flags);
    // The kind is changed before the children are attached, because the child roles depend on the
    // kind.
    c->kind = KIND_FOR;
    set_child(body, c, ROLE_BODY);
    set_child(statement(";;"), c, ROLE_HEADER);
    return 1;
  });
  Bytes b;
  b.element(KIND_CYCLE).str("loop").statement("in").end();
  b.element(KIND_IF).str("kept").end().end().end();
  b.end();
  seen.clear();
  Owned read(read_from(b.v, READ_CONVERT_VRX));
  ASSERT_EQ(load_ok, 1);
  // Every element was offered, nested ones too; the cycle's header text was dropped because a
  // for has none, the if kept its own.
  EXPECT_EQ(seen, "KIND_CYCLE KIND_STATEMENT KIND_IF ");
  EXPECT_EQ(describe(read.p),
            "FOR{HEADER:[STATEMENT\";;\"] BODY:[STATEMENT\"in\"]}, IF\"kept\"{CONDITION:[] THEN:[] ELSE:[]}");

  // Without the flag the converter is not asked.
  seen.clear();
  Owned plain(read_from(b.v, 0));
  EXPECT_EQ(seen, "");
  EXPECT_EQ(plain.p->kind, KIND_CYCLE);

  // A converter that reports damage fails the load.
  set_old_element_converter([](std::uint16_t, Construct*, WindowRef, TextStream*, std::uint16_t) -> int {
    load_ok = 0;
    return 1;
  });
  load_ok = 1;
  Owned failed(read_from(b.v, READ_CONVERT_VRX));
  EXPECT_EQ(load_ok, 0);
}

}  // namespace
}  // namespace zent
