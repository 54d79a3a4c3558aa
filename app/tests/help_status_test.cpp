// The help and status-line manager's rules: what the status bar shows as contexts are pushed
// and popped, which prompt a menu selection shows, which help context F1 opens, how modal
// dialogs keep their contexts, and how the panes are laid out and covered.
#include "app/help_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/platform/texts.h"

namespace zent {
namespace {

// A status bar that records what it was told.
class RecordingBar : public StatusBarSink {
 public:
  bool exists() override { return alive; }
  std::string text() override { return shown; }
  void set_text(const char* t) override {
    shown = t;
    ++set_count;
  }
  void show_bar() override { ++show_bar_count; }

  bool alive = true;
  std::string shown;
  int set_count = 0;
  int show_bar_count = 0;
};

// What the hooks saw; the hooks are plain functions, so they report here.
struct HookLog {
  int cancel_insertion = 0;
  int disabled = 0;
  std::vector<std::uint32_t> restored;
  std::vector<std::uint16_t> help_lookups;
  bool attached = false;
  bool embedded = false;
};
HookLog g_log;

class HelpStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_help_state();
    g_log = HookLog{};
    HelpStatusHooks hooks;
    hooks.cancel_insertion_mode = [] { ++g_log.cancel_insertion; };
    hooks.embedded_start = [] { return g_log.embedded; };
    set_help_status_hooks(hooks);
    set_status_bar_sink(&bar);
    reset_contexts(HPM_STATUS | HPM_HELP);
  }
  void TearDown() override {
    clear_help_state();
    set_status_bar_sink(nullptr);
    set_help_status_hooks(HelpStatusHooks{});
  }

  RecordingBar bar;
};

// --- Context stacks ---------------------------------------------------------------------------

enum class Op { push, pop, mode, window_prompt };
struct StackStep {
  Op op;
  std::uint32_t id;
  std::uint16_t flags;
  unsigned shows;  // text id the bar shows afterwards
};

TEST_F(HelpStatusTest, StatusStackShowsTopOrWindowPrompt) {
  const StackStep steps[] = {
      {Op::push, PROMPT_MESSAGE_HELP, HPM_STATUS, PROMPT_MESSAGE_HELP},
      {Op::push, 10125, HPM_STATUS | HPM_NO_SHOW, PROMPT_MESSAGE_HELP},  // not shown
      {Op::pop, 0, HPM_STATUS, PROMPT_MESSAGE_HELP},
      {Op::push, 10110, HPM_STATUS | HPM_REPLACE, 10110},  // replaces the top
      {Op::pop, 0, HPM_STATUS, PROMPT_READY},
      {Op::pop, 0, HPM_STATUS, PROMPT_READY},  // below the bottom: stays
      // A tool window's prompt wins over the stack unless 0x40 asks otherwise.
      {Op::window_prompt, PROMPT_STRUCTURE_LIST, 0, PROMPT_READY},
      {Op::push, 10133, HPM_STATUS, PROMPT_STRUCTURE_LIST},
      {Op::push, 10136, HPM_STATUS | HPM_SHOW_OVER_WINDOW, 10136},
      {Op::pop, 0, HPM_STATUS, PROMPT_STRUCTURE_LIST},
      // A mode prompt hides the window prompt.
      {Op::mode, PROMPT_INSERTION_POINT, 0, PROMPT_INSERTION_POINT},
      {Op::push, 10113, HPM_STATUS, 10113},
      {Op::pop, 0, HPM_STATUS, PROMPT_INSERTION_POINT},
      // The mode's entry goes first, then its mark: the entry below it shows.
      {Op::mode, 0, 0, 10133},
      {Op::pop, 0, HPM_STATUS, PROMPT_STRUCTURE_LIST},
  };
  int n = 0;
  for (const StackStep& step : steps) {
    switch (step.op) {
      case Op::push: push_context(step.id, step.flags); break;
      case Op::pop: pop_context(step.flags); break;
      case Op::mode: set_mode_prompt(static_cast<std::uint16_t>(step.id)); break;
      case Op::window_prompt: help_state.window_prompt = static_cast<std::uint16_t>(step.id); break;
    }
    EXPECT_EQ(bar.shown, text(step.shows)) << "step " << n;
    ++n;
  }
  EXPECT_EQ(help_state.status_depth, 0);
}

TEST_F(HelpStatusTest, DepthsStopAt255InsteadOfWrapping) {
  for (int i = 1; i <= 300; ++i) push_context(10000u + static_cast<unsigned>(i), HPM_STATUS | HPM_HELP);
  EXPECT_EQ(help_state.status_depth, 255);
  EXPECT_EQ(help_state.help_depth, 255);
  // Entries beyond 32 are counted, never stored or shown: the 32nd push is still on view.
  EXPECT_EQ(top_status_prompt(), 0);
  EXPECT_EQ(top_help_context(), 0u);
  EXPECT_EQ(help_state.status_stack[32], 10032);
  // A wrapped depth would have made "Ready" the top after 256 pushes; popping down to the
  // stored entries shows them again in order.
  for (int i = 0; i < 255 - 32; ++i) pop_context(HPM_STATUS | HPM_HELP);
  EXPECT_EQ(top_status_prompt(), 10032);
  EXPECT_EQ(top_help_context(), 10032u);
  for (int i = 0; i < 32; ++i) pop_context(HPM_STATUS | HPM_HELP);
  EXPECT_EQ(top_status_prompt(), PROMPT_READY);
  EXPECT_EQ(top_help_context(), HELP_CONTEXT_INDEX);
  EXPECT_EQ(bar.shown, text(PROMPT_READY));
}

TEST_F(HelpStatusTest, MessageBoxContextsAsTheMessageBoxPushesThem) {
  // message_box: push(id, 6) and push(10104, 1) before, pop(6) and pop(1) after.
  push_context(20041, HPM_HELP | HPM_OVERRIDE);
  push_context(PROMPT_MESSAGE_HELP, HPM_STATUS);
  EXPECT_EQ(help_state.help_override, 1);
  EXPECT_EQ(top_help_context(), 20041u);
  EXPECT_EQ(dialog_help_context_for_f1(), 20041u);
  EXPECT_EQ(menu_help_context_for_f1(), HELP_CONTEXT_MENU_IN_MESSAGE);
  EXPECT_EQ(bar.shown, text(PROMPT_MESSAGE_HELP));
  pop_context(HPM_HELP | HPM_OVERRIDE);
  pop_context(HPM_STATUS);
  EXPECT_EQ(help_state.help_override, 0);
  EXPECT_EQ(top_help_context(), HELP_CONTEXT_INDEX);
  EXPECT_EQ(bar.shown, text(PROMPT_READY));
}

TEST_F(HelpStatusTest, LibraryDialogsNestAndGiveTheOuterContextBack) {
  // The libraries: EXHPMSETCONTEXT(help id, 0x22) ... EXHPMRESTORECONTEXT(0x22).
  help_state.window_prompt = PROMPT_OVERVIEW;
  push_context(600, HPM_HELP | HPM_DIALOG);
  EXPECT_EQ(help_state.window_prompt, 0);  // a dialog hides the tool window's prompt
  EXPECT_EQ(help_state.dialog_help_context, 600u);
  EXPECT_EQ(bar.shown, text(PROMPT_DIALOG_HELP));
  push_context(601, HPM_HELP | HPM_DIALOG);
  EXPECT_EQ(dialog_help_context_for_f1(), 601u);
  EXPECT_EQ(menu_help_context_for_f1(), HELP_CONTEXT_MENU_IN_DIALOG);
  pop_context(HPM_HELP | HPM_DIALOG);
  EXPECT_EQ(help_state.dialog_help_context, 600u);
  EXPECT_EQ(bar.shown, text(PROMPT_DIALOG_HELP));
  pop_context(HPM_HELP | HPM_DIALOG);
  EXPECT_EQ(help_state.dialog_help_context, 0u);
  EXPECT_EQ(help_state.status_depth, 0);
  EXPECT_EQ(help_state.help_depth, 0);
  EXPECT_EQ(bar.shown, text(PROMPT_READY));
}

TEST_F(HelpStatusTest, DialogContextStackStopsAt32AndOverwritesItsLastSlot) {
  for (std::uint32_t i = 1; i <= 40; ++i) {
    push_context(1000 + i, HPM_HELP | HPM_DIALOG);
    pop_context(HPM_HELP);  // keep the help depth low; only the dialog stack grows
  }
  EXPECT_EQ(help_state.dialog_context_depth, kMaxStoredDepth);
  EXPECT_EQ(help_state.dialog_help_context, 1040u);
  pop_context(HPM_DIALOG);
  EXPECT_EQ(help_state.dialog_help_context, 1039u);  // the last slot held the latest
  pop_context(HPM_DIALOG);
  EXPECT_EQ(help_state.dialog_help_context, 1030u);  // slots below it kept theirs
  for (int i = 0; i < 60; ++i) pop_context(HPM_DIALOG);
  EXPECT_EQ(help_state.dialog_context_depth, 0);
  EXPECT_EQ(help_state.dialog_help_context, 0u);
}

TEST_F(HelpStatusTest, ModePromptPushesOnceReplacesThenPops) {
  set_mode_prompt(PROMPT_INSERTION_POINT);
  EXPECT_EQ(help_state.mode_prompt_active, 1);
  EXPECT_EQ(help_state.status_depth, 1);
  EXPECT_EQ(help_state.help_depth, 1);
  set_mode_prompt(PROMPT_INSERTION_POINT);  // already on top: nothing
  EXPECT_EQ(help_state.status_depth, 1);
  set_mode_prompt(10113);  // another mode prompt replaces both tops
  EXPECT_EQ(help_state.status_depth, 1);
  EXPECT_EQ(top_help_context(), 10113u);
  EXPECT_EQ(bar.shown, text(10113));
  set_mode_prompt(0);
  EXPECT_EQ(help_state.mode_prompt_active, 0);
  EXPECT_EQ(help_state.status_depth, 0);
  EXPECT_EQ(top_help_context(), HELP_CONTEXT_INDEX);
  EXPECT_EQ(bar.shown, text(PROMPT_READY));
  set_mode_prompt(0);  // none active: nothing
  EXPECT_EQ(help_state.status_depth, 0);
}

TEST_F(HelpStatusTest, ResetEmptiesTheSidesItNames) {
  EXPECT_EQ(bar.show_bar_count, 1);  // SetUp's reset showed the bar
  push_context(10110, HPM_STATUS | HPM_HELP);
  help_state.window_prompt = PROMPT_TOOLBOX;
  help_state.dialog_help_context = 55;
  reset_contexts(HPM_HELP);
  EXPECT_EQ(help_state.help_depth, 0);
  EXPECT_EQ(help_state.window_prompt, 0);
  EXPECT_EQ(help_state.dialog_help_context, 0u);
  EXPECT_EQ(help_state.status_depth, 1);
  EXPECT_EQ(bar.shown, text(10110));
  reset_contexts(HPM_STATUS | HPM_NO_SHOW);
  EXPECT_EQ(help_state.status_depth, 0);
  EXPECT_EQ(bar.shown, text(10110));  // 0x10: not shown
  reset_contexts(HPM_STATUS);
  EXPECT_EQ(bar.shown, text(PROMPT_READY));
  EXPECT_EQ(bar.show_bar_count, 2);
}

// --- Status texts ------------------------------------------------------------------------------

TEST_F(HelpStatusTest, StatusTextIsFormattedWithinItsBuffer) {
  std::string long_name(1000, 'x');
  show_status_text(10112, 7u, long_name.c_str());  // "... Page %u/%s"
  EXPECT_EQ(bar.shown.size(), kStatusTextSize - 1);
  EXPECT_EQ(bar.shown.rfind("Structure diagram is being printed...", 0), 0u);
  EXPECT_NE(bar.shown.find("Page 7/xxx"), std::string::npos);

  char small[8];
  std::memset(small, '#', sizeof small);
  auto format = [&](char* out, std::size_t size, unsigned id, ...) {
    va_list args;
    va_start(args, id);
    int n = format_status_text(out, size, id, args);
    va_end(args);
    return n;
  };
  EXPECT_EQ(format(small, 6, PROMPT_READY), 5);
  EXPECT_STREQ(small, "Ready");
  std::memset(small, '#', sizeof small);
  EXPECT_EQ(format(small, 4, PROMPT_READY), 3);
  EXPECT_STREQ(small, "Rea");
  EXPECT_EQ(small[4], '#');  // nothing written beyond the given size
}

TEST_F(HelpStatusTest, PromptsFromTheStacksAreShownUnformatted) {
  // A '%' in a pushed prompt reads no arguments that nobody passed.
  push_context(PANE_PAGES, HPM_STATUS);
  EXPECT_EQ(bar.shown, "W x H %u x %u");
  pop_context(HPM_STATUS);
  EXPECT_EQ(bar.shown, text(PROMPT_READY));
}

TEST_F(HelpStatusTest, TextIsSetOnlyWhenItChanges) {
  int before = bar.set_count;
  show_status_text(PROMPT_READY);
  EXPECT_EQ(bar.set_count, before);
  show_status_text(PROMPT_DIALOG_HELP);
  EXPECT_EQ(bar.set_count, before + 1);
  bar.alive = false;  // no bar: nothing is shown, nothing saved
  show_status_text(PROMPT_READY);
  EXPECT_EQ(bar.set_count, before + 1);
  EXPECT_EQ(save_status_text(), nullptr);
}

TEST_F(HelpStatusTest, SavedTextComesBack) {
  show_status_string("Working...");
  StatusTextCopy* copy = save_status_text();
  ASSERT_NE(copy, nullptr);
  show_status_text(PROMPT_READY);
  restore_status_text(copy);
  EXPECT_EQ(bar.shown, "Working...");
  restore_status_text(nullptr);  // nothing saved: nothing happens
  EXPECT_EQ(bar.shown, "Working...");
}

// --- Menu prompts --------------------------------------------------------------------------------

struct PromptCase {
  std::uint16_t item;
  std::uint16_t flags;
  SystemPromptOffsets offsets;
  bool embedded;
  std::uint16_t prompt;
};

TEST(MenuItemPrompt, RangesShareAPromptAndSystemCommandsTakeTheirWindowsOffset) {
  const SystemPromptOffsets frame = kFrameSystemOffsets;
  const SystemPromptOffsets overview = {2, 2};
  const PromptCase cases[] = {
      {9000, 0, frame, false, 9000},   {9042, 0, frame, false, 9000},
      {9099, 0, frame, false, 9000},   {8300, 0, frame, false, 8300},
      {8308, 0, frame, false, 8300},   {8309, 0, frame, false, 8309},
      {8404, 0, frame, false, 8400},   {8458, 0, frame, false, 8450},
      {8507, 0, frame, false, 8500},   {8511, 0, frame, false, 8511},
      {2210, 0, frame, false, 2210},   {2210, 0, frame, true, 2215},
      {2220, 0, frame, true, 2220},
      // SC_SIZE in the frame's own system menu, and in a maximized window's in the bar.
      {0xF000, MENU_FLAG_SYSMENU, frame, false, 61440},
      {0xF000, 0, frame, false, 61441},
      // SC_MOVE reported with its low bits (a drag) still finds its prompt.
      {0xF012, MENU_FLAG_SYSMENU, frame, false, 61456},
      {0xF060, MENU_FLAG_SYSMENU, overview, false, 61538},
  };
  for (const PromptCase& c : cases)
    EXPECT_EQ(menu_item_prompt_id(c.item, c.flags, c.offsets, c.embedded), c.prompt)
        << c.item << " flags " << c.flags;
}

TEST_F(HelpStatusTest, AddInPromptsComeFromTheAttachedAddIn) {
  EXPECT_EQ(menu_prompt_text(PROMPT_ADDIN_POPUP), text(9500));
  EXPECT_EQ(menu_prompt_text(9503), text(PROMPT_ADDIN_NONE));
  EXPECT_EQ(menu_prompt_text(0), "");
  EXPECT_EQ(menu_prompt_text(2205), text(2205));

  HelpStatusHooks hooks = help_status_hooks();
  hooks.addin_attached = [] { return true; };
  hooks.addin_popup_help_text = [] { return std::string("Commands of the checker"); };
  hooks.addin_command_prompt = [](std::uint16_t id, std::string* prompt) {
    if (id != 9503) return false;
    *prompt = "Check this file";
    return true;
  };
  set_help_status_hooks(hooks);
  EXPECT_EQ(menu_prompt_text(PROMPT_ADDIN_POPUP), "Commands of the checker");
  EXPECT_EQ(menu_prompt_text(9503), "Check this file");
  EXPECT_EQ(menu_prompt_text(9504), "");  // no record: empty
}

TEST_F(HelpStatusTest, MenuShowsPromptsAndClosingRestoresTheText) {
  show_status_string("Structure diagram is being opened...");
  handle_menu_select({2210, 0, true, 0}, kFrameSystemOffsets);
  EXPECT_EQ(g_log.cancel_insertion, 1);
  EXPECT_EQ(bar.shown, text(2210));
  EXPECT_EQ(help_state.last_menu_item, 2210);
  EXPECT_TRUE(menu_prompt_active());
  EXPECT_EQ(frame_help_context(), 2210u);  // F1 now opens the item's help
  handle_menu_select({0, MENU_FLAG_POPUP, true, 10052}, kFrameSystemOffsets);
  EXPECT_EQ(bar.shown, text(10052));
  handle_menu_select({9017, 0, true, 0}, kFrameSystemOffsets);
  EXPECT_EQ(bar.shown, text(9000));
  EXPECT_EQ(frame_help_context(), 9000u);
  handle_menu_select({0, kMenuClosedFlags, false, 0}, kFrameSystemOffsets);
  EXPECT_EQ(bar.shown, "Structure diagram is being opened...");
  EXPECT_FALSE(menu_prompt_active());
}

TEST_F(HelpStatusTest, MenuLoopEndClearsTheMenuStateWithoutAClosedMessage) {
  handle_menu_select({6300, 0, true, 0}, kFrameSystemOffsets);
  ASSERT_TRUE(menu_prompt_active());
  // The menu-closed message got lost; the end of the menu loop still ends the menu state,
  // so add-in requests are not refused as busy from now on.
  end_menu_prompts();
  EXPECT_FALSE(menu_prompt_active());
  EXPECT_EQ(bar.shown, text(PROMPT_READY));
  EXPECT_EQ(frame_help_context(), HELP_CONTEXT_INDEX);
}

TEST_F(HelpStatusTest, ToolbarButtonPromptUsesTheMenuClosedFormToRestore) {
  // Toolbar buttons: WM_MENUSELECT(command, 0, menu 0) on press, (0, 0xFFFF, 0) on release.
  handle_menu_select({2630, 0, false, 0}, kFrameSystemOffsets);
  EXPECT_EQ(bar.shown, text(2630));
  handle_menu_select({0, kMenuClosedFlags, false, 0}, kFrameSystemOffsets);
  EXPECT_EQ(bar.shown, text(PROMPT_READY));
}

// A menu tree made of nodes; a node without children is a plain item.
struct Node {
  std::vector<Node*> items;  // null entries are plain items
};
class NodeTree : public MenuTreeView {
 public:
  int item_count(MenuRef menu) const override {
    return static_cast<int>(static_cast<const Node*>(menu)->items.size());
  }
  MenuRef popup_at(MenuRef menu, int position) const override {
    return static_cast<const Node*>(menu)->items[static_cast<std::size_t>(position)];
  }
};

// The table as app/resources/help_status.rc builds it.
const unsigned char kPromptTableBytes[] = {
    16,   0x43, 0x27, 0x58, 0x27, 0x44, 0x27, 0x5F, 0x27, 0x45, 0x27, 0x46, 0x27,
    0x4A, 0x27, 0x5D, 0x27, 0x62, 0x27, 0x4D, 0x27, 0x53, 0x27, 0x1C, 0x25, 0x54,
    0x27, 0x55, 0x27, 0x56, 0x27, 0x57, 0x27};

TEST(PopupPrompts, PopupsOfTheMenuBarFindTheirPromptsWithAndWithoutAMaximizedWindow) {
  std::vector<std::uint16_t> table;
  ASSERT_TRUE(parse_prompt_table(kPromptTableBytes, sizeof kPromptTableBytes, &table));
  ASSERT_EQ(table.size(), 16u);

  Node execute, file{{nullptr, &execute, nullptr}};
  Node enclose_if, enclose_switch, enclose{{&enclose_if, &enclose_switch, nullptr}};
  Node clipboard, edit{{nullptr, &enclose, nullptr, &clipboard}};
  Node insert, view, addin, window, font, options{{nullptr, &font}}, help;
  Node deeper, deep{{&deeper}}, level3{{&deep}}, level2{{&level3}};  // three levels walked
  Node child_system;
  Node bar{{&file, &edit, &insert, &view, &addin, &window, &options, &help}};
  Node maximized_bar{{&child_system, &file, &edit, &insert, &view, &addin, &window, &options, &help}};
  Node unknown;

  struct Expect {
    Node* popup;
    std::uint16_t prompt;
  };
  const Expect expected[] = {
      {&file, 10052},      {&execute, 10079},  {&edit, 10053},   {&enclose, 10054},
      {&enclose_if, 10058}, {&enclose_switch, 10077}, {&clipboard, 10082},
      {&insert, 10061},    {&view, 10067},     {&addin, 9500},   {&window, 10068},
      {&options, 10069},   {&font, 10070},     {&help, 10071},
  };
  NodeTree tree;
  for (const Expect& e : expected) {
    EXPECT_EQ(popup_prompt_id(table, popup_table_index(tree, &bar, e.popup, false, false)), e.prompt);
    EXPECT_EQ(popup_prompt_id(table, popup_table_index(tree, &maximized_bar, e.popup, false, true)),
              e.prompt);
  }
  EXPECT_EQ(popup_prompt_id(table, popup_table_index(tree, &maximized_bar, &child_system, false, true)),
            10072);
  EXPECT_EQ(popup_prompt_id(table, popup_table_index(tree, &bar, nullptr, true, false)), 10051);
  // A popup that is not in the bar (a context menu) has no prompt, not the system menu's.
  EXPECT_EQ(popup_prompt_id(table, popup_table_index(tree, &bar, &unknown, false, false)), 0);

  Node nested{{&level2}};
  EXPECT_EQ(popup_table_index(tree, &nested, &level3, false, true), 2);
  EXPECT_EQ(popup_table_index(tree, &nested, &deep, false, true), 3);
  EXPECT_EQ(popup_table_index(tree, &nested, &deeper, false, true), -1);
}

TEST(PopupPrompts, TableShorterThanItsCountIsRefused) {
  std::vector<std::uint16_t> table{1, 2};
  EXPECT_FALSE(parse_prompt_table(kPromptTableBytes, 10, &table));
  EXPECT_FALSE(parse_prompt_table(kPromptTableBytes, 0, &table));
  EXPECT_EQ(popup_prompt_id(table, 2), 0);  // beyond the table
}

// --- F1 --------------------------------------------------------------------------------------------

TEST(FrameKeys, OnlyF1WithoutCtrlOrAltIsTakenAndShiftF1IsSwallowed) {
  constexpr unsigned kF1 = 0x70, kF2 = 0x71;
  EXPECT_EQ(frame_key_action(kF1, false, false, false), F1Action::help);
  EXPECT_EQ(frame_key_action(kF1, false, true, false), F1Action::swallow);
  EXPECT_EQ(frame_key_action(kF1, true, false, false), F1Action::pass);
  EXPECT_EQ(frame_key_action(kF1, false, false, true), F1Action::pass);
  EXPECT_EQ(frame_key_action(kF2, false, false, false), F1Action::pass);
}

TEST_F(HelpStatusTest, F1ContextsFollowMenuWindowAndModePrompts) {
  EXPECT_EQ(frame_help_context(), HELP_CONTEXT_INDEX);
  EXPECT_EQ(dialog_help_context_for_f1(), 0u);  // a dialog without context: a beep
  help_state.window_prompt = PROMPT_RESULT_WINDOW;
  EXPECT_EQ(frame_help_context(), PROMPT_RESULT_WINDOW);
  EXPECT_EQ(dialog_help_context_for_f1(), PROMPT_RESULT_WINDOW);
  set_mode_prompt(PROMPT_INSERTION_POINT);  // the mode hides the window's help
  EXPECT_EQ(frame_help_context(), PROMPT_INSERTION_POINT);
  help_state.window_prompt = PROMPT_SELECT_VISIBLE_AREA;  // except the Overview's drag
  EXPECT_EQ(frame_help_context(), PROMPT_SELECT_VISIBLE_AREA);
  help_state.window_prompt = 0;
  help_state.dialog_help_context = 559;
  EXPECT_EQ(dialog_help_context_for_f1(), 559u);
  EXPECT_EQ(menu_help_context_for_f1(), HELP_CONTEXT_MENU_IN_DIALOG);
  help_state.dialog_help_context = 0;
  help_state.last_menu_item = 2330;
  EXPECT_EQ(menu_help_context_for_f1(), 2330u);
}

TEST_F(HelpStatusTest, HelpCallPlansTheFileContextAndEndOfMouseMode) {
  HelpStatusHooks hooks = help_status_hooks();
  hooks.help_file_path = [] { return "C:\\ZENT\\ZENT-CPP.HLP"; };
  set_help_status_hooks(hooks);

  HelpCall call = plan_help_call(HELP_CMD_CONTEXT, 2210, false);
  EXPECT_EQ(call.file, "C:\\ZENT\\ZENT-CPP.HLP");
  EXPECT_EQ(call.command, static_cast<unsigned>(HELP_CMD_CONTEXT));
  EXPECT_EQ(call.context, 2210u);
  EXPECT_FALSE(call.end_mouse_mode);

  EXPECT_TRUE(plan_help_call(HELP_CMD_CONTEXT, 1, true).end_mouse_mode);
  EXPECT_FALSE(plan_help_call(HELP_CMD_QUIT, 0, true).end_mouse_mode);
  set_mode_prompt(PROMPT_INSERTION_POINT);
  EXPECT_TRUE(plan_help_call(HELP_CMD_CONTEXT, 1, false).end_mouse_mode);
  help_state.help_from_filter = 1;  // F1 in a dialog or menu leaves the mode alone
  EXPECT_FALSE(plan_help_call(HELP_CMD_CONTEXT, 1, true).end_mouse_mode);
  EXPECT_EQ(help_state.help_from_filter, 0);
}

TEST_F(HelpStatusTest, AddInCommandHelpIsLookedUpByTheCommandsOwnId) {
  HelpStatusHooks hooks = help_status_hooks();
  hooks.help_file_path = [] { return "ZENT-CPP.HLP"; };
  hooks.addin_attached = [] { return g_log.attached; };
  hooks.addin_command_help = [](std::uint16_t id) {
    g_log.help_lookups.push_back(id);
    AddInHelp help;
    help.found = id == 9503 || id == 9504 || id == 9505;
    if (id == 9503) help.help_file = "CHECKER.HLP", help.context = 77;
    if (id == 9504) help.help_file = "CHECKER.HLP", help.context = 0;
    return help;
  };
  set_help_status_hooks(hooks);

  // Not attached: every add-in command opens the program's topic 9501.
  HelpCall call = plan_help_call(HELP_CMD_CONTEXT, 9503, false);
  EXPECT_EQ(call.file, "ZENT-CPP.HLP");
  EXPECT_EQ(call.context, 9501u);
  EXPECT_TRUE(g_log.help_lookups.empty());

  g_log.attached = true;
  call = plan_help_call(HELP_CMD_CONTEXT, 9503, false);
  EXPECT_EQ(call.file, "CHECKER.HLP");
  EXPECT_EQ(call.context, 77u);
  ASSERT_EQ(g_log.help_lookups.size(), 1u);
  EXPECT_EQ(g_log.help_lookups[0], 9503);  // not 9501, which has a record of its own

  call = plan_help_call(HELP_CMD_CONTEXT, 9504, false);  // context 0: the file's index
  EXPECT_EQ(call.file, "CHECKER.HLP");
  EXPECT_EQ(call.command, static_cast<unsigned>(HELP_CMD_INDEX));

  call = plan_help_call(HELP_CMD_CONTEXT, 9505, false);  // no help file of its own
  EXPECT_EQ(call.file, "ZENT-CPP.HLP");
  EXPECT_EQ(call.context, 9501u);
}

// --- Modal dialogs ----------------------------------------------------------------------------------

TEST_F(HelpStatusTest, ModalContextSetsAndRestoresAroundNestedDialogs) {
  HelpStatusHooks hooks = help_status_hooks();
  hooks.disable_tool_windows = [] { return static_cast<std::uint32_t>(++g_log.disabled * 0x10); };
  hooks.restore_tool_windows = [](std::uint32_t states) { g_log.restored.push_back(states); };
  set_help_status_hooks(hooks);

  help_state.window_prompt = PROMPT_STRUCTURE_LIST;
  ModalContext outer = begin_modal_context(559);
  EXPECT_EQ(help_state.dialog_help_context, 559u);
  EXPECT_EQ(help_state.window_prompt, 0);
  EXPECT_EQ(bar.shown, text(PROMPT_DIALOG_HELP));
  ModalContext inner = begin_modal_context(7400);
  EXPECT_EQ(dialog_help_context_for_f1(), 7400u);
  end_modal_context(inner);
  EXPECT_EQ(help_state.dialog_help_context, 559u);
  EXPECT_EQ(bar.shown, text(PROMPT_DIALOG_HELP));
  end_modal_context(outer);
  EXPECT_EQ(help_state.dialog_help_context, 0u);
  EXPECT_EQ(bar.shown, text(PROMPT_READY));
  EXPECT_EQ(g_log.disabled, 2);
  EXPECT_EQ(g_log.restored, (std::vector<std::uint32_t>{0x20, 0x10}));

  std::uint32_t states = 0;
  help_state.window_prompt = PROMPT_TOOLBOX;
  EXPECT_EQ(enable_modeless_windows(0, &states), 1);
  EXPECT_EQ(states, 0x30u);
  EXPECT_EQ(help_state.window_prompt, 0);
  EXPECT_EQ(enable_modeless_windows(1, &states), 1);
  EXPECT_EQ(g_log.restored.back(), 0x30u);
  EXPECT_EQ(enable_modeless_windows(0, nullptr), 0);
}

// --- Panes -------------------------------------------------------------------------------------------

class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panes = StatusPanes{};
    panes.gap = 6;
    panes.bar_height = 22;
  }
  StatusPanes panes;
};

TEST_F(PaneTest, PanesAreLaidOutThenAlignedToTheRight) {
  const int widths[] = {80, 20, 26, 24, 22};
  layout_panes(panes, 5, kPanesWithPages, widths);
  ASSERT_EQ(panes.count, 5);
  EXPECT_EQ(panes.panes[0].rect.left, 6);
  EXPECT_EQ(panes.panes[0].rect.right, 90);
  EXPECT_EQ(panes.panes[1].rect.left, 96);
  EXPECT_EQ(panes.panes[0].rect.top, 4);
  EXPECT_EQ(panes.panes[0].rect.bottom, 18);

  align_panes_right(panes, 640);
  EXPECT_EQ(panes.panes[4].rect.right, 634);
  EXPECT_EQ(panes.panes[4].rect.left, 608);
  EXPECT_EQ(panes.panes[3].rect.right, 602);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(panes.panes[i].rect.right - panes.panes[i].rect.left, widths[i] + 4);
  EXPECT_EQ(panes.prompt_left, 3);
  EXPECT_EQ(panes.prompt_right, panes.panes[0].rect.left - 6);

  align_panes_right(panes, 100);  // narrower than the panes: the prompt area stays at 3
  EXPECT_EQ(panes.prompt_right, 3);
}

TEST_F(PaneTest, LongPromptHidesPanesFromTheLeftAndShorterTextBringsThemBack) {
  const int widths[] = {20, 26, 24, 22};
  layout_panes(panes, 4, kPanesWithoutPages, widths);
  align_panes_right(panes, 300);
  // NUM is leftmost, OVR rightmost of the four.
  EXPECT_EQ(panes.panes[0].label_id, PANE_NUM);
  EXPECT_EQ(panes.panes[3].label_id, PANE_OVR);
  int num_left = panes.panes[0].rect.left, caps_left = panes.panes[1].rect.left;

  EXPECT_FALSE(cover_panes(panes, num_left - 10));
  EXPECT_EQ(panes.prompt_right, num_left - 6);

  EXPECT_TRUE(cover_panes(panes, caps_left - 7));  // runs into NUM only
  EXPECT_EQ(panes.panes[0].shown, 0);
  EXPECT_EQ(panes.panes[1].shown, 1);
  EXPECT_EQ(panes.prompt_right, panes.panes[0].rect.right);

  EXPECT_TRUE(cover_panes(panes, 1000));  // covers all: one gap more
  for (int i = 0; i < 4; ++i) EXPECT_EQ(panes.panes[i].shown, 0);
  EXPECT_EQ(panes.prompt_right, panes.panes[3].rect.right + 6);

  EXPECT_TRUE(cover_panes(panes, 10));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(panes.panes[i].shown, 1);
}

TEST_F(PaneTest, KeyStatesWalkFromTheRightAndStopAtAHiddenPane) {
  const int widths[] = {80, 20, 26, 24, 22};
  layout_panes(panes, 5, kPanesWithPages, widths);
  align_panes_right(panes, 640);
  std::vector<int> changed;
  apply_key_states(panes, {true, false, true, true}, &changed);
  EXPECT_EQ(changed, (std::vector<int>{4, 3, 1}));
  EXPECT_EQ(panes.panes[1].on, 1);  // NUM
  EXPECT_EQ(panes.panes[4].on, 1);  // OVR
  changed.clear();
  apply_key_states(panes, {true, false, true, true}, &changed);
  EXPECT_TRUE(changed.empty());  // nothing to repaint

  panes.panes[2].shown = 0;  // CAPS covered: NUM left of it is not looked at
  apply_key_states(panes, {false, true, false, false}, &changed);
  EXPECT_EQ(changed, (std::vector<int>{4, 3}));
  EXPECT_EQ(panes.panes[1].on, 1);
}

TEST(PageCount, CountsOrQuestionMarks) {
  EXPECT_EQ(page_count_text(3, 2), "W x H 3 x 2");
  EXPECT_EQ(page_count_text(-1, -1), "W x H ? x ?");
  EXPECT_EQ(page_count_text(-1, 4), "W x H ? x ?");
}

}  // namespace
}  // namespace zent
