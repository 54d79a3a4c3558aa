// The dialog run of template 535 on real windows, for the dialog types no menu command of the
// program opens yet (Export as, Generate as) and for what the run gives back: a helper
// thread works the dialog as a user would, the test checks the result and the document.
#include "app/file_dialogs_win.h"

#include <commdlg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/resources/file_dialogs_ids.h"
#include "app/tests/file_dialogs_support.h"
#include "app/tests/frame_helpers_support.h"
#include "app/tests/gui_support.h"
#include "app/tests/settings_dialogs_support.h"
#include "core/formats/diagram_file.h"
#include "core/platform/helpers.h"
#include "render/tests/dialog_test_driver_win.h"

namespace zent {
namespace {

using dialog_test::field;
using dialog_test::press;
using dialog_test::rect_in;
using dialog_test::set_field;
using dialog_test::still_open;
using dialog_test::with_dialog;

constexpr unsigned kTitle = 13;  // "Save as"
// Runs started with this number show the caption "Open", the text their with_dialog calls look
// for.
constexpr unsigned kOpenTitle = 12;

// The search starts at -1, so it covers the whole list, and it compares whole entries without
// regard to case: "ledger.cpp" finds LEDGER.CPP. An absent name gives LB_ERR, which is -1, so
// callers test for >= 0.
int list_index(HWND dialog, const char* name) {
  return static_cast<int>(SendMessageA(GetDlgItem(dialog, IDC_FILE_LIST), LB_FINDSTRINGEXACT,
                                       static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name)));
}

// Gives each test four files in the directory of state, with DOC.CPP as the open document and "Old
// info" as its short information. The tests then compare files with fixture() to see that a dialog
// left them alone.
class FileDialogRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    use_mode(false);
    for (const char* name : {"DOC.CPP", "PAYROLL.JAV", "HOSTED.VRX", "LEDGER.CPP"})
      std::ofstream(state.path(name), std::ios::binary) << fixture(name);
    DocumentNames::name(current_file, upper(state.path("DOC.CPP")).c_str());
    // The old pointer has to be kept before short_info is replaced. TearDown frees whatever
    // short_info points to by then and puts the kept pointer back, so a test must leave a block
    // there that free_block accepts.
    saved_short_info_ = short_info;
    short_info = pool_strdup("Old info");
  }
  void TearDown() override {
    free_block(short_info);
    short_info = saved_short_info_;
  }

  static std::string upper(std::string s) {
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // plain char can hold for letters outside ASCII.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  // Starts from a zeroed record, so fields not set here, such as default_extension and
  // read_only_checked, are empty or zero. The flags suit the save dialogs; tests that open a file
  // overwrite them.
  FileDialogRun run_of(FileDialogType type, const std::string& path, const char* pattern) {
    FileDialogRun run{};
    run.type = type;
    std::snprintf(run.path, sizeof run.path, "%s", path.c_str());
    std::snprintf(run.pattern, sizeof run.pattern, "%s", pattern);
    std::snprintf(run.directory, sizeof run.directory, "%s", state.path("").c_str());
    run.flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    return run;
  }

  SettingsDialogState state;
  DocumentNames names;
  CapturedBoxes boxes;
  char* saved_short_info_ = nullptr;
};

TEST_F(FileDialogRuns, ExportAsNeverReplacesTheOpenSource) {
  FileDialogRun run = run_of(FILE_DIALOG_EXPORT_AS, state.path("DOC.CPP"), "*.WDX");
  std::snprintf(run.default_extension, sizeof run.default_extension, "WDX");
  bool stayed = false;
  // The first lambda works the dialog, the second opens it, and the result is what the second
  // returns. The locals are captured by reference and read only after with_dialog has returned.
  int result = with_dialog("Save as", [&](HWND d) {
    press(d, IDOK);
    stayed = still_open(d);
    dialog_test::save_dialog_screenshot(d, "filedlg-export-as.bmp");
    // The first OK was pressed with the path of the open document still in place. This bare name
    // then has to come back completed with the directory and the default extension, as TABLES.WDX
    // in capitals.
    set_field(d, IDC_FILE_NAME, "tables");
    press(d, IDOK);
  }, [&] { return run_file_dialog(nullptr, kTitle, &run); });
  EXPECT_TRUE(stayed);
  // Stops the test here if no message was captured, since the next check indexes the first one.
  ASSERT_GE(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            "Impossible to overwrite current source file. Please use another file name.");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(std::string(run.path), upper(state.path("TABLES.WDX")));
  EXPECT_EQ(fixture("DOC.CPP"), gui::read_file(gui::widen(state.path("DOC.CPP"))));
}

TEST_F(FileDialogRuns, GenerateAsHasNoShortInformationAndEndsBelowTheDrives) {
  FileDialogRun run = run_of(FILE_DIALOG_GENERATE_AS, state.path("OUT.C"), "*.C");
  bool hidden = false;
  // The starting values differ, so the comparison fails if the measuring lambda never runs.
  int below = -1, wanted = 0;
  int result = with_dialog("Save as", [&](HWND d) {
    hidden = !IsWindowVisible(GetDlgItem(d, IDC_SHORT_INFO_EDIT)) &&
             !IsWindowVisible(GetDlgItem(d, IDC_SHORT_INFO_SHOWN)) &&
             !IsWindowVisible(GetDlgItem(d, IDC_SHORT_INFO_LABEL)) &&
             !IsWindowVisible(GetDlgItem(d, IDC_FILE_OPTIONS));
    RECT client;
    GetClientRect(d, &client);
    below = client.bottom - rect_in(d, IDC_DRIVES).bottom;
    // The expected gap follows the height of the system font: with a height of 16 pixels it is 3 *
    // 16 / 4 = 12. MulDiv rounds to the nearest pixel.
    wanted = MulDiv(3, HIWORD(GetDialogBaseUnits()), 4);
    dialog_test::save_dialog_screenshot(d, "filedlg-generate-as.bmp");
    press(d, IDCANCEL);
  }, [&] { return run_file_dialog(nullptr, kTitle, &run); });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(below, wanted);
  EXPECT_STREQ(short_info, "Old info");
}

TEST_F(FileDialogRuns, SaveAsTakesTheShortInformationOnlyAtOk) {
  FileDialogRun run = run_of(FILE_DIALOG_SAVE_AS, state.path("DOC.CPP"), "*.CPP");
  std::string shown;
  LRESULT limit = 0;
  int result = with_dialog("Save as", [&](HWND d) {
    shown = field(d, IDC_SHORT_INFO_EDIT);
    limit = SendMessageA(GetDlgItem(d, IDC_SHORT_INFO_EDIT), EM_GETLIMITTEXT, 0, 0);
    // The text is changed before Cancel, so a dialog that stored it while typing would fail the
    // check on short_info below.
    set_field(d, IDC_SHORT_INFO_EDIT, "New info");
    press(d, IDCANCEL);
  }, [&] { return run_file_dialog(nullptr, kTitle, &run); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shown, "Old info");
  EXPECT_EQ(limit, 29988);
  EXPECT_STREQ(short_info, "Old info");  // Cancel changes nothing

  // The same run record is used again after the cancelled dialog. Its default_extension was never
  // set by this test, yet "fresh" is expected to come back as FRESH.CPP.
  result = with_dialog("Save as", [&](HWND d) {
    set_field(d, IDC_SHORT_INFO_EDIT, "New info\r\nsecond line");
    set_field(d, IDC_FILE_NAME, "fresh");
    press(d, IDOK);
  }, [&] { return run_file_dialog(nullptr, kTitle, &run); });
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(short_info, "New info\r\nsecond line");
  EXPECT_EQ(std::string(run.path), upper(state.path("FRESH.CPP")));
  // No FRESH.CPP exists, so OFN_OVERWRITEPROMPT has nothing to ask about.
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(state.path("FRESH.CPP")));  // the dialog writes nothing
}

TEST_F(FileDialogRuns, AProposedPatternIsAppliedAtOnce) {
  // The path holds a pattern that differs from the run's own. The one in the path must win: the
  // list shows ledger.cpp and not payroll.jav.
  FileDialogRun run = run_of(FILE_DIALOG_SAVE_AS, "*.CPP", "*.JAV");
  std::string name;
  // Both indexes start at values that fail the checks below, so the test cannot pass without the
  // list being read.
  int ledger = -1, payroll = 0;
  bool open = false;
  int result = with_dialog("Save as", [&](HWND d) {
    // The list may be filled only after the dialog appears, so the lookups wait for the expected
    // entry first.
    dialog_test::wait_for([&] { return list_index(d, "ledger.cpp") >= 0; }, 5000);
    open = still_open(d);
    name = field(d, IDC_FILE_NAME);
    ledger = list_index(d, "ledger.cpp");
    payroll = list_index(d, "payroll.jav");
    press(d, IDCANCEL);
  }, [&] { return run_file_dialog(nullptr, kTitle, &run); });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(open);
  EXPECT_EQ(name, "*.CPP");
  EXPECT_GE(ledger, 0);
  EXPECT_LT(payroll, 0);
}

TEST_F(FileDialogRuns, OpenReportsReadOnlyWritableAndRefusesLongNames) {
  struct Case {
    const char* title;
    const char* name;
    bool read_only;
    bool writable;
  } cases[] = {
      {"read only chosen", "PAYROLL.JAV", true, true},
      {"host edition", "HOSTED.VRX", false, false},
      {"plain", "LEDGER.CPP", false, true},
  };
  // The two results are independent: PAYROLL.JAV is chosen as read only and still reported
  // writable, while HOSTED.VRX is not writable although read only was left unchecked. The typed
  // names also need not match the *.JAV pattern.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    FileDialogRun run = run_of(FILE_DIALOG_OPEN, "", "*.JAV");
    run.flags = OFN_PATHMUSTEXIST;
    run.read_only_checked = c.read_only;
    int result = with_dialog("Open", [&](HWND d) {
      set_field(d, IDC_FILE_NAME, c.name);
      press(d, IDOK);
    }, [&] { return run_file_dialog(nullptr, kOpenTitle, &run); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(upper(run.path), upper(state.path(c.name)));
    EXPECT_EQ(run.read_only_checked, c.read_only);
    EXPECT_EQ(run.writable, c.writable);
  }

  // A double click on a file chooses it as OK does, with the same checks.
  {
    FileDialogRun run = run_of(FILE_DIALOG_OPEN, "", "*.VRX");
    run.flags = OFN_PATHMUSTEXIST;
    int result = with_dialog("Open", [&](HWND d) {
      HWND list = GetDlgItem(d, IDC_FILE_LIST);
      dialog_test::wait_for([&] { return list_index(d, "hosted.vrx") >= 0; }, 5000);
      // LB_SETCURSEL does not notify the parent, so the selection change and the double click are
      // sent by hand, in the order a real double click produces them.
      SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(list_index(d, "hosted.vrx")), 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    }, [&] { return run_file_dialog(nullptr, kOpenTitle, &run); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(upper(run.path), upper(state.path("HOSTED.VRX")));
    EXPECT_FALSE(run.writable);
  }

  // A program to run may well be an .EXE; a document may not.
  std::ofstream(state.path("TOOL.EXE"), std::ios::binary) << "MZ";
  for (FileDialogType type : {FILE_DIALOG_PROGRAM, FILE_DIALOG_OPEN}) {
    SCOPED_TRACE(static_cast<int>(type));
    FileDialogRun run = run_of(type, "", "");
    run.flags = OFN_PATHMUSTEXIST;
    bool stayed = false;
    // Messages add up over both passes, so each pass counts only its own: none for the program,
    // one for the refused document.
    const std::size_t boxes_before = boxes.boxes.size();
    int result = with_dialog("Open", [&](HWND d) {
      set_field(d, IDC_FILE_NAME, "TOOL.EXE");
      press(d, IDOK);
      stayed = still_open(d);
      // For a program, OK has already closed the dialog and there is nothing left to cancel. For a
      // document, Cancel ends the run, which is why 0 is expected.
      if (stayed) press(d, IDCANCEL);
    }, [&] { return run_file_dialog(nullptr, kOpenTitle, &run); });
    const bool program = type == FILE_DIALOG_PROGRAM;
    EXPECT_EQ(result, program ? 1 : 0);
    EXPECT_EQ(stayed, !program);
    EXPECT_EQ(boxes.boxes.size() - boxes_before, program ? 0u : 1u);
  }
  // Emptied because the last part expects exactly one message in total.
  boxes.boxes.clear();

  // A name longer than a path never arrives cut to another file's name.
  FileDialogRun run = run_of(FILE_DIALOG_OPEN, "", "*.JAV");
  run.flags = 0;
  // This makes 304 characters, more than the 260 of MAX_PATH.
  const std::string long_name = std::string(300, 'A') + ".JAV";
  bool stayed = false;
  int result = with_dialog("Open", [&](HWND d) {
    set_field(d, IDC_FILE_NAME, long_name);
    press(d, IDOK);
    stayed = still_open(d);
    press(d, IDCANCEL);
  }, [&] { return run_file_dialog(nullptr, kOpenTitle, &run); });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(boxes.boxes[0].text.rfind("The file name is too long:", 0), 0u);
}

// Another caller of the exported hooks passes them only the two-word record (writable, type),
// or nothing: the hooks set the writable word and touch no byte behind it.
struct GuardedRecord {
  std::uint16_t writable;
  std::uint16_t type;
  // Begins right behind the two words, at offset 4 with no padding between, so the first byte
  // written past them is noticed.
  unsigned char guard[1024];
};

TEST_F(FileDialogRuns, ExportedHooksKeepToTheTwoWordsOfAnyCaller) {
  struct Case {
    const char* title;
    bool save;
    bool with_record;
    const char* name;
    std::uint16_t writable;  // the word after OK (without a record: the word as it was)
  } cases[] = {
      {"open a plain file", false, true, "LEDGER.CPP", 1},
      {"open a host edition's file", false, true, "HOSTED.VRX", 0},
      {"open without a record", false, false, "LEDGER.CPP", 7},
      {"save over a file", true, true, "LEDGER.CPP", 1},
      {"save a new file", true, true, "NEWONE.CPP", 1},
      {"save without a record", true, false, "NEWTWO.CPP", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    GuardedRecord record;
    // The fill must come before the two words are set, or it would overwrite them.
    std::memset(&record, 0xA5, sizeof record);
    // 7 is neither of the values a hook stores here, 0 or 1, so a word that was left alone can be
    // told from one that was set.
    record.writable = 7;
    record.type = static_cast<std::uint16_t>(c.save ? FILE_DIALOG_SAVE_AS : FILE_DIALOG_OPEN);
    char file[1024] = "";
    const std::string directory = state.path("");
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hInstance = GetModuleHandleA(nullptr);
    // The filter is a list of name and pattern pairs ended by an empty string; the literal's own
    // terminator supplies that second zero.
    ofn.lpstrFilter = "Sources\0*.CPP;*.VRX\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = directory.c_str();
    ofn.lpstrTitle = c.save ? "Save as" : "Open";
    // Without OFN_EXPLORER the system uses the old-style dialog, which takes a whole replacement
    // template and needs OFN_LONGNAMES to handle long names. OFN_OVERWRITEPROMPT is left out, so
    // saving over LEDGER.CPP goes through without a question.
    ofn.Flags = OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_LONGNAMES;
    // Zero stands for a caller that passes no record, so the hooks have to cope with a null
    // pointer here.
    ofn.lCustData = c.with_record ? reinterpret_cast<LPARAM>(&record) : 0;
    ofn.lpfnHook = c.save ? HOOK_SAVE_GEN_PROC : HOOK_OPEN_BAUST_PROC;
    ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_FILE_DIALOG);
    BOOL result = with_dialog(ofn.lpstrTitle, [&](HWND d) {
      set_field(d, IDC_FILE_NAME, c.name);
      // c is a reference into the array, so comparing addresses picks out the first case and takes
      // just one screenshot.
      if (&c == &cases[0]) dialog_test::save_dialog_screenshot(d, "filedlg-other-caller-open.bmp");
      press(d, IDOK);
    }, [&] { return c.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn); });
    EXPECT_TRUE(result);
    EXPECT_EQ(upper(file), upper(state.path(c.name)));
    EXPECT_EQ(record.writable, c.writable);
    EXPECT_EQ(record.type, c.save ? FILE_DIALOG_SAVE_AS : FILE_DIALOG_OPEN);
    std::size_t touched = 0;
    // Each comparison adds 0 or 1, so the sum is the number of guard bytes that changed.
    for (unsigned char b : record.guard) touched += b != 0xA5;
    EXPECT_EQ(touched, 0u);
    EXPECT_TRUE(boxes.boxes.empty());  // no replace question: this caller did not ask for one
    // Checked after every case, including the one that saves over this very file: choosing a name
    // must not alter its contents.
    EXPECT_EQ(fixture("LEDGER.CPP"), gui::read_file(gui::widen(state.path("LEDGER.CPP"))));
  }
}

}  // namespace
}  // namespace zent
