// Tests of the column fits measured with a list box's own font.
#include "core/platform/text_fit_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zent {
namespace {

// The control id by which the fits find the list box in its parent. No control has the next id,
// which the missing-control test relies on.
constexpr int kList = 161;

class TextFitWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 600, 200, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    list_ = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE, 0, 0, 600, 200, parent_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kList)),
                            GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(list_, nullptr);
    // Far wider than the font a fresh DC of the list holds.
    font_ = CreateFontA(-40, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    ASSERT_NE(font_, nullptr);
    // The list box only borrows the font, so the fixture must keep it alive as long as the window.
    // A DC from GetDC does not come with this font selected, and the code under test has to allow
    // for that.
    SendMessageA(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    measure_dc_ = CreateCompatibleDC(nullptr);
    old_font_ = SelectObject(measure_dc_, font_);
  }
  // This also runs after a failed assertion in SetUp, hence the check of each handle. The font
  // goes last, once neither the DC nor the list uses it; destroying the parent destroys the list
  // too.
  void TearDown() override {
    if (measure_dc_) {
      SelectObject(measure_dc_, old_font_);
      DeleteDC(measure_dc_);
    }
    if (parent_) DestroyWindow(parent_);
    if (font_) DeleteObject(font_);
  }

  // Width of a text in the list's font, measured apart from the code under test.
  int list_font_width(const std::string& text) const {
    SIZE size{};
    GetTextExtentPoint32A(measure_dc_, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  // Width of a text in a DC of the list as GetDC gives it.
  int default_dc_width(const std::string& text) const {
    HDC dc = GetDC(list_);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    ReleaseDC(list_, dc);
    return size.cx;
  }

  HWND parent_ = nullptr;
  HWND list_ = nullptr;
  HFONT font_ = nullptr;
  HDC measure_dc_ = nullptr;
  HGDIOBJ old_font_ = nullptr;
};

TEST_F(TextFitWinTest, TextIsShortenedToTheListFontNotTheDefaultFont) {
  const std::string kind = "Subroutine";
  // One pixel less than the word needs in the list's font forces a cut. The next check makes sure
  // that measuring with the default font would give no cut, so a wrong font shows up.
  const int width = list_font_width(kind) - 1;
  ASSERT_LE(default_dc_width(kind), width) << "the default font must take the text whole";

  char out[50];
  fit_text_with_ellipsis(parent_, kList, kind.c_str(), width, out, sizeof out);
  const std::string fitted = out;
  ASSERT_GE(fitted.size(), 4u) << fitted;
  EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
  const std::string kept = fitted.substr(0, fitted.size() - 3);
  EXPECT_EQ(kind.compare(0, kept.size(), kept), 0) << fitted;
  EXPECT_LE(list_font_width(fitted), width);
  // Together with the check above, this pins the result to the longest prefix that fits.
  EXPECT_GT(list_font_width(kind.substr(0, kept.size() + 1) + "..."), width)
      << "one more character would have fitted: " << fitted;
}

TEST_F(TextFitWinTest, PathDropsTheComponentsTheListFontHasNoRoomFor) {
  const std::string path = R"(C:\dir1\dir2\file.c)";
  char out[260];
  // The room is exactly the width of the expected text, so a fit that demanded a spare pixel would
  // drop dir2 as well.
  fit_path_with_ellipsis(parent_, kList, path.c_str(), list_font_width(R"(C:...\dir2\file.c)"),
                         out, sizeof out);
  EXPECT_STREQ(out, R"(C:...\dir2\file.c)");
  fit_path_with_ellipsis(parent_, kList, path.c_str(), list_font_width(path), out, sizeof out);
  EXPECT_EQ(out, path);
}

// The room of 1000 pixels is ample, so the empty text can only come from the control that is not
// found, first by its id and then for want of a parent.
TEST_F(TextFitWinTest, MissingControlGivesTheEmptyText) {
  char out[16] = "old";
  fit_text_with_ellipsis(parent_, kList + 1, "Subroutine", 1000, out, sizeof out);
  EXPECT_STREQ(out, "");
  std::strcpy(out, "old");
  fit_path_with_ellipsis(nullptr, kList, R"(C:\file.c)", 1000, out, sizeof out);
  EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace zent
