// Editing in the real program: every insert, enclose and edit command through its menu
// item and its accelerator, the place picked with Enter/Shift+Enter or the mouse, Undo and
// Redo of each, compared by what Save writes, and a screenshot after a scripted sequence.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    return program_.start(L"\"-i=" + ini + L"\" \"" + dir_.at(L"EDIT.CPP") + L"\"", dir_.path());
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

 private:
  TempFolder dir_{L"zent-edit-"};
  Program program_;
};

// One program for the suite; each test starts and ends at the fixture's source (it undoes
// what it did), so that they run in any order and repeated.
class EditCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new EditSession;
    if (session_->start()) original_ = new std::string(session_->saved());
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
    s().click(0, -250);  // nothing selected: empty space above the diagram
  }
  void TearDown() override {
    if (!original_ || !s().program().running()) return;
    // Whatever a failed case left behind: no insertion mode and the original source.
    s().command(CMD_QUIT_INSERT_MODE);
    EXPECT_EQ(s().saved(), *original_) << "a case left the document changed";
  }

  EditSession& s() { return *session_; }
  const std::string& original() { return *original_; }

  // The command changed what Save writes; Undo gives the original back, a second Undo
  // (Redo) the change again, and a third Undo the original. Returns the changed source.
  std::string expect_undo_and_redo(const char* what) {
    const std::string changed = s().saved();
    EXPECT_NE(changed, original()) << what << " changed nothing";
    EXPECT_TRUE(s().enabled(CMD_UNDO)) << what;
    s().command(CMD_UNDO);
    EXPECT_EQ(s().saved(), original()) << what << ": Undo";
    s().command(CMD_UNDO);
    EXPECT_EQ(s().saved(), changed) << what << ": Redo";
    s().command(CMD_UNDO);
    EXPECT_EQ(s().saved(), original()) << what << ": Undo after Redo";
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
};

EditSession* EditCommands::session_ = nullptr;
std::string* EditCommands::original_ = nullptr;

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
    const std::string changed = expect_undo_and_redo(std::to_string(c.command).c_str());
    EXPECT_TRUE(contains(changed, c.text)) << c.command << ":\n" << changed;
    // Behind the declarations, in front of main.
    EXPECT_LT(changed.find("int c = 3;"), changed.rfind(c.text)) << c.command << ":\n" << changed;
  }
}

TEST_F(EditCommands, ShiftEnterAndTheRightButtonInsertInFrontOfThePlace) {
  s().click_statement();
  s().program().post_command(CMD_INSERT_BREAK);
  s().program().idle();
  s().key(VK_RETURN, {VK_SHIFT});
  std::string changed = expect_undo_and_redo("Shift+Enter");
  EXPECT_LT(changed.find("break;"), changed.find("int a = 1;")) << changed;

  // The mouse picks main's segment: the left button puts the construct behind it, the
  // right button in front of it.
  s().click_statement();
  s().program().post_command(CMD_INSERT_BREAK);
  s().program().idle();
  s().click_segment();
  changed = expect_undo_and_redo("left button");
  EXPECT_GT(changed.find("break;"), changed.find("int main()")) << changed;

  s().click_statement();
  s().program().post_command(CMD_INSERT_BREAK);
  s().program().idle();
  s().click_segment(true);
  changed = expect_undo_and_redo("right button");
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
  s().command(CMD_UNDO);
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
    const std::string changed = expect_undo_and_redo(std::to_string(c.command).c_str());
    EXPECT_TRUE(contains(changed, c.text)) << c.command << ":\n" << changed;
    EXPECT_LT(changed.find(c.text), changed.find("int a = 1;")) << c.command << ":\n" << changed;
  }
}

// Save is offered exactly while there is something to save: not after a save, again after
// an edit and after its Undo; Ctrl+S does nothing while Save is gray.
TEST_F(EditCommands, SaveIsOfferedOnlyWhileTheDocumentHasChanges) {
  s().saved();
  EXPECT_FALSE(s().enabled(CMD_SAVE)) << "nothing to save";
  s().click_statement();
  s().command(CMD_DUPLICATE);
  EXPECT_TRUE(s().enabled(CMD_SAVE)) << "after Duplicate";
  const std::string changed = s().saved();
  EXPECT_FALSE(s().enabled(CMD_SAVE)) << "after Save";
  s().command(CMD_UNDO);
  EXPECT_TRUE(s().enabled(CMD_SAVE)) << "after Undo";
  s().key('S', {VK_CONTROL});
  EXPECT_FALSE(s().enabled(CMD_SAVE)) << "Ctrl+S saves while Save is offered";
  EXPECT_EQ(s().saved(), original());
  s().key('S', {VK_CONTROL});  // gray: nothing happens
  EXPECT_FALSE(s().enabled(CMD_SAVE));
  EXPECT_NE(changed, original());
}

TEST_F(EditCommands, DuplicateCopyMoveAndDeleteByMenuAndAccelerator) {
  const Way duplicate[] = {{"Duplicate", CMD_DUPLICATE, 0, {}}, {"Ctrl+L", 0, 'L', {VK_CONTROL}}};
  for (const Way& c : duplicate) {
    s().click_statement();
    run(c);
    const std::string changed = expect_undo_and_redo(c.name);
    EXPECT_NE(changed.find("int a = 1;"), changed.rfind("int a = 1;")) << c.name << ":\n" << changed;
  }

  const Way copy[] = {{"Copy", CMD_COPY, 0, {}}, {"Ctrl+Y", 0, 'Y', {VK_CONTROL}}};
  for (const Way& c : copy) {
    s().click_statement();
    run(c);
    s().click_segment();  // the copy goes behind main
    const std::string changed = expect_undo_and_redo(c.name);
    EXPECT_GT(changed.rfind("int a = 1;"), changed.find("int main()")) << c.name << ":\n" << changed;
    EXPECT_LT(changed.find("int a = 1;"), changed.find("int main()")) << c.name << ":\n" << changed;
  }

  const Way move[] = {{"Move", CMD_MOVE, 0, {}}, {"Ctrl+M", 0, 'M', {VK_CONTROL}}};
  for (const Way& c : move) {
    s().click_statement();
    run(c);
    s().click_segment();
    EXPECT_EQ(gui::narrow(s().program().menu_text(CMD_UNDO)), "U&ndo Move\tAlt+Bksp") << c.name;
    const std::string changed = expect_undo_and_redo(c.name);
    EXPECT_EQ(changed.find("int a = 1;"), changed.rfind("int a = 1;")) << c.name << ":\n" << changed;
    EXPECT_GT(changed.find("int a = 1;"), changed.find("int main()")) << c.name << ":\n" << changed;
  }

  const Way del[] = {{"Delete", CMD_DELETE, 0, {}}, {"Del", 0, VK_DELETE, {}}};
  for (const Way& c : del) {
    s().click_segment();
    run(c);
    const std::string changed = expect_undo_and_redo(c.name);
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
  std::string changed = expect_undo_and_redo("Extract");
  EXPECT_FALSE(contains(changed, "main")) << changed;
  EXPECT_TRUE(contains(changed, "int a = 1;")) << changed;

  const Way refine[] = {{"Refine", CMD_REFINE, 0, {}}, {"Ctrl+F", 0, 'F', {VK_CONTROL}}};
  for (const Way& c : refine) {
    s().click_statement();
    run(c);
    // The window shows the new segment, titled by the statement.
    EXPECT_NE(gui::window_text(s().program().frame()).find(L"int a = 1;"), std::wstring::npos)
        << c.name << ": " << gui::narrow(gui::window_text(s().program().frame()));
    expect_undo_and_redo(c.name);
    EXPECT_NE(gui::window_text(s().program().frame()).find(L"[Top]"), std::wstring::npos)
        << c.name << ": " << gui::narrow(gui::window_text(s().program().frame()));
  }

  const Way push[] = {{"Push down", CMD_PUSH_DOWN, 0, {}}, {"Ctrl+D", 0, 'D', {VK_CONTROL}}};
  for (const Way& c : push) {
    s().click_statement();
    run(c);
    changed = expect_undo_and_redo(c.name);
    EXPECT_TRUE(contains(changed, "int a = 1;")) << c.name << ":\n" << changed;
  }

  const Way pull[] = {{"Pull up", CMD_PULL_UP, 0, {}}, {"Ctrl+U", 0, 'U', {VK_CONTROL}}};
  for (const Way& c : pull) {
    s().click_segment();
    ASSERT_TRUE(s().enabled(CMD_PULL_UP)) << c.name;
    run(c);
    changed = expect_undo_and_redo(c.name);
    EXPECT_TRUE(contains(changed, "int main()")) << c.name << ":\n" << changed;
  }
}

TEST_F(EditCommands, SplitAtTheCaretAndJoinBack) {
  const Way split[] = {{"Split", CMD_SPLIT, 0, {}}, {"Ctrl+T", 0, 'T', {VK_CONTROL}}};
  const Way join[] = {{"Join", CMD_JOIN, 0, {}}, {"Ctrl+I", 0, 'I', {VK_CONTROL}}};
  for (int i = 0; i < 2; ++i) {
    // The caret at the start of the second line (clicked with nothing selected before).
    s().click(0, -250);
    s().click_statement(1, -56);
    ASSERT_TRUE(s().enabled(CMD_SPLIT)) << split[i].name;
    run(split[i]);
    const std::string divided = expect_undo_and_redo(split[i].name);
    s().command(CMD_UNDO);  // the split once more (Redo)
    ASSERT_EQ(s().saved(), divided);
    // The second statement is selected; Shift+Up takes in the first, and Join unites them
    // into the fixture's statement again.
    s().navigate(NAV_EXTEND_UP);
    ASSERT_TRUE(s().enabled(CMD_JOIN)) << join[i].name;
    run(join[i]);
    EXPECT_EQ(s().saved(), original()) << join[i].name;
    s().command(CMD_UNDO);
    EXPECT_EQ(s().saved(), divided) << join[i].name << ": Undo";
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
    s().click_segment();
    if (paste[i].command) s().program().post_command(paste[i].command);
    else s().key(paste[i].key, paste[i].modifiers);
    s().program().idle();
    s().key(VK_RETURN);  // behind main
    const std::string changed = expect_undo_and_redo(paste[i].name);
    EXPECT_GT(changed.rfind("int a = 1;"), changed.find("int main()")) << paste[i].name << ":\n" << changed;
  }

  const Way cut[] = {{"Cut", CMD_CUT, 0, {}}, {"Shift+Del", 0, VK_DELETE, {VK_SHIFT}}};
  for (const Way& c : cut) {
    s().click_segment();
    run(c);
    s().program().idle();  // the Delete that Cut posts
    const std::string changed = expect_undo_and_redo(c.name);
    EXPECT_FALSE(contains(changed, "int main()")) << c.name << ":\n" << changed;
    // What was cut comes back with Paste.
    s().click_statement();
    s().program().post_command(CMD_PASTE);
    s().program().idle();
    s().key(VK_RETURN);
    const std::string pasted = s().saved();
    EXPECT_NE(pasted.find("int main()"), pasted.rfind("int main()")) << c.name << ":\n" << pasted;
    s().command(CMD_UNDO);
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
