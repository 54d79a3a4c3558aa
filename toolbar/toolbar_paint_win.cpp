// Drawing of the "ZentTb" windows with GDI: shared DCs, mask and dither brush, the button
// looks and the strip bitmaps remapped to the system's button colours.
#include "toolbar/toolbar_paint_win.h"

#include <vector>

#include "toolbar/toolbar_api.h"
#include "toolbar/toolbar_colors.h"
#include "toolbar/toolbar_model.h"

namespace zent {

namespace {

constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;
constexpr int kMaskWidth = 48;  // two images side by side, 24 apart, while the mask is built
constexpr int kMaskHeight = 22;
// Paints the brush where the monochrome source is black, keeps the destination elsewhere.
constexpr DWORD kRopBrushOnBlack = 0x00B8074A;
// Paints the brush where the monochrome source is white, keeps the destination elsewhere.
constexpr DWORD kRopBrushOnWhite = 0x00E20746;

// The brushes of the engraved look and the pens of the bar's border, in the cached colours.
struct ColorTools {
  HBRUSH highlight_brush = nullptr;
  HBRUSH shadow_brush = nullptr;
  HPEN highlight_pen = nullptr;
  HPEN shadow_pen = nullptr;
  HPEN frame_pen = nullptr;
};

// One set for every window of the class in this process.
struct DrawObjects {
  int users = 0;
  HDC image_dc = nullptr;
  HGDIOBJ image_dc_bitmap = nullptr;  // the DC's own bitmap, put back before a strip goes
  HDC mask_dc = nullptr;
  HBITMAP mask_bitmap = nullptr;
  HGDIOBJ mask_dc_bitmap = nullptr;
  ColorTools tools;                   // made with the DCs, again when the colours change
  int dither_users = 0;
  HBRUSH dither = nullptr;
  ButtonColorCache colors;
  // Counts the colour changes; a strip loaded under an older count is loaded again.
  unsigned color_generation = 0;
  // The strip whose bitmap is in the image DC (model and index), none when model is null.
  const ToolbarModel* selected_model = nullptr;
  int selected_strip = -1;
};

DrawObjects g_draw;

void delete_color_tools(ColorTools& tools) {
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(tools.highlight_brush),
                         static_cast<HGDIOBJ>(tools.shadow_brush),
                         static_cast<HGDIOBJ>(tools.highlight_pen),
                         static_cast<HGDIOBJ>(tools.shadow_pen),
                         static_cast<HGDIOBJ>(tools.frame_pen)})
    if (object) DeleteObject(object);
  tools = ColorTools();
}

// All five tools in `colors`, or none (false) when one of them cannot be made.
bool make_color_tools(const ButtonColors& colors, ColorTools* made) {
  ColorTools tools;
  tools.highlight_brush = CreateSolidBrush(colors.highlight);
  tools.shadow_brush = CreateSolidBrush(colors.shadow);
  tools.highlight_pen = CreatePen(PS_SOLID, 1, colors.highlight);
  tools.shadow_pen = CreatePen(PS_SOLID, 1, colors.shadow);
  tools.frame_pen = CreatePen(PS_SOLID, 1, colors.frame);
  if (!tools.highlight_brush || !tools.shadow_brush || !tools.highlight_pen ||
      !tools.shadow_pen || !tools.frame_pen) {
    delete_color_tools(tools);
    return false;
  }
  *made = tools;
  return true;
}

// Makes the tools again in the cached colours; the old ones stay when that fails.
void remake_color_tools() {
  ColorTools tools;
  if (!make_color_tools(g_draw.colors.colors(), &tools)) return;
  delete_color_tools(g_draw.tools);
  g_draw.tools = tools;
}

ButtonColors current_colors() {
  ButtonColors c;
  c.face = GetSysColor(COLOR_BTNFACE);
  c.shadow = GetSysColor(COLOR_BTNSHADOW);
  c.highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  c.frame = GetSysColor(COLOR_WINDOWFRAME);
  c.text = GetSysColor(COLOR_BTNTEXT);
  c.selection = GetSysColor(COLOR_HIGHLIGHT);
  c.window = GetSysColor(COLOR_WINDOW);
  return c;
}

HBRUSH make_dither_brush() {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info = {};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = 8;
  info.header.biHeight = 8;
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.header.biCompression = BI_RGB;
  const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  info.colors[0] = {GetBValue(face), GetGValue(face), GetRValue(face), 0};
  info.colors[1] = {GetBValue(light), GetGValue(light), GetRValue(light), 0};
  // Rows of one byte padded to four, alternating: a checkerboard of single pixels.
  std::uint8_t rows[8 * 4] = {};
  for (int y = 0; y < 8; ++y) rows[4 * y] = (y & 1) ? 0x55 : 0xAA;
  HDC screen = GetDC(nullptr);
  HBITMAP pattern = CreateDIBitmap(screen, &info.header, CBM_INIT, rows,
                                   reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (!pattern) return nullptr;
  HBRUSH brush = CreatePatternBrush(pattern);
  DeleteObject(pattern);
  return brush;
}

// Fills a rectangle in one colour, as a line or a face.
void fill(HDC dc, int x, int y, int width, int height, COLORREF color) {
  if (width <= 0 || height <= 0) return;
  const RECT r = {x, y, x + width, y + height};
  SetBkColor(dc, color);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// Puts the image DC's own bitmap back, so that no strip bitmap stays selected.
void unselect_strip() {
  if (g_draw.image_dc && g_draw.image_dc_bitmap) SelectObject(g_draw.image_dc, g_draw.image_dc_bitmap);
  g_draw.selected_model = nullptr;
  g_draw.selected_strip = -1;
}

// Deletes the bitmap this library loaded for `strip`, after making sure the image DC does
// not hold it.
void delete_loaded_bitmap(ToolbarStrip& strip) {
  auto bitmap = static_cast<HBITMAP>(strip.cached_bitmap);
  strip.cached_bitmap = nullptr;
  if (!bitmap) return;
  if (g_draw.image_dc && GetCurrentObject(g_draw.image_dc, OBJ_BITMAP) == bitmap)
    unselect_strip();
  DeleteObject(bitmap);
}

// The bitmap a strip draws from: the copy loaded from its resource, or the caller's bitmap.
HBITMAP strip_bitmap(const ToolbarStrip& strip) {
  return static_cast<HBITMAP>(strip.instance ? strip.cached_bitmap : strip.bitmap_handle);
}

// The mask of the image at `image_index` for `look`: white where the image shows the face or
// the highlight colour, black elsewhere, at (mask_x, mask_y) of the mask bitmap.
void build_mask(const ButtonLook& look, int image_index) {
  HDC mask = g_draw.mask_dc, image = g_draw.image_dc;
  const ButtonColors& colors = g_draw.colors.colors();
  PatBlt(mask, 0, 0, look.mask_width, look.mask_height, WHITENESS);
  const int source_x = kImageWidth * image_index;
  const COLORREF background = GetBkColor(image);
  SetBkColor(image, colors.face);
  BitBlt(mask, look.mask_x, look.mask_y, kImageWidth, kImageHeight, image, source_x, 0, SRCCOPY);
  SetBkColor(image, colors.highlight);
  BitBlt(mask, look.mask_x + 24, look.mask_y, kImageWidth, kImageHeight, image, source_x, 0,
         SRCCOPY);
  BitBlt(mask, look.mask_x, look.mask_y, kImageWidth, kImageHeight, mask, look.mask_x + 24,
         look.mask_y, SRCPAINT);
  SetBkColor(image, background);
}

// Paints `brush` through the mask at (x, y) with `rop`; monochrome black and white map to
// the text colour black and the background white.
void paint_through_mask(HDC dc, int x, int y, const ButtonLook& look, HBRUSH brush, DWORD rop) {
  const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF background = SetBkColor(dc, RGB(255, 255, 255));
  HGDIOBJ previous = SelectObject(dc, brush);
  BitBlt(dc, x, y, look.mask_width, look.mask_height, g_draw.mask_dc, 0, 0, rop);
  SelectObject(dc, previous);
  SetTextColor(dc, text);
  SetBkColor(dc, background);
}

// Reads the colours; a change remakes the brushes and pens in use and marks every loaded
// strip as stale.
void refresh_colors() {
  if (!g_draw.colors.refresh(current_colors())) return;
  ++g_draw.color_generation;
  if (g_draw.users > 0) remake_color_tools();
  if (g_draw.dither_users > 0) create_dither_brush(true);
}

}  // namespace

bool acquire_draw_objects() {
  if (g_draw.users == 0) {
    HDC image = CreateCompatibleDC(nullptr);
    HDC mask = CreateCompatibleDC(nullptr);
    HBITMAP mask_bitmap = CreateBitmap(kMaskWidth, kMaskHeight, 1, 1, nullptr);
    refresh_colors();
    ColorTools tools;
    if (!image || !mask || !mask_bitmap || !make_color_tools(g_draw.colors.colors(), &tools)) {
      if (image) DeleteDC(image);
      if (mask) DeleteDC(mask);
      if (mask_bitmap) DeleteObject(mask_bitmap);
      return false;
    }
    g_draw.tools = tools;
    g_draw.image_dc = image;
    g_draw.image_dc_bitmap = GetCurrentObject(image, OBJ_BITMAP);
    g_draw.mask_dc = mask;
    g_draw.mask_bitmap = mask_bitmap;
    g_draw.mask_dc_bitmap = SelectObject(mask, mask_bitmap);
    g_draw.selected_model = nullptr;
    g_draw.selected_strip = -1;
  }
  ++g_draw.users;
  return true;
}

void release_draw_objects() {
  if (g_draw.users <= 0) return;
  if (--g_draw.users > 0) return;
  unselect_strip();
  SelectObject(g_draw.mask_dc, g_draw.mask_dc_bitmap);
  DeleteObject(g_draw.mask_bitmap);
  DeleteDC(g_draw.mask_dc);
  DeleteDC(g_draw.image_dc);
  delete_color_tools(g_draw.tools);
  g_draw.image_dc = g_draw.mask_dc = nullptr;
  g_draw.mask_bitmap = nullptr;
  g_draw.image_dc_bitmap = g_draw.mask_dc_bitmap = nullptr;
}

bool create_dither_brush(bool rebuild) {
  if (rebuild) {
    if (g_draw.dither_users <= 0) return false;
    HBRUSH brush = make_dither_brush();
    if (!brush) return false;  // the old brush stays
    DeleteObject(g_draw.dither);
    g_draw.dither = brush;
    return true;
  }
  if (g_draw.dither_users == 0) {
    g_draw.dither = make_dither_brush();
    if (!g_draw.dither) return false;
  }
  ++g_draw.dither_users;
  return true;
}

void release_dither_brush() {
  if (g_draw.dither_users <= 0) return;
  if (--g_draw.dither_users > 0) return;
  DeleteObject(g_draw.dither);
  g_draw.dither = nullptr;
}

SharedDrawObjects shared_draw_objects() {
  SharedDrawObjects now;
  now.users = g_draw.users;
  now.dither_users = g_draw.dither_users;
  now.image_dc = g_draw.image_dc;
  now.mask_dc = g_draw.mask_dc;
  now.mask_bitmap = g_draw.mask_bitmap;
  now.highlight_brush = g_draw.tools.highlight_brush;
  now.shadow_brush = g_draw.tools.shadow_brush;
  now.highlight_pen = g_draw.tools.highlight_pen;
  now.shadow_pen = g_draw.tools.shadow_pen;
  now.frame_pen = g_draw.tools.frame_pen;
  now.dither = g_draw.dither;
  return now;
}

HBITMAP load_remapped_bitmap(HINSTANCE instance, std::uint16_t id) {
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_BITMAP));
  if (!found) return nullptr;
  const DWORD size = SizeofResource(instance, found);
  HGLOBAL loaded = LoadResource(instance, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return nullptr;
  // The resource's pages are read-only: the colours are changed in a copy.
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  std::vector<std::uint8_t> dib(first, first + size);
  DibLayout layout;
  if (read_dib_layout(dib.data(), dib.size(), &layout) != DibCheck::ok) return nullptr;
  remap_strip_colors(dib.data(), layout, strip_color_map(current_colors()));

  const int width = layout.width;
  const int height = layout.height < 0 ? -layout.height : layout.height;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC target = bitmap ? CreateCompatibleDC(screen) : nullptr;
  bool copied = false;
  if (target) {
    HGDIOBJ previous = SelectObject(target, bitmap);
    copied = StretchDIBits(target, 0, 0, width, height, 0, 0, width, height,
                           dib.data() + layout.bits_offset,
                           reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS,
                           SRCCOPY) != 0;
    SelectObject(target, previous);
    DeleteDC(target);
  }
  ReleaseDC(nullptr, screen);
  if (!copied) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}

bool select_strip_bitmap(HDC image_dc, ToolbarModel& model, int image_index) {
  const int index = model.strip_of_image(image_index);
  if (index < 0) return false;
  ToolbarStrip& strip = model.strips[index];
  // A bitmap loaded in other colours is made again.
  if (strip.instance && strip.colors_loaded != g_draw.color_generation)
    delete_loaded_bitmap(strip);
  HBITMAP bitmap = strip_bitmap(strip);
  if (g_draw.selected_model == &model && g_draw.selected_strip == index && bitmap &&
      GetCurrentObject(image_dc, OBJ_BITMAP) == bitmap)
    return true;

  if (strip.instance) {
    if (bitmap && !SelectObject(image_dc, bitmap)) {
      delete_loaded_bitmap(strip);
      bitmap = nullptr;
    }
    if (!bitmap) {
      bitmap = load_remapped_bitmap(static_cast<HINSTANCE>(strip.instance), strip.id);
      if (!bitmap) return false;
      strip.cached_bitmap = bitmap;
      strip.colors_loaded = g_draw.color_generation;
      if (!SelectObject(image_dc, bitmap)) return false;
    }
  } else if (!bitmap || !SelectObject(image_dc, bitmap)) {
    return false;  // the caller's bitmap: used as it is, never deleted here
  }
  g_draw.selected_model = &model;
  g_draw.selected_strip = index;
  SetWindowOrgEx(image_dc, kImageWidth * strip.first, 0, nullptr);
  return true;
}

void delete_strip_bitmaps(ToolbarModel& model) {
  // Only strips loaded from a resource have a bitmap of their own.
  for (ToolbarStrip& strip : model.strips) delete_loaded_bitmap(strip);
  if (g_draw.selected_model == &model) unselect_strip();
}

void draw_button(HDC dc, int x, int y, int width, int height, ToolbarModel& model,
                 int button_index) {
  if (button_index < 0 || button_index >= model.button_count()) return;
  const ToolbarButton& button = model.buttons[button_index];
  const ButtonLook look = button_look(button.state, width, height);
  const ButtonColors colors = g_draw.colors.colors();
  const COLORREF background = GetBkColor(dc);
  const int w = width, h = height;
  fill(dc, x, y, w, h, colors.face);
  fill(dc, x + 1, y, w - 2, 1, colors.frame);
  fill(dc, x + 1, y + h - 1, w - 2, 1, colors.frame);
  fill(dc, x, y + 1, 1, h - 2, colors.frame);
  fill(dc, x + w - 1, y + 1, 1, h - 2, colors.frame);
  if (look.sunken) {
    fill(dc, x + 1, y + 1, 1, h - 2, colors.shadow);
    fill(dc, x + 1, y + 1, w - 2, 1, colors.shadow);
  } else {
    fill(dc, x + 1, y + 1, 1, h - 3, colors.highlight);
    fill(dc, x + 1, y + 1, w - 3, 1, colors.highlight);
    fill(dc, x + w - 2, y + 1, 1, h - 2, colors.shadow);
    fill(dc, x + 1, y + h - 2, w - 2, 1, colors.shadow);
    fill(dc, x + w - 3, y + 2, 1, h - 4, colors.shadow);
    fill(dc, x + 2, y + h - 3, w - 4, 1, colors.shadow);
  }
  SetBkColor(dc, background);

  HDC image = g_draw.image_dc;
  if (!image || !select_strip_bitmap(image, model, button.image)) return;
  const int source_x = kImageWidth * button.image;
  if (look.copy_image)
    BitBlt(dc, x + look.image_x, y + look.image_y, kImageWidth, kImageHeight, image, source_x, 0,
           SRCCOPY);
  bool mask_built = false;
  if (look.engraved) {
    build_mask(look, button.image);
    mask_built = true;
    if (look.highlight_copy)
      paint_through_mask(dc, x + 3, y + 3, look, g_draw.tools.highlight_brush, kRopBrushOnBlack);
    paint_through_mask(dc, x + 2, y + 2, look, g_draw.tools.shadow_brush, kRopBrushOnBlack);
    // The dither must leave the highlight copy, one pixel lower right, uncovered.
    if (look.trim_mask)
      BitBlt(g_draw.mask_dc, 1, 1, look.inner_width - 4, look.inner_height - 4, g_draw.mask_dc,
             0, 0, SRCAND);
  }
  if (look.dither && g_draw.dither) {
    if (!mask_built) build_mask(look, button.image);
    paint_through_mask(dc, x + 2, y + 2, look, g_draw.dither, kRopBrushOnWhite);
  }
}

void paint_toolbar(HWND window, ToolbarModel& model) {
  refresh_colors();
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  if (client.right - client.left <= 0 || !g_draw.image_dc) {
    EndPaint(window, &paint);
    return;
  }
  // Each button where the model's hit test finds it.
  for (int i = 0; i < model.button_count(); ++i) {
    ToolbarRect r;
    if ((model.buttons[i].style & BTNSTYLE_SEPARATOR) || !model.button_rect(i, r)) continue;
    const RECT cell = {r.left, r.top, r.left + kButtonWidth, r.top + kButtonHeight};
    if (RectVisible(dc, &cell))
      draw_button(dc, r.left, r.top, kButtonWidth, kButtonHeight, model, i);
  }
  unselect_strip();

  if (!model.is_toolbox) {
    GetClientRect(window, &client);
    const int right = client.right, bottom = client.bottom;
    HGDIOBJ previous = SelectObject(dc, g_draw.tools.highlight_pen);
    MoveToEx(dc, right - 1, 0, nullptr);
    LineTo(dc, 0, 0);
    LineTo(dc, 0, bottom - 2);
    SelectObject(dc, g_draw.tools.shadow_pen);
    MoveToEx(dc, 0, bottom - 2, nullptr);
    LineTo(dc, right, bottom - 2);
    if (model.buttons_end() < right - 1) {
      MoveToEx(dc, right - 1, bottom - 2, nullptr);
      LineTo(dc, right - 1, 0);
    }
    SelectObject(dc, g_draw.tools.frame_pen);
    MoveToEx(dc, 0, bottom - 1, nullptr);
    LineTo(dc, right + 1, bottom - 1);
    SelectObject(dc, previous);
  }
  EndPaint(window, &paint);
}

}  // namespace zent
