// Loading and saving the settings through a real settings file (the system's profile
// functions under Wine, the native INI implementation otherwise).
#include "core/settings/settings.h"

#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/tests/profile_support.h"
#include "core/platform/texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace zent {
namespace {

using testing_support::TempSettingsDir;

// The hooks below capture nothing, so what they record and what they answer lives in these
// globals. The log keeps the order of the calls, which the load and save tests compare as a whole
// list or by its last entry.
std::vector<std::string> g_calls;
// Command numbers in the order they were posted. The tool window tests clear it between steps,
// since a leftover entry would look like a second reopening.
std::vector<unsigned> g_posted;
// What the program list and add-in hooks answer. A test sets one to 0 to make that step of the
// load fail; SetUp puts both back to 1.
int g_program_list_result = 1;
int g_addin_result = 1;
// The screen size reported to the code under test. The moved rectangles expected in
// ToolWindowKeysReopenOnTheScreen are worked out from 640 by 480, so changing it means recomputing
// them.
int g_screen_width = 640;
int g_screen_height = 480;
// Indexed by ToolWindow. It decides whether a save writes a window's rectangle or a plain "no".
bool g_tool_open[TOOL_WINDOW_COUNT];

// Builds a full set of hooks that log their call or answer from the globals above. Hooks that
// return a value must return success by default, or load_settings stops early and
// save_settings_keys reports failure.
SettingsHooks recording_hooks() {
  SettingsHooks h;
  h.repeat_loaded = [](void*, int on) { g_calls.push_back(on ? "repeat on" : "repeat off"); };
  h.load_colours = [](const char*) { g_calls.push_back("colours"); };
  h.load_fonts = [](const char*) { g_calls.push_back("fonts"); };
  // Both numbers go into the log entry, so a load with default settings leaves "toolbar 1 1".
  h.toolbar_loaded = [](void*, unsigned show, int shown) {
    g_calls.push_back("toolbar " + std::to_string(show) + " " + std::to_string(shown));
  };
  h.load_transfer_options = [](void*, const char* section, const char*) {
    g_calls.push_back(std::string("transfer ") + section);
  };
  h.load_program_list = [](void*, const char*) {
    g_calls.push_back("programs");
    return g_program_list_result;
  };
  h.load_addin_menu = [](void*, const char*) {
    g_calls.push_back("addins");
    return g_addin_result;
  };
  h.save_colours = [](const char*) {
    g_calls.push_back("save colours");
    return 1;
  };
  h.save_program_list = [](const char*) {
    g_calls.push_back("save programs");
    return 1;
  };
  // The rectangle is derived from the window's index, so a saved value shows which window it came
  // from: index 1 gives 10,20,110,220, the text expected under Levellist in the round trip test.
  // It is filled in for a closed window too, where the result 0 has to keep it out of the file.
  h.tool_window_open = [](ToolWindow which, WindowRect* r) {
    r->left = 10 * which;
    r->top = 20;
    r->right = 10 * which + 100;
    r->bottom = 220;
    return g_tool_open[which] ? 1 : 0;
  };
  h.post_frame_command = [](unsigned command) { g_posted.push_back(command); };
  // The parameter h hides the SettingsHooks h outside; inside this lambda it is the height.
  h.screen_size = [](int* w, int* h) {
    *w = g_screen_width;
    *h = g_screen_height;
    return 1;
  };
  return h;
}

// Gives each test its own directory, paths and editor settings, and points the program's globals
// at them. The settings themselves are process-wide objects, so they are reset both before and
// after a test to keep one test's values out of the next.
class SettingsTest : public ::testing::Test {
 protected:
  // The path and editor blocks are initialised before the globals point at them, and the hooks are
  // installed after the log is cleared. The tests rely on starting with default settings, an empty
  // log and hooks that succeed.
  void SetUp() override {
#if !defined(_WIN32)
    // The native profile functions keep a directory as process state. It is aimed at the temporary
    // one here and put back to "." in TearDown.
    set_profile_directory(dir.dir());
#endif
    settings = Settings{};
    print_settings = PrintSettings{};
    init_file_paths(&paths);
    std::memset(&editors, 0, sizeof editors);
    file_paths = &paths;
    editor_settings = &editors;
    g_calls.clear();
    g_posted.clear();
    g_program_list_result = 1;
    g_addin_result = 1;
    g_screen_width = 640;
    g_screen_height = 480;
    for (bool& b : g_tool_open) b = false;
    set_settings_hooks(recording_hooks());
    // use_file overwrites the global file name, so the whole buffer is kept for TearDown. Both
    // copies take 260 bytes, the size of saved_name, so settings_file_name must not be smaller
    // than that.
    std::memcpy(saved_name, settings_file_name, sizeof saved_name);
  }
  void TearDown() override {
    // The two globals point into this fixture object, which is destroyed after the test. They are
    // cleared so that later code finds null instead of a dangling pointer.
    file_paths = nullptr;
    editor_settings = nullptr;
    set_settings_hooks(SettingsHooks{});
    settings = Settings{};
    print_settings = PrintSettings{};
    std::memcpy(settings_file_name, saved_name, sizeof saved_name);
#if !defined(_WIN32)
    set_profile_directory(".");
#endif
  }

  // A new settings file with this content becomes the program's settings file.
  void use_file(const std::string& content) {
    // A path is drawn for each call, so the rows of a table do not see keys written by an earlier
    // row.
    file = dir.fresh_path();
    dir.write(file, content);
    // Strictly less leaves room for the terminating null that strcpy adds. A failed ASSERT here
    // returns from use_file alone; the calling test goes on with the previous file name.
    ASSERT_LT(file.size(), sizeof settings_file_name);
    std::strcpy(settings_file_name, file.c_str());
  }

  // A fresh start: everything in memory as before loading, then the load.
  int reload() {
    // Without this reset a key that the load fails to read would keep the value of the previous
    // row and could pass unnoticed. The call log is not cleared here, so tests that compare it
    // clear it themselves.
    settings = Settings{};
    print_settings = PrintSettings{};
    init_file_paths(&paths);
    std::memset(&editors, 0, sizeof editors);
    return load_settings(nullptr, 1);
  }

  // Reads a key back through the profile functions, not through the settings code, so it shows
  // what was really stored. The default text tells a missing key from one with an empty value.
  // Quotes around a value are stripped on this way, so a test of the quotes has to read the raw
  // file.
  std::string value_of(const char* key) {
    char buf[600];
    profile_get_string("Settings", key, "(missing)", buf, sizeof buf, settings_file_name);
    return buf;
  }

  TempSettingsDir dir;
  std::string file;
  FilePaths paths;
  EditorSettings editors;
  char saved_name[260];
};

std::string current_dir() {
  // Starts as an empty text, so the function still returns a terminated string if the call writes
  // nothing.
  char buf[260] = "";
  get_current_dir(buf, sizeof buf);
  return buf;
}

TEST_F(SettingsTest, DirectoryKeysSplitIntoDirectoryAndPattern) {
  // A missing FilePath or ExportPath takes over the save directory but not the save pattern:
  // OpenPath=E:\OLD\*.C gives *.C for saving, yet *.JAV for inserting and *.WDX for exporting.
  // OpenPath counts when SavePath is missing. An export name without an extension, such as OUT,
  // gives way to *.WDX, while *.TXT is kept.
  struct Case {
    const char* lines;
    const char* save_dir;
    const char* save_pattern;
    const char* insert_dir;
    const char* insert_pattern;
    const char* export_dir;
    const char* export_pattern;
  } cases[] = {
      {"SavePath=C:\\WORK\\\r\n", "C:\\WORK", "*.JAV", "C:\\WORK", "*.JAV", "C:\\WORK", "*.WDX"},
      {"SavePath=C:\\\r\n", "C:\\", "*.JAV", "C:\\", "*.JAV", "C:\\", "*.WDX"},
      {"SavePath=C:\\WORK\\A*.CPP\r\nFilePath=D:\\INS\\*.H\r\nExportPath=D:\\EXP\\OUT\r\n",
       "C:\\WORK", "A*.CPP", "D:\\INS", "*.H", "D:\\EXP", "*.WDX"},
      {"SavePath=C:\\WORK\r\nExportPath=D:\\EXP\\*.TXT\r\nFilePath=E:\\X\\PART\r\n", "C:\\",
       "WORK.JAV", "E:\\X", "PART.JAV", "D:\\EXP", "*.TXT"},
      {"OpenPath=E:\\OLD\\*.C\r\n", "E:\\OLD", "*.C", "E:\\OLD", "*.JAV", "E:\\OLD", "*.WDX"},
      {"OpenPath=E:\\OLD\\\r\nSavePath=F:\\NEW\\\r\n", "F:\\NEW", "*.JAV", "F:\\NEW", "*.JAV",
       "F:\\NEW", "*.WDX"},
      // Patterns keep to their 12 characters.
      {"SavePath=C:\\W\\ABCDEFGHIJKLMNOP.CPP\r\n", "C:\\W", "ABCDEFGHIJKL", "C:\\W", "*.JAV",
       "C:\\W", "*.WDX"},
  };
  for (const Case& c : cases) {
    use_file(std::string("[Settings]\r\n") + c.lines);
    // The .JAV in the expected patterns comes from the reset inside reload, because load_settings
    // builds default patterns from the extension already in memory.
    ASSERT_EQ(reload(), 1);
    EXPECT_STREQ(paths.save_dir, c.save_dir) << c.lines;
    EXPECT_STREQ(paths.save_pattern, c.save_pattern) << c.lines;
    EXPECT_STREQ(paths.insert_dir, c.insert_dir) << c.lines;
    EXPECT_STREQ(paths.insert_pattern, c.insert_pattern) << c.lines;
    EXPECT_STREQ(paths.export_dir, c.export_dir) << c.lines;
    EXPECT_STREQ(paths.export_pattern, c.export_pattern) << c.lines;
    // The source pair is not read here; without OpenType the open pair is the save pair.
    EXPECT_STREQ(paths.source_dir, "");
    EXPECT_STREQ(paths.source_pattern, "*");
    EXPECT_STREQ(paths.open_dir, c.save_dir);
    EXPECT_STREQ(paths.open_pattern, c.save_pattern);
  }
}

TEST_F(SettingsTest, EmptyFileGivesTheCurrentDirectoryAndDefaults) {
  use_file("");
  // Set in memory before the load, to show that the default pattern follows it. This is why
  // load_settings is called directly below: reload would reset the extension and the pattern would
  // be *.JAV.
  std::strcpy(settings.default_extension, ".CPP");
  g_calls.clear();
  ASSERT_EQ(load_settings(nullptr, 1), 1);
  EXPECT_EQ(std::string(paths.save_dir), current_dir());
  EXPECT_STREQ(paths.save_pattern, "*.CPP");
  EXPECT_EQ(std::string(paths.insert_dir), current_dir());
  EXPECT_STREQ(paths.export_pattern, "*.WDX");

  // A default-constructed object supplies the expected value where a missing key must leave the
  // built-in default alone.
  const Settings d;
  EXPECT_EQ(settings.repeat_commands, d.repeat_commands);
  EXPECT_EQ(settings.toolbar_shown, 1);
  EXPECT_EQ(settings.status_bar_shown, 1);
  EXPECT_EQ(settings.page_numbers_shown, 1);
  EXPECT_EQ(settings.indent, 3);
  EXPECT_EQ(settings.wdx_oem, 1);
  EXPECT_EQ(settings.source_oem, 1);
  EXPECT_EQ(settings.curly_bracket_indent, 1);
  EXPECT_EQ(settings.copy_without_comment, 0);
  EXPECT_EQ(settings.unix_line_ends, 0);
  // The four copy bits are all set by default; the next test clears them one key at a time.
  EXPECT_EQ(settings.copy_options, 0xF);
  EXPECT_STREQ(settings.marker_word, "Zentavir");
  EXPECT_STREQ(settings.marker_blank_form, " Zentavir ");
  EXPECT_STREQ(settings.marker_underscore_form, "_Zentavir_");
  // The eight letters of the word plus one character on either side.
  EXPECT_EQ(settings.marker_form_length, 10);
  EXPECT_STREQ(settings.alt_marker_word, "Zentavir");
  EXPECT_EQ(settings.multi_line_edit.right, 0);
  const PrintSettings p;
  EXPECT_EQ(print_settings.PrtArea, 4);
  EXPECT_EQ(print_settings.PrtMaxDepth, -1);
  // Stored in tenths of the number in the file: PrtMinFontSize=8 loads as 80, so this default
  // equals a key of 6.
  EXPECT_EQ(print_settings.PrtMinFontSize, 60);
  EXPECT_EQ(print_settings.PrtStartPageNum, p.PrtStartPageNum);
  EXPECT_EQ(print_settings.PrtSaveSpace, 1);
  // Pins the order of the steps as well as their presence. The program list and the add-in menu
  // come last, which the failure test depends on when it looks at the last entry.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"repeat off", "colours", "fonts", "toolbar 1 1",
                                               "transfer Settings", "programs", "addins"}));
}

// Limits differ by key. Indent ends at 16 for 40 and for -1 alike, but text without digits gives
// 0. PrtMaxDepth turns 0 and negative numbers into -1, PrtArea=2 falls back to 4, and
// PrtStartPageNum stops at 65535.
TEST_F(SettingsTest, BooleansNumbersAndWordsWithTheirLimits) {
  // Some rows need two keys, because one decides about the other. SourceFileFormat wins over
  // AnsiToOemConvert, and DefaultEditor=2 holds when an ExternalEditor command is given but drops
  // to 0 without one.
  struct Case {
    const char* lines;
    // The getter runs after the load, so it sees the new value. It captures nothing and therefore
    // reaches the fixture's paths and editors through the global pointers.
    std::function<int()> field;
    // For the copy options the expected number is 0xF less the bits switched off:
    // CopySegmentHeader=no clears 4 and leaves 0xB, and switching off the last modification and
    // the block comment clears 1 and 8 and leaves 6.
    int expected;
  } cases[] = {
      {"Indent=40", [] { return settings.indent; }, 16},
      {"Indent=-1", [] { return settings.indent; }, 16},
      {"Indent=7", [] { return settings.indent; }, 7},
      {"Indent=abc", [] { return settings.indent; }, 0},
      {"Repeat=TRUE", [] { return settings.repeat_commands; }, 1},
      {"Repeat=1", [] { return settings.repeat_commands; }, 1},
      {"Repeat=perhaps", [] { return settings.repeat_commands; }, 0},
      {"ToolBar=no", [] { return settings.toolbar_shown; }, 0},
      {"ToolBar=", [] { return settings.toolbar_shown; }, 1},
      {"StatusPages=false", [] { return settings.page_numbers_shown; }, 0},
      {"SourceFileFormat=ansi", [] { return settings.source_oem; }, 0},
      {"AnsiToOemConvert=no", [] { return settings.source_oem; }, 0},
      {"AnsiToOemConvert=no\r\nSourceFileFormat=OEM", [] { return settings.source_oem; }, 1},
      {"WdxFileFormat=ANSI", [] { return settings.wdx_oem; }, 0},
      {"WdxFileFormat=UTF8", [] { return settings.wdx_oem; }, 1},
      {"LineBreakCoding=unix", [] { return settings.unix_line_ends; }, 1},
      {"CopySegmentHeader=no", [] { return settings.copy_options; }, 0xB},
      {"CopyLastModification=0\r\nCopyBlockComment=no", [] { return settings.copy_options; }, 6},
      {"CopyWithoutComment=yes", [] { return settings.copy_without_comment; }, 1},
      {"CurlyBracketIndent=no", [] { return settings.curly_bracket_indent; }, 0},
      {"DefaultEditor=2", [] { return editor_settings->default_editor; }, 0},
      {"DefaultEditor=2\r\nExternalEditor=ed %TEMPFILE%",
       [] { return editor_settings->default_editor; }, 2},
      {"DefaultEditor=1", [] { return editor_settings->default_editor; }, 1},
      {"LevellistType=2", [] { return settings.levellist_type; }, 2},
      {"FileType=3", [] { return file_paths->insert_filter_index; }, 3},
      {"EditUppercase=yes", [] { return settings.capitalize_text; }, 1},
      {"MultiLineEdit=10,-20,300,400", [] { return settings.multi_line_edit.top; }, -20},
      {"MultiLineEdit=10 20,30,40", [] { return settings.multi_line_edit.top; }, 30},
      {"SingleLineEdit=1,2", [] { return settings.single_line_edit.right; }, 0},
      {"PrtMaxDepth=0", [] { return print_settings.PrtMaxDepth; }, -1},
      {"PrtMaxDepth=5", [] { return print_settings.PrtMaxDepth; }, 5},
      {"PrtMaxDepth=-3", [] { return print_settings.PrtMaxDepth; }, -1},
      {"PrtMinFontSize=8", [] { return print_settings.PrtMinFontSize; }, 80},
      {"PrtMinFontSize=5000", [] { return print_settings.PrtMinFontSize; }, 9990},
      {"PrtArea=6", [] { return print_settings.PrtArea; }, 6},
      {"PrtArea=2", [] { return print_settings.PrtArea; }, 4},
      {"PrtStartPageNum=70000", [] { return print_settings.PrtStartPageNum; }, 65535},
      {"PrtStartPageNum=12", [] { return print_settings.PrtStartPageNum; }, 12},
      {"PrtLowerSegments=false", [] { return print_settings.PrtLowerSegments; }, 0},
      {"PrtFitIntoPage=yes", [] { return print_settings.PrtFitIntoPage; }, 1},
      {"PrtPreviewList=2", [] { return print_settings.PrtPreviewList; }, 2},
      {"PrtPageHeader=no\r\nPrtSaveSpace=no",
       [] { return print_settings.PrtPageHeader + print_settings.PrtSaveSpace; }, 0},
  };
  for (const Case& c : cases) {
    use_file(std::string("[Settings]\r\n") + c.lines + "\r\n");
    ASSERT_EQ(reload(), 1) << c.lines;
    EXPECT_EQ(c.field(), c.expected) << c.lines;
  }
}

TEST_F(SettingsTest, UnusableMarkerWordsFallBackToTheBuiltInWord) {
  // Words that could not stand in a marker comment and be read back as one.
  const char* words[] = {"Zen tavir", "Zen*/", "a/b", "", "x" "0123456789012345678901234567890123456789012345678901234567890123456789"};
  for (const char* w : words) {
    // The same word goes under both keys, since each marker is checked on its own. The overlong
    // word is refused as a whole and not shortened, unlike the editor command and drive letters in
    // the next test.
    use_file(std::string("[Settings]\r\nZVComment=") + w + "\r\nAltZVComment=" + w + "\r\n");
    ASSERT_EQ(reload(), 1) << w;
    EXPECT_STREQ(settings.marker_word, "Zentavir") << w;
    EXPECT_STREQ(settings.alt_marker_word, "Zentavir") << w;
  }
}

TEST_F(SettingsTest, TextsAreBoundedAndTakenAsWritten) {
  // Longer than the field it is loaded into, so the load has to cut it; 519 characters remain.
  const std::string long_cmd(900, 'e');
  use_file("[Settings]\r\nZVComment=Abc\r\nProject=' C:\\P\\X.PRJ'\r\nExternalEditor=" +
           long_cmd + "\r\nErrFileEditor=  'vi %ERRFILE%'  \r\n[network]\r\nLockDrives=fgh\r\n"
           "UnLockDrives=" + std::string(60, 'z') + "\r\n");
  ASSERT_EQ(reload(), 1);
  // The blank and underscore forms are rebuilt from the loaded word, and their length follows:
  // three letters plus two is 5. The other marker has no key in this file and keeps its built-in
  // word, so one does not follow the other.
  EXPECT_STREQ(settings.marker_word, "Abc");
  EXPECT_STREQ(settings.marker_blank_form, " Abc ");
  EXPECT_STREQ(settings.marker_underscore_form, "_Abc_");
  EXPECT_EQ(settings.marker_form_length, 5);
  EXPECT_STREQ(settings.alt_marker_word, "Zentavir");
  EXPECT_EQ(settings.alt_marker_form_length, 10);
  // The quotes in the file protect the leading blank and are removed. Blanks outside the quotes,
  // as around the ErrFileEditor value, are dropped.
  EXPECT_STREQ(settings.project_name, " C:\\P\\X.PRJ");
  EXPECT_EQ(std::strlen(editors.external_editor), 519u);
  EXPECT_STREQ(editors.error_file_editor, "vi %ERRFILE%");
  // The drive letters come from the [network] section and are put in upper case; the longer text
  // is also cut to 39 characters.
  EXPECT_STREQ(settings.lock_drives, "FGH");
  EXPECT_EQ(std::string(settings.unlock_drives), std::string(39, 'Z'));

  // A project named on the command line wins over the setting.
  settings = Settings{};
  // The file still holds its Project key, so an unchanged name shows that the key was passed over.
  settings.project_given = 1;
  std::strcpy(settings.project_name, "CMD.PRJ");
  ASSERT_EQ(load_settings(nullptr, 1), 1);
  EXPECT_STREQ(settings.project_name, "CMD.PRJ");
}

TEST_F(SettingsTest, LoadFailsWithoutBlocksOrProgramListAndGivesTheAddInResult) {
  use_file("[Settings]\r\nRepeat=yes\r\n");
  // The last log entry shows where the load stopped: with a failing program list the add-in menu
  // is not asked for.
  g_program_list_result = 0;
  g_calls.clear();
  EXPECT_EQ(load_settings(nullptr, 1), 0);
  EXPECT_EQ(g_calls.back(), "programs");

  g_program_list_result = 1;
  // Here the steps before it succeed, so the 0 returned by the load is the add-in hook's own
  // result.
  g_addin_result = 0;
  EXPECT_EQ(load_settings(nullptr, 1), 0);
  EXPECT_EQ(g_calls.back(), "addins");

  // With no hooks set, their steps count as done: the load succeeds and still reads the keys.
  set_settings_hooks(SettingsHooks{});
  EXPECT_EQ(load_settings(nullptr, 1), 1);
  EXPECT_EQ(settings.repeat_commands, 1);

  // One pointer is null at a time, so each check is proved separately. The first has to be
  // restored before the second is tried.
  file_paths = nullptr;
  EXPECT_EQ(load_settings(nullptr, 1), 0);
  file_paths = &paths;
  editor_settings = nullptr;
  EXPECT_EQ(load_settings(nullptr, 1), 0);
}

TEST_F(SettingsTest, BadSettingsFilesGiveDefaults) {
  std::string noise;
  // 37 and 256 have no common factor, so the bytes run through all 256 values, null and line ends
  // included, before they repeat: 11, 48, 85 and so on. 3000 bytes give more than eleven full
  // rounds.
  for (int i = 0; i < 3000; ++i) noise += static_cast<char>((i * 37 + 11) % 256);
  // Besides the noise: a section heading without its closing bracket, a path and numbers far
  // beyond their fields with a last key that has no equals sign, and lines made of stray signs.
  const std::string cases[] = {
      noise,
      "[Settings\r\nIndent=9\r\n",
      "[Settings]\r\nSavePath=" + std::string(5000, 'D') + "\\*.CPP\r\nMultiLineEdit=" +
          std::string(300, '9') + "," + std::string(300, '-') + "\r\nIndent",
      "[Settings]\r\n=\r\n==\r\n[]\r\n[[Settings]]\r\nIndent=\"\r\n",
  };
  for (const std::string& content : cases) {
    use_file(content);
    ASSERT_EQ(reload(), 1);
    // Damaged content has no single right reading, so most checks ask for values within their
    // limits and texts that end inside their buffers. The marker word is exact, since no row sets
    // it.
    EXPECT_LE(settings.indent, 16);
    EXPECT_LT(std::strlen(paths.save_dir), sizeof paths.save_dir);
    EXPECT_LT(std::strlen(paths.save_pattern), sizeof paths.save_pattern);
    EXPECT_LE(settings.multi_line_edit.left, 32767);
    EXPECT_GE(settings.multi_line_edit.top, -32768);
    EXPECT_STREQ(settings.marker_word, "Zentavir");
  }
}

// The settings are not reset between rows, so the loader itself must write a value each time: the
// empty DefaultExtension after .TOO still gives .JAV. An extension is cut to four characters with
// its dot and keeps its case, and Java mode overrides the key.
TEST_F(SettingsTest, StartUpKeysOfTheInstance) {
  struct Case {
    const char* lines;
    const char* extension;
    int java;
  } cases[] = {
      {"", ".JAV", 0},
      {"DefaultExtension=.cpp", ".cpp", 0},
      {"DefaultExtension=.TOOLONG", ".TOO", 0},
      {"DefaultExtension=", ".JAV", 0},
      {"JavaMode=yes\r\nDefaultExtension=.CPP", ".JAV", 1},
  };
  for (const Case& c : cases) {
    use_file(std::string("[Settings]\r\n") + c.lines + "\r\n");
    load_default_extension(settings_file_name);
    EXPECT_STREQ(settings.default_extension, c.extension) << c.lines;
    EXPECT_EQ(settings.java_mode, c.java) << c.lines;
  }

  use_file("[Settings]\r\nInlineAssembler=__asm\r\nEmptyLineBeforeZVComment=yes\r\n"
           "PreprocessorColumn=40\r\n");
  load_source_options(settings_file_name);
  EXPECT_STREQ(settings.inline_assembler, "__asm");
  EXPECT_EQ(settings.empty_line_before_marker, 1);
  EXPECT_EQ(settings.preprocessor_column, 40);
  // Read over the values of the previous file. An empty key clears the text, and a missing column
  // goes back to -1 instead of staying at 40.
  use_file("[Settings]\r\nInlineAssembler=\r\n");
  load_source_options(settings_file_name);
  EXPECT_STREQ(settings.inline_assembler, "");
  EXPECT_EQ(settings.preprocessor_column, -1);
}

TEST_F(SettingsTest, ToolWindowKeysReopenOnTheScreen) {
  struct Case {
    const char* value;  // null: key missing
    bool posted;
    // A rectangle off the screen is moved, not shrunk. -20 to 300 moves right by 20 to 0 and 320;
    // 600,400,700,500 moves left by 60 and up by 20. When it is wider than the screen, -10 to 700
    // first becomes 0 to 710, then moves left by 70 to -70 and 640. 99999 is read as 32767 and
    // then moved to 640.
    WindowRect rect;
  } cases[] = {
      {"yes,-20,10,300,200", true, {0, 10, 320, 200}},
      {"TRUE,1,1,50,50", true, {1, 1, 50, 50}},
      {"1,600,400,700,500", true, {540, 380, 640, 480}},
      {"yes,-10,0,700,100", true, {-70, 0, 640, 100}},  // the far edge wins
      {"yes", true, {0, 0, 0, 0}},
      {"Yes,5,6", true, {5, 6, 0, 0}},
      {"yes,99999,0,99999,10", true, {640, 0, 640, 10}},  // numbers keep to 16 bits
      {"no,1,2,3,4", false, {}},
      {"maybe,1,2,3,4", false, {}},
      {nullptr, false, {}},
  };
  for (const Case& c : cases) {
    use_file(c.value ? std::string("[Settings]\r\nOverview=") + c.value + "\r\n" : "");
    g_posted.clear();
    // -1 stands for untouched: when the window is not to reopen, the caller's rectangle must keep
    // it.
    WindowRect r{-1, -1, -1, -1};
    // The first argument is the command posted to reopen the window. The result is 1 exactly when
    // the value says yes, even if its numbers are missing.
    EXPECT_EQ(read_window_setting(7500, &r, IDS_KEY_OVERVIEW, settings_file_name),
              c.posted ? 1 : 0)
        << (c.value ? c.value : "(missing)");
    if (c.posted) {
      EXPECT_EQ(g_posted, std::vector<unsigned>{7500});
      EXPECT_EQ(r.left, c.rect.left) << c.value;
      EXPECT_EQ(r.top, c.rect.top) << c.value;
      EXPECT_EQ(r.right, c.rect.right) << c.value;
      EXPECT_EQ(r.bottom, c.rect.bottom) << c.value;
    } else {
      EXPECT_TRUE(g_posted.empty());
      EXPECT_EQ(r.left, -1);
    }
  }
}

TEST(StoredRectangleTest, EditAndToolWindowKeysSeparateTheirNumbersByCommasOnly) {
  // Only a comma ends a number of these keys: what follows a number up to the next comma
  // is ignored, so every text reads, and numbers keep to 16 bits.
  struct Case {
    const char* text;
    // Numbers that are missing come out as 0, not as the -1 the rectangle starts with, and a fifth
    // number is ignored. In "10 20,30,40" the 20 comes before the first comma and is skipped, so
    // 30 becomes the top.
    WindowRect rect;
  } cases[] = {
      {"10,-20,300,400", {10, -20, 300, 400}},
      {"10 20,30,40", {10, 30, 40, 0}},
      {" 10x, 20 ,+30", {10, 20, 30, 0}},
      {"99999,-99999,5", {32767, -32768, 5, 0}},
      {"abc,5", {0, 5, 0, 0}},
      {"1,2,3,4,5", {1, 2, 3, 4}},
      {"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    WindowRect r{-1, -1, -1, -1};
    EXPECT_TRUE(parse_rect(c.text, RectSyntax::commas, &r)) << c.text;
    EXPECT_EQ(rect_text(r), rect_text(c.rect)) << c.text;
  }
  WindowRect back;
  // The text made by rect_text must be readable by the same comma rules, negative numbers
  // included, because it is the form the settings file stores.
  ASSERT_TRUE(parse_rect(rect_text(WindowRect{-5, 10, 300, 400}).c_str(), RectSyntax::commas, &back));
  EXPECT_EQ(back, (WindowRect{-5, 10, 300, 400}));
}

TEST_F(SettingsTest, ToolWindowsReopenOncePerRun) {
  use_file("[Settings]\r\n");
  WindowRect r{5, 6, 70, 80};
  // An open window is written as "yes" with its rectangle. For a closed one the rectangle is
  // ignored and the value is a plain "no".
  ASSERT_TRUE(write_window_setting(1, r, IDS_KEY_OVERVIEW, settings_file_name));
  ASSERT_TRUE(write_window_setting(0, r, IDS_KEY_LEVELLIST, settings_file_name));
  ASSERT_TRUE(write_window_setting(1, WindowRect{1, 2, 3, 4}, IDS_KEY_TOOL_BOX, settings_file_name));
  EXPECT_EQ(value_of("Overview"), "yes,5,6,70,80");
  EXPECT_EQ(value_of("Levellist"), "no");

  reopen_tool_windows();
  // Commands come for the two windows stored as open, none for the one stored as "no". Both
  // rectangles lie within the 640 by 480 screen, so they load unmoved.
  EXPECT_EQ(g_posted, (std::vector<unsigned>{7500, 7702}));
  EXPECT_EQ(settings.tool_window_rects[TOOL_OVERVIEW].right, 70);
  EXPECT_EQ(settings.tool_window_rects[TOOL_TOOLBOX].bottom, 4);
  EXPECT_EQ(settings.tool_window_rects[TOOL_STRUCTURE_LIST].left, 0);
  g_posted.clear();
  // The file still says yes for both windows, so the empty list comes from the once-per-run rule
  // and not from the stored values.
  reopen_tool_windows();
  EXPECT_TRUE(g_posted.empty());
}

TEST_F(SettingsTest, SavedSettingsLoadBackTheSame) {
  // Both old keys are placed in the file so that the save can be seen to delete them; OpenType and
  // SourceFileFormat style settings must carry their meaning afterwards.
  use_file("[Settings]\r\nOpenPath=C:\\OLD\\\r\nAnsiToOemConvert=no\r\n");
  std::strcpy(paths.save_dir, "c:\\work");
  std::strcpy(paths.save_pattern, "a*.cpp");
  std::strcpy(paths.insert_dir, "D:\\");
  std::strcpy(paths.insert_pattern, "*.H");
  paths.insert_filter_index = 2;
  std::strcpy(paths.export_dir, "E:\\EXP");
  std::strcpy(paths.export_pattern, "*.TXT");
  // Equal to the export pair except for case. The save therefore stores it as OpenType 3 instead
  // of a path of its own, and the load copies the export pair back in upper case.
  std::strcpy(paths.open_dir, "E:\\exp");
  std::strcpy(paths.open_pattern, "*.txt");
  settings.repeat_commands = 1;
  settings.levellist_type = 2;
  settings.status_bar_shown = 0;
  settings.page_numbers_shown = 0;
  settings.toolbar_shown = 0;
  settings.indent = 16;
  std::strcpy(settings.project_name, "P.PRJ");
  settings.wdx_oem = 0;
  settings.curly_bracket_indent = 0;
  settings.source_oem = 1;
  settings.unix_line_ends = 1;
  settings.copy_without_comment = 1;
  std::strcpy(settings.default_extension, ".CPP");
  settings.copy_options = COPY_SHORT_INFORMATION | COPY_BLOCK_COMMENT;
  settings.multi_line_edit = WindowRect{-5, 10, 300, 400};
  settings.single_line_edit = WindowRect{1, 2, 3, 4};
  settings.capitalize_text = 1;
  settings.settings_changed = 1;
  // Leading blanks would be lost when the file is read, so the save must put quotes around this
  // value. The next one already begins with a quote and has to come back with it.
  std::strcpy(editors.external_editor, "  notepad %TEMPFILE%");
  std::strcpy(editors.source_file_editor, "'quoted' %SOURCEFILE%");
  editors.default_editor = 2;
  g_tool_open[TOOL_STRUCTURE_LIST] = true;
  g_calls.clear();

  // A successful save of these groups also clears settings_changed, which was set above.
  ASSERT_EQ(save_settings_keys(nullptr, 0xFF), 1);
  EXPECT_EQ(settings.settings_changed, 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"save colours", "save programs"}));
  EXPECT_EQ(value_of("SavePath"), "C:\\WORK\\A*.CPP");
  EXPECT_EQ(value_of("FilePath"), "D:\\*.H");
  EXPECT_EQ(value_of("OpenType"), "3");
  EXPECT_EQ(value_of("OpenPath"), "(missing)");
  EXPECT_EQ(value_of("AnsiToOemConvert"), "(missing)");
  EXPECT_EQ(value_of("Overview"), "no");
  EXPECT_EQ(value_of("Levellist"), "yes,10,20,110,220");
  EXPECT_EQ(value_of("MultiLineEdit"), "-5,10,300,400");
  // The raw text is searched because reading the key through the profile functions would strip the
  // quotes being checked.
  const std::string raw = TempSettingsDir::read(file);
  EXPECT_NE(raw.find("ExternalEditor='  notepad %TEMPFILE%'"), std::string::npos) << raw;

  // Clears the memory first, so the values below can come from the file alone.
  ASSERT_EQ(reload(), 1);
  EXPECT_STREQ(paths.save_dir, "C:\\WORK");
  EXPECT_STREQ(paths.save_pattern, "A*.CPP");
  EXPECT_STREQ(paths.insert_dir, "D:\\");
  EXPECT_STREQ(paths.insert_pattern, "*.H");
  EXPECT_EQ(paths.insert_filter_index, 2);
  EXPECT_STREQ(paths.export_dir, "E:\\EXP");
  EXPECT_STREQ(paths.export_pattern, "*.TXT");
  EXPECT_STREQ(paths.open_dir, "E:\\EXP");
  EXPECT_EQ(settings.repeat_commands, 1);
  EXPECT_EQ(settings.levellist_type, 2);
  EXPECT_EQ(settings.status_bar_shown, 0);
  EXPECT_EQ(settings.page_numbers_shown, 0);
  EXPECT_EQ(settings.toolbar_shown, 0);
  EXPECT_EQ(settings.indent, 16);
  EXPECT_STREQ(settings.project_name, "P.PRJ");
  EXPECT_EQ(settings.wdx_oem, 0);
  EXPECT_EQ(settings.curly_bracket_indent, 0);
  EXPECT_EQ(settings.source_oem, 1);
  EXPECT_EQ(settings.unix_line_ends, 1);
  EXPECT_EQ(settings.copy_without_comment, 1);
  EXPECT_EQ(settings.copy_options, COPY_SHORT_INFORMATION | COPY_BLOCK_COMMENT);
  EXPECT_EQ(settings.multi_line_edit.left, -5);
  EXPECT_EQ(settings.multi_line_edit.bottom, 400);
  EXPECT_EQ(settings.single_line_edit.right, 3);
  EXPECT_EQ(settings.capitalize_text, 1);
  EXPECT_STREQ(editors.external_editor, "  notepad %TEMPFILE%");
  EXPECT_STREQ(editors.source_file_editor, "'quoted' %SOURCEFILE%");
  EXPECT_STREQ(editors.error_file_editor, "");
  // Stays 2 because the external editor command was saved too; without that command the load would
  // turn it into 0.
  EXPECT_EQ(editors.default_editor, 2);
  // The extension has its own loader, so that is run before the check.
  load_default_extension(settings_file_name);
  EXPECT_STREQ(settings.default_extension, ".CPP");
}

// A row names keys its mask must write and keys it must leave as they were. The file starts with
// the two old keys, so leaving them alone means they are still present, while the other untouched
// keys must still be missing.
TEST_F(SettingsTest, SaveWritesOnlyTheKeysOfTheMask) {
  struct Case {
    unsigned mask;
    std::vector<const char*> written;
    std::vector<const char*> untouched;
  } cases[] = {
      {SAVE_OPTIONS, {"Repeat", "Indent", "DefaultEditor", "Levellist"},
       {"SavePath", "FilePath", "ExportPath", "OpenType", "OpenPath", "MultiLineEdit"}},
      {SAVE_SOURCE_PATH, {"SavePath"}, {"Repeat", "FilePath", "ExportPath", "AnsiToOemConvert"}},
      {SAVE_INSERT_PATH | SAVE_EXPORT_PATH, {"FilePath", "FileType", "ExportPath"},
       {"SavePath", "OpenPath", "Indent"}},
      {SAVE_EDITING_WINDOWS, {"MultiLineEdit", "SingleLineEdit", "EditUppercase"},
       {"Repeat", "SavePath"}},
  };
  for (const Case& c : cases) {
    use_file("[Settings]\r\nOpenPath=X\r\nAnsiToOemConvert=yes\r\n");
    // Gives the save pair a directory different from the open pair's, so open_pair_type finds no
    // match and OpenType has nothing to store.
    std::strcpy(paths.save_dir, "C:\\S");
    // The open pair equals no pair: OpenType stays unwritten even under its bit.
    std::strcpy(paths.open_dir, "Q:\\ELSEWHERE");
    ASSERT_EQ(save_settings_keys(nullptr, c.mask | SAVE_OPEN_TYPE), 1);
    for (const char* key : c.written) EXPECT_NE(value_of(key), "(missing)") << c.mask << " " << key;
    // Keys that were in the file stay; keys that were not stay missing.
    for (const char* key : c.untouched) {
      bool was_there = std::strcmp(key, "OpenPath") == 0 || std::strcmp(key, "AnsiToOemConvert") == 0;
      EXPECT_EQ(value_of(key) != "(missing)", was_there) << c.mask << " " << key;
    }
  }
  // Bit 2 deletes OpenPath, bit 1 deletes AnsiToOemConvert.
  use_file("[Settings]\r\nOpenPath=X\r\nAnsiToOemConvert=yes\r\n");
  // Both groups at once, so both old keys go in one save.
  ASSERT_EQ(save_settings_keys(nullptr, SAVE_SOURCE_PATH | SAVE_OPTIONS), 1);
  EXPECT_EQ(value_of("OpenPath"), "(missing)");
  EXPECT_EQ(value_of("AnsiToOemConvert"), "(missing)");

  // Java mode does not store the default extension; without the tool-window hook the
  // stored rectangles stay.
  use_file("[Settings]\r\nOverview=yes,1,2,3,4\r\n");
  settings.java_mode = 1;
  SettingsHooks h = recording_hooks();
  // Without this hook the save cannot tell whether a window is open, so it must not overwrite the
  // stored value with "no".
  h.tool_window_open = nullptr;
  set_settings_hooks(h);
  ASSERT_EQ(save_settings_keys(nullptr, SAVE_OPTIONS), 1);
  EXPECT_EQ(value_of("DefaultExtension"), "(missing)");
  EXPECT_EQ(value_of("Overview"), "yes,1,2,3,4");
}

TEST_F(SettingsTest, SaveReportsAFailedWrite) {
  // The directory in this path does not exist, and writing a profile key does not create one, so
  // the writes fail on either platform.
  const std::string bad = dir.path("missing-dir") + "/zent.ini";
  std::strcpy(settings_file_name, bad.c_str());
  g_calls.clear();
  EXPECT_EQ(save_settings_keys(nullptr, 0xFF), 0);
  // The other keys are still tried.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"save colours", "save programs"}));
  EXPECT_FALSE(TempSettingsDir::exists(bad));
}

TEST(SettingsPaths, ReplaceExtensionInPlace) {
  struct Case {
    const char* path;
    const char* ext;
    // The buffer size counts the terminating null. A.CPP needs six bytes and just fits in 6;
    // A.LONG needs seven, so the path is left as it was and the result is 0.
    int size;
    int result;
    const char* expected;
  } cases[] = {
      {"C:\\SRC\\A.C", ".CPP", 260, 1, "C:\\SRC\\A.CPP"},
      {"A.B.JAV", ".H", 260, 1, "A.B.H"},
      {"C:\\SRC.D\\NAME", ".CPP", 260, 0, "C:\\SRC.D\\NAME"},
      {"C:NAME", ".CPP", 260, 0, "C:NAME"},
      {"A.C", "", 260, 0, "A.C"},
      {"A.C", ".LONG", 6, 0, "A.C"},
      {"A.C", ".CPP", 6, 1, "A.CPP"},
      {"", ".C", 260, 0, ""},
  };
  // The last dot of the file name counts, so A.B.JAV becomes A.B.H. A dot in a directory name does
  // not, and a name without an extension or an empty new extension changes nothing.
  for (const Case& c : cases) {
    char buf[260];
    std::strcpy(buf, c.path);
    EXPECT_EQ(replace_extension_in_place(buf, c.ext, c.size), c.result) << c.path;
    EXPECT_STREQ(buf, c.expected) << c.path;
  }
  EXPECT_EQ(replace_extension_in_place(nullptr, ".C", 10), 0);
}

TEST(SettingsPaths, JoinAndSplitDirectoryAndPattern) {
  // A backslash is added unless the directory ends in one, and an empty directory adds nothing in
  // front. The joined text is put in upper case.
  struct Join {
    const char* dir;
    const char* pattern;
    const char* expected;
  } joins[] = {{"c:\\work", "*.jav", "C:\\WORK\\*.JAV"},
               {"C:\\", "*.JAV", "C:\\*.JAV"},
               {"", "*.JAV", "*.JAV"}};
  for (const Join& j : joins) {
    char out[280];
    join_dir_pattern(j.dir, j.pattern, out, sizeof out);
    EXPECT_STREQ(out, j.expected);
  }

  const std::string cwd = current_dir();
  struct Split {
    const char* text;
    std::string dir;
    // A trailing backslash gives an empty pattern here; the default such as *.JAV is filled in
    // later by the load. Text without a directory gets the current one, in its own case.
    const char* pattern;
  } splits[] = {
      {"c:\\work\\*.cpp", "C:\\WORK", "*.CPP"},
      {"C:\\*.H", "C:\\", "*.H"},
      {"C:\\WORK\\", "C:\\WORK", ""},
      {"*.cpp", cwd, "*.CPP"},
      {"Q:*.X", "Q:", "*.X"},  // a drive whose current directory cannot be read
  };
  for (const Split& s : splits) {
    // Thirteen bytes hold the 12 characters a pattern may have plus the terminating null.
    char dir[260], pattern[13];
    split_dir_pattern(s.text, dir, sizeof dir, pattern, sizeof pattern);
    EXPECT_EQ(std::string(dir), s.dir) << s.text;
    EXPECT_STREQ(pattern, s.pattern) << s.text;
  }
}

TEST_F(SettingsTest, OpenPairFollowsItsType) {
  std::strcpy(paths.save_dir, "C:\\S");
  std::strcpy(paths.source_dir, "C:\\G");
  std::strcpy(paths.export_dir, "C:\\E");
  std::strcpy(paths.export_pattern, "*.WDX");
  // The three directories differ, so a selected pair can be recognised by its type again. An
  // unknown type such as 7 selects the same pair as 0.
  for (int type : {0, 1, 3, 7}) {
    select_open_pair(type);
    EXPECT_EQ(open_pair_type(), type == 7 ? 0 : type);
  }
  // Changes the directory alone after the last round left the save pair selected. Type 1 is found
  // because the save and source patterns are still the same; a different pattern below then
  // matches no pair.
  std::strcpy(paths.open_dir, "c:\\g");  // compared without regard to case
  EXPECT_EQ(open_pair_type(), 1);
  std::strcpy(paths.open_pattern, "*.X");
  EXPECT_EQ(open_pair_type(), -1);
}

TEST_F(SettingsTest, SourceAttributesExtensionAndIndent) {
  struct Ext {
    const char* typed;
    const char* normalized;
    const char* pattern_before;
    const char* pattern_after;
  } exts[] = {{"cpp", ".CPP", "A*.JAV", "A*.CPP"},
              {".cpp", ".CPP", "*", "*.CPP"},
              {"h", ".H", "X.Y.JAV", "X.Y.H"}};
  // The typed text gets a leading dot if it has none and is put in upper case; the result is its
  // length. Setting it also changes the save pattern: the last extension is replaced, as X.Y.JAV
  // to X.Y.H, and a bare * becomes *.CPP.
  for (const Ext& e : exts) {
    char out[8];
    EXPECT_EQ(normalize_extension_text(e.typed, out, sizeof out),
              static_cast<int>(std::strlen(e.normalized)));
    EXPECT_STREQ(out, e.normalized);
    std::strcpy(paths.save_pattern, e.pattern_before);
    set_default_extension(out);
    EXPECT_STREQ(settings.default_extension, e.normalized);
    EXPECT_STREQ(paths.save_pattern, e.pattern_after);
  }
  // Typed text is judged more strictly than the Indent key in the file: 17 and -1 are refused
  // here, while the load turns an out-of-range number into 16. Blanks around the number are
  // accepted, letters after it are not.
  struct Indent {
    const char* text;
    int ok;
    int value;
  } indents[] = {{"0", 1, 0}, {"16", 1, 16}, {" 7 ", 1, 7}, {"17", 0, 0},
                 {"", 0, 0},  {"-1", 0, 0},  {"3x", 0, 0}, {"99999999999", 0, 0}};
  for (const Indent& i : indents) {
    std::uint16_t v = 99;
    EXPECT_EQ(parse_indent_text(i.text, &v), i.ok) << i.text;
    // After a refusal the output value is not checked, so callers should go by the result.
    if (i.ok) {
      EXPECT_EQ(v, i.value) << i.text;
    }
  }
}

}  // namespace
}  // namespace zent
