// The mouse in a diagram window under Wine, on an MDI frame of the test's own showing the
// sample diagram: clicks with and without Shift and Ctrl, drag-selecting, dragging the
// selection into Move or Copy, the capture never left behind, and picking a place for a
// pending statement with its feedback, prompt and drop.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/model/factory.h"
#include "core/settings/font_spec.h"
#include "editor/edit_commands.h"
#include "editor/mouse_modes.h"
#include "editor/range_edit.h"
#include "editor/resources/cursors_ids.h"
#include "editor/selection.h"
#include "editor/tests/test_frame_win.h"
#include "editor/undo.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/colors.h"
#include "render/gdi_canvas.h"
#include "render/output_device.h"
#include "render/tests/canvas_support.h"
#include "render/tests/dialog_test_driver_win.h"
#include "render/tests/sample_diagram_support.h"

namespace zent {
namespace {

constexpr char kFrameClass[] = "MouseModesTestFrame";
constexpr char kChildClass[] = "lumchild";

// Filled through the address that test_frame_proc hands to frame_default. The tests with several
// windows send WM_MDIACTIVATE to it, and TearDown clears it so that no later test sees a dead
// handle.
HWND test_mdi_client = nullptr;
// Read through the view host's callback whenever the editor asks whether the program is closing.
// TearDown raises it only while the frame is being destroyed.
bool test_closing = false;
// The ids of the WM_COMMAND messages the frame received, in order of arrival. LOWORD drops the
// notification code, so the entries compare directly with command ids.
std::vector<UINT> frame_commands;
std::vector<unsigned> prompts;
// What the frame does with Move or Copy: enter insertion mode with the selection pending.
bool frame_enters_insertion_mode = false;

// Plays the part of the frame's Move and Copy handlers. It works on current_view, not on a view
// passed in, so the window holding the selection must be the active one; without a view or a
// selection it leaves the mode alone. The mode is switched last, when the command group and the
// pending range are already in place for the picking code to use.
void enter_picking_for(std::uint16_t command) {
  ViewWindow* view = current_view;
  if (!view || !view->selection_first) return;
  begin_command_group(view->window, view, nullptr, command);
  set_pending_insert(view->selection_first, view->selection_last, false);
  // Only a Move takes the range away from where it stands, so only a Move records that place. For
  // a Copy the source stays in the tree.
  if (command == kMoveCommand)
    move_source_range = range_place(view->selection_first, view->selection_last);
  current_mouse_mode = MOUSE_MODE_INSERTION_POINT;
}

// Records a command before acting on it and then still passes the message to frame_default. With
// frame_enters_insertion_mode off, Move and Copy are merely noted and the mouse mode stays as it
// was, which lets a test send them repeatedly.
LRESULT CALLBACK test_frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    frame_commands.push_back(LOWORD(wparam));
    if (frame_enters_insertion_mode && (LOWORD(wparam) == kMoveCommand || LOWORD(wparam) == kCopyCommand))
      enter_picking_for(LOWORD(wparam));
  }
  return test::frame_default(window, message, wparam, lparam, &test_mdi_client);
}

void pump() { test::pump_messages(); }

// A frame with an Edit menu (Copy and Move enabled), the diagram-window class, the hooks,
// fonts and colours, the edit commands' platform and the sample diagram in one window.
class MouseModesTest : public ::testing::Test {
 protected:
  // The order matters: the view host needs the frame and its MDI client, and the host, hooks and
  // command platform have to be in place before the first view is opened. After a failed ASSERT
  // here GoogleTest skips the test body but still runs TearDown, which is why TearDown checks the
  // frame handle before destroying it.
  void SetUp() override {
    ASSERT_TRUE(buffers.ok());
    ASSERT_NE(sample.top, nullptr);
    HMENU edit_menu = CreatePopupMenu();
    AppendMenuA(edit_menu, MF_STRING, kCopyCommand, "Cop&y");
    AppendMenuA(edit_menu, MF_STRING, kMoveCommand, "&Move");
    AppendMenuA(edit_menu, MF_STRING, 6000, "View &down");
    menu = CreateMenu();
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit_menu), "&Edit");
    // The recorders live at namespace scope and outlast a test, so they are emptied before the new
    // frame can receive anything.
    frame_commands.clear();
    prompts.clear();
    frame_enters_insertion_mode = false;
    frame = test::create_test_frame(test_frame_proc, kFrameClass, kChildClass, "Mouse modes test", menu);
    ASSERT_NE(frame, nullptr);

    // The lambda reads test_closing when it is called, not now, so TearDown can still change the
    // answer.
    ViewHost host = test::test_view_host(frame, test_mdi_client, kChildClass, [] { return test_closing; });
    set_view_host(host);
    install_view_hooks();
    install_view_system();
    EditCommandPlatform platform;
    platform.set_mode_prompt = [](unsigned id) { prompts.push_back(id); };
    // SendMessage returns only after the frame procedure has run. Tests can therefore compare
    // frame_commands, or the mode the frame entered, right after a mouse message without pumping.
    platform.send_command = [](WindowRef f, std::uint16_t id) {
      SendMessageA(static_cast<HWND>(f), WM_COMMAND, id, 0);
    };
    // Asks the live menu on each call, so graying an item with EnableMenuItem counts from the next
    // drag on.
    platform.command_enabled = [](WindowRef f, std::uint16_t id) {
      return is_menu_item_enabled(GetMenu(static_cast<HWND>(f)), id);
    };
    set_edit_command_platform(platform);

    // Held in an optional because it needs the frame window, which does not exist yet when the
    // fixture is constructed.
    screen.emplace(frame);

    view = open_first_view();
    ASSERT_NE(view, nullptr);
    set_diagram_tree(frame, sample.top);
    // Lets the pending paint through. The check on painted_segment below confirms that the window
    // really shows the sample before a test aims at its constructs.
    pump();
    ASSERT_EQ(view->painted_segment, sample.top);
    window = static_cast<HWND>(view->window);
    SetFocus(window);
  }

  // Undoes SetUp roughly backwards. Insertion mode is cancelled first, while the frame and the
  // views still exist, and the capture is given up even if a failed test left it behind, so one
  // failure does not spill into the next test.
  void TearDown() override {
    if (current_mouse_mode == MOUSE_MODE_INSERTION_POINT) cancel_insertion_mode(frame);
    current_mouse_mode = MOUSE_MODE_NORMAL;
    view_capture_active = 0;
    if (GetCapture()) ReleaseCapture();
    clear_undo_history(frame);
    test_closing = true;
    if (frame) DestroyWindow(frame);
    pump();
    test_closing = false;
    while (view_ring()) free_view(view_ring());
    current_view = nullptr;
    // The sample is a member of the fixture and dies only after TearDown, so the global root has
    // to let go of it here.
    set_diagram_root(nullptr);
    screen.reset();
    set_edit_command_platform(EditCommandPlatform{});
    remove_view_hooks();
    set_view_system(nullptr);
    set_measure_context_source(nullptr);
    set_view_host(ViewHost{});
    // Windows refuses to unregister a class that still has windows, so this comes after
    // DestroyWindow. Without it the next SetUp would find both names already registered.
    UnregisterClassA(kChildClass, GetModuleHandleA(nullptr));
    UnregisterClassA(kFrameClass, GetModuleHandleA(nullptr));
    test_mdi_client = nullptr;
  }

  // The client point `dy` below the top-left corner of a construct (3 pixels in).
  POINT client_point(const Construct* c, int dy = 3) {
    HDC dc = get_view_dc(window);
    GdiCanvas canvas(dc);
    Point at = get_construct_position(&canvas, sample.top, c);
    release_view_dc(window, dc);
    EXPECT_GE(at.x, 0);
    // Turns a diagram position into a client position by taking off the scroll origin. A construct
    // at (50, 400) in a window scrolled down by 120 gives (53, 283) with the default dy. The
    // result holds only for the present scroll position and layout, so it has to be asked for
    // again after either changes.
    return POINT{at.x - view->window_org.x + 3, at.y - view->window_org.y + dy};
  }
  // Calls the window procedure directly, past the input queue: the real pointer and buttons do not
  // move, and the handler has finished on return. MAKELPARAM keeps 16 bits of each coordinate,
  // which is enough for negative ones when the receiver reads them as signed.
  void send(UINT message, WPARAM keys, POINT p) {
    SendMessageA(window, message, keys, MAKELPARAM(p.x, p.y));
  }
  // The release leaves out MK_LBUTTON, as Windows does, because the button is already up by then.
  // Clicking a statement leaves its click timer pending; tests that need the settled state send
  // WM_TIMER themselves instead of waiting.
  void click(const Construct* c, WPARAM keys = 0) {
    POINT p = client_point(c);
    send(WM_LBUTTONDOWN, MK_LBUTTON | keys, p);
    send(WM_LBUTTONUP, keys, p);
  }
  // Compares the two ends by identity and in list order. A range dragged upwards still has its
  // earlier sibling as first; which way it was extended is kept in selection_direction.
  bool selected(const Construct* first, const Construct* last) const {
    return view->selection_first == first && view->selection_last == last;
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  test::RenderStateGuard guard;
  test::EditorBuffers buffers;
  test::SampleDiagram sample;
  HWND frame = nullptr;
  HMENU menu = nullptr;
  std::optional<test::TestScreenFont> screen;
  // The helpers above work on view and window together. A test that carries on in another diagram
  // window has to swap both, or client_point would mix one window's device context with the
  // other's scroll origin.
  ViewWindow* view = nullptr;
  HWND window = nullptr;
};

// The steps build on one another: the range from the while to the do-while made by the first Shift
// click is what the refused Shift click has to leave untouched. The while's body is a list of its
// own inside the while, not a sibling of it.
TEST_F(MouseModesTest, ClicksSelectExtendAndTakeTheWholeList) {
  click(sample.while_construct);
  EXPECT_TRUE(selected(sample.while_construct, sample.while_construct));
  // The editor's own flag and the system's capture are separate states that could drift apart, so
  // the tests check both.
  EXPECT_EQ(view_capture_active, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  // Shift extends from the selection to the clicked construct of the same list.
  click(sample.do_while, MK_SHIFT);
  EXPECT_TRUE(selected(sample.while_construct, sample.do_while));
  EXPECT_EQ(view->selection_direction, SELECT_EXTENDED_FORWARD);
  // Shift on a construct of another list changes nothing.
  click(sample.while_body, MK_SHIFT);
  EXPECT_TRUE(selected(sample.while_construct, sample.do_while));
  // Ctrl takes the whole list of the clicked construct.
  click(sample.while_body, MK_CONTROL);
  EXPECT_TRUE(selected(sample.while_body, last_in_list(sample.while_body)));
  // Empty space clears the selection.
  send(WM_LBUTTONDOWN, MK_LBUTTON, POINT{2, 2});
  send(WM_LBUTTONUP, 0, POINT{2, 2});
  EXPECT_EQ(view->selection_first, nullptr);
}

// A click into the selected statement keeps it selected and puts the caret where the click
// went: on its second line.
TEST_F(MouseModesTest, AClickIntoTheSelectedStatementPutsTheCaretUnderThePointer) {
  click(sample.two_lines);
  // Delivers the click timer by hand, which ends the wait for a possible double click without
  // depending on real time.
  SendMessageA(window, WM_TIMER, kClickTimerId, 0);
  ASSERT_TRUE(selected(sample.two_lines, sample.two_lines));
  EXPECT_EQ(view->caret.line, 0);
  const int line_height = draw_metrics.text_metrics[DEVICE_SCREEN].tmHeight;
  // With a line height of 16 this is 3 + 16 + 8 = 27 pixels below the top, about the middle of the
  // second line, so a few pixels of margin do not change which line is hit.
  POINT second_line = client_point(sample.two_lines, 3 + line_height + line_height / 2);
  // This press lands inside the selection, where it might also be the start of a Move. Only the
  // release without a drag in between makes it a click that places the caret.
  send(WM_LBUTTONDOWN, MK_LBUTTON, second_line);
  send(WM_LBUTTONUP, 0, second_line);
  SendMessageA(window, WM_TIMER, kClickTimerId, 0);
  EXPECT_TRUE(selected(sample.two_lines, sample.two_lines));
  EXPECT_EQ(view->caret.line, 1);
  EXPECT_EQ(view_capture_active, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseModesTest, DraggingSelectsTheSiblingsUnderThePointer) {
  POINT from = client_point(sample.if_construct);
  POINT to = client_point(sample.for_construct);
  send(WM_LBUTTONDOWN, MK_LBUTTON, from);
  EXPECT_EQ(view_capture_active, 1);
  EXPECT_EQ(GetCapture(), window);
  // The pointer jumps from the if to the for without touching the while between them. The range is
  // defined by its two ends, so the while is in it all the same.
  send(WM_MOUSEMOVE, MK_LBUTTON, to);
  EXPECT_TRUE(selected(sample.if_construct, sample.for_construct));
  // Back up past the anchor: the range turns round.
  send(WM_MOUSEMOVE, MK_LBUTTON, client_point(sample.two_lines));
  // The anchor, the if, has changed from first to last, because the ends stay in list order.
  EXPECT_TRUE(selected(sample.two_lines, sample.if_construct));
  send(WM_LBUTTONUP, 0, client_point(sample.two_lines));
  EXPECT_EQ(view->selection_direction, SELECT_EXTENDED_BACK);
  EXPECT_EQ(view_capture_active, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_TRUE(dialog_test::save_dialog_screenshot(frame, "mouse_drag_selection.bmp"));
}

// The highlight is judged by the rectangle the view remembers, not by pixels: get_range_rect
// computes what it should be, and the two are compared before and after the wait ends.
TEST_F(MouseModesTest, AClickedStatementWaitsForTheClickTimerAnOrdinaryConstructDoesNot) {
  // A while has no double-click command: its highlight is drawn at once.
  click(sample.while_construct);
  EXPECT_TRUE(is_rect_set(view->highlight_rects[HIGHLIGHT_SCREEN]));
  // A statement may be double-clicked into its editor: the highlight waits.
  click(sample.two_lines);
  EXPECT_TRUE(selected(sample.two_lines, sample.two_lines));
  // A copy, since the view's own rectangle is replaced once the new highlight is drawn. At this
  // point it should still be that of the while.
  Rect waiting = view->highlight_rects[HIGHLIGHT_SCREEN];
  HDC dc = get_view_dc(window);
  GdiCanvas canvas(dc);
  Rect statement_rect = get_range_rect(&canvas, sample.top, sample.two_lines, sample.two_lines);
  release_view_dc(window, dc);
  EXPECT_FALSE(rects_equal(&waiting, &statement_rect)) << "the old highlight stays meanwhile";
  // Moving away from the press point ends the wait as the timer does.
  POINT p = client_point(sample.two_lines);
  // No button is down in the keys, so this is the pointer leaving after a finished click and not a
  // drag.
  send(WM_MOUSEMOVE, 0, POINT{p.x + 40, p.y + 40});
  Rect shown = view->highlight_rects[HIGHLIGHT_SCREEN];
  EXPECT_TRUE(rects_equal(&shown, &statement_rect));
  // The timer itself draws it too.
  click(sample.if_condition);
  SendMessageA(window, WM_TIMER, kClickTimerId, 0);
  dc = get_view_dc(window);
  GdiCanvas again(dc);
  Rect condition_rect = get_range_rect(&again, sample.top, sample.if_condition, sample.if_condition);
  release_view_dc(window, dc);
  shown = view->highlight_rects[HIGHLIGHT_SCREEN];
  EXPECT_TRUE(rects_equal(&shown, &condition_rect));
}

TEST_F(MouseModesTest, DragSelectingAtTheBottomEdgeScrollsTheWindow) {
  RECT client;
  GetClientRect(window, &client);
  ASSERT_EQ(view->window_org.y, 0);
  POINT from = client_point(sample.two_lines);
  send(WM_LBUTTONDOWN, MK_LBUTTON, from);
  // The bottom of a client rectangle is exclusive, so bottom - 1 is the last row inside the
  // window: in a client area 300 high that is 299. Scrolling has to start there already, not only
  // once the pointer is outside.
  send(WM_MOUSEMOVE, MK_LBUTTON, POINT{from.x, client.bottom - 1});
  EXPECT_GT(view->window_org.y, 0);
  // The origin started at 0, so each scroll has to be by an even amount: 16 would pass, 17 would
  // not.
  EXPECT_EQ(view->window_org.y % 2, 0) << "the origin keeps its parity";
  EXPECT_EQ(GetCapture(), window) << "the mouse is taken again after scrolling";
  EXPECT_EQ(view->selection_first, sample.two_lines);
  // How far the range reaches depends on the window and font size, so the test only asks that it
  // grew beyond the statement it began with.
  EXPECT_NE(view->selection_last, sample.two_lines);
  send(WM_LBUTTONUP, 0, POINT{from.x, client.bottom - 1});
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(view_capture_active, 0);

  // The mouse taken again after scrolling is given up as any other when the mode is cancelled.
  SendMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  click(sample.while_body);  // a press outside the selection drags a new one
  // The point was computed with the origin at 0. It is valid again only because the window was
  // scrolled back to the top just before.
  send(WM_LBUTTONDOWN, MK_LBUTTON, from);
  std::int16_t before = view->window_org.y;
  send(WM_MOUSEMOVE, MK_LBUTTON, POINT{from.x, client.bottom - 1});
  ASSERT_GT(view->window_org.y, before);
  SendMessageA(window, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(view_capture_active, 0);
  EXPECT_NE(GetCapture(), window);
}

// Each case presses the button, takes the mouse away in one way and then checks that nothing is
// left over. inside_selection picks the press: on the selected while, where a drag would move it,
// or on the for, where a drag selects anew. The two presses wait for different things, so most
// causes are tried with both.
TEST_F(MouseModesTest, TheCaptureNeverOutlivesItsCause) {
  struct Case {
    const char* name;
    bool inside_selection;
    void (*lose)(HWND window, HWND frame);
  } cases[] = {
      {"cancel mode", false, [](HWND w, HWND) { SendMessageA(w, WM_CANCELMODE, 0, 0); }},
      {"cancel mode inside the selection", true, [](HWND w, HWND) { SendMessageA(w, WM_CANCELMODE, 0, 0); }},
      {"another window takes the mouse", false, [](HWND, HWND f) { SetCapture(f); }},
      {"another window takes the mouse from a press inside the selection", true,
       [](HWND, HWND f) { SetCapture(f); }},
      {"the focus goes elsewhere", true, [](HWND, HWND f) { SetFocus(f); }},
      {"the cancel message", true,
       [](HWND w, HWND) { SendMessageA(w, RegisterWindowMessageA(kCancelMouseModeMessage), 0, 0); }},
      {"the cancel message while drag-selecting", false,
       [](HWND w, HWND) { SendMessageA(w, RegisterWindowMessageA(kCancelMouseModeMessage), 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case that moves the focus leaves it on the frame, so each round has to bring it back
    // first.
    SetFocus(window);
    click(sample.while_construct);
    SendMessageA(window, WM_TIMER, kClickTimerId, 0);
    POINT p = client_point(c.inside_selection ? sample.while_construct : sample.for_construct);
    send(WM_LBUTTONDOWN, MK_LBUTTON, p);
    EXPECT_EQ(view_capture_active, 1);
    EXPECT_EQ(GetCapture(), window) << "every press takes the mouse";
    c.lose(window, frame);
    // A press on the for begins a new selection, so the while can be expected to stay selected
    // only when the press was inside it.
    if (c.inside_selection) {
      EXPECT_TRUE(selected(sample.while_construct, sample.while_construct));
    }
    EXPECT_EQ(view_capture_active, 0);
    // Compared with this window and not with null, because in some cases the frame now holds the
    // mouse rightfully. The next line takes it from the frame so that the following click starts
    // clean.
    EXPECT_NE(GetCapture(), window);
    if (GetCapture()) ReleaseCapture();
    EXPECT_TRUE(IsWindowEnabled(window));
    // The window answers the next press as usual.
    SetFocus(window);
    click(sample.do_while);
    EXPECT_TRUE(selected(sample.do_while, sample.do_while));
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// The frame only records the commands here and does not enter insertion mode, so the tree and the
// selection stay the same and one point p serves all the cases. Comparing whole vectors also shows
// that a drag sends its command exactly once.
TEST_F(MouseModesTest, DraggingTheSelectionStartsMoveOrCopyBeyondTheThreshold) {
  click(sample.while_construct);
  SendMessageA(window, WM_TIMER, kClickTimerId, 0);
  POINT p = client_point(sample.while_construct);
  struct Case {
    const char* name;
    WPARAM keys;
    int dx;
    std::vector<UINT> commands;
  } cases[] = {
      {"two pixels start nothing", 0, 2, {}},
      {"beyond the threshold: Move", 0, 60, {kMoveCommand}},
      {"with Ctrl: Copy", MK_CONTROL, 60, {kCopyCommand}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_commands.clear();
    send(WM_LBUTTONDOWN, MK_LBUTTON | c.keys, p);
    send(WM_MOUSEMOVE, MK_LBUTTON | c.keys, POINT{p.x + c.dx, p.y});
    send(WM_LBUTTONUP, c.keys, POINT{p.x + c.dx, p.y});
    EXPECT_EQ(frame_commands, c.commands);
    EXPECT_EQ(view_capture_active, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // Released without a drag, a click into the selection selects what is under it.
    EXPECT_TRUE(selected(sample.while_construct, sample.while_construct));
  }
  // With Move grayed the drag selects nothing else and sends nothing.
  EnableMenuItem(menu, kMoveCommand, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(menu, kCopyCommand, MF_BYCOMMAND | MF_GRAYED);
  frame_commands.clear();
  send(WM_LBUTTONDOWN, MK_LBUTTON, p);
  send(WM_MOUSEMOVE, MK_LBUTTON, POINT{p.x + 60, p.y});
  send(WM_LBUTTONUP, 0, POINT{p.x + 60, p.y});
  EXPECT_TRUE(frame_commands.empty());
}

// At namespace scope because the add-in lambda below captures nothing.
int add_in_double_clicks = 0;

TEST_F(MouseModesTest, ADoubleClickOnARefinementAsksToViewItsBodyUnlessAnAddInTakesIt) {
  POINT p = client_point(sample.refinement);
  // The order in which Windows reports a double click: the second press arrives as
  // WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN. The first click has therefore already
  // selected the construct when the double click comes.
  auto double_click = [&] {
    send(WM_LBUTTONDOWN, MK_LBUTTON, p);
    send(WM_LBUTTONUP, 0, p);
    send(WM_LBUTTONDBLCLK, MK_LBUTTON, p);
    send(WM_LBUTTONUP, 0, p);
  };
  double_click();
  EXPECT_TRUE(selected(sample.refinement, sample.refinement));
  EXPECT_EQ(frame_commands, std::vector<UINT>{6000});

  // A second click far from the first is no double click.
  frame_commands.clear();
  send(WM_LBUTTONDOWN, MK_LBUTTON, p);
  send(WM_LBUTTONUP, 0, p);
  POINT far_away = client_point(sample.two_lines);
  // Windows itself would not report a double click so far from the first press. Sending one anyway
  // shows that the window compares the two places on its own.
  send(WM_LBUTTONDBLCLK, MK_LBUTTON, far_away);
  send(WM_LBUTTONUP, 0, far_away);
  EXPECT_TRUE(frame_commands.empty());

  // Starts from a copy of the installed host, so the other callbacks stay in place and only the
  // add-in's answer changes. Returning true means that the double click was taken.
  ViewHost host = view_host();
  host.add_in_double_click = [](unsigned) {
    ++add_in_double_clicks;
    return true;
  };
  set_view_host(host);
  add_in_double_clicks = 0;
  frame_commands.clear();
  double_click();
  EXPECT_EQ(add_in_double_clicks, 1);
  EXPECT_TRUE(frame_commands.empty()) << "the add-in's command replaces the window's own";
}

// Needs no window or diagram, only the cursor resources linked into the test program, so it does
// without the fixture.
TEST(InsertionCursorResourceTest, EveryCommandsCursorIsThereInItsThreeForms) {
  const char* bases[] = {ZENT_INSERTION_CURSOR_BASES};
  for (const char* base : bases) {
    // The plain form is shown for replacing a placeholder, the one with a for inserting after and
    // the one with b for inserting before, as the picking tests below check.
    for (const char* suffix : {"_cur", "a_cur", "b_cur"}) {
      std::string name = std::string(base) + suffix;
      SCOPED_TRACE(name);
      HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), name.c_str());
      ASSERT_NE(cursor, nullptr);
      ICONINFO info{};
      ASSERT_TRUE(GetIconInfo(cursor, &info));
      EXPECT_FALSE(info.fIcon);
      EXPECT_EQ(info.xHotspot, 0u);
      EXPECT_EQ(info.yHotspot, 0u);
      // GetIconInfo makes new bitmaps that the caller must delete; hbmColor is null for a
      // monochrome cursor. The cursor itself comes from LoadCursor and is shared, so it is not
      // destroyed.
      if (info.hbmMask) DeleteObject(info.hbmMask);
      if (info.hbmColor) DeleteObject(info.hbmColor);
    }
  }
  // Every base name the insert, copy, move and paste commands ask for has its cursors.
  for (std::uint16_t command : {2340, 2360, 2630, 3000, 3100, 3200, 3300, 3400, 3500, 3600, 3650,
                                3720, 3730, 3780, 3870, 3880, 4310, 4320, 4330, 4340, 4350, 4890,
                                4900, 5000, 5500}) {
    SCOPED_TRACE(command);
    std::string name = std::string(get_insertion_cursor_name(command)) + "a_cur";
    EXPECT_NE(LoadCursorA(GetModuleHandleA(nullptr), name.c_str()), nullptr) << name;
  }
}

// Insertion mode for a new statement, as the Insert command leaves it.
void enter_statement_insertion(WindowRef frame, ViewWindow* view, Construct* statement) {
  // A single statement is both the first and the last of the pending range. The final true goes
  // with a construct that is not in the tree yet, where enter_picking_for passes false for a range
  // taken from the selection.
  begin_command_group(frame, view, nullptr, 3000);
  set_pending_insert(statement, statement, true);
  current_mouse_mode = MOUSE_MODE_INSERTION_POINT;
}

TEST_F(MouseModesTest, PickingShowsWhereTheStatementGoesAndDropsItThere) {
  Construct* statement = new_statement("picked();");
  ASSERT_NE(statement, nullptr);
  // Gives the view a selection, so that the check after the press can show it being cleared.
  click(sample.two_lines);
  enter_statement_insertion(frame, view, statement);
  POINT over_while = client_point(sample.while_construct);
  send(WM_LBUTTONDOWN, MK_LBUTTON, over_while);
  EXPECT_EQ(view_capture_active, 1);
  EXPECT_EQ(GetCapture(), window);
  EXPECT_EQ(view->selection_first, nullptr) << "picking clears the selection";
  EXPECT_STREQ(last_insertion_cursor_name(), "recta_cur");
  EXPECT_EQ(last_insertion_prompt(), kPromptInsertAfter);
  // LoadCursor returns the same shared handle each time for the same resource, so the handles can
  // be compared directly.
  HCURSOR after_cursor = LoadCursorA(GetModuleHandleA(nullptr), "recta_cur");
  ASSERT_NE(after_cursor, nullptr);
  EXPECT_EQ(current_cursor, after_cursor) << "the window shows the insert-after cursor";
  // Sent mouse messages do not make the system ask for a cursor, so the question is put by hand,
  // with the hit-test code in the low word and the mouse message in the high one.
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), after_cursor);
  EXPECT_TRUE(is_rect_set(view->highlight_rects[HIGHLIGHT_SCREEN])) << "the while shows the feedback";
  EXPECT_TRUE(dialog_test::save_dialog_screenshot(frame, "mouse_picking_feedback.bmp"));

  // Over the if's filled condition a statement cannot go; the if itself takes it after it.
  send(WM_MOUSEMOVE, MK_LBUTTON, client_point(sample.if_condition));
  EXPECT_EQ(last_insertion_prompt(), kPromptInsertAfter);
  send(WM_LBUTTONUP, 0, client_point(sample.if_condition));
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(view_capture_active, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(sample.if_construct->next, statement);
  EXPECT_EQ(statement->next, sample.while_construct);
  EXPECT_TRUE(selected(statement, statement));
  pump();
  EXPECT_TRUE(dialog_test::save_dialog_screenshot(frame, "mouse_picked_statement.bmp"));
}

TEST_F(MouseModesTest, APlaceholderUnderThePointerIsReplaced) {
  Construct* statement = new_statement("otherwise();");
  ASSERT_NE(statement, nullptr);
  enter_statement_insertion(frame, view, statement);
  POINT over = client_point(sample.else_placeholder);
  // The right button otherwise picks the place before a construct. Over a placeholder the side
  // does not matter: the plain cursor and the replace prompt appear.
  send(WM_RBUTTONDOWN, MK_RBUTTON, over);
  EXPECT_STREQ(last_insertion_cursor_name(), "rect_cur");
  EXPECT_EQ(last_insertion_prompt(), kPromptReplace);
  send(WM_RBUTTONUP, 0, over);
  EXPECT_EQ(get_child(sample.if_construct, ROLE_ELSE), statement);
}

TEST_F(MouseModesTest, RightButtonPicksBeforeAndTheLeftReleasedMeanwhileSwitches) {
  Construct* statement = new_statement("before();");
  ASSERT_NE(statement, nullptr);
  enter_statement_insertion(frame, view, statement);
  POINT over_for = client_point(sample.for_construct);
  send(WM_RBUTTONDOWN, MK_RBUTTON, over_for);
  EXPECT_STREQ(last_insertion_cursor_name(), "rectb_cur");
  EXPECT_EQ(last_insertion_prompt(), kPromptInsertBefore);
  send(WM_RBUTTONUP, 0, over_for);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(sample.while_construct->next, statement);
  EXPECT_EQ(statement->next, sample.for_construct);

  // Left down, right down, left up: picking goes on, now before.
  Construct* second = new_statement("second();");
  enter_statement_insertion(frame, view, second);
  POINT over_do = client_point(sample.do_while);
  send(WM_LBUTTONDOWN, MK_LBUTTON, over_do);
  send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, over_do);
  // MK_RBUTTON in the keys says that the right button is still held, so this release must not drop
  // the statement. It only turns inserting after into inserting before.
  send(WM_LBUTTONUP, MK_RBUTTON, over_do);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_INSERTION_POINT);
  EXPECT_EQ(last_insertion_prompt(), kPromptInsertBefore);
  send(WM_RBUTTONUP, 0, over_do);
  EXPECT_EQ(sample.for_construct->next, second);
  EXPECT_EQ(second->next, sample.do_while);
}

TEST_F(MouseModesTest, PickingCarriesOnInTheWindowThePointerMovesInto) {
  ViewWindow* second = open_new_view(view);
  ASSERT_NE(second, view);
  HWND left = window;
  HWND right = static_cast<HWND>(second->window);
  // A maximized MDI child fills the whole client area, so both windows are restored first;
  // otherwise they could not lie side by side.
  for (HWND w : {left, right}) ShowWindow(w, SW_RESTORE);
  MoveWindow(left, 0, 0, 300, 400, TRUE);
  MoveWindow(right, 320, 0, 300, 400, TRUE);
  SendMessageA(test_mdi_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(left), 0);
  pump();
  ASSERT_EQ(current_view, view);
  click(sample.two_lines);
  SendMessageA(left, WM_TIMER, kClickTimerId, 0);
  Construct* statement = new_statement("elsewhere();");
  enter_statement_insertion(frame, view, statement);
  send(WM_LBUTTONDOWN, MK_LBUTTON, client_point(sample.if_construct));
  ASSERT_EQ(GetCapture(), left);
  EXPECT_EQ(view->selection_first, nullptr);

  // The pointer goes over the right window: it becomes the picking window.
  POINT over_right{40, 40};  // in the right window's client area, given in the left one's
  // While the left window holds the capture, moves reach it in its own coordinates even when the
  // pointer is elsewhere. With the windows at 0 and 320, the right one's (40, 40) becomes about
  // (360, 40) here.
  MapWindowPoints(right, left, &over_right, 1);
  send(WM_MOUSEMOVE, MK_LBUTTON, over_right);
  ASSERT_EQ(current_view, second);
  EXPECT_EQ(view->selection_first, sample.two_lines) << "the left window's selection is given back";
  EXPECT_EQ(view_capture_active, 1);
  EXPECT_EQ(GetCapture(), right);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_INSERTION_POINT);

  // The drop happens where the button comes up in the right window.
  window = right;
  ViewWindow* left_view = view;
  view = second;
  POINT at_while = client_point(sample.while_construct);
  send(WM_MOUSEMOVE, MK_LBUTTON, at_while);
  send(WM_LBUTTONUP, 0, at_while);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(sample.while_construct->next, statement);
  EXPECT_TRUE(selected(statement, statement));
  EXPECT_TRUE(IsWindowEnabled(left));
  view = left_view;
  window = left;
}

// A Move carried with the held button through a second window into a third, then undone:
// the range is back and the window where the Move started is active again.
TEST_F(MouseModesTest, AMoveCarriedThroughTwoWindowsUndoesIntoTheFirst) {
  ViewWindow* middle = open_new_view(view);
  ViewWindow* last = open_new_view(view);
  ASSERT_TRUE(middle && last && middle != view && last != view);
  HWND left = window;
  HWND centre = static_cast<HWND>(middle->window);
  HWND right = static_cast<HWND>(last->window);
  for (HWND w : {left, centre, right}) ShowWindow(w, SW_RESTORE);
  MoveWindow(left, 0, 0, 250, 400, TRUE);
  MoveWindow(centre, 260, 0, 250, 400, TRUE);
  MoveWindow(right, 520, 0, 250, 400, TRUE);
  SendMessageA(test_mdi_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(left), 0);
  pump();
  ASSERT_EQ(current_view, view);
  click(sample.two_lines);
  SendMessageA(left, WM_TIMER, kClickTimerId, 0);
  ASSERT_EQ(view->selection_first, sample.two_lines);
  Construct* moved = sample.two_lines;
  Construct* before_moved = moved->back;
  // Called directly instead of through a WM_COMMAND to the frame. It takes its range from
  // current_view, so the assertions on the active view and its selection come first.
  enter_picking_for(kMoveCommand);
  send(WM_LBUTTONDOWN, MK_LBUTTON, client_point(sample.if_construct));
  ASSERT_EQ(GetCapture(), left);

  POINT over_centre{40, 40};
  MapWindowPoints(centre, left, &over_centre, 1);
  send(WM_MOUSEMOVE, MK_LBUTTON, over_centre);
  ASSERT_EQ(current_view, middle);
  ASSERT_EQ(GetCapture(), centre);
  POINT over_right{40, 40};
  MapWindowPoints(right, centre, &over_right, 1);
  // Goes to the centre window explicitly, because send would still address the left one. After the
  // first crossing the centre window holds the capture, so the point is given in its coordinates:
  // about (300, 40) with the windows at 260 and 520.
  SendMessageA(centre, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over_right.x, over_right.y));
  ASSERT_EQ(current_view, last);
  ASSERT_EQ(GetCapture(), right);

  window = right;
  ViewWindow* left_view = view;
  view = last;
  POINT at_while = client_point(sample.while_construct);
  send(WM_MOUSEMOVE, MK_LBUTTON, at_while);
  send(WM_LBUTTONUP, 0, at_while);
  // Put back before the assertions, because a failing ASSERT returns at once and would skip the
  // lines after it.
  view = left_view;
  window = left;
  ASSERT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  ASSERT_EQ(sample.while_construct->next, moved);

  // Undo from the window of the drop goes back to the window where the Move began.
  ASSERT_EQ(undo_command(frame, last), 1);
  pump();
  EXPECT_EQ(current_view, left_view);
  EXPECT_EQ(moved->back, before_moved);
  EXPECT_NE(sample.while_construct->next, moved);
}

TEST_F(MouseModesTest, AModeChangedUnderTheHeldButtonStartsFromRest) {
  // A drag-selection is under way when a key enters insertion mode.
  ViewWindow* second = open_new_view(view);
  ASSERT_NE(second, view);
  SendMessageA(test_mdi_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  pump();
  ASSERT_EQ(current_view, view);
  HWND other = static_cast<HWND>(second->window);
  send(WM_LBUTTONDOWN, MK_LBUTTON, client_point(sample.if_construct));
  EXPECT_FALSE(IsWindowEnabled(other)) << "the other windows wait while the button is held";
  Construct* statement = new_statement("keyed();");
  enter_statement_insertion(frame, view, statement);
  // This release belongs to the press that began the drag-selection, although insertion mode is
  // now on. It must only clean up; taken as a drop, it would use up the statement at the if.
  send(WM_LBUTTONUP, 0, client_point(sample.if_construct));
  EXPECT_TRUE(IsWindowEnabled(other));
  EXPECT_EQ(view_capture_active, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_INSERTION_POINT) << "the new mode waits for its press";
  POINT at_while = client_point(sample.while_construct);
  send(WM_LBUTTONDOWN, MK_LBUTTON, at_while);
  send(WM_LBUTTONUP, 0, at_while);
  EXPECT_EQ(sample.while_construct->next, statement);

  // Picking is under way when a command ends insertion mode.
  Construct* second_statement = new_statement("ended();");
  enter_statement_insertion(frame, view, second_statement);
  send(WM_LBUTTONDOWN, MK_LBUTTON, at_while);
  EXPECT_EQ(GetCapture(), window);
  cancel_insertion_mode(frame);
  // The button is still down but the mode it was pressed for has ended. The next mouse message is
  // where the window notices this and gives up the capture.
  send(WM_MOUSEMOVE, MK_LBUTTON, client_point(sample.two_lines));
  EXPECT_EQ(view_capture_active, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  send(WM_LBUTTONUP, 0, client_point(sample.two_lines));
  click(sample.do_while);
  EXPECT_TRUE(selected(sample.do_while, sample.do_while)) << "a click selects again";
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseModesTest, APickOntoNothingOrACancelLeavesTheTreeAsItWas) {
  Construct* statement = new_statement("never();");
  ASSERT_NE(statement, nullptr);
  Construct* old_next = sample.if_construct->next;
  enter_statement_insertion(frame, view, statement);
  send(WM_LBUTTONDOWN, MK_LBUTTON, client_point(sample.if_construct));
  EXPECT_EQ(view_capture_active, 1);
  // RegisterWindowMessage returns the same number for the same string throughout the session, so
  // the name is all the test has to share with the window.
  SendMessageA(window, RegisterWindowMessageA(kCancelMouseModeMessage), 0, 0);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(view_capture_active, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(sample.if_construct->next, old_next);
  EXPECT_EQ(insert_target_range.first, nullptr) << "the pending statement was given up";

  // Picking that loses the mouse stays in insertion mode, without capture.
  Construct* again = new_statement("again();");
  enter_statement_insertion(frame, view, again);
  send(WM_LBUTTONDOWN, MK_LBUTTON, client_point(sample.if_construct));
  SendMessageA(window, WM_CANCELMODE, 0, 0);
  // Losing the mouse ends only the press, not the mode, so the statement is still pending when the
  // test ends. TearDown then cancels insertion mode.
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_INSERTION_POINT);
  EXPECT_EQ(view_capture_active, 0);
  EXPECT_NE(GetCapture(), window);
  EXPECT_EQ(last_insertion_prompt(), kPromptKeepButtonPressed);
  EXPECT_EQ(sample.if_construct->next, old_next);
}

TEST_F(MouseModesTest, DraggingTheSelectionMovesItWhereTheButtonIsReleased) {
  // Makes the frame answer Move as the real command would. The mode therefore changes inside the
  // handling of the mouse move that crosses the threshold, with the button still down.
  frame_enters_insertion_mode = true;
  click(sample.for_construct);
  SendMessageA(window, WM_TIMER, kClickTimerId, 0);
  POINT from = client_point(sample.for_construct);
  send(WM_LBUTTONDOWN, MK_LBUTTON, from);
  send(WM_MOUSEMOVE, MK_LBUTTON, POINT{from.x + 60, from.y});
  EXPECT_EQ(frame_commands, std::vector<UINT>{kMoveCommand});
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_INSERTION_POINT);
  EXPECT_EQ(view_capture_active, 1) << "picking goes on under the held button";
  EXPECT_EQ(GetCapture(), window);
  // Over itself the range has no place: the prompt asks for a valid one.
  send(WM_MOUSEMOVE, MK_LBUTTON, client_point(sample.for_construct));
  EXPECT_EQ(last_insertion_prompt(), kPromptKeepButtonPressed);
  EXPECT_FALSE(is_rect_set(view->highlight_rects[HIGHLIGHT_SCREEN])) << "no feedback";
  POINT over = client_point(sample.two_lines);
  send(WM_MOUSEMOVE, MK_LBUTTON, over);
  EXPECT_STREQ(last_insertion_cursor_name(), "movea_cur");
  send(WM_LBUTTONUP, 0, over);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(sample.two_lines->next, sample.for_construct);
  EXPECT_EQ(sample.for_construct->next, sample.if_construct);
  // The last of three links that prove the move. The list ran two lines, if, while, for, do-while;
  // the for now follows the two lines, and the gap it left is closed.
  EXPECT_EQ(sample.while_construct->next, sample.do_while);
}

}  // namespace
}  // namespace zent
