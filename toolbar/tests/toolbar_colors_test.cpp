// Strip bitmaps' colour remap and its bounds, the colour cache, and the looks of buttons.
#include "toolbar/toolbar_colors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "toolbar/toolbar_api.h"

namespace zent {
namespace {

// Builds packed bitmaps byte by byte in memory and passes them to the layout reader, then gives
// the layout it found to the colour remap and compares the bytes before and after. Damaged headers
// are made by patching single fields of a good bitmap, so each refusal has one cause. The colour
// cache and the button looks need no bitmap: the cache is fed colour sets that differ in one
// field, and the looks are checked against a table of states.
void put_u16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b.at(at) = static_cast<std::uint8_t>(v);
  b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

// Lowest byte first, as bitmap headers are stored: 0x10000 becomes 00 00 01 00. A field outside
// the buffer makes at() throw instead of writing past it.
void put_u32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Rgb {
  std::uint8_t r, g, b;
};

// A packed DIB as a BITMAP resource holds it: info header of `header_size` bytes, the colour
// table `colors` (biClrUsed = `colors_used`), then the rows of `width` x `height` pixels at
// `bits` bits, each byte of the pixel data `fill`.
std::vector<std::uint8_t> packed_dib(int width, int height, int bits,
                                     const std::vector<Rgb>& colors, std::uint32_t colors_used,
                                     std::uint32_t header_size = 40, std::uint8_t fill = 0x11) {
  // Rows are padded to whole 32-bit units. 32 pixels of 4 bits are 128 bits, so 16 bytes; 3 pixels
  // of 24 bits are 72 bits, which round up to 96, so 12 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  // A negative height means rows stored top-down. The header keeps the sign, while the buffer size
  // needs the magnitude.
  const std::size_t rows = height < 0 ? -height : height;
  std::vector<std::uint8_t> dib(header_size + 4 * colors.size() + stride * rows, fill);
  // Zeroing the header and table leaves the fill in the pixel data only, and header fields not set
  // below stay 0, among them the compression, where 0 means uncompressed.
  std::fill(dib.begin(), dib.begin() + header_size + 4 * colors.size(), 0);
  put_u32(dib, 0, header_size);
  put_u32(dib, 4, static_cast<std::uint32_t>(width));
  put_u32(dib, 8, static_cast<std::uint32_t>(height));
  put_u16(dib, 12, 1);
  put_u16(dib, 14, static_cast<std::uint32_t>(bits));
  // Independent of the number of colours given: 0 stands for the full table of the depth, 16
  // entries at 4 bits.
  put_u32(dib, 32, colors_used);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // Table entries hold blue, green, red and a reserved byte, the reverse of the order in Rgb.
    std::uint8_t* e = &dib[header_size + 4 * i];
    e[0] = colors[i].b;
    e[1] = colors[i].g;
    e[2] = colors[i].r;
    e[3] = 0x5A;  // the reserved byte, which the remap keeps
  }
  return dib;
}

// The tests address these by index: 0 black, 7 dark grey, 8 light grey, 12 blue, 13 magenta and 15
// white are the six that get replaced.
const std::vector<Rgb> kStandard16 = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

struct LayoutCase {
  const char* name;
  std::vector<std::uint8_t> dib;
  std::size_t cut;  // bytes dropped from the end
  DibCheck check;
  std::uint32_t color_count;
  std::size_t bits_offset;
};

// Takes the bitmap by value, so patching a case leaves the shared original intact and calls can be
// nested to change two fields.
std::vector<std::uint8_t> with_u32(std::vector<std::uint8_t> dib, std::size_t at,
                                   std::uint32_t v) {
  put_u32(dib, at, v);
  return dib;
}

std::vector<std::uint8_t> with_u16(std::vector<std::uint8_t> dib, std::size_t at,
                                   std::uint32_t v) {
  put_u16(dib, at, v);
  return dib;
}

TEST(StripBitmapLayout, HeaderTableAndBitsAreFoundAndBounded) {
  // 40 bytes of header, 64 of colour table and 15 rows of 16 bytes make 344 bytes; the cuts and
  // sizes in the cases are worked out from these.
  const auto strip = packed_dib(32, 15, 4, kStandard16, 0);  // 16 bytes a row
  const auto six = packed_dib(32, 15, 4, std::vector<Rgb>(kStandard16.begin(),
                                                          kStandard16.begin() + 6), 6);
  const auto v5 = packed_dib(32, 15, 4, kStandard16, 16, 124);
  const auto top_down = packed_dib(32, -15, 4, kStandard16, 0);
  const auto rgb24 = packed_dib(3, 2, 24, {}, 0);  // rows padded to 12 bytes
  // Several cases sit right at a limit. Cutting 250 bytes leaves 94, ten short of the table's end
  // at 104; a height of 16 needs 256 bytes of pixels where 240 exist; dropping all but 39 bytes is
  // one short of a header. The run-length cases patch the compression at offset 16 and the image
  // size at offset 20: 240 bytes fit, 241 do not. The huge width and the colour count of
  // 0xFFFFFFFF would overflow 32-bit arithmetic.
  const LayoutCase cases[] = {
      {"16-colour strip", strip, 0, DibCheck::ok, 16, 40 + 64},
      {"colour count from biClrUsed", six, 0, DibCheck::ok, 6, 40 + 24},
      {"header size from biSize", v5, 0, DibCheck::ok, 16, 124 + 64},
      {"top-down rows", top_down, 0, DibCheck::ok, 16, 40 + 64},
      {"no table above 8 bits", rgb24, 0, DibCheck::ok, 0, 40},
      {"last byte of the bits missing", strip, 1, DibCheck::truncated, 16, 0},
      {"colour table cut", strip, 16 * 15 + 10, DibCheck::truncated, 16, 0},
      {"more colours than 4 bits allow", with_u32(strip, 32, 17), 0, DibCheck::bad_color_count,
       0, 0},
      {"colour count that would wrap", with_u32(strip, 32, 0xFFFFFFFFu), 0,
       DibCheck::bad_color_count, 0, 0},
      {"rows past the end", with_u32(strip, 8, 16), 0, DibCheck::truncated, 0, 0},
      {"huge width", with_u32(strip, 4, 0x7FFFFFFF), 0, DibCheck::truncated, 0, 0},
      {"header size past the end", with_u32(strip, 0, 0x10000), 0, DibCheck::bad_header_size, 0,
       0},
      {"core header", with_u32(strip, 0, 12), 0, DibCheck::bad_header_size, 0, 0},
      {"width 0", with_u32(strip, 4, 0), 0, DibCheck::bad_size, 0, 0},
      {"height 0", with_u32(strip, 8, 0), 0, DibCheck::bad_size, 0, 0},
      {"two planes", with_u16(strip, 12, 2), 0, DibCheck::bad_size, 0, 0},
      {"3 bits a pixel", with_u16(strip, 14, 3), 0, DibCheck::bad_bit_count, 0, 0},
      {"bit fields", with_u32(strip, 16, 3), 0, DibCheck::bad_compression, 0, 0},
      {"run-length of the wrong depth", with_u32(strip, 16, 1), 0, DibCheck::bad_compression, 0,
       0},
      {"run-length without its size", with_u32(strip, 16, 2), 0, DibCheck::bad_compression, 0,
       0},
      {"run-length longer than the resource",
       with_u32(with_u32(strip, 16, 2), 20, 16 * 15 + 1), 0, DibCheck::truncated, 0, 0},
      {"run-length within the resource", with_u32(with_u32(strip, 16, 2), 20, 16 * 15), 0,
       DibCheck::ok, 16, 40 + 64},
      {"shorter than a header", strip, strip.size() - 39, DibCheck::too_short, 0, 0},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The bytes sit in a buffer of exactly their size, so the sanitizers see any overread.
    std::vector<std::uint8_t> bytes(c.dib.begin(), c.dib.end() - c.cut);
    DibLayout layout;
    ASSERT_EQ(read_dib_layout(bytes.data(), bytes.size(), &layout), c.check);
    // For a refused bitmap only the reason is compared; the count and offset in its row are not
    // looked at.
    if (c.check != DibCheck::ok) continue;
    EXPECT_EQ(layout.color_count, c.color_count);
    // The table ends where the pixels begin and has 4 bytes an entry: 104 - 64 gives 40 for the
    // plain strip, 188 - 64 gives 124 for the long header.
    EXPECT_EQ(layout.color_table_offset, c.bits_offset - 4 * c.color_count);
    EXPECT_EQ(layout.bits_offset, c.bits_offset);
    EXPECT_LE(layout.bits_offset + layout.bits_size, bytes.size());
  }
  // A null pointer is refused although a length of 100 is claimed, and the null layout must not be
  // written to.
  EXPECT_EQ(read_dib_layout(nullptr, 100, nullptr), DibCheck::too_short);
}

const StripColorMap kSystem = {
    make_sys_color(1, 2, 3),     // button text
    make_sys_color(40, 50, 60),  // shadow
    make_sys_color(200, 180, 160),  // face
    make_sys_color(250, 240, 230),  // highlight
    make_sys_color(10, 20, 200),    // selection
    make_sys_color(230, 230, 250),  // window
};

// Swaps the bytes back into red, green, blue order so that entries compare directly with the
// expected values.
Rgb entry_at(const std::vector<std::uint8_t>& dib, const DibLayout& l, int i) {
  const std::uint8_t* e = &dib[l.color_table_offset + 4 * i];
  return {e[2], e[1], e[0]};
}

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(StripBitmapRemap, TheSixStandardColoursBecomeTheSystemColours) {
  auto dib = packed_dib(32, 15, 4, kStandard16, 0);
  const std::vector<std::uint8_t> before = dib;
  DibLayout layout;
  ASSERT_EQ(read_dib_layout(dib.data(), dib.size(), &layout), DibCheck::ok);
  // The result is the number of entries replaced, here the six matching ones out of 16.
  EXPECT_EQ(remap_strip_colors(dib.data(), layout, kSystem), 6);
  const struct {
    int entry;
    Rgb now;
  } expected[] = {
      {0, {1, 2, 3}},        {7, {40, 50, 60}},    {8, {200, 180, 160}},
      {15, {250, 240, 230}}, {12, {10, 20, 200}},  {13, {230, 230, 250}},
      {1, {128, 0, 0}},      {9, {255, 0, 0}},     {14, {0, 255, 255}},  // not mapped
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.entry);
    EXPECT_TRUE(same(entry_at(dib, layout, e.entry), e.now));
    EXPECT_EQ(dib[layout.color_table_offset + 4 * e.entry + 3], 0x5A);
  }
  // Only the table changed: the header and every pixel are as they were.
  for (std::size_t i = 0; i < dib.size(); ++i) {
    if (i >= layout.color_table_offset && i < layout.bits_offset) continue;
    // ASSERT stops at the first byte that differs, instead of reporting up to 280 of them.
    ASSERT_EQ(dib[i], before[i]) << "byte " << i;
  }
}

TEST(StripBitmapRemap, ShortTablesAndLongOnesAreReadAsTheHeaderSays) {
  // Two colours: the pixel bytes right after the table are black-looking zeros that a
  // remap of 16 entries would overwrite.
  {
    // Rows of 16 pixels at 4 bits take 8 bytes, so 120 bytes of pixels follow the two entries.
    // Treating the table as 16 entries would run 14 entries, or 56 bytes, into them.
    auto dib = packed_dib(16, 15, 4, {{0, 0, 0}, {192, 192, 192}}, 2, 40, 0x00);
    const std::vector<std::uint8_t> before = dib;
    DibLayout layout;
    ASSERT_EQ(read_dib_layout(dib.data(), dib.size(), &layout), DibCheck::ok);
    EXPECT_EQ(remap_strip_colors(dib.data(), layout, kSystem), 2);
    EXPECT_TRUE(same(entry_at(dib, layout, 0), {1, 2, 3}));
    EXPECT_TRUE(same(entry_at(dib, layout, 1), {200, 180, 160}));
    for (std::size_t i = layout.bits_offset; i < dib.size(); ++i) ASSERT_EQ(dib[i], before[i]);
  }
  // 256 colours, all black: only the first 16 are looked at.
  {
    auto dib = packed_dib(16, 15, 8, std::vector<Rgb>(256, Rgb{0, 0, 0}), 0);
    DibLayout layout;
    ASSERT_EQ(read_dib_layout(dib.data(), dib.size(), &layout), DibCheck::ok);
    // Each of the first 16 entries is black and counts as replaced. Entries 15 and 16 check both
    // sides of that limit.
    EXPECT_EQ(remap_strip_colors(dib.data(), layout, kSystem), 16);
    EXPECT_TRUE(same(entry_at(dib, layout, 15), {1, 2, 3}));
    EXPECT_TRUE(same(entry_at(dib, layout, 16), {0, 0, 0}));
  }
}

TEST(StripBitmapRemap, EachStandardColourTakesItsOwnSystemColour) {
  // Seven different system colours: a map that swapped or skipped any pair would show.
  ButtonColors system;
  system.face = make_sys_color(200, 190, 170);
  system.shadow = make_sys_color(100, 90, 80);
  system.highlight = make_sys_color(250, 245, 235);
  // Has no counterpart among the strip's colours. It differs from the text colour so that black
  // mapped to the wrong one of the two would be noticed.
  system.frame = make_sys_color(10, 20, 30);
  system.text = make_sys_color(40, 0, 60);
  system.selection = make_sys_color(0, 0, 128);
  system.window = make_sys_color(255, 255, 225);
  auto dib = packed_dib(32, 15, 4, kStandard16, 0);
  DibLayout layout;
  ASSERT_EQ(read_dib_layout(dib.data(), dib.size(), &layout), DibCheck::ok);
  EXPECT_EQ(remap_strip_colors(dib.data(), layout, strip_color_map(system)), 6);
  const struct {
    int entry;  // of the standard table
    Rgb now;
  } expected[] = {
      {0, {40, 0, 60}},      // black: button text, not the frame
      {7, {100, 90, 80}},    // dark grey: shadow
      {8, {200, 190, 170}},  // light grey: face
      {15, {250, 245, 235}}, // white: highlight
      {12, {0, 0, 128}},     // blue: selection
      {13, {255, 255, 225}}, // magenta: window
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.entry);
    EXPECT_TRUE(same(entry_at(dib, layout, e.entry), e.now));
  }
}

TEST(ButtonColorCache, ReportsTheFirstColoursAndEveryChange) {
  ButtonColorCache cache;
  ButtonColors colors{make_sys_color(192, 192, 192), make_sys_color(128, 128, 128),
                      make_sys_color(255, 255, 255), 0};
  // The first call must report a change whatever the colours are, since nothing has been drawn
  // with them yet; the same colours again must not.
  EXPECT_TRUE(cache.refresh(colors));
  EXPECT_FALSE(cache.refresh(colors));
  // Pointers to members let one loop try each field by itself, so a field left out of the
  // comparison fails the test.
  SysColor ButtonColors::*const fields[] = {
      &ButtonColors::face, &ButtonColors::shadow,    &ButtonColors::highlight,
      &ButtonColors::frame, &ButtonColors::text, &ButtonColors::selection,
      &ButtonColors::window};
  for (auto field : fields) {
    ButtonColors changed = colors;
    // Flipping the lowest bit is the smallest change there is and is sure to give a different
    // value.
    changed.*field ^= 1;
    EXPECT_TRUE(cache.refresh(changed));
    EXPECT_TRUE(cache.colors() == changed);
    // Going back is a change as well, and it resets the cache to the base colours for the next
    // field.
    EXPECT_TRUE(cache.refresh(colors));
  }
}

TEST(ButtonLook, EachStateHasItsLook) {
  constexpr std::uint8_t C = BTNSTATE_CHECKED, P = BTNSTATE_PRESSED, E = BTNSTATE_ENABLED,
                         I = BTNSTATE_INDETERMINATE;
  // The effective state is what the button is drawn as. Indeterminate drops enabled and checked
  // and stays alone, unless the button is pressed, which shows as an ordinary pressed button, or
  // disabled, which shows as plain disabled. Checked and disabled is the only row with a trimmed
  // mask: it is sunken like a checked button but engraved like a disabled one.
  const struct {
    const char* name;
    std::uint8_t state;
    std::uint8_t effective;
    bool sunken, copy, engraved, highlight, trim, dither;
  } cases[] = {
      {"normal", E, E, false, true, false, false, false, false},
      {"pressed", E | P, E | P, true, true, false, false, false, false},
      {"checked", E | C, E | C, true, true, false, false, false, true},
      {"checked and pressed", E | C | P, E | C | P, true, true, false, false, false, true},
      {"disabled", 0, 0, false, false, true, true, false, false},
      {"checked and disabled", C, C, true, false, true, true, true, true},
      {"indeterminate", E | I, I, false, false, true, false, false, true},
      {"indeterminate and checked", E | C | I, I, false, false, true, false, false, true},
      {"indeterminate and pressed", E | I | P, E | P, true, true, false, false, false, false},
      {"indeterminate and disabled", I, 0, false, false, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One size serves all states; the numbers below belong to a button 24 wide and 22 high.
    const ButtonLook look = button_look(c.state, 24, 22);
    EXPECT_EQ(look.effective_state, c.effective);
    EXPECT_EQ(look.sunken, c.sunken);
    EXPECT_EQ(look.copy_image, c.copy);
    EXPECT_EQ(look.engraved, c.engraved);
    EXPECT_EQ(look.highlight_copy, c.highlight);
    EXPECT_EQ(look.trim_mask, c.trim);
    EXPECT_EQ(look.dither, c.dither);
    // A sunken image lies one pixel lower right; the mask covers the inner face.
    EXPECT_EQ(look.image_x, c.sunken ? 4 : 3);
    EXPECT_EQ(look.image_y, c.sunken ? 4 : 3);
    // The mask starts two pixels before the image on both axes, at 1 for a raised button and at 2
    // for a sunken one, so it moves along with the image.
    EXPECT_EQ(look.image_x - look.mask_x, 2);
    EXPECT_EQ(look.image_y - look.mask_y, 2);
    // A raised button's mask is 5 pixels smaller than the button on each axis, a sunken one's 3:
    // 24 x 22 gives 19 x 17 or 21 x 19.
    EXPECT_EQ(look.mask_width, c.sunken ? 21 : 19);
    EXPECT_EQ(look.mask_height, c.sunken ? 19 : 17);
  }
}

}  // namespace
}  // namespace zent
