// The records of the Save settings and Source attributes dialogs: start values, the checks
// of OK, and what an accepted record changes in the settings and the settings file.
#include "app/settings_dialogs.h"

#include "app/tests/frame_helpers_support.h"
#include "app/tests/settings_dialogs_support.h"

#include "core/platform/profile.h"
#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zent {
namespace {

class SaveSettingsRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    FilePaths& fp = state.paths;
    SettingsDialogState::set_pair(fp.save_dir, fp.save_pattern, "c:\\work", "*.jav");
    SettingsDialogState::set_pair(fp.insert_dir, fp.insert_pattern, "C:\\", "*.JAV");
    SettingsDialogState::set_pair(fp.export_dir, fp.export_pattern, "D:\\EXP", "*.WDX");
    SettingsDialogState::set_pair(fp.source_dir, fp.source_pattern, "E:\\GEN", "*.C");
  }
  SettingsDialogState state;
};

TEST_F(SaveSettingsRecord, StartsWithEveryBoxAndTheJoinedPairs) {
  select_open_pair(3);
  SaveSettingsChoice c = save_settings_begin();
  EXPECT_EQ(c.mask, 0xE7u);
  EXPECT_STREQ(c.source_text, "C:\\WORK\\*.JAV");
  EXPECT_STREQ(c.insert_text, "C:\\*.JAV");  // a root keeps its one backslash
  EXPECT_STREQ(c.export_text, "D:\\EXP\\*.WDX");
  EXPECT_EQ(c.open_type, 3);

  // The Open list: the source-files box stands for the save pair, the export box for the
  // export pair; the generate box (54) is not in this dialog.
  auto without_54 = [](int box, void*) { return box != 54; };
  std::vector<OpenTypeEntry> entries = open_type_entries(without_54, nullptr);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].check_box, 52);
  EXPECT_EQ(entries[0].type, 0);
  EXPECT_EQ(entries[1].check_box, 57);
  EXPECT_EQ(entries[1].type, 3);
  EXPECT_EQ(initial_open_type_index(entries), 1);
  // An open pair that is the source pair has no entry here: the first entry is selected.
  select_open_pair(1);
  EXPECT_EQ(initial_open_type_index(entries), 0);
}

TEST_F(SaveSettingsRecord, OkTakesEveryFieldEvenWhenItsBoxIsNotChecked) {
  SaveSettingsChoice c = save_settings_begin();
  c.mask = SAVE_OPTIONS;
  std::strcpy(c.source_text, "c:\\src\\a*.cpp");
  std::strcpy(c.insert_text, "C:\\INS\\*.H");
  std::strcpy(c.export_text, "d:\\out\\*.wdx");
  c.open_type = 3;
  save_settings_take(c);
  EXPECT_STREQ(state.paths.save_dir, "C:\\SRC");
  EXPECT_STREQ(state.paths.save_pattern, "A*.CPP");
  EXPECT_STREQ(state.paths.insert_dir, "C:\\INS");
  EXPECT_STREQ(state.paths.insert_pattern, "*.H");
  EXPECT_STREQ(state.paths.export_dir, "D:\\OUT");
  EXPECT_STREQ(state.paths.open_dir, "D:\\OUT");
  EXPECT_STREQ(state.paths.open_pattern, "*.WDX");

  // Only the options box checked: no directory key is written, yet the fields are in
  // effect for the rest of the run.
  ASSERT_EQ(save_settings_write(nullptr, c.mask, nullptr), 1);
  EXPECT_EQ(state.value_of("SavePath"), "(missing)");
  EXPECT_EQ(state.value_of("FilePath"), "(missing)");
  EXPECT_EQ(state.value_of("Indent"), "3");

  ASSERT_EQ(save_settings_write(nullptr, SAVE_SOURCE_PATH | SAVE_EXPORT_PATH | SAVE_OPEN_TYPE, nullptr), 1);
  EXPECT_EQ(state.value_of("SavePath"), "C:\\SRC\\A*.CPP");
  EXPECT_EQ(state.value_of("ExportPath"), "D:\\OUT\\*.WDX");
  EXPECT_EQ(state.value_of("OpenType"), "3");
}

// What the progress calls saw: "begin", "end", each with the number of boxes shown by then.
std::string g_progress;
CapturedBoxes* g_boxes = nullptr;
void record_progress(int begin) {
  if (!g_progress.empty()) g_progress += " ";
  g_progress += (begin ? "begin" : "end") + std::to_string(g_boxes ? g_boxes->boxes.size() : 0);
}

TEST_F(SaveSettingsRecord, NothingCheckedWritesNothingAndAFailedWriteIsReported) {
  CapturedBoxes boxes;
  g_boxes = &boxes;
  g_progress.clear();
  EXPECT_EQ(save_settings_write(nullptr, 0, record_progress), 0);
  EXPECT_EQ(state.value_of("Repeat"), "(missing)");
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(g_progress.empty());

  const std::string bad = state.path("missing-dir") + "/zent.ini";
  std::snprintf(settings_file_name, sizeof settings_file_name, "%s", bad.c_str());
  EXPECT_EQ(save_settings_write(nullptr, SAVE_OPTIONS | SAVE_SOURCE_PATH, record_progress), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Unable to write to " + bad + ".");
  // The busy cursor and the status text are gone before the message is shown.
  EXPECT_EQ(g_progress, "begin0 end0");
  g_boxes = nullptr;
}

TEST(SaveSettingsBrowse, FieldTextSplitsIntoStartDirectoryAndPattern) {
  struct Case {
    const char* text;
    const char* dir;
    const char* pattern;
  } cases[] = {
      {"C:\\WORK\\*.JAV", "C:\\WORK", "*.JAV"},
      {"C:\\*.JAV", "C:\\", "*.JAV"},
      {"C:*.JAV", "C:", "*.JAV"},
      {"*.JAV", "", "*.JAV"},
      {"\\*.JAV", "\\", "*.JAV"},
      {"D:\\A\\B\\", "D:\\A\\B", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char dir[300], pattern[300];
    split_browse_text(c.text, dir, sizeof dir, pattern, sizeof pattern);
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(pattern, c.pattern);
  }

  char out[300];
  chosen_directory("C:\\NEW\\PLACE\\Junk", out, sizeof out);
  EXPECT_STREQ(out, "C:\\NEW\\PLACE");
  chosen_directory("C:\\Junk", out, sizeof out);
  EXPECT_STREQ(out, "C:\\");
  browse_result_text("C:\\NEW", "*.JAV", out, sizeof out);
  EXPECT_STREQ(out, "C:\\NEW\\*.JAV");
  browse_result_text("C:\\", "*.JAV", out, sizeof out);
  EXPECT_STREQ(out, "C:\\*.JAV");
  // A result that does not fit is cut, never written beyond the buffer.
  char small[8];
  browse_result_text("C:\\LONGER", "*.JAV", small, sizeof small);
  EXPECT_STREQ(small, "C:\\LONG");

  EXPECT_EQ(browse_title_id(71), 42u);
  EXPECT_EQ(browse_title_id(72), 43u);
  EXPECT_EQ(browse_title_id(74), 45u);
}

class SourceAttributesRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsDialogState::set_pair(state.paths.save_dir, state.paths.save_pattern, "C:\\W", "*.JAV");
  }
  SourceAttributesCheck check(const char* extension, const char* indent, std::uint16_t* out_indent,
                              std::string* out_extension, bool java = false) {
    SourceAttributes a = source_attributes_begin();
    std::snprintf(a.extension, sizeof a.extension, "%s", extension);
    std::snprintf(a.indent, sizeof a.indent, "%s", indent);
    char ext[16] = "?";
    SourceAttributesCheck r = check_source_attributes(a, java, out_indent, ext, sizeof ext);
    *out_extension = ext;
    return r;
  }
  SettingsDialogState state;
};

TEST_F(SourceAttributesRecord, StartsFromTheSettings) {
  settings.indent = 7;
  settings.source_oem = 0;
  settings.unix_line_ends = 1;
  settings.copy_options = COPY_SEGMENT_HEADER;
  SourceAttributes a = source_attributes_begin();
  EXPECT_STREQ(a.extension, "JAV");
  EXPECT_STREQ(a.indent, "7");
  EXPECT_EQ(a.oem, 0);
  EXPECT_EQ(a.unix_line_ends, 1);
  EXPECT_EQ(a.curly_bracket_indent, 1);
  EXPECT_EQ(a.copy_without_comment, 0);
  EXPECT_EQ(a.copy_options, COPY_SEGMENT_HEADER);
}

TEST_F(SourceAttributesRecord, OkChecksTheIndentThenTheExtension) {
  struct Case {
    const char* extension;
    const char* indent;
    SourceAttributesCheck result;
    const char* taken;   // extension taken over on ok
    const char* shown;   // message shown, "" for none
  } cases[] = {
      {"CPP", "3", SourceAttributesCheck::ok, ".CPP", ""},
      {".CPP", "16", SourceAttributesCheck::ok, ".CPP", ""},
      {"cxx", "0", SourceAttributesCheck::ok, ".CXX", ""},
      {"ERR", "3", SourceAttributesCheck::bad_extension, "", "Extension ERR not allowed."},
      {"exe", "3", SourceAttributesCheck::bad_extension, "", "Extension EXE not allowed."},
      {"CCP", "3", SourceAttributesCheck::bad_extension, "", "Extension CCP not allowed."},
      {"", "3", SourceAttributesCheck::bad_extension, "", ""},
      // A bad indent is found first: no message, the dialog only beeps.
      {"ERR", "17", SourceAttributesCheck::bad_indent, "", ""},
      {"CPP", "", SourceAttributesCheck::bad_indent, "", ""},
      {"CPP", "1a", SourceAttributesCheck::bad_indent, "", ""},
      {"CPP", "-1", SourceAttributesCheck::bad_indent, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " / " + c.indent);
    CapturedBoxes boxes;
    std::uint16_t indent = 99;
    std::string ext;
    EXPECT_EQ(check(c.extension, c.indent, &indent, &ext), c.result);
    if (c.result == SourceAttributesCheck::ok) {
      EXPECT_EQ(ext, c.taken);
      EXPECT_EQ(std::to_string(indent), c.indent);
    }
    if (*c.shown) {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, c.shown);
    } else {
      EXPECT_TRUE(boxes.boxes.empty());
    }
  }

  // In Java mode the extension field is hidden and not checked.
  CapturedBoxes boxes;
  std::uint16_t indent = 0;
  std::string ext;
  EXPECT_EQ(check("ERR", "4", &indent, &ext, true), SourceAttributesCheck::ok);
  EXPECT_EQ(ext, "");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SourceAttributesRecord, AcceptedRecordChangesTheSettingsAndTheSavePattern) {
  SourceAttributes a = source_attributes_begin();
  a.oem = 0;
  a.unix_line_ends = 1;
  a.copy_without_comment = 1;
  a.copy_options = COPY_BLOCK_COMMENT;
  EXPECT_EQ(apply_source_attributes(a, false, 5, ".CPP"), 1);
  EXPECT_STREQ(settings.default_extension, ".CPP");
  EXPECT_STREQ(state.paths.save_pattern, "*.CPP");
  EXPECT_EQ(settings.indent, 5);
  EXPECT_EQ(settings.source_oem, 0);
  EXPECT_EQ(settings.unix_line_ends, 1);
  EXPECT_EQ(settings.copy_without_comment, 1);
  EXPECT_EQ(settings.copy_options, COPY_BLOCK_COMMENT);
  EXPECT_EQ(settings.settings_changed, 1);
  // Nothing is written to the settings file by the dialog.
  EXPECT_EQ(state.value_of("Indent"), "(missing)");

  // The same values again change nothing.
  settings.settings_changed = 0;
  a = source_attributes_begin();
  EXPECT_EQ(apply_source_attributes(a, false, 5, ".CPP"), 0);
  EXPECT_EQ(settings.settings_changed, 0);

  // A save pattern without an extension becomes "*" and the new one; in Java mode the
  // extension is left alone.
  std::strcpy(state.paths.save_pattern, "NAME");
  EXPECT_EQ(apply_source_attributes(a, false, 5, ".H"), 1);
  EXPECT_STREQ(state.paths.save_pattern, "*.H");
  EXPECT_EQ(apply_source_attributes(a, true, 5, ".C"), 0);
  EXPECT_STREQ(settings.default_extension, ".H");
}

TEST(AllowedExtensions, ForbiddenExtensionsAreRefusedInAnyCase) {
  SettingsDialogState state;
  struct Case {
    const char* name;
    bool java;
    int allowed;
  } cases[] = {
      {"A.CPP", false, 1},   {"A.err", false, 0},  {"X.Exe", false, 0}, {"lib.dll", false, 0},
      {"j.job", false, 0},   {"j.JER", false, 0},  {"c.ccp", false, 0}, {"c.jcp", false, 1},
      {"c.jcp", true, 0},    {"c.ccp", true, 1},   {"*.EXE", false, 1}, {"A?.DLL", false, 1},
      {"NAME", false, 1},    {"A.B.EXE", false, 0},  // the last extension counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.java_mode = c.java ? 1 : 0;
    CapturedBoxes boxes;
    EXPECT_EQ(is_allowed_extension(c.name, 0), c.allowed);
    EXPECT_TRUE(boxes.boxes.empty());
  }
}

}  // namespace
}  // namespace zent
