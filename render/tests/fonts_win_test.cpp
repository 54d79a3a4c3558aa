// Fonts on Windows: matching against the installed fonts, realizing and adopting fonts on
// real device contexts, and the font dialogs with their hook.
#include "render/fonts.h"

#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zent {
namespace {

// Clears the whole field first and copies at most size - 1 characters, so the text ends in a zero
// even when the name is cut short. A size of 0 would wrap round in size - 1, so callers pass
// sizeof of a real array.
void set_text(char* field, std::size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

// Writes face, height, weight and italic both into the spec's own fields and into its logfont, so
// the two views agree when a test starts. As in a Windows LOGFONT, a negative height is a
// character height and a positive one a cell height. The ints are narrowed to the 16-bit and 8-bit
// fields, so pass small values.
FontSpec wanted(const char* face, int height, int weight, int italic, int type) {
  FontSpec s;
  set_text(s.face, sizeof s.face, face);
  set_text(s.logfont.lfFaceName, sizeof s.logfont.lfFaceName, face);
  s.height = s.logfont.lfHeight = static_cast<std::int16_t>(height);
  s.weight = s.logfont.lfWeight = static_cast<std::int16_t>(weight);
  s.italic = s.logfont.lfItalic = static_cast<std::uint8_t>(italic);
  s.font_type = static_cast<std::int16_t>(type);
  return s;
}

// Records the relaxation in force at each enumeration of the real device.
class RecordingDevice : public FontDevice {
 public:
  explicit RecordingDevice(HDC dc) : inner_(make_dc_font_device(dc)) {}
  std::vector<std::int16_t> masks;
  void enumerate_fonts(const char* face, FontEnumProc proc, void* data) override {
    // The mask is global state that the matcher changes between its tries, so it has to be read
    // here, before the call is forwarded. The vector then holds one entry per enumeration, in
    // order, and its length is the number of tries.
    masks.push_back(font_match_mask);
    inner_->enumerate_fonts(face, proc, data);
  }
  bool current_font(TextMetrics* tm, char* face, std::size_t size) override {
    return inner_->current_font(tm, face, size);
  }
  std::int16_t log_pixels_x() override { return inner_->log_pixels_x(); }
  std::int16_t log_pixels_y() override { return inner_->log_pixels_y(); }
  void* create_font(const LogFont16& lf) override { return inner_->create_font(lf); }
  bool measure_font(void* font, TextMetrics* tm) override { return inner_->measure_font(font, tm); }
  void delete_font(void* font) override { inner_->delete_font(font); }

 private:
  std::unique_ptr<FontDevice> inner_;
};

// An installed font of one family as enumeration reports it.
struct Found {
  std::string face;
  LOGFONTA lf;
  TEXTMETRICA tm;
  DWORD type;
};

// The structures belong to GDI and last only for the call, so they are copied into the vector that
// p points to. Returning 1 keeps the enumeration going; 0 would end it after the first font.
int CALLBACK collect_families(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM p) {
  reinterpret_cast<std::vector<Found>*>(p)->push_back({lf->lfFaceName, *lf, *tm, type});
  return 1;
}

// With a null family GDI reports one sample font per family; with a name it reports the styles of
// that family. first_family uses the first form to find names and the second to look inside them.
std::vector<Found> installed_fonts(HDC dc, const char* family) {
  std::vector<Found> all;
  EnumFontFamiliesA(dc, family, collect_families, reinterpret_cast<LPARAM>(&all));
  return all;
}

// The first family of the given type that has a plain (not underlined) style.
bool first_family(HDC dc, DWORD type_bit, Found* out) {
  for (const Found& f : installed_fonts(dc, nullptr)) {
    if (!(f.type & type_bit) || f.lf.lfUnderline) continue;
    // The sample from the outer loop need not be the style wanted, so the family is listed again
    // by name. The type is checked once more because one name can cover fonts of several types.
    // When nothing fits, out keeps what the caller put there.
    for (const Found& style : installed_fonts(dc, f.face.c_str())) {
      if ((style.type & type_bit) && !style.lf.lfUnderline) {
        *out = style;
        return true;
      }
    }
  }
  return false;
}

class InstalledFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    // An information context can be asked about fonts and metrics without being drawn on, which is
    // enough for matching and measuring here.
    dc_ = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override {
    // The printer source is global, so it is put back to an empty one for the next test. TearDown
    // also runs when the assertion in SetUp failed, hence the null check on the next line.
    set_printer_context_source(PrinterContextSource{});
    if (dc_) DeleteDC(dc_);
  }
  HDC dc_ = nullptr;
};

TEST_F(InstalledFonts, RasterFontOfAMissingSizeIsFoundAtTheHeightRelaxation) {
  Found raster{};
  if (!first_family(dc_, RASTER_FONTTYPE, &raster)) GTEST_SKIP() << "no raster font installed";
  // Turns the cell height into a character height with the minus sign LOGFONT uses for it: a cell
  // of 16 with an internal leading of 3 gives 3 - 16 = -13.
  const int char_height = raster.tm.tmInternalLeading - raster.tm.tmHeight;

  struct Case {
    const char* name;
    int height;
    int italic;
    // The relaxations expected, one per enumeration: {0} means the first, strict try already found
    // the font.
    std::vector<std::int16_t> masks;
    int want_height;
  };
  // The first two cases name the same installed size, as -13 and as 13 in the example above, and
  // both must end at -13. The third asks for 97 pixels, which no bitmap size should offer, so the
  // matcher goes through the masks up to 48 before it accepts another size.
  const Case cases[] = {
      {"installed size", char_height, raster.lf.lfItalic, {0}, char_height},
      {"cell height given", raster.tm.tmHeight - raster.tm.tmInternalLeading, raster.lf.lfItalic,
       {0}, char_height},
      {"size nowhere installed", -97, raster.lf.lfItalic, {0, 1, 2, 3, 16, 17, 18, 19, 48}, -97},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + raster.face);
    RecordingDevice device(dc_);
    FontSpec spec = wanted(raster.face.c_str(), c.height, raster.lf.lfWeight, c.italic,
                           kRasterFontType);
    ASSERT_TRUE(match_installed_font(&device, &spec));
    EXPECT_EQ(device.masks, c.masks);
    // Even when a font of another size was accepted, the spec keeps the height asked for, so -97
    // stays -97.
    EXPECT_EQ(spec.logfont.lfHeight, c.want_height);
    EXPECT_STREQ(spec.logfont.lfFaceName, raster.face.c_str());
    ASSERT_TRUE(create_spec_font(&device, &spec));
    EXPECT_GT(spec.tm_height, 0);
    EXPECT_EQ(spec.log_pixels_y, GetDeviceCaps(dc_, LOGPIXELSY));
    // The font was made through this device and nothing else frees it, so it is deleted before the
    // next round.
    device.delete_font(spec.font);
  }
}

TEST_F(InstalledFonts, ScalableFontTakesTheWantedSizeAndStyle) {
  Found tt{};
  if (!first_family(dc_, TRUETYPE_FONTTYPE, &tt)) GTEST_SKIP() << "no TrueType font installed";
  RecordingDevice device(dc_);
  FontSpec spec = wanted(tt.face.c_str(), -37, tt.lf.lfWeight, tt.lf.lfItalic, kTrueTypeFontType);
  ASSERT_TRUE(match_installed_font(&device, &spec)) << tt.face;
  // An outline font can be scaled to any height, so 37 pixels need no relaxation and one
  // enumeration is enough.
  EXPECT_EQ(device.masks, std::vector<std::int16_t>{0});
  EXPECT_EQ(spec.logfont.lfHeight, -37);
  ASSERT_TRUE(create_spec_font(&device, &spec));
  // A 37-pixel character height makes a font at least that tall.
  EXPECT_GE(spec.tm_height, 37);
  device.delete_font(spec.font);

  // A weight the family lacks: italic is relaxed first (to no avail), then the weight.
  std::vector<Found> styles = installed_fonts(dc_, tt.face.c_str());
  int absent = 100;
  // Looks for the lowest multiple of 100 that no style of the family has. The step adds 100 only
  // after a hit, so absent stays on the free value: with weights 100, 200 and 400 it goes 100,
  // 200, 300 and stops. If all nine are taken it reaches 1000 and the assertion below ends the
  // test.
  for (bool taken = true; taken && absent <= 900; absent += taken ? 100 : 0) {
    taken = false;
    for (const Found& f : styles) taken = taken || f.lf.lfWeight == absent;
  }
  ASSERT_LE(absent, 900);
  RecordingDevice relaxed(dc_);
  FontSpec heavy = wanted(tt.face.c_str(), -15, absent, tt.lf.lfItalic, kTrueTypeFontType);
  ASSERT_TRUE(match_installed_font(&relaxed, &heavy));
  // Mask 1 lets italic differ, which does not help as only the weight is wrong; mask 2 lets the
  // weight differ and finds the font.
  EXPECT_EQ(relaxed.masks, (std::vector<std::int16_t>{0, 1, 2}));
  // The relaxation affects the search alone: weight and italic come out as they were asked for,
  // not as the installed style has them.
  EXPECT_EQ(heavy.logfont.lfWeight, absent);
  EXPECT_EQ(heavy.logfont.lfItalic, tt.lf.lfItalic);

  RecordingDevice none(dc_);
  FontSpec missing = wanted("No Such Face Anywhere", -12, 400, 0, kTrueTypeFontType);
  EXPECT_FALSE(match_installed_font(&none, &missing));
  // With an unknown face no relaxation can help, so the search runs through all twelve tries
  // before it returns false, three more than the raster size above needed.
  EXPECT_EQ(none.masks.size(), 12u);
}

TEST_F(InstalledFonts, RealizeAndAdoptOnTheDisplay) {
  Found tt{};
  if (!first_family(dc_, TRUETYPE_FONTTYPE, &tt)) GTEST_SKIP() << "no TrueType font installed";

  // A font that is gone falls back to the display's own font.
  FontSpec gone = wanted("No Such Face Anywhere", -12, 400, 0, kTrueTypeFontType);
  // The result 1 reports that the spec was changed. The checks below show that it then names a
  // face other than the one asked for and owns a font.
  EXPECT_EQ(realize_font_spec(kScreenFontCommand, &gone, kRealizeMatch | kRealizeCreate, nullptr), 1);
  EXPECT_NE(gone.font, nullptr);
  EXPECT_NE(gone.face[0], '\0');
  EXPECT_STRNE(gone.face, "No Such Face Anywhere");

  // A font read from a file replaces it once, and not again when it is the same.
  FontSpec stored = wanted(tt.face.c_str(), -20, tt.lf.lfWeight, tt.lf.lfItalic, kTrueTypeFontType);
  EXPECT_EQ(adopt_font_spec(kScreenFontCommand, nullptr, &gone, &stored), 1);
  EXPECT_STREQ(gone.face, tt.face.c_str());
  EXPECT_EQ(gone.logfont.lfHeight, -20);
  EXPECT_NE(gone.font, nullptr);
  // The first call left gone equal to stored, so the second finds nothing to take over and returns
  // 0. A caller can use the result to tell whether anything must be redrawn.
  EXPECT_EQ(adopt_font_spec(kScreenFontCommand, nullptr, &gone, &stored), 0);

  // Still installed: flag 1 keeps the font as it is.
  void* kept = gone.font;
  EXPECT_EQ(realize_font_spec(kScreenFontCommand, &gone, kRealizeMatch, nullptr), 0);
  EXPECT_EQ(gone.font, kept);
  delete_spec_font(&gone);
  EXPECT_EQ(gone.font, nullptr);
}

// Saves the state of the new context so that release_display has one to go back to. A failed
// CreateICA is handed on as null without a save.
HDC make_display_ic(void*) {
  HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (dc) SaveDC(dc);
  return dc;
}
void* display_as_printer(void* window) { return make_display_ic(window); }
void release_display(void* dc) {
  // Going back to the saved state deselects whatever was selected since, so no font is still in
  // use by the context when it is deleted. This pairs with the SaveDC in make_display_ic, so pass
  // only contexts made there.
  RestoreDC(static_cast<HDC>(dc), -1);
  DeleteDC(static_cast<HDC>(dc));
}

TEST_F(InstalledFonts, PrinterFontWithoutAPrinterKeepsTheChoice) {
  Found tt{};
  if (!first_family(dc_, TRUETYPE_FONTTYPE, &tt)) GTEST_SKIP() << "no TrueType font installed";
  FontSpec spec = wanted(tt.face.c_str(), -50, tt.lf.lfWeight, tt.lf.lfItalic, kTrueTypeFontType);
  // The spec claims to be made for 300 dots per inch, where 50 pixels are 50 * 72 / 300 = 12
  // points. The rescaling below starts from this number.
  spec.log_pixels_x = spec.log_pixels_y = 300;
  LOGFONTA lf{};
  lf.lfHeight = -12;
  // A real font is put in so that the test can see it dropped when no printer is there to make
  // another.
  spec.font = CreateFontIndirectA(&lf);
  FontSpec before = spec;

  // No printer: only the font goes.
  EXPECT_EQ(realize_font_spec(kPrinterFontCommand, &spec, kRealizeMatch | kRealizeCreate, nullptr), 0);
  EXPECT_EQ(spec.font, nullptr);
  EXPECT_STREQ(spec.face, before.face);
  EXPECT_EQ(spec.height, -50);
  EXPECT_EQ(spec.log_pixels_y, 300);

  // With a printer (here the display stands in) opening rescales a copy only.
  PrinterContextSource source;
  source.create_printer_ic = display_as_printer;
  source.create_printer_dc = display_as_printer;
  source.release_printer_dc = release_display;
  set_printer_context_source(source);
  const int dpi = GetDeviceCaps(dc_, LOGPIXELSY);
  // The second round repeats the first to show that opening and closing leave nothing behind that
  // would scale the height twice.
  for (int round = 0; round < 2; ++round) {
    FontSpec rescaled;
    void* dc = open_font_device(kPrinterFontCommand, &spec, nullptr, &rescaled);
    ASSERT_NE(dc, nullptr);
    // On a display of 96 dots per inch this is -50 * 96 / 300 = -16, the same point size at the
    // other resolution.
    EXPECT_EQ(rescaled.height, MulDiv(-50, dpi, 300)) << round;
    EXPECT_EQ(spec.height, -50) << round;
    close_font_device(kPrinterFontCommand, dc);
  }
  // Unlike opening, realizing writes the rescaled height and the new resolution back into the spec
  // itself.
  EXPECT_EQ(realize_font_spec(kPrinterFontCommand, &spec, kRealizeMatch | kRealizeCreate, nullptr), 1);
  EXPECT_NE(spec.font, nullptr);
  EXPECT_EQ(spec.height, MulDiv(-50, dpi, 300));
  EXPECT_EQ(spec.log_pixels_y, dpi);
  delete_spec_font(&spec);
}

// --- The font dialogs -----------------------------------------------------------------

struct DialogSeen {
  std::string caption;
  std::string apply_text;
  // Starts as true so that a dialog that was not inspected fails the check for a hidden
  // description.
  bool description_visible = true;
  bool face_list_focused = false;
  int apply_width = 0, ok_width = 0, cancel_width = 0, apply_text_width = 0;
  // The one input among these fields: the test sets it before opening the dialog, and
  // inspect_dialog presses that button. The others are what was observed.
  int answer = IDCANCEL;
  bool seen = false;
};
// Global because a timer callback gets no pointer of the caller's to store its findings through.
DialogSeen seen;
int changes = 0;

BOOL CALLBACK find_dialog(HWND w, LPARAM p) {
  char cls[32] = {};
  GetClassNameA(w, cls, sizeof cls);
  // #32770 is the window class of Windows dialogs. A dialog still hidden is passed over, so it is
  // not read before it is shown; FALSE ends the search at the first match.
  if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(w)) {
    *reinterpret_cast<HWND*>(p) = w;
    return FALSE;
  }
  return TRUE;
}

int width_of(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return r.right - r.left;
}

void CALLBACK inspect_dialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), find_dialog, reinterpret_cast<LPARAM>(&dialog));
  // Called from the dialog's own message loop. As long as no dialog is visible the timer is left
  // running and this is tried again at its next tick; once one is found the timer is killed so
  // that the inspection happens once.
  if (!dialog) return;
  KillTimer(nullptr, timer);
  char buf[128] = {};
  GetWindowTextA(dialog, buf, sizeof buf);
  seen.caption = buf;
  GetDlgItemTextA(dialog, 1026, buf, sizeof buf);
  seen.apply_text = buf;
  seen.description_visible = IsWindowVisible(GetDlgItem(dialog, 1093)) != FALSE;
  // Where the dialog puts the focus shows once it is the active window; while another
  // program's window is in front (tests run side by side) this thread has no focus at all.
  SetForegroundWindow(dialog);
  SetActiveWindow(dialog);
  HWND focus = GetFocus();
  HWND faces = GetDlgItem(dialog, 1136);
  // The focus may sit in an edit field inside the face list rather than on the list itself, so its
  // children count too.
  seen.face_list_focused = focus && (focus == faces || IsChild(faces, focus));
  seen.apply_width = width_of(dialog, 1026);
  seen.ok_width = width_of(dialog, IDOK);
  seen.cancel_width = width_of(dialog, IDCANCEL);
  seen.seen = true;
  // Posted rather than sent, so this callback returns first and the dialog then handles the button
  // press in its own loop.
  PostMessageA(dialog, WM_COMMAND, seen.answer, 0);
}

int run_dialog_for_test(void* choose_font, unsigned) {
  // The timer has to be set before ChooseFontA, which does not return until the dialog is closed.
  SetTimer(nullptr, 0, 50, inspect_dialog);
  return ChooseFontA(static_cast<CHOOSEFONTA*>(choose_font));
}

class FontDialog : public InstalledFonts {
 protected:
  void SetUp() override {
    InstalledFonts::SetUp();
    HWND probe = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!probe) GTEST_SKIP() << "no window station to show dialogs on";
    DestroyWindow(probe);
    FontDialogHost host;
    host.run_font_dialog = run_dialog_for_test;
    // The two callbacks add different amounts, so one number tells which ran and how often: 1 is
    // one screen change, 100 one printer change.
    host.screen_font_changed = [] { ++changes; };
    host.printer_font_changed = [] { changes += 100; };
    set_font_dialog_host(host);
    seen = DialogSeen{};
    changes = 0;
    saved_screen_ = screen_font;
    saved_printer_ = printer_font;
  }
  void TearDown() override {
    // Fonts made by the test are deleted before the saved specs overwrite their handles;
    // afterwards nothing would refer to them.
    delete_spec_font(&screen_font);
    delete_spec_font(&printer_font);
    screen_font = saved_screen_;
    printer_font = saved_printer_;
    set_font_dialog_host(FontDialogHost{});
    InstalledFonts::TearDown();
  }
  FontSpec saved_screen_, saved_printer_;
};

TEST_F(FontDialog, ScreenFontIsTakenFromTheDialog) {
  Found tt{};
  if (!first_family(dc_, TRUETYPE_FONTTYPE, &tt)) GTEST_SKIP() << "no TrueType font installed";
  screen_font = wanted(tt.face.c_str(), -16, tt.lf.lfWeight, tt.lf.lfItalic, kTrueTypeFontType);
  seen.answer = IDOK;
  EXPECT_EQ(choose_font_command(nullptr, kScreenFontCommand), 1);
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.caption, "Screen font");
  EXPECT_FALSE(seen.description_visible);
  EXPECT_TRUE(seen.face_list_focused);
  EXPECT_STREQ(screen_font.face, tt.face.c_str());
  // The dialog's choice is stored as a character height, so it is negative, and the logfont must
  // carry the same number.
  EXPECT_LT(screen_font.height, 0);
  EXPECT_EQ(screen_font.logfont.lfHeight, screen_font.height);
  EXPECT_GT(screen_font.point_size, 0);
  EXPECT_NE(screen_font.font, nullptr);
  EXPECT_EQ(screen_font.log_pixels_y, GetDeviceCaps(dc_, LOGPIXELSY));
  EXPECT_GT(screen_font.tm_height, 0);
  EXPECT_EQ(changes, 1);
}

TEST_F(FontDialog, PrinterDialogOffersTheTestPrint) {
  // Without a printer there is no printer font dialog.
  EXPECT_EQ(choose_font_command(nullptr, kPrinterFontCommand), 0);
  // The dialog was not opened at all, rather than opened and cancelled: the timer callback would
  // have set this flag.
  EXPECT_FALSE(seen.seen);

  PrinterContextSource source;
  source.create_printer_ic = display_as_printer;
  source.release_printer_dc = release_display;  // no printer DC: the test print does nothing
  set_printer_context_source(source);
  const FontSpec before = printer_font;
  seen.answer = IDCANCEL;
  EXPECT_EQ(choose_font_command(nullptr, kPrinterFontCommand), 0);
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.caption, "Printer font");
  EXPECT_EQ(seen.apply_text, "&Test print");
  EXPECT_FALSE(seen.description_visible);
  // The apply button carries the longer text for the test print, and OK and Cancel must not be
  // narrower than it.
  EXPECT_GE(seen.ok_width, seen.apply_width);
  EXPECT_GE(seen.cancel_width, seen.apply_width);
  // Cancelling leaves the chosen face alone. The whole field is compared, including the bytes
  // after the end of the name.
  EXPECT_EQ(std::memcmp(printer_font.face, before.face, sizeof before.face), 0);
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace zent
