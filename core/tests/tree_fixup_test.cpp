// Fix-up of freshly read trees: back links, missing placeholders and normalised text lists.
#include "core/model/tree_fixup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/tests/tree_support.h"

namespace zent {
namespace {

using namespace zent::tree;

// Builds small trees by hand, clears their back links to imitate a reader, runs the fix-up and
// compares the printed form of the tree with the expected text. Most of the tests go through
// complete_loaded_tree, either for a whole tree or for one segment body read later; one test calls
// the placeholder and normalising steps directly. The out-of-memory state lives outside the
// fixture, so it is reset after each test, even one that an ASSERT ended early.
class TreeFixupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    pool_fail_after(-1);
    clear_out_of_memory();
  }
  PoolBalance balance_;
};

// Spells a placeholder the way describe prints it, for example PLACEHOLDER(IF, THEN), so the
// expected texts name the owning kind and the role.
std::string ph(const char* owner, const char* role) {
  return std::string("PLACEHOLDER(") + owner + ", " + role + ")";
}

// The readers leave every back link unset: so do the trees of these tests.
void clear_back_links(Construct* list) {
  // The loop covers the siblings and the recursion the levels below, so passing the head of a list
  // is enough to clear everything under it.
  for (Construct* e = list; e; e = e->next) {
    e->back = nullptr;
    for_each_child_list(0, e, [](Construct* child) {
      clear_back_links(child);
      return 1;
    });
  }
}

// Puts the body into a segment with no construct around it. Statements directly in such a body
// keep their form, which lets the cases tell a plain body from a header or condition.
Construct* top(Construct* body) { return segment(1, statement("top"), body); }

TEST_F(TreeFixupTest, CompletionRepairsWhatReadingLeaves) {
  // The builders are plain function pointers, so the lambdas may not capture anything. Each tree
  // is made only when its case runs and goes straight into its Owned.
  struct Case {
    const char* what;
    Construct* (*build)();
    std::string after;
  };
  // Opens the segment that top() builds but does not close it, so each expected text has to end
  // with the matching "]}".
  const std::string top_title = "SEGMENT#1{HEADER:[STATEMENT\"top\"] BODY:[";
  // At a header or condition, neighbouring texts are joined with one line end: "a\r\n", "b", a
  // placeholder and "c" become "a\r\nb\r\nc". The operands of a logical construct stay apart, and
  // AND and OR are filled up to two, so an empty OR gets two placeholders. A statement without
  // text turns into a placeholder at a condition, gives way to the texts after it at a header, and
  // stays as it is in a body.
  const std::vector<Case> cases = {
      {"and with a single operand",
       [] { return top(make(KIND_IF, {make(KIND_AND, {statement("a")}), statement("t"), statement("e")})); },
       top_title + "IF{CONDITION:[AND{CONDITION:[STATEMENT\"a\", " + ph("AND", "CONDITION") +
           "]}] THEN:[STATEMENT\"t\"] ELSE:[STATEMENT\"e\"]}]}"},
      {"empty or",
       [] { return top(make(KIND_WHILE, {make(KIND_OR), statement("b")})); },
       top_title + "WHILE{CONDITION:[OR{CONDITION:[" + ph("OR", "CONDITION") + ", " +
           ph("OR", "CONDITION") + "]}] BODY:[STATEMENT\"b\"]}]}"},
      {"two operands are not joined",
       [] { return top(make(KIND_WHILE, {make(KIND_XOR, {chain({statement("a"), statement("b")})}), statement("b")})); },
       top_title + "WHILE{CONDITION:[XOR{CONDITION:[STATEMENT\"a\", STATEMENT\"b\"]}] BODY:[STATEMENT\"b\"]}]}"},
      {"two statements at a header",
       [] { return top(make(KIND_FOR, {chain({statement("i = 0;"), statement("i < n; ++i")}), statement("x")})); },
       top_title + "FOR{HEADER:[STATEMENT\"i = 0;\r\ni < n; ++i\"] BODY:[STATEMENT\"x\"]}]}"},
      {"no second line end after one",
       [] { return top(make(KIND_RETURN, {chain({statement("a\r\n"), statement("b"), placeholder(KIND_RETURN, ROLE_HEADER), statement("c")})})); },
       top_title + "RETURN{HEADER:[STATEMENT\"a\r\nb\r\nc\"]}]}"},
      {"statement without text at a condition",
       [] { return top(make(KIND_IF, {statement(nullptr), statement("t"), statement("e")})); },
       top_title + "IF{CONDITION:[" + ph("IF", "CONDITION") + "] THEN:[STATEMENT\"t\"] ELSE:[STATEMENT\"e\"]}]}"},
      {"empty statement at a header takes the following texts",
       [] { return top(make(KIND_SWITCH, {chain({statement(nullptr), statement("x"), statement("y")}), make(KIND_DEFAULT, {statement("d")})})); },
       top_title + "SWITCH{HEADER:[STATEMENT\"x\r\ny\"] BRANCHES:[DEFAULT{BRANCH_BODY:[STATEMENT\"d\"]}]}]}"},
      {"empty statement in a body stays",
       [] { return top(chain({statement(nullptr), statement("")})); },
       top_title + "STATEMENT, STATEMENT\"\"]}"},
      {"empty lists get placeholders",
       [] { return top(chain({make(KIND_IF), make(KIND_FUNCTION), make(KIND_SWITCH)})); },
       top_title + "IF{CONDITION:[" + ph("IF", "CONDITION") + "] THEN:[" + ph("IF", "THEN") +
           "] ELSE:[" + ph("IF", "ELSE") + "]}, FUNCTION{HEADER:[" + ph("FUNCTION", "HEADER") +
           "] BODY:[" + ph("FUNCTION", "BODY") + "]}, SWITCH{HEADER:[" + ph("SWITCH", "HEADER") +
           "] BRANCHES:[CASE{HEADER:[" + ph("CASE", "HEADER") + "] BRANCH_BODY:[BREAK]}, CASE{HEADER:[" +
           ph("CASE", "HEADER") + "] BRANCH_BODY:[BREAK]}, DEFAULT{BRANCH_BODY:[BREAK]}]}]}"},
      {"empty segment body stays empty",
       [] { return top(segment(1, statement("s"), nullptr)); },
       top_title + "SEGMENT#1{HEADER:[STATEMENT\"s\"] BODY:[]}]}"},
      {"empty segment body inside a condition",
       [] { return top(make(KIND_IF, {segment(1, statement("s"), nullptr), statement("t"), statement("e")})); },
       top_title + "IF{CONDITION:[SEGMENT#1{HEADER:[STATEMENT\"s\"] BODY:[" + ph("IF", "CONDITION") +
           "]}] THEN:[STATEMENT\"t\"] ELSE:[STATEMENT\"e\"]}]}"},
      {"empty segment title",
       [] { return top(segment(1, nullptr, statement("b"))); },
       top_title + "SEGMENT#1{HEADER:[" + ph("SEGMENT", "HEADER") + "] BODY:[STATEMENT\"b\"]}]}"},
      {"placeholders learn their place through segment bodies",
       [] {
         // Both placeholders start with a wrong owner and role. The first sits in a segment body
         // inside the condition, so it takes the place of the segment, WHILE and CONDITION, and
         // not SEGMENT and BODY.
         return top(make(KIND_WHILE, {segment(1, statement("s"), placeholder(KIND_BLOCK, ROLE_BODY)),
                                      placeholder(KIND_NONE, ROLE_THEN)}));
       },
       top_title + "WHILE{CONDITION:[SEGMENT#1{HEADER:[STATEMENT\"s\"] BODY:[" + ph("WHILE", "CONDITION") +
           "]}] BODY:[" + ph("WHILE", "BODY") + "]}]}"},
      {"a body on file is not touched",
       [] { return top(segment(1, statement("s"), nullptr, SEGMENT_BODY_ON_FILE)); },
       top_title + "SEGMENT#1{HEADER:[STATEMENT\"s\"] BODY:<on file>}]}"},
      {"a structured element ends a join and is kept",
       [] { return top(make(KIND_IF, {chain({statement("a"), statement("b"), make(KIND_NOT, {statement("c")}), statement("d")}), statement("t"), statement("e")})); },
       top_title + "IF{CONDITION:[STATEMENT\"a\r\nb\", NOT{CONDITION:[STATEMENT\"c\"]}, STATEMENT\"d\"] "
           "THEN:[STATEMENT\"t\"] ELSE:[STATEMENT\"e\"]}]}"},
  };
  for (const Case& c : cases) {
    Owned tree(c.build());
    clear_back_links(tree.root);
    // With no segment given, the list is completed as a root of its own.
    Construct* result = complete_loaded_tree(nullptr, nullptr, tree.root);
    // The root must remain the same construct, because the tree is still held and checked through
    // tree.root.
    EXPECT_EQ(result, tree.root) << c.what;
    EXPECT_EQ(describe(tree.root), c.after) << c.what;
    EXPECT_EQ(back_links_consistent(tree.root, nullptr), 1) << c.what;
  }
}

TEST_F(TreeFixupTest, AReadBodyIsInstalledIntoItsSegment) {
  // A body read on demand: the segment is still on file while the body is completed.
  Owned tree(top(make(KIND_IF, {segment(1, statement("s"), nullptr, SEGMENT_BODY_ON_FILE),
                                 statement("t"), statement("e")})));
  // This segment is itself an element of the IF condition, which decides what its body may hold.
  Construct* inner = get_child(segment_body(tree.root), ROLE_CONDITION);
  Construct* body = chain({statement(nullptr), make(KIND_WHILE)});
  // The body is not attached to the tree yet, so its links are cleared separately.
  clear_back_links(body);
  // Passing the segment makes the completion hang the body into it; the test never assigns it
  // itself.
  Construct* result = complete_loaded_tree(nullptr, inner, body);
  // The segment counts as loaded only from here on, after its body is complete.
  set_segment_flags(inner, SEGMENT_BODY_LOADED);
  EXPECT_EQ(result, body);
  EXPECT_EQ(segment_body(inner), body);
  // The statement without text became a placeholder for the IF condition, the place of the
  // enclosing segment, while the WHILE got placeholders of its own for both lists.
  EXPECT_EQ(describe(segment_body(inner)),
            ph("IF", "CONDITION") + ", WHILE{CONDITION:[" + ph("WHILE", "CONDITION") +
                "] BODY:[" + ph("WHILE", "BODY") + "]}");
  EXPECT_EQ(back_links_consistent(tree.root, nullptr), 1);
}

TEST_F(TreeFixupTest, AnEmptyBodyReadInsideAConditionGetsItsPlaceholder) {
  Owned tree(top(make(KIND_WHILE, {segment(2, statement("s"), nullptr, SEGMENT_BODY_ON_FILE),
                                    statement("b")})));
  Construct* inner = get_child(segment_body(tree.root), ROLE_CONDITION);
  // A null body comes back as a new placeholder, so the caller has to use the returned pointer and
  // not the one it passed in.
  Construct* body = complete_loaded_tree(nullptr, inner, nullptr);
  set_segment_flags(inner, SEGMENT_BODY_LOADED);
  EXPECT_EQ(describe(body), ph("WHILE", "CONDITION"));
  EXPECT_EQ(segment_body(inner), body);
  EXPECT_EQ(back_links_consistent(tree.root, nullptr), 1);
}

// Texts longer than one construct may hold are never cut: the join stops where the next text
// would not fit and the rest stays in statements of its own.
TEST_F(TreeFixupTest, JoinedTextsStayWithinTheLimit) {
  const std::size_t limit = kMaxTreeTextLength;
  // The two characters of the line end count towards the limit: limit - 102 plus 2 plus 100 fits
  // exactly, and 101 in place of 100 is one too many. In the split case 20000 + 2 + 9000 makes
  // 29002; the next 20000 would not fit, so it starts a new run and takes the 5000 with it.
  struct Case {
    const char* what;
    std::vector<std::size_t> lengths;        // the statements read at the header
    std::vector<std::size_t> joined_lengths; // the statements after completion
  };
  const Case cases[] = {
      {"all fit", {10000, 10000, 9984}, {10000 + 2 + 10000 + 2 + 9984}},
      {"exactly the limit", {limit - 2 - 100, 100}, {limit}},
      {"one over", {limit - 2 - 100, 101}, {limit - 2 - 100, 101}},
      {"splits into runs", {20000, 9000, 20000, 5000}, {20000 + 2 + 9000, 20000 + 2 + 5000}},
      {"an overlong text is kept whole", {limit + 50, 10}, {limit + 50, 10}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    Construct* header = nullptr;
    Construct* last = nullptr;
    for (std::size_t i = 0; i < c.lengths.size(); ++i) {
      // Each text repeats a letter of its own, so a lost, cut or swapped text shows up in the
      // comparison below.
      texts.push_back(std::string(c.lengths[i], static_cast<char>('a' + i)));
      Construct* s = statement(texts.back().c_str());
      if (last) {
        last->next = s;
      } else {
        header = s;
      }
      last = s;
    }
    Owned tree(top(make(KIND_FOR, {header, statement("x")})));
    clear_back_links(tree.root);
    complete_loaded_tree(nullptr, nullptr, tree.root);
    // The only element of the top body is the FOR, whose header holds the statements under test.
    Construct* loop = segment_body(tree.root);
    std::vector<std::size_t> lengths;
    std::string all;
    for (Construct* e = get_child(loop, ROLE_HEADER); e; e = e->next) {
      // Stops at anything but a statement, so a placeholder left in the header is reported before
      // its text is asked for.
      ASSERT_EQ(e->kind, KIND_STATEMENT) << c.what;
      std::string text = get_construct_text(e);
      lengths.push_back(text.size());
      all += text;
    }
    EXPECT_EQ(lengths, c.joined_lengths) << c.what;
    // Nothing of any text is lost: only line ends were put between them.
    std::string expected;
    for (const std::string& t : texts) expected += t;
    std::string without_line_ends;
    // The texts consist of letters only, so any line end found here was put in by a join.
    for (char ch : all)
      if (ch != '\r' && ch != '\n') without_line_ends += ch;
    EXPECT_EQ(without_line_ends, expected) << c.what;
    EXPECT_EQ(back_links_consistent(tree.root, nullptr), 1) << c.what;
  }
}

TEST_F(TreeFixupTest, AddMissingPlaceholdersLeavesTheRootListAlone) {
  Owned tree(chain({make(KIND_BLOCK), statement(nullptr)}));
  clear_back_links(tree.root);
  // The steps are called one by one here, so the links cleared above are set first, with null as
  // the parent of the root list.
  set_back_links(tree.root, nullptr);
  EXPECT_EQ(add_missing_placeholders(tree.root, tree.root, nullptr, 0), tree.root);
  // The lists inside the BLOCK are filled, but the root statement without text does not become a
  // placeholder.
  EXPECT_EQ(describe(tree.root), "BLOCK{HEADER:[" + ph("BLOCK", "HEADER") + "] BODY:[" +
                                     ph("BLOCK", "BODY") + "]}, STATEMENT");
  // Normalising keeps a statement of the root list: it has no text place.
  EXPECT_EQ(normalize_loaded_list(tree.root, tree.root), tree.root);
  // The same text as before normalising, so that step changed nothing here.
  EXPECT_EQ(describe(tree.root), "BLOCK{HEADER:[" + ph("BLOCK", "HEADER") + "] BODY:[" +
                                     ph("BLOCK", "BODY") + "]}, STATEMENT");
}

TEST_F(TreeFixupTest, OutOfMemoryKeepsWhatWasRead) {
  Owned tree(top(make(KIND_FOR, {chain({statement("a"), statement("b")}), statement("x")})));
  clear_back_links(tree.root);
  // Set only after the tree is built, so that the completion alone runs under it.
  set_out_of_memory();
  complete_loaded_tree(nullptr, nullptr, tree.root);
  clear_out_of_memory();
  // Back links are set; the join could not be made, so both texts are still there.
  EXPECT_EQ(describe(tree.root),
            "SEGMENT#1{HEADER:[STATEMENT\"top\"] BODY:[FOR{HEADER:[STATEMENT\"a\", STATEMENT\"b\"] "
            "BODY:[STATEMENT\"x\"]}]}");
  EXPECT_EQ(back_links_consistent(tree.root, nullptr), 1);
}

}  // namespace
}  // namespace zent
