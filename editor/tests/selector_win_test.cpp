// The selector control under Wine in a dialog of the test's own: clicks and arrow keys step
// through its strings and notify the dialog with (id, 1, handle), the text read back stays in
// its buffer, and the control paints its symbol and string; with a screenshot.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/selector.h"
#include "editor/selector_win.h"
#include "render/tests/dialog_test_driver_win.h"
#include "render/tests/screen_capture_win.h"

namespace zent {
namespace {

constexpr int kSelectorId = 101;

struct Notification {
  unsigned id;
  unsigned code;
  HWND control;
};
std::vector<Notification> g_notes;

INT_PTR CALLBACK test_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wparam) == kSelectorId) {
    g_notes.push_back({LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam)});
    return TRUE;
  }
  return FALSE;
}

// A dialog template in memory: caption, font, the selector and an OK button.
class DialogTemplate {
 public:
  DialogTemplate() {
    DLGTEMPLATE t{};
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT | DS_MODALFRAME;
    t.cdit = 2;
    t.x = 10;
    t.y = 10;
    t.cx = 160;
    t.cy = 60;
    raw(&t, sizeof t);
    word(0);                 // no menu
    word(0);                 // the dialog class
    text(L"Selector test");  // caption
    word(8);
    text(L"MS Shell Dlg");
    item(kSelectorId, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 140, 14, L"select");
    item(IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 55, 36, 50, 14, nullptr, 0x0080);
  }
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  void raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  void word(WORD w) { raw(&w, sizeof w); }
  void text(const wchar_t* s) { raw(s, (std::wcslen(s) + 1) * sizeof(wchar_t)); }
  void align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void item(WORD id, DWORD style, short x, short y, short cx, short cy, const wchar_t* cls, WORD atom = 0) {
    align();
    DLGITEMTEMPLATE it{};
    it.style = style;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    it.id = id;
    raw(&it, sizeof it);
    if (cls) {
      text(cls);
    } else {
      word(0xFFFF);
      word(atom);
    }
    text(cls ? L"" : L"OK");
    word(0);  // no creation data
  }
  std::vector<std::uint8_t> bytes_;
};

class SelectorWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_notes.clear();
    ASSERT_TRUE(register_selector_class(GetModuleHandleA(nullptr)));
    dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), templ.get(), nullptr, test_dialog_proc, 0);
    ASSERT_NE(dialog, nullptr);
    control = GetDlgItem(dialog, kSelectorId);
    ASSERT_NE(control, nullptr);
    SetForegroundWindow(dialog);
    SetFocus(control);
    pump();
  }
  void TearDown() override {
    if (dialog) DestroyWindow(dialog);
    pump();
    g_notes.clear();
  }
  // Lets the dialog take what was posted to it, as its message loop would.
  void pump() {
    MSG m;
    for (int round = 0; round < 3; ++round) {
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(dialog, &m)) {
          TranslateMessage(&m);
          DispatchMessageA(&m);
        }
      }
      Sleep(10);
    }
  }
  void add(const char* s) {
    EXPECT_EQ(SendMessageA(control, SELECTOR_ADD, 0, reinterpret_cast<LPARAM>(s)), 0) << s;
  }
  int index() { return static_cast<int>(SendMessageA(control, SELECTOR_GET_INDEX, 0, 0)); }
  void click() {
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 5));
    PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(30, 5));
    pump();
  }
  // A key pressed and released while the control has the focus, through the dialog's own
  // key handling (which leaves the arrows to the control).
  void key(WPARAM vk) {
    PostMessageA(control, WM_KEYDOWN, vk, 1);
    PostMessageA(control, WM_KEYUP, vk, 0xC0000001);
    pump();
  }
  std::string text_of(int i, int size) {
    std::vector<char> buffer(64, 'X');
    LRESULT r = SendMessageA(control, SELECTOR_GET_TEXT, MAKEWPARAM(static_cast<WORD>(i), size),
                             reinterpret_cast<LPARAM>(buffer.data()));
    for (std::size_t k = static_cast<std::size_t>(size); k < buffer.size(); ++k)
      EXPECT_EQ(buffer[k], 'X') << "written past the size at " << k;
    // A refused index answers -1 and leaves the buffer empty.
    return (r == 0 ? "" : "-1:") + std::string(buffer.data());
  }

  DialogTemplate templ;
  HWND dialog = nullptr;
  HWND control = nullptr;
};

TEST_F(SelectorWinTest, ClicksAndArrowsStepAndEveryStepNotifiesTheDialog) {
  // Without strings a click shows nothing and still tells the dialog.
  click();
  EXPECT_EQ(index(), -1);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, static_cast<unsigned>(kSelectorId));
  EXPECT_EQ(g_notes[0].code, kSelectorNotifyStep);
  EXPECT_EQ(g_notes[0].control, control);

  add("first");
  add("second");
  add("third");
  EXPECT_EQ(SendMessageA(control, SELECTOR_GET_COUNT, 0, 0), 3);
  SendMessageA(control, SELECTOR_SET_INDEX, 2, 0);
  pump();
  click();
  EXPECT_EQ(index(), 0);
  key(VK_RIGHT);
  EXPECT_EQ(index(), 2);
  key(VK_UP);
  EXPECT_EQ(index(), 0);
  key(VK_DOWN);
  EXPECT_EQ(index(), 2);
  key(VK_LEFT);
  EXPECT_EQ(index(), 0);
  // The arrows stayed with the control: the focus did not move on to the button.
  EXPECT_EQ(GetFocus(), control);
  // Set index past the end changes nothing but still notifies.
  const std::size_t before = g_notes.size();
  SendMessageA(control, SELECTOR_SET_INDEX, 7, 0);
  pump();
  EXPECT_EQ(index(), 0);
  EXPECT_EQ(g_notes.size(), before + 1);
  EXPECT_EQ(g_notes.size(), 8u);  // the empty click, set index, 1 click, 4 keys, set index 7
  for (const Notification& n : g_notes) EXPECT_EQ(n.code, kSelectorNotifyStep);
}

TEST_F(SelectorWinTest, GetTextStaysInsideTheBufferItIsGiven) {
  add("selector text");
  EXPECT_EQ(text_of(0, 64), "selector text");
  EXPECT_EQ(text_of(0, 5), "sele");
  EXPECT_EQ(text_of(0, 1), "");
  EXPECT_EQ(text_of(1, 64), "-1:");
  EXPECT_EQ(text_of(-1, 64), "-1:");
}

TEST_F(SelectorWinTest, PaintsTheSymbolAndTheShownStringWithAScreenshot) {
  add("Statement");
  add("Condition");
  SendMessageA(control, SELECTOR_SET_INDEX, 1, 0);
  pump();
  UpdateWindow(dialog);
  ScreenPicture picture;
  ASSERT_TRUE(capture_window(control, &picture));
  auto dark_in = [&](int left, int right) {
    int dark = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = left; x < right && x < picture.width; ++x) {
        const std::uint8_t* p = &picture.bgr[static_cast<std::size_t>(y) * picture.stride + 3 * x];
        if (p[0] < 96 && p[1] < 96 && p[2] < 96) ++dark;
      }
    return dark;
  };
  EXPECT_GT(dark_in(2, 18), 20);               // the cycle symbol
  EXPECT_GT(dark_in(22, picture.width), 20);   // the string
  // The symbol is the control's for its whole life: every later paint shows it again.
  const int symbol = dark_in(2, 18);
  for (int i = 0; i < 3; ++i) {
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
  }
  ASSERT_TRUE(capture_window(control, &picture));
  EXPECT_EQ(dark_in(2, 18), symbol);
  dialog_test::save_dialog_screenshot(dialog, "selector_dialog.bmp");
}

}  // namespace
}  // namespace zent
