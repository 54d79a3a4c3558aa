// The toolbar drawing's decisions that need no GDI: strip colour remap, colour cache and
// button looks.
#include "toolbar/toolbar_colors.h"

#include "toolbar/toolbar_api.h"

namespace zent {

namespace {

// The smallest header accepted; every field read below, the last at bytes 32 to 35, lies within
// it.
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
// Only so many entries are looked at: the strips are 16-colour bitmaps.
constexpr std::uint32_t kRemappedEntries = 16;

// Built byte by byte, so the data needs no alignment and reads as little-endian on any host; the
// caller checks the length first.
std::uint16_t read_u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t read_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool known_bit_count(std::uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The replacement is a pointer to member, so the rule table stays constant while each call
// supplies its own map.
struct ColorRule {
  std::uint8_t red, green, blue;
  SysColor StripColorMap::*replacement;
};

constexpr ColorRule kColorRules[] = {
    {0, 0, 0, &StripColorMap::button_text},
    {128, 128, 128, &StripColorMap::shadow},
    {192, 192, 192, &StripColorMap::face},
    {255, 255, 255, &StripColorMap::highlight},
    {0, 0, 255, &StripColorMap::selection},
    {255, 0, 255, &StripColorMap::window},
};

}  // namespace

// The checks run in an order that makes each later read, shift and subtraction valid. `layout` is
// written only on ok and may be null when just the verdict is wanted.
DibCheck read_dib_layout(const std::uint8_t* data, std::size_t size, DibLayout* layout) {
  if (!data || size < kInfoHeaderSize) return DibCheck::too_short;
  DibLayout l;
  l.header_size = read_u32(data);
  if (l.header_size < kInfoHeaderSize || l.header_size > size) return DibCheck::bad_header_size;
  l.width = static_cast<std::int32_t>(read_u32(data + 4));
  l.height = static_cast<std::int32_t>(read_u32(data + 8));
  const std::uint16_t planes = read_u16(data + 12);
  l.bit_count = read_u16(data + 14);
  l.compression = read_u32(data + 16);
  const std::uint32_t size_image = read_u32(data + 20);
  const std::uint32_t colors_used = read_u32(data + 32);
  // A negative height means rows stored top-down and is allowed; INT32_MIN has no positive 32-bit
  // counterpart.
  if (l.width <= 0 || l.height == 0 || l.height == INT32_MIN || planes != 1)
    return DibCheck::bad_size;
  if (!known_bit_count(l.bit_count)) return DibCheck::bad_bit_count;
  const bool rle = l.compression == kCompressionRle8 || l.compression == kCompressionRle4;
  // Each run-length coding goes only with its own depth; any other compression value, bit fields
  // included, is refused.
  if (l.compression != kCompressionRgb &&
      !(l.compression == kCompressionRle8 && l.bit_count == 8) &&
      !(l.compression == kCompressionRle4 && l.bit_count == 4))
    return DibCheck::bad_compression;
  // Packed rows have no computable length, so the header must state one.
  if (rle && (l.height < 0 || size_image == 0)) return DibCheck::bad_compression;

  const std::uint64_t palette_limit = l.bit_count <= 8 ? (1u << l.bit_count) : 256u;
  l.color_count = colors_used;
  // Zero means a full table, 16 entries at 4 bits. The depth test keeps the shift to 8 at most.
  if (l.color_count == 0 && l.bit_count <= 8) l.color_count = 1u << l.bit_count;
  if (l.color_count > palette_limit) return DibCheck::bad_color_count;

  // 64-bit sums: no header value can wrap an offset back inside the buffer.
  const std::uint64_t table_offset = l.header_size;
  const std::uint64_t bits_offset = table_offset + 4ull * l.color_count;
  if (bits_offset > size) return DibCheck::truncated;
  std::uint64_t bits_size = size_image;
  if (!rle) {
    // Rows are padded to 4 bytes: 33 pixels at 4 bits are 132 bits, which round up to 5 words, or
    // 20 bytes.
    const std::uint64_t stride =
        (static_cast<std::uint64_t>(l.width) * l.bit_count + 31) / 32 * 4;
    const std::uint64_t rows =
        l.height < 0 ? -static_cast<std::int64_t>(l.height) : static_cast<std::uint64_t>(l.height);
    bits_size = stride * rows;  // width and rows below 2^31, stride below 2^34: no overflow
  }
  // The subtraction cannot wrap, because bits_offset was already found to be within size.
  if (bits_size > size - bits_offset) return DibCheck::truncated;
  l.color_table_offset = static_cast<std::size_t>(table_offset);
  l.bits_offset = static_cast<std::size_t>(bits_offset);
  l.bits_size = static_cast<std::size_t>(bits_size);
  if (layout) *layout = l;
  return DibCheck::ok;
}

// Edits the colour table in place and returns how many entries changed. There is no bounds check
// here: `layout` must come from a successful read_dib_layout of the same data.
int remap_strip_colors(std::uint8_t* data, const DibLayout& layout, const StripColorMap& map) {
  if (!data) return 0;
  const std::uint32_t entries =
      layout.color_count < kRemappedEntries ? layout.color_count : kRemappedEntries;
  int replaced = 0;
  for (std::uint32_t i = 0; i < entries; ++i) {
    // An entry is blue, green, red and a reserved byte.
    std::uint8_t* entry = data + layout.color_table_offset + 4 * i;
    for (const ColorRule& rule : kColorRules) {
      if (entry[0] != rule.blue || entry[1] != rule.green || entry[2] != rule.red) continue;
      // Red is the low byte of a SysColor, the reverse of the table's order: 0xC08040 is stored as
      // C0, 80, 40.
      const SysColor to = map.*rule.replacement;
      entry[0] = static_cast<std::uint8_t>(to >> 16);
      entry[1] = static_cast<std::uint8_t>(to >> 8);
      entry[2] = static_cast<std::uint8_t>(to);
      ++replaced;
      // Without this, a colour just written could match a later rule and be replaced again.
      break;
    }
  }
  return replaced;
}

// A rule that points to a further StripColorMap member needs that member set here too.
StripColorMap strip_color_map(const ButtonColors& colors) {
  StripColorMap map;
  map.button_text = colors.text;
  map.shadow = colors.shadow;
  map.face = colors.face;
  map.highlight = colors.highlight;
  map.selection = colors.selection;
  map.window = colors.window;
  return map;
}

// True on the first call and whenever a colour differs from the last call, so that whatever was
// made from the old colours can be rebuilt. valid_ makes the first call count even if the colours
// equal the initial ones.
bool ButtonColorCache::refresh(const ButtonColors& now) {
  if (valid_ && colors_ == now) return false;
  colors_ = now;
  valid_ = true;
  return true;
}

ButtonLook button_look(std::uint8_t state, int width, int height) {
  ButtonLook look;
  std::uint8_t s = state;
  // Pressed or disabled overrides indeterminate: 0x16 becomes 0x06. Otherwise indeterminate
  // replaces all other bits, so 0x15 becomes 0x10 and, with the enabled bit gone, is drawn
  // engraved.
  if ((s & BTNSTATE_PRESSED) || !(s & BTNSTATE_ENABLED))
    s = static_cast<std::uint8_t>(s & ~BTNSTATE_INDETERMINATE);
  else if (s & BTNSTATE_INDETERMINATE)
    s = BTNSTATE_INDETERMINATE;  // embossed on the dither, as if disabled
  look.effective_state = s;
  look.sunken = (s & (BTNSTATE_CHECKED | BTNSTATE_PRESSED)) != 0;
  // For a 24 x 22 button, raised gives an inner 22 x 20 with the image at (3, 3); sunken gives 24
  // x 22 with the image at (4, 4), so a press shifts the picture one pixel right and down.
  look.inner_width = look.sunken ? width : width - 2;
  look.inner_height = look.sunken ? height : height - 2;
  look.mask_x = (look.inner_width - 19) / 2;
  look.mask_y = look.sunken ? 2 : 1;
  look.image_x = 2 + look.mask_x;
  look.image_y = 2 + look.mask_y;
  look.mask_width = look.inner_width - 3;
  look.mask_height = look.inner_height - 3;
  look.copy_image = (s & BTNSTATE_ENABLED) != 0;
  look.engraved = !look.copy_image;
  // A disabled button gets the highlight copy, an indeterminate one does not. State 0x01, checked
  // but disabled, gets it along with the trimmed mask and the dither.
  look.highlight_copy = look.engraved && !(s & BTNSTATE_INDETERMINATE);
  look.trim_mask = look.engraved && (s & BTNSTATE_CHECKED);
  look.dither = (s & (BTNSTATE_CHECKED | BTNSTATE_INDETERMINATE)) != 0;
  return look;
}

}  // namespace zent
