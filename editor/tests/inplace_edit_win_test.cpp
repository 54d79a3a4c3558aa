// The in-place editor under Wine, on an MDI frame of the test's own showing the sample
// diagram: the field over the construct with its text at the inset, the hatched frame,
// growth by the overflow and the EditRedimX reserve on the edit device, Cancel putting the
// device and the mouse mode back, and the answers without a field.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/platform/helpers.h"
#include "core/tests/message_box_support.h"
#include "core/platform/profile.h"
#include "core/tests/profile_support.h"
#include "editor/edit_commands.h"
#include "editor/inplace_edit_win.h"
#include "editor/mouse_modes.h"
#include "editor/selection.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/tests/test_frame_win.h"
#include "editor/text_edit.h"
#include "editor/undo.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/gdi_canvas.h"
#include "core/settings/settings.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/tests/canvas_support.h"
#include "render/tests/sample_diagram_support.h"

namespace zent {
namespace {

// Drives the real in-place editor through window messages and reads the result back from the
// field, the view and the tree. For each test the fixture builds an MDI frame around the sample
// diagram, with a settings file of its own, and installs the view and editing hooks; TearDown
// takes them out again. A test selects a construct, opens a command group and starts the edit,
// then types and ends it by cancelling, committing or closing the window. A commit puts a new
// statement in the edited one's place, so a test that goes on must take the new pointer from the
// view's selection.
constexpr char kFrameClass[] = "InplaceEditTestFrame";
constexpr char kChildClass[] = "lumchild";

// Handed to the frame procedure by address, so SetUp reads it only after the frame has been
// created.
HWND test_mdi_client = nullptr;
// The view host asks for this through a callback. It is true only while TearDown destroys the
// frame and drains the messages that follow.
bool test_closing = false;

LRESULT CALLBACK test_frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return test::frame_default(window, message, wparam, lparam, &test_mdi_client);
}

// The sample diagram in one window of a frame of the test's own, with a private settings file.
class InplaceEditWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here skips the test body, but TearDown still runs, which is why it checks
    // the frame and the field before using them.
    ASSERT_TRUE(buffers.ok());
    ASSERT_NE(sample.top, nullptr);
    // The file name is a global buffer, so it is copied before being pointed at the private file
    // and put back in TearDown.
    saved_settings_file = settings_file_name;
    settings_path = settings_dir.fresh_path();
    settings_dir.write(settings_path, "[Settings]\r\n");
    lstrcpynA(settings_file_name, settings_path.c_str(), sizeof settings_file_name);
    frame = test::create_test_frame(test_frame_proc, kFrameClass, kChildClass, "In-place edit test", nullptr);
    ASSERT_NE(frame, nullptr);
    set_view_host(test::test_view_host(frame, test_mdi_client, kChildClass, [] { return test_closing; }));
    install_view_hooks();
    install_view_system();
    install_inplace_editing();
    // The test font needs the frame, so it is created here and not with the other members;
    // TearDown drops it explicitly.
    screen.emplace(frame);
    view = open_first_view();
    ASSERT_NE(view, nullptr);
    set_diagram_tree(frame, sample.top);
    // Painting arrives through the message queue, so the check of the painted segment would come
    // too early without this.
    test::pump_messages();
    ASSERT_EQ(view->painted_segment, sample.top);
    window = static_cast<HWND>(view->window);
    SetFocus(window);
  }

  void TearDown() override {
    // A running edit is cancelled first, while its window, view and command group still exist.
    if (inplace_edit_window()) cancel();
    current_mouse_mode = MOUSE_MODE_NORMAL;
    clear_undo_history(frame);
    test_closing = true;
    if (frame) DestroyWindow(frame);
    test::pump_messages();
    test_closing = false;
    while (view_ring()) free_view(view_ring());
    current_view = nullptr;
    // The members, the sample diagram among them, are destroyed after TearDown, so the global root
    // must not point at its tree any longer.
    set_diagram_root(nullptr);
    screen.reset();
    set_layout_hooks(LayoutHooks{});
    set_inplace_edit_mouse_hook(nullptr);
    remove_view_hooks();
    set_view_system(nullptr);
    set_measure_context_source(nullptr);
    set_view_host(ViewHost{});
    // A window class can be unregistered only when no window of it is left, so this follows the
    // destruction of the frame. The next SetUp uses the same class names again.
    UnregisterClassA(kChildClass, GetModuleHandleA(nullptr));
    UnregisterClassA(kFrameClass, GetModuleHandleA(nullptr));
    test_mdi_client = nullptr;
    lstrcpynA(settings_file_name, saved_settings_file.c_str(), sizeof settings_file_name);
  }

  // A fresh settings file holding `lines` after [Settings], then an edit of `c` as 2320 starts it.
  HWND edit_with_settings(Construct* c, const char* lines) {
    // Written before the edit starts, so that the edit begins with these lines in force.
    settings_dir.write(settings_path, std::string("[Settings]\r\n") + lines);
    return edit(c);
  }
  // Starts editing `c` in place inside a command group, as 2320 does.
  HWND edit(Construct* c) {
    // The order matters: the edit works on the view's selection and runs inside the open command
    // group, which Cancel later aborts.
    set_view_selection(view, c, c);
    begin_command_group(window, view, nullptr, EDIT_CMD_TEXT);
    EXPECT_EQ(begin_text_edit(frame, view, true), 1);
    test::pump_messages();
    return inplace_edit_window();
  }
  void cancel() {
    // Sent to the view window, not to the field. The call returns after the command was handled;
    // the pump then deals with whatever was posted meanwhile.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    test::pump_messages();
  }
  // The construct's rectangle in client coordinates as laid out on `device`.
  RECT client_rect_of(const Construct* c, OutputDevice device) {
    HDC dc = get_view_dc(window);
    // Position and extent depend on the output device, so the scope has to be in place before
    // anything is measured.
    OutputScope scope(device, OUTPUT_WINDOW);
    GdiCanvas canvas(dc);
    Point at = get_construct_position(&canvas, sample.top, c);
    Rect r = set_range_rect(sample.top, c, c, at.x, at.y);
    release_view_dc(window, dc);
    // Layout gives diagram coordinates; taking off the window's origin makes them client ones.
    // With an origin of 20, a left edge at 120 lies at 100 in the window.
    return RECT{r.left - view->window_org.x, r.top - view->window_org.y, r.right - view->window_org.x,
                r.bottom - view->window_org.y};
  }
  RECT field_client_rect(HWND field) {
    RECT r;
    GetWindowRect(field, &r);
    // The rectangle is passed as two points, its corners, and mapped from the screen to the view's
    // client area.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Width of the widest line of the field's text in the screen font.
  int text_width(HWND field) {
    char text[1024] = "";
    GetWindowTextA(field, text, sizeof text);
    HDC dc = GetDC(field);
    // A fresh device context has the system's default font, which would give widths other than
    // those of the screen font.
    SelectObject(dc, static_cast<HFONT>(screen_font.font));
    int widest = 0;
    // Each round measures up to the next line break: "ab\r\nc" is measured as two characters and
    // then one. The last line has no break and ends the loop.
    for (const char* line = text; *line;) {
      const char* end = std::strstr(line, "\r\n");
      const int n = end ? static_cast<int>(end - line) : lstrlenA(line);
      SIZE size{0, 0};
      GetTextExtentPoint32A(dc, line, n, &size);
      widest = std::max<int>(widest, size.cx);
      line = end ? end + 2 : line + n;
    }
    ReleaseDC(field, dc);
    return widest;
  }

  // Declared first and so destroyed last, after the buffers, the sample and the font.
  test::RenderStateGuard guard;
  test::EditorBuffers buffers;
  test::SampleDiagram sample;
  testing_support::TempSettingsDir settings_dir;
  std::string settings_path;
  std::string saved_settings_file;
  HWND frame = nullptr;
  std::optional<test::TestScreenFont> screen;
  ViewWindow* view = nullptr;
  HWND window = nullptr;
};

TEST_F(InplaceEditWinTest, TheFieldLiesOverTheConstructWithItsTextAtTheInset) {
  // Copied into a string at once, so the comparison after Cancel does not depend on the
  // construct's own memory.
  const char* text_before = get_construct_text(sample.two_lines);
  const std::string original = text_before ? text_before : "";
  HWND field = edit(sample.two_lines);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(GetDlgCtrlID(field), 71);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_INPLACE_EDIT);
  EXPECT_TRUE(is_inplace_editing(window));
  EXPECT_FALSE(is_inplace_editing(frame));
  EXPECT_EQ(GetFocus(), field);
  char text[256] = "";
  GetWindowTextA(field, text, sizeof text);
  EXPECT_EQ(std::string(text), original);

  const RECT box = client_rect_of(sample.two_lines, DEVICE_SCREEN);
  const RECT f = field_client_rect(field);
  // The field starts one pixel inside the box at the left and top but shares its right and bottom:
  // a box from 100 to 200 has a field from 101 to 200, 99 wide.
  EXPECT_EQ(f.left, box.left + 1);
  EXPECT_EQ(f.top, box.top + 1);
  EXPECT_EQ(f.right, box.right);
  EXPECT_EQ(f.bottom, box.bottom);

  RECT format{};
  SendMessageA(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const Extent inset = draw_metrics.text_inset[DEVICE_SCREEN];
  // The missing pixel makes up for the field's own start one pixel inside the box, so the text
  // lies exactly at the inset.
  EXPECT_EQ(format.left, inset.w - 1);
  EXPECT_EQ(format.top, inset.h + get_text_y_offset(sample.two_lines, sample.top) - 1);

  // The hatched frame: the band left of the box in white and the edit frame's colour.
  UpdateWindow(window);
  HDC dc = GetDC(window);
  int white = 0, frame_color = 0;
  const int band = GetSystemMetrics(SM_CXFRAME);
  for (LONG y = box.top; y < box.bottom; ++y)
    for (LONG x = box.left - band; x < box.left; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (c == RGB(255, 255, 255)) ++white;
      const Color slot = color_scheme.colors[COLOR_EDIT_FRAME];
      // The colour slot keeps red in its lowest byte; the masks drop the highest byte, which would
      // spoil the comparison with a pixel.
      if (c == RGB(slot & 0xFF, (slot >> 8) & 0xFF, (slot >> 16) & 0xFF)) ++frame_color;
    }
  ReleaseDC(window, dc);
  EXPECT_GT(white, 0);
  // The hatching must show both colours, with the frame's colour covering more of the band than
  // the white.
  EXPECT_GT(frame_color, white);

  cancel();
  EXPECT_EQ(inplace_edit_window(), nullptr);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(running_undo_group(), nullptr) << "Cancel aborts the group";
  EXPECT_EQ(std::string(get_construct_text(sample.two_lines)), original);
}

TEST_F(InplaceEditWinTest, TypingPastTheEdgeGrowsByTheOverflowAndTheWidthReserve) {
  // The reserve here is one less than the setting: 3 adds two average widths. Without a setting
  // seven are added, and 0 adds none, like 1.
  struct Case {
    const char* setting;  // the [Settings] line, empty: none
    int reserve;          // the average widths added beyond the first
  } cases[] = {{"", 7}, {"EditRedimX=0\r\n", 0}, {"EditRedimX=3\r\n", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    HWND field = edit_with_settings(sample.two_lines, c.setting);
    ASSERT_NE(field, nullptr);
    const Extent start = get_inplace_edit_extent();
    EXPECT_EQ(inplace_device_for_window(window), DEVICE_SCREEN) << "the text fits at the start";

    // The caret goes to the very start, so the typed text lengthens the first line and adds no
    // line.
    SendMessageA(field, EM_SETSEL, 0, 0);
    SendMessageA(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("a much longer first line than the box has room for "));
    test::pump_messages();
    // The box needs the widest line plus the inset on both sides. With a line of 300, an inset of
    // 4 and an average width of 7, that is 308, and 308 + 7 * 7 = 357 without a setting.
    const int needed = text_width(field) + 2 * draw_metrics.text_inset[DEVICE_SCREEN_EDITING].w;
    const int ave = draw_metrics.text_metrics[DEVICE_SCREEN_EDITING].tmAveCharWidth;
    const Extent grown = get_inplace_edit_extent();
    EXPECT_GT(needed, start.w);
    EXPECT_EQ(grown.w, needed + c.reserve * ave);
    EXPECT_EQ(grown.h, start.h);

    // The window lays out and paints on the edit device, the construct with the edit extent.
    EXPECT_TRUE(is_inplace_editing(window));
    EXPECT_EQ(output_device, DEVICE_SCREEN_EDITING);
    // Set back by hand, so the next check shows that the view finds the edit device through the
    // running edit and not through this global.
    output_device = DEVICE_SCREEN;
    EXPECT_EQ(view_device(view), DEVICE_SCREEN_EDITING);
    const Extent laid = get_construct_extent_for(sample.two_lines, DEVICE_SCREEN_EDITING, sample.top);
    // Only a lower bound: layout may give the construct more room than the edit extent asks for.
    EXPECT_GE(laid.w, grown.w);
    const RECT f = field_client_rect(field);
    EXPECT_EQ(f.right - f.left, grown.w - 1) << "the field follows the grown construct";
    RECT format{};
    SendMessageA(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.left, draw_metrics.text_inset[DEVICE_SCREEN_EDITING].w - 1)
        << "the moved field keeps its formatting rectangle";
    EXPECT_GT(format.right, f.right - f.left) << "long lines never wrap";

    // Cancel also restores the construct for the next case, which starts again from the same text
    // and extent.
    cancel();
    EXPECT_EQ(view_device(view), DEVICE_SCREEN);
    EXPECT_EQ(output_device, DEVICE_SCREEN);
    EXPECT_FALSE(is_inplace_editing(window));
  }
}

TEST_F(InplaceEditWinTest, ANewLineGrowsTheBoxByOneLineOrByTheHeightReserve) {
  struct Case {
    const char* setting;
    int extra_lines;  // lines added beyond the typed one
  } cases[] = {{"", 0}, {"EditRedimY=3\r\n", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    HWND field = edit_with_settings(sample.two_lines, c.setting);
    ASSERT_NE(field, nullptr);
    const Extent start = get_inplace_edit_extent();
    SendMessageA(field, EM_SETSEL, 0, 0);
    SendMessageA(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x\r\n"));
    test::pump_messages();
    const Extent grown = get_inplace_edit_extent();
    const int line = draw_metrics.text_metrics[DEVICE_SCREEN_EDITING].tmHeight;
    const int lines = static_cast<int>(SendMessageA(field, EM_GETLINECOUNT, 0, 0));
    // The line count is taken from the field after typing, so the expected height follows the
    // sample's text instead of a fixed number.
    const int needed = static_cast<std::uint16_t>(text_lines_height(lines));
    EXPECT_EQ(grown.w, start.w);
    // The box does not shrink below its starting height, and the reserve is added on top. With 56
    // needed, 40 at the start and lines of 16, a setting of 3 gives 56 + 2 * 16 = 88.
    EXPECT_EQ(grown.h, std::max<int>(needed, start.h) + c.extra_lines * line);
    cancel();
  }
}

TEST_F(InplaceEditWinTest, CapitalizeStartsAsTheSettingAndTheCommitKeepsIt) {
  // The third case starts with capitals on and toggles them off before typing, so "abc" stays as
  // typed and the setting ends at 0.
  struct Case {
    std::uint16_t setting;
    bool toggle;
    const char* typed;
    const char* committed;
  } cases[] = {{1, false, "abc", "ABC"}, {0, false, "abc", "abc"}, {1, true, "abc", "abc"}};
  const std::uint16_t saved = settings.capitalize_text;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.toggle ? " toggled" : ""));
    settings.capitalize_text = c.setting;
    HWND field = edit(sample.two_lines);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ((GetWindowLongPtrA(field, GWL_STYLE) & ES_UPPERCASE) != 0, c.setting != 0);
    EXPECT_EQ(is_toolbar_button_checked(INPLACE_CMD_CAPITALIZE), c.setting != 0);
    if (c.toggle) inplace_frame_command(frame, INPLACE_CMD_CAPITALIZE, 0);
    SendMessageA(field, EM_SETSEL, 0, -1);
    // Characters are sent one at a time as from the keyboard, so the field's uppercase style
    // applies to them. The cast keeps a character above 127 from becoming negative.
    for (const char* p = c.typed; *p; ++p) SendMessageA(field, WM_CHAR, static_cast<unsigned char>(*p), 1);
    EXPECT_TRUE(end_inplace_edit()) << "the commit ended the edit";
    EXPECT_EQ(inplace_edit_window(), nullptr);
    const Construct* now = view->selection_first;
    ASSERT_NE(now, nullptr);
    EXPECT_STREQ(get_construct_text(now), c.committed);
    EXPECT_EQ(settings.capitalize_text, c.toggle ? !c.setting : c.setting)
        << "the commit keeps the choice the edit ended with";
    sample.two_lines = view->selection_first;  // the committed statement took its place
  }
  settings.capitalize_text = saved;
}

TEST_F(InplaceEditWinTest, ATextTooLongForOneFieldIsNotOpened) {
  // Longer than the field holds: the field would get it cut, and OK would write the cut text.
  const std::string long_text(kEditTextLimit + 5, 'w');
  // The old text is kept by pointer and hung back into the construct at the end; only then is the
  // long one freed, so the construct never points at freed memory.
  char* const original = get_construct_text(sample.two_lines);
  char* const too_long = pool_strdup(long_text.c_str());
  ASSERT_NE(too_long, nullptr);
  set_construct_text(sample.two_lines, too_long);
  const std::string tree = test::serialise_tree(sample.top);
  // The outside editor would be handed the cut text as well: it is not started.
  static int editor_starts;
  // The counter is static because the hook's lambda captures nothing, and it is reset here since a
  // static keeps its value when the test is repeated in one run.
  editor_starts = 0;
  set_external_editor_hook([](HWND, Construct*, TextPosition) {
    ++editor_starts;
    return 0;
  });
  for (std::uint16_t command : {EDIT_CMD_TEXT, EDIT_CMD_WINDOW, EDIT_CMD_EXTERNAL}) {
    SCOPED_TRACE(command);
    // A new recorder for each command, so the count of one box below belongs to this command
    // alone.
    ScopedRecordingHost boxes;
    set_view_selection(view, sample.two_lines, sample.two_lines);
    // The refused edit has to close this group itself; one left running would still be there when
    // the next command begins.
    ASSERT_NE(begin_command_group(window, view, nullptr, command), nullptr);
    EXPECT_EQ(edit_text_command(frame, view, command), 0);
    test::pump_messages();
    EXPECT_EQ(editor_starts, 0) << "the outside editor was started";
    EXPECT_EQ(inplace_edit_window(), nullptr) << "the field was opened";
    EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
    EXPECT_EQ(running_undo_group(), nullptr) << "the group stays open";
    ASSERT_EQ(boxes.host.boxes.size(), 1u);
    EXPECT_NE(boxes.host.boxes[0].text.find("too long"), std::string::npos) << boxes.host.boxes[0].text;
    EXPECT_EQ(test::serialise_tree(sample.top), tree);
  }
  set_external_editor_hook(nullptr);
  set_construct_text(sample.two_lines, original);
  free_block(too_long);
}

TEST_F(InplaceEditWinTest, AFailedCommitLeavesTheFieldItsTabsCaretAndUndo) {
  HWND field = edit(sample.two_lines);
  ASSERT_NE(field, nullptr);
  // Longer than a small block: the expanded copy and the committed text each take memory of
  // the system.
  const std::string typed = "a\tb" + std::string(600, 'c');
  SendMessageA(field, EM_SETSEL, 0, -1);
  SendMessageA(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
  SendMessageA(field, EM_SETSEL, 2, 2);  // behind the tab
  // The text is read and expanded, then the commit itself runs out of memory.
  pool_fail_after(2);
  EXPECT_FALSE(end_inplace_edit());
  // Turns the injection off before the field is inspected, and the flag is cleared so the second
  // commit does not start out of memory.
  pool_fail_after(-1);
  clear_out_of_memory();
  ASSERT_EQ(inplace_edit_window(), field) << "the failed commit took the field away";
  std::string text(1024, '\0');
  // The string is cut to the length the field reports, as the comparison would otherwise include
  // the zero bytes of the buffer.
  text.resize(static_cast<std::size_t>(GetWindowTextA(field, &text[0], 1024)));
  EXPECT_EQ(text, typed) << "the field was rewritten";
  DWORD start = 0, end = 0;
  SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 2u);
  // Setting an edit control's text as a whole empties its undo buffer, so this also shows that the
  // text was not written back.
  EXPECT_NE(SendMessageA(field, EM_CANUNDO, 0, 0), 0) << "the field's undo is lost";

  // With memory the same edit commits, with the tab expanded and the caret behind its blanks.
  EXPECT_TRUE(end_inplace_edit());
  EXPECT_EQ(inplace_edit_window(), nullptr);
  ASSERT_NE(view->selection_first, nullptr);
  // The tab stands at column 1 and reaches to column 8, so it becomes seven blanks. The caret, at
  // position 2 behind the tab, moves to column 8 with it.
  EXPECT_EQ(std::string(get_construct_text(view->selection_first)), "a       b" + std::string(600, 'c'));
  EXPECT_EQ(view->caret.column, 8);
  EXPECT_EQ(view->caret.line, 0);
  sample.two_lines = view->selection_first;
}

TEST_F(InplaceEditWinTest, ClosingAWindowCopyCommitsTheEditOrStaysOpen) {
  ViewWindow* copy = open_new_view(view);
  ASSERT_NE(copy, nullptr);
  test::pump_messages();
  HWND copy_window = static_cast<HWND>(copy->window);
  // The edit is to run in the first window, so that one is activated again after the copy was
  // opened.
  SendMessageA(test_mdi_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  test::pump_messages();
  HWND field = edit(sample.two_lines);
  ASSERT_NE(field, nullptr);
  SendMessageA(field, EM_SETSEL, 0, -1);
  SendMessageA(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("int typed = 1;"));

  // Without memory for the commit the window stays, with the field and the typed text.
  pool_fail_after(0);
  // The message is handled before the call returns, so the failing memory covers exactly this
  // attempt to close.
  SendMessageA(window, WM_CLOSE, 0, 0);
  pool_fail_after(-1);
  clear_out_of_memory();
  test::pump_messages();
  ASSERT_TRUE(IsWindow(window)) << "the copy closed without the typed text";
  ASSERT_EQ(inplace_edit_window(), field);
  char text[64] = "";
  GetWindowTextA(field, text, sizeof text);
  EXPECT_STREQ(text, "int typed = 1;");
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_INPLACE_EDIT);

  // With memory the close commits the text first: one step to undo, nothing left running.
  SendMessageA(window, WM_CLOSE, 0, 0);
  test::pump_messages();
  EXPECT_FALSE(IsWindow(window)) << "the copy did not close";
  EXPECT_EQ(inplace_edit_window(), nullptr);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(output_device, DEVICE_SCREEN);
  EXPECT_EQ(running_undo_group(), nullptr);
  ASSERT_NE(current_undo_group, nullptr) << "the typed text was not committed";
  EXPECT_EQ(current_undo_group->command, EDIT_CMD_TEXT);
  // Searched for in the whole tree, since the committed statement is a new construct and the first
  // view is gone.
  EXPECT_NE(test::describe_tree(sample.top).find("int typed = 1;"), std::string::npos);
  // The first window and its view no longer exist, so the fixture goes on with the copy that
  // stayed open.
  view = copy;
  window = copy_window;
}

TEST_F(InplaceEditWinTest, WithoutAFieldEndingOnlyLeavesTheMode) {
  EXPECT_FALSE(is_inplace_editing(window));
  // The mode is set by hand with no field behind it. Ending must then count as success and restore
  // the normal mode, or the view would stay stuck in editing.
  current_mouse_mode = MOUSE_MODE_INPLACE_EDIT;
  EXPECT_TRUE(end_inplace_edit());
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(get_inplace_edit_extent().w, 0);
  set_view_selection(view, nullptr, nullptr);
  EXPECT_EQ(begin_text_edit(frame, view, true), 0) << "nothing selected, nothing to edit";
}

}  // namespace
}  // namespace zent
