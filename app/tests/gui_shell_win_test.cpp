// The program and the shell: the "initialize" run's registration as the registry and WIN.INI
// hold it, a normal start keeping what is there, the shell opening a diagram source, and the
// frame's placement: kept across runs and cascaded for a second and a third instance.
#include <windows.h>
#include <sddl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

// Runs the real program against the machine's registry, WIN.INI and window list, then compares
// what it left there with exact text. Small helpers read, preset and delete registry keys, and the
// fixture takes the registration away before and after each test so that no test sees another's
// entries. The tests start the program through the fixture, either on a source file or as a run
// that ends by itself, and check exit codes, stored settings and frame rectangles. Instances that
// the program or the shell started are found by their window title and collected, because they
// must be ended before the registration and settings are put back.
constexpr unsigned CMD_OPEN = 2205;
constexpr unsigned CMD_EXIT = 2280;

const char* const kClass = "rivudid";
// With the dot this is the registry key's name; the WIN.INI entry uses the same letters without
// it.
const char* const kExtension = ".JAV";

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/shell/" + name);
}

// Compares without regard to case, since Windows may give the same path in different case. The -1
// lengths mean null-terminated text. A failed comparison returns 0, which is not CSTR_EQUAL, so it
// counts as different.
bool same_text(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
         CSTR_EQUAL;
}

// --- The registry and WIN.INI as the shell reads them ---------------------------------------

// The default value of a key; "(missing)" when there is none.
std::string key_value(HKEY root, const std::string& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "(missing)";
  char value[1024] = "";
  // One byte less than the zero-filled buffer is offered, so a value stored without its
  // terminating null still ends in one.
  DWORD type = 0, size = sizeof value - 1;
  const LONG rc = RegQueryValueExA(h, nullptr, nullptr, &type,
                                   reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(h);
  // A value of another type, or one too long for the buffer, also reads as "(missing)".
  return rc == ERROR_SUCCESS && type == REG_SZ ? value : "(missing)";
}

// The default value of a key under the classes root.
std::string class_value(const std::string& key) { return key_value(HKEY_CLASSES_ROOT, key); }

void set_class_value(const std::string& key, const std::string& value) {
  HKEY h = nullptr;
  // Writing through the classes root lands in the machine's classes unless the user's own classes
  // already hold the key. The fixture's SetUp has removed those, so presets go to the machine.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &h, nullptr),
            ERROR_SUCCESS)
      << key;
  RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(h);
}

void delete_key_tree(HKEY root, const std::string& key) {
  HKEY h = nullptr;
  // A key that is absent, or that refuses write access, ends the call here without a message;
  // remove_registration resets the access rules first for that reason.
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | KEY_WRITE, &h) != ERROR_SUCCESS) return;
  std::vector<std::string> subkeys;
  char name[256];
  // The names are collected before anything is deleted, because deleting during the enumeration
  // would shift the indexes and skip keys.
  for (DWORD i = 0;; ++i) {
    // RegEnumKeyExA overwrites the size with the length of the name found, so it is set anew for
    // each key.
    DWORD size = sizeof name;
    if (RegEnumKeyExA(h, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    subkeys.push_back(name);
  }
  RegCloseKey(h);
  // Children go first: RegDeleteKeyA refuses a key that still has subkeys.
  for (const std::string& sub : subkeys) delete_key_tree(root, key + "\\" + sub);
  RegDeleteKeyA(root, key.c_str());
}

// Sets the access rules of a key by their text form; false when the system refuses.
bool set_key_access(HKEY root, const std::string& key, const char* rules) {
  HKEY h = nullptr;
  // Only the right to change the access rules is asked for, so this also opens a key whose rules
  // deny setting values and creating subkeys.
  if (RegOpenKeyExA(root, key.c_str(), 0, WRITE_DAC, &h) != ERROR_SUCCESS) return false;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  bool ok = ConvertStringSecurityDescriptorToSecurityDescriptorA(rules, SDDL_REVISION_1,
                                                                 &descriptor, nullptr) &&
            RegSetKeySecurity(h, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
  // The conversion allocates the descriptor with LocalAlloc, so it is freed here whether or not
  // setting it succeeded.
  if (descriptor) LocalFree(descriptor);
  RegCloseKey(h);
  return ok;
}

// The default value of a key of the user's own classes.
std::string user_class_value(const std::string& key) {
  return key_value(HKEY_CURRENT_USER, "Software\\Classes\\" + key);
}

// Takes the program's registration away, wherever it was written.
void remove_registration() {
  // Full access comes back before the deletion. With the deny rule of the refused-class test still
  // in place, delete_key_tree could not open the key for writing and would leave it for the next
  // test. The result is ignored because the key may not exist.
  set_key_access(HKEY_LOCAL_MACHINE, std::string("Software\\Classes\\") + kClass, "D:(A;;KA;;;WD)");
  for (const char* key : {kClass, kExtension}) {
    delete_key_tree(HKEY_LOCAL_MACHINE, std::string("Software\\Classes\\") + key);
    delete_key_tree(HKEY_CURRENT_USER, std::string("Software\\Classes\\") + key);
  }
  // A null string removes the entry itself rather than leaving an empty one.
  WriteProfileStringA("Extensions", "JAV", nullptr);
}

std::string extensions_entry() {
  char value[1024] = "";
  GetProfileStringA("Extensions", "JAV", "(missing)", value, sizeof value);
  return value;
}

std::string open_key() { return std::string(kClass) + "\\shell\\open\\command"; }
std::string print_key() { return std::string(kClass) + "\\shell\\print\\command"; }

// --- Frames of other instances -------------------------------------------------------------

struct FrameSearch {
  std::wstring title_part;
  DWORD skip_process;
  HWND found;
};

// EnumWindows goes on while this returns TRUE; FALSE stops it at the first match, which is left in
// the search structure.
BOOL CALLBACK find_frame(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<FrameSearch*>(context);
  if (gui::class_name(window) != L"zuzared" || !IsWindowVisible(window)) return TRUE;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // A skip_process of 0 excludes no one, as no window belongs to process 0.
  if (process == search->skip_process) return TRUE;
  if (gui::window_text(window).find(search->title_part) == std::wstring::npos) return TRUE;
  search->found = window;
  return FALSE;
}

// The visible frame of another instance whose title names `title_part`, waiting for it.
HWND wait_other_frame(const std::wstring& title_part, DWORD skip_process, DWORD timeout_ms) {
  FrameSearch search{title_part, skip_process, nullptr};
  gui::wait_until(
      [&] {
        // Cleared on each attempt, so the result comes from the latest enumeration only.
        search.found = nullptr;
        EnumWindows(find_frame, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeout_ms);
  return search.found;
}

// Every instance started behind the test's back (by the program or the shell) is ended.
class Instances {
 public:
  ~Instances() { end_all(); }
  // Remembers the process of `frame` (nothing for null).
  void add(HWND frame) {
    DWORD process = 0;
    if (!frame || !GetWindowThreadProcessId(frame, &process)) return;
    // The open handle keeps the process id from being reused, so end_all cannot hit a different
    // process. SYNCHRONIZE is needed for the wait there.
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process))
      handles_.push_back(h);
  }
  void end_all() {
    for (HANDLE h : handles_) {
      TerminateProcess(h, 99);
      // TerminateProcess returns before the process is gone; the wait, at most ten seconds, lets
      // it release its files first.
      WaitForSingleObject(h, 10000);
      CloseHandle(h);
    }
    // Emptying the list lets a test, TearDown and the destructor each call end_all without using a
    // closed handle.
    handles_.clear();
  }

 private:
  std::vector<HANDLE> handles_;
};

// The program's own settings file in the Windows folder, holding `content` while the object
// lives and given back as it was (or removed again) afterwards.
class ProgramSettingsFile {
 public:
  explicit ProgramSettingsFile(const std::string& content) {
    wchar_t windows[MAX_PATH] = L"";
    GetWindowsDirectoryW(windows, MAX_PATH);
    path_ = std::wstring(windows) + L"\\ZENT-CPP.INI";
    // The old content must be read before the next line overwrites it; existed_ then decides
    // between writing it back and deleting the file.
    saved_ = gui::read_file(path_, &existed_);
    written_ = gui::write_file(path_, content);
  }
  ~ProgramSettingsFile() {
    if (existed_) gui::write_file(path_, saved_);
    else DeleteFileW(path_.c_str());
  }
  ProgramSettingsFile(const ProgramSettingsFile&) = delete;
  ProgramSettingsFile& operator=(const ProgramSettingsFile&) = delete;
  bool written() const { return written_; }

 private:
  std::wstring path_;
  std::string saved_;
  bool existed_ = false;
  bool written_ = false;
};

RECT window_rect(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

// Left, top, right, bottom, in the form WindowCoordinates has in the settings file; a failed
// comparison then prints readable numbers.
std::string show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Moves all four edges by the same amount, so the size stays the same.
RECT shifted(RECT r, int d) { return RECT{r.left + d, r.top + d, r.right + d, r.bottom + d}; }

class ShellInTheProgram : public ::testing::Test {
 protected:
  // Also clears what an earlier run that broke off may have left behind.
  void SetUp() override { remove_registration(); }
  void TearDown() override {
    // The processes end before the registration is removed, so none of them can write it again
    // afterwards.
    instances_.end_all();
    program_.kill();
    remove_registration();
  }
  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  void write_settings(const std::string& more = "") {
    // The extra lines follow directly, so they belong to the [Settings] section and each needs its
    // own line end.
    ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\n" + more));
  }
  std::wstring fixture(const char* name) {
    const std::wstring path = dir_.at(gui::widen(name));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns the
    // path.
    EXPECT_TRUE(gui::copy_test_file(data_file(name), path)) << name;
    return path;
  }
  std::wstring with_ini(const std::wstring& rest) const {
    // The quotes are needed because the test folder's name contains blanks.
    return L"-i=\"" + ini() + L"\" " + rest;
  }
  void start_on(const std::wstring& file) {
    ASSERT_TRUE(program_.start(with_ini(L"\"" + file + L"\""), dir_.path()));
    // The message is evaluated only when the check fails, so element 0 is read only when there is
    // a box.
    ASSERT_TRUE(program_.open_boxes().empty()) << gui::narrow(gui::box_text(program_.open_boxes()[0]));
  }
  void exit_program() {
    program_.post_command(CMD_EXIT);
    // Starts at a value other than 0, so an exit code that was not filled in cannot pass for
    // success.
    DWORD code = 99;
    ASSERT_TRUE(program_.wait_exit(20000, &code)) << "the program did not end";
    EXPECT_EQ(code, 0u);
  }
  // The "initialize" run: ends by itself with 0 and never shows a frame.
  void run_initialize() {
    ASSERT_TRUE(program_.launch(L"initialize", dir_.path()));
    DWORD code = 99;
    bool shown = false;
    ASSERT_TRUE(program_.wait_batch_end(20000, &code, &shown)) << "the initialize run waits";
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(shown);
    EXPECT_EQ(program_.frame(), nullptr);
  }
  // File > Open of `file` in the Open dialog.
  void open_through_dialog(const std::wstring& file) {
    program_.post_command(CMD_OPEN);
    HWND open = program_.wait_window(L"#32770", L"Open", 10000);
    ASSERT_NE(open, nullptr) << "no Open dialog";
    gui::choose_file_name(open, file);
    ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(open); }, 10000)) << "the Open dialog stays";
    program_.idle();
  }
  std::string program_path() const { return gui::narrow(gui::program_path()); }

  TempFolder dir_{L"zent shell "};
  Program program_;
  Instances instances_;
};

TEST_F(ShellInTheProgram, InitializeRegistersTheFileTypeWithQuotedCommands) {
  run_initialize();
  const std::string path = program_path();
  EXPECT_EQ(class_value(kExtension), kClass);
  EXPECT_EQ(class_value(kClass), "Zentavir(JAV) Structure Diagram");
  // The quotes around %1 keep a file path with blanks together as one argument.
  EXPECT_TRUE(same_text(class_value(open_key()), "\"" + path + "\" \"%1\""))
      << class_value(open_key());
  EXPECT_TRUE(same_text(class_value(print_key()), "\"" + path + "\" /p \"%1\""))
      << class_value(print_key());
  // The WIN.INI form has no quotes; ^ stands for the file name without its extension.
  EXPECT_TRUE(same_text(extensions_entry(), path + " ^.JAV")) << extensions_entry();
}

TEST_F(ShellInTheProgram, ANormalStartKeepsWhatIsRegisteredAndInitializeRewritesIt) {
  // Only the open command and the WIN.INI entry are preset. The extension and the print command
  // stay missing, so one start shows both keeping and filling in.
  set_class_value(open_key(), "preset \"%1\"");
  ASSERT_TRUE(WriteProfileStringA("Extensions", "JAV", "C:\\OTHER.EXE ^.JAV"));
  write_settings();
  start_on(fixture("FIRST.JAV"));
  exit_program();
  EXPECT_EQ(class_value(open_key()), "preset \"%1\"") << "a normal start overwrote the entry";
  EXPECT_EQ(extensions_entry(), "C:\\OTHER.EXE ^.JAV");
  // What was missing is registered by the normal start.
  EXPECT_EQ(class_value(kExtension), kClass);
  EXPECT_TRUE(same_text(class_value(print_key()), "\"" + program_path() + "\" /p \"%1\""));

  run_initialize();
  EXPECT_TRUE(same_text(class_value(open_key()), "\"" + program_path() + "\" \"%1\""))
      << class_value(open_key());
  EXPECT_TRUE(same_text(extensions_entry(), program_path() + " ^.JAV")) << extensions_entry();
}

TEST_F(ShellInTheProgram, AClassTheMachineRefusesIsRegisteredForTheUser) {
  // The machine's class key exists but takes no values and no keys below it.
  set_class_value(kClass, "");
  const std::string machine_class = std::string("Software\\Classes\\") + kClass;
  // The deny entry comes first because entries are checked in order. 0x6 is set value (2) plus
  // create subkey (4); everything else, including deleting and changing the rules, stays allowed
  // for the cleanup.
  ASSERT_TRUE(set_key_access(HKEY_LOCAL_MACHINE, machine_class, "D:(D;;0x6;;;WD)(A;;KA;;;WD)"));
  HKEY probe = nullptr;
  // Tries the same key the program has to create. If that succeeds the refusal does not work here,
  // and the test is skipped; TearDown removes the probed key.
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, open_key().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      &probe, nullptr) == ERROR_SUCCESS) {
    RegCloseKey(probe);
    GTEST_SKIP() << "this system does not refuse the key";
  }
  run_initialize();
  EXPECT_TRUE(same_text(user_class_value(open_key()), "\"" + program_path() + "\" \"%1\""))
      << user_class_value(open_key());
  EXPECT_EQ(user_class_value(kClass), "Zentavir(JAV) Structure Diagram");
  // The extension's key lies beside the class key, not below it, so the deny rule does not reach
  // it.
  EXPECT_EQ(class_value(kExtension), kClass) << "the extension's key was not refused";
}

TEST_F(ShellInTheProgram, TheShellOpensADiagramSourceInAFolderWithABlank) {
  run_initialize();
  // The shell starts the program without a settings file of the test's: the run uses the
  // program's own one in the Windows folder, kept quiet here and given back afterwards.
  ProgramSettingsFile own_ini("[Settings]\r\nFtAvailable=no\r\n");
  ASSERT_TRUE(own_ini.written());

  TempFolder folder{L"zent shell open "};
  const std::wstring file = folder.at(L"SECOND.JAV");
  ASSERT_TRUE(gui::copy_test_file(data_file("SECOND.JAV"), file));
  const HINSTANCE result =
      ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, folder.path().c_str(), SW_SHOWNORMAL);
  // ShellExecuteW reports success as a value above 32; smaller values are error codes.
  EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32) << "the shell found no program for .JAV";
  HWND frame = wait_other_frame(L"SECOND.JAV", 0, 30000);
  // Added before the null check, so TearDown ends the instance even if a later assertion leaves
  // the test; add ignores null.
  instances_.add(frame);
  ASSERT_NE(frame, nullptr) << "no frame shows SECOND.JAV";
  gui::expect_screenshot(frame, L"shell-open-folder-with-blank");
  // Ended here rather than in TearDown: own_ini gives the settings file back when the test body
  // ends, which is earlier, and a running instance could still write to it.
  instances_.end_all();
}

TEST_F(ShellInTheProgram, TheFramesPlaceAndMaximizedStateComeBack) {
  write_settings("WindowCoordinates=120,90,860,650\r\nWindowStyle=NORMAL\r\n");
  const std::wstring file = fixture("FIRST.JAV");
  start_on(file);
  EXPECT_EQ(show(window_rect(program_.frame())), "120,90,860,650");
  SendMessageW(program_.frame(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  program_.idle();
  exit_program();
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "WindowStyle"), "MAXIMIZED");
  // The normal place is stored, not the maximized rectangle, so a later restore has somewhere to
  // go.
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "WindowCoordinates"), "120,90,860,650");

  start_on(file);
  EXPECT_TRUE(IsZoomed(program_.frame())) << "the frame is not shown maximized";
  // A maximized frame reaches past the screen's edges: the screen is what shows it.
  SetForegroundWindow(program_.frame());
  gui::expect_screenshot(GetDesktopWindow(), L"shell-frame-maximized-again");
  SendMessageW(program_.frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
  program_.idle();
  EXPECT_EQ(show(window_rect(program_.frame())), "120,90,860,650") << "the stored normal place";
  SetWindowPos(program_.frame(), nullptr, 200, 150, 700, 500, SWP_NOZORDER);
  program_.idle();
  exit_program();
  // Stored as edges, not as a size: 200 + 700 = 900 and 150 + 500 = 650.
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "WindowCoordinates"), "200,150,900,650");
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "WindowStyle"), "NORMAL");

  // Closed minimized, the program keeps the stored place.
  start_on(file);
  SendMessageW(program_.frame(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  program_.idle();
  exit_program();
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "WindowCoordinates"), "200,150,900,650");
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "WindowStyle"), "NORMAL");
}

TEST_F(ShellInTheProgram, ABatchRunLeavesTheStoredPlacementAlone) {
  const std::string placement = "WindowCoordinates=120,90,860,650\r\nWindowStyle=MAXIMIZED\r\n";
  write_settings(placement);
  const std::wstring file = fixture("FIRST.JAV");
  const std::wstring out = dir_.at(L"OUT.JAV");
  ASSERT_TRUE(program_.launch(with_ini(L"-s=\"" + out + L"\" \"" + file + L"\""), dir_.path()));
  DWORD code = 99;
  // Starts as true, the value the test rejects, so the check passes only if the wait reports that
  // nothing was shown.
  bool shown = true;
  ASSERT_TRUE(program_.wait_batch_end(30000, &code, &shown)) << "the batch run waits";
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(gui::file_exists(out));
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "WindowCoordinates"), "120,90,860,650");
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "WindowStyle"), "MAXIMIZED");
}

TEST_F(ShellInTheProgram, ASecondAndAThirdInstanceOpenCascaded) {
  write_settings("FileInSepWnd=yes\r\nWindowCoordinates=100,80,840,620\r\nWindowStyle=NORMAL\r\n");
  start_on(fixture("FIRST.JAV"));
  const RECT stored{100, 80, 840, 620};
  // An ASSERT, because the expected places of the other two frames are computed from this
  // rectangle.
  ASSERT_EQ(show(window_rect(program_.frame())), show(stored));
  // The cascade step is the caption height. With a caption of 23, the second frame is expected at
  // 123,103,863,643 and the third at 146,126,886,666.
  const int caption = GetSystemMetrics(SM_CYCAPTION);

  TempFolder blank{L"zent shell second "};
  const std::wstring second = blank.at(L"SECOND.JAV");
  const std::wstring third = blank.at(L"THIRD.JAV");
  ASSERT_TRUE(gui::copy_test_file(data_file("SECOND.JAV"), second));
  ASSERT_TRUE(gui::copy_test_file(data_file("THIRD.JAV"), third));

  open_through_dialog(second);
  HWND second_frame = wait_other_frame(L"SECOND.JAV", program_.process_id(), 30000);
  instances_.add(second_frame);
  ASSERT_NE(second_frame, nullptr) << "no second instance shows SECOND.JAV";
  EXPECT_NE(gui::window_text(program_.frame()).find(L"FIRST.JAV"), std::wstring::npos)
      << "the first frame keeps its document";
  EXPECT_EQ(show(window_rect(second_frame)), show(shifted(stored, caption)));

  // Opened from the first instance again while the second still runs; the expected place is two
  // steps from the stored one.
  open_through_dialog(third);
  HWND third_frame = wait_other_frame(L"THIRD.JAV", program_.process_id(), 30000);
  instances_.add(third_frame);
  ASSERT_NE(third_frame, nullptr) << "no third instance shows THIRD.JAV";
  EXPECT_EQ(show(window_rect(third_frame)), show(shifted(stored, 2 * caption)));

  SetForegroundWindow(third_frame);
  // The frames overlap and belong to different processes, so the whole screen is captured to show
  // them together.
  gui::expect_screenshot(GetDesktopWindow(), L"shell-three-instances-cascaded");
}

}  // namespace
}  // namespace zent
