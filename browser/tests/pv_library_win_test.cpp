// The built ZENT-PV.DLL as its caller meets it: loaded by name, bound by GetProcAddress, its project dialog and its choice among definitions worked by messages from a helper thread, in English and German, with screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "browser/browser_api.h"
#include "browser/tests/pv_library_support.h"
#include "render/tests/dialog_test_driver_win.h"

namespace zent {
namespace {

using namespace dialog_test;

// The open dialog's file name: the explorer-style combo box, or the edit field of the older form.
constexpr int kFileNameCombo = 1148;
constexpr int kFileNameEdit = 1152;
constexpr int kChoiceList = 3;

// The static runs the load once, on first use, and the handle is kept for the life of the test
// program. A failed load is kept as null too, so tests assert the handle before they bind entries.
HMODULE library() {
  static HMODULE dll = LoadLibraryA((executable_folder() + "ZENT-PV.DLL").c_str());
  return dll;
}

// Looks the name up afresh at each call and casts the address to the wanted procedure type. A name
// that is not exported comes back as a null pointer, so it must not be called unchecked under a
// new name.
template <typename F>
F entry(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library(), name)));
}

TEST(PvLibraryExports, EveryEntryUnderItsUpperCaseNameAndTheSpellingTheProgramBinds) {
  ASSERT_NE(library(), nullptr) << "ZENT-PV.DLL beside the test";
  const char* upper[] = {"PTK_GETDBNAME", "PTK_BROWSE",  "PTK_GETFIRST", "PTK_GETPREVIOUS",
                         "PTK_GETNEXT",   "PTK_GETLAST", "PTK_CLOSE"};
  // The loop pairs upper[i] with kBrowserEntryNames[i], so both tables need the same length and
  // the same order.
  static_assert(sizeof upper / sizeof upper[0] == kBrowserEntryCount, "one upper-case name per bound name");
  for (std::size_t i = 0; i < kBrowserEntryCount; ++i) {
    FARPROC named = GetProcAddress(library(), upper[i]);
    EXPECT_NE(named, nullptr) << upper[i];
    // Both spellings must lead to one address, not merely both exist.
    EXPECT_EQ(GetProcAddress(library(), kBrowserEntryNames[i]), named) << kBrowserEntryNames[i];
    // No decorated or lower-case leftovers of the compiler.
    EXPECT_EQ(GetProcAddress(library(), (std::string("_") + upper[i]).c_str()), nullptr) << upper[i];
  }
  EXPECT_NE(GetProcAddress(library(), "DLGPRC_DEFLIST"), nullptr);
  // GetProcAddress compares names with their case, so this all-lower-case spelling has to fail
  // although the upper-case one is exported.
  EXPECT_EQ(GetProcAddress(library(), "ptk_getdbname"), nullptr);
}

// --- The caller --------------------------------------------------------------------------------

struct Language {
  // Becomes part of the test's name and of the screenshot file names, so it has to be unique and
  // made of letters and digits only.
  const char* name;
  const char* host_module;  // module whose LanguageResource the owner window carries; null: this program
  // Title of the open dialog and of the warning box alike; the tests tell the two windows apart by
  // handle.
  const char* project_title;
  // The end of the warning, after the file's name; the leading space belongs to it.
  const char* not_a_project;
  const char* choice_caption;
  const char* kind_subroutine;
  const char* kind_local_subroutine;
  const char* line_word;
};

// GoogleTest finds this by argument type and prints the name for a parameter instead of its raw
// bytes.
void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

const Language kLanguages[] = {
    {"English", nullptr, "ProVista project", " is not a ProVista project.", "ProVista definition", "Subroutine",
     "Local subroutine", "line: "},
    {"German", "zent-pv-german-host.dll", "ProVista-Projekt", " ist kein ProVista-Projekt.", "ProVista-Definition",
     "Unterprogramm", "Lokale Unterroutine", "Zeile: "},
};

// What the library called of the caller's help and modeless procedures, in order.
std::vector<std::string>& calls() {
  // One list for the whole program, because the recording procedures are plain functions without a
  // pointer to the test. SetUp empties it, so each test compares only its own calls.
  static std::vector<std::string> recorded;
  return recorded;
}
void WINAPI record_set_context(DWORD id, WORD flags) {
  calls().push_back("set " + std::to_string(id) + " " + std::to_string(flags));
}
void WINAPI record_restore_context(WORD flags) { calls().push_back("restore " + std::to_string(flags)); }
// Writes "modeless 0" or "modeless 1" after the flag. A null states pointer lengthens the entry,
// so the comparison with an expected list fails on it.
WORD WINAPI record_modeless(WORD restore, std::uint32_t* states) {
  calls().push_back(std::string("modeless ") + (restore ? "1" : "0") + (states ? "" : " without states"));
  return 1;
}

LRESULT CALLBACK owner_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

class PvLibraryWindows : public ::testing::TestWithParam<Language> {
 protected:
  // A failed assertion here skips the test body, but TearDown still runs, which is why TearDown
  // checks the handles before using them.
  void SetUp() override {
    ASSERT_NE(library(), nullptr);
    WNDCLASSA cls{};
    cls.lpfnWndProc = owner_proc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "ZentPvTestOwner";
    // The class stays registered after the first test, so later calls fail and the existing class
    // serves; the result is therefore not looked at.
    RegisterClassA(&cls);
    owner_ = CreateWindowExA(0, cls.lpszClassName, "Caller", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 300,
                             nullptr, nullptr, cls.hInstance, nullptr);
    ASSERT_NE(owner_, nullptr);
    // The library answers in the language of the program the owner belongs to.
    if (GetParam().host_module) {
      host_ = LoadLibraryA((executable_folder() + GetParam().host_module).c_str());
      ASSERT_NE(host_, nullptr) << GetParam().host_module;
      // Changes the instance recorded in the window, which until now named the test program. It
      // has to happen before the first request that carries this owner.
      SetWindowLongPtrA(owner_, GWLP_HINSTANCE, reinterpret_cast<LONG_PTR>(host_));
    }
    project_ = folder_.write("APP.PVX", test::project_text(test::shapes_project()));
    non_project_ = folder_.write("README.TXT", "Notes on the project\r\n");
    calls().clear();
  }
  void TearDown() override {
    // The rows are closed by window handle, so this comes before the window is destroyed. The host
    // module goes last, when no window names it as its instance any more.
    if (owner_) {
      entry<PtkCloseProc>("PTK_Close")(owner_);
      DestroyWindow(owner_);
    }
    if (host_) FreeLibrary(host_);
  }

  BrowserData request(const char* symbol, WORD kind) {
    // The request points at the member path_, not at a copy, so a test can still change the path
    // after this call and sees there what the library writes. The copy stops one short of the end,
    // leaving the zero from the initializer.
    std::strncpy(path_, project_.c_str(), sizeof path_ - 1);
    return BrowserData{owner_, record_set_context, record_restore_context, record_modeless,
                       path_, kBrowserPathSize, symbol, kind};
  }

  std::string screenshot(const char* what) const {
    return std::string("pv-") + what + "-" + GetParam().name + ".bmp";
  }

  HWND owner_ = nullptr;
  HMODULE host_ = nullptr;
  test::ProjectFolder folder_;
  std::string project_, non_project_;
  char path_[kBrowserPathSize] = "";
};

// Search order and answer in one: title and enabled are what to look for, window receives the
// match.
struct Found {
  const char* title;
  bool enabled;
  HWND window;
};

BOOL CALLBACK find_enabled_dialog(HWND window, LPARAM data) {
  auto* f = reinterpret_cast<Found*>(data);
  char cls[32] = "", title[256] = "";
  GetClassNameA(window, cls, sizeof cls);
  GetWindowTextA(window, title, sizeof title);
  // #32770 is the system's window class for dialogs and message boxes. IsWindowEnabled may give
  // any non-zero value for yes, so it is turned into a bool before it is compared with the wanted
  // state.
  if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(window) && std::strcmp(title, f->title) == 0 &&
      (IsWindowEnabled(window) != FALSE) == f->enabled) {
    f->window = window;
    // FALSE ends the enumeration at the first match, TRUE goes on to the next window.
    return FALSE;
  }
  return TRUE;
}

// The dialog or box of the test thread with this title that takes input now: the open dialog
// and the library's warning share their title, and only the topmost one is enabled.
HWND wait_active_dialog(const char* title, HWND other_than = nullptr) {
  Found f{title, true, nullptr};
  wait_for(
      [&] {
        // Cleared before every poll, so a window found earlier and since closed is not reported
        // again.
        f.window = nullptr;
        EnumThreadWindows(dialog_thread(), find_enabled_dialog, reinterpret_cast<LPARAM>(&f));
        // other_than is the window the caller has just dealt with. It may still be enabled for a
        // moment, and finding it only means another poll.
        return f.window != nullptr && f.window != other_than;
      },
      10000);
  // After the ten seconds run out, f.window is null or still other_than; both come back as null,
  // which the caller has to check.
  return f.window != other_than ? f.window : nullptr;
}

// The text of a message box: its static text control.
std::string box_text(HWND box) {
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassNameA(c, cls, sizeof cls);
    if (_stricmp(cls, "Static") != 0) continue;
    char text[600] = "";
    GetWindowTextA(c, text, sizeof text);
    // The first static control with text wins; one without text, such as an icon's, is passed
    // over.
    if (text[0]) return text;
  }
  return std::string();
}

std::vector<std::string> list_lines(HWND list) {
  std::vector<std::string> lines;
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  // A failed count is LB_ERR, a negative number, so the loop does not run and the result is empty.
  for (LRESULT i = 0; i < count; ++i) {
    char text[600] = "";
    SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    lines.push_back(text);
  }
  return lines;
}

bool ends_with(const std::string& text, const std::string& end) {
  // The length is compared first because the subtraction would wrap for a shorter text. With 12
  // characters and an ending of 8, the comparison starts at position 4.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void type_file_name(HWND open, const std::string& name) {
  // Looks for the combo box first and takes the edit field only when the dialog has no control
  // 1148.
  set_field(open, GetDlgItem(open, kFileNameCombo) ? kFileNameCombo : kFileNameEdit, name);
}

// A user's selection: the line is selected and the list tells its dialog.
void select_line(HWND dialog, int index) {
  HWND list = GetDlgItem(dialog, kChoiceList);
  // LB_SETCURSEL sends no notification by itself, so the dialog would not learn of the selection
  // without the message below. Both are sent, not posted, so the dialog has handled the change on
  // return.
  SendMessageA(list, LB_SETCURSEL, WPARAM(index), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kChoiceList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

TEST_P(PvLibraryWindows, TheProjectDialogRefusesANonProjectAndTakesAProject) {
  const Language& language = GetParam();
  char before[MAX_PATH] = "", after[MAX_PATH] = "";
  SetCurrentDirectoryA(executable_folder().c_str());
  // Read back from the system, so that before and after are spelled by the same call.
  GetCurrentDirectoryA(sizeof before, before);
  BrowserData data = request(nullptr, kBrowseDefinitions);
  // Emptied after request() filled it, so the path checked at the end can only have come from the
  // dialog.
  std::strcpy(path_, "");

  std::string refusal;
  const WORD result = with_dialog(
      language.project_title,
      [&](HWND open) {
        type_file_name(open, non_project_);
        // Posted, not sent: a sent OK could keep this thread waiting inside the modal warning that
        // the same thread has to close.
        PostMessageA(open, WM_COMMAND, IDOK, 0);
        HWND box = wait_active_dialog(language.project_title, open);
        // Inside the lambda an ASSERT leaves only the lambda; the checks after with_dialog still
        // run.
        ASSERT_NE(box, nullptr) << "no warning for a file that is not a project";
        refusal = box_text(box);
        EXPECT_TRUE(save_dialog_screenshot(box, screenshot("not-a-project").c_str()));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        wait_for([&] { return !IsWindow(box); }, 10000);
        // The open dialog comes back for another choice.
        HWND again = wait_active_dialog(language.project_title, box);
        ASSERT_NE(again, nullptr) << "the open dialog did not come back";
        EXPECT_TRUE(save_dialog_screenshot(again, screenshot("open-project").c_str()));
        type_file_name(again, project_);
        PostMessageA(again, WM_COMMAND, IDOK, 0);
      },
      [&] { return entry<PtkRequestProc>("PTK_GetDBName")(&data); });

  EXPECT_EQ(result, ptk::ok);
  EXPECT_TRUE(ends_with(refusal, language.not_a_project)) << refusal;
  EXPECT_NE(refusal.find("README.TXT"), std::string::npos) << refusal;
  // Compared without case, as Windows file names are.
  EXPECT_EQ(_stricmp(path_, project_.c_str()), 0) << path_;
  GetCurrentDirectoryA(sizeof after, after);
  EXPECT_STREQ(after, before) << "the dialog left the current directory elsewhere";
  // The dialog and the warning each within the caller's help contexts.
  const std::vector<std::string> expected = {
      "modeless 0",  "set 11010 34", "restore 34", "modeless 1",   "set 10450 6", "set 10104 1",
      "restore 6",   "restore 1",    "modeless 0", "set 11010 34", "restore 34",  "modeless 1"};
  // The first dialog's four entries are complete before the warning sets 10450 and 10104. The
  // warning restores its flags in the order it set them, 6 then 1, and the second dialog repeats
  // the first four. The list is the same for both languages.
  EXPECT_EQ(calls(), expected);
}

TEST_P(PvLibraryWindows, CancelInTheProjectDialogGivesOneAndLeavesThePath) {
  BrowserData data = request(nullptr, kBrowseDefinitions);
  const WORD result = with_dialog(
      GetParam().project_title, [&](HWND open) { PostMessageA(open, WM_COMMAND, IDCANCEL, 0); },
      [&] { return entry<PtkRequestProc>("PTK_GetDBName")(&data); });
  EXPECT_EQ(result, ptk::cancelled);
  // request() put the project's path there, so equality shows that Cancel wrote nothing.
  EXPECT_EQ(path_, project_);
}

TEST_P(PvLibraryWindows, CancelInTheChoiceAmongThreeDefinitionsGivesOne) {
  const Language& language = GetParam();
  BrowserData data = request("paint", kBrowseReferences);
  std::vector<std::string> lines;
  // Both start with the value that fails the checks below, so a dialog that never appeared cannot
  // pass.
  bool ok_enabled = true, open_after_empty_ok = false;
  const WORD result = with_dialog(
      language.choice_caption,
      [&](HWND dialog) {
        lines = list_lines(GetDlgItem(dialog, kChoiceList));
        ok_enabled = is_enabled(dialog, IDOK);
        EXPECT_EQ(layout_faults(dialog), "");
        // OK without a selected line takes nothing.
        press(dialog, IDOK);
        open_after_empty_ok = still_open(dialog);
        EXPECT_TRUE(save_dialog_screenshot(dialog, screenshot("definitions").c_str()));
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      },
      [&] { return entry<PtkRequestProc>("PTK_Browse")(&data); });

  EXPECT_EQ(result, ptk::cancelled);
  EXPECT_FALSE(ok_enabled);
  EXPECT_TRUE(open_after_empty_ok);
  // Sorted: the local subroutine without source (no line column), then the two with their places.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(language.kind_local_subroutine) + "\t");
  const struct {
    const char* file;
    const char* line;
  } placed[] = {{"GFX.C", "10"}, {"WIN.C", "20"}};
  for (int i = 0; i < 2; ++i) {
    // Index 0 is the local subroutine, so i = 0 reads lines[1] with GFX.C and 10, and i = 1 reads
    // lines[2] with WIN.C and 20.
    const std::string& line = lines[i + 1];
    EXPECT_EQ(line.rfind(std::string(language.kind_subroutine) + "\t", 0), 0u) << line;
    EXPECT_NE(line.find(placed[i].file), std::string::npos) << line;
    // The tab and the word are part of the ending, so "line: 110" does not pass for 10.
    EXPECT_TRUE(ends_with(line, std::string("\t") + language.line_word + placed[i].line)) << line;
  }
  char kind[64], file[MAX_PATH];
  DWORD number = 0;
  // The code is not_found, not the no_results that a closed window gives in the next test.
  EXPECT_EQ(entry<PtkRowProc>("PTK_GetFirst")(owner_, kind, sizeof kind, file, sizeof file, &number),
            ptk::not_found)
      << "Cancel leaves no rows";
  const std::vector<std::string> expected = {"modeless 0", "set 11011 34", "restore 34", "modeless 1"};
  EXPECT_EQ(calls(), expected);
}

TEST_P(PvLibraryWindows, OkOrADoubleClickOpensTheReferencesOfTheChosenDefinition) {
  const Language& language = GetParam();
  // Each round closes its rows at the end, so the double click starts without those of OK.
  for (const bool double_click : {false, true}) {
    SCOPED_TRACE(double_click ? "double click" : "OK");
    BrowserData data = request("paint", kBrowseReferences);
    const WORD result = with_dialog(
        language.choice_caption,
        [&](HWND dialog) {
          const std::vector<std::string> lines = list_lines(GetDlgItem(dialog, kChoiceList));
          // The line is found by its file name, not by its place in the sorted list.
          for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find("GFX.C") != std::string::npos) select_line(dialog, int(i));
          EXPECT_TRUE(is_enabled(dialog, IDOK));
          if (double_click)
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kChoiceList, LBN_DBLCLK),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, kChoiceList)));
          else
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        },
        [&] { return entry<PtkRequestProc>("PTK_Browse")(&data); });
    ASSERT_EQ(result, ptk::ok);

    // paint in SRC\GFX.C is referred to once, from init in SRC\INIT.C at line 4.
    char kind[64] = "", file[MAX_PATH] = "";
    DWORD line = 0;
    ASSERT_EQ(entry<PtkRowProc>("PTK_GetFirst")(owner_, kind, sizeof kind, file, sizeof file, &line), ptk::ok);
    EXPECT_STREQ(kind, language.kind_subroutine);
    EXPECT_EQ(_stricmp(file, folder_.source("SRC\\INIT.C").c_str()), 0) << file;
    EXPECT_EQ(line, 4u);
    // The only row was the first, so the step beyond it finds none.
    EXPECT_EQ(entry<PtkRowProc>("PTK_GetNext")(owner_, kind, sizeof kind, file, sizeof file, &line), ptk::not_found);
    EXPECT_EQ(entry<PtkCloseProc>("PTK_Close")(owner_), ptk::ok);
    EXPECT_EQ(entry<PtkRowProc>("PTK_GetFirst")(owner_, kind, sizeof kind, file, sizeof file, &line),
              ptk::no_results);
  }
}

// A row asked for into a kind buffer of no size fails the library's check: its box names the
// module, the line and the condition, and Ignore goes on with the row.
TEST_P(PvLibraryWindows, AFailedCheckShowsItsBoxAndIgnoreGoesOn) {
  BrowserData data = request("draw_box", kBrowseDefinitions);
  // Called without a helper thread, since one definition of draw_box needs no choice; a dialog
  // here would wait for an answer nobody gives.
  ASSERT_EQ(entry<PtkRequestProc>("PTK_Browse")(&data), ptk::ok);
  std::string text, buttons;
  char kind[8] = "x", file[MAX_PATH] = "";
  DWORD line = 0;
  // The box has the system's default caption: it is found as the thread's one dialog.
  dialog_thread() = GetCurrentThreadId();
  // The box is modal inside PTK_GetFirst on the test's own thread, so a second thread has to
  // answer it. It starts before that call and polls until the box appears.
  std::thread user([&] {
    HWND box = nullptr;
    wait_for(
        [&] {
          EnumThreadWindows(dialog_thread(), [](HWND w, LPARAM found) -> BOOL {
            char cls[32] = "";
            GetClassNameA(w, cls, sizeof cls);
            if (std::strcmp(cls, "#32770") != 0 || !IsWindowVisible(w)) return TRUE;
            *reinterpret_cast<HWND*>(found) = w;
            return FALSE;
          }, reinterpret_cast<LPARAM>(&box));
          return box != nullptr;
        },
        10000);
    ASSERT_NE(box, nullptr) << "no box for the failed check";
    text = box_text(box);
    // Collects the ids of the buttons present in ascending order: 3, 4 and 5 give "3 4 5 " with a
    // space after each.
    for (int id : {IDABORT, IDRETRY, IDIGNORE})
      if (GetDlgItem(box, id)) buttons += std::to_string(id) + " ";
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr) << "the box has no owner";
    EXPECT_TRUE(save_dialog_screenshot(box, screenshot("check").c_str()));
    PostMessageA(box, WM_COMMAND, IDIGNORE, 0);
  });
  // The pointer is valid and only the size is 0, which is what the condition n > 0 rejects.
  const WORD result = entry<PtkRowProc>("PTK_GetFirst")(owner_, kind, 0, file, sizeof file, &line);
  // The thread writes text and buttons, so they may be read only after the join.
  user.join();
  EXPECT_EQ(text, "Error in module: zent-pv line: 1707\r\ncondition: \"n > 0\"\r\n");
  EXPECT_EQ(buttons, "3 4 5 ");
  EXPECT_EQ(result, ptk::ok);
  EXPECT_STREQ(kind, "x") << "nothing is written into a buffer of no size";
  EXPECT_EQ(_stricmp(file, folder_.source("SRC\\BOX.C").c_str()), 0) << file;
  EXPECT_EQ(line, 12u);
}

INSTANTIATE_TEST_SUITE_P(Languages, PvLibraryWindows, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zent
