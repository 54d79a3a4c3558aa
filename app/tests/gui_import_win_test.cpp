// Interchange import in the real program under Wine: the sample exported with Export as and opened again from its .WDX through the Open dialog shows the same diagram; a file with warnings is loaded, writes its .ERR file and says where the list is; without ZENT-IMP.DLL the program says so and shows no diagram of the file. Screenshots of the diagrams and the messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/import_exports_win.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_OPEN = 2205;
constexpr unsigned CMD_EXPORT_AS = 2255;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/import/" + name);
}
// The sample diagram that the export's program test exports too.
std::wstring sample_file() { return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/export/SAMPLE.CPP"); }

// Hides the program's import library for one test and puts it back afterwards. The
// program's tests run alone (RUN_SERIAL), so no other test misses it meanwhile.
class HiddenImportLibrary {
 public:
  HiddenImportLibrary()
      : library_(gui::bin_folder() + L"ZENT-IMP.DLL"), hidden_(gui::bin_folder() + L"ZENT-IMP.DLL.hidden") {
    hidden = MoveFileExW(library_.c_str(), hidden_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }
  ~HiddenImportLibrary() {
    if (hidden) MoveFileExW(hidden_.c_str(), library_.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  HiddenImportLibrary(const HiddenImportLibrary&) = delete;
  HiddenImportLibrary& operator=(const HiddenImportLibrary&) = delete;
  bool hidden = false;

 private:
  std::wstring library_;
  std::wstring hidden_;
};

class ImportInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\n"));
    ASSERT_TRUE(gui::copy_test_file(sample_file(), dir_.at(L"SAMPLE.CPP")));
    ASSERT_TRUE(gui::copy_test_file(data_file("WARN.WDX"), dir_.at(L"WARN.WDX")));
  }
  void TearDown() override {
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  void start(const wchar_t* document) {
    ASSERT_TRUE(program_.start(L"-i=\"" + ini() + L"\" \"" + dir_.at(document) + L"\"", dir_.path()));
    ASSERT_TRUE(program_.open_boxes().empty()) << gui::narrow(gui::box_text(program_.open_boxes().front()));
  }
  // A file dialog of the program: the name typed into its name field, then Ok.
  void choose(HWND dialog, const std::wstring& name) {
    gui::choose_file_name(dialog, name);
    ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000)) << "the file dialog stayed";
  }
  // The diagram exported through Export as into the file `name`.
  void export_as(const wchar_t* name) {
    program_.post_command(CMD_EXPORT_AS);
    HWND dialog = program_.wait_window(L"#32770", L"Export as", 10000);
    ASSERT_NE(dialog, nullptr) << "no Export as dialog";
    choose(dialog, dir_.at(name));
    program_.idle();
    ASSERT_TRUE(program_.open_boxes().empty()) << gui::narrow(gui::box_text(program_.open_boxes().front()));
    ASSERT_TRUE(gui::file_exists(dir_.at(name)));
  }
  // Open of an interchange file through the Open dialog, with Ok to the conversion question.
  void open_interchange_file(const wchar_t* name) {
    program_.post_command(CMD_OPEN);
    HWND open = program_.wait_window(L"#32770", L"Open", 10000);
    ASSERT_NE(open, nullptr) << "no Open dialog";
    choose(open, dir_.at(name));
    HWND question = program_.wait_box(L"will be converted from WDX");
    ASSERT_NE(question, nullptr) << "no conversion question";
    ASSERT_TRUE(program_.answer(question, IDOK));
  }
  // Opens the file, waits for the message that holds `part`, saves its picture as `shot`,
  // answers it with Ok and gives its text ("" when none came).
  std::string open_with_message(const wchar_t* name, const wchar_t* part, const wchar_t* shot) {
    open_interchange_file(name);
    HWND box = program_.wait_box(part);
    EXPECT_NE(box, nullptr) << "no message saying " << gui::narrow(part);
    if (!box) return std::string();
    const std::string said = gui::narrow(gui::box_text(box));
    gui::expect_screenshot(box, shot);
    EXPECT_TRUE(program_.answer(box, IDOK));
    program_.idle();
    return said;
  }
  std::string frame_title() const { return gui::narrow(gui::window_text(program_.frame())); }

  TempFolder dir_{L"zent gui import "};
  Program program_;
};

TEST_F(ImportInTheProgram, TheExportedSampleOpensAgainAsTheSameDiagram) {
  start(L"SAMPLE.CPP");
  export_as(L"OUT.WDX");
  gui::expect_screenshot(program_.frame(), L"import-sample-source");
  open_interchange_file(L"OUT.WDX");
  program_.idle();
  EXPECT_TRUE(program_.open_boxes().empty()) << gui::narrow(gui::box_text(program_.open_boxes().front()));
  // A converted file becomes an untitled diagram.
  EXPECT_NE(frame_title().find("(Untitled)"), std::string::npos) << frame_title();
  EXPECT_EQ(program_.diagram_windows().size(), 1u);
  EXPECT_FALSE(gui::file_exists(dir_.at(L"OUT.ERR"))) << gui::read_file(dir_.at(L"OUT.ERR"));
  gui::expect_screenshot(program_.frame(), L"import-sample-wdx");

  // Exported again from the imported diagram, the file says the same but for its time stamp.
  const std::string first = gui::read_file(dir_.at(L"OUT.WDX"));
  export_as(L"AGAIN.WDX");
  const std::string again = gui::read_file(dir_.at(L"AGAIN.WDX"));
  auto body = [](const std::string& text) { return text.substr(text.find("\r\n")); };
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(body(again), body(first));
}

TEST_F(ImportInTheProgram, AFileWithWarningsLoadsAndWritesItsErrorFile) {
  start(L"SAMPLE.CPP");
  const std::string said = open_with_message(L"WARN.WDX", L"Error list in", L"import-warnings-report");
  EXPECT_NE(said.find("0 errors and 1 warnings"), std::string::npos) << said;
  EXPECT_NE(said.find("WARN.ERR"), std::string::npos) << said;
  EXPECT_NE(frame_title().find("(Untitled) - [Top:int main()]"), std::string::npos) << frame_title();
  const std::string errors = gui::read_file(dir_.at(L"WARN.ERR"));
  EXPECT_NE(errors.find("Warning"), std::string::npos) << errors;
  EXPECT_EQ(errors.substr(errors.size() - 2), "\r\n");
  gui::expect_screenshot(program_.frame(), L"import-warnings-diagram");
  // The diagram is the file's, the empty branch filled in.
  export_as(L"CHECK.WDX");
  const std::string again = gui::read_file(dir_.at(L"CHECK.WDX"));
  for (const char* line : {"Line=int main()", "Line=int x = 1;", "Label=x > 0", "Line=x = 0;", "Line=a diagram with an empty branch"})
    EXPECT_TRUE(gui::contains(again, line)) << line << "\n" << again;
}

TEST_F(ImportInTheProgram, WithoutTheImportLibraryTheFileIsNotOpened) {
  ASSERT_TRUE(gui::copy_test_file(data_file("WARN.WDX"), dir_.at(L"NOLIB.WDX")));
  HiddenImportLibrary hide;
  ASSERT_TRUE(hide.hidden) << "the import library could not be moved aside";
  start(L"SAMPLE.CPP");
  const std::string said = open_with_message(L"NOLIB.WDX", L"Dynamic Link Library", L"import-no-library");
  EXPECT_NE(said.find("zent-imp.dll not found or incorrect"), std::string::npos) << said;
  for (HWND other : program_.open_boxes()) ADD_FAILURE() << gui::narrow(gui::box_text(other));
  EXPECT_FALSE(gui::file_exists(dir_.at(L"NOLIB.ERR")));
  gui::expect_screenshot(program_.frame(), L"import-no-library-frame");
  // What is shown is a new diagram, nothing of the file's.
  export_as(L"CHECK.WDX");
  const std::string shown = gui::read_file(dir_.at(L"CHECK.WDX"));
  EXPECT_FALSE(gui::contains(shown, "int x = 1;")) << shown;
  EXPECT_FALSE(gui::contains(shown, "int main()")) << shown;
}

// The parser callbacks and the do-nothing procedures are found under their exact names, as
// the import library and other editions' code look them up; the do-nothing ones answer 0.
TEST(ImportExports, EveryNameResolvesAndTheUnusedOnesAnswerZero) {
  const std::wstring path = gui::bin_folder() + L"zent-cpp-exports.dll";
  HMODULE exports = LoadLibraryW(path.c_str());
  ASSERT_NE(exports, nullptr) << GetLastError();
  for (const char* name : {"WRITE_ELEMENT_V2", "WRITE_LEVEL_START_V2", "WRITE_LEVEL_END", "WRITE_TREE_START",
                           "WRITE_TREE_END", "PARSE_ERROR_V2", "WRITE_DEBUG"})
    EXPECT_NE(GetProcAddress(exports, name), nullptr) << name;
  using NoArguments = int (*)();
  for (const char* name : {"WRITE_ELEMENT", "WRITE_LEVEL_START", "PARSE_ERROR", "GETCARD", "TELLERROR", "REINITGETCARD",
                           "QUERYCONTINUE", "SY_GET_CARD", "SY_TELL_ERROR", "SY_REINIT_GET_CARD", "SY_QUERY_CONTINUE"}) {
    auto proc = reinterpret_cast<NoArguments>(reinterpret_cast<void*>(GetProcAddress(exports, name)));
    ASSERT_NE(proc, nullptr) << name;
    EXPECT_EQ(proc(), 0) << name;
  }
  for (const char* name : {"ERRORLISTDLGPROC", "GENERATEDLGPROC"}) {
    auto proc = reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(GetProcAddress(exports, name)));
    ASSERT_NE(proc, nullptr) << name;
    EXPECT_EQ(proc(nullptr, WM_INITDIALOG, 0, 0), 0) << name;
  }
  // The lower-case spelling is not an export: names are compared with their case.
  EXPECT_EQ(GetProcAddress(exports, "write_element_v2"), nullptr);
  FreeLibrary(exports);
}

}  // namespace
}  // namespace zent
