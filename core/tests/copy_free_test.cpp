// Deep copy and free of construct lists: every kind with its texts and side records, the copy
// flags, segment bodies that lie on file, and failures in the middle of a copy.
#include "core/model/copy_free.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/tests/tree_support.h"

namespace zent {
namespace {

using namespace zent::tree;

// Body access, the injected pool failure and the out-of-memory flag are process-wide, so the
// fixture resets them around each test. balance_ is a member and therefore outlives both TearDown
// and the locals of the test body.
class CopyFreeTest : public ::testing::Test {
 protected:
  void SetUp() override { set_segment_body_access({}); }
  void TearDown() override {
    // Locals of the test are already destroyed here, so their constructs were freed with whatever
    // state the test left. CopyWhileMemoryIsOutGivesNothing relies on this reset, as it ends with
    // the flag still set.
    set_segment_body_access({});
    pool_fail_after(-1);
    clear_out_of_memory();
  }
  PoolBalance balance_;
};

// Takes a std::string so that numbered texts can be built in place. The temporary dies with the
// statement, the pool copy lives on in the record that owns it.
char* dup(const std::string& text) { return pool_strdup(text.c_str()); }

// --- Side records with something in every field ---------------------------------------------

VrkOperand* operand(const char* text, VrkValue* values) {
  // next is not set here, although the comparison walks lists up to a null link. The helpers that
  // fill records count on alloc_block returning zeroed memory.
  auto* o = static_cast<VrkOperand*>(alloc_block(sizeof(VrkOperand)));
  o->text = pool_strdup(text);
  o->values = values;
  o->value16 = 0x1234;
  o->value8 = 0x56;
  return o;
}

// Values and operands nest in each other: an operand owns a list of values, and each value may own
// a list of operands again.
VrkValue* value(const char* text, VrkOperand* operands) {
  auto* v = static_cast<VrkValue*>(alloc_block(sizeof(VrkValue)));
  v->text = pool_strdup(text);
  v->operands = operands;
  return v;
}

// Builds operands that branch both ways, sideways through next and downwards through values, so
// that a copy which follows just one direction is noticed.
VrkCommandRecord* vrk_record(std::uint16_t type) {
  auto* r = static_cast<VrkCommandRecord*>(alloc_block(sizeof(VrkCommandRecord)));
  r->type = type;
  r->value8 = 9;
  r->text1 = pool_strdup("text 1");
  r->text2 = pool_strdup("text 2");
  // operand A (values x (operand B), y), operand C
  VrkValue* x = value("x", operand("B", nullptr));
  // A value list of length two, with an operand below its first entry: the copier has to come back
  // from the nested operand B and still go on to y.
  x->next = value("y", nullptr);
  r->operands = operand("A", x);
  r->operands->next = operand("C", nullptr);
  return r;
}

// A construct of `kind` with every field its kind has filled: a text or header text, its
// side record, and a statement in each child list (a segment: title and loaded body).
Construct* full_construct(std::uint16_t kind) {
  Construct* c = make(kind);
  c->line = 17;
  // Each child statement carries the name of its role as text, so a child that lands in the wrong
  // list changes the description of the tree.
  KindSlots slots = kind_child_roles(kind);
  for (int i = 0; i < slots.count; ++i)
    set_child(statement(child_role_name(slots.roles[i])), c, slots.roles[i]);
  if (has_header_text(c)) set_header_text(c, pool_strdup("header text"));
  switch (kind) {
    case KIND_PLACEHOLDER: set_placeholder_place(c, KIND_WHILE, ROLE_BODY); break;
    case KIND_STATEMENT:
    case KIND_FREE_FORMAT:
      set_construct_text(c, pool_strdup("a = b;\r\nc = d;"));
      // The three words become 7, 8 and 9; distinct values show a copy that mixes up the slots.
      for (int i = 0; i < 3; ++i) set_statement_word(c, i, static_cast<std::uint16_t>(7 + i));
      break;
    case KIND_VRK_COMMAND: set_vrk_command_record(c, vrk_record(2)); break;
    case KIND_LUM_COND: {
      // Subkind 3 is the one that EverySubkindOfKind12 gives all six texts, which matches the loop
      // below.
      set_lum_cond_subkind(c, 3);
      auto* r = static_cast<LumCondRecord*>(alloc_block(sizeof(LumCondRecord)));
      for (int i = 0; i < 6; ++i) r->texts[i] = dup("cond " + std::to_string(i));
      r->values[0] = 1;
      r->values[2] = 3;
      set_lum_cond_record(c, r);
      break;
    }
    case KIND_LUM_PROC: {
      auto* r = static_cast<LumProcOptions*>(alloc_block(sizeof(LumProcOptions)));
      for (int i = 0; i < 9; ++i) r->texts[i] = dup("option " + std::to_string(i));
      r->values[1] = 11;
      r->byte2 = 22;
      r->final_byte = 33;
      set_lum_proc_options(c, r);
      break;
    }
    case KIND_VARIABLE: {
      auto* r = static_cast<VariableRecord*>(alloc_block(sizeof(VariableRecord)));
      r->value = 44;
      r->text1 = pool_strdup("name");
      r->text2 = pool_strdup("type");
      set_variable_record(c, r);
      break;
    }
    case KIND_VARIANT: {
      auto* r = static_cast<VariantRecord*>(alloc_block(sizeof(VariantRecord)));
      r->text1 = pool_strdup("variant 1");
      r->text2 = pool_strdup("variant 2");
      set_variant_record(c, r);
      break;
    }
    case KIND_SEGMENT:
      // Number and id get different values because they are copied under different rules: the
      // number follows COPY_KEEP_LINES, the id does not.
      set_segment_number(c, 4);
      segment_info(c)->segment_id = 77;
      break;
    default: break;
  }
  return c;
}

// Same content, nothing shared: every text and record of the copy is its own.
void expect_same_text(const char* a, const char* b, const std::string& where) {
  // A missing text must stay missing; an empty string in its place would fail. For a text that
  // exists, equal content at a different address is required, since a shared one would be freed
  // with both trees.
  if (!a) {
    EXPECT_EQ(b, nullptr) << where;
    return;
  }
  ASSERT_NE(b, nullptr) << where;
  EXPECT_STREQ(a, b) << where;
  EXPECT_NE(a, b) << where << ": text shared";
}

// Declared ahead because the two list comparisons call each other, following the nesting of values
// and operands.
void expect_same_operands(const VrkOperand* a, const VrkOperand* b, const std::string& where);

void expect_same_values(const VrkValue* a, const VrkValue* b, const std::string& where) {
  // Runs while either list has an entry, so a copy that is too short and one that is too long both
  // fail. With two entries against one, the second pass has a set and b null, and the assertion
  // returns before b is read.
  for (; a || b; a = a->next, b = b->next) {
    ASSERT_TRUE(a && b) << where << ": value lists differ in length";
    EXPECT_NE(a, b) << where;
    expect_same_text(a->text, b->text, where + " value");
    expect_same_operands(a->operands, b->operands, where + " value");
  }
}

void expect_same_operands(const VrkOperand* a, const VrkOperand* b, const std::string& where) {
  for (; a || b; a = a->next, b = b->next) {
    ASSERT_TRUE(a && b) << where << ": operand lists differ in length";
    EXPECT_NE(a, b) << where;
    expect_same_text(a->text, b->text, where + " operand");
    EXPECT_EQ(a->value16, b->value16) << where;
    EXPECT_EQ(a->value8, b->value8) << where;
    expect_same_values(a->values, b->values, where + " operand");
  }
}

// Walks the siblings of both sides to their end and then descends into every child list. The
// original passed in must therefore have no siblings beyond the copied range, or the lengths
// differ. An ASSERT failure leaves just the current call, so outer levels go on comparing.
void expect_independent_copy(const Construct* a, const Construct* b, const std::string& where) {
  for (; a || b; a = a->next, b = b->next) {
    ASSERT_TRUE(a && b) << where << ": lists differ in length";
    std::string here = where + "/" + construct_kind_name(a->kind);
    EXPECT_NE(a, b) << here;
    // Must hold before going on: the child roles further down are taken from the kind of a and
    // applied to b as well.
    ASSERT_EQ(a->kind, b->kind) << here;
    expect_same_text(get_construct_text(a), get_construct_text(b), here);
    // Asked of every kind, not just placeholders and statements; the check is merely that both
    // sides give the same answer.
    EXPECT_EQ(placeholder_owner_kind(a), placeholder_owner_kind(b)) << here;
    EXPECT_EQ(placeholder_role(a), placeholder_role(b)) << here;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(statement_word(a, i), statement_word(b, i)) << here;
    // The record found on the original decides whether a block runs. The copy must then have one
    // too, which is asserted before its fields are read.
    if (const VrkCommandRecord* r = vrk_command_record(a)) {
      const VrkCommandRecord* s = vrk_command_record(b);
      ASSERT_NE(s, nullptr) << here;
      EXPECT_NE(r, s);
      EXPECT_EQ(r->type, s->type);
      EXPECT_EQ(r->value8, s->value8);
      expect_same_text(r->text1, s->text1, here);
      expect_same_text(r->text2, s->text2, here);
      expect_same_operands(r->operands, s->operands, here);
    }
    if (const LumCondRecord* r = lum_cond_record(a)) {
      const LumCondRecord* s = lum_cond_record(b);
      ASSERT_NE(s, nullptr) << here;
      EXPECT_EQ(lum_cond_subkind(a), lum_cond_subkind(b));
      // The 64 bytes of the record are not compared here; EverySubkindOfKind12 does that with
      // memcmp.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(r->values[i], s->values[i]);
      for (int i = 0; i < 6; ++i) expect_same_text(r->texts[i], s->texts[i], here);
    }
    if (const LumProcOptions* r = lum_proc_options(a)) {
      const LumProcOptions* s = lum_proc_options(b);
      ASSERT_NE(s, nullptr) << here;
      EXPECT_EQ(r->values[1], s->values[1]);
      EXPECT_EQ(r->byte2, s->byte2);
      EXPECT_EQ(r->final_byte, s->final_byte);
      for (int i = 0; i < 9; ++i) expect_same_text(r->texts[i], s->texts[i], here);
    }
    if (const VariableRecord* r = variable_record(a)) {
      const VariableRecord* s = variable_record(b);
      ASSERT_NE(s, nullptr) << here;
      EXPECT_EQ(r->value, s->value);
      expect_same_text(r->text1, s->text1, here);
      expect_same_text(r->text2, s->text2, here);
    }
    if (const VariantRecord* r = variant_record(a)) {
      const VariantRecord* s = variant_record(b);
      ASSERT_NE(s, nullptr) << here;
      expect_same_text(r->text1, s->text1, here);
      expect_same_text(r->text2, s->text2, here);
    }
    if (a->kind == KIND_SEGMENT) {
      ASSERT_NE(segment_info(b), nullptr) << here;
      EXPECT_NE(segment_info(a), segment_info(b)) << here;
      // An exact comparison rather than a bit test: the copy is held in memory alone, so neither
      // SEGMENT_CLEAN nor SEGMENT_BODY_ON_FILE may come over from the original.
      EXPECT_EQ(segment_flags(b), SEGMENT_BODY_LOADED) << here;
    }
    // Recurses list by list, and the role name is added to the path, so a failure deep in a tree
    // tells which branch it is in. Two empty lists end at once.
    KindSlots slots = kind_child_roles(a->kind);
    for (int i = 0; i < slots.count; ++i)
      expect_independent_copy(get_child(a, slots.roles[i]), get_child(b, slots.roles[i]),
                              here + ":" + child_role_name(slots.roles[i]));
  }
}

// Three copies are taken from one original per kind, and its description is compared again at the
// end, so a copy that alters its source fails too. A new kind joins the loop through
// kLastConstructKind, but needs a case in full_construct if it has a side record.
TEST_F(CopyFreeTest, EveryKindCopiesIndependentlyAndFreesCompletely) {
  for (std::uint16_t kind = 1; kind <= kLastConstructKind; ++kind) {
    Owned original(full_construct(kind));
    std::string before = describe(original.root);
    for (std::uint16_t flags : {0x0A, 0x0B, 0x100E}) {
      // First and last are the same construct, which makes a range of one. With a null owner the
      // copy's back link must be null as well.
      Owned copy(copy_construct_list(nullptr, original.root, original.root, flags));
      ASSERT_NE(copy.root, nullptr) << construct_kind_name(kind);
      EXPECT_EQ(copy.root->back, nullptr);
      std::string copied = describe(copy.root);
      // For example, the segment numbered 4 by full_construct is expected to come out as 0 without
      // the flag, while the other kinds must match word for word.
      if (!(flags & COPY_KEEP_LINES)) {
        // Only a segment's number differs then.
        EXPECT_EQ(copied == before, kind != KIND_SEGMENT) << copied;
      } else {
        EXPECT_EQ(copied, before);
      }
      expect_independent_copy(original.root, copy.root, construct_kind_name(kind));
      EXPECT_EQ(back_links_consistent(copy.root, nullptr), 1) << construct_kind_name(kind);
      EXPECT_EQ(copy.root->line, (flags & COPY_KEEP_LINES) ? 17 : 0);
    }
    EXPECT_EQ(describe(original.root), before);
  }
}

TEST_F(CopyFreeTest, EverySubkindOfKind12) {
  for (std::uint16_t subkind = 1; subkind <= 7; ++subkind) {
    Owned original(make(KIND_LUM_COND));
    set_lum_cond_subkind(original.root, subkind);
    // Subkind 7 holds a plain text in place of a record, so it takes the text path and is left out
    // of the record checks below.
    if (subkind == 7) {
      set_construct_text(original.root, pool_strdup("the text itself"));
    } else {
      auto* r = static_cast<LumCondRecord*>(alloc_block(sizeof(LumCondRecord)));
      // Number of texts by subkind: six for 3, three for 4, none for 5 and one for 1, 2 and 6. The
      // remaining pointers stay null and must be null in the copy.
      int texts = subkind == 3 ? 6 : subkind == 4 ? 3 : subkind == 5 ? 0 : 1;
      for (int i = 0; i < texts; ++i) r->texts[i] = dup("t" + std::to_string(i));
      // The pattern depends on the subkind and wraps at 256: for subkind 6 the last byte is 63 * 6
      // = 378, stored as 122.
      for (int i = 0; i < 64; ++i) r->bytes[i] = static_cast<std::uint8_t>(i * subkind);
      r->values[0] = subkind;
      r->values[1] = 2 * subkind;
      set_lum_cond_record(original.root, r);
    }
    Owned copy(copy_construct_list(nullptr, original.root, nullptr, COPY_ONE));
    ASSERT_NE(copy.root, nullptr);
    expect_independent_copy(original.root, copy.root, "subkind " + std::to_string(subkind));
    if (subkind != 7) {
      EXPECT_EQ(0, std::memcmp(lum_cond_record(original.root)->bytes,
                               lum_cond_record(copy.root)->bytes, 64));
      EXPECT_EQ(lum_cond_record(copy.root)->values[1], 2 * subkind);
    }
  }
}

// COPY_ONE takes the construct with its own texts and records but neither child lists nor
// siblings. The block therefore keeps its header text, while both lists come out empty and the
// statement after it is missing.
TEST_F(CopyFreeTest, OneConstructWithItsTextsButNotItsLists) {
  Owned variant(full_construct(KIND_VARIANT));
  Owned block(chain({full_construct(KIND_BLOCK), statement("after")}));
  Owned variant_copy(copy_construct_list(nullptr, variant.root, nullptr, COPY_ONE));
  Owned block_copy(copy_construct_list(nullptr, block.root, nullptr, COPY_ONE));
  expect_independent_copy(variant.root, variant_copy.root, "variant");
  EXPECT_EQ(describe(block_copy.root), "BLOCK\"header text\"{HEADER:[] BODY:[]}");
}

TEST_F(CopyFreeTest, RangesAndTheirEnd) {
  Owned list(chain({statement("a"), statement("b"), statement("c"), statement("d")}));
  Construct* b = list.root->next;
  Construct* c = b->next;
  // The owner serves as the back link expected on the first copied construct;
  // back_links_consistent checks it for each copy that is not empty.
  Construct* owner = reinterpret_cast<Construct*>(list.root);  // any construct will do
  struct Case {
    const Construct* first;
    const Construct* last;
    std::uint16_t flags;
    std::string shape;
  };
  const Case cases[] = {
      {b, c, COPY_RANGE, "STATEMENT\"b\", STATEMENT\"c\""},
      {b, nullptr, COPY_RANGE, "STATEMENT\"b\", STATEMENT\"c\", STATEMENT\"d\""},
      {b, b, COPY_RANGE, "STATEMENT\"b\""},
      {c, b, COPY_RANGE, "STATEMENT\"c\", STATEMENT\"d\""},  // a last before first: to the end
      {b, c, COPY_ONE, "STATEMENT\"b\""},
      {b, c, 0, ""},
      {nullptr, c, COPY_RANGE, ""},
  };
  // An empty shape means a null result: flags of 0 select nothing, and a null first leaves nothing
  // to copy.
  for (const Case& k : cases) {
    Owned copy(copy_construct_list(owner, k.first, k.last, k.flags));
    EXPECT_EQ(describe(copy.root), k.shape);
    if (copy.root) {
      EXPECT_EQ(back_links_consistent(copy.root, owner), 1);
    }
  }
}

// A top segment holding a segment that holds another, each with a line and number.
Construct* nested_segments() {
  // Built from the inside out, as each segment takes its finished body. The last argument is the
  // segment id; 10, 20 and 30 from the outside in differ from the numbers 1, 2 and 1, so ids and
  // numbers cannot be confused.
  Construct* inner = segment(1, statement("inner title"), statement("inner body"),
                             SEGMENT_BODY_LOADED | SEGMENT_CLEAN, 30);
  Construct* middle = segment(2, statement("middle title"), chain({statement("m"), inner}),
                              SEGMENT_BODY_LOADED, 20);
  Construct* top = segment(1, statement("top title"), middle, SEGMENT_BODY_LOADED, 10);
  inner->line = 3;
  middle->line = 2;
  top->line = 1;
  return top;
}

// The rows show what single bits do. 0x0A copies bodies at every depth, and 0x0B adds lines and
// numbers. 0x100C stops after the body of the outermost segment, so the middle one arrives with a
// title and an empty body, and keeps the ids. 0x08 copies no body at all.
TEST_F(CopyFreeTest, SegmentBodiesLinesAndIdsByFlags) {
  struct Case {
    std::uint16_t flags;
    std::string shape;
    bool keep_ids;
    std::uint16_t line;
  };
  const Case cases[] = {
      {0x0A, "SEGMENT#0{HEADER:[STATEMENT\"top title\"] BODY:[SEGMENT#0" +
                 std::string("{HEADER:[STATEMENT\"middle title\"] BODY:[STATEMENT\"m\", SEGMENT#0{HEADER:["
                             "STATEMENT\"inner title\"] BODY:[STATEMENT\"inner body\"]}]}]}"),
       false, 0},
      {0x0B, "SEGMENT#1{HEADER:[STATEMENT\"top title\"] BODY:[SEGMENT#2{HEADER:[STATEMENT\"middle "
             "title\"] BODY:[STATEMENT\"m\", SEGMENT#1{HEADER:[STATEMENT\"inner title\"] "
             "BODY:[STATEMENT\"inner body\"]}]}]}",
       false, 1},
      {0x100C, "SEGMENT#0{HEADER:[STATEMENT\"top title\"] BODY:[SEGMENT#0{HEADER:[STATEMENT\"middle "
               "title\"] BODY:[]}]}",
       true, 0},
      {0x08, "SEGMENT#0{HEADER:[STATEMENT\"top title\"] BODY:[]}", false, 0},
  };
  for (const Case& c : cases) {
    Owned original(nested_segments());
    std::string before = describe(original.root);
    // Read after the original is built and before the copy is made, so any id handed out for the
    // copy must be greater than this value.
    std::uint32_t counter = last_level_id;
    Owned copy(copy_construct_list(nullptr, original.root, nullptr, c.flags));
    ASSERT_NE(copy.root, nullptr) << c.flags;
    EXPECT_EQ(describe(copy.root), c.shape) << c.flags;
    EXPECT_EQ(copy.root->line, c.line);
    std::uint32_t id = segment_info(copy.root)->segment_id;
    if (c.keep_ids) {
      // The kept ids are those set in nested_segments, 10 for the top segment and 20 for the one
      // in its body. The row that keeps ids copies that body, so segment_body is not null here.
      EXPECT_EQ(id, 10u);
      EXPECT_EQ(segment_info(segment_body(copy.root))->segment_id, 20u);
    } else {
      EXPECT_GT(id, counter);
    }
    // Holds for the 0x08 row too: a body that was left out counts as loaded and empty, not as one
    // still to be read from file.
    EXPECT_EQ(segment_flags(copy.root), SEGMENT_BODY_LOADED);
    EXPECT_EQ(describe(original.root), before);
  }
}

// --- Bodies on file ----------------------------------------------------------------------

struct FakeFile {
  bool readable = true;
  int loads = 0;
  int discards = 0;
};
// Global because the load and discard functions receive nothing but the segment; their settings
// and counters have to be reachable from elsewhere.
FakeFile g_file;

int fake_load(Construct* segment) {
  // Counted before the check for readability, so a failed attempt shows up as one load without a
  // discard.
  ++g_file.loads;
  if (!g_file.readable) return 0;
  Construct* body = chain({statement("read 1"), statement("read 2")});
  // The body was chained on its own, so its back links must be pointed at the segment before it is
  // a proper part of the tree.
  set_back_links(body, segment);
  segment_info(segment)->body = body;
  // Replaces all flags, which drops SEGMENT_BODY_ON_FILE. SEGMENT_CLEAN is needed for the way
  // back, since fake_discard refuses a segment without it.
  set_segment_flags(segment, SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
  return 1;
}

int fake_discard(Construct* segment) {
  ++g_file.discards;
  // A changed body exists nowhere else, so discarding it would lose the change; 0 reports the
  // refusal and the body stays.
  if (!(segment_flags(segment) & SEGMENT_CLEAN)) return 0;
  // Freed before the pointer is cleared, as that pointer is the way to reach the body. The flags
  // then return to what tree_with_body_on_file set, so the original describes as before.
  free_construct_list(nullptr, segment_body(segment));
  segment_info(segment)->body = nullptr;
  set_segment_flags(segment, SEGMENT_BODY_ON_FILE);
  return 1;
}

// The stored segment is the second construct in the body of the top one, behind a statement. The
// test finds it as segment_body(root)->next, so that order must stay.
Construct* tree_with_body_on_file() {
  return segment(1, statement("top"),
                 chain({statement("before"),
                        segment(1, statement("stored"), nullptr, SEGMENT_BODY_ON_FILE, 5)}));
}

// A body on file has to be read to be copied and dropped again afterwards, so loads and discards
// pair up whenever the read succeeds. If it cannot be read, or no access is installed, the whole
// copy is null rather than a tree with a gap.
TEST_F(CopyFreeTest, BodiesOnFileAreReadForTheCopyAndGivenBack) {
  const std::string read_body =
      "SEGMENT#0{HEADER:[STATEMENT\"stored\"] BODY:[STATEMENT\"read 1\", STATEMENT\"read 2\"]}";
  const std::string empty_body = "SEGMENT#0{HEADER:[STATEMENT\"stored\"] BODY:[]}";
  struct Case {
    const char* what;
    bool access;
    bool readable;
    bool whole_tree;  // else only the stored segment is copied
    std::uint16_t flags;
    int loads, discards;
    std::string shape;  // of the copied stored segment; empty: the copy fails
  };
  // The two 0x0C rows differ in where the range starts. Given the stored segment itself, its body
  // is a first body and is read once. Given the whole tree, the first body is that of the top
  // segment, the stored one is nested, and it is copied empty without a load.
  const Case cases[] = {
      {"no body wanted", true, true, false, 0x08, 0, 0, empty_body},
      {"all bodies", true, true, true, 0x0A, 1, 1, read_body},
      {"first bodies: the range's own", true, true, false, 0x0C, 1, 1, read_body},
      {"first bodies: not nested ones", true, true, true, 0x0C, 0, 0, empty_body},
      {"unreadable", true, false, true, 0x0A, 1, 0, ""},
      {"unreadable, range's own", true, false, false, 0x0C, 1, 0, ""},
      {"no segment file at all", false, true, true, 0x0A, 0, 0, ""},
  };
  for (const Case& c : cases) {
    g_file = FakeFile{};
    g_file.readable = c.readable;
    if (c.access) {
      set_segment_body_access({fake_load, fake_discard});
    } else {
      set_segment_body_access({});
    }
    Owned original(tree_with_body_on_file());
    std::string before = describe(original.root);
    Construct* stored = segment_body(original.root)->next;
    const Construct* first = c.whole_tree ? original.root : stored;
    Owned copy(copy_construct_list(nullptr, first, first, c.flags));
    EXPECT_EQ(g_file.loads, c.loads) << c.what;
    EXPECT_EQ(g_file.discards, c.discards) << c.what;
    EXPECT_EQ(describe(original.root), before) << c.what;
    // Checked for the failing rows too: an unreadable body is not a lack of memory, so the flag
    // must stay clear even though the result is null.
    EXPECT_FALSE(out_of_memory()) << c.what;
    // Empty means that no copy is expected; a segment copied without its body has the shape
    // empty_body instead.
    if (c.shape.empty()) {
      EXPECT_EQ(copy.root, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(copy.root, nullptr) << c.what;
    Construct* copied = c.whole_tree ? segment_body(copy.root)->next : copy.root;
    EXPECT_EQ(describe(copied), c.shape) << c.what;
    EXPECT_EQ(segment_flags(copied), SEGMENT_BODY_LOADED) << c.what;
    EXPECT_EQ(back_links_consistent(copy.root, nullptr), 1) << c.what;
  }
}

// --- Failures in the middle of a copy ----------------------------------------------------------

Construct* big_tree() {
  // Gives 25 constructs in one body: twelve pairs of a statement and an IF, then one
  // KIND_LUM_PROC. The IFs carry full command records, so failures can hit texts, records and
  // nested lists as well as constructs.
  std::vector<Construct*> body;
  for (int i = 0; i < 12; ++i) {
    body.push_back(statement(("statement " + std::to_string(i)).c_str()));
    body.push_back(make(KIND_IF, {statement("c"), statement("t"), full_construct(KIND_VRK_COMMAND)}));
  }
  body.push_back(full_construct(KIND_LUM_PROC));
  // Starts at 1 because each step links a neighbouring pair; the back link of the first construct
  // is left to segment().
  for (std::size_t i = 1; i < body.size(); ++i) {
    body[i - 1]->next = body[i];
    body[i]->back = body[i - 1];
  }
  return segment(1, statement("top"), body.front());
}

// Two loops vary the point of failure: the fillers shift how full the chunk is, and injected_after
// moves the injected failure further along. After every round the original must be unchanged with
// consistent links, whether the copy worked or not.
TEST_F(CopyFreeTest, AllocationFailureInTheMiddleLeavesTheOriginalIntact) {
  Owned original(big_tree());
  std::string before = describe(original.root);
  int failures = 0;
  int successes = 0;
  // Fill the open Construct chunk further each time, so that the copy runs out of memory at
  // a different construct on every round.
  for (int fillers = 0; fillers <= kPoolSlotsPerChunk; ++fillers) {
    for (int injected_after = 0; injected_after < 200; ++injected_after) {
      std::vector<Construct*> filler;
      // Allocated before the failure is armed and held until the copy is over, so that they occupy
      // slots throughout the copy.
      for (int i = 0; i < fillers; ++i) filler.push_back(alloc_construct(KIND_BREAK));
      pool_fail_after(injected_after);
      Construct* copy = copy_construct_list(nullptr, original.root, nullptr, 0x0A);
      // Switched off at once, or the failure would carry over into the fillers of the next round.
      pool_fail_after(-1);
      if (copy) {
        ++successes;
        EXPECT_FALSE(out_of_memory());
        expect_independent_copy(original.root, copy, "copy");
        free_construct_list(nullptr, copy);
        // Ends the inner loop, but the rest of this round still runs, so the flag is cleared and
        // the fillers are freed.
        injected_after = 200;  // later rounds would succeed as well
      } else {
        ++failures;
        EXPECT_TRUE(out_of_memory()) << "a failed copy leaves the flag set";
      }
      // A failed copy leaves the flag set, and a copy started with it set yields null, so without
      // this the later rounds would fail for the wrong reason.
      clear_out_of_memory();
      for (Construct* c : filler) free_block(c);
      ASSERT_EQ(describe(original.root), before);
      ASSERT_EQ(back_links_consistent(original.root, nullptr), 1);
    }
  }
  // Makes sure the injection really struck; a test in which every copy succeeded would prove
  // nothing.
  EXPECT_GT(failures, 10);
  // The outer loop runs from 0 to kPoolSlotsPerChunk inclusive, and each filler count stops at its
  // first success, which gives one success per count.
  EXPECT_EQ(successes, kPoolSlotsPerChunk + 1);
}

TEST_F(CopyFreeTest, CopyWhileMemoryIsOutGivesNothing) {
  Owned original(full_construct(KIND_IF));
  // Set after the original is built, which needs memory itself.
  set_out_of_memory();
  EXPECT_EQ(copy_construct_list(nullptr, original.root, nullptr, 0x0A), nullptr);
  EXPECT_EQ(copy_vrk_command_payload(nullptr), nullptr);
}

TEST_F(CopyFreeTest, UnknownCommandTypeKeepsOnlyTheFirstText) {
  Owned original(full_construct(KIND_VRK_COMMAND));
  // The record is built as type 2 and relabelled, so the original still holds a second text and
  // operands. The copy must leave those out and yet carry the type 3 over.
  vrk_command_record(original.root)->type = 3;
  Owned copy(copy_construct_list(nullptr, original.root, nullptr, COPY_ONE));
  ASSERT_NE(copy.root, nullptr);
  const VrkCommandRecord* r = vrk_command_record(copy.root);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->text1, "text 1");
  EXPECT_EQ(r->text2, nullptr);
  EXPECT_EQ(r->operands, nullptr);
  EXPECT_EQ(r->type, 3);
}

// --- Free ---------------------------------------------------------------------------------

TEST_F(CopyFreeTest, FreeingLeavesBodiesOnFileAlone) {
  // The body pointer of a segment that is only on file is not the segment's to free.
  Owned elsewhere(chain({statement("kept"), statement("too")}));
  // Built without a body and given the pointer afterwards, so the borrowed list is not linked to
  // the segment. The list belongs to elsewhere, which frees it at the end of the test; freeing it
  // with the segment would release it twice.
  Construct* stored = segment(1, statement("title"), nullptr, SEGMENT_BODY_ON_FILE);
  segment_info(stored)->body = elsewhere.root;
  EXPECT_EQ(free_construct_list(nullptr, stored), nullptr);
  EXPECT_EQ(describe(elsewhere.root), "STATEMENT\"kept\", STATEMENT\"too\"");

  // A skeleton in memory is freed with its segment.
  Construct* skeleton = segment(1, statement("title"), make(KIND_FUNCTION, {statement("f"), nullptr}),
                                SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);
  EXPECT_EQ(free_construct_list(nullptr, skeleton), nullptr);
  // An empty list is valid input and gives null as well.
  EXPECT_EQ(free_construct_list(nullptr, nullptr), nullptr);
}

TEST_F(CopyFreeTest, FreeingASegmentWithItsNumberText) {
  Construct* tree = nested_segments();
  set_segment_number(tree, 1);
  // Renumbering is what gives the nested segment its number_text. The assertion that follows
  // confirms the text is there, so that the free has it to release.
  renumber_segment(tree);
  ASSERT_NE(segment_info(segment_body(tree))->number_text, nullptr);
  EXPECT_EQ(free_construct_list(nullptr, tree), nullptr);
}

}  // namespace
}  // namespace zent
