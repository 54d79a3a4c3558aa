// Output selectors, draw metrics per device and their computation from a device's font.
#include "render/output_device.h"

#include "render/fonts.h"

namespace zent {

// Holds the program-wide output selectors and the table of font-derived measures, and fills that
// table from a device's font. compute_device_metrics writes the entries of the current
// output_device, and through update_pixel_size the entry of the current output_mode, so both
// selectors must be set first. Later font changes are signalled through the same table, by a zero
// bar width or a new font generation.
OutputDevice output_device = DEVICE_SCREEN;
OutputMode output_mode = OUTPUT_WINDOW;
DrawMetrics draw_metrics = {};

namespace {

KeywordExtentsBuilder g_keyword_extents_builder = nullptr;
MeasureContextSource* g_measure_context_source = nullptr;

bool valid_device(int device) { return device >= 0 && device < DEVICE_COUNT; }

// 16-bit fields keep the low half of a computed value, as the device arithmetic did.
uint16_t low16(int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v)); }
// Values beyond 16 bits change sign or size: 40000 becomes -25536.
int16_t to_int16(int32_t v) { return static_cast<int16_t>(low16(v)); }

// Products and quotients of 32-bit signed numbers as the device arithmetic makes them:
// a product that leaves 32 bits wraps instead of being undefined.
int32_t mul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) * b));
}
int32_t div32(int32_t a, int32_t b) {
  // Negates in unsigned arithmetic because the smallest 32-bit number divided by -1 overflows. A
  // zero divisor is not handled, so callers must exclude it.
  if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
  return a / b;
}

}  // namespace

void set_measure_context_source(MeasureContextSource* source) { g_measure_context_source = source; }
MeasureContextSource* measure_context_source() { return g_measure_context_source; }

void set_keyword_extents_builder(KeywordExtentsBuilder builder) { g_keyword_extents_builder = builder; }

int16_t vertical_to_horizontal_length(Measurer* dc, int16_t v) {
  if (!dc) return v;
  int32_t horzsize = dc->device_caps(DEVCAP_HORZSIZE);
  int32_t vertsize = dc->device_caps(DEVCAP_VERTSIZE);
  int32_t horzres = dc->device_caps(DEVCAP_HORZRES);
  int32_t vertres = dc->device_caps(DEVCAP_VERTRES);
  if (vertres == 0 || horzsize == 0) return v;
  // Multiplying before dividing keeps precision. For v 20 on 1000 x 500 pixels and 200 x 200 mm,
  // 4000000 / 500 / 200 gives 40, twice v because the pixels are half as wide as high.
  int32_t n = mul32(v, mul32(horzres, vertsize));
  return to_int16(div32(div32(n, vertres), horzsize));
}

void update_pixel_size(Measurer* dc) {
  if (!dc) return;
  if (output_mode >= OUTPUT_MODE_COUNT) return;
  Extent size{1, 1};
  if (output_mode == OUTPUT_PAGE_PREVIEW || output_mode == OUTPUT_OVERVIEW) {
    Point p = dc->device_to_logical(Point{1, 1});
    size = Extent{low16(p.x), low16(p.y)};
  }
  draw_metrics.pixel_size[output_mode] = size;
}

void compute_device_metrics(Measurer* dc) {
  if (!dc) return;
  int d = output_device;
  if (!valid_device(d)) return;
  TextMetrics tm = dc->text_metrics();
  draw_metrics.text_metrics[d] = tm;
  update_pixel_size(dc);
  draw_metrics.text_inset[d] = Extent{low16(tm.tmAveCharWidth), low16(tm.tmDescent + 2)};
  // With height 16 and descent 3 the row is 3 + 5 + 16 = 24, and the empty box below becomes 2 *
  // 16 + 24 = 56 high.
  int16_t row = to_int16(tm.tmDescent + (tm.tmDescent + 2) + tm.tmHeight);
  draw_metrics.row_height[d] = row;
  draw_metrics.bar_width[d] = vertical_to_horizontal_length(dc, row);
  draw_metrics.empty_size[d] = Extent{low16(tm.tmAveCharWidth * 8), low16(tm.tmHeight * 2 + row)};
  if (g_keyword_extents_builder)
    draw_metrics.keyword_extents[d] = g_keyword_extents_builder(dc, draw_metrics.keyword_extents[d]);
}

void reset_device_metrics(int font_command) {
  if (font_command == kPrinterFontCommand) {
    draw_metrics.bar_width[DEVICE_PRINTER] = 0;
  } else {
    draw_metrics.bar_width[DEVICE_SCREEN] = 0;
    draw_metrics.bar_width[DEVICE_SCREEN_EDITING] = 0;
  }
}

void bump_font_generation(OutputDevice device) {
  if (!valid_device(device)) return;
  uint16_t& g = draw_metrics.font_generation[device];
  g = static_cast<uint16_t>(g + 1);
  // After 65535 the sum wraps to 0, which is replaced by 1.
  if (g == 0) g = 1;
}

}  // namespace zent
