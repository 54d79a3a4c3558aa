// Tests of shortening texts and paths to a column's width, and of browsable words.
#include "core/platform/text_fit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace zent {
namespace {

// A column font where 'W' is three pixels wide and every other character one.
int narrow_font_width(const std::string& text) {
  int width = 0;
  for (char c : text) width += c == 'W' ? 3 : 1;
  return width;
}

// One row for both the path and the text tests. The width is in pixels of `narrow_font_width`, and
// an empty `expected` means that not even the shortest form had room.
struct FitCase {
  const char* text;
  int width;
  const char* expected;
};

class FitPathTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPathTest, KeepsTheHeadAndDropsLeadingComponents) {
  const FitCase& c = GetParam();
  EXPECT_EQ(fit_path(narrow_font_width, c.text, c.width), c.expected)
      << c.text << " in " << c.width;
}

// The first path is 19 pixels wide. At 18 the text C:...\dir2\file.c (17) fits, at 16 only
// C:...\file.c (12) does, and at 11 nothing is left. Dropping starts behind the head, which is the
// drive, the server, the root backslash or the first directory. The separator put after the
// ellipsis is a backslash even where the path uses slashes, while later separators stay as they
// were. A file name without directories has nothing to drop, so it gives the empty text when too
// wide.
INSTANTIATE_TEST_SUITE_P(
    Paths, FitPathTest,
    ::testing::Values(FitCase{R"(C:\dir1\dir2\file.c)", 19, R"(C:\dir1\dir2\file.c)"},
                      FitCase{R"(C:\dir1\dir2\file.c)", 18, R"(C:...\dir2\file.c)"},
                      FitCase{R"(C:\dir1\dir2\file.c)", 16, R"(C:...\file.c)"},
                      FitCase{R"(C:\dir1\dir2\file.c)", 12, R"(C:...\file.c)"},
                      FitCase{R"(C:\dir1\dir2\file.c)", 11, ""},
                      FitCase{R"(C:/dir1/dir2/file.c)", 18, R"(C:...\dir2/file.c)"},
                      FitCase{R"(C:dir1\file.c)", 12, R"(C:...\file.c)"},
                      FitCase{R"(\\server\share\dir\file)", 22, R"(\\server\...\dir\file)"},
                      FitCase{R"(\\server\share\dir\file)", 20, R"(\\server\...\file)"},
                      FitCase{R"(\\server\share\dir\file)", 16, ""},
                      FitCase{"//server/share/dir/file", 20, R"(//server/...\file)"},
                      FitCase{R"(\top\mid\low\file.c)", 17, R"(\...\low\file.c)"},
                      FitCase{R"(dir\a1\a2\file.c)", 15, R"(dir\...\file.c)"},
                      FitCase{R"(C:\WWW\file.c)", 14, R"(C:...\file.c)"},
                      FitCase{"verylongname.c", 10, ""},
                      FitCase{"", 0, ""},
                      FitCase{R"(C:\dir\file.c)", -1, ""}));

class FitTextTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTextTest, CutsBeforeTheEllipsisUntilItFits) {
  const FitCase& c = GetParam();
  EXPECT_EQ(fit_text(narrow_font_width, c.text, c.width), c.expected)
      << c.text << " in " << c.width;
}

// The ellipsis takes three pixels itself, so width 9 leaves six for "Subrou", width 3 leaves the
// dots alone and width 2 gives nothing. The W rows show that pixels are counted and not
// characters: "abWWc" is 9 wide, "abW..." needs 8, and at 7 the result falls back to "ab...",
// which is 5.
INSTANTIATE_TEST_SUITE_P(Texts, FitTextTest,
                         ::testing::Values(FitCase{"Subroutine", 10, "Subroutine"},
                                           FitCase{"Subroutine", 9, "Subrou..."},
                                           FitCase{"Subroutine", 4, "S..."},
                                           FitCase{"Subroutine", 3, "..."},
                                           FitCase{"Subroutine", 2, ""},
                                           FitCase{"abWWc", 8, "abW..."},
                                           FitCase{"abWWc", 7, "ab..."},
                                           FitCase{"", 0, ""},
                                           FitCase{"", -1, ""}));

// The width and the output size are separate limits. The path is first fitted to 18 pixels, and
// the result is then cut to four characters plus the terminator in a size of 5. With size 0 not
// even a terminator may be written, and a null output must be survived.
TEST(FitIntoBufferTest, ResultIsCutToTheOutputAndAlwaysTerminated) {
  char out[8];
  std::memset(out, 'x', sizeof out);
  fit_path_with_ellipsis(narrow_font_width, R"(C:\dir1\dir2\file.c)", 18, out, 5);
  EXPECT_STREQ(out, "C:..");
  EXPECT_EQ(out[5], 'x') << "wrote past the output's size";

  fit_text_with_ellipsis(narrow_font_width, "Subroutine", 100, out, sizeof out);
  EXPECT_STREQ(out, "Subrout");

  std::memset(out, 'x', sizeof out);
  fit_text_with_ellipsis(narrow_font_width, "Subroutine", 100, out, 0);
  EXPECT_EQ(out[0], 'x');
  fit_text_with_ellipsis(narrow_font_width, "Subroutine", 100, nullptr, 8);
}

// The measuring function throws in place of a real shortage, so the exception must be caught
// inside the fit. The buffer is set to "old" before each call, because an untouched buffer would
// otherwise pass as the empty text.
TEST(FitIntoBufferTest, NullTextOrNoMemoryGivesTheEmptyText) {
  const TextWidth out_of_memory = [](const std::string&) -> int { throw std::bad_alloc(); };
  char out[16];
  for (auto fit : {fit_text_with_ellipsis, fit_path_with_ellipsis}) {
    std::strcpy(out, "old");
    fit(narrow_font_width, nullptr, 10, out, sizeof out);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "old");
    fit(out_of_memory, R"(C:\dir\file.c)", 10, out, sizeof out);
    EXPECT_STREQ(out, "");
  }
}

struct WordCase {
  const char* text;
  bool browsable;
};

class BrowsableWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(BrowsableWordTest, LettersDigitsUnderscoreAndDotWithOneLetter) {
  const WordCase& c = GetParam();
  EXPECT_EQ(is_browsable_word(c.text), c.browsable) << (c.text ? c.text : "(null)");
}

// "_Z." passes and "_" fails because at least one letter is needed. The last literal is split
// since the hex escape would otherwise take "bc" as further digits.
INSTANTIATE_TEST_SUITE_P(Words, BrowsableWordTest,
                         ::testing::Values(WordCase{"abc_1", true}, WordCase{"Main.run", true},
                                           WordCase{"x9", true}, WordCase{"_Z.", true},
                                           WordCase{"9", false}, WordCase{"1.5", false},
                                           WordCase{"a*b", false}, WordCase{"a?b", false},
                                           WordCase{"_", false}, WordCase{"", false},
                                           WordCase{nullptr, false}, WordCase{"a b", false},
                                           WordCase{"a::b", false}, WordCase{"\xe4" "bc", false}));

// Both leading characters must be the same separator, and a doubled backslash after a drive does
// not count.
TEST(UncPathTest, TwoLeadingBackslashesOrTwoSlashes) {
  EXPECT_TRUE(is_unc_path(R"(\\server\share)"));
  EXPECT_TRUE(is_unc_path("//server/share"));
  EXPECT_FALSE(is_unc_path(R"(\/server)"));
  EXPECT_FALSE(is_unc_path(R"(\)"));
  EXPECT_FALSE(is_unc_path(R"(C:\\dir)"));
  EXPECT_FALSE(is_unc_path(nullptr));
}

}  // namespace
}  // namespace zent
