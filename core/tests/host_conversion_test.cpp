// Tests of the host-edition conversion: small host-edition element streams read through the full reader with conversion, and the text edits it uses.
#include "core/formats/host_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/tests/stream_support.h"
#include "core/tests/tree_support.h"
#include "core/formats/text_stream.h"
#include "core/model/tree_fixup.h"

namespace zent {
namespace {

using namespace tree;

// Builds host-edition element-stream bytes. `old` selects the layout of files before 3.0:
// texts NUL-terminated behind a mark, segments without flags byte and id.
struct Bytes : LittleEndianBytes<Bytes> {
  bool old = false;

  Bytes& str(const char* t) {
    if (old) {
      if (!t) return u8(LIST_END);
      u8(ELEMENT_MARK);
      return raw(t, std::strlen(t) + 1);
    }
    return LittleEndianBytes<Bytes>::str(t);
  }
  Bytes& element(std::uint16_t kind) { return u8(ELEMENT_MARK).u16(kind).u16(0); }
  // An element of a kind with a header text, the header text absent.
  Bytes& headed(std::uint16_t kind) { return element(kind).str(nullptr); }
  Bytes& end() { return u8(LIST_END); }
  Bytes& statement(const char* text) { return element(KIND_STATEMENT).str(text); }
  Bytes& placeholder(std::uint16_t owner, std::uint16_t role) {
    return element(KIND_PLACEHOLDER).u16(owner).u16(role);
  }
  // A segment element with the given title text up to its record header; the body follows.
  Bytes& segment_head(const char* title, std::uint32_t body_length) {
    element(KIND_SEGMENT);
    if (!old) u8(0).u32(7);
    statement(title).end();
    return u32(kSegmentRecordHeaderSize + body_length).u32(0).u32(0);
  }
};

Bytes host() { return Bytes{}; }
Bytes old_host() {
  Bytes b;
  b.old = true;
  return b;
}

constexpr std::uint16_t kHostReadFlags =
    READ_KEEP_LINES | READ_BODIES_NOW | READ_CONVERT_VRX | READ_NEW_SEGMENT_IDS;

class HostConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_file("VRX", "3.0", kTreeFormatSubversion);
    set_element_read_limit(-1);
    install_host_conversion();
  }
  void TearDown() override {
    remove_host_conversion();
  }

  // The converted, completed tree of a top list (the bytes without its end byte), or
  // "<failed>" when the load failed.
  static std::string convert(Bytes bytes) {
    bytes.end();
    ByteSource source(bytes.v);
    load_ok = 1;
    Construct* list = read_construct_list(nullptr, source.stream, kHostReadFlags);
    std::string result = "<failed>";
    if (load_ok) {
      list = complete_loaded_tree(nullptr, nullptr, list);
      result = describe(list);
    }
    free_construct_list(nullptr, list);
    return result;
  }

  PoolBalance balance_;

 private:
  SavedFileFormat saved_format_;
};

struct Case {
  const char* name;
  Bytes bytes;
  const char* expected;
};

// An if whose condition list is the given bytes (without its end byte), then "t", else empty.
Bytes host_if(Bytes condition) {
  Bytes b = host().headed(KIND_IF);
  b.v.insert(b.v.end(), condition.v.begin(), condition.v.end());
  return b.end().statement("t").end().placeholder(KIND_IF, ROLE_ELSE).end();
}

const char* const kIfTail = " THEN:[STATEMENT\"t\"] ELSE:[PLACEHOLDER(IF, ELSE)]}";

std::string if_with(const char* condition) {
  return std::string("IF{CONDITION:[") + condition + "]" + kIfTail;
}

TEST_F(HostConversionTest, ConditionsBecomeOneCStyleText) {
  const std::string one_statement = if_with("STATEMENT\"x\"");
  const std::string and_of_two = if_with("STATEMENT\"(a) &&\r\n(b)\"");
  const std::string not_in_and = if_with("STATEMENT\"(!(x)) &&\r\n(y)\"");
  const std::string or_with_placeholder = if_with("STATEMENT\"(a) ||\r\n<expression>\"");
  const std::string empty = if_with("PLACEHOLDER(IF, CONDITION)");
  const std::string refined = if_with("STATEMENT\"a\"");
  Bytes segment_body = host().statement("a").end();
  Case cases[] = {
      {"single statement", host_if(host().statement("x")), one_statement.c_str()},
      {"and of two statements",
       host_if(host().element(KIND_AND).statement("a").statement("b").end()), and_of_two.c_str()},
      {"not inside and",
       host_if(host().element(KIND_AND).element(KIND_NOT).statement("x").end().statement("y").end()),
       not_in_and.c_str()},
      {"placeholder inside or",
       host_if(host().element(KIND_OR).statement("a").placeholder(KIND_OR, ROLE_CONDITION).end()),
       or_with_placeholder.c_str()},
      {"empty condition", host_if(host().placeholder(KIND_IF, ROLE_CONDITION)), empty.c_str()},
      {"condition refined into a segment",
       [&] {
         Bytes b = host().segment_head("T", static_cast<std::uint32_t>(segment_body.v.size()));
         b.v.insert(b.v.end(), segment_body.v.begin(), segment_body.v.end());
         return host_if(b);
       }(),
       refined.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(c.bytes), c.expected);
  }
}

TEST_F(HostConversionTest, LoopsExitsAndCallsBecomeThisEditionsKinds) {
  Case cases[] = {
      {"while", host().headed(KIND_WHILE).statement("x").end().statement("w").end(),
       "WHILE{CONDITION:[STATEMENT\"x\"] BODY:[STATEMENT\"w\"]}"},
      {"cycle", host().headed(KIND_CYCLE).statement("c").end(),
       "FOR{HEADER:[STATEMENT\";;\"] BODY:[STATEMENT\"c\"]}"},
      {"when-exit", host().element(KIND_WHEN_EXIT).statement("x").end(),
       "IF{CONDITION:[STATEMENT\"x\"] THEN:[BREAK] ELSE:[PLACEHOLDER(IF, ELSE)]}"},
      {"do-while", host().element(KIND_DO_WHILE).statement("d").end().statement("x").end(),
       "DO_WHILE{BODY:[STATEMENT\"d\"] CONDITION:[STATEMENT\"!(x)\"]}"},
      {"do-while with an empty condition",
       host().element(KIND_DO_WHILE).statement("d").end().placeholder(KIND_DO_WHILE, ROLE_CONDITION).end(),
       "DO_WHILE{BODY:[STATEMENT\"d\"] CONDITION:[PLACEHOLDER(DO_WHILE, CONDITION)]}"},
      {"do-while with nothing in its condition",
       host().element(KIND_DO_WHILE).statement("d").end().end(),
       "DO_WHILE{BODY:[STATEMENT\"d\"] CONDITION:[PLACEHOLDER(DO_WHILE, CONDITION)]}"},
      // The not operator reads the same outside a condition list as inside one.
      {"not outside a condition",
       host().headed(KIND_WHILE).statement("x").end().element(KIND_NOT).statement("y").end().end(),
       "WHILE{CONDITION:[STATEMENT\"x\"] BODY:[STATEMENT\"(!(y))\"]}"},
      {"call", host().element(KIND_CALL).statement("foo();").statement("dropped").end(),
       "STATEMENT\"foo();\""},
      {"host function", host().element(KIND_VR_FUNCTION).statement("f").end().statement("b").end(),
       "FUNCTION{HEADER:[STATEMENT\"f\"] BODY:[STATEMENT\"b\"]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(c.bytes), c.expected);
  }
}

TEST_F(HostConversionTest, BlocksAndFrames) {
  Case cases[] = {
      {"title comment", host().headed(KIND_BLOCK).statement("/* init */").end().statement("b").end(),
       "BLOCK{HEADER:[STATEMENT\" init \"] BODY:[STATEMENT\"b\"]}"},
      {"empty title comment", host().headed(KIND_BLOCK).statement("/**/").end().statement("b").end(),
       "BLOCK{HEADER:[PLACEHOLDER(BLOCK, HEADER)] BODY:[STATEMENT\"b\"]}"},
      {"frame", host().element(KIND_FRAME).statement("h").end().statement("b").end().statement("t").end(),
       "BLOCK{HEADER:[PLACEHOLDER(BLOCK, HEADER)] BODY:[STATEMENT\"h\", STATEMENT\"b\", STATEMENT\"t\"]}"},
      {"frame of placeholders around a body",
       host().element(KIND_FRAME).placeholder(KIND_FRAME, ROLE_HEADER).end().statement("b").end()
           .placeholder(KIND_FRAME, ROLE_TRAILING_DECLARATIONS).end(),
       "BLOCK{HEADER:[PLACEHOLDER(BLOCK, HEADER)] BODY:[STATEMENT\"b\"]}"},
      {"frame with only trailing declarations",
       host().element(KIND_FRAME).placeholder(KIND_FRAME, ROLE_HEADER).end()
           .placeholder(KIND_FRAME, ROLE_BODY).end().statement("t").end(),
       "BLOCK{HEADER:[PLACEHOLDER(BLOCK, HEADER)] BODY:[STATEMENT\"t\"]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(c.bytes), c.expected);
  }
}

Bytes selector_branch(const char* label, const char* body) {
  Bytes b = host().headed(KIND_ON_SELECTOR_BRANCH);
  if (label)
    b.statement(label);
  else
    b.placeholder(KIND_ON_SELECTOR_BRANCH, ROLE_HEADER);
  b.end();
  if (body)
    b.statement(body);
  else
    b.placeholder(KIND_ON_SELECTOR_BRANCH, ROLE_BRANCH_BODY);
  return b.end();
}

Bytes& append(Bytes& to, const Bytes& part) {
  to.v.insert(to.v.end(), part.v.begin(), part.v.end());
  return to;
}

TEST_F(HostConversionTest, SelectorsBecomeSwitchesWithBreaksAndADefault) {
  Bytes three = host().headed(KIND_ON_SELECTOR).statement("v").end();
  append(three, selector_branch("1:", "s1"));
  append(three, selector_branch("a ? b : c", nullptr));
  append(three, selector_branch("x ? y : z:", "s3")).end();
  append(three, selector_branch(nullptr, "o")).end();

  Bytes loose = host().headed(KIND_ON_SELECTOR).statement("v").end();
  loose.statement("z").statement("w").end().placeholder(KIND_ON_SELECTOR, ROLE_OTHERWISE).end();

  Case cases[] = {
      {"three branches and an otherwise", three,
       "SWITCH{HEADER:[STATEMENT\"v\"] BRANCHES:["
       "CASE{HEADER:[STATEMENT\"1\"] BRANCH_BODY:[STATEMENT\"s1\", BREAK]}, "
       "CASE{HEADER:[STATEMENT\"a ? b : c\"] BRANCH_BODY:[BREAK]}, "
       "CASE{HEADER:[STATEMENT\"x ? y : z\"] BRANCH_BODY:[STATEMENT\"s3\", BREAK]}, "
       "DEFAULT{BRANCH_BODY:[STATEMENT\"o\", BREAK]}]}"},
      {"elements that are not branches, and an empty otherwise", loose,
       "SWITCH{HEADER:[STATEMENT\"v\"] BRANCHES:["
       "CASE{HEADER:[PLACEHOLDER(CASE, HEADER)] BRANCH_BODY:[STATEMENT\"z\", BREAK]}, "
       "CASE{HEADER:[PLACEHOLDER(CASE, HEADER)] BRANCH_BODY:[STATEMENT\"w\"]}]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(c.bytes), c.expected);
  }
}

Bytes chain_branch(Bytes condition, const char* body) {
  Bytes b = host().headed(KIND_ON_CONDITION_BRANCH);
  append(b, condition).end();
  return b.statement(body).end();
}

TEST_F(HostConversionTest, ConditionChainsBecomeNestedIfs) {
  Bytes two = host().headed(KIND_ON_CONDITION);
  append(two, chain_branch(host().statement("x"), "s1"));
  append(two, chain_branch(host().statement("y"), "s2")).end();
  append(two, chain_branch(host().placeholder(KIND_ON_CONDITION_BRANCH, ROLE_CONDITION), "o")).end();

  Bytes plain_otherwise = host().headed(KIND_ON_CONDITION);
  append(plain_otherwise, chain_branch(host().statement("x"), "s1")).end();
  plain_otherwise.statement("o").end();

  // Inside a while, so that the placeholder it leaves has a place.
  Bytes empty = host().headed(KIND_WHILE).statement("c").end().headed(KIND_ON_CONDITION);
  empty.placeholder(KIND_ON_CONDITION, ROLE_BRANCHES).end();
  append(empty, chain_branch(host().placeholder(KIND_ON_CONDITION_BRANCH, ROLE_CONDITION), "o"))
      .end()
      .end();

  Case cases[] = {
      {"two branches and an otherwise", two,
       "IF{CONDITION:[STATEMENT\"x\"] THEN:[STATEMENT\"s1\"] ELSE:["
       "IF{CONDITION:[STATEMENT\"y\"] THEN:[STATEMENT\"s2\"] ELSE:[STATEMENT\"o\"]}]}"},
      {"otherwise that is not a branch", plain_otherwise,
       "IF{CONDITION:[STATEMENT\"x\"] THEN:[STATEMENT\"s1\"] ELSE:[STATEMENT\"o\"]}"},
      {"chain without a branch", empty,
       "WHILE{CONDITION:[STATEMENT\"c\"] BODY:[PLACEHOLDER(WHILE, BODY)]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(c.bytes), c.expected);
  }
}

TEST_F(HostConversionTest, OldLayoutFilesConvertToo) {
  use_file("VR ", "2.0", 1);
  Bytes body = old_host().statement("a").end();
  Bytes b = old_host().headed(KIND_IF);
  b.segment_head("T", static_cast<std::uint32_t>(body.v.size()));
  append(b, body).end();
  b.statement("t").end().placeholder(KIND_IF, ROLE_ELSE).end();
  b.headed(KIND_BLOCK).u16(0).statement("/* t */").end().statement("b").end();
  EXPECT_EQ(convert(b), if_with("STATEMENT\"a\"") +
                            ", BLOCK{HEADER:[STATEMENT\" t \"] BODY:[STATEMENT\"b\"]}");
}

TEST_F(HostConversionTest, LongConditionsStayWithinTheTreeStringLimit) {
  std::string a(20000, 'a'), b(20000, 'b');
  Bytes bytes = host_if(host().element(KIND_AND).statement(a.c_str()).statement(b.c_str()).end());
  bytes.end();
  ByteSource source(bytes.v);
  load_ok = 1;
  Construct* list = read_construct_list(nullptr, source.stream, kHostReadFlags);
  ASSERT_EQ(load_ok, 1);
  const char* text = get_construct_text(get_child(list, ROLE_CONDITION));
  ASSERT_NE(text, nullptr);
  std::size_t n = std::strlen(text);
  EXPECT_LE(n, kTreeTextMaxLength);
  EXPECT_GE(n, kTreeTextMaxLength - 2);
  EXPECT_EQ(std::string(text + n - 3), "...");
  free_construct_list(nullptr, list);
}

TEST_F(HostConversionTest, DamagedHostStreamsFailWithoutLeaks) {
  Bytes deep = host().headed(KIND_IF);
  for (int i = 0; i < 1100; ++i) deep.element(KIND_NOT);
  deep.statement("x");
  for (int i = 0; i < 1100; ++i) deep.end();
  deep.end().statement("t").end().statement("e").end();

  Bytes selector = host().headed(KIND_ON_SELECTOR).statement("v").end();
  append(selector, selector_branch("1:", "s1"));
  Bytes truncated_selector = selector;  // ends inside the branch list
  Bytes truncated_chain = host().headed(KIND_ON_CONDITION);
  append(truncated_chain, chain_branch(host().statement("x"), "s1"));

  Case cases[] = {
      {"a kind that no condition holds", host_if(host().element(KIND_BREAK)), nullptr},
      {"condition list without its end byte",
       host().headed(KIND_IF).statement("x").u8(0x00), nullptr},
      {"truncated selector", truncated_selector, nullptr},
      {"conditions nested beyond any file", deep, nullptr},
      {"truncated condition chain", truncated_chain, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(c.bytes), "<failed>");
  }
}

// --- The text edits ---------------------------------------------------------------------------

TEST(HostConversionTexts, OuterParentheses) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"(a)", "a"},
      {"((a) &&\r\n(b))", "(a) &&\r\n(b)"},
      {"(a) && (b)", "(a) && (b)"},  // the first '(' closes before the end
      {"  (x)  \r\n", "  x  "},
      {"(a", "(a"},
      {"()", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    strip_outer_parentheses(&text[0]);
    EXPECT_STREQ(text.c_str(), c.out) << c.in;
  }
}

TEST(HostConversionTexts, TitleComment) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/* init */", " init "},
      {"\r\n /*x*/ \r\n", "\r\n x \r\n"},
      {"/**/", ""},
      {"/*/", "/*/"},
      {"a /* b */", "a /* b */"},
      {"/* a */ b", "/* a */ b"},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    strip_title_comment(&text[0]);
    EXPECT_STREQ(text.c_str(), c.out) << c.in;
  }
}

TEST(HostConversionTexts, LabelColon) {
  PoolBalance balance;
  struct {
    const char* in;
    const char* out;  // null: the label became a placeholder
  } cases[] = {
      {"1:", "1"},
      {"a ? b : c", "a ? b : c"},
      {"x ? y : z:", "x ? y : z"},
      {"A::B:", "A::B"},
      {"'a':", "'a'"},
      {"'\\'':", "'\\''"},
      {"\"x:y\"", "\"x:y\""},
      {"\"open:", "\"open:"},          // unfinished literal: left as it is
      {"y: // c:", "y // c:"},
      {"/* x: */ 2", "/* x: */ 2"},
      {"/* open: 2", "/* open: 2"},   // unfinished comment
      {":", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    Construct* label = statement(c.in);
    strip_label_colon(label, KIND_CASE, ROLE_HEADER);
    if (c.out) {
      EXPECT_EQ(label->kind, KIND_STATEMENT);
      EXPECT_STREQ(get_construct_text(label), c.out);
    } else {
      EXPECT_EQ(describe(label), "PLACEHOLDER(CASE, HEADER)");
    }
    free_construct_list(nullptr, label);
  }
}

}  // namespace
}  // namespace zent
