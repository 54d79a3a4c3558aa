// Tests of the View commands without windows: Down, Up and Top on window copies, going to a
// source line (with its questions), following a call to its function, and the choice of
// window by the held keys.
#include "editor/view_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/formats/segment_bodies.h"
#include "core/platform/message_box.h"
#include "editor/edit_commands.h"
#include "editor/selection.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/tests/line_search_on_file.h"
#include "editor/tests/navigation_test_trees.h"
#include "editor/tests/view_support.h"
#include "editor/view_host.h"
#include "render/colors.h"

namespace zent {
namespace {

using test::list;
using test::segment;
using test::statement;

using test::at;
using test::stmt;
using test::text_of;
using test::titled;
// A construct with a header statement (a call or a function) and, for a function, a body.
Construct* with_header(std::uint16_t kind, const char* header, Construct* body = nullptr) {
  // A function without a given body gets a simple statement as its body; for other kinds the body
  // argument is not used.
  if (kind == KIND_FUNCTION)
    return test::node(kind, {{ROLE_HEADER, statement(header)}, {ROLE_BODY, body ? body : statement("body")}});
  return test::node(kind, {{ROLE_HEADER, statement(header)}});
}
// Reads the title from the header of the shown segment, so a test can tell by name where a window
// has ended up. A null window gives a text that matches no title.
std::string title_of(const ViewWindow* v) {
  return v ? text_of(get_child(v->shown_segment, ROLE_HEADER)) : "<no window>";
}

// What the commands asked of the frame.
struct Recorded {
  std::vector<std::string> boxes;     // texts of the message boxes
  int answer = BUTTON_YES;           // to every question
  unsigned keys = 0;
  int beeps = 0;
  int init_menus = 0;
  std::vector<std::uint16_t> sent;
  std::vector<ViewWindow*> new_views;
  bool no_new_window = false;        // a new window cannot be made
  bool frame_enabled = true;
  bool add_in = false;
  bool other_task = false;
  const char* menu_6350 = nullptr;   // text of menu item 6350; null: none
  int dialogs = 0;
  const char* typed = nullptr;       // the dialog's OK with this text; null: Cancel
};
// The callbacks below capture nothing, so they reach the record of the running test through this
// pointer. It must be set before a command runs.
Recorded* g_rec = nullptr;

struct Boxes : FramelessMessageBoxHost {
  int show_box(const char* text, const char*, std::uint16_t style) override {
    g_rec->boxes.push_back(text ? text : "");
    // Only a Yes/No box gets the prepared answer; a plain notice is closed with OK.
    return (style & BOX_BUTTON_MASK) == BOX_YES_NO ? g_rec->answer : BUTTON_OK;
  }
};

// Runs the commands against window records with made-up handles. Whatever they would ask of the
// frame (keys, menus, dialog, new windows) goes through callbacks that read their answers from rec
// and note the requests there. A test sets up rec, calls show(), then issues the command.
class ViewCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state.ok());
    g_rec = &rec;
    saved_queue_ = startup_queue_active;
    startup_queue_active = 0;
    set_message_box_host(&boxes_);
    saved_separate_ = segment_in_separate_window;
    segment_in_separate_window = false;

    EditCommandPlatform p;
    p.held_keys = [] { return g_rec->keys; };
    p.beep = [] { ++g_rec->beeps; };
    p.send_command = [](WindowRef, std::uint16_t id) { g_rec->sent.push_back(id); };
    p.open_new_view = [](ViewWindow* source) -> ViewWindow* {
      // Null tells the command that no new window could be made.
      if (g_rec->no_new_window) return nullptr;
      // Each new window gets its own handle, 50, 51 and so on, apart from the test's window 1 and
      // the frame 99.
      ViewWindow* v = insert_new_view(test::fake_window(50 + static_cast<int>(g_rec->new_views.size())),
                                      current_view, source);
      g_rec->new_views.push_back(v);
      return v;
    };
    set_edit_command_platform(p);

    ViewCommandHooks h;
    h.frame_enabled = [](WindowRef) { return g_rec->frame_enabled; };
    h.init_menu = [](WindowRef) { ++g_rec->init_menus; };
    h.add_in_attached = [] { return g_rec->add_in; };
    h.in_send_message = [] { return g_rec->other_task; };
    h.menu_item_text = [](WindowRef, std::uint16_t id, char* buffer, std::size_t size) {
      // Only item 6350 can have a text. Returning false stands for a menu without it, and the
      // message then has to name the call instead.
      if (id != 6350 || !g_rec->menu_6350) return false;
      std::snprintf(buffer, size, "%s", g_rec->menu_6350);
      return true;
    };
    h.run_line_number_dialog = [](WindowRef, LineNumberDialogValues* values) {
      ++g_rec->dialogs;
      // No typed text means Cancel and gives 0 without touching the values. Otherwise the text
      // goes through the program's own check against the diagram, and only an accepted one counts
      // as OK.
      return g_rec->typed && accept_line_number_text(g_rec->typed, diagram_root(), values) ? 1 : 0;
    };
    set_view_command_hooks(h);
    // The last accepted number is kept between dialogs, so it is cleared before and after each
    // test.
    reset_line_number_text();
  }

  void TearDown() override {
    // The diagram goes before the file object it was built from, and both go while the callbacks
    // are still in place.
    test::free_shown_diagram();
    file_.reset();
    set_view_command_hooks(ViewCommandHooks{});
    set_edit_command_platform(EditCommandPlatform{});
    set_message_box_host(nullptr);
    startup_queue_active = saved_queue_;
    segment_in_separate_window = saved_separate_;
    reset_line_number_text();
    // With true the captured keys become 0, so no held key carries over into the next test.
    capture_modifier_keys(true);
    // Cleared last, after the callbacks that use it have been taken out.
    g_rec = nullptr;
  }

  // Makes a tree the current diagram. With on_file the tree is first turned into one whose bodies
  // are read when needed, and the root from that object takes the place of the one passed in.
  // Pointers into the original tree should then no longer be used.
  void show(Construct* top, bool on_file = false) {
    if (on_file) {
      file_ = std::make_unique<test::OnFileDiagram>(top);
      top = file_->root();
      ASSERT_NE(top, nullptr);
    }
    set_diagram_root(top);
    // The window of the test shows each new diagram.
    if (!view) view = state.add_view(1, top);
    else ASSERT_TRUE(set_view_segment(view, top, VIEW_SEGMENT_CLEAR_SELECTION));
    // Showing the tree may itself ask for a paint; clearing that leaves only what the command
    // under test requests.
    view->paint_pending = 0;
  }
  Construct* body(Construct* segment_construct = nullptr) {
    return segment_body(segment_construct ? segment_construct : diagram_root());
  }
  // One argument selects a single construct, and null selects nothing.
  void select(Construct* first, Construct* last = nullptr) {
    set_view_selection(view, first, last ? last : first);
  }

  // top: "a" (2), A (10: "a1" 11, B (15: "b1" 16)), "z" (30)
  void show_nested(bool on_file = false) {
    // Built from the inside out. The numbers in the comment above are source lines, and B is
    // reachable only through A.
    Construct* b = titled("B", 15, stmt("b1", 16));
    Construct* a = titled("A", 10, list({stmt("a1", 11), b}));
    show(titled("top", 1, list({stmt("a", 2), a, stmt("z", 30)})), on_file);
  }
  Construct* seg_a() { return body()->next; }
  // Goes through A's body, so the tests with bodies on file show A before they ask for B.
  Construct* seg_b() { return segment_body(seg_a())->next; }

  // The titles of the segments below the top whose bodies are in memory, in walk order.
  static std::string loaded_bodies(Construct* list) {
    std::string out;
    for (Construct* c = list; c; c = c->next) {
      if (c->kind != KIND_SEGMENT) continue;
      // A body still on file is skipped before segment_body is called for it, so that the check
      // walks only what is in memory.
      if (!(segment_flags(c) & SEGMENT_BODY_LOADED)) continue;
      out += (out.empty() ? "" : " ") + text_of(get_child(c, ROLE_HEADER));
      // The inner titles follow their parent: "A B" means that A is loaded and that B, inside it,
      // is loaded too.
      const std::string inner = loaded_bodies(segment_body(c));
      if (!inner.empty()) out += " " + inner;
    }
    return out;
  }
  // Starts below the root, so the top segment is not in the result.
  std::string loaded_bodies() { return loaded_bodies(body()); }

  test::ViewState state;
  Recorded rec;
  ViewWindow* view = nullptr;
  WindowRef frame = test::fake_window(99);

 private:
  Boxes boxes_;
  std::unique_ptr<test::OnFileDiagram> file_;
  std::uint16_t saved_queue_ = 0;
  bool saved_separate_ = false;
};

// --- Down, Up, Top ------------------------------------------------------------------------------

TEST_F(ViewCommandsTest, DownShowsTheOneSelectedSegmentAndNothingElse) {
  // Down needs exactly one selected construct, and it must be a segment. In the refused cases the
  // command returns 0 and the window keeps its segment.
  show_nested();
  struct Case {
    const char* what;
    Construct* first;
    Construct* last;
  } refused[] = {
      {"a statement", body(), nullptr},
      {"two constructs", body(), seg_a()},
      {"nothing", nullptr, nullptr},
  };
  for (const Case& c : refused) {
    select(c.first, c.last);
    EXPECT_EQ(view_command(frame, VIEW_CMD_DOWN, 0), 0) << c.what;
    EXPECT_EQ(view->shown_segment, diagram_root()) << c.what;
  }
  select(seg_a());
  EXPECT_EQ(view_command(frame, VIEW_CMD_DOWN, 0), 1);
  EXPECT_EQ(title_of(view), "A");
  // The window also stores the id of its segment, which has to follow the pointer.
  EXPECT_EQ(view->segment_id, segment_info(seg_a())->segment_id);
  EXPECT_EQ(view->selection_first, nullptr);
}

TEST_F(ViewCommandsTest, UpSelectsTheLeftSegmentAndTopClimbsEveryLevel) {
  show_nested();
  // Goes straight to B, two levels down, so that Up and Top lead to different places.
  ASSERT_TRUE(set_view_segment(view, seg_b(), VIEW_SEGMENT_CLEAR_SELECTION));
  EXPECT_EQ(view_command(frame, VIEW_CMD_UP, 0), 1);
  EXPECT_EQ(title_of(view), "A");
  EXPECT_EQ(view->selection_first, seg_b());
  ASSERT_TRUE(set_view_segment(view, seg_b(), VIEW_SEGMENT_CLEAR_SELECTION));
  // Climbs from B through A to the top. The selection is A, the last segment left on the way, as B
  // is not in the segment now shown.
  EXPECT_EQ(view_command(frame, VIEW_CMD_TOP, 0), 1);
  EXPECT_EQ(view->shown_segment, diagram_root());
  EXPECT_EQ(view->selection_first, seg_a());
  EXPECT_EQ(view->segment_id, segment_info(diagram_root())->segment_id);
  // At the top both do nothing.
  EXPECT_EQ(view_command(frame, VIEW_CMD_UP, 0), 0);
  EXPECT_EQ(view_command(frame, VIEW_CMD_TOP, 0), 0);
  // A command that does nothing also leaves the selection alone.
  EXPECT_EQ(view->selection_first, seg_a());
}

TEST_F(ViewCommandsTest, ClimbingStopsWhereTheEnclosingSegmentGivesNoStep) {
  show_nested();
  // Outside the tree there is no enclosing segment; with a back link to itself the
  // enclosing segment is the segment itself.
  for (bool self_linked : {false, true}) {
    // The loop runs once without a back link and once with a link to itself. Climbing has to stop
    // when a step gives null or the same segment; with the self link it would otherwise go on for
    // ever.
    test::TreeOwner loose(segment("loose", statement("x")));
    if (self_linked) loose.top->back = loose.top;
    ASSERT_EQ(get_enclosing_segment(loose.top), self_linked ? loose.top : nullptr);
    // Works on a separate window record, so the test's own window keeps its diagram.
    ViewWindow* copy = new_view(nullptr, view);
    copy->shown_segment = loose.top;
    EXPECT_EQ(view_top_segment(copy, diagram_root(), VIEW_UP_SELECT), copy) << self_linked;
    EXPECT_EQ(copy->shown_segment, loose.top) << self_linked;
    EXPECT_EQ(view_enclosing_segment(copy, VIEW_UP_SELECT)->shown_segment, loose.top) << self_linked;
    EXPECT_EQ(copy->selection_first, nullptr) << self_linked;
    // The self link is removed and the window emptied before anything is freed, because the loose
    // tree belongs to its owner object and not to the window.
    loose.top->back = nullptr;
    copy->shown_segment = nullptr;
    clear_view_selection(copy);
    free_view(copy);
  }
}

// A body stays in memory only while some window needs it. From B, Up discards B but keeps A, which
// is now shown, while Top discards both. If the jump opens a new window, the old one still shows
// B, and B lies inside A, so both stay.
TEST_F(ViewCommandsTest, UpAndTopLeaveTheBodiesOnFileThatNoWindowShowsAnyMore) {
  struct Case {
    const char* what;
    std::uint16_t command;
    unsigned keys;
    bool from_b;           // else from A
    const char* shown;     // title shown by the current window afterwards
    const char* loaded;    // bodies still in memory
  } cases[] = {
      {"Up from A", VIEW_CMD_UP, 0, false, "top", ""},
      {"Up from B", VIEW_CMD_UP, 0, true, "A", "A"},
      {"Top from B", VIEW_CMD_TOP, 0, true, "top", ""},
      // The old window still shows what the new one left.
      {"Up from B in a new window", VIEW_CMD_UP, HELD_KEY_CTRL, true, "A", "A B"},
      {"Top from B in a new window", VIEW_CMD_TOP, HELD_KEY_CTRL, true, "top", "A B"},
  };
  for (const Case& c : cases) {
    show_nested(true);
    rec.keys = c.keys;
    rec.new_views.clear();
    // A is shown first even for the cases that start in B, since its body must be read before B
    // can be found.
    ASSERT_TRUE(set_view_segment(view, seg_a(), VIEW_SEGMENT_CLEAR_SELECTION)) << c.what;
    if (c.from_b) {
      ASSERT_TRUE(set_view_segment(view, seg_b(), VIEW_SEGMENT_CLEAR_SELECTION)) << c.what;
    }
    // Marks the window as having painted what it shows, which is the condition for the full
    // repaint checked below.
    view->painted_segment = view->shown_segment;
    view->paint_pending = 0;
    // Worked out before the command changes the window: Up selects the segment it leaves, Top the
    // one in the top's body on the way to it, which is A in each case.
    Construct* selected = c.command == VIEW_CMD_UP ? view->shown_segment : seg_a();
    EXPECT_EQ(view_command(frame, c.command, 0), 1) << c.what;
    ViewWindow* target = rec.new_views.empty() ? view : rec.new_views[0];
    EXPECT_EQ(title_of(target), c.shown) << c.what;
    EXPECT_EQ(target->selection_first, selected) << c.what;
    EXPECT_EQ(loaded_bodies(), c.loaded) << c.what;
    // A window that painted a body given up paints in full; one still showing it does not.
    EXPECT_EQ(view->paint_pending, c.keys == 0 ? 1 : 0) << c.what;
    if (c.keys != 0) {
      EXPECT_EQ(view->shown_segment, seg_b()) << c.what;
    }
    test::free_shown_diagram();
    // The test's own window is used again by the next show(), but those made by the command have
    // to be freed here.
    for (ViewWindow* made : rec.new_views) free_view(made);
  }
}

// Without keys the setting decides. Ctrl alone asks for a separate window and Shift alone for the
// same one, whatever the setting; both together cancel out and the setting decides again.
TEST_F(ViewCommandsTest, HeldKeysChooseTheWindowUnlessTheCommandCameFromAnAccelerator) {
  struct Case {
    unsigned keys;
    bool setting;
    bool separate;
  } cases[] = {
      {0, false, false}, {0, true, true}, {HELD_KEY_CTRL, false, true}, {HELD_KEY_SHIFT, true, false},
      {HELD_KEY_CTRL | HELD_KEY_SHIFT, false, false}, {HELD_KEY_CTRL | HELD_KEY_SHIFT, true, true},
  };
  for (const Case& c : cases) {
    rec.keys = c.keys;
    segment_in_separate_window = c.setting;
    // False reads the held keys; true, as for an accelerator, stores 0 instead, because Ctrl or
    // Shift may be part of the key combination itself.
    capture_modifier_keys(false);
    EXPECT_EQ(use_separate_window_for_segments(), c.separate) << c.keys << " " << c.setting;
    capture_modifier_keys(true);
    EXPECT_EQ(captured_modifier_keys(), 0);
  }
  show_nested();
  segment_in_separate_window = false;
  rec.keys = HELD_KEY_CTRL;
  select(seg_a());
  // From an accelerator (notification code 1) Ctrl does not count.
  EXPECT_EQ(view_command(frame, VIEW_CMD_DOWN, 1), 1);
  EXPECT_TRUE(rec.new_views.empty());
  EXPECT_EQ(title_of(view), "A");
  // The same key held, but with code 0 it counts: Up opens a new window showing the top, and the
  // first window stays at A.
  EXPECT_EQ(view_command(frame, VIEW_CMD_UP, 0), 1);
  ASSERT_EQ(rec.new_views.size(), 1u);
  EXPECT_EQ(title_of(rec.new_views[0]), "top");
  EXPECT_EQ(title_of(view), "A");
}

// --- Go to a line ----------------------------------------------------------------------------------

TEST_F(ViewCommandsTest, GoingToALineSelectsItsTextInTheSegmentThatHoldsIt) {
  Construct* inner = titled("inner", 100, list({stmt("a", 101), stmt("x\r\ny\r\nz", 119), stmt("b", 130)}));
  show(titled("top", 1, list({stmt("s", 2), inner})), true);
  EXPECT_EQ(go_to_line(frame, 120, true, true, false), 1);
  EXPECT_EQ(title_of(view), "inner");
  EXPECT_EQ(text_of(view->selection_first), "x\r\ny\r\nz");
  EXPECT_EQ(view->caret.line, 1);
  // Caret at column 0 and anchor at column 1 enclose "y", the whole text of that line.
  EXPECT_EQ(view->caret.column, 0);
  EXPECT_EQ(view->anchor.column, 1);
  EXPECT_TRUE(rec.boxes.empty());
  EXPECT_EQ(rec.init_menus, 1);
  EXPECT_EQ(rec.sent, std::vector<std::uint16_t>{EDIT_CMD_TEXT});
}

TEST_F(ViewCommandsTest, BetweenConstructsTheQuestionChoosesThePrecedingOne) {
  show(titled("top", 1, list({stmt("p1\r\np2", 10), stmt("q", 20)})));
  rec.answer = BUTTON_NO;
  // No leaves the window as it was and gives 0, the same result as a line that is refused.
  EXPECT_EQ(go_to_line(frame, 15, false, true, false), 0);
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0], "Line 15 not found. View preceding line?");
  EXPECT_EQ(view->selection_first, nullptr);
  rec.answer = BUTTON_YES;
  EXPECT_EQ(go_to_line(frame, 15, false, true, false), 1);
  EXPECT_EQ(text_of(view->selection_first), "p1\r\np2");
  EXPECT_EQ(view->caret.line, 1);
  EXPECT_EQ(view->caret.column, 0);
  EXPECT_EQ(view->anchor.line, 1);
  EXPECT_EQ(view->anchor.column, 0);
}

TEST_F(ViewCommandsTest, BeforeTheFirstConstructTheQuestionOffersTheSucceedingLine) {
  // Only the top segment itself lies before the line.
  show(at(segment("top", list({stmt("q", 20)})), 3));
  rec.answer = BUTTON_YES;
  EXPECT_EQ(go_to_line(frame, 5, false, true, false), 1);
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0], "Line 5 not found. View succeeding line?");
  EXPECT_EQ(view->selection_first, get_child(diagram_root(), ROLE_HEADER));
}

TEST_F(ViewCommandsTest, AnAddInRequestFromAnotherTaskNeverAsks) {
  show(titled("top", 1, list({stmt("p", 10), stmt("q", 20)})));
  rec.add_in = true;
  rec.other_task = true;
  // Both flags together suppress the question, and the command gives up with 0. One of them alone
  // is not enough, as the second half shows.
  EXPECT_EQ(go_to_line(frame, 15, false, true, false), 0);
  EXPECT_TRUE(rec.boxes.empty());
  // The same request from the program's own task asks.
  rec.other_task = false;
  go_to_line(frame, 15, false, true, false);
  EXPECT_EQ(rec.boxes.size(), 1u);
}

// The search reads bodies as it goes, and those that no window shows in the end must be given up
// again, whether the line was found, accepted, declined or not asked about.
TEST_F(ViewCommandsTest, GoingToALineGivesUpTheBodiesItReadOnEveryWayOut) {
  // Line 150 lies between "b" (130) and the end of "inner": the first pass reads "inner"
  // only, the second every body.
  struct Case {
    const char* what;
    unsigned line;
    int answer;
    bool add_in_other_task;
    int result;
    const char* shown;
    const char* loaded;
  } cases[] = {
      {"found", 120, BUTTON_YES, false, 1, "inner", "inner"},
      {"between, Yes", 150, BUTTON_YES, false, 1, "inner", "inner"},
      {"between, No", 150, BUTTON_NO, false, 0, "top", ""},
      {"add-in from another task", 150, BUTTON_YES, true, 0, "top", ""},
  };
  for (const Case& c : cases) {
    Construct* inner = titled("inner", 100, list({stmt("a", 101), stmt("x\r\ny\r\nz", 119), stmt("b", 130)}));
    Construct* other = titled("other", 200, list({stmt("o", 201), titled("deep", 210, stmt("d", 211))}));
    show(titled("top", 1, list({stmt("s", 2), inner, other})), true);
    rec.answer = c.answer;
    rec.add_in = rec.other_task = c.add_in_other_task;
    // In the last two cases the window has not moved from the top, so even "inner" has to go.
    EXPECT_EQ(go_to_line(frame, c.line, false, true, false), c.result) << c.what;
    EXPECT_EQ(title_of(view), c.shown) << c.what;
    EXPECT_EQ(loaded_bodies(), c.loaded) << c.what;
    test::free_shown_diagram();
  }
}

TEST_F(ViewCommandsTest, GoingToALineLooksForLineNumbersOnce) {
  // Only the bodies hold lines, so looking for line numbers reads the first body.
  show(segment("top", list({segment("A", stmt("a1", 11)), segment("B", stmt("b1", 21))})), true);
  // Static, so that the callback can count without capturing anything.
  static int reads = 0;
  SegmentFileHost host;
  // The busy cursor is switched on once for a body read, which makes it a counter of reads.
  // Switching it off is not counted.
  host.show_busy_cursor = [](bool busy) { reads += busy ? 1 : 0; };
  set_segment_file_host(host);
  rec.typed = "21";
  struct Case {
    const char* what;
    bool by_command;
  } cases[] = {{"Line command", true}, {"go to line", false}};
  for (const Case& c : cases) {
    reads = 0;
    const int done = c.by_command ? view_command(frame, VIEW_CMD_LINE, 0) : go_to_line(frame, 21, false, true, false);
    EXPECT_EQ(done, 1) << c.what;
    EXPECT_EQ(text_of(view->selection_first), "b1") << c.what;
    // A for the line numbers, then A and B on the search's way.
    EXPECT_EQ(reads, 3) << c.what;
    // The window leaves B before the bodies are discarded, as a shown body is kept. The next case
    // then starts with nothing loaded and its count can be compared.
    ASSERT_TRUE(set_view_segment(view, diagram_root(), VIEW_SEGMENT_CLEAR_SELECTION));
    discard_clean_segments(diagram_root());
  }
  // The fixture does not reset this host, so the test does it itself.
  set_segment_file_host(SegmentFileHost{});
}

// Ctrl asks for a new window, but none can be made. The jump must then fall back to the current
// window instead of being lost.
TEST_F(ViewCommandsTest, AJumpWhoseNewWindowCannotBeMadeStaysInTheCurrentWindow) {
  Construct* wanted = with_header(KIND_FUNCTION, "target()", stmt("inside", 17));
  Construct* b = titled("B", 15, list({stmt("b1", 16), wanted}));
  Construct* a = titled("A", 10, list({stmt("a1", 11), b}));
  show(titled("top", 1, list({with_header(KIND_CALL, "target();"), a, stmt("z", 30)})), true);
  rec.no_new_window = true;
  rec.keys = HELD_KEY_CTRL;
  rec.typed = "16";
  struct Case {
    const char* what;
    std::uint16_t command;
    int pick;  // selected first: 0 nothing new, 1 segment A, 2 the call
    const char* shown;
    const char* selected;  // text of the selected construct (its header for a function)
  } cases[] = {
      {"Down", VIEW_CMD_DOWN, 1, "A", "<none>"},
      {"Up", VIEW_CMD_UP, 0, "top", "A"},
      {"Line", VIEW_CMD_LINE, 0, "B", "b1"},
      {"called function", VIEW_CMD_CALLED_FUNCTION, 2, "B",
       "target()"},
  };
  for (const Case& c : cases) {
    // With pick 0 the selection left by the row before stays.
    if (c.pick) select(c.pick == 1 ? seg_a() : body());
    EXPECT_EQ(view_command(frame, c.command, 0), 1) << c.what;
    EXPECT_EQ(title_of(view), c.shown) << c.what;
    // Segments and functions carry their text in the header, so it is read from there; for a
    // statement the construct itself is used.
    const Construct* sel = view->selection_first;
    const Construct* text = sel && sel->kind == KIND_SEGMENT    ? get_child(sel, ROLE_HEADER)
                            : sel && sel->kind == KIND_FUNCTION ? get_child(sel, ROLE_HEADER)
                                                                : sel;
    EXPECT_EQ(text_of(text), c.selected) << c.what;
    if (c.command == VIEW_CMD_LINE || c.command == VIEW_CMD_CALLED_FUNCTION) {
      ASSERT_TRUE(set_view_segment(view, diagram_root(), VIEW_SEGMENT_CLEAR_SELECTION));
    }
  }
  EXPECT_TRUE(rec.new_views.empty());
}

TEST_F(ViewCommandsTest, ARefusedLineBeepsExceptForZeroAndADisabledFrameTakesNone) {
  show(titled("top", 5, list({stmt("p", 10)})));
  struct Case {
    unsigned line;
    bool enabled;
    int beeps;
  } cases[] = {{0, true, 0}, {4, true, 1}, {32768, true, 1}, {10, false, 1}};
  for (const Case& c : cases) {
    rec.beeps = 0;
    rec.frame_enabled = c.enabled;
    EXPECT_EQ(go_to_line(frame, c.line, false, true, false), 0) << c.line;
    EXPECT_EQ(rec.beeps, c.beeps) << c.line;
  }
  // A refused request ends before the menus are initialised; a successful jump does that once.
  EXPECT_EQ(rec.init_menus, 0);
}

TEST_F(ViewCommandsTest, LineCommandSaysSoWithoutLineNumbersElseGoesWhereTheDialogSays) {
  show(segment("top", list({statement("p"), statement("q")})));
  // With no line numbers in the diagram there is nothing to ask for, so the notice replaces the
  // dialog.
  EXPECT_EQ(view_command(frame, VIEW_CMD_LINE, 0), 0);
  ASSERT_EQ(rec.boxes.size(), 1u);
  EXPECT_EQ(rec.boxes[0], "No line numbers assigned.");
  EXPECT_EQ(rec.dialogs, 0);
  // The first diagram is taken out by hand: the root and the window's pointer are cleared before
  // the tree is freed, so that neither points to freed constructs when show() runs again.
  Construct* root = diagram_root();
  set_diagram_root(nullptr);
  view->shown_segment = nullptr;
  free_construct_list(nullptr, root);

  show(titled("top", 1, list({stmt("p", 10), stmt("q", 20)})));
  rec.typed = nullptr;  // Cancel
  EXPECT_EQ(view_command(frame, VIEW_CMD_LINE, 0), 0);
  rec.typed = "20";
  // The answer to the dialog applies to the window chosen by the keys, so the old window keeps its
  // empty selection.
  rec.keys = HELD_KEY_CTRL;  // a new window
  EXPECT_EQ(view_command(frame, VIEW_CMD_LINE, 0), 1);
  ASSERT_EQ(rec.new_views.size(), 1u);
  EXPECT_EQ(text_of(rec.new_views[0]->selection_first), "q");
  EXPECT_EQ(view->selection_first, nullptr);
  // The accepted text is kept and offered when the dialog opens the next time.
  EXPECT_STREQ(line_number_dialog_start().text, "20");
}

// --- Called function --------------------------------------------------------------------------------

TEST_F(ViewCommandsTest, ACallShowsTheFirstFunctionOfItsNameInItsSegment) {
  // top: call, A (function "other", B (function "target(int x)")), function "target" later
  Construct* wanted = with_header(KIND_FUNCTION, "target (int x)", stmt("inside", 17));
  // The wanted function is two levels down, with its segment's body on file, so the search has to
  // read A and then B to find it.
  Construct* b = titled("B", 15, list({stmt("b1", 16), wanted}));
  Construct* a = titled("A", 10, list({with_header(KIND_FUNCTION, "other()"), b}));
  // The leading blanks and the argument here, and the blank before the parenthesis in the
  // function's header, must not prevent the match: only the name "target" is compared.
  Construct* call = with_header(KIND_CALL, "  target(1);");
  // The last function has the same name and is nearer to the call, but it comes later in walk
  // order. The search goes down into A before it looks at what follows A.
  show(titled("top", 1, list({call, a, with_header(KIND_FUNCTION, "target2()"),
                               with_header(KIND_FUNCTION, "target()")})),
       true);
  select(body());
  EXPECT_EQ(view_command(frame, VIEW_CMD_CALLED_FUNCTION, 0), 1);
  EXPECT_EQ(title_of(view), "B");
  ASSERT_NE(view->selection_first, nullptr);
  EXPECT_EQ(view->selection_first->kind, KIND_FUNCTION);
  EXPECT_EQ(text_of(get_child(view->selection_first, ROLE_HEADER)), "target (int x)");
  EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(ViewCommandsTest, AnUnknownCallNamesWhatWasLookedFor) {
  Construct* call = with_header(KIND_CALL, "missing(2);");
  show(titled("top", 1, list({call, with_header(KIND_FUNCTION, "present()")})));
  select(body());
  // Without a menu text the message quotes the header of the call.
  EXPECT_EQ(view_command(frame, VIEW_CMD_CALLED_FUNCTION, 0), 0);
  // The access key mark and the shortcut behind the TAB are taken off, which leaves "Called
  // function" for the message.
  rec.menu_6350 = "&Called function\tF4";
  EXPECT_EQ(view_command(frame, VIEW_CMD_CALLED_FUNCTION, 0), 0);
  EXPECT_EQ(rec.boxes, (std::vector<std::string>{"missing(2); not found.", "Called function not found."}));
  EXPECT_EQ(view->selection_first, body());
  // A statement is no call.
  select(body()->next);
  // What is selected now is the function "present()"; anything other than a call gives 0.
  EXPECT_EQ(view_command(frame, VIEW_CMD_CALLED_FUNCTION, 0), 0);
}

TEST_F(ViewCommandsTest, DottedNumbersLeadDownLevelByLevel) {
  show_nested();
  // Numbers count the segments on each level: A is the first in the top and gets 1, B the first in
  // A and gets 1.1. Plain statements are not counted.
  renumber_segments(diagram_root(), 1);
  char dotted[kSegmentNameSize];
  format_segment_number(dotted, seg_b());
  EXPECT_STREQ(dotted, "1.1");
  ViewWindow* copy = new_view(nullptr, view);
  EXPECT_TRUE(locate_segment_by_number(copy, dotted));
  EXPECT_EQ(copy->shown_segment, seg_b());
  // Goes back to the top before each lookup, because the one before has moved the window down, and
  // "1.2" may get as far as A before it fails.
  view_top_segment(copy, diagram_root(), 0);
  // A holds a single segment, so there is no second one to step into.
  EXPECT_FALSE(locate_segment_by_number(copy, "1.2"));
  view_top_segment(copy, diagram_root(), 0);
  EXPECT_FALSE(locate_segment_by_number(copy, "x"));
  view_top_segment(copy, diagram_root(), 0);
  EXPECT_TRUE(locate_segment_by_number(copy, "Top"));
  EXPECT_EQ(copy->shown_segment, diagram_root());
  // The copy is emptied before it is freed, since the diagram stays in use by the fixture's
  // window.
  clear_view_selection(copy);
  copy->shown_segment = nullptr;
  free_view(copy);
}

// --- Revealing the selection ----------------------------------------------------------------------

TEST(RevealSelection, ScrollsOnlyWhenThePartThatCountsIsNotWhollyInTheWindow) {
  const ViewPair origin{100, 200}, size{300, 200};  // the window shows x 100..400, y 200..400
  // The flags choose which end counts when the rectangle is larger than the window: the bottom or
  // right part if set, the top or left part otherwise.
  struct Case {
    const char* what;
    Rect r;
    std::uint16_t flags;
    bool stays;
  } cases[] = {
      {"inside", {120, 220, 200, 260}, 0, true},
      {"touching the edges", {100, 200, 400, 400}, 0, true},
      {"above", {120, 150, 200, 190}, 0, false},
      {"partly right", {350, 220, 450, 260}, 0, false},
      // Higher than half the window but not than the window: all of it counts.
      {"over half high, all shown", {120, 210, 200, 390}, 0, true},
      {"over half high, bottom cut off", {120, 300, 200, 480}, 0, false},
      // Higher than the window: only half a window height of it counts.
      {"tall, top half shown", {120, 210, 200, 900}, 0, true},
      {"tall, bottom half wanted", {120, 210, 200, 900}, REVEAL_BOTTOM_PART, false},
      {"tall, bottom half shown", {120, -300, 200, 390}, REVEAL_BOTTOM_PART, true},
      // Wider than the window: half a window width, its left or its right part.
      {"wide, left part shown", {110, 220, 1000, 260}, 0, true},
      {"wide, right part wanted", {110, 220, 1000, 260}, REVEAL_RIGHT_PART, false},
      {"wide, right part shown", {-500, 220, 390, 260}, REVEAL_RIGHT_PART, true},
  };
  // The tall rectangle 210..900 is 690 high against a window of 200, so only 100 of it counts:
  // 210..310 is visible, while the bottom part 800..900 is not. For -300..390 the bottom part is
  // 290..390 and fits. Across, half the width is 150: 110..260 fits, 850..1000 does not, and
  // 240..390 does.
  for (const Case& c : cases) EXPECT_EQ(rect_needs_no_scroll(c.r, origin, size, c.flags), c.stays) << c.what;
}

}  // namespace
}  // namespace zent
