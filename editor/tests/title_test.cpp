// Window titles and menu texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "editor/segment_title.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/tests/view_support.h"
#include "editor/undo.h"

namespace zent {
namespace {

using test::make_segment;

// Each case builds a segment tree, numbers it and compares the formatted title. The outermost
// segment is labelled "Top" and a nested one by its number. The colon appears only with a title
// statement, and a title stops at its first line break. The long case is cut to 134 characters:
// "Segment 1:" takes 10, which leaves 124 of the 300 w's.
TEST(TitleTest, ViewTitleIsTheLabelAndTheTitlesFirstLine) {
  std::string long_title(300, 'w');
  struct Case {
    const char* title;  // null: no title statement
    bool nested;
    std::string expected;
  } cases[] = {
      {nullptr, false, "Top"},
      {"main part", false, "Top:main part"},
      {"first line\r\nsecond", true, "Segment 1:first line"},
      {long_title.c_str(), true, ("Segment 1:" + long_title).substr(0, 134)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Construct* seg = make_segment(c.title, new_statement("x;"));
    Construct* top = c.nested ? make_segment("outer", seg) : seg;
    // The number must be set before renumber_segment runs on the same tree. In the nested cases
    // the inner segment then reads "Segment 1".
    set_segment_number(top, 1);
    renumber_segment(top);
    char buffer[kTitleSize];
    // With no zero byte in the buffer beforehand, the comparison holds only if format_view_title
    // writes its own terminator.
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(std::string(format_view_title(seg, buffer)), c.expected);
    free_construct_list(nullptr, top);
  }
}

// The directory matches whatever its case and with or without a trailing backslash, but only as a
// whole path component, so C:\work is no prefix of C:\workshop\A.CPP. In the last case the 16
// characters before the path leave room for 118 of its characters, which cuts off the file name.
TEST(TitleTest, FrameTitleShowsThePathRelativeToTheOpenDirectory) {
  std::string deep = "C:\\work\\" + std::string(200, 'd') + "\\A.CPP";
  struct Case {
    const char* path;
    const char* directory;
    bool read_only;
    std::string expected;
  } cases[] = {
      {nullptr, "C:\\work", false, "Zentavir(JAV) - (Untitled)"},
      {"C:\\work\\src\\A.CPP", "c:\\WORK\\", false, "Zentavir(JAV) - src\\A.CPP"},
      {"C:\\workshop\\A.CPP", "C:\\work", false, "Zentavir(JAV) - C:\\workshop\\A.CPP"},
      {"D:\\B.CPP", "C:\\work", true, "Zentavir(JAV) - D:\\B.CPP (Read only)"},
      {deep.c_str(), "", false, ("Zentavir(JAV) - " + deep).substr(0, 134)},
  };
  for (const Case& c : cases) {
    char buffer[kTitleSize];
    EXPECT_EQ(std::string(format_frame_title(buffer, c.path, c.directory, c.read_only)),
              c.expected);
  }
}

// A doubled ampersand is dropped entirely rather than reduced to one, and a text that starts with
// the tab comes out empty.
TEST(TitleTest, MenuTextLosesItsAmpersandsAndItsKey) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"&Go to line...\tCtrl+G", "Go to line..."},
      {"Save &&as", "Save as"},
      {"", ""},
      {"\tF5", ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    // strip_menu_text takes a writable buffer, so the literal is copied first.
    std::strcpy(buffer, c.in);
    EXPECT_STREQ(strip_menu_text(buffer), c.out);
  }
}

TEST(TitleTest, PushedDownFunctionNamesItsSegment) {
  test::EditorBuffers buffers;
  ASSERT_TRUE(buffers.ok());
  Construct* function = create_construct(nullptr, FACTORY_FUNCTION);
  ASSERT_NE(function, nullptr);
  // Fetched before set_child replaces it, because the function no longer leads to the old header
  // afterwards and the test has to free it itself.
  Construct* header = get_child(function, ROLE_HEADER);
  ASSERT_NE(header, nullptr);
  Construct* named = new_statement("int count_lines(const char* text)");
  set_child(named, function, ROLE_HEADER);
  free_construct_list(nullptr, header);
  Construct* seg = make_segment("old title", function);
  EXPECT_TRUE(title_segment_from_content(nullptr, seg, false));
  Construct* title = get_child(seg, ROLE_HEADER);
  ASSERT_NE(title, nullptr);
  // Of the whole header only the identifier before the parenthesis becomes the title, without
  // return type or parameters.
  EXPECT_STREQ(get_construct_text(title), "count_lines");
  EXPECT_EQ(title->back, seg);

  // Two constructs in the body: nothing changes.
  Construct* two = make_segment("keep", link_list({new_statement("a;"), new_statement("b;")}));
  EXPECT_FALSE(title_segment_from_content(nullptr, two, false));
  EXPECT_STREQ(get_construct_text(get_child(two, ROLE_HEADER)), "keep");
  free_construct_list(nullptr, seg);
  free_construct_list(nullptr, two);
}

// Inside a command the new title is one of its steps: Undo brings the old title back and a
// second Undo puts the function's name there again.
TEST(TitleTest, TitleFromContentIsUndoneWithItsCommand) {
  test::EditWorld world;
  Construct* function = create_construct(nullptr, FACTORY_FUNCTION);
  ASSERT_NE(function, nullptr);
  Construct* header = get_child(function, ROLE_HEADER);
  Construct* named = new_statement("void report(int code)");
  set_child(named, function, ROLE_HEADER);
  free_construct_list(nullptr, header);
  Construct* inner = make_segment("old title", function);
  Construct* top = make_segment("top", inner);
  set_back_links(top, nullptr);
  world.show(top);
  // The snapshot comes after the back links are set and the tree is shown, so the command is the
  // only difference from the later ones.
  const std::string before = test::serialise_tree(top);

  ASSERT_NE(world.begin(2680), nullptr);
  ASSERT_TRUE(title_segment_from_content(nullptr, inner, true));
  // The group is closed before undo, so that the title change counts as one finished command.
  end_command_group(nullptr, world.view);
  EXPECT_STREQ(get_construct_text(get_child(inner, ROLE_HEADER)), "report");
  const std::string after = test::serialise_tree(top);
  EXPECT_EQ(test::check_tree(top), "");

  ASSERT_TRUE(world.undo());
  EXPECT_EQ(test::serialise_tree(top), before);
  // inner is still used after the undo, so this also relies on the segment itself staying in the
  // tree while its title is swapped.
  EXPECT_STREQ(get_construct_text(get_child(inner, ROLE_HEADER)), "old title");
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(test::serialise_tree(top), after);
  EXPECT_EQ(test::check_tree(top), "");
}

}  // namespace
}  // namespace zent
