// Export in the real program under Wine: Export as text file (Ctrl+X) through the Export as dialog writes the sample's diagram as an interchange file, export under the remembered name asks nothing, and replacing a file asks first. Screenshots of the dialog and the diagram.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_EXPORT = 2250;
constexpr unsigned CMD_EXPORT_AS = 2255;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/export/" + name);
}

// The file's lines without their CR LF.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

bool has_line_starting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0) return true;
  return false;
}

class ExportInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\n"));
    ASSERT_TRUE(gui::copy_test_file(data_file("SAMPLE.CPP"), dir_.at(L"SAMPLE.CPP")));
  }
  void TearDown() override { program_.exit_or_kill(); }

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  void start() {
    ASSERT_TRUE(program_.start(L"-i=\"" + ini() + L"\" \"" + dir_.at(L"SAMPLE.CPP") + L"\"", dir_.path()));
    ASSERT_TRUE(program_.open_boxes().empty());
  }
  HWND open_export_dialog_by_key() {
    SetForegroundWindow(program_.frame());
    program_.idle();
    program_.press_key('X', {VK_CONTROL});
    return program_.wait_window(L"#32770", L"Export as", 10000);
  }

  TempFolder dir_{L"zent gui export "};
  Program program_;
};

TEST_F(ExportInTheProgram, ExportAsWritesTheDiagramAndExportUnderTheNameAsksNothing) {
  start();
  EXPECT_TRUE(program_.item_enabled(CMD_EXPORT_AS)) << "Export as is gray";
  EXPECT_EQ(program_.menu_text(CMD_EXPORT_AS), L"&Export as...\tCtrl+X");

  HWND dialog = open_export_dialog_by_key();
  ASSERT_NE(dialog, nullptr) << "Ctrl+X shows no Export as dialog";
  gui::expect_screenshot(dialog, L"export-dialog");
  const std::wstring target = dir_.at(L"OUT.WDX");
  gui::choose_file_name(dialog, target);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000)) << "the dialog stayed";
  program_.idle();
  EXPECT_TRUE(program_.open_boxes().empty()) << gui::narrow(gui::box_text(program_.open_boxes().front()));

  bool exists = false;
  const std::string first = gui::read_file(target, &exists);
  ASSERT_TRUE(exists) << "no file was written";
  const std::vector<std::string> lines = lines_of(first);
  ASSERT_GE(lines.size(), 12u) << first;
  EXPECT_EQ(lines[0].rfind("Zentavir=JAV V6.0 ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "ShortInfo;");
  EXPECT_TRUE(has_line(lines, "Options;"));
  EXPECT_TRUE(has_line_starting(lines, "ScreenFont="));
  EXPECT_TRUE(has_line_starting(lines, "LastLevelId="));
  // The sample's constructs, each as its keyword lines with the texts of the source.
  for (const char* line : {"Line=class Counter", "Line=int classify(int value)", "Line=int main()",
                           "Line=value > 10", "Line=int i = 0; i < 5; i++", "Line=total > 100", "Line=total < 3",
                           "Line=total += classify(i);", "EndReturn;", "EndClass;", "EndCSwitch;",
                           "EndCCaseBranch;", "EndDefault;", "EndIf;", "EndFor;", "EndWhile;", "EndDoWhile;",
                           "EndFunction;"})
    EXPECT_TRUE(has_line(lines, line)) << line << "\n" << first;
  for (const char* start : {"Class:", "Public:", "Private:", "Function:", "CSwitch:", "CCaseBranch:", "Default:",
                            "If:", "For:", "While:", "DoWhile:", "Return:", "Break:", "Level="})
    EXPECT_TRUE(has_line_starting(lines, start)) << start;
  EXPECT_EQ(lines.back(), "EndLevel;");
  gui::expect_screenshot(program_.frame(), L"export-diagram");

  // Export under the remembered name: no dialog, the previous export kept as its backup.
  ASSERT_TRUE(program_.send_command(CMD_EXPORT));
  program_.idle();
  EXPECT_TRUE(program_.open_boxes().empty()) << "export under the remembered name asked something";
  const std::string second = gui::read_file(target, &exists);
  ASSERT_TRUE(exists) << "the export under the remembered name left no file under it";
  // The same diagram written again in full: every line but the header's time stamp as the
  // first export had it, while that one now lies under the backup name.
  const std::vector<std::string> again = lines_of(second);
  ASSERT_EQ(again.size(), lines.size()) << second;
  EXPECT_EQ(again[0].rfind("Zentavir=JAV V6.0 ", 0), 0u) << again[0];
  EXPECT_EQ(std::vector<std::string>(again.begin() + 1, again.end()),
            std::vector<std::string>(lines.begin() + 1, lines.end()));
  EXPECT_EQ(gui::read_file(dir_.at(L"OUT.~WD")), first);
}

TEST_F(ExportInTheProgram, ExportAsOverAnExistingFileAsksBeforeReplacingIt) {
  ASSERT_TRUE(gui::write_file(dir_.at(L"OLD.WDX"), "the previous export\r\n"));
  start();
  HWND dialog = open_export_dialog_by_key();
  ASSERT_NE(dialog, nullptr);
  gui::choose_file_name(dialog, dir_.at(L"OLD.WDX"));
  HWND box = program_.wait_box(L"already exists");
  ASSERT_NE(box, nullptr) << "no question before the file is replaced";
  gui::expect_screenshot(box, L"export-replace-question");
  EXPECT_TRUE(program_.answer(box, IDNO));
  EXPECT_TRUE(IsWindow(dialog)) << "the dialog ended after No";
  EXPECT_EQ(gui::read_file(dir_.at(L"OLD.WDX")), "the previous export\r\n");
  gui::press_button(dialog, IDCANCEL);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000));
  program_.idle();
  EXPECT_EQ(gui::read_file(dir_.at(L"OLD.WDX")), "the previous export\r\n");
  EXPECT_FALSE(gui::file_exists(dir_.at(L"OLD.~WD")));
}

// A batch export (-e) or save (-s) writes the file under the name given and ends by itself
// with code 0, the frame never shown: the export as interchange lines, the save as source with its header marker.
TEST_F(ExportInTheProgram, BatchExportOrSaveWritesTheNamedFileAndEnds) {
  struct Case {
    const wchar_t* option;
    const wchar_t* name;
    const char* first_line_start;
    const char* line;  // a line the file must hold
    const char* last_line;
  } cases[] = {
      {L"-e=", L"BATCH.WDX", "Zentavir=JAV V6.0 ", "Line=int classify(int value)", "EndLevel;"},
      {L"-s=", L"BATCH.CPP", "/* Zentavir V6.0 ", "int classify(int value)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(gui::narrow(c.option));
    const std::wstring target = dir_.at(c.name);
    ASSERT_TRUE(program_.launch(L"-i=\"" + ini() + L"\" " + c.option + L"\"" + target + L"\" \"" +
                                    dir_.at(L"SAMPLE.CPP") + L"\"",
                                dir_.path()));
    bool shown = false;
    DWORD code = 99;
    ASSERT_TRUE(program_.wait_batch_end(30000, &code, &shown)) << "the batch run waits";
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(shown);
    bool exists = false;
    const std::string written = gui::read_file(target, &exists);
    const std::vector<std::string> lines = lines_of(written);
    ASSERT_TRUE(exists) << "the batch run wrote nothing";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind(c.first_line_start, 0), 0u) << lines[0];
    EXPECT_TRUE(has_line(lines, c.line)) << written;
    if (c.last_line) {
      EXPECT_EQ(lines.back(), c.last_line);
    }
    program_.kill();
  }
}

}  // namespace
}  // namespace zent
