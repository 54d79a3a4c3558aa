// What the toolbar drawing decides without GDI: the colour-table remap of a strip bitmap's
// bytes (with every bound checked), the cached button colours, and the look of a button
// (which state it is drawn in, sunken or raised, where its image goes, engraved or dithered).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zent {

// A colour as the system gives it: 0x00BBGGRR.
using SysColor = std::uint32_t;

constexpr SysColor make_sys_color(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<SysColor>(red) | (static_cast<SysColor>(green) << 8) |
         (static_cast<SysColor>(blue) << 16);
}

// The system colours that replace the six standard colours of a strip bitmap.
struct StripColorMap {
  SysColor button_text = 0;  // replaces black (0, 0, 0)
  SysColor shadow = 0;       // replaces dark grey (128, 128, 128)
  SysColor face = 0;         // replaces light grey (192, 192, 192)
  SysColor highlight = 0;    // replaces white (255, 255, 255)
  SysColor selection = 0;    // replaces blue (0, 0, 255)
  SysColor window = 0;       // replaces magenta (255, 0, 255)
};

// Where the parts of a packed DIB (a BITMAP resource: info header, colour table, bits) lie.
struct DibLayout {
  std::uint32_t header_size = 0;   // biSize
  std::int32_t width = 0;
  std::int32_t height = 0;         // negative for top-down rows
  std::uint16_t bit_count = 0;
  std::uint32_t compression = 0;
  std::uint32_t color_count = 0;   // entries of the colour table (biClrUsed, 0: 2^bit_count)
  std::size_t color_table_offset = 0;
  std::size_t bits_offset = 0;
  std::size_t bits_size = 0;       // bytes of pixel data the header calls for
};

enum class DibCheck {
  ok,
  too_short,         // fewer bytes than an info header
  bad_header_size,   // biSize below 40 or past the end
  bad_size,          // width not above 0, height 0, or planes not 1
  bad_bit_count,     // not 1, 4, 8, 16, 24 or 32 bits a pixel
  bad_compression,   // other than uncompressed or run-length for its bit count
  bad_color_count,   // more colour entries than the bit count allows
  truncated,         // the colour table or the bits reach past the end
};

// Reads the layout of the packed DIB in `data` (`size` bytes) and checks that the colour
// table and all the bits the header calls for lie within those bytes.
DibCheck read_dib_layout(const std::uint8_t* data, std::size_t size, DibLayout* layout);

// Replaces, in the first 16 entries of the colour table of a writable copy of a packed DIB,
// each exact match of the six standard colours by its system colour (the entry's fourth
// byte is kept). The layout must come from read_dib_layout over the same bytes. Returns the
// number of entries replaced.
int remap_strip_colors(std::uint8_t* data, const DibLayout& layout, const StripColorMap& map);

// The colours the drawing caches for every window of the class: the four it draws with
// and the three more that a strip's images are mapped to, so that a change of any of them
// reloads the strips.
struct ButtonColors {
  SysColor face = 0;
  SysColor shadow = 0;
  SysColor highlight = 0;
  SysColor frame = 0;
  SysColor text = 0;
  SysColor selection = 0;
  SysColor window = 0;
};

inline bool operator==(const ButtonColors& a, const ButtonColors& b) {
  return a.face == b.face && a.shadow == b.shadow && a.highlight == b.highlight &&
         a.frame == b.frame && a.text == b.text && a.selection == b.selection &&
         a.window == b.window;
}

// Which system colour each standard colour of a strip becomes: black the button text,
// dark grey the shadow, light grey the face, white the highlight, blue the selection and
// magenta the window colour.
StripColorMap strip_color_map(const ButtonColors& colors);

// The colour cache: `now` is stored and true returned when it differs from the cache (the
// brush is then rebuilt and strips reloaded), or when nothing was cached yet.
class ButtonColorCache {
 public:
  bool refresh(const ButtonColors& now);
  const ButtonColors& colors() const { return colors_; }

 private:
  ButtonColors colors_;
  bool valid_ = false;
};

// The look of one button of `width` x `height` in state `state` (BTNSTATE_* bits).
struct ButtonLook {
  std::uint8_t effective_state = 0;  // the state the button is drawn in
  bool sunken = false;               // checked or pressed
  int inner_width = 0;               // width x height when sunken, else 2 less each
  int inner_height = 0;
  int image_x = 0;                   // image offset from the button's (x, y)
  int image_y = 0;
  int mask_x = 0;                    // where the image lies in the mask bitmap
  int mask_y = 0;
  int mask_width = 0;                // the area built and painted through the mask
  int mask_height = 0;
  bool copy_image = false;           // enabled: the image copied as it is
  bool engraved = false;             // disabled: shadow through the mask
  bool highlight_copy = false;       // engraved with the highlight one pixel lower right
  bool trim_mask = false;            // disabled and checked: mask ANDed with itself shifted
  bool dither = false;               // checked or indeterminate: face dithered via the mask
};

ButtonLook button_look(std::uint8_t state, int width, int height);

}  // namespace zent
