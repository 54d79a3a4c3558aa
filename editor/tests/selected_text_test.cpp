// The text a diagram window offers to look up: words around a position, the selection or
// caret word of the selected construct, a selected construct's keyword, and the bounded copy.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/model/pool.h"
#include "core/platform/helpers.h"
#include "editor/selected_text.h"
#include "editor/tests/navigation_test_trees.h"

namespace zent {
namespace {

using namespace test;

std::string word_or_none(const char* text, int position) {
  std::size_t length = 0;
  const char* word = word_at(text, position, &length);
  return word ? std::string(word, length) : "<none>";
}

TEST(WordTest, TheWordAroundAPosition) {
  struct Case {
    const char* text;
    int position;
    const char* word;
  } cases[] = {
      {"count + 1", 5, "count"},        // right after the word
      {"count + 1", 0, "count"},        // right before it
      {"count + 1", 2, "count"},
      {"count + 1", 6, "<none>"},       // on the operator
      {"count + 1", 9, "1"},
      {"x = __init__;", 7, "init"},     // inside an identifier with underscores around
      {"x = __init__;", 10, "init"},    // between init and its trailing underscores
      {"x = __init__;", 5, "<none>"},   // between the leading underscores
      {"a_b", 1, "a_b"},                // inner underscores stay
      {"", 0, "<none>"},
      {"___", 1, "<none>"},             // only underscores: no word
      {"caf\xE9 au lait", 2, "caf\xE9"},  // a letter of the code page
      {"line one\r\nline two", 10, "line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.position);
    EXPECT_EQ(word_or_none(c.text, c.position), c.word);
  }
}

TEST(WordTest, PositionsOutsideTheTextAreClampedToIt) {
  struct Case {
    int position;
    int start, end;
    const char* word;
  } cases[] = {
      {-5, 0, 5, "count"},   // before the text: its start
      {40, 6, 9, "one"},     // beyond it: its end
      {9, 6, 9, "one"},
      {1000000, 6, 9, "one"},
  };
  const char* text = "count one";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(word_start(text, c.position), c.start);
    EXPECT_EQ(word_end(text, c.position), c.end);
    EXPECT_EQ(word_or_none(text, c.position), c.word);
  }
  EXPECT_EQ(word_start(nullptr, 0), -1);
  EXPECT_EQ(word_end(nullptr, 3), -1);
  EXPECT_EQ(word_at(nullptr, 0, nullptr), nullptr);
}

TEST(WordTest, BreaksFollowTheAlphanumericTest) {
  struct Case {
    char c;
    bool identifier_break, word_break;
  } cases[] = {
      {'a', false, false}, {'Z', false, false}, {'7', false, false}, {'_', false, true},
      {' ', true, true},   {'(', true, true},   {'\0', true, true},  {'\xE9', false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
    EXPECT_EQ(is_identifier_break(c.c), c.identifier_break);
    EXPECT_EQ(is_word_break(c.c), c.word_break);
  }
  // The system's test decides where it is installed; null puts the default back.
  set_alphanumeric_test([](unsigned char c) { return c == 'x'; });
  EXPECT_TRUE(is_word_break('a'));
  EXPECT_FALSE(is_word_break('x'));
  EXPECT_EQ(word_or_none("axxa", 2), "xx");
  set_alphanumeric_test(nullptr);
  EXPECT_EQ(word_or_none("axxa", 2), "axxa");
}

// A window's record over a small tree: a statement with text, an if, a for and a switch.
class SelectedTextTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(buffers.ok());
    assignment = statement("total = count + 1");
    other = statement("second line\r\nwith words");
    iff = node(KIND_IF);
    loop = node(KIND_FOR);
    sw = node(KIND_SWITCH);
    top = segment("main", list({assignment, other, iff, loop, sw}));
    ASSERT_TRUE(top);
    owner = std::make_unique<TreeOwner>(top);
    view.shown_segment = top;
    view.caret = view.anchor = kNoTextPosition;
  }
  void TearDown() override {
    set_inplace_selection_hook(nullptr);
    owner.reset();
  }

  void select(Construct* first, Construct* last, TextPosition anchor, TextPosition caret) {
    view.selection_first = first;
    view.selection_last = last;
    view.anchor = anchor;
    view.caret = caret;
  }
  std::string found(int mode) {
    std::size_t length = 0;
    const char* text = find_selected_text(&view, &length, mode);
    return text ? std::string(text, length) : "<none>";
  }
  std::string copied(std::uint16_t maximum, int mode) {
    char* text = copy_selected_text(&view, maximum, mode);
    std::string result = text ? text : "<none>";
    free_block(text);
    return result;
  }

  EditorBuffers buffers;
  Construct *assignment = nullptr, *other = nullptr, *iff = nullptr, *loop = nullptr,
            *sw = nullptr, *top = nullptr;
  std::unique_ptr<TreeOwner> owner;
  ViewWindow view{};
};

TEST_F(SelectedTextTest, TextSelectionOrCaretWordOrKeyword) {
  struct Case {
    const char* what;
    Construct* SelectedTextTest::*first;
    Construct* SelectedTextTest::*last;
    TextPosition anchor, caret;
    const char* mode0;
    const char* mode1;
  } cases[] = {
      {"caret right after count", &SelectedTextTest::assignment, &SelectedTextTest::assignment,
       {13, 0}, {13, 0}, "count", "count"},
      {"a selection, either direction", &SelectedTextTest::assignment,
       &SelectedTextTest::assignment, {14, 0}, {5, 0}, " = count ", " = count "},
      {"caret on the second line", &SelectedTextTest::other, &SelectedTextTest::other, {6, 1},
       {6, 1}, "words", "words"},
      {"caret on a blank: nothing", &SelectedTextTest::assignment, &SelectedTextTest::assignment,
       {7, 0}, {7, 0}, "<none>", "<none>"},
      {"a selected if without caret", &SelectedTextTest::iff, &SelectedTextTest::iff,
       kNoTextPosition, kNoTextPosition, "<none>", "if"},
      {"a for", &SelectedTextTest::loop, &SelectedTextTest::loop, kNoTextPosition,
       kNoTextPosition, "<none>", "for"},
      {"a switch", &SelectedTextTest::sw, &SelectedTextTest::sw, kNoTextPosition,
       kNoTextPosition, "<none>", "switch"},
      {"a range of two: no keyword", &SelectedTextTest::iff, &SelectedTextTest::loop,
       kNoTextPosition, kNoTextPosition, "<none>", "<none>"},
      {"a statement without caret", &SelectedTextTest::assignment, &SelectedTextTest::assignment,
       kNoTextPosition, kNoTextPosition, "<none>", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select(this->*c.first, this->*c.last, c.anchor, c.caret);
    EXPECT_EQ(found(SELECTED_TEXT_ONLY), c.mode0);
    EXPECT_EQ(found(SELECTED_TEXT_OR_KEYWORD), c.mode1);
  }
  select(nullptr, nullptr, kNoTextPosition, kNoTextPosition);
  EXPECT_EQ(found(SELECTED_TEXT_OR_KEYWORD), "<none>");
  EXPECT_EQ(find_selected_text(nullptr, nullptr, SELECTED_TEXT_OR_KEYWORD), nullptr);
}

TEST_F(SelectedTextTest, TheSearchHitsConstructHoldsTheCaret) {
  // The selection is the if; the text position belongs to the construct of the search hit.
  select(iff, iff, {8, 0}, {8, 0});
  view.search_hit = assignment;
  EXPECT_EQ(found(SELECTED_TEXT_OR_KEYWORD), "count");
  view.search_hit = nullptr;
  EXPECT_EQ(found(SELECTED_TEXT_OR_KEYWORD), "if");
}

TEST_F(SelectedTextTest, CopiesAtMostOneLessThanTheMaximum) {
  select(assignment, assignment, {0, 0}, {17, 0});  // the whole text, 17 characters
  struct Case {
    std::uint16_t maximum;
    const char* text;
  } cases[] = {
      {0xFFFF, "total = count + 1"}, {18, "total = count + 1"}, {17, "total = count + "},
      {6, "total"},                  {2, "t"},                  {1, ""},
      {0, "<none>"},  // nothing at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maximum);
    EXPECT_EQ(copied(c.maximum, SELECTED_TEXT_ONLY), c.text);
  }
  select(iff, iff, kNoTextPosition, kNoTextPosition);
  EXPECT_EQ(copied(100, SELECTED_TEXT_OR_KEYWORD), "if");
  EXPECT_EQ(copied(100, SELECTED_TEXT_ONLY), "<none>");
}

TEST_F(SelectedTextTest, AnInplaceEditGivesItsOwnSelection) {
  // The hook stands for the field: "  foo  " with the middle selected, a field with nothing
  // found, and a window that hosts no edit.
  static int answer;
  static char* given;
  answer = 1;
  set_inplace_selection_hook([](const ViewWindow*, char** text, std::size_t* start,
                                std::size_t* length) {
    if (answer < 0) return -1;
    *text = given = pool_strdup(" foo ");
    *start = 1;
    *length = 3;
    return answer;
  });
  select(assignment, assignment, {13, 0}, {13, 0});
  // The field's copy is given back every time.
  EXPECT_EQ(copied(0xFFFF, SELECTED_TEXT_OR_KEYWORD), "foo");
  EXPECT_EQ(pool_chunk_of(given), nullptr);
  EXPECT_EQ(copied(3, SELECTED_TEXT_OR_KEYWORD), "fo");
  EXPECT_EQ(pool_chunk_of(given), nullptr);
  given = nullptr;
  EXPECT_EQ(copied(0, SELECTED_TEXT_OR_KEYWORD), "<none>");
  EXPECT_EQ(given, nullptr);  // a maximum of 0 asks nothing of the field
  answer = 0;
  EXPECT_EQ(copied(0xFFFF, SELECTED_TEXT_OR_KEYWORD), "<none>");
  EXPECT_EQ(pool_chunk_of(given), nullptr);
  answer = -1;
  EXPECT_EQ(copied(0xFFFF, SELECTED_TEXT_OR_KEYWORD), "count");
}

TEST_F(SelectedTextTest, OutOfMemoryGivesNoText) {
  select(assignment, assignment, {13, 0}, {13, 0});
  set_out_of_memory();
  char* text = copy_selected_text(&view, 0xFFFF, SELECTED_TEXT_ONLY);
  clear_out_of_memory();
  EXPECT_EQ(text, nullptr);
  free_block(text);
}

}  // namespace
}  // namespace zent
