// Editing a construct's text in place in the real program: a double click opens field 71
// over the statement with the hatched frame, typing widens the construct, Esc puts layout
// and scroll position back, the scroll commands leave the edit running, Save commits it
// first, and a commit that runs out of memory keeps the field, its text and the file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/tests/gui_reload_support.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;
using gui::contains;

constexpr unsigned CMD_SAVE = 2210;
constexpr unsigned CMD_UNDO = 2310;
constexpr unsigned CMD_EDIT_IN_PLACE = 2320;
constexpr unsigned CMD_EDIT_WINDOW = 2323;
constexpr unsigned CMD_EXTERNAL_EDITOR = 2325;
constexpr unsigned CMD_INPLACE_DELETE = 2370;
constexpr unsigned CMD_INPLACE_UNDO = 2374;
constexpr unsigned CMD_INPLACE_OK = 2375;
constexpr unsigned CMD_INPLACE_CANCEL = 2376;
constexpr unsigned CMD_CAPITALIZE = 2377;
constexpr unsigned CMD_OVERWRITE = 2380;
constexpr unsigned CMD_SELECT_ALL = 2381;
constexpr unsigned CMD_SCROLL_FIRST = 200;
constexpr unsigned CMD_SCROLL_LINE_RIGHT = 211;
constexpr unsigned CMD_NEW_WINDOW = 6400;
constexpr int kFieldId = 71;
// The background colour of the edit frame's slot by default (ColorEditFrame).
constexpr COLORREF kEditFrameColor = RGB(192, 192, 192);

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/inplace/" + name);
}

// The program on a copy of INPLACE.CPP: one statement of three declarations and main,
// centred in the window; tests may inject an allocation failure.
class InplaceSession {
 public:
  bool start() {
    const std::wstring ini = dir_.at(L"ZENT.INI");
    gui::write_file(ini, "[Settings]\r\nFtAvailable=no\r\nDefaultEditor=0\r\n[Test]\r\nFailureInjection=yes\r\n");
    if (!gui::copy_test_file(data_file("INPLACE.CPP"), source_path())) return false;
    return program_.start(L"-i=\"" + ini + L"\" \"" + source_path() + L"\"", dir_.path());
  }
  ~InplaceSession() {
    if (!program_.running()) return;
    if (field()) press(VK_ESCAPE);
    program_.exit_or_kill();
  }

  Program& program() { return program_; }
  std::wstring source_path() const { return dir_.at(L"INPLACE.CPP"); }
  HWND diagram() const { return program_.active_diagram_window(); }

  // Field 71 of the diagram window while a text is edited in place.
  HWND field() const {
    HWND d = diagram();
    HWND f = d ? GetDlgItem(d, kFieldId) : nullptr;
    return f && IsWindowVisible(f) ? f : nullptr;
  }
  RECT field_rect() const {
    RECT r{0, 0, 0, 0};
    if (HWND f = field()) GetWindowRect(f, &r);
    return r;
  }
  std::string field_text() const {
    char text[512] = "";
    if (HWND f = field())
      SendMessageTimeoutA(f, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, nullptr);
    return text;
  }

  void command(unsigned id) {
    EXPECT_TRUE(program_.send_command(id)) << id;
    program_.idle();
  }
  void press(WORD vk) { program_.press_key(vk); }
  // Characters as the keyboard types them into the focused field.
  void type(const std::string& text) {
    for (char ch : text)
      SendMessageTimeoutA(field(), WM_CHAR, static_cast<unsigned char>(ch), 1, SMTO_NORMAL, 5000, nullptr);
    program_.idle();
  }
  // A click, or a double click, of the left button at an offset from the client centre.
  void click(int dx, int dy, bool twice = false) {
    gui::post_click(diagram(), dx, dy, false, twice);
    program_.idle();
  }
  // The statement's first line is 15 pixels above the centre.
  void double_click_statement() { click(0, -15, true); }
  void click_empty_space() { click(0, -250); }

  // The next in-place commit runs out of memory (the program lets only its test settings
  // inject that).
  void fail_next_commit() {
    const UINT fail = RegisterWindowMessageW(L"ZentTestInplaceCommitFailure");
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(program_.frame(), fail, 0, 0, SMTO_NORMAL, 5000, &answer);
    EXPECT_EQ(answer, 1u) << "the program refused the injection";
  }
  // Waits for the message that memory ran out, optionally saves a screenshot of it, and
  // closes it. False when none came.
  bool close_memory_box(const wchar_t* screenshot_name = nullptr) {
    HWND box = program_.wait_window(L"#32770", L"", 10000);
    if (!box) return false;
    EXPECT_NE(gui::box_text(box).find(L"memory"), std::wstring::npos) << gui::narrow(gui::box_text(box));
    if (screenshot_name) screenshot(screenshot_name);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(box); }, 10000));
    program_.idle();
    return true;
  }

  std::string file() const { return gui::read_file(source_path()); }
  // The document's file becomes `bytes` and the program reloads it.
  bool reload(const std::string& bytes) {
    const bool reloaded = gui::reload_document_from(program_, source_path(), bytes);
    program_.idle();
    return reloaded;
  }
  bool enabled(unsigned id) const {
    return program_.item_enabled(id);
  }
  LONG_PTR field_style() const { return field() ? GetWindowLongPtrW(field(), GWL_STYLE) : 0; }
  void screenshot(const wchar_t* name) {
    gui::expect_screenshot(program_.frame(), name);
  }

 private:
  TempFolder dir_{L"zent-inplace-"};
  Program program_;
};

// One program for the suite; every test leaves no edit running and the source unchanged
// on disk or, after a save (which leaves nothing to undo), reloaded from the original.
class InplaceEditing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new InplaceSession;
    if (session_->start()) original_ = new std::string(session_->file());
  }
  static void TearDownTestSuite() {
    delete session_;
    delete original_;
    session_ = nullptr;
    original_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(original_, nullptr) << "the program did not start";
    ASSERT_TRUE(contains(*original_, "int a = 1;")) << *original_;
    s().click_empty_space();
    before_ = s().file();
  }
  void TearDown() override {
    if (!original_ || !s().program().running()) return;
    if (s().field()) s().press(VK_ESCAPE);
    EXPECT_EQ(s().field(), nullptr) << "a case left the edit running";
  }
  InplaceSession& s() { return *session_; }
  // After a save: Undo is gray, and the fixture's file is reloaded.
  void expect_no_undo_then_revert() {
    EXPECT_FALSE(s().enabled(CMD_UNDO)) << "Undo after the save";
    ASSERT_TRUE(s().reload(*original_)) << "the reload was not offered";
    EXPECT_FALSE(s().enabled(CMD_SAVE));
  }

  std::string before_;  // the file as the test found it
  static InplaceSession* session_;
  static std::string* original_;
};

InplaceSession* InplaceEditing::session_ = nullptr;
std::string* InplaceEditing::original_ = nullptr;

// The pixels of the screen in a rectangle that have `color`.
int count_pixels(const RECT& r, COLORREF color) {
  HDC screen = GetDC(nullptr);
  int n = 0;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x)
      if ((GetPixel(screen, x, y) & 0xFFFFFF) == color) ++n;
  ReleaseDC(nullptr, screen);
  return n;
}

TEST_F(InplaceEditing, ADoubleClickOpensField71WithTheHatchedFrame) {
  s().double_click_statement();
  HWND field = s().field();
  ASSERT_NE(field, nullptr) << "no field 71 after the double click";
  EXPECT_EQ(GetParent(field), s().diagram());
  EXPECT_EQ(gui::class_name(field), L"Edit");
  EXPECT_EQ(s().field_text(),
            "int a = 1;\r\nint b = 2;\r\nint c = 3; /* the third of three declarations in one statement */");
  s().screenshot(L"inplace_open");

  // The frame: a band around the field hatched in white on the edit frame's colour.
  SetForegroundWindow(s().program().frame());
  s().program().idle();
  const RECT f = s().field_rect();
  const int band = GetSystemMetrics(SM_CXFRAME);
  const RECT left{f.left - band - 1, f.top, f.left - 1, f.bottom};
  const RECT above{f.left, f.top - GetSystemMetrics(SM_CYFRAME) - 1, f.right, f.top - 1};
  for (const RECT& r : {left, above}) {
    const int area = (r.right - r.left) * (r.bottom - r.top);
    const int frame_color = count_pixels(r, kEditFrameColor);
    const int white = count_pixels(r, RGB(255, 255, 255));
    EXPECT_GT(frame_color, area / 4) << "the band is not in the edit frame's colour";
    EXPECT_GT(white, area / 10) << "no white hatch lines";
  }

  s().press(VK_ESCAPE);
  EXPECT_EQ(s().field(), nullptr) << "Esc ends the edit";
  EXPECT_EQ(s().file(), before_);
}

TEST_F(InplaceEditing, TypingPastTheEdgeWidensTheBoxAndEscRestoresLayoutAndScroll) {
  // A frame narrower than the diagram, scrolled sideways a little: where the statement
  // stands on the screen tells the scroll position.
  HWND frame = s().program().frame();
  RECT frame_rect;
  GetWindowRect(frame, &frame_rect);
  ShowWindow(frame, SW_RESTORE);
  MoveWindow(frame, 40, 40, 160, 600, TRUE);
  s().program().idle();
  s().command(CMD_SCROLL_LINE_RIGHT);

  s().double_click_statement();
  ASSERT_NE(s().field(), nullptr);
  const RECT start = s().field_rect();
  SendMessageTimeoutA(s().field(), EM_SETSEL, 10, 10, SMTO_NORMAL, 5000, nullptr);  // end of line 1
  s().type(" // a comment that runs past the right edge of the box, longer than its third line");
  const RECT wider = s().field_rect();
  EXPECT_GT(wider.right - wider.left, start.right - start.left + 50)
      << "the box did not grow with the text";
  EXPECT_EQ(wider.bottom - wider.top, start.bottom - start.top) << "no new line was typed";
  s().screenshot(L"inplace_grown");

  // A line long enough to scroll the window sideways: the caret stays in sight.
  s().type(std::string(120, 'x'));
  const RECT scrolled = s().field_rect();
  EXPECT_LT(scrolled.left, start.left - 100) << "the window did not scroll with the caret";
  s().screenshot(L"inplace_scrolled");

  s().press(VK_ESCAPE);
  EXPECT_EQ(s().field(), nullptr);
  // The layout and the scroll position of before: the statement opens where it stood.
  s().double_click_statement();
  ASSERT_NE(s().field(), nullptr) << "the statement is not where it was";
  const RECT again = s().field_rect();
  EXPECT_EQ(again.left, start.left);
  EXPECT_EQ(again.top, start.top);
  EXPECT_EQ(again.right - again.left, start.right - start.left);
  s().press(VK_ESCAPE);
  EXPECT_EQ(s().file(), before_);

  MoveWindow(frame, frame_rect.left, frame_rect.top, frame_rect.right - frame_rect.left,
             frame_rect.bottom - frame_rect.top, TRUE);
  s().program().idle();
}

TEST_F(InplaceEditing, ScrollCommandsKeepTheEditRunning) {
  s().double_click_statement();
  ASSERT_NE(s().field(), nullptr);
  s().type("q");
  // Every scroll command, 200 to 211: to either end, by pages and by lines, both ways.
  for (unsigned id = CMD_SCROLL_FIRST; id <= CMD_SCROLL_LINE_RIGHT; ++id) {
    s().command(id);
    ASSERT_NE(s().field(), nullptr) << "command " << id << " ended the edit";
  }
  EXPECT_NE(s().field_text().find('q'), std::string::npos);
  s().press(VK_ESCAPE);
  EXPECT_EQ(s().file(), before_) << "Cancel commits nothing";
}

TEST_F(InplaceEditing, SaveCommitsTheEditFirstAndOneUndoTakesItBack) {
  s().double_click_statement();
  ASSERT_NE(s().field(), nullptr);
  s().command(CMD_SELECT_ALL);
  s().type("int z = 9;");
  s().command(CMD_SAVE);
  EXPECT_EQ(s().field(), nullptr) << "Save left the edit running";
  const std::string saved = s().file();
  EXPECT_TRUE(contains(saved, "int z = 9;")) << saved;
  EXPECT_FALSE(contains(saved, "int b = 2;")) << saved;
  s().screenshot(L"inplace_saved");
  expect_no_undo_then_revert();

  // The same edit ended by a click outside: one Undo takes all of it back.
  s().double_click_statement();
  ASSERT_NE(s().field(), nullptr);
  s().command(CMD_SELECT_ALL);
  s().type("int z = 9;");
  s().click_empty_space();
  ASSERT_EQ(s().field(), nullptr);
  s().command(CMD_UNDO);
  s().command(CMD_SAVE);
  const std::string undone = s().file();
  EXPECT_TRUE(contains(undone, "int a = 1;\r\nint b = 2;\r\nint c = 3;")) << undone;
  EXPECT_FALSE(contains(undone, "int z = 9;")) << undone;
}

TEST_F(InplaceEditing, ACommitOutOfMemoryKeepsTheFieldItsTextAndTheFile) {
  s().double_click_statement();
  ASSERT_NE(s().field(), nullptr);
  s().command(CMD_SELECT_ALL);
  s().type("int q = 7;");
  // The next in-place commit finds no memory.
  s().fail_next_commit();
  s().program().post_command(CMD_SAVE);
  ASSERT_TRUE(s().close_memory_box(L"inplace_out_of_memory")) << "no out-of-memory message";

  ASSERT_NE(s().field(), nullptr) << "the failed commit took the field away";
  EXPECT_EQ(s().field_text(), "int q = 7;") << "the typed text is lost";
  EXPECT_EQ(s().file(), before_) << "Save ran without the typed text";

  // Closing the program fails the same way: it stays open with the text.
  s().fail_next_commit();
  PostMessageW(s().program().frame(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(s().close_memory_box()) << "no out-of-memory message on closing";
  ASSERT_TRUE(s().program().running()) << "the program closed without the typed text";
  ASSERT_NE(s().field(), nullptr);
  EXPECT_EQ(s().field_text(), "int q = 7;");
  EXPECT_EQ(s().file(), before_);

  // With memory back the same edit commits.
  s().command(CMD_SAVE);
  EXPECT_EQ(s().field(), nullptr);
  EXPECT_TRUE(contains(s().file(), "int q = 7;")) << s().file();
  expect_no_undo_then_revert();
}

TEST_F(InplaceEditing, ClosingAWindowCopyCommitsTheEditFirstOrStaysOpen) {
  HWND original = s().diagram();
  s().command(CMD_NEW_WINDOW);
  HWND copy = s().diagram();
  ASSERT_NE(copy, original) << "no second window";
  s().double_click_statement();
  ASSERT_NE(s().field(), nullptr);
  s().command(CMD_SELECT_ALL);
  s().type("int w = 4;");

  // Without memory for the commit, the close box of the copy is refused with a message.
  s().fail_next_commit();
  PostMessageW(copy, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(s().close_memory_box()) << "no out-of-memory message";
  ASSERT_TRUE(IsWindow(copy)) << "the copy closed without the typed text";
  ASSERT_NE(s().field(), nullptr);
  EXPECT_EQ(s().field_text(), "int w = 4;");

  // With memory the close commits first: the text is in the file saved from the other window.
  PostMessageW(copy, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(copy); }, 10000)) << "the copy did not close";
  s().program().idle();
  EXPECT_EQ(s().diagram(), original);
  EXPECT_EQ(s().field(), nullptr);
  s().screenshot(L"inplace_copy_closed");
  s().command(CMD_SAVE);
  EXPECT_TRUE(contains(s().file(), "int w = 4;")) << s().file();
  expect_no_undo_then_revert();
}

TEST_F(InplaceEditing, TheEditsOwnCommandsWorkOnTheField) {
  s().click(0, -15);  // the statement selected
  EXPECT_TRUE(s().enabled(CMD_EDIT_IN_PLACE));
  EXPECT_TRUE(s().enabled(CMD_EDIT_WINDOW));
  EXPECT_FALSE(s().enabled(CMD_EXTERNAL_EDITOR)) << "no external editor is configured";
  s().command(CMD_EDIT_IN_PLACE);
  ASSERT_NE(s().field(), nullptr) << "2320 opens no field";

  // Capitalize follows its command: the field types capitals, and back.
  EXPECT_EQ(s().field_style() & ES_UPPERCASE, 0) << "EditUppercase is off";
  s().command(CMD_CAPITALIZE);
  EXPECT_NE(s().field_style() & ES_UPPERCASE, 0);
  s().command(CMD_SELECT_ALL);
  s().type("abc");
  EXPECT_EQ(s().field_text(), "ABC");
  s().command(CMD_CAPITALIZE);
  EXPECT_EQ(s().field_style() & ES_UPPERCASE, 0);

  // Overwrite: a typed character replaces the one under the caret, a full stop is inserted.
  s().command(CMD_OVERWRITE);
  SendMessageTimeoutA(s().field(), EM_SETSEL, 1, 1, SMTO_NORMAL, 5000, nullptr);
  s().type("x.");
  EXPECT_EQ(s().field_text(), "Ax.C");
  s().command(CMD_OVERWRITE);

  // Delete takes the selection, Undo of the field gives it back.
  SendMessageTimeoutA(s().field(), EM_SETSEL, 0, 2, SMTO_NORMAL, 5000, nullptr);
  s().command(CMD_INPLACE_DELETE);
  EXPECT_EQ(s().field_text(), ".C");
  s().command(CMD_INPLACE_UNDO);
  EXPECT_EQ(s().field_text(), "Ax.C");

  s().command(CMD_INPLACE_CANCEL);
  EXPECT_EQ(s().field(), nullptr) << "Cancel ends the edit";
  EXPECT_EQ(s().file(), before_);

  // OK without a change leaves nothing to undo and nothing to save.
  const bool modified = s().enabled(CMD_SAVE);
  const bool undoable = s().enabled(CMD_UNDO);
  s().click(0, -15);
  s().command(CMD_EDIT_IN_PLACE);
  ASSERT_NE(s().field(), nullptr);
  s().command(CMD_INPLACE_OK);
  EXPECT_EQ(s().field(), nullptr);
  EXPECT_EQ(s().enabled(CMD_SAVE), modified) << "an unchanged text changed the document";
  EXPECT_EQ(s().enabled(CMD_UNDO), undoable) << "an unchanged text entered the undo list";
}

TEST_F(InplaceEditing, AClickOutsideTheFieldCommitsAndTypingStartsAnEdit) {
  auto edit = [&] {
    s().double_click_statement();
    ASSERT_NE(s().field(), nullptr);
    s().command(CMD_SELECT_ALL);
    s().type("int m = 5;");
    s().click_empty_space();
    EXPECT_EQ(s().field(), nullptr) << "the click outside left the edit running";
  };
  edit();
  s().command(CMD_SAVE);
  EXPECT_TRUE(contains(s().file(), "int m = 5;")) << s().file();
  expect_no_undo_then_revert();
  // One Undo takes the committed edit back.
  edit();
  s().command(CMD_UNDO);
  s().command(CMD_SAVE);
  EXPECT_EQ(s().file().find("int m = 5;"), std::string::npos);

  // A key typed into the selected statement with its caret opens the field with it.
  s().click(0, -15);
  s().click(0, -15);  // the caret into the selected statement
  s().press('K');
  ASSERT_NE(s().field(), nullptr) << "typing started no edit";
  EXPECT_NE(s().field_text().find('k'), std::string::npos) << s().field_text();
  s().press(VK_ESCAPE);
  EXPECT_EQ(s().field(), nullptr);
}

}  // namespace
}  // namespace zent
