// The Representation dialog and the font dialogs on their own templates, on real windows:
// each test opens the dialog through its command, a helper thread works the controls as a
// user would, and the test checks what the command changed (and that Cancel changes
// nothing). Screenshots of the dialogs go into the build folder.
#include <windows.h>
#include <commdlg.h>

#include "render/representation_dialog_win.h"

#include "render/colors.h"
#include "render/fonts.h"
#include "render/gdi_canvas.h"
#include "render/resources/display_dialogs_ids.h"
#include "render/tests/dialog_test_driver_win.h"

#include "core/platform/message_box.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zent {
namespace {

using namespace dialog_test;

// A picture that cannot be saved fails the test without ending it (EXPECT, not ASSERT), so the
// helper thread still goes on to press the button that closes the dialog.
void screenshot(HWND dialog, const char* name) {
  EXPECT_TRUE(save_dialog_screenshot(dialog, name)) << name;
}

// Records what the host of the Representation dialog is asked.
struct HostCalls {
  int refreshes = 0;
  // The argument of the latest refresh; an earlier one is overwritten.
  bool layout_stale = false;
  // One entry for each dialog opened through the host's dialog_box_param hook, in order of
  // opening.
  std::vector<DWORD> help_ids;
  // An answer rather than a record: the test sets it before opening the dialog, and the
  // addin_attached hook returns it.
  bool addin = false;
};
// At namespace level, so that the hooks below reach it without captures. SetUp replaces it with a
// fresh one for each test.
HostCalls calls;

RenderDialogHost recording_host() {
  RenderDialogHost h;
  // Notes the help id, then shows the real dialog, so the modal loop runs on the test thread and
  // its result goes back to the command.
  h.dialog_box_param = [](HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init,
                          DWORD help) {
    calls.help_ids.push_back(help);
    return DialogBoxParamA(instance, name, owner, proc, init);
  };
  h.refresh_diagram_windows = [](bool stale) {
    ++calls.refreshes;
    calls.layout_stale = stale;
  };
  h.addin_attached = [] { return calls.addin; };
  h.addin_special_lines_label = [] { return "Marked lines"; };
  return h;
}

// The command works on global state, so the fixture copies it, gives the test a known start
// (horizontal If, numbers off, default colours) and puts the copies back afterwards.
class RepresentationDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_scheme_ = color_scheme;
    // TearDown reads these back by position, 0 to 4; a flag added or moved here must be added or
    // moved there too.
    saved_flags_ = {if_vertical, line_numbers_shown, segment_numbers_shown, file_in_separate_window,
                    segment_in_separate_window};
    saved_settings_ = settings;
    // With the handles zeroed, a nonzero one after Ok was made during the test, and the saved
    // handles are no longer reachable through color_scheme.
    std::memset(color_scheme.objects, 0, sizeof color_scheme.objects);
    color_scheme.mono_pen = 0;
    set_default_colors(color_scheme.colors);
    for (Color& c : color_scheme.custom_colors) c = COLOR_WHITE_RGB;
    if_vertical = line_numbers_shown = segment_numbers_shown = false;
    file_in_separate_window = segment_in_separate_window = false;
    settings.settings_changed = 0;
    calls = HostCalls{};
    set_render_dialog_host(recording_host());
  }
  void TearDown() override {
    // Must come before color_scheme is restored: here it still holds the test's own handles,
    // afterwards it would hold the saved ones.
    delete_color_objects();
    set_render_dialog_host(RenderDialogHost{});
    color_scheme = saved_scheme_;
    if_vertical = saved_flags_[0];
    line_numbers_shown = saved_flags_[1];
    segment_numbers_shown = saved_flags_[2];
    file_in_separate_window = saved_flags_[3];
    segment_in_separate_window = saved_flags_[4];
    settings = saved_settings_;
  }

  ColorScheme saved_scheme_;
  std::vector<bool> saved_flags_;
  Settings saved_settings_;
};

// Texts in list order, fetched by messages that the dialog thread answers. CB_GETLBTEXT takes no
// buffer size, so an entry may have at most 99 characters before its null. If the count fails with
// CB_ERR (-1), the loop does not run and the result is empty.
std::vector<std::string> color_entries(HWND dialog) {
  std::vector<std::string> names;
  HWND list = GetDlgItem(dialog, IDC_COLOR_LIST);
  int n = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char name[100] = "";
    SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
    names.push_back(name);
  }
  return names;
}

// Entries of the colour list too wide to be read in its closed field.
std::string clipped_entries(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_COLOR_LIST);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // Not an empty string, so a caller that expects "" fails and shows this text.
  if (!GetComboBoxInfo(list, &info)) return "no combo box";
  // rcItem is the part that shows the selected text, without the drop-down button.
  const int room = info.rcItem.right - info.rcItem.left;
  HDC dc = GetDC(list);
  // A fresh DC measures with the system font; the widths mean something only in the list's own
  // font.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
  std::string clipped;
  for (const std::string& name : color_entries(dialog)) {
    SIZE size{};
    GetTextExtentPoint32A(dc, name.c_str(), static_cast<int>(name.size()), &size);
    if (size.cx > room) clipped += " [" + name + "]";
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return clipped;
}

// Selects the colour entry of `slot` as a user would (the dialog hears of the change).
void select_color_entry(HWND dialog, int slot) {
  HWND list = GetDlgItem(dialog, IDC_COLOR_LIST);
  int n = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // The slot is kept as the entry's item data. The list's index cannot stand in for it, since
    // the list may leave slots out, such as the special lines.
    if (SendMessageA(list, CB_GETITEMDATA, i, 0) != slot) continue;
    SendMessageA(list, CB_SETCURSEL, i, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE by itself; without this message the dialog would go on
    // showing the previous entry's colour.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_COLOR_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return;
  }
  ADD_FAILURE() << "no entry for slot " << slot;
}

// The colour in the middle of the sample button, once it has painted.
COLORREF sample_center(HWND dialog) {
  HWND sample = GetDlgItem(dialog, IDC_COLOR_SAMPLE);
  RedrawWindow(sample, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Sleep(100);
  RECT r;
  GetClientRect(sample, &r);
  HDC dc = GetDC(sample);
  // The pixel is read in client coordinates: a sample of 40 by 20 is read at (20, 10), away from
  // its border. Where that point is clipped, GetPixel gives CLR_INVALID, which equals no RGB value
  // and fails the comparison.
  COLORREF c = GetPixel(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ReleaseDC(sample, dc);
  return c;
}

// Works the real colour dialog: the red, green and blue fields take the colour, then Ok.
void choose_in_color_dialog(HWND representation, int r, int g, int b) {
  // Posted, not sent: the click opens a second modal dialog, and SendMessage would not return
  // until that one closed, though this thread has to work it.
  PostMessageA(GetDlgItem(representation, IDC_COLOR_SAMPLE), BM_CLICK, 0, 0);
  HWND colors = nullptr;
  wait_for([&] {
    // Gives back the Representation dialog itself while it has no popup open, hence the comparison
    // with it.
    HWND owned = GetLastActivePopup(representation);
    if (owned && owned != representation) colors = owned;
    return colors != nullptr && IsWindowVisible(colors);
  }, 10000);
  // ASSERT leaves this function only; the driver that called it goes on to its closing press.
  ASSERT_NE(colors, nullptr) << "no colour dialog";
  // The fields of red, green and blue of the system's colour dialog.
  const int fields[] = {706, 707, 708};
  const int values[] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    HWND edit = GetDlgItem(colors, fields[i]);
    ASSERT_NE(edit, nullptr) << fields[i];
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_string(values[i]).c_str()));
    // Tells the colour dialog of the new text as the edit control would: field id in the low word,
    // notification in the high word, control handle in lParam.
    SendMessageA(colors, WM_COMMAND, MAKEWPARAM(fields[i], EN_UPDATE), reinterpret_cast<LPARAM>(edit));
  }
  screenshot(colors, "dialog-colour.bmp");
  PostMessageA(colors, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(colors, IDOK)));
  // The caller next works the Representation dialog, which is busy until the colour dialog has
  // gone.
  wait_for([&] { return !IsWindow(colors); }, 5000);
}

// Two rounds over the same controls: the first changes them and cancels, so globals, settings and
// refresh count must stay as SetUp left them; the second makes similar choices and presses Ok. The
// drivers run on the helper thread and fill locals by reference, which can be read once
// with_dialog has joined that thread.
TEST_F(RepresentationDialog, OkTakesTheChoiceAndCancelChangesNothing) {
  bool horizontal_at_start = false;
  std::vector<std::string> names;
  COLORREF shown = 0;
  int cancelled = with_dialog("Representation", [&](HWND d) {
    horizontal_at_start = is_checked(d, IDC_IF_HORIZONTAL) && !is_checked(d, IDC_IF_VERTICAL);
    names = color_entries(d);
    EXPECT_EQ(clipped_entries(d), "");
    click(d, IDC_LINE_NUMBERS);
    click(d, IDC_FILE_IN_SEPARATE_WINDOW);
    // A click on the vertical picture chooses the vertical form.
    SendMessageA(GetDlgItem(d, IDC_IF_PICTURE_VERTICAL), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(wait_for([&] { return is_checked(d, IDC_IF_VERTICAL); }, 5000));
    EXPECT_EQ(focus_window(), GetDlgItem(d, IDC_IF_VERTICAL));
    select_color_entry(d, COLOR_CONDITION_LINES);
    // Read before the colour is chosen, so it must be the default that SetUp put into the scheme.
    shown = sample_center(d);
    choose_in_color_dialog(d, 10, 20, 30);
    press(d, IDCANCEL);
  }, [] { return representation_command(nullptr); });
  EXPECT_EQ(cancelled, 0);
  EXPECT_TRUE(horizontal_at_start);
  // Every named slot but the special lines, which only an add-in marks.
  const std::vector<std::string> expected = {
      "Structure diagram background", "Construct lines", "Condition frames", "Segments",
      "Line numbers", "Segment numbers", "Keywords", "Text", "Symbolic names", "Edit frame",
      "Current view (Overview)", "Page delimiters (Page preview)", "Critical constructs (Page preview)"};
  // Compares the order as well as the names.
  EXPECT_EQ(names, expected);
  EXPECT_EQ(shown, RGB(0, 0, 192));
  EXPECT_FALSE(line_numbers_shown);
  EXPECT_FALSE(if_vertical);
  EXPECT_FALSE(file_in_separate_window);
  // The colour dialog was closed with Ok in this round, yet the scheme keeps its default: the
  // choice is held back until the Representation dialog's own Ok.
  EXPECT_EQ(color_scheme.colors[COLOR_CONDITION_LINES], RGB(0, 0, 192));
  EXPECT_EQ(settings.settings_changed, 0);
  EXPECT_EQ(calls.refreshes, 0);

  COLORREF after_choice = 0;
  int result = with_dialog("Representation", [&](HWND d) {
    click(d, IDC_LINE_NUMBERS);
    click(d, IDC_SEGMENT_IN_SEPARATE_WINDOW);
    click(d, IDC_IF_VERTICAL);
    select_color_entry(d, COLOR_CONDITION_LINES);
    choose_in_color_dialog(d, 10, 20, 30);
    // The sample already shows the new colour before Ok.
    after_choice = sample_center(d);
    EXPECT_EQ(layout_faults(d), "");
    screenshot(d, "dialog-representation.bmp");
    press(d, IDOK);
  }, [] { return representation_command(nullptr); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(after_choice, RGB(10, 20, 30));
  EXPECT_TRUE(line_numbers_shown);
  EXPECT_TRUE(if_vertical);
  EXPECT_TRUE(segment_in_separate_window);
  EXPECT_FALSE(segment_numbers_shown);
  EXPECT_EQ(color_scheme.colors[COLOR_CONDITION_LINES], RGB(10, 20, 30));
  // The slot's pen was made anew for the new colour.
  LOGPEN pen{};
  // ASSERT, because the next line reads the pen through this handle.
  ASSERT_NE(color_scheme.objects[COLOR_CONDITION_LINES], 0u);
  GetObjectA(reinterpret_cast<HGDIOBJ>(color_scheme.objects[COLOR_CONDITION_LINES]), sizeof pen, &pen);
  EXPECT_EQ(pen.lopnColor, RGB(10, 20, 30));
  EXPECT_EQ(pen.lopnStyle, static_cast<UINT>(PS_DOT));
  EXPECT_EQ(settings.settings_changed, 1);
  EXPECT_EQ(calls.refreshes, 1);
  EXPECT_TRUE(calls.layout_stale);
  // One entry per round. The colour dialogs opened in between do not pass through the hook.
  EXPECT_EQ(calls.help_ids, (std::vector<DWORD>{0, 0}));
}

TEST_F(RepresentationDialog, DefaultGivesTheHorizontalIfAndTheDefaultColours) {
  // Starts away from the defaults, so that the Default button has something to undo.
  if_vertical = true;
  segment_numbers_shown = true;
  file_in_separate_window = true;
  color_scheme.colors[COLOR_KEYWORDS] = RGB(1, 2, 3);
  bool cleared = false;
  COLORREF keywords = 0;
  int result = with_dialog("Representation", [&](HWND d) {
    EXPECT_TRUE(is_checked(d, IDC_IF_VERTICAL));
    EXPECT_TRUE(is_checked(d, IDC_SEGMENT_NUMBERS));
    press(d, IDC_DEFAULT);
    // Can be checked without waiting: press returns after the dialog has handled the command.
    cleared = !is_checked(d, IDC_SEGMENT_NUMBERS) && !is_checked(d, IDC_FILE_IN_SEPARATE_WINDOW) &&
              is_checked(d, IDC_IF_HORIZONTAL) && !is_checked(d, IDC_IF_VERTICAL);
    select_color_entry(d, COLOR_KEYWORDS);
    keywords = sample_center(d);
    press(d, IDOK);
  }, [] { return representation_command(nullptr); });
  EXPECT_TRUE(cleared);
  EXPECT_EQ(keywords, RGB(0, 0, 255));
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(if_vertical);
  EXPECT_FALSE(segment_numbers_shown);
  EXPECT_FALSE(file_in_separate_window);
  EXPECT_EQ(color_scheme.colors[COLOR_KEYWORDS], RGB(0, 0, 255));

  // Ok with nothing changed: no refresh, nothing to save.
  settings.settings_changed = 0;
  // The first Ok counted a change; clearing both marks lets the second Ok be judged alone.
  calls.refreshes = 0;
  result = with_dialog("Representation", [](HWND d) { press(d, IDOK); },
                       [] { return representation_command(nullptr); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(calls.refreshes, 0);
  EXPECT_EQ(settings.settings_changed, 0);
}

TEST_F(RepresentationDialog, AnAttachedAddInGetsItsSpecialLinesColour) {
  calls.addin = true;
  std::vector<std::string> names;
  with_dialog("Representation", [&](HWND d) {
    names = color_entries(d);
    press(d, IDCANCEL);
  }, [] { return representation_command(nullptr); });
  // Calling back() on an empty vector is undefined, so the test stops here if the driver gathered
  // nothing.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "Marked lines");
}

// --- The font dialogs on the program's template -------------------------------------------

HDC display_as_printer(void*) { return CreateICA("DISPLAY", nullptr, nullptr, nullptr); }

// Records the message boxes and answers OK.
struct RecordedBoxes : FramelessMessageBoxHost {
  std::vector<std::string> texts;
  bool frame_enabled() override { return true; }
  // Nothing appears on screen, so a message raised while the helper thread waits in press cannot
  // block it.
  int show_box(const char* text, const char*, std::uint16_t) override {
    texts.push_back(text ? text : "");
    return BUTTON_OK;
  }
};

class FontDialogTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_screen_ = screen_font;
    saved_printer_ = printer_font;
    PrinterContextSource source;
    source.create_printer_ic = [](void* w) -> void* { return display_as_printer(w); };
    // A device that takes no document: the test print must report it.
    source.create_printer_dc = [](void* w) -> void* { return display_as_printer(w); };
    source.release_printer_dc = [](void* dc) { DeleteDC(static_cast<HDC>(dc)); };
    set_printer_context_source(source);
    // The host points at a member of this fixture, so TearDown must detach it before the fixture
    // is destroyed.
    set_message_box_host(&boxes_);
    saved_queue_ = startup_queue_active;
    startup_queue_active = 0;
  }
  void TearDown() override {
    startup_queue_active = saved_queue_;
    set_message_box_host(nullptr);
    set_printer_context_source(PrinterContextSource{});
    delete_spec_font(&screen_font);
    delete_spec_font(&printer_font);
    screen_font = saved_screen_;
    printer_font = saved_printer_;
  }

  RecordedBoxes boxes_;
  std::uint16_t saved_queue_ = 0;
  FontSpec saved_screen_, saved_printer_;
};

// The dialog ends three quarters of a base unit below its sample, which is the lowest
// control shown.
void expect_cut_below_sample(HWND d) {
  RECT client;
  GetClientRect(d, &client);
  // MapDialogRect turns vertical units into pixels at an eighth of the base height each, so 6
  // units are three quarters. With a base height of 16 pixels, unit.bottom becomes 6 * 16 / 8 =
  // 12, and a group ending at 200 needs a client area ending at 212.
  RECT unit = {0, 0, 0, 6};
  MapDialogRect(d, &unit);
  EXPECT_EQ(client.bottom, rect_in(d, IDC_FONT_SAMPLE_GROUP).bottom + unit.bottom);
  // The description remains in the dialog but hidden; layout_faults skips hidden controls, so it
  // is not reported as lying outside.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_FONT_DESCRIPTION)));
  EXPECT_EQ(layout_faults(d), "");
}

TEST_F(FontDialogTemplate, ScreenFontDialogIsShortenedAndTakesTheChoice) {
  // The dialog opens on the font the record names (a face that Wine brings).
  std::strcpy(screen_font.logfont.lfFaceName, "Tahoma");
  std::strcpy(screen_font.face, "Tahoma");
  // Negative, so Windows takes 13 as the character height rather than the cell height.
  screen_font.logfont.lfHeight = screen_font.height = -13;
  screen_font.logfont.lfWeight = screen_font.weight = 400;
  int result = with_dialog("Screen font", [&](HWND d) {
    expect_cut_below_sample(d);
    HWND faces = GetDlgItem(d, IDC_FONT_FACE_LIST);
    HWND focus = focus_window();
    // A combo box with an edit field gives the focus to that child, so either window will do.
    EXPECT_TRUE(focus == faces || IsChild(faces, focus));
    EXPECT_GT(SendMessageA(faces, CB_GETCOUNT, 0, 0), 0);
    screenshot(d, "dialog-screen-font.bmp");
    press(d, IDOK);
  }, [] { return choose_font_command(nullptr, kScreenFontCommand); });
  EXPECT_EQ(result, 1);
  EXPECT_NE(screen_font.face[0], '\0');
  EXPECT_NE(screen_font.font, nullptr);

  FontSpec before = screen_font;
  result = with_dialog("Screen font", [&](HWND d) { press(d, IDCANCEL); },
                       [] { return choose_font_command(nullptr, kScreenFontCommand); });
  EXPECT_EQ(result, 0);
  // Compares the handle, so Cancel must keep the very same font object, not make an equal one.
  EXPECT_EQ(screen_font.font, before.font);
  EXPECT_STREQ(screen_font.face, before.face);
}

TEST_F(FontDialogTemplate, PrinterFontDialogOffersATestPrintThatReportsAFailedPrinter) {
  std::string button;
  int result = with_dialog("Printer font", [&](HWND d) {
    button = field(d, IDC_FONT_APPLY);
    expect_cut_below_sample(d);
    EXPECT_GE(rect_in(d, IDOK).right - rect_in(d, IDOK).left,
              rect_in(d, IDC_FONT_APPLY).right - rect_in(d, IDC_FONT_APPLY).left);
    screenshot(d, "dialog-printer-font.bmp");
    // The failed print is reported during this call, into boxes_, and the dialog must survive it.
    press(d, IDC_FONT_APPLY);
    EXPECT_TRUE(still_open(d));
    press(d, IDCANCEL);
  }, [] { return choose_font_command(nullptr, kPrinterFontCommand); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(button, "&Test print");
  ASSERT_EQ(boxes_.texts.size(), 1u);
  // rfind with position 0 tests for a prefix; the reason that follows it is left open.
  EXPECT_EQ(boxes_.texts[0].rfind("Error while printing - ", 0), 0u) << boxes_.texts[0];
}

}  // namespace
}  // namespace zent
