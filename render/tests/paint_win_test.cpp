// Painting through the GDI canvas: the sample diagram drawn into bitmaps, checked by their pixels and written as BMP files for a person to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/colors.h"
#include "render/drawing.h"
#include "render/gdi_canvas.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/paint.h"
#include "render/position_query.h"
#include "render/tests/canvas_support.h"
#include "render/tests/sample_diagram_support.h"

namespace zent {
namespace {

using test::EditorBuffers;
using test::RenderStateGuard;
using test::SampleDiagram;

// The folder of the test program, where the pictures are left.
std::string program_folder() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  std::size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

void put16(std::vector<std::uint8_t>* out, std::uint32_t v) {
  out->push_back(static_cast<std::uint8_t>(v));
  out->push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A 24-bit BMP file, rows bottom-up, from top-down pixels of the form 0x00RRGGBB.
bool write_bmp(const std::string& path, int w, int h, const std::vector<std::uint32_t>& pixels) {
  const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
  const std::uint32_t image = stride * static_cast<std::uint32_t>(h);
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(&out, 54 + image);
  put32(&out, 0);
  put32(&out, 54);
  put32(&out, 40);
  put32(&out, static_cast<std::uint32_t>(w));
  put32(&out, static_cast<std::uint32_t>(h));
  put16(&out, 1);
  put16(&out, 24);
  put32(&out, 0);
  put32(&out, image);
  put32(&out, 2835);
  put32(&out, 2835);
  put32(&out, 0);
  put32(&out, 0);
  for (int y = h - 1; y >= 0; --y) {
    std::size_t row = out.size();
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      out.push_back(static_cast<std::uint8_t>(p));
      out.push_back(static_cast<std::uint8_t>(p >> 8));
      out.push_back(static_cast<std::uint8_t>(p >> 16));
    }
    out.resize(row + stride, 0);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

// The sample diagram laid out and painted on a memory DC with a bitmap of its size.
class PaintedSample {
 public:
  explicit PaintedSample(SampleDiagram* sample) : sample_(sample) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // Without smoothing every pixel of a text has the text's colour.
    font_ = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        NONANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    old_font_ = SelectObject(dc_, font_);
    GdiCanvas canvas(dc_);
    layout_segment(&canvas, sample->top, sample->top);
    Extent total = segment_info(sample->top)->geometry[output_device].total;
    w_ = total.w;
    h_ = total.h;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w_;
    bi.bmiHeader.biHeight = -h_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    set_default_dc_state(&canvas);
    painted_ = paint_diagram(&canvas, sample->top, sample->top) == sample->top;
    GdiFlush();
  }
  ~PaintedSample() {
    SelectObject(dc_, old_bitmap_);
    SelectObject(dc_, old_font_);
    DeleteObject(bitmap_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  PaintedSample(const PaintedSample&) = delete;
  PaintedSample& operator=(const PaintedSample&) = delete;

  bool painted() const { return painted_ && bits_ && w_ > 0 && h_ > 0; }
  int width() const { return w_; }
  int height() const { return h_; }
  std::vector<std::uint32_t> pixels() const {
    const std::uint32_t* p = static_cast<const std::uint32_t*>(bits_);
    std::vector<std::uint32_t> out(p, p + static_cast<std::size_t>(w_) * h_);
    for (std::uint32_t& v : out) v &= 0xFFFFFF;
    return out;
  }
  // The pixel as a colour of the scheme (0x00BBGGRR); white outside the bitmap.
  Color at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return COLOR_WHITE_RGB;
    std::uint32_t v = static_cast<const std::uint32_t*>(bits_)[static_cast<std::size_t>(y) * w_ + x];
    return rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
  }
  // Whether a pixel of the colour lies within `r` pixels of (x, y).
  bool colour_near(int x, int y, Color c, int r = 1) const {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (at(x + dx, y + dy) == c) return true;
    return false;
  }
  int count(Color c) const {
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) n += at(x, y) == c;
    return n;
  }
  Point position_of(const Construct* c) {
    GdiCanvas canvas(dc_);
    PositionQuery q{};
    q.dc = &canvas;
    q.stop = sample_->top;
    q.target = c;
    find_construct_position(sample_->top, 0, 0, &q);
    EXPECT_EQ(q.result, c);
    return Point{q.result_x, q.result_y};
  }

 private:
  SampleDiagram* sample_;
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_font_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  void* bits_ = nullptr;
  int w_ = 0, h_ = 0;
  bool painted_ = false;
};

class ColorObjects {
 public:
  ColorObjects() { create_color_objects(nullptr, color_scheme.colors, -1); }
  ~ColorObjects() { delete_color_objects(); }
};

constexpr Color kBlue = rgb(0, 0, 255);
constexpr Color kGreen = rgb(0, 128, 0);
constexpr Color kBlack = rgb(0, 0, 0);
constexpr Color kGrey = rgb(192, 192, 192);
constexpr Color kWhite = rgb(255, 255, 255);

TEST(PaintGdi, SampleDiagramIntoBitmaps) {
  struct Case {
    const char* name;
    bool vertical;
    const char* file;
  } cases[] = {
      {"horizontal if", false, "paint_sample_horizontal_if.bmp"},
      {"vertical if", true, "paint_sample_vertical_if.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderStateGuard guard;
    EditorBuffers buffers;
    ASSERT_TRUE(buffers.ok());
    ColorObjects objects;
    if_vertical = c.vertical;
    SampleDiagram sample;
    PaintedSample picture(&sample);
    ASSERT_TRUE(picture.painted());
    EXPECT_TRUE(write_bmp(program_folder() + "\\" + c.file, picture.width(), picture.height(), picture.pixels()));

    EXPECT_GT(picture.count(kBlue), 200);   // keywords
    EXPECT_GT(picture.count(kGreen), 30);   // prompts
    EXPECT_GT(picture.count(kBlack), 500);  // lines and texts
    EXPECT_GT(picture.count(kGrey), 500);   // the refinement

    const int d = output_device;
    const int bw = draw_metrics.bar_width[d];

    // The refinement is grey around its white title area.
    Point r = picture.position_of(sample.refinement);
    const LayoutBox& rb = sample.refinement->layout[d];
    EXPECT_EQ(picture.at(r.x + 2, r.y + 2), kGrey);
    EXPECT_EQ(picture.at(r.x + rb.extent.w / 2, r.y + rb.extent.h / 2 + 1) == kGrey, false);

    // The while's bar: its left edge and the left edge of its body, white between them.
    Point loop = picture.position_of(sample.while_construct);
    Point body = picture.position_of(sample.while_body);
    EXPECT_EQ(body.x, loop.x + bw);
    EXPECT_EQ(picture.at(loop.x, body.y + 3), kBlack);
    EXPECT_EQ(picture.at(body.x, body.y + 3), kBlack);
    EXPECT_EQ(picture.at(loop.x + bw / 2, body.y + 3), kWhite);

    // The if: the triangle's sides meet the divider at its base, or the vertical form's
    // line above the else branch.
    Point i = picture.position_of(sample.if_construct);
    const LayoutBox& ib = sample.if_construct->layout[d];
    if (!c.vertical) {
      int t = ib.extent.h - ib.part_a.h;
      EXPECT_TRUE(picture.colour_near(i.x + ib.part_a.w / 2, i.y + t / 2, kBlack));
      EXPECT_TRUE(picture.colour_near(i.x + ib.part_a.w + (ib.extent.w - ib.part_a.w) / 2, i.y + t / 2, kBlack));
      EXPECT_EQ(picture.at(i.x + ib.part_a.w, i.y + t + 3), kBlack);
    } else {
      Point e = picture.position_of(sample.else_placeholder);
      EXPECT_EQ(picture.at(i.x + bw + 3, e.y - draw_metrics.row_height[d]), kBlack);
    }

    // The switch: its cases stand in a column right of the switch's bar, each case below
    // a line that starts behind the previous case's bar.
    Point sw = picture.position_of(sample.switch_construct);
    Point second = picture.position_of(sample.second_case);
    EXPECT_EQ(second.x, sw.x + bw);
    EXPECT_EQ(picture.at(second.x + bw + 3, second.y), kBlack);
    EXPECT_EQ(picture.at(second.x + bw / 2, second.y), kWhite);
  }
}

}  // namespace
}  // namespace zent
