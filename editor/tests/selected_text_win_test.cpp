// The selected text of a real multi-line edit control: whether a position lies in a word of
// its line, the selection or the caret's word, and the system's letters.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "editor/selected_text_win.h"

namespace zent {
namespace {

class SelectedTextWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL |
                           ES_AUTOVSCROLL, 0, 0, 380, 120, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    install_selected_text_platform();
  }
  void TearDown() override {
    set_alphanumeric_test(nullptr);
    set_inplace_selection_hook(nullptr);
    DestroyWindow(parent);
  }
  void set_text(const char* text) { SetWindowTextA(edit, text); }
  void select(int from, int to) { SendMessageA(edit, EM_SETSEL, from, to); }

  HWND parent = nullptr;
  HWND edit = nullptr;
};

TEST_F(SelectedTextWinTest, APositionInAWordOfItsLine) {
  // Line 0 "count + 1" (0-8), line 1 "x" (11), line 2 empty (14), line 3 "__init__" (16-23).
  set_text("count + 1\r\nx\r\n\r\n__init__");
  struct Case {
    int position;
    bool in_word;
  } cases[] = {
      {0, true},   {3, true},   {5, true},    // both ends of a word count
      {6, false},  {7, false},                // around the operator
      {8, true},   {9, true},                 // the 1 and right after it
      {11, true},  {12, true},                // a line of one character
      {14, false},                            // an empty line
      {16, false}, {17, false},               // before init, among the underscores
      {18, true},  {22, true},                // init and right after it
      {23, false}, {24, false},               // among the trailing underscores, at the end
      {-1, false}, {500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(is_in_word_at(edit, c.position), c.in_word);
  }
  EXPECT_FALSE(is_in_word_at(nullptr, 0));
}

TEST_F(SelectedTextWinTest, TheSelectionOrTheCaretsWord) {
  const char* text = " foo bar ";
  set_text(text);
  struct Case {
    int from, to;
    const char* found;
  } cases[] = {
      {0, 5, " foo "},  {6, 2, "oo b"},   // either direction
      {2, 2, "foo"},    {6, 6, "bar"},    // the caret's word
      {0, 0, "<none>"}, {9, 9, "<none>"},  // on a blank, at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
    select(c.from, c.to);
    std::size_t length = 0;
    const char* found = edit_control_selection(edit, text, &length);
    EXPECT_EQ(found ? std::string(found, length) : "<none>", c.found);
    if (found) EXPECT_TRUE(found >= text && found + length <= text + 9);
  }
  // A text shorter than the control's keeps the answer within it.
  select(2, 9);
  std::size_t length = 0;
  const char* shorter = " fo";
  const char* found = edit_control_selection(edit, shorter, &length);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found, length), "o");
  EXPECT_EQ(edit_control_selection(edit, nullptr, &length), nullptr);
}

TEST_F(SelectedTextWinTest, WordsUseTheSystemsLetters) {
  // \xDF has no upper case, and the system calls it a letter all the same.
  ASSERT_TRUE(IsCharAlphaNumericA('\xDF'));
  set_text("gro\xDF" "e Zahl");
  EXPECT_TRUE(is_in_word_at(edit, 3));
  std::size_t length = 0;
  const char* word = word_at("gro\xDF" "e Zahl", 1, &length);
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(std::string(word, length), "gro\xDF" "e");
}

}  // namespace
}  // namespace zent
