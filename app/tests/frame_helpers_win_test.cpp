// Loading libraries, starting programs, System info and the "RBdbl" controls on the
// real system.
#include "app/frame_helpers_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/tests/frame_helpers_support.h"
#include "core/platform/texts.h"

// Stands in for the 3-D controls library's colour entry: the test points `ctl3d_library`
// at this executable, which exports it.
namespace {
// The arguments of the latest call, kept so that a test can check what the control passed on.
UINT g_ctl_color_message = 0;
WPARAM g_ctl_color_wparam = 0;
LPARAM g_ctl_color_lparam = 0;
// The planned result of the colour entry; null plays a library that offers no brush.
HBRUSH g_ctl_color_brush = nullptr;
}  // namespace

// C linkage keeps C++ name mangling off the export, since the entry is meant to be found by its
// name.
extern "C" __declspec(dllexport) HBRUSH WINAPI Ctl3dCtlColorEx(UINT message, WPARAM wparam,
                                                               LPARAM lparam) {
  g_ctl_color_message = message;
  g_ctl_color_wparam = wparam;
  g_ctl_color_lparam = lparam;
  return g_ctl_color_brush;
}

namespace zent {
namespace {

// Paths are compared in lower case because Windows ignores case in file names. The parameter is an
// unsigned char because tolower is undefined for negative values, which a plain char can hold.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string executable_directory() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  // The + 1 keeps the trailing backslash, so a file name can be appended directly. Without a
  // separator, npos + 1 wraps to 0 and the result is empty.
  return s.substr(0, s.find_last_of("\\/") + 1);
}

std::string module_path(HMODULE module) {
  // Starts empty, so a failed call gives an empty text. A null module would give the path of this
  // test program.
  char path[MAX_PATH] = "";
  GetModuleFileNameA(module, path, MAX_PATH);
  return path;
}

std::string process_image(HANDLE process) {
  char path[MAX_PATH] = "";
  // Goes in as the capacity of the buffer and comes back as the length without the terminator.
  DWORD size = MAX_PATH;
  if (!QueryFullProcessImageNameA(process, 0, path, &size)) return "";
  return std::string(path, size);
}

std::string system_program(const char* name) {
  char dir[MAX_PATH];
  GetSystemDirectoryA(dir, MAX_PATH);
  return std::string(dir) + "\\" + name;
}

// A scratch tree under the temporary directory, removed with everything in it.
class ScratchTree {
 public:
  // The process number and a running serial keep trees apart, both between test programs running
  // at once and within one. The temporary path ends with a backslash already, so none is added
  // before the name.
  ScratchTree() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int serial = 0;
    root_ = std::string(temp) + "zent-frame-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++serial) + "\\";
    CreateDirectoryA(root_.c_str(), nullptr);
  }
  // Files go first and directories after them, newest first, because RemoveDirectory takes only
  // empty directories. Only what dir and copy recorded is removed. A copy that is still loaded or
  // running cannot be deleted, so tests must release it before the tree goes.
  ~ScratchTree() {
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) DeleteFileA(it->c_str());
    for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it) RemoveDirectoryA(it->c_str());
    RemoveDirectoryA(root_.c_str());
  }
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;

  // A directory below the root, with its trailing backslash.
  std::string dir(const std::string& name) {
    std::string path = root_ + name + "\\";
    CreateDirectoryA(path.c_str(), nullptr);
    dirs_.push_back(path);
    return path;
  }
  std::string copy(const std::string& from, const std::string& to) {
    // FALSE lets the copy overwrite a file that is already there.
    EXPECT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from << " -> " << to;
    files_.push_back(to);
    return to;
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::vector<std::string> dirs_;
  std::vector<std::string> files_;
};

// --- load_dynamic_library -----------------------------------------------------------------

enum Place { nowhere = 0, installed = 1, on_search_path = 2, in_directory = 4 };

// The other helper test has a struct of the same name; both sit in unnamed namespaces, so they
// remain separate types.
struct LoadCase {
  const char* what;
  const char* name;
  int placed;         // where copies of a library lie (Place bits)
  bool directory;     // a directory is passed
  Place expected;     // where the loaded module comes from; nowhere = refused
};

class LibraryLoading : public ::testing::Test {
 protected:
  // The library to copy must lie beside the test program. SetDllDirectory puts the scratch
  // directory into the system's search, which is how a row gets a library "on the search path"
  // without touching the real system directories.
  void SetUp() override {
    library_ = executable_directory() + "zent-cpp-exports.dll";
    install_ = tree_.dir("install dir");
    search_ = tree_.dir("search");
    directory_ = tree_.dir("given");
    ASSERT_TRUE(set_installation_directory(install_.c_str()));
    ASSERT_TRUE(SetDllDirectoryA(search_.c_str()));
  }
  // Null brings back the default search order. The tree is destroyed only after this, as a member
  // of the fixture.
  void TearDown() override {
    SetDllDirectoryA(nullptr);
    set_installation_directory(nullptr);
  }
  ScratchTree tree_;
  std::string library_, install_, search_, directory_;
};

TEST_F(LibraryLoading, TakesTheInstalledCopyAndSearchesOnlyForForeignLibraries) {
  // Own libraries that lie only on the search path must be refused although the system would find
  // them there. The foreign ones have a name for each row, because copies stay in the tree until
  // the test ends and an earlier one could otherwise satisfy a later row.
  const LoadCase cases[] = {
      {"own library installed", "ZENT-TB.DLL", installed | on_search_path, false, installed},
      {"own library only on the search path", "ZENT-FTL.DLL", on_search_path, false, nowhere},
      {"own library named in lower case", "zent-imp.dll", on_search_path, false, nowhere},
      {"browser library by its own name", "ZENT-PV.DLL", on_search_path, false, nowhere},
      {"foreign library installed and on the path", "zent-other-a.dll",
       installed | on_search_path, false, installed},
      {"foreign library on the search path", "zent-other-b.dll", on_search_path, false,
       on_search_path},
      {"directory without the library", "zent-other-c.dll", installed | on_search_path, true,
       nowhere},
      {"directory with the library", "zent-other-d.dll", installed | in_directory, true,
       in_directory},
      {"own library from a given directory", "ZENT-TB.DLL", in_directory, true, in_directory},
  };
  for (const LoadCase& c : cases) {
    std::vector<std::string> copies;
    // The bits are tested one by one, so installed | on_search_path puts a copy in both places.
    if (c.placed & installed) copies.push_back(tree_.copy(library_, install_ + c.name));
    if (c.placed & on_search_path) copies.push_back(tree_.copy(library_, search_ + c.name));
    if (c.placed & in_directory) copies.push_back(tree_.copy(library_, directory_ + c.name));

    CapturedBoxes boxes;
    // Text number 0 goes with a name passed directly; the next test passes a text number and no
    // name.
    HMODULE module = load_dynamic_library(0, c.name, c.directory ? directory_.c_str() : nullptr);
    if (c.expected == nowhere) {
      EXPECT_EQ(module, nullptr) << c.what << ": " << module_path(module);
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
      // rfind with position 0 matches only at the start, so this checks the beginning of the
      // message and leaves the error code open.
      EXPECT_EQ(boxes.boxes[0].text.rfind("Dynamic Link Library " + std::string(c.name) +
                                              " not found or incorrect! (Error code: ",
                                          0),
                0u)
          << boxes.boxes[0].text;
    } else {
      ASSERT_NE(module, nullptr) << c.what;
      const std::string& from = c.expected == installed ? install_
                                : c.expected == in_directory ? directory_
                                                             : search_;
      // A handle alone would not show which copy was loaded, so the path of the module is compared
      // with the expected directory.
      EXPECT_EQ(lower(module_path(module)), lower(from + c.name)) << c.what;
      EXPECT_TRUE(boxes.boxes.empty()) << c.what;
      // The copy cannot be deleted while it is loaded. ZENT-TB.DLL also comes twice, and its
      // second load has to start afresh from another directory.
      FreeLibrary(module);
    }
  }
}

TEST_F(LibraryLoading, NamesFromTextsAndRefusalsAreReportedWithTheCode) {
  CapturedBoxes boxes;
  // Text 781 names no library anywhere.
  EXPECT_EQ(load_dynamic_library(IDS_SYSTEM_INFO_KEY, nullptr, nullptr), nullptr);
  // A name of 300 characters is refused. The code 206 expected below is the Windows error for a
  // file name that is too long, while 126 above is the one for a module that was not found.
  EXPECT_EQ(load_dynamic_library(0, std::string(300, 'x').c_str(), nullptr), nullptr);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text,
            "Dynamic Link Library MSINFO not found or incorrect! (Error code: 126)");
  EXPECT_NE(boxes.boxes[1].text.find("(Error code: 206)"), std::string::npos);
}

// --- start_program ------------------------------------------------------------------------

class ProgramStart : public ::testing::Test {
 protected:
  // Both directory names contain a blank, so a start works only if the program path is quoted.
  // Copies of cmd.exe serve as programs because "/c exit n" lets a test choose the exit code.
  void SetUp() override {
    install_ = tree_.dir("inst dir");
    given_ = tree_.dir("given dir");
    cmd_ = system_program("cmd.exe");
    ASSERT_TRUE(set_installation_directory(install_.c_str()));
  }
  void TearDown() override { set_installation_directory(nullptr); }

  // Waits for the started program and gives its exit code; a program that does not end
  // (a wrong one started) is ended so that the test goes on.
  static DWORD finish(HANDLE process) {
    if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the started program did not end";
      // 998 marks a program that was ended here and 999 an exit code that could not be read.
      // Neither is a code that a test expects.
      TerminateProcess(process, 998);
      // TerminateProcess returns before the process is gone; the second wait lets it end before
      // its code is read.
      WaitForSingleObject(process, 5000);
    }
    DWORD code = 999;
    GetExitCodeProcess(process, &code);
    // The handle is gone after this, so a test must ask for the process image before it calls
    // finish.
    CloseHandle(process);
    return code;
  }
  ScratchTree tree_;
  std::string install_, given_, cmd_;
};

TEST_F(ProgramStart, QuotedInstalledCopyIsTakenBeforeAnyDecoy) {
  // Unquoted, the line "...\inst dir\zrun.exe ..." would start "...\inst.exe".
  tree_.copy(cmd_, tree_.root() + "inst.exe");
  std::string installed_copy = tree_.copy(cmd_, install_ + "zrun.exe");
  CapturedBoxes boxes;
  HANDLE process = start_program(0, "zrun.exe", "/c exit 7", nullptr, SW_HIDE);
  ASSERT_NE(process, nullptr);
  // The image path tells the installed copy from the decoy. The exit code could not, since both
  // are copies of cmd.exe.
  EXPECT_EQ(lower(process_image(process)), lower(installed_copy));
  // The 7 proves that the arguments arrived along with the program.
  EXPECT_EQ(finish(process), 7u);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ProgramStart, StartsFromTheGivenPlacesOrReportsTheProgram) {
  std::string given_copy = tree_.copy(cmd_, given_ + "zgiven.exe");
  // A decoy again: without quotes, "...\given dir\zgiven.exe" could be read as "...\given.exe"
  // with arguments.
  tree_.copy(cmd_, tree_.root() + "given.exe");
  struct Case {
    const char* what;
    const char* program;
    std::string arguments;
    const char* directory;
    std::string image;  // empty: nothing may start
    DWORD exit_code;
  };
  // In the third row cmd.exe exists on the system but not in the given directory, so a start would
  // mean that the search was used after all. In the last row the 520 letters alone already exceed
  // the 515 characters a command line may have.
  const Case cases[] = {
      {"by the system's search", "cmd.exe", "/c exit 3", nullptr, cmd_, 3},
      {"from a directory with a blank", "zgiven.exe", "/c exit 4", given_.c_str(), given_copy, 4},
      {"a directory is the only place", "cmd.exe", "/c exit 5", given_.c_str(), "", 0},
      {"an overlong line is refused", "cmd.exe", "/c exit 6 " + std::string(520, 'x'), nullptr,
       "", 0},
  };
  for (const Case& c : cases) {
    CapturedBoxes boxes;
    HANDLE process = start_program(0, c.program, c.arguments.c_str(), c.directory, SW_HIDE);
    if (c.image.empty()) {
      EXPECT_EQ(process, nullptr) << c.what;
      // A program that started against the expectation is still waited for, so that it neither
      // keeps running nor leaks its handle.
      if (process) finish(process);
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
      EXPECT_EQ(boxes.boxes[0].text, "Unable to execute program " + std::string(c.program) + ".")
          << c.what;
      continue;
    }
    ASSERT_NE(process, nullptr) << c.what;
    EXPECT_EQ(lower(process_image(process)), lower(c.image)) << c.what;
    EXPECT_EQ(finish(process), c.exit_code) << c.what;
    EXPECT_TRUE(boxes.boxes.empty()) << c.what;
  }
}

// --- System info ----------------------------------------------------------------------------

class SystemInfo : public ::testing::Test {
 protected:
  // Tells a missing entry from an empty one. The default is a single character with code 1, which
  // comes back with length 1 only if there is no entry; an empty entry gives length 0 and counts
  // as present. TearDown can then restore exactly what was there.
  void SetUp() override {
    char old[MAX_PATH];
    had_entry_ = GetProfileStringA(section(), key(), "\x01", old, MAX_PATH) != 1 || old[0] != 1;
    old_ = old;
  }
  void TearDown() override {
    // A null value deletes the entry, which is the right state if there was none before the test.
    WriteProfileStringA(section(), key(), had_entry_ ? old_.c_str() : nullptr);
  }
  static const char* section() {
    // Static, so the pointer returned stays valid after the call.
    static std::string s = text(IDS_SYSTEM_INFO_SECTION);
    return s.c_str();
  }
  static const char* key() {
    static std::string s = text(IDS_SYSTEM_INFO_KEY);
    return s.c_str();
  }
  bool had_entry_ = false;
  std::string old_;
  ScratchTree tree_;
};

TEST_F(SystemInfo, StartsTheNamedProgramOrReportsIt) {
  // hostname.exe ends by itself and needs no arguments. The directory has a blank, so the entry's
  // path has to survive as one program name.
  std::string quick = tree_.copy(system_program("hostname.exe"), tree_.dir("sys info") + "info.exe");
  const std::string missing = tree_.root() + "missing.exe";
  struct Case {
    const char* value;  // null: no entry
    const char* message;
  };
  // Kept in a variable because the rows hold only pointers; a temporary string would be gone
  // before the loop reads it.
  const std::string missing_message = "Unable to execute program " + missing + ".";
  // A missing entry and an empty one both lead to a message without a name, hence the blank right
  // before the full stop.
  const Case cases[] = {
      {quick.c_str(), nullptr},
      {nullptr, "Unable to execute program ."},
      {"", "Unable to execute program ."},
      {missing.c_str(), missing_message.c_str()},
  };
  for (const Case& c : cases) {
    // For the row with null this removes the entry that the row before wrote.
    WriteProfileStringA(section(), key(), c.value);
    CapturedBoxes boxes;
    system_info_command(nullptr);
    if (!c.message) {
      EXPECT_TRUE(boxes.boxes.empty()) << c.value;
      continue;
    }
    ASSERT_EQ(boxes.boxes.size(), 1u) << (c.value ? c.value : "no entry");
    EXPECT_EQ(boxes.boxes[0].text, c.message);
  }
  Sleep(200);  // lets the started copy end before its file is removed
}

// --- RBdbl ----------------------------------------------------------------------------------

struct Received {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
// Global because a window procedure is a plain function and has no fixture to write to.
std::vector<Received> g_parent_received;

LRESULT CALLBACK parent_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Only the two click messages are kept. Others, such as those for creation or painting, would
  // spoil the check for exactly one message.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
    g_parent_received.push_back({message, wparam, lparam});
  return DefWindowProcA(window, message, wparam, lparam);
}

class PictureControl : public ::testing::Test {
 protected:
  // Once for the whole suite, since registering the same class name a second time fails.
  static void SetUpTestSuite() {
    WNDCLASSA picture = {};
    // Without CS_DBLCLKS the system would never turn two real clicks into WM_LBUTTONDBLCLK for
    // this class.
    picture.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    picture.lpfnWndProc = RBWINDOWPROC;
    picture.hInstance = GetModuleHandleA(nullptr);
    picture.hCursor = LoadCursor(nullptr, IDC_ARROW);
    picture.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    picture.lpszClassName = "RBdbl";
    RegisterClassA(&picture);
    WNDCLASSA parent = {};
    parent.lpfnWndProc = parent_procedure;
    parent.hInstance = GetModuleHandleA(nullptr);
    parent.lpszClassName = "RBdblTestParent";
    RegisterClassA(&parent);
  }
  void SetUp() override {
    parent_ = CreateWindowA("RBdblTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    // The control has no border, so its client area is the full 20 by 10 pixels that the
    // background test counts on.
    control_ = CreateWindowA("RBdbl", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 10, parent_, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(control_, nullptr);
    g_parent_received.clear();
  }
  void TearDown() override {
    // Destroying the parent destroys the control with it. The globals are cleared next, so that no
    // later test finds this program set as the 3-D library.
    DestroyWindow(parent_);
    ctl3d_enabled = 0;
    ctl3d_library = nullptr;
    g_ctl_color_brush = nullptr;
  }
  // Handles what is waiting in the queue and returns once it is empty, without blocking.
  static void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  HWND parent_ = nullptr;
  HWND control_ = nullptr;
};

TEST_F(PictureControl, ClicksReachTheParentNamingTheControl) {
  struct Case {
    UINT message;
    LPARAM lparam;
    LPARAM expected_lparam;
  };
  // A single click keeps its position, but a double click arrives with 0 in its place.
  const Case cases[] = {
      {WM_LBUTTONDOWN, MAKELPARAM(5, 6), MAKELPARAM(5, 6)},
      {WM_LBUTTONDBLCLK, MAKELPARAM(5, 6), 0},
  };
  for (const Case& c : cases) {
    g_parent_received.clear();
    EXPECT_EQ(SendMessageA(control_, c.message, MK_LBUTTON, c.lparam), 0);
    // A click that is posted and not sent reaches the parent only when the queue is emptied.
    pump();
    ASSERT_EQ(g_parent_received.size(), 1u) << c.message;
    EXPECT_EQ(g_parent_received[0].message, c.message);
    // MK_LBUTTON went in as wparam; the parent gets the control's handle there, and so learns
    // which picture was clicked.
    EXPECT_EQ(g_parent_received[0].wparam, reinterpret_cast<WPARAM>(control_));
    EXPECT_EQ(g_parent_received[0].lparam, c.expected_lparam);
  }
}

TEST_F(PictureControl, BackgroundComesFromTheThreeDimensionalLibraryWhenItGivesABrush) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context, not from the memory one: a new memory context holds a
  // monochrome bitmap, and a bitmap compatible with it could not show red.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const COLORREF white = RGB(255, 255, 255);
  struct Case {
    const char* what;
    bool enabled;
    bool library;  // this executable, which exports the colour entry
    bool brush;
    bool filled;
  };
  // Each of the first three rows lacks one condition: the switch, the library or the brush. Only
  // the last has them all and is filled.
  const Case cases[] = {
      {"disabled", false, true, true, false},
      {"enabled without a library", true, false, true, false},
      {"library gives no brush", true, true, false, false},
      {"library gives a brush", true, true, true, true},
  };
  for (const Case& c : cases) {
    RECT all = {0, 0, 64, 64};
    // White again for each row, so red can only come from the message sent in this pass.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ctl3d_enabled = c.enabled ? 1 : 0;
    ctl3d_library = c.library ? GetModuleHandleA(nullptr) : nullptr;
    g_ctl_color_brush = c.brush ? red : nullptr;
    // Cleared so that the message checked below cannot be left over from an earlier row.
    g_ctl_color_message = 0;
    LRESULT result = SendMessageA(control_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (c.filled) {
      // -1 marks a background filled with the library's brush; in the other rows the result must
      // differ from it.
      EXPECT_EQ(result, -1) << c.what;
      EXPECT_EQ(g_ctl_color_message, static_cast<UINT>(WM_CTLCOLORDLG));
      EXPECT_EQ(g_ctl_color_wparam, reinterpret_cast<WPARAM>(dc));
      EXPECT_EQ(g_ctl_color_lparam, reinterpret_cast<LPARAM>(control_));
      // The client rectangle (20 x 10) grown by one pixel to the right and bottom.
      EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0)) << c.what;
      // FillRect leaves out the right and bottom edges, so a rectangle of 21 by 11 ends with the
      // pixel at 20, 10. The two checks after it lie one step outside.
      EXPECT_EQ(GetPixel(dc, 20, 10), RGB(255, 0, 0)) << c.what;
      EXPECT_EQ(GetPixel(dc, 21, 10), white) << c.what;
      EXPECT_EQ(GetPixel(dc, 20, 11), white) << c.what;
    } else {
      EXPECT_NE(result, -1) << c.what;
      // This pixel lies just outside the 20 by 10 client area, so an ordinary erase does not reach
      // it and it tells the two ways of filling apart.
      EXPECT_EQ(GetPixel(dc, 20, 10), white) << c.what;
    }
  }
  // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
  // first.
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  // The test owns the brush; the control only borrows it through the colour entry.
  DeleteObject(red);
}

}  // namespace
}  // namespace zent
