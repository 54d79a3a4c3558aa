// Frame placement: the stored rectangle as read, its usable test, the cascade past other
// frames, the show command and what shut-down writes into a real settings file.
#include "app/frame_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/profile.h"

namespace zent {
namespace {

// The screen of the tests: 1280 x 1024, captions 18 high, the client area of a full-screen
// window 1280 x 1000.
ScreenMetrics screen(int caption = 18) {
  ScreenMetrics m;
  m.caption_height = caption;
  m.screen_width = 1280;
  m.screen_height = 1024;
  m.full_screen_width = 1280;
  m.full_screen_height = 1000;
  return m;
}

WindowRect shifted(const WindowRect& r, int d) {
  return WindowRect{r.left + d, r.top + d, r.right + d, r.bottom + d};
}

std::string show(const WindowRect& r) {
  std::ostringstream s;
  s << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  return s.str();
}

// The other frames of the program that stand on the screen, and every candidate asked about.
struct OtherFrames {
  std::vector<WindowRect> frames;
  std::vector<WindowRect> asked;

  static bool check(const WindowRect& rect, void* context) {
    auto* self = static_cast<OtherFrames*>(context);
    self->asked.push_back(rect);
    return std::find(self->frames.begin(), self->frames.end(), rect) != self->frames.end();
  }
  WindowRect place(const WindowRect& stored, const ScreenMetrics& m = screen()) {
    return cascade_placement(stored, m, check, this);
  }
};

TEST(FramePlacementTest, CoordinatesAreReadAsFourSignedNumbers) {
  struct Case {
    const char* text;
    bool readable;
    WindowRect rect;
  } cases[] = {
      {"10,20,300,400", true, {10, 20, 300, 400}},
      {"10 20 300 400", true, {10, 20, 300, 400}},
      {" 10 , 20,,300  400 ", true, {10, 20, 300, 400}},
      {"10,20", true, {10, 20, 0, 0}},  // missing numbers are 0
      {"-8,-8,1288,1008", true, {-8, -8, 1288, 1008}},
      {"+5,6,7,8", true, {5, 6, 7, 8}},
      {"", false, {}},
      {" , ", false, {}},
      {"abc", false, {}},
      {"10,20x,300,400", false, {}},
      {"1,2,3,4,5", false, {}},
      {"-,2,3,4", false, {}},
      {"99999999999999999999,0,100,100", false, {}},  // no screen position, no overflow
      {"-32768,0,32767,100", true, {-32768, 0, 32767, 100}},
      {"32768,0,100,100", false, {}},  // beyond 16 bits is not cut to another place
      {"0,-32769,100,100", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WindowRect r{-1, -1, -1, -1};
    EXPECT_EQ(parse_rect(c.text, RectSyntax::commas_or_blanks, &r), c.readable);
    EXPECT_EQ(show(r), show(c.readable ? c.rect : WindowRect{-1, -1, -1, -1}));
  }
  WindowRect r;
  EXPECT_FALSE(parse_rect(nullptr, RectSyntax::commas_or_blanks, &r));
}

TEST(FramePlacementTest, ARectangleIsUsableWhenAFrameFitsIntoTheScreen) {
  struct Case {
    const char* what;
    WindowRect rect;
    bool usable;
  } cases[] = {
      {"normal", {100, 80, 900, 700}, true},
      {"covering the screen", {-4, -4, 1284, 1028}, true},
      {"10 pixels wide", {100, 80, 110, 700}, false},
      {"exactly a caption wide and high", {100, 80, 118, 98}, true},
      {"less than a caption high", {100, 80, 900, 97}, false},
      {"above the screen", {100, -600, 900, 17}, false},
      {"left of the screen", {-800, 80, 17, 700}, false},
      {"its top below the screen's end", {100, 1007, 900, 1500}, false},
      {"its left right of the screen's end", {1263, 80, 1900, 700}, false},
      {"a caption into the screen", {1262, 1006, 1900, 1500}, true},
      {"upside down", {900, 700, 100, 80}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_usable_placement(c.rect, screen()), c.usable);
  }
}

TEST(FramePlacementTest, ANewFrameCascadesPastTheFramesOnItsRectangle) {
  const WindowRect r{100, 80, 900, 700};
  struct Case {
    const char* what;
    std::vector<int> frames_at;  // other frames, at these diagonal offsets from r
    int expected;                // where the new frame goes
  } cases[] = {
      {"first instance", {}, 0},
      {"second instance", {0}, 18},
      {"third instance", {0, 18}, 36},
      {"a gap is taken", {0, 36}, 18},
      {"a frame elsewhere changes nothing", {18}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OtherFrames others;
    for (int d : c.frames_at) others.frames.push_back(shifted(r, d));
    EXPECT_EQ(show(others.place(r)), show(shifted(r, c.expected)));
    EXPECT_EQ(show(others.asked.front()), show(r)) << "the stored rectangle is asked first";
  }
}

TEST(FramePlacementTest, AtTheScreensEdgeTheCascadeJumpsToTheTopLeftDiagonal) {
  // With captions 20 high the centre of r + 40 lies right of the full-screen area; the way
  // back up goes min(100, 60) / 20 = 3 steps beyond r.
  const ScreenMetrics m = screen(20);
  const WindowRect r{100, 60, 2400, 1900};
  {
    OtherFrames others;
    others.frames = {r, shifted(r, 20)};
    EXPECT_EQ(show(others.place(r, m)), show(shifted(r, -60)));
  }
  {
    OtherFrames others;
    others.frames = {r, shifted(r, 20), shifted(r, -60)};
    EXPECT_EQ(show(others.place(r, m)), show(shifted(r, -40)));
  }
  {
    // Every place of the diagonal is taken: the search ends when it is back at r.
    OtherFrames others;
    others.frames = {r, shifted(r, 20), shifted(r, -60), shifted(r, -40), shifted(r, -20)};
    EXPECT_EQ(show(others.place(r, m)), show(r));
    EXPECT_EQ(others.asked.size(), 5u);
  }
}

TEST(FramePlacementTest, TheJumpBackNeverGoesDownAndRight) {
  // A frame left of the screen's corner: a step count below 0 counts as 0, so the jump
  // comes back to the stored rectangle and the search ends there.
  const ScreenMetrics m = screen(20);
  const WindowRect r{-40, 100, 2600, 1950};
  OtherFrames others;
  others.frames = {r};
  EXPECT_EQ(show(others.place(r, m)), show(r));
  for (const WindowRect& asked : others.asked) EXPECT_LE(asked.left, r.left);
}

TEST(FramePlacementTest, AStoredCentreFarOffTheScreenEndsTheSearch) {
  // Every candidate right of r has its centre off screen, so the search would swing
  // between r - 5C and r - 4C for ever once frames stand on both.
  const ScreenMetrics m = screen(20);
  const WindowRect r{100, 100, 1000000, 1000000};
  ASSERT_TRUE(is_usable_placement(r, m));
  OtherFrames others;
  others.frames = {r, shifted(r, -100), shifted(r, -80)};
  const auto started = std::chrono::steady_clock::now();
  const WindowRect p = others.place(r, m);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_LE(others.asked.size(), 1280u / 20 + 5 + 2) << "bounded by the steps on the screen";
  EXPECT_TRUE(p == r || p == shifted(r, -100) || p == shifted(r, -80)) << show(p);
}

TEST(FramePlacementTest, NothingCascadesWithoutACaptionHeight) {
  OtherFrames others;
  const WindowRect r{100, 80, 900, 700};
  others.frames = {r};
  EXPECT_EQ(show(others.place(r, screen(0))), show(r));
}

// A private settings file in a fresh folder of the test's own.
class StoredPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = std::filesystem::temp_directory_path() / ("zent placement " + std::to_string(stamp));
    std::filesystem::create_directories(folder_);
    ini_ = (folder_ / "ZENT.INI").string();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  void write(const std::string& text) {
    std::ofstream(ini_, std::ios::binary) << text;
  }
  std::string bytes() const {
    std::ifstream in(ini_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string value(const char* key) const {
    char buffer[128] = "";
    profile_get_string("Settings", key, "(missing)", buffer, sizeof buffer, ini_.c_str());
    return buffer;
  }
  const char* ini() const { return ini_.c_str(); }

  std::filesystem::path folder_;
  std::string ini_;
};

TEST_F(StoredPlacementTest, OnlyTheExactWordMaximizedShowsMaximized) {
  struct Case {
    const char* settings;
    int show;
  } cases[] = {
      {"[Settings]\r\nWindowStyle=MAXIMIZED\r\n", kShowMaximized},
      {"[Settings]\r\nWindowStyle=maximized\r\n", kShowNormal},
      {"[Settings]\r\nWindowStyle=NORMAL\r\n", kShowNormal},
      {"[Settings]\r\nWindowStyle=\r\n", kShowNormal},
      {"[Settings]\r\n", kShowNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    write(c.settings);
    EXPECT_EQ(stored_show_command(ini()), c.show);
  }
}

TEST_F(StoredPlacementTest, StartUpPlacesAtTheStoredRectangleWhenItIsUsable) {
  const WindowRect r{100, 80, 900, 700};
  OtherFrames others;
  others.frames = {r};
  WindowRect p;

  write("[Settings]\r\nWindowCoordinates=100,80,900,700\r\nWindowStyle=NORMAL\r\n");
  ASSERT_TRUE(placement_at_start(ini(), screen(), OtherFrames::check, &others, &p));
  EXPECT_EQ(show(p), show(shifted(r, 18))) << "a normal frame cascades";

  write("[Settings]\r\nWindowCoordinates=100,80,900,700\r\nWindowStyle=MAXIMIZED\r\n");
  others.asked.clear();
  ASSERT_TRUE(placement_at_start(ini(), screen(), OtherFrames::check, &others, &p));
  EXPECT_EQ(show(p), show(r)) << "a maximized frame goes to the stored rectangle";
  EXPECT_TRUE(others.asked.empty());

  for (const char* unusable : {"[Settings]\r\nWindowCoordinates=100,80,110,700\r\n",
                               "[Settings]\r\nWindowCoordinates=\r\n", "[Settings]\r\n",
                               "[Settings]\r\nWindowCoordinates=left,top\r\n"}) {
    SCOPED_TRACE(unusable);
    write(unusable);
    p = WindowRect{1, 2, 3, 4};
    EXPECT_FALSE(placement_at_start(ini(), screen(), OtherFrames::check, &others, &p));
    EXPECT_EQ(show(p), "1,2,3,4") << "the frame stays where it was made";
  }
}

TEST_F(StoredPlacementTest, ShutDownWritesWhatTheFrameShows) {
  const std::string before =
      "[Settings]\r\nWindowCoordinates=100,80,900,700\r\nWindowStyle=NORMAL\r\n";
  write(before);
  EXPECT_EQ(write_window_placement(FrameShowState::minimized, {-32000, -32000, -31840, -31970},
                                   ini()),
            1);
  EXPECT_EQ(bytes(), before) << "closing minimized keeps the stored values";

  EXPECT_EQ(write_window_placement(FrameShowState::maximized, {-8, -8, 1288, 1008}, ini()), 1);
  EXPECT_EQ(value("WindowCoordinates"), "100,80,900,700") << "the last normal rectangle stays";
  EXPECT_EQ(value("WindowStyle"), "MAXIMIZED");
  EXPECT_EQ(stored_show_command(ini()), kShowMaximized);

  EXPECT_EQ(write_window_placement(FrameShowState::normal, {-5, 40, 700, 650}, ini()), 1);
  EXPECT_EQ(value("WindowCoordinates"), "-5,40,700,650");
  EXPECT_EQ(value("WindowStyle"), "NORMAL");
  WindowRect back;
  ASSERT_TRUE(read_stored_placement(ini(), &back));
  EXPECT_EQ(show(back), "-5,40,700,650");
}

}  // namespace
}  // namespace zent
