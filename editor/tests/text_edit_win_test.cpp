// The edit fields and the construct text editor window under Wine: the subclass on an EDIT of a
// test window (tab stops, auto-indent, overwrite, paste in place, several fields at once), the
// ZentEdit superclass and the double-click subclass, and the editor window driven as a modal
// dialog by keys and buttons, with a screenshot.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/inplace_edit_win.h"
#include "editor/mouse_modes.h"
#include "editor/resources/text_editor_ids.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/tests/text_edit_support.h"
#include "editor/text_edit.h"
#include "editor/text_edit_win.h"
#include "editor/undo.h"
#include "render/tests/dialog_test_driver_win.h"
#include "render/tests/key_input_win.h"

namespace zent {
namespace {

using namespace dialog_test;

// --- A test window holding edit fields -------------------------------------------------------------

struct Posted {
  // The wParam and lParam of each WM_COMMAND, in order of arrival: control id and notification
  // code in the first, control handle in the second.
  std::vector<std::pair<WPARAM, LPARAM>> commands;
};
// Points to the record of the running test and is null between tests, so the window procedure
// checks it before it writes.
Posted* g_posted = nullptr;

LRESULT CALLBACK host_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && g_posted) g_posted->commands.push_back({wparam, lparam});
  return DefWindowProcA(window, message, wparam, lparam);
}

// Handles the waiting messages of this thread. One empty look at the queue is not taken as the
// end: three rounds with a short sleep between them also catch messages that arrive a little
// later.
void pump() {
  MSG msg;
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  }
}

std::string text_of(HWND field) {
  char buffer[2048] = "";
  GetWindowTextA(field, buffer, sizeof buffer);
  return buffer;
}

// Equal start and end place the caret without selecting anything.
void put_caret(HWND field, int index) { SendMessageA(field, EM_SETSEL, index, index); }

// Gives the higher end of the selection. That is the caret as long as nothing is selected, which
// is how the tests use it.
int caret_of(HWND field) {
  DWORD start = 0, end = 0;
  SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end);
}

// Ctrl held in the thread's key state while it lives.
class CtrlHeld {
 public:
  // SetKeyboardState changes the key table of the calling thread, the one GetKeyState reads, and
  // 0x80 is the bit for a key that is down. The fields belong to this thread and get their
  // messages by SendMessage, so they see Ctrl held without any real key press.
  CtrlHeld() {
    GetKeyboardState(saved_);
    BYTE keys[256];
    std::memcpy(keys, saved_, sizeof keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    SetKeyboardState(keys);
  }
  // The whole saved table goes back, so Ctrl is up again at the end of the block that holds the
  // object.
  ~CtrlHeld() { SetKeyboardState(saved_); }

 private:
  BYTE saved_[256];
};

class EditFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record is set before the window exists, so that commands sent while the fields are being
    // made have a place to go.
    g_posted = &posted;
    WNDCLASSA wc{};
    wc.lpfnWndProc = host_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZentEditFieldHost";
    // The class stays registered for the life of the process, so from the second test on this call
    // fails and the class from the first is used. That is why its result is not checked.
    RegisterClassA(&wc);
    host = CreateWindowExA(0, "ZentEditFieldHost", "fields", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                           500, 300, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(host, nullptr);
    field = make_field(IDC_EDIT_FIELD, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 10);
    // The procedure of the plain EDIT has to be read before the subclass goes in, because the
    // tests later compare with it.
    edit_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(field, GWLP_WNDPROC));
    default_text_edit_options(&options);
    ASSERT_TRUE(subclass_editor_control(host, IDC_EDIT_FIELD, &options));
    SetFocus(field);
    saved_mouse_mode = current_mouse_mode;
    set_overwrite_mode(false);
  }
  void TearDown() override {
    set_overwrite_mode(false);
    current_mouse_mode = saved_mouse_mode;
    if (host) DestroyWindow(host);
    // Left-over messages are handled while the record is still set, so that none of them reaches
    // the next test.
    pump();
    g_posted = nullptr;
  }
  // For a child window the menu argument carries the control id, which later comes back in the low
  // word of WM_COMMAND.
  HWND make_field(int id, DWORD style, int y) {
    return CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, y, 460, 100, host,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  }
  // Sends the characters straight to the field without any key messages. The cast to unsigned char
  // matters for codes above 127: a signed '\xE4' would otherwise be widened to a negative number.
  void type(HWND target, const char* text) {
    for (const char* p = text; *p; ++p) SendMessageA(target, WM_CHAR, static_cast<unsigned char>(*p), 1);
  }
  // Sends only the key message. No WM_CHAR follows, as no message loop translates it, so a test
  // that wants the full effect of a Tab key also types the "\t".
  void key(HWND target, WPARAM vk) { SendMessageA(target, WM_KEYDOWN, vk, 1); }

  Posted posted;
  HWND host = nullptr;
  HWND field = nullptr;
  WNDPROC edit_proc = nullptr;
  TextEditOptions options{};
  std::int16_t saved_mouse_mode = 0;
};

TEST_F(EditFieldTest, TabAloneTypesNothingAndCtrlTabTypesBlanksOnceToTheNextStop) {
  type(field, "ab");
  key(field, VK_TAB);
  type(field, "\t");  // the character a Tab key sends is swallowed too
  EXPECT_EQ(text_of(field), "ab");
  EXPECT_EQ(GetFocus(), field);
  // DLGC_WANTTAB is the answer that makes a dialog hand Tab to the field instead of moving the
  // focus to the next control.
  EXPECT_NE(SendMessageA(field, WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
  {
    CtrlHeld ctrl;
    key(field, VK_TAB);
    type(field, "\t");  // no second helping of blanks
  }
  // The caret stood in column 2 and the default stops are every 8 columns, so 6 blanks were typed.
  EXPECT_EQ(text_of(field), "ab      ");
  EXPECT_EQ(caret_of(field), 8);
}

TEST_F(EditFieldTest, EachTabModeStopsWhereItsTableSays) {
  struct Case {
    int mode;
    const char* before;
    const char* after;
  };
  const std::string at71(71, 'x');
  const Case cases[] = {
      {2, "", " "},
      {2, "ab", "ab   "},
      {3, "abc", "abc   "},
      {4, "abcdefghij", "abcdefghij     "},
      {4, at71.c_str(), at71.c_str()},  // nothing beyond column 71
      {0, "ab", "ab"},
  };
  for (const Case& c : cases) {
    SetWindowTextA(field, c.before);
    put_caret(field, static_cast<int>(std::strlen(c.before)));
    // The mode is changed in the subclassed field by a message whose wParam is the mode, so one
    // field serves all rows. Mode 3 takes column 3 to its stop at 6, and mode 4 takes column 10 to
    // 15.
    SendMessageA(field, lum_em_setmytabstops_message(), static_cast<WPARAM>(c.mode), 0);
    {
      // The braces let Ctrl go before the text is compared and the next row starts.
      CtrlHeld ctrl;
      key(field, VK_TAB);
    }
    EXPECT_EQ(text_of(field), c.after) << "mode " << c.mode;
  }
}

TEST_F(EditFieldTest, EnterRepeatsTheLeadingBlanksBeforeTheCaret) {
  SetWindowTextA(field, "    x = 1;");
  put_caret(field, 10);
  type(field, "\r");
  EXPECT_EQ(text_of(field), "    x = 1;\r\n    ");
  SetWindowTextA(field, "    x = 1;");
  // Enter in column 2 leaves 2 blanks on the first line. The new line gets 2 blanks of indent in
  // front of the 2 that were behind the caret, so x stands in column 4 as before.
  put_caret(field, 2);
  type(field, "\r");
  EXPECT_EQ(text_of(field), "  \r\n    x = 1;");
  // Without auto-indent Enter only breaks the line.
  SendMessageA(field, lum_em_indent_message(), 0, 0);
  SetWindowTextA(field, "    y");
  put_caret(field, 5);
  type(field, "\r");
  EXPECT_EQ(text_of(field), "    y\r\n");
}

TEST_F(EditFieldTest, OverwriteReplacesInsideALineButInsertsAFullStopAndAppendsAtTheEnd) {
  SetWindowTextA(field, "abc");
  put_caret(field, 0);
  set_overwrite_mode(true);
  // The X takes the place of the a and the caret moves on to 1. The full stop typed next is
  // inserted there and leaves the b alone.
  type(field, "X");
  EXPECT_EQ(text_of(field), "Xbc");
  type(field, ".");
  EXPECT_EQ(text_of(field), "X.bc");
  // Index 4 is the end of "X.bc", where there is nothing to replace, so both characters are added.
  put_caret(field, 4);
  type(field, "de");
  EXPECT_EQ(text_of(field), "X.bcde");
  set_overwrite_mode(false);
  put_caret(field, 0);
  type(field, "Y");
  EXPECT_EQ(text_of(field), "YX.bcde");
}

TEST_F(EditFieldTest, EveryFieldKeepsItsOwnPreviousProcedure) {
  HWND second = make_field(72, ES_AUTOHSCROLL, 150);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(subclass_editor_control(host, 72, &options));
  // Subclassing a field twice must not record the subclass as its own previous procedure, because
  // messages passed on would then come back to it without end.
  ASSERT_TRUE(subclass_editor_control(host, IDC_EDIT_FIELD, &options));  // again: nothing lost
  EXPECT_EQ(previous_edit_procedure(field), edit_proc);
  EXPECT_EQ(previous_edit_procedure(second), edit_proc);
  type(second, "single");
  EXPECT_EQ(text_of(second), "single");
  restore_editor_control(host, IDC_EDIT_FIELD);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(field, GWLP_WNDPROC)), edit_proc);
  // Restoring also drops the field's entry, so nothing is found for it any more.
  EXPECT_EQ(previous_edit_procedure(field), nullptr);
  // The other field is still served.
  SendMessageA(second, lum_em_setmytabstops_message(), 1, 0);
  {
    CtrlHeld ctrl;
    key(second, VK_TAB);
  }
  // "single" ends in column 6, so 2 blanks reach the stop at 8. This shows that restoring the
  // first field did not disturb the second.
  EXPECT_EQ(text_of(second), "single  ");
  restore_editor_control(host, 72);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(second, GWLP_WNDPROC)), edit_proc);
}

// The clipboard's CF_TEXT, and whether `format` is still on it.
std::string clipboard_text(HWND owner) {
  std::string text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
      // The text is copied while the block is locked. The handle belongs to the clipboard, so it
      // is unlocked but not freed.
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

void set_clipboard(HWND owner, const char* text, UINT extra_format) {
  ASSERT_TRUE(OpenClipboard(owner));
  // Emptying the clipboard makes `owner` its owner and removes formats left by earlier tests, so
  // that just the two formats set below are on it.
  EmptyClipboard();
  for (UINT format : {static_cast<UINT>(CF_TEXT), extra_format}) {
    const std::size_t n = std::strlen(text) + 1;
    // Each format gets its own movable block, because SetClipboardData hands the block over to the
    // system. One block could not serve both formats, and the test must not free either.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), text, n);
    GlobalUnlock(h);
    SetClipboardData(format, h);
  }
  CloseClipboard();
}

TEST_F(EditFieldTest, PasteInPlaceInsertsItselfAndLeavesTheClipboardAsItWas) {
  HWND single = make_field(72, ES_AUTOHSCROLL, 150);
  ASSERT_TRUE(subclass_editor_control(host, 72, nullptr));  // single line: its style says so
  // The private format is there as a witness: if the paste emptied and refilled the clipboard with
  // text alone, this format would be gone.
  const UINT private_format = RegisterClipboardFormatA("ZentEditTestFormat");
  set_clipboard(host, "first line\r\nsecond line", private_format);
  // The mouse mode is what tells the subclass that an in-place edit is running. It is put back
  // right after the messages, before the results are checked.
  current_mouse_mode = MOUSE_MODE_INPLACE_EDIT;
  SendMessageA(single, WM_PASTE, 0, 0);
  SendMessageA(field, WM_PASTE, 0, 0);
  current_mouse_mode = saved_mouse_mode;
  // The single-line field takes the text up to the first CR, the multi-line field takes both
  // lines.
  EXPECT_EQ(text_of(single), "first line");
  EXPECT_EQ(text_of(field), "first line\r\nsecond line");
  EXPECT_EQ(clipboard_text(host), "first line\r\nsecond line");
  EXPECT_TRUE(IsClipboardFormatAvailable(private_format));
  // The limit of the field holds: only what fits is put in.
  SendMessageA(single, EM_LIMITTEXT, 13, 0);
  current_mouse_mode = MOUSE_MODE_INPLACE_EDIT;
  SendMessageA(single, WM_PASTE, 0, 0);
  current_mouse_mode = saved_mouse_mode;
  EXPECT_EQ(text_of(single), "first linefir");
}

// The screen font made an OEM font while it lives.
class OemScreenFont {
 public:
  // The character set and the font type are saved before either is changed, and the destructor
  // puts both back, also when an assertion ends the test early.
  OemScreenFont() : charset_(screen_font.logfont.lfCharSet), type_(screen_font.font_type) {
    screen_font.logfont.lfCharSet = 255;
    screen_font.font_type = 4;
  }
  ~OemScreenFont() {
    screen_font.logfont.lfCharSet = charset_;
    screen_font.font_type = type_;
  }

 private:
  std::uint8_t charset_;
  std::int16_t type_;
};

TEST_F(EditFieldTest, InPlaceWithAnOemFontTypesOemCharactersAndCopiesAnsiText) {
  OemScreenFont oem;
  char ansi = '\xE4', in_oem = 0;  // a-umlaut
  CharToOemBuffA(&ansi, &in_oem, 1);
  // If both code pages had the same code for this letter, the test could not tell a conversion
  // from none, so it stops here.
  ASSERT_NE(in_oem, ansi);
  current_mouse_mode = MOUSE_MODE_INPLACE_EDIT;
  type(field, "x\xE4");
  const std::string typed = text_of(field);
  // Start 0 and end -1 select the whole text for the copy that follows.
  SendMessageA(field, EM_SETSEL, 0, -1);
  SendMessageA(field, WM_COPY, 0, 0);
  current_mouse_mode = saved_mouse_mode;
  EXPECT_EQ(typed, std::string("x") + in_oem);
  // The field holds the OEM code, yet the clipboard gets the ANSI one, so the copy converts back.
  EXPECT_EQ(clipboard_text(host), "x\xE4");
  // Outside an in-place edit the field types what it is given.
  SetWindowTextA(field, "");
  type(field, "\xE4");
  EXPECT_EQ(text_of(field), "\xE4");
}

TEST_F(EditFieldTest, PasteInPlaceWithAnOemFontConvertsAndUpperCasesForAnUppercaseField) {
  OemScreenFont oem;
  const UINT private_format = RegisterClipboardFormatA("ZentEditTestFormat");
  set_clipboard(host, "a\xE4", private_format);
  // The expected text is made from the capital letters in ANSI and then converted, so both the
  // upper-casing and the conversion have to happen to match it.
  char upper[] = "A\xC4", expected[3] = "";
  CharToOemBuffA(upper, expected, 2);
  // The uppercase bit is switched on in the style of the field that already exists, so the paste
  // has to look at the style at the time it runs.
  set_window_style_bits(field, 0, ES_UPPERCASE);
  current_mouse_mode = MOUSE_MODE_INPLACE_EDIT;
  SendMessageA(field, WM_PASTE, 0, 0);
  current_mouse_mode = saved_mouse_mode;
  EXPECT_EQ(text_of(field), std::string(expected, 2));
  EXPECT_NE(GetWindowLongPtrA(field, GWL_STYLE) & ES_UPPERCASE, 0);  // put back after the paste
  // The clipboard still has the small letters in ANSI, so the converted text was not left on it.
  EXPECT_EQ(clipboard_text(host), "a\xE4");
}

TEST_F(EditFieldTest, TheSuperclassTypesWithOverwriteAndTheDoubleClickFieldPostsItsCommand) {
  ASSERT_EQ(register_edit_superclass(GetModuleHandleA(nullptr)), 1);
  EXPECT_EQ(register_edit_superclass(GetModuleHandleA(nullptr)), 1);  // once is enough
  HWND super = CreateWindowExA(0, "ZentEdit", "abc", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 150, 200,
                               20, host, reinterpret_cast<HMENU>(73), GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(super, nullptr);
  // With the caret in front of the b and overwrite on, the Z replaces the b.
  put_caret(super, 1);
  set_overwrite_mode(true);
  type(super, "Z");
  EXPECT_EQ(text_of(super), "aZc");

  HWND clicked = make_field(74, ES_AUTOHSCROLL, 180);
  ASSERT_TRUE(subclass_double_click_field(clicked));
  type(clicked, "q");
  EXPECT_EQ(text_of(clicked), "q");
  // Typing the q makes the field send its own notifications, so the list is emptied to leave only
  // what follows the double click.
  posted.commands.clear();
  SendMessageA(clicked, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
  // The command is posted and not sent, so it reaches the host window only when the queue is
  // worked off.
  pump();
  bool found = false;
  for (const auto& c : posted.commands)
    if (LOWORD(c.first) == 74 && HIWORD(c.first) == kEditDoubleClickCode &&
        c.second == reinterpret_cast<LPARAM>(clicked))
      found = true;
  EXPECT_TRUE(found);
}

TEST_F(EditFieldTest, ListsAreFilledFromNumberedTexts) {
  HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 150, 300, 200,
                               host, reinterpret_cast<HMENU>(141), GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(combo, nullptr);
  auto item = [&](int i) {
    char text[256] = "";
    SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    return std::string(text);
  };
  // Texts 20700 and 20701 exist, 20699 and 20702 do not.
  fill_list_from_strings(host, 141, 20700);
  // Filling starts at 20700 and stops at the first number without a text, 20702, which leaves two
  // entries.
  ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(item(0), text(20700));
  EXPECT_EQ(item(1), text(20701));
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  // Four numbers from 20699 on are tried, and the two without a text are skipped. Each entry's
  // item data is its distance from the first number, 20700 - 20699 = 1 and 20701 - 20699 = 2, so
  // an entry can be traced to its text in spite of the gaps.
  fill_list_with_string_ids(host, 141, 20699, 4);
  ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 0, 0), 1);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 2);
  EXPECT_EQ(item(1), text(20701));
}

TEST_F(EditFieldTest, ClipboardHelpersKeepTheFirstLineAndCopyAndPutData) {
  const UINT private_format = RegisterClipboardFormatA("ZentEditTestFormat");
  set_clipboard(host, "one\r\ntwo", private_format);
  // This copy is taken before the clipboard is cut to its first line, so it still holds both lines
  // when it is put back as CF_TEXT.
  HGLOBAL copy = copy_clipboard_data(host, private_format);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(keep_first_clipboard_line(host));
  EXPECT_EQ(clipboard_text(host), "one");
  EXPECT_FALSE(keep_first_clipboard_line(host));  // no CR left: unchanged
  EXPECT_TRUE(put_clipboard_data(host, CF_TEXT, copy));
  EXPECT_EQ(clipboard_text(host), "one\r\ntwo");
  // A format that is not on the clipboard gives null.
  EXPECT_EQ(copy_clipboard_data(host, RegisterClipboardFormatA("ZentEditAbsentFormat")), nullptr);
  EXPECT_TRUE(convert_clipboard_text(host, false, true));  // from OEM, upper-cased
  EXPECT_EQ(clipboard_text(host), "ONE\r\nTWO");
}

TEST_F(EditFieldTest, AWindowOffTheScreenIsMovedOntoIt) {
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  // The right edge lies 400 pixels beyond the screen and the top 40 above it, so one call has to
  // correct both directions.
  SetWindowPos(host, nullptr, cx - 100, -40, 500, 300, SWP_NOZORDER);
  move_window_onto_screen(host);
  RECT r;
  GetWindowRect(host, &r);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, cx);
  EXPECT_EQ(r.right - r.left, 500);
  // Now the other two edges: the left is 60 pixels outside and the bottom is at cy + 200.
  SetWindowPos(host, nullptr, -60, cy - 100, 500, 300, SWP_NOZORDER);
  move_window_onto_screen(host);
  GetWindowRect(host, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, cy);
}

// --- The editor window ----------------------------------------------------------------------------------

// Keys as a user types them, into the foreground window.
void send_keys(std::initializer_list<WORD> modifiers, WORD key) {
  // The keys go through the system's input queue and not straight to the field, so the pause gives
  // the editor time to handle them before the caller reads a result.
  test::send_key_chord(modifiers, key);
  Sleep(150);
}

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.state.ok());
    saved_multi_ = settings.multi_line_edit;
    saved_single_ = settings.single_line_edit;
    // An empty rectangle is ignored by the window, so each test starts with the window's own place
    // and size, whatever was saved before.
    settings.multi_line_edit = {};
    set_overwrite_mode(false);
  }
  void TearDown() override {
    // The editor writes its rectangle into the settings when it closes, so both are put back after
    // each test.
    settings.multi_line_edit = saved_multi_;
    settings.single_line_edit = saved_single_;
    set_overwrite_mode(false);
  }
  void show(std::initializer_list<const char*> texts) { world.show_statements(texts); }
  Construct* nth(int n) { return world.nth(n); }
  void select(Construct* c, TextPosition caret = kNoTextPosition) { world.select(c, nullptr, caret); }
  // The editor's title for the selection.
  std::string title() {
    // The driver finds the dialog by its title, so this has to give the text the editor shows: the
    // caption from the options, or "Text" when there is none.
    TextEditOptions o;
    if (!init_text_edit_options(world.view->selection_first, &o) || !o.caption[0]) return "Text";
    return o.caption;
  }
  // Begins the group and runs the editor window with `drive` as the Edit command does (the
  // command aborts the group when the window ends without a commit).
  int run(const std::function<void(HWND)>& drive) {
    // -1 keeps a command that could not begin apart from the 0 and 1 the editor returns.
    if (!world.begin(EDIT_CMD_WINDOW)) return -1;
    return with_dialog(title().c_str(), drive,
                       [&] { return edit_text_command(nullptr, world.view, EDIT_CMD_WINDOW); });
  }
  // The single-line editor window (530) on the selection, with `drive`.
  INT_PTR run_single_line(const std::function<void(HWND)>& drive) {
    if (!world.begin(EDIT_CMD_WINDOW)) return -1;
    // The dialog procedure is run directly on the single-line template, since the Edit command in
    // these tests opens the multi-line one. The view goes in as the dialog's parameter.
    return with_dialog(title().c_str(), drive, [&] {
      return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kSingleLineEditorTemplate), nullptr,
                             COMMENT_DIALOG_BOX_PROC, reinterpret_cast<LPARAM>(world.view));
    });
  }

  test::StatementWorld world;
  WindowRect saved_multi_{}, saved_single_{};
};

TEST_F(EditorWindowTest, TabKeepsTheFocusAndCtrlTabReachesColumnEight) {
  show({"ab"});
  select(nth(0), TextPosition{2, 0});
  std::string after_tab, after_ctrl_tab, column;
  bool focus_kept = false;
  const int result = run([&](HWND d) {
    // Real key input goes to the foreground window, so the dialog has to be in front and its field
    // focused before the first key is sent.
    SetForegroundWindow(d);
    wait_for([&] { return focus_window() == GetDlgItem(d, IDC_EDIT_FIELD); }, 3000);
    send_keys({}, VK_TAB);
    after_tab = field(d, IDC_EDIT_FIELD);
    focus_kept = focus_window() == GetDlgItem(d, IDC_EDIT_FIELD);
    send_keys({VK_CONTROL}, VK_TAB);
    after_ctrl_tab = field(d, IDC_EDIT_FIELD);
    column = field(d, IDC_EDIT_COLUMN_VALUE);
    save_dialog_screenshot(d, "text_editor_window.bmp");
    press(d, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(after_tab, "ab");
  EXPECT_TRUE(focus_kept);
  EXPECT_EQ(after_ctrl_tab, "ab      ");
  EXPECT_EQ(column, "9");  // the caret stands in column 8, shown 1-based
  EXPECT_EQ(running_undo_group(), nullptr);
  EXPECT_STREQ(get_construct_text(nth(0)), "ab");
}

TEST_F(EditorWindowTest, DraggingChangesOnlyTheHeightDownToAFieldOfFourteenUnits) {
  show({"text"});
  select(nth(0));
  RECT before{}, taller{}, smallest{};
  int field_height = 0, fourteen_units = 0, ok_to_bottom_before = 0, ok_to_bottom_after = 0;
  bool has_size_item = false, fixed_font = false;
  int field_chars = 0;
  run([&](HWND d) {
    GetWindowRect(d, &before);
    RECT client;
    GetClientRect(d, &client);
    // The gap between the OK button and the lower edge is measured before and after the resize. An
    // equal gap shows that the button moved with the edge.
    ok_to_bottom_before = client.bottom - rect_in(d, IDOK).bottom;
    // What a drag of the sizing border asks for: wider and taller.
    SetWindowPos(d, nullptr, 0, 0, before.right - before.left + 120, before.bottom - before.top + 90,
                 SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(d, &taller);
    GetClientRect(d, &client);
    ok_to_bottom_after = client.bottom - rect_in(d, IDOK).bottom;
    // 50 by 20 is far below what the window allows, so the size read back is its smallest one.
    SetWindowPos(d, nullptr, 0, 0, 50, 20, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(d, &smallest);
    const RECT f = rect_in(d, IDC_EDIT_FIELD);
    field_height = f.bottom - f.top;
    // The limit is 14 dialog units high. MapDialogRect turns them into pixels for this dialog's
    // font, so the comparison does not depend on the font size.
    RECT units = {0, 0, 0, 14};
    MapDialogRect(d, &units);
    fourteen_units = units.bottom;
    HMENU menu = GetSystemMenu(d, FALSE);
    // GetMenuState answers -1 for an item that is not in the menu.
    has_size_item = GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) != static_cast<UINT>(-1);
    // The fixed font's field shows 81 characters side by side.
    HWND f_window = GetDlgItem(d, IDC_EDIT_FIELD);
    const TEXTMETRICA tm = field_font_metrics(f_window);
    RECT fc;
    GetClientRect(f_window, &fc);
    // In a fixed font each character has the average width, so dividing the client width by it
    // gives the number that fit side by side. A width of 0 is kept out of the division.
    field_chars = tm.tmAveCharWidth ? fc.right / tm.tmAveCharWidth : 0;
    fixed_font = reinterpret_cast<HGDIOBJ>(SendMessageA(f_window, WM_GETFONT, 0, 0)) == GetStockObject(SYSTEM_FIXED_FONT);
    press(d, IDCANCEL);
  });
  EXPECT_EQ(taller.right - taller.left, before.right - before.left);
  // The 90 pixels of extra height are granted in full, while the 120 pixels of extra width asked
  // for in the same call are refused.
  EXPECT_EQ(taller.bottom - taller.top, before.bottom - before.top + 90);
  EXPECT_EQ(ok_to_bottom_after, ok_to_bottom_before);  // the buttons moved down with the edge
  EXPECT_EQ(smallest.right - smallest.left, before.right - before.left);
  EXPECT_EQ(field_height, fourteen_units);
  EXPECT_TRUE(has_size_item);
  EXPECT_TRUE(fixed_font);
  EXPECT_EQ(field_chars, 81);
  // The window remembers its rectangle for the next time.
  EXPECT_EQ(settings.multi_line_edit.bottom - settings.multi_line_edit.top, smallest.bottom - smallest.top);
}

TEST_F(EditorWindowTest, OkCommitsTheTextAndOneUndoRestoresTheTree) {
  show({"a = 1;", "b = 2;"});
  const std::string before = test::serialise_tree(world.top());
  select(nth(1));
  const int result = run([&](HWND d) {
    set_field(d, IDC_EDIT_FIELD, "b = 20;\r\nc = 3;");
    press(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(get_construct_text(nth(1)), "b = 20;\r\nc = 3;");
  EXPECT_EQ(running_undo_group(), nullptr);
  // The command has closed its group by itself, so the undo can follow directly.
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

TEST_F(EditorWindowTest, TabsTypedIntoTheTextAreExpandedAtCommit) {
  show({"x"});
  select(nth(0));
  const int result = run([&](HWND d) {
    set_field(d, IDC_EDIT_FIELD, "if\tx\r\n\ty");
    SendDlgItemMessageA(d, IDC_EDIT_FIELD, EM_SETSEL, 9, 9);  // behind the y
    press(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(get_construct_text(nth(0)), "if      x\r\n        y");
  // The caret stands where it stood, behind the y, in the expanded text.
  EXPECT_EQ(world.view->caret.line, 1);
  // On the second line the tab grows from 1 column to 8 blanks, so the place behind the y moves
  // from column 2 to column 9.
  EXPECT_EQ(world.view->caret.column, 9);
}

TEST_F(EditorWindowTest, OkUnchangedLeavesTheUndoListAndKeepsCaretAndAnchor) {
  show({"first", "second line"});
  // Removing the first statement leaves a finished group on the undo list. It also moves "second
  // line" up to index 0, which is the statement edited below.
  ASSERT_TRUE(world.remove(nth(0), nth(0)));  // something to undo
  UndoGroup* last = current_undo_group;
  ASSERT_NE(last, nullptr);
  select(nth(0));
  const int result = run([&](HWND d) {
    SendDlgItemMessageA(d, IDC_EDIT_FIELD, EM_SETSEL, 2, 6);
    press(d, IDOK);
  });
  EXPECT_EQ(result, 0);
  // Same group and same command number as after the removal: pressing OK without a change must not
  // cost the user the last undo.
  EXPECT_EQ(current_undo_group, last);
  EXPECT_EQ(current_undo_group->command, 2365);
  EXPECT_EQ(world.view->anchor.column, 2);
  EXPECT_EQ(world.view->caret.column, 6);
  EXPECT_STREQ(get_construct_text(nth(0)), "second line");
}

TEST_F(EditorWindowTest, TheSourceLineFollowsTheCaretsLine) {
  show({"one\r\ntwo\r\nthree"});
  // The source line of a statement is that of its first text line, so the editor adds the caret's
  // 0-based line to it.
  nth(0)->line = 120;
  select(nth(0), TextPosition{1, 0});
  std::string first, moved, column;
  run([&](HWND d) {
    wait_for([&] { return field(d, IDC_EDIT_SOURCE_LINE_VALUE) == "120"; }, 3000);
    first = field(d, IDC_EDIT_SOURCE_LINE_VALUE);
    HWND f = GetDlgItem(d, IDC_EDIT_FIELD);
    // "one" and "two" take 5 characters each with their CR LF, so the third line starts at index
    // 10 and index 12 is its third column. The source line becomes 120 + 2 = 122.
    SendMessageA(f, EM_SETSEL, 12, 12);  // line 3, column 3
    // Moving the selection by message sends no notification to the dialog. The change notice is
    // sent by hand to make it refresh its numbers.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_EDIT_FIELD, EN_CHANGE), reinterpret_cast<LPARAM>(f));
    moved = field(d, IDC_EDIT_SOURCE_LINE_VALUE);
    column = field(d, IDC_EDIT_COLUMN_VALUE) + "/" + field(d, IDC_EDIT_LINE_VALUE);
    press(d, IDCANCEL);
  });
  EXPECT_EQ(first, "120");
  EXPECT_EQ(moved, "122");
  EXPECT_EQ(column, "3/3");
}

TEST_F(EditorWindowTest, ASavedRectangleGivesPlaceAndHeightAndAnEmptyOneIsIgnored) {
  show({"text"});
  select(nth(0));
  RECT first{}, placed{};
  int field_growth = 0;
  // The first run only measures the window's own size, which the later runs are compared with.
  run([&](HWND d) {
    GetWindowRect(d, &first);
    press(d, IDCANCEL);
  });
  const int height = first.bottom - first.top;
  // The saved width of 1 pixel must be ignored, but the place and the height, 100 more than the
  // window's own, must be used. The value has to be set right before the run, because closing the
  // window writes the rectangle again.
  settings.multi_line_edit = {40, 60, 41, 60 + height + 100};  // only the width is off
  RECT field_before = {}, field_after = {};
  run([&](HWND d) {
    GetWindowRect(d, &placed);
    field_after = rect_in(d, IDC_EDIT_FIELD);
    press(d, IDCANCEL);
  });
  settings.multi_line_edit = {40, 60, 40, 400};  // empty: ignored
  RECT ignored{};
  run([&](HWND d) {
    GetWindowRect(d, &ignored);
    field_before = rect_in(d, IDC_EDIT_FIELD);
    press(d, IDCANCEL);
  });
  // The third run ignored its rectangle and opened at the normal height, so its field is the one
  // to compare with. The whole 100 pixels have to go to the field.
  field_growth = (field_after.bottom - field_after.top) - (field_before.bottom - field_before.top);
  EXPECT_EQ(placed.left, 40);
  EXPECT_EQ(placed.top, 60);
  EXPECT_EQ(placed.right - placed.left, first.right - first.left);  // the width stays the window's
  EXPECT_EQ(placed.bottom - placed.top, height + 100);
  EXPECT_EQ(field_growth, 100);
  EXPECT_EQ(ignored.bottom - ignored.top, height);
}

TEST_F(EditorWindowTest, OverwriteBoxShowsAndSetsTheMode) {
  show({"abc"});
  select(nth(0), TextPosition{0, 0});
  set_overwrite_mode(true);
  bool shown_checked = false;
  run([&](HWND d) {
    shown_checked = is_checked(d, IDC_EDIT_OVERWRITE);
    // The click switches the mode at once, so it stays off although the dialog is then cancelled.
    click(d, IDC_EDIT_OVERWRITE);
    press(d, IDCANCEL);
  });
  EXPECT_TRUE(shown_checked);
  EXPECT_FALSE(overwrite_mode_on());
}

TEST_F(EditorWindowTest, ASelectionTooLongForOneTextIsNotOpened) {
  const std::string half(15000, 'h');
  show({half.c_str(), half.c_str()});
  world.view->selection_first = nth(0);
  world.view->selection_last = nth(1);
  const std::string before = test::serialise_tree(world.top());
  ASSERT_NE(world.begin(EDIT_CMD_WINDOW), nullptr);
  // Earlier messages are dropped, so that the count below covers this command alone.
  world.messages.clear();
  // No driver is needed here: the joined text would have 15000 + 2 + 15000 = 30002 characters, and
  // the command refuses it with a message before any window opens.
  EXPECT_EQ(edit_text_command(nullptr, world.view, EDIT_CMD_WINDOW), 0);
  EXPECT_EQ(running_undo_group(), nullptr);
  ASSERT_EQ(world.messages.size(), 1u);
  EXPECT_NE(world.messages[0].find("too long"), std::string::npos);
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

TEST_F(EditorWindowTest, CapitalizeOfTheSingleLineEditorStartsAsTheSetting) {
  struct Case {
    std::uint16_t setting;
    // A click turns the setting into its opposite: 1 with a click ends at 0 and the text is typed
    // as "abc", 0 with a click ends at 1 and gives "ABC".
    bool toggle;             // the box clicked once
    const char* typed;
    bool checked_at_start;
    bool uppercase_at_start;
    std::uint16_t setting_after;  // OK reads the box back
  } cases[] = {
      {1, false, "abc", true, true, 1},
      {0, false, "abc", false, false, 0},
      {1, true, "abc", true, true, 0},
      {0, true, "abc", false, false, 1},
  };
  const std::uint16_t saved = settings.capitalize_text;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.setting) + (c.toggle ? " toggled" : ""));
    // The OK of the previous row changed the text, so each row starts with a fresh statement.
    show({"x"});
    select(nth(0));
    settings.capitalize_text = c.setting;
    bool checked = false, uppercase = false;
    std::string typed;
    const INT_PTR result = run_single_line([&](HWND d) {
      checked = is_checked(d, IDC_EDIT_CAPITALIZE);
      HWND f = GetDlgItem(d, IDC_EDIT_FIELD);
      uppercase = (GetWindowLongPtrA(f, GWL_STYLE) & ES_UPPERCASE) != 0;
      // The box is clicked before typing, because the uppercase style acts on characters as they
      // arrive.
      if (c.toggle) click(d, IDC_EDIT_CAPITALIZE);
      // The whole text is selected so that the first typed character replaces the x.
      SendMessageA(f, EM_SETSEL, 0, -1);
      for (const char* p = c.typed; *p; ++p) SendMessageA(f, WM_CHAR, static_cast<unsigned char>(*p), 1);
      typed = field(d, IDC_EDIT_FIELD);
      press(d, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(checked, c.checked_at_start);
    EXPECT_EQ(uppercase, c.uppercase_at_start);
    EXPECT_EQ(typed, c.setting_after ? "ABC" : "abc") << "the field's case follows the box";
    EXPECT_EQ(settings.capitalize_text, c.setting_after);
    EXPECT_EQ(running_undo_group(), nullptr);
  }
  settings.capitalize_text = saved;
}

// The choice-list editor of other editions on this edition's template, which has no list 141:
// refused before it shows, the text kept.
BOOL CALLBACK note_and_cancel_dialog(HWND window, LPARAM shown) {
  char cls[32] = "";
  // "#32770" is the system's window class for dialogs. Other windows of the thread are passed
  // over, and returning TRUE keeps the enumeration going.
  GetClassNameA(window, cls, sizeof cls);
  if (std::strcmp(cls, "#32770") != 0) return TRUE;
  // A dialog that ends while it starts is never shown; one the user could see counts.
  if (IsWindowVisible(window)) *reinterpret_cast<std::atomic<bool>*>(shown) = true;
  // The message is posted because this runs on another thread, which should not wait for the
  // dialog to answer.
  PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

TEST_F(EditorWindowTest, TheChoiceListEditorRefusesATemplateWithoutItsList) {
  show({"keep"});
  select(nth(0));
  const std::string before = test::serialise_tree(world.top());
  // A dialog would run on this thread and block it, so a second thread looks for one every 50 ms
  // and cancels it. Without that thread, an editor that did open would keep the test waiting.
  const DWORD thread = GetCurrentThreadId();
  std::atomic<bool> done{false}, shown{false};
  std::thread guard([&] {
    while (!done) {
      EnumThreadWindows(thread, note_and_cancel_dialog, reinterpret_cast<LPARAM>(&shown));
      Sleep(50);
    }
  });
  const int result = run_combo_text_editor(nullptr, world.view, nth(0));
  done = true;
  // The guard uses the locals above by reference, so it has to finish before they are read and go
  // out of scope.
  guard.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(shown) << "the editor showed a dialog without its list";
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

}  // namespace
}  // namespace zent
