// Editing in the real program: every insert, enclose and edit command through its menu
// item and its accelerator, the place picked with Enter/Shift+Enter or the mouse, Undo and
// Redo of each, compared by what Save writes, and a screenshot after a scripted sequence. A
// save clears the undo history: each state that is saved is reached from the fixture's file
// again (reloaded) by the command and its Undo steps.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/tests/gui_reload_support.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;
using gui::contains;

constexpr unsigned CMD_SAVE = 2210;
constexpr unsigned CMD_UNDO = 2310;
constexpr unsigned CMD_SPLIT = 2328;
constexpr unsigned CMD_JOIN = 2329;
constexpr unsigned CMD_COPY = 2340;
constexpr unsigned CMD_DUPLICATE = 2350;
constexpr unsigned CMD_MOVE = 2360;
constexpr unsigned CMD_DELETE = 2365;
constexpr unsigned CMD_EXTRACT = 2600;
constexpr unsigned CMD_CUT = 2610;
constexpr unsigned CMD_CLIPBOARD_COPY = 2620;
constexpr unsigned CMD_PASTE = 2630;
constexpr unsigned CMD_REFINE = 2670;
constexpr unsigned CMD_PUSH_DOWN = 2680;
constexpr unsigned CMD_PULL_UP = 2690;
constexpr unsigned CMD_INSERT_STATEMENT = 3000;
constexpr unsigned CMD_INSERT_IF = 3100;
constexpr unsigned CMD_INSERT_WHILE = 3200;
constexpr unsigned CMD_INSERT_BREAK = 3780;
constexpr unsigned CMD_INSERT_CASE = 4500;
constexpr unsigned CMD_REPEAT = 7100;
constexpr unsigned CMD_QUIT_INSERT_MODE = 8600;
// Window command of Shift+Up (sent to the diagram window): the selection grows upwards.
constexpr unsigned NAV_EXTEND_UP = 265;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/edit/" + name);
}

// The program on a copy of the fixture EDIT.CPP: three declarations in one statement and the
// segment of main below it, centred in the window.
class EditSession {
 public:
  bool start() {
    const std::wstring ini = dir_.at(L"ZENT.INI");
    gui::write_file(ini, "[Settings]\r\nFtAvailable=no\r\n");
    if (!gui::copy_test_file(data_file("EDIT.CPP"), dir_.at(L"EDIT.CPP"))) return false;
    return program_.start(L"-i=\"" + ini + L"\" \"" + dir_.at(L"EDIT.CPP") + L"\"", dir_.path());
  }
  ~EditSession() { program_.exit_or_kill(); }

  Program& program() { return program_; }
  HWND diagram() const { return program_.active_diagram_window(); }

  void command(unsigned id) {
    EXPECT_TRUE(program_.send_command(id)) << id;
    program_.idle();
  }
  void key(WORD vk, std::initializer_list<WORD> modifiers = {}) {
    program_.press_key(vk, modifiers);
    program_.idle();
  }
  // A window command to the diagram window, as the navigation keys send it.
  void navigate(unsigned id) {
    SendMessageTimeoutW(diagram(), WM_COMMAND, MAKEWPARAM(id, 1), 0, SMTO_NORMAL, 10000, nullptr);
    program_.idle();
  }
  // A click of the left (or right) button at an offset from the centre of the client area.
  void click(int dx, int dy, bool right = false) {
    gui::post_click(diagram(), dx, dy, right);
    program_.idle();
  }
  // Places of the fixture's layout: the statement's three lines and main's segment.
  void click_statement(int line = 0, int dx = 0) { click(dx, -15 + 16 * line); }
  // main's segment box beside its title (the title itself is a construct of its own).
  void click_segment(bool right = false) { click(-50, 52, right); }

  // What the status line says now.
  std::wstring status_text() const {
    HWND bar = FindWindowExW(program_.frame(), nullptr, L"HpmStatus", nullptr);
    wchar_t text[256] = L"";
    if (bar) SendMessageTimeoutW(bar, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, nullptr);
    return text;
  }
  bool enabled(unsigned id) const {
    return program_.item_enabled(id);
  }
  // What Save writes now, without the time of the save (the version line) and the segment-id
  // counter.
  std::string saved() {
    command(CMD_SAVE);
    std::string text = gui::without_save_stamp(gui::read_file(dir_.at(L"EDIT.CPP")));
    // Segment ids only grow while the program runs: a segment made and undone leaves the
    // counter that the options comment stores higher.
    const std::size_t id = text.find("LastLevelId=");
    if (id != std::string::npos) {
      std::size_t digits = id + 12;
      while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
      text.erase(id + 12, digits - id - 12);
    }
    return text;
  }
  void screenshot(const wchar_t* name) {
    gui::expect_screenshot(program_.frame(), name);
  }
  // The bytes of the document's file now.
  std::string file_bytes() const { return gui::read_file(dir_.at(L"EDIT.CPP")); }
  // The document's file becomes `bytes` and the program reloads it.
  bool reload(const std::string& bytes) {
    const bool reloaded = gui::reload_document_from(program_, dir_.at(L"EDIT.CPP"), bytes);
    program_.idle();
    return reloaded;
  }

 private:
  TempFolder dir_{L"zent-edit-"};
  Program program_;
};

// The source with the ids of its segments ("/* Zentavir ( N") left out.
std::string without_segment_ids(std::string text) {
  const std::string mark = "/* Zentavir ( ";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    std::size_t digits = at + mark.size();
    std::size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    text.erase(digits, end - digits);
  }
  return text;
}

// One program for the suite; each test starts and ends at the fixture's source (it undoes
// what it did), so that they run in any order and repeated.
class EditCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new EditSession;
    if (session_->start()) {
      original_ = new std::string(session_->saved());
      original_file_ = new std::string(session_->file_bytes());
    }
  }
  static void TearDownTestSuite() {
    delete session_;
    delete original_;
    delete original_file_;
    session_ = nullptr;
    original_ = nullptr;
    original_file_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(original_, nullptr) << "the program did not start";
    ASSERT_TRUE(contains(*original_, "int a = 1;")) << *original_;
    s().click(0, -250);  // nothing selected: empty space above the diagram
  }
  void TearDown() override {
    if (!original_ || !s().program().running()) return;
    // Whatever a failed case left behind: no insertion mode and the original source.
    s().command(CMD_QUIT_INSERT_MODE);
    const std::string left = s().saved();
    EXPECT_EQ(left, *original_) << "a case left the document changed";
    if (left != *original_) revert();
  }

  EditSession& s() { return *session_; }
  const std::string& original() { return *original_; }
  // Back to the fixture's diagram after a save (Undo is gray then): its file is reloaded.
  void revert() { ASSERT_TRUE(s().reload(*original_file_)) << "the reload was not offered"; }

  // The command (just done, and done again by `again` from the fixture's diagram) changed
  // what Save writes, and the save leaves nothing to undo. One Undo gives the original back,
  // a second Undo (Redo) the change again, and a third Undo the original: each state is
  // saved from a fresh run of the command. Returns the changed source.
  std::string expect_undo_and_redo(const char* what, const std::function<void()>& again) {
    // An insert placed by a key ends its command with the next one.
    s().command(CMD_QUIT_INSERT_MODE);
    EXPECT_TRUE(s().enabled(CMD_UNDO)) << what;
    const std::string changed = s().saved();
    EXPECT_NE(changed, original()) << what << " changed nothing";
    EXPECT_FALSE(s().enabled(CMD_UNDO)) << what << ": Undo after the save";
    const char* const steps[] = {": Undo", ": Redo", ": Undo after Redo"};
    for (int undos = 1; undos <= 3; ++undos) {
      revert();
      again();
      for (int i = 0; i < undos; ++i) s().command(CMD_UNDO);
      // A segment made again takes the next id of the run.
      EXPECT_EQ(without_segment_ids(s().saved()),
                without_segment_ids(undos == 2 ? changed : original()))
          << what << steps[undos - 1];
    }
    if (s().saved() != original()) revert();
    return changed;
  }

  // A command through its menu item (sent) or its accelerator (typed).
  struct Way {
    const char* name;
    unsigned command;  // 0: by the key
    WORD key;
    std::initializer_list<WORD> modifiers;
  };
  void run(const Way& way) {
    if (way.command) s().command(way.command);
    else s().key(way.key, way.modifiers);
  }

  static EditSession* session_;
  static std::string* original_;
  static std::string* original_file_;
};

EditSession* EditCommands::session_ = nullptr;
std::string* EditCommands::original_ = nullptr;
std::string* EditCommands::original_file_ = nullptr;

TEST_F(EditCommands, EveryInsertCommandPutsItsConstructBehindTheSelectionOnEnter) {
  struct Case {
    unsigned command;
    const char* text;  // what the saved source then holds
  };
  const Case cases[] = {
      {CMD_INSERT_STATEMENT, ""}, {CMD_INSERT_IF, "if"},     {4400, "switch"}, {3710, "for"},
      {CMD_INSERT_WHILE, "while"}, {3720, "do"},             {CMD_INSERT_BREAK, "break;"},
      {3790, "continue;"},        {4700, "return"},          {4710, "Zentavir C"}, {3740, "("},
      {3650, "{"},
  };
  for (const Case& c : cases) {
    s().click_statement();
    ASSERT_TRUE(s().enabled(CMD_DELETE)) << "the statement is not selected";
    EXPECT_TRUE(s().enabled(c.command)) << c.command;
    s().program().post_command(c.command);
    s().program().idle();
    // Picking: the status line asks for the place until Enter gives it.
    EXPECT_NE(s().status_text().find(L"insertion point"), std::wstring::npos)
        << c.command << ": " << gui::narrow(s().status_text());
    s().key(VK_RETURN);
    EXPECT_EQ(s().status_text().find(L"insertion point"), std::wstring::npos) << c.command;
    const std::string changed = expect_undo_and_redo(std::to_string(c.command).c_str(), [&] {
      s().click_statement();
      s().program().post_command(c.command);
      s().program().idle();
      s().key(VK_RETURN);
    });
    EXPECT_TRUE(contains(changed, c.text)) << c.command << ":\n" << changed;
    // Behind the declarations, in front of main.
    EXPECT_LT(changed.find("int c = 3;"), changed.rfind(c.text)) << c.command << ":\n" << changed;
  }
}

TEST_F(EditCommands, ShiftEnterAndTheRightButtonInsertInFrontOfThePlace) {
  // A break picked for behind the statement; `place` gives the place.
  auto insert_break = [&](const std::function<void()>& place) {
    return [&, place] {
      s().click_statement();
      s().program().post_command(CMD_INSERT_BREAK);
      s().program().idle();
      place();
    };
  };
  auto shift_enter = insert_break([&] { s().key(VK_RETURN, {VK_SHIFT}); });
  shift_enter();
  std::string changed = expect_undo_and_redo("Shift+Enter", shift_enter);
  EXPECT_LT(changed.find("break;"), changed.find("int a = 1;")) << changed;

  // The mouse picks main's segment: the left button puts the construct behind it, the
  // right button in front of it.
  auto left_button = insert_break([&] { s().click_segment(); });
  left_button();
  changed = expect_undo_and_redo("left button", left_button);
  EXPECT_GT(changed.find("break;"), changed.find("int main()")) << changed;

  auto right_button = insert_break([&] { s().click_segment(true); });
  right_button();
  changed = expect_undo_and_redo("right button", right_button);
  EXPECT_LT(changed.find("break;"), changed.find("int main()")) << changed;
  EXPECT_GT(changed.find("break;"), changed.find("int c = 3;")) << changed;
}

TEST_F(EditCommands, APlaceThatCannotTakeTheConstructKeepsPickingUntilEscape) {
  s().click_statement();
  s().program().post_command(CMD_INSERT_CASE);
  s().program().idle();
  s().key(VK_RETURN);  // a case cannot follow a statement: a beep, and the mode goes on
  s().key(VK_ESCAPE);
  EXPECT_EQ(s().saved(), original());
  // The last command before the cancelled one is still the one Undo takes back.
  s().click_statement();
  s().command(CMD_DELETE);
  s().program().post_command(CMD_INSERT_IF);
  s().program().idle();
  s().command(CMD_QUIT_INSERT_MODE);
  s().command(CMD_UNDO);
  EXPECT_EQ(s().saved(), original());
}

TEST_F(EditCommands, RepeatStartsTheInsertAgainAfterItsDrop) {
  s().command(CMD_REPEAT);
  ASSERT_TRUE(s().program().menu_state(CMD_REPEAT) & MF_CHECKED);
  s().click_statement();
  s().program().post_command(CMD_INSERT_BREAK);
  s().program().idle();
  s().key(VK_RETURN);
  // The insert waits for a place again: Escape ends it, the first break stays.
  s().key(VK_ESCAPE);
  s().command(CMD_REPEAT);
  EXPECT_FALSE(s().program().menu_state(CMD_REPEAT) & MF_CHECKED);
  const std::string changed = s().saved();
  EXPECT_TRUE(contains(changed, "break;")) << changed;
  EXPECT_EQ(changed.find("break;"), changed.rfind("break;")) << changed;
  EXPECT_FALSE(s().enabled(CMD_UNDO)) << "Undo after the save";
  revert();
}

TEST_F(EditCommands, EveryEncloseCommandWrapsTheSelection) {
  struct Case {
    unsigned command;
    const char* text;
  };
  const Case cases[] = {
      {2461, "if"},   {2462, "else"}, {2481, "while"}, {2482, "do"},   {2483, "for"},
      {2487, "case"}, {2488, "default"}, {2494, "{"},  {2496, "("},    {2504, "Zentavir C"},
  };
  for (const Case& c : cases) {
    s().click_statement();
    EXPECT_TRUE(s().enabled(c.command)) << c.command;
    s().command(c.command);
    const std::string changed = expect_undo_and_redo(std::to_string(c.command).c_str(), [&] {
      s().click_statement();
      s().command(c.command);
    });
    EXPECT_TRUE(contains(changed, c.text)) << c.command << ":\n" << changed;
    EXPECT_LT(changed.find(c.text), changed.find("int a = 1;")) << c.command << ":\n" << changed;
  }
}

// Save is offered exactly while there is something to save: not after a save, again after
// an edit and after its Undo; Ctrl+S does nothing while Save is gray. After a save there is
// nothing to undo.
TEST_F(EditCommands, SaveIsOfferedOnlyWhileTheDocumentHasChanges) {
  s().saved();
  EXPECT_FALSE(s().enabled(CMD_SAVE)) << "nothing to save";
  s().click_statement();
  s().command(CMD_DUPLICATE);
  EXPECT_TRUE(s().enabled(CMD_SAVE)) << "after Duplicate";
  s().command(CMD_UNDO);
  EXPECT_TRUE(s().enabled(CMD_SAVE)) << "after Undo";
  s().key('S', {VK_CONTROL});
  EXPECT_FALSE(s().enabled(CMD_SAVE)) << "Ctrl+S saves while Save is offered";
  EXPECT_FALSE(s().enabled(CMD_UNDO)) << "Undo after Ctrl+S";
  EXPECT_EQ(s().saved(), original());
  s().key('S', {VK_CONTROL});  // gray: nothing happens
  EXPECT_FALSE(s().enabled(CMD_SAVE));

  s().click_statement();
  s().command(CMD_DUPLICATE);
  const std::string changed = s().saved();
  EXPECT_FALSE(s().enabled(CMD_SAVE)) << "after Save";
  EXPECT_FALSE(s().enabled(CMD_UNDO)) << "Undo after Save";
  EXPECT_NE(changed, original());
  revert();
}

TEST_F(EditCommands, DuplicateCopyMoveAndDeleteByMenuAndAccelerator) {
  const Way duplicate[] = {{"Duplicate", CMD_DUPLICATE, 0, {}}, {"Ctrl+L", 0, 'L', {VK_CONTROL}}};
  for (const Way& c : duplicate) {
    auto act = [&] {
      s().click_statement();
      run(c);
    };
    act();
    const std::string changed = expect_undo_and_redo(c.name, act);
    EXPECT_NE(changed.find("int a = 1;"), changed.rfind("int a = 1;")) << c.name << ":\n" << changed;
  }

  const Way copy[] = {{"Copy", CMD_COPY, 0, {}}, {"Ctrl+Y", 0, 'Y', {VK_CONTROL}}};
  for (const Way& c : copy) {
    auto act = [&] {
      s().click_statement();
      run(c);
      s().click_segment();  // the copy goes behind main
    };
    act();
    const std::string changed = expect_undo_and_redo(c.name, act);
    EXPECT_GT(changed.rfind("int a = 1;"), changed.find("int main()")) << c.name << ":\n" << changed;
    EXPECT_LT(changed.find("int a = 1;"), changed.find("int main()")) << c.name << ":\n" << changed;
  }

  const Way move[] = {{"Move", CMD_MOVE, 0, {}}, {"Ctrl+M", 0, 'M', {VK_CONTROL}}};
  for (const Way& c : move) {
    auto act = [&] {
      s().click_statement();
      run(c);
      s().click_segment();
    };
    act();
    EXPECT_EQ(gui::narrow(s().program().menu_text(CMD_UNDO)), "U&ndo Move\tAlt+Bksp") << c.name;
    const std::string changed = expect_undo_and_redo(c.name, act);
    EXPECT_EQ(changed.find("int a = 1;"), changed.rfind("int a = 1;")) << c.name << ":\n" << changed;
    EXPECT_GT(changed.find("int a = 1;"), changed.find("int main()")) << c.name << ":\n" << changed;
  }

  const Way del[] = {{"Delete", CMD_DELETE, 0, {}}, {"Del", 0, VK_DELETE, {}}};
  for (const Way& c : del) {
    auto act = [&] {
      s().click_segment();
      run(c);
    };
    act();
    const std::string changed = expect_undo_and_redo(c.name, act);
    EXPECT_FALSE(contains(changed, "int main()")) << c.name << ":\n" << changed;
  }
  // Undo by its own accelerator.
  s().click_segment();
  s().command(CMD_DELETE);
  s().key(VK_BACK, {VK_MENU});
  EXPECT_EQ(s().saved(), original());
}

TEST_F(EditCommands, ExtractRefinePushDownAndPullUp) {
  // The declarations start the body: Extract drops everything behind them.
  s().click_statement();
  ASSERT_TRUE(s().enabled(CMD_EXTRACT));
  s().command(CMD_EXTRACT);
  std::string changed = expect_undo_and_redo("Extract", [&] {
    s().click_statement();
    s().command(CMD_EXTRACT);
  });
  EXPECT_FALSE(contains(changed, "main")) << changed;
  EXPECT_TRUE(contains(changed, "int a = 1;")) << changed;

  const Way refine[] = {{"Refine", CMD_REFINE, 0, {}}, {"Ctrl+F", 0, 'F', {VK_CONTROL}}};
  for (const Way& c : refine) {
    auto act = [&] {
      s().click_statement();
      run(c);
    };
    act();
    // The window shows the new segment, titled by the statement.
    EXPECT_NE(gui::window_text(s().program().frame()).find(L"int a = 1;"), std::wstring::npos)
        << c.name << ": " << gui::narrow(gui::window_text(s().program().frame()));
    expect_undo_and_redo(c.name, act);
    EXPECT_NE(gui::window_text(s().program().frame()).find(L"[Top]"), std::wstring::npos)
        << c.name << ": " << gui::narrow(gui::window_text(s().program().frame()));
  }

  const Way push[] = {{"Push down", CMD_PUSH_DOWN, 0, {}}, {"Ctrl+D", 0, 'D', {VK_CONTROL}}};
  for (const Way& c : push) {
    auto act = [&] {
      s().click_statement();
      run(c);
    };
    act();
    changed = expect_undo_and_redo(c.name, act);
    EXPECT_TRUE(contains(changed, "int a = 1;")) << c.name << ":\n" << changed;
  }

  const Way pull[] = {{"Pull up", CMD_PULL_UP, 0, {}}, {"Ctrl+U", 0, 'U', {VK_CONTROL}}};
  for (const Way& c : pull) {
    s().click_segment();
    ASSERT_TRUE(s().enabled(CMD_PULL_UP)) << c.name;
    run(c);
    changed = expect_undo_and_redo(c.name, [&] {
      s().click_segment();
      run(c);
    });
    EXPECT_TRUE(contains(changed, "int main()")) << c.name << ":\n" << changed;
  }
}

TEST_F(EditCommands, SplitAtTheCaretAndJoinBack) {
  const Way split[] = {{"Split", CMD_SPLIT, 0, {}}, {"Ctrl+T", 0, 'T', {VK_CONTROL}}};
  const Way join[] = {{"Join", CMD_JOIN, 0, {}}, {"Ctrl+I", 0, 'I', {VK_CONTROL}}};
  for (int i = 0; i < 2; ++i) {
    // The caret at the start of the second line (clicked with nothing selected before).
    auto divide = [&] {
      s().click(0, -250);
      s().click_statement(1, -56);
      ASSERT_TRUE(s().enabled(CMD_SPLIT)) << split[i].name;
      run(split[i]);
    };
    divide();
    const std::string divided = expect_undo_and_redo(split[i].name, divide);
    // The second statement is selected; Shift+Up takes in the first, and Join unites them
    // into the fixture's statement again.
    auto unite = [&] {
      revert();
      divide();
      s().navigate(NAV_EXTEND_UP);
      ASSERT_TRUE(s().enabled(CMD_JOIN)) << join[i].name;
      run(join[i]);
    };
    unite();
    EXPECT_EQ(s().saved(), original()) << join[i].name;
    unite();
    s().command(CMD_UNDO);
    EXPECT_EQ(s().saved(), divided) << join[i].name << ": Undo";
    unite();
    s().command(CMD_UNDO);
    s().command(CMD_UNDO);
    EXPECT_EQ(s().saved(), original()) << join[i].name << ": Redo";
  }
}

TEST_F(EditCommands, CutCopyAndPasteThroughTheClipboard) {
  const Way copy[] = {{"Copy", CMD_CLIPBOARD_COPY, 0, {}}, {"Ctrl+Ins", 0, VK_INSERT, {VK_CONTROL}}};
  const Way paste[] = {{"Paste", CMD_PASTE, 0, {}}, {"Shift+Ins", 0, VK_INSERT, {VK_SHIFT}}};
  for (int i = 0; i < 2; ++i) {
    s().click_statement();
    run(copy[i]);
    EXPECT_EQ(s().saved(), original()) << copy[i].name << " changed the diagram";
    EXPECT_TRUE(s().enabled(CMD_PASTE)) << paste[i].name;
    auto paste_behind_main = [&] {
      s().click_segment();
      if (paste[i].command) s().program().post_command(paste[i].command);
      else s().key(paste[i].key, paste[i].modifiers);
      s().program().idle();
      s().key(VK_RETURN);  // behind main
    };
    paste_behind_main();
    const std::string changed = expect_undo_and_redo(paste[i].name, paste_behind_main);
    EXPECT_GT(changed.rfind("int a = 1;"), changed.find("int main()")) << paste[i].name << ":\n" << changed;
  }

  const Way cut[] = {{"Cut", CMD_CUT, 0, {}}, {"Shift+Del", 0, VK_DELETE, {VK_SHIFT}}};
  for (const Way& c : cut) {
    auto act = [&] {
      s().click_segment();
      run(c);
      s().program().idle();  // the Delete that Cut posts
    };
    act();
    const std::string changed = expect_undo_and_redo(c.name, act);
    EXPECT_FALSE(contains(changed, "int main()")) << c.name << ":\n" << changed;
    // What was cut comes back with Paste.
    s().click_statement();
    s().program().post_command(CMD_PASTE);
    s().program().idle();
    s().key(VK_RETURN);
    const std::string pasted = s().saved();
    EXPECT_NE(pasted.find("int main()"), pasted.rfind("int main()")) << c.name << ":\n" << pasted;
    revert();
  }
}

// A scripted sequence in a program of its own; the screenshot shows its result and Save
// writes the edited source.
TEST(EditSequence, AScriptedSequenceIsShownAndSaved) {
  EditSession s;
  ASSERT_TRUE(s.start());
  s.click_statement();
  s.command(2461);        // if-then around the declarations; the if is selected
  s.program().post_command(CMD_INSERT_WHILE);
  s.program().idle();
  s.key(VK_RETURN);       // a while behind the if
  s.program().post_command(CMD_INSERT_BREAK);
  s.program().idle();
  s.key(VK_RETURN);       // a break behind the while (the new selection)
  s.key('L', {VK_CONTROL});  // duplicated
  s.screenshot(L"edit_sequence");
  const std::string source = s.saved();
  EXPECT_LT(source.find("if"), source.find("int a = 1;")) << source;
  EXPECT_LT(source.find("int a = 1;"), source.find("while")) << source;
  EXPECT_LT(source.find("while"), source.find("break;")) << source;
  EXPECT_LT(source.rfind("break;"), source.find("int main()")) << source;
  EXPECT_NE(source.find("break;"), source.rfind("break;")) << source;
}

}  // namespace
}  // namespace zent
