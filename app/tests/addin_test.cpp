// The add-in's section of the settings file: entry parsing, the records it makes, and the
// hot keys and double clicks that find them.
#include "app/addin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "app/app_state.h"
#include "app/tests/frame_helpers_support.h"
#include "core/model/pool.h"
#include "core/platform/texts.h"

namespace zent {
namespace {

namespace fs = std::filesystem;

// The modifier words the parsers are to recognise, which is why "Win+F9" is refused below.
const AddInWords kWords{"Ctrl", "Shift", "Alt"};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// An AddInCmd value with the given fields between the menu text and the closing #.
std::string command(const std::string& menu, const std::string& id, const std::string& key,
                    const std::string& button, const std::string& prompt,
                    const std::string& help_file = "", const std::string& context = "") {
  // Adds no quotes of its own, so a case can leave them out on purpose. With only the menu text,
  // id and prompt given, the result is "Run",9501,,,"Prompt",,,# with two empty fields before the
  // prompt and two after it.
  return menu + "," + id + "," + key + "," + button + "," + prompt + "," + help_file + "," +
         context + ",#";
}

// The defaults describe an entry without a hot key: key 0 and no modifiers. Refused cases leave
// them alone, as the loop does not compare them.
struct CommandCase {
  const char* what;
  std::string value;
  bool ok;
  std::uint8_t virtual_key = 0;
  int ctrl = 0, shift = 0, alt = 0;
};

TEST(AddInCommandEntry, AcceptsTheFormAndRefusesEveryOtherField) {
  const std::string p = quoted("Prompt");
  // A refused row differs from an accepted one in a single respect, so a failure points to one
  // rule. Function keys have the codes 111 + n: F1 is 112, F9 is 120 and F24 is 135. Ids run from
  // 9501 to 9598, with both neighbours refused. The texts stop at 127 characters and the help file
  // at 259, each tested on both sides of the limit. 4294967296 is 2 to the power of 32, the first
  // value that no longer fits a 32-bit help context.
  const CommandCase cases[] = {
      {"plain entry", command(quoted("Run"), "9501", "", "", p), true},
      {"Ctrl+F9", command(quoted("Run"), "9501", quoted("Ctrl+F9"), "", p), true, 120, 1, 0, 0},
      {"words in any case", command(quoted("Run"), "9501", quoted("cTRL+shift+f1"), "", p), true,
       112, 1, 1, 0},
      {"all three and F24", command(quoted("Run"), "9501", quoted("Alt+Shift+Ctrl+F24"), "", p),
       true, 135, 1, 1, 1},
      {"bare F9", command(quoted("Run"), "9501", quoted("F9"), "", p), false},
      {"F25", command(quoted("Run"), "9501", quoted("Ctrl+F25"), "", p), false},
      {"F0", command(quoted("Run"), "9501", quoted("Ctrl+F0"), "", p), false},
      {"not a function key", command(quoted("Run"), "9501", quoted("Ctrl+X"), "", p), false},
      {"unknown modifier", command(quoted("Run"), "9501", quoted("Win+F9"), "", p), false},
      {"hot key not quoted", command(quoted("Run"), "9501", "Ctrl+F9", "", p), false},
      {"quoted empty hot key", command(quoted("Run"), "9501", quoted(""), "", p), false},
      {"id below the range", command(quoted("Run"), "9500", "", "", p), false},
      {"id above the range", command(quoted("Run"), "9599", "", "", p), false},
      {"last id", command(quoted("Run"), "9598", "", "", p), true},
      {"id not decimal", command(quoted("Run"), "95x1", "", "", p), false},
      {"id quoted", command(quoted("Run"), quoted("9501"), "", "", p), false},
      {"menu text not quoted", command("Run", "9501", "", "", p), false},
      {"prompt not quoted", command(quoted("Run"), "9501", "", "", "Prompt"), false},
      {"empty button text", command(quoted("Run"), "9501", "", quoted(""), p), false},
      {"bitmap id not a number", command(quoted("Run"), "9501", "", "12a", p), false},
      {"help context not a number", command(quoted("Run"), "9501", "", "", p, "", "x"), false},
      {"help context beyond 32 bits",
       command(quoted("Run"), "9501", "", "", p, "", "4294967296"), false},
      {"help file not quoted", command(quoted("Run"), "9501", "", "", p, "H.HLP"), false},
      {"no # last", quoted("Run") + ",9501,,," + p + ",,,", false},
      {"something after #", command(quoted("Run"), "9501", "", "", p) + ",", false},
      {"one field short", quoted("Run") + ",9501,,," + p + ",,#", false},
      {"quote inside a quoted field", command("\"Ru\"n\"", "9501", "", "", p), false},
      {"unclosed quote", command("\"Run", "9501", "", "", p), false},
      {"comma inside a quoted field", command(quoted("Run, then stop"), "9501", "", "", p), true},
      {"blanks around fields", " \"Run\" , 9501 ,, , " + p + " ,,, #", true},
      {"127-character menu text", command(quoted(std::string(127, 'm')), "9501", "", "", p), true},
      {"128-character menu text", command(quoted(std::string(128, 'm')), "9501", "", "", p), false},
      {"127-character prompt", command(quoted("Run"), "9501", "", "", quoted(std::string(127, 'p'))),
       true},
      {"128-character prompt",
       command(quoted("Run"), "9501", "", "", quoted(std::string(128, 'p'))), false},
      {"127-character button text",
       command(quoted("Run"), "9501", "", quoted(std::string(127, 'b')), p), true},
      {"128-character button text",
       command(quoted("Run"), "9501", "", quoted(std::string(128, 'b')), p), false},
      {"259-character help file",
       command(quoted("Run"), "9501", "", "", p, quoted(std::string(259, 'h'))), true},
      {"260-character help file",
       command(quoted("Run"), "9501", "", "", p, quoted(std::string(260, 'h'))), false},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.what);
    AddInCommand record;
    // Outside the accepted ids, so any write to the record by a refused entry shows.
    record.id = 1;
    EXPECT_EQ(parse_addin_command(c.value, kWords, &record), c.ok) << c.value;
    if (!c.ok) {
      EXPECT_EQ(record.id, 1) << "a refused entry leaves the record alone";
      continue;
    }
    EXPECT_EQ(record.virtual_key, c.virtual_key);
    EXPECT_EQ(record.key_ctrl, c.ctrl);
    EXPECT_EQ(record.key_shift, c.shift);
    EXPECT_EQ(record.key_alt, c.alt);
  }
}

TEST(AddInCommandEntry, KeepsEveryFieldWithTabsInTheMenuText) {
  AddInCommand record;
  // The menu text holds a backslash and a t, two characters that the parser turns into one tab.
  // The entry also fills the help file and context, which the table above leaves empty in its
  // accepted plain entries.
  ASSERT_TRUE(parse_addin_command(
      command(quoted("&Check\\tCtrl+F9"), "9501", quoted("Ctrl+F9"), "", quoted("Checks the file"),
              quoted("C:\\TOOLS\\CHECK.HLP"), "77"),
      kWords, &record));
  EXPECT_EQ(record.id, 9501);
  EXPECT_STREQ(record.menu_text, "&Check\tCtrl+F9");
  EXPECT_STREQ(record.prompt, "Checks the file");
  EXPECT_STREQ(record.help_file, "C:\\TOOLS\\CHECK.HLP");  // backslashes elsewhere stay
  EXPECT_EQ(record.help_context, 77u);
  EXPECT_FALSE(record.has_image || record.has_button_text || record.has_mouse_modifiers());

  // The tab shortens the text: 127 characters after the change fit.
  ASSERT_TRUE(parse_addin_command(
      command(quoted(std::string(126, 'm') + "\\t"), "9501", "", "", quoted("p")), kWords, &record));
  // The entry has 126 + 2 = 128 characters between the quotes, a length the table above refuses.
  // It passes here because the limit applies after the two characters have become one tab.
  EXPECT_EQ(std::strlen(record.menu_text), 127u);

  // The quotes decide what the button field means: a bare 42 is an image id, while "42" in quotes
  // is the button's text.
  ASSERT_TRUE(parse_addin_command(command(quoted("Run"), "9502", "", "42", quoted("p")), kWords,
                                  &record));
  EXPECT_TRUE(record.has_image);
  EXPECT_EQ(record.image_id, 42);
  EXPECT_FALSE(record.has_button_text);

  ASSERT_TRUE(parse_addin_command(command(quoted("Run"), "9502", "", quoted("42"), quoted("p")),
                                  kWords, &record));
  // The record still had its image from the entry before, so this also shows that parsing replaces
  // the old fields instead of adding to them.
  EXPECT_FALSE(record.has_image);
  EXPECT_TRUE(record.has_button_text);
  EXPECT_STREQ(record.button_text, "42");
}

// The words may be separated by a blank, a plus sign or nothing, in any case and order. A repeated
// word counts once, so "Ctrl Ctrl" has too few. The two rows without # differ in whether a last
// comma is there, and neither passes.
TEST(AddInMouseEntry, NeedsTwoModifierWordsAndTheClosingMark) {
  struct Case {
    std::string value;
    bool ok;
    int ctrl, shift, alt;
  } const cases[] = {
      {"9502,\"Ctrl Shift\",#", true, 1, 1, 0},
      {"9502,alt+CTRL,#", true, 1, 0, 1},
      {"9502,CtrlShiftAlt,#", true, 1, 1, 1},
      {"9502,Ctrl,#", false, 0, 0, 0},
      {"9502,\"Ctrl Ctrl\",#", false, 0, 0, 0},
      {"9502,\"Ctrl Shift\"", false, 0, 0, 0},
      {"9502,\"Ctrl Shift\",", false, 0, 0, 0},
      {"9599,\"Ctrl Shift\",#", false, 0, 0, 0},
      {"x,\"Ctrl Shift\",#", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The 7s are neither 0 nor 1, so a modifier that the parser fails to write can't pass for a
    // result.
    std::uint16_t id = 0, ctrl = 7, shift = 7, alt = 7;
    ASSERT_EQ(parse_mouse_command(c.value, kWords, &id, &ctrl, &shift, &alt), c.ok);
    // The outputs of a refused entry are not looked at, and the numbers in those rows are only
    // fillers.
    if (!c.ok) continue;
    EXPECT_EQ(id, 9502);
    EXPECT_EQ(ctrl, c.ctrl);
    EXPECT_EQ(shift, c.shift);
    EXPECT_EQ(alt, c.alt);
  }
}

TEST(AddInMenuEntry, TakesTwoQuotedTextsAndCutsTheHelpText) {
  std::string title, help;
  // The three refusals are a missing closing mark, a title without quotes and one field too many.
  EXPECT_FALSE(parse_addin_menu("\"Tools\",\"Help\"", &title, &help));
  EXPECT_FALSE(parse_addin_menu("Tools,\"Help\",#", &title, &help));
  EXPECT_FALSE(parse_addin_menu("\"Tools\",\"Help\",\"x\",#", &title, &help));
  ASSERT_TRUE(parse_addin_menu("\"&Tools\",\"Commands of the tools\",#", &title, &help));
  EXPECT_EQ(title, "&Tools");
  EXPECT_EQ(help, "Commands of the tools");
  // The help text is shown as a status prompt of at most 127 characters.
  ASSERT_TRUE(parse_addin_menu("\"T\",\"" + std::string(200, 'h') + "\",#", &title, &help));
  // A help text that is too long is cut from 200 to 127 characters and still accepted, whereas a
  // command's prompt of 128 characters gets its entry refused.
  EXPECT_EQ(help, std::string(127, 'h'));
}

// A settings file of its own for each case and an attached add-in.
class AddInSection : public ::testing::Test {
 protected:
  // The table and the connection pointer are global. Each test therefore begins with an empty
  // table and its own attached connection, and the pointer found before is kept for TearDown.
  void SetUp() override {
    std::random_device rd;
    std::ostringstream name;
    // A random number and part of the clock keep runs at the same time out of each other's
    // folders. The blank in the name puts one into the settings path too.
    name << "zent add-in " << std::hex << rd() << "-"
         << (std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFF);
    dir_ = fs::temp_directory_path() / name.str();
    fs::create_directories(dir_);
    file_ = (dir_ / "ZENT-CPP.INI").string();
    saved_connection_ = addin_connection;
    connection_.attached = 1;
    addin_connection = &connection_;
    reset_addin_table();
  }
  void TearDown() override {
    reset_addin_table();
    // The global pointer leads to a member of this fixture, so it must be put back before the
    // fixture is destroyed.
    addin_connection = saved_connection_;
    std::error_code ec;
    // With the error code a folder that can't be removed raises no exception and does not fail the
    // test.
    fs::remove_all(dir_, ec);
  }
  void write(const std::string& content) {
    // Binary mode keeps the \r\n of the texts as written; in text mode Windows would turn each
    // into \r\r\n. The stream closes at the end of this method, so the content is in the file
    // before read() opens it.
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out << content;
  }
  AddInSectionRead read() { return read_addin_section(file_.c_str(), kWords); }

  fs::path dir_;
  std::string file_;
  AddInConnection connection_;
  AddInConnection* saved_connection_ = nullptr;
};

// Each entry stands for one rule. AddInCmd2 and AddInCmd3 share the id 9502, AddInCmd4 has a hot
// key without a modifier, and number 6 is left out so that AddInCmd7 is not reached. Of the mouse
// entries, 1 and 2 compete for 9502, 3 names an id without a menu entry, 4 has only one modifier
// and 5 lacks the closing mark.
const char kSection[] =
    "[AddIn]\r\n"
    "SpecialLines=Marked by the checker\r\n"
    "AddInMenu=\"&Checker\",\"Commands of the checker\",#\r\n"
    "AddInCmd1=\"&Check\\tCtrl+F9\",9501,\"Ctrl+F9\",,\"Checks the file\",,,#\r\n"
    "AddInCmd2=\"&First\",9502,\"Shift+F9\",7,\"First\",,,#\r\n"
    "AddInCmd3=\"&Second\",9502,\"Alt+F9\",,\"Second\",,,#\r\n"
    "AddInCmd4=\"&Broken\",9503,\"F9\",,\"Broken\",,,#\r\n"
    "AddInCmd5=\"&Run\",9504,\"Ctrl+Shift+F9\",,\"Runs\",,,#\r\n"
    "AddInCmd7=\"&Never\",9505,,,\"After the gap\",,,#\r\n"
    "MouseCmd1=9502,\"Ctrl+Shift\",#\r\n"
    "MouseCmd2=9502,\"Alt+Shift\",#\r\n"
    "MouseCmd3=9510,\"Ctrl+Alt\",#\r\n"
    "MouseCmd4=9501,\"Ctrl\",#\r\n"
    "MouseCmd5=9504,\"Shift Alt\"\r\n";

TEST_F(AddInSection, MakesOneRecordPerIdAndAddsMouseCommands) {
  write(kSection);
  const AddInSectionRead result = read();
  ASSERT_TRUE(result.ok);
  ASSERT_TRUE(result.has_menu);
  EXPECT_EQ(result.title, "&Checker");
  EXPECT_EQ(addin_table().popup_help_text, "Commands of the checker");
  EXPECT_EQ(addin_table().special_lines_label, "Marked by the checker");

  // Menu items for 9501, the first 9502 and 9504; the broken entry and the one after the
  // gap in the numbers are not there.
  ASSERT_EQ(result.menu_commands.size(), 3u);
  // The menu commands are pointers to records and follow the order of the entries in the file.
  EXPECT_STREQ(result.menu_commands[0]->menu_text, "&Check\tCtrl+F9");
  EXPECT_STREQ(result.menu_commands[1]->menu_text, "&First");
  EXPECT_EQ(result.menu_commands[1]->image_id, 7);
  EXPECT_EQ(result.menu_commands[2]->id, 9504);
  EXPECT_EQ(find_addin_command(9503), nullptr);
  EXPECT_EQ(find_addin_command(9505), nullptr);

  // The first MouseCmd for 9502 counts; the mouse-only record has no menu text.
  const AddInCommand* first = find_addin_command(9502);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->key_shift, 1);
  // Alt+F9 stands in the second entry for 9502, which is dropped whole and not merged into the
  // first.
  EXPECT_EQ(first->key_alt, 0);
  EXPECT_TRUE(first->mouse_ctrl && first->mouse_shift && !first->mouse_alt);
  const AddInCommand* mouse_only = find_addin_command(9510);
  ASSERT_NE(mouse_only, nullptr);
  EXPECT_STREQ(mouse_only->menu_text, "");
  EXPECT_EQ(mouse_only->virtual_key, 0);
  // The mouse entries for 9501 and 9504 are both refused, and the records made from their menu
  // entries stay without mouse modifiers.
  EXPECT_FALSE(find_addin_command(9501)->has_mouse_modifiers());
  EXPECT_FALSE(find_addin_command(9504)->has_mouse_modifiers());
  // The four are 9501, 9502, 9504 and the mouse-only 9510.
  EXPECT_EQ(addin_table().commands.size(), 4u);

  // Reading again adds nothing: every id already has its record.
  EXPECT_TRUE(read().menu_commands.empty());
  EXPECT_EQ(addin_table().commands.size(), 4u);
}

TEST_F(AddInSection, DefaultsWithoutTheOptionalKeys) {
  // The menu entry lacks its closing #, so it is treated as if there were none: the read still
  // succeeds, and the help text and the label get their defaults.
  write("[AddIn]\r\nAddInMenu=\"&Checker\",\"no closing mark\"\r\n");
  const AddInSectionRead result = read();
  EXPECT_TRUE(result.ok);
  EXPECT_FALSE(result.has_menu);
  EXPECT_EQ(addin_table().popup_help_text, text(IDS_PROMPT_ADDIN_POPUP));
  EXPECT_EQ(addin_table().special_lines_label, "Special lines");
  EXPECT_TRUE(addin_table().commands.empty());
}

TEST_F(AddInSection, FindsCommandsByExactModifiers) {
  write(kSection);
  ASSERT_TRUE(read().ok);
  const unsigned F9 = 120, F10 = 121;
  // The flags stand in the order of the lookup's parameters, shift first, whereas CommandCase has
  // ctrl first. An id of 0 means that no command takes the key. Ctrl+F9 and Ctrl+Shift+F9 are
  // different commands, so a lookup that ignored an extra modifier would find the wrong one.
  // Alt+F9 finds nothing because only the dropped second 9502 entry names it.
  struct Key {
    unsigned vk;
    bool shift, ctrl, alt;
    std::uint16_t id;
  } const keys[] = {
      {F9, false, true, false, 9501},  {F9, true, true, false, 9504},
      {F9, true, false, false, 9502},  {F9, false, false, false, 0},
      {F9, false, false, true, 0},     {F9, false, true, true, 0},
      {F10, false, true, false, 0},    {0x41, false, true, false, 0},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(testing::Message() << k.vk << " shift " << k.shift << " ctrl " << k.ctrl << " alt " << k.alt);
    EXPECT_EQ(addin_command_for_key(k.vk, k.shift, k.ctrl, k.alt), k.id);
  }

  // Ctrl+Shift finds 9502 and Ctrl+Alt finds 9510, but all three together find neither, so an
  // extra modifier rules a command out here as well. The last row has the right modifiers without
  // a left double click.
  struct Click {
    bool left_double;
    bool shift, ctrl, alt;
    std::uint16_t id;
  } const clicks[] = {
      {true, true, true, false, 9502},  {true, false, true, true, 9510},
      {true, false, true, false, 0},    {true, false, false, false, 0},
      {true, true, true, true, 0},      {false, true, true, false, 0},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(testing::Message() << "double " << c.left_double << " shift " << c.shift << " ctrl " << c.ctrl << " alt " << c.alt);
    EXPECT_EQ(addin_command_for_double_click(c.left_double, c.shift, c.ctrl, c.alt), c.id);
  }

  // Detached: the keys and clicks pass; the records stay.
  connection_.attached = 0;
  EXPECT_FALSE(addin_attached());
  // The same key and click found 9501 and 9502 while attached, so only the connection makes the
  // difference.
  EXPECT_EQ(addin_command_for_key(F9, false, true, false), 0);
  EXPECT_EQ(addin_command_for_double_click(true, true, true, false), 0);
  EXPECT_NE(find_addin_command(9501), nullptr);
  // The ids just outside the range on either side give null.
  EXPECT_EQ(find_addin_command(9500), nullptr);
  EXPECT_EQ(find_addin_command(9599), nullptr);
}

TEST_F(AddInSection, OutOfMemoryStopsReadingWithItsMessage) {
  write(kSection);
  // Must exist before the read, so that the message box is collected here for the checks below.
  CapturedBoxes boxes;
  pool_fail_after(1);  // the first record gets its memory, the second does not
  const AddInSectionRead result = read();
  // Turned off right after the read and before any check, because a failing ASSERT leaves the test
  // at once and later tests would then run short of memory.
  pool_fail_after(-1);
  EXPECT_FALSE(result.ok);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Out of memory.");
  // The record made before the failure stays in the table.
  ASSERT_EQ(addin_table().commands.size(), 1u);
  EXPECT_EQ(addin_table().commands[0]->id, 9501);
  EXPECT_EQ(find_addin_command(9510), nullptr) << "the mouse commands were not read";
  EXPECT_FALSE(out_of_memory()) << "the program goes on with memory again";
}

TEST_F(AddInSection, NumberedKeysNeedRoomForTheirName) {
  // Both keys are in the file, so a missing result can only come from the length of the name: 243
  // characters and the digit make 244 and fit, 244 and the digit make 245 and do not.
  write("[AddIn]\r\n" + std::string(243, 'k') + "7=fits\r\n" + std::string(244, 'k') +
        "7=too long\r\n");
  char buffer[64] = "old";
  EXPECT_EQ(read_numbered_profile_string("AddIn", std::string(243, 'k').c_str(), 7, "", file_.c_str(),
                                         buffer, sizeof buffer),
            4u);
  EXPECT_STREQ(buffer, "fits");
  // A name that is too long gives an empty string and 0, not the default, and the earlier "fits"
  // is wiped from the buffer.
  EXPECT_EQ(read_numbered_profile_string("AddIn", std::string(244, 'k').c_str(), 7, "dflt",
                                         file_.c_str(), buffer, sizeof buffer),
            0u);
  EXPECT_STREQ(buffer, "");
  // A key that is merely absent gives the default, and its length of 4 is returned.
  EXPECT_EQ(read_numbered_profile_string("AddIn", "Missing", 1, "dflt", file_.c_str(), buffer,
                                         sizeof buffer),
            4u);
  EXPECT_STREQ(buffer, "dflt");
  // Cut to the buffer.
  EXPECT_EQ(read_numbered_profile_string("AddIn", std::string(243, 'k').c_str(), 7, "",
                                         file_.c_str(), buffer, 3),
            2u);
  // A buffer of 3 holds two characters and the NUL, and the result counts the 2 characters stored,
  // not the 4 in the file.
  EXPECT_STREQ(buffer, "fi");
}

}  // namespace
}  // namespace zent
