// The transfer dialogs of the built ZENT-FTL.DLL as a user meets them: the test program is the host (its RCDATA 1000 picks the language) and works Transferieren and the settings dialog by messages, answering their message boxes and saving screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "render/tests/dialog_test_driver_win.h"
#include "transfer/product_table.h"
#include "transfer/settings_dialog.h"
#include "transfer/transfer_dialog.h"
#include "transfer/transfer_dialog_win.h"
#include "transfer/transfer_list.h"
#include "transfer/transfer_options.h"

namespace zent {
namespace {

using namespace dialog_test;

// Passed to the library as the title of its message boxes. find_box_proc knows the boxes by it, so
// it must differ from the captions of the dialogs themselves.
constexpr const char* kCaption = "Transfer test host";

// --- The library and the host's language ---------------------------------------------------------

using TransferierenProc = WORD(WINAPI*)(HWND, HGLOBAL, HGLOBAL, const char*, const char*, const char*,
                                        HelpSetContextProc, HelpRestoreContextProc,
                                        WORD(WINAPI*)(WORD, std::uint32_t*), WORD, const char*, const char*);
using SettingsProc = WORD(WINAPI*)(HWND, HGLOBAL, const char*, HelpSetContextProc, HelpRestoreContextProc,
                                   WORD(WINAPI*)(WORD, std::uint32_t*), WORD);
using SetDriverProc = void(WINAPI*)(StartFileTransferProc);

std::string module_folder() { return executable_folder(); }

// Loads the library on the first call and keeps it for the rest of the process, so later calls
// return the same handle. It is null when the DLL was not found, which SetUp checks.
HMODULE library() {
  static HMODULE dll = [] {
    char dir[MAX_PATH] = "";
    // A copy of this program elsewhere (the English host) is told where the library is.
    std::string folder = GetEnvironmentVariableA("ZENT_FTL_DLL_DIR", dir, sizeof dir) ? dir : module_folder();
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return LoadLibraryA((folder + "ZENT-FTL.DLL").c_str());
  }();
  return dll;
}

template <typename F>
F entry(const char* name) {
  // The compiler cannot compare F with the exported function, so the types above must match the
  // exports exactly. A name that is not exported gives null.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library(), name)));
}

// The code of this program's LanguageResource: the language the library answers in.
int host_language() {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(1000), MAKEINTRESOURCEA(10));
  const auto* data = found ? static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found))) : nullptr;
  return data && data[0] == 49 ? 49 : 44;
}

// Both languages fill this by position, so a new member needs its text at the same place in the
// two lists of texts().
struct Texts {
  const char* list_caption;
  const char* add_caption;
  const char* settings_caption;
  const char* follow_caption;
  const char* send;
  const char* receive;
  const char* save_question;
  const char* command_file_1;
  const char* command_file_2;
  const char* unable_to_create;
  const char* file;
  const char* modify_caption;
  const char* open_caption;
  const char* save_caption;
  const char* local_file_caption;
  const char* directory_caption;
  const char* not_ft_format;
  const char* unable_to_open;
  const char* suffix;  // of the screenshots
};

// Chooses by the host's language on each call. The expected texts therefore follow the resource of
// the running program, and the same tests serve the German program and its English copy.
const Texts& texts() {
  static const Texts english{"Transfer list", "Add", "File transfer settings", "Follow-up processing", "Send ",
                             "Receive ", "Save transfer list?",
                             "Unable to start further file transfer while command file ", " exists.",
                             ":\r\nUnable to create file.", "File ", "Modify", "Open transfer list",
                             "Save transfer list", "Local file", "Standard directory for FT files",
                             " does not have FT format.", "Unable to open ", "en"};
  static const Texts german{"Transferliste", "Hinzufuegen", "Einstellungen Dateitransfer", "Folgeverarbeitung",
                            "Senden ", "Empfangen ", "Transferliste speichern?",
                            "Ein weiterer Dateitransfer kann nicht gestartet werden, solange die Kommandodatei ",
                            " existiert.", ":\r\nDatei kann nicht angelegt werden.", "Datei ", "Aendern",
                            "Transferliste oeffnen", "Transferliste speichern", "Lokale Datei",
                            "Standardverzeichnis fuer FT-Dateien", " hat kein FT-Format.", "Fehler beim Oeffnen von ",
                            "de"};
  return host_language() == 49 ? german : english;
}

// --- Working the dialogs from a helper thread ------------------------------------------------------

struct FoundBox {
  HWND window = nullptr;
};

// Looks for a visible window of the dialog class #32770 titled with the host's caption, and stops
// at the first one. The library's own dialogs share that class but have other captions, so the
// title tells them apart.
BOOL CALLBACK find_box_proc(HWND window, LPARAM data) {
  char cls[32] = "", title[128] = "";
  GetClassNameA(window, cls, sizeof cls);
  GetWindowTextA(window, title, sizeof title);
  if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(window) && std::strcmp(title, kCaption) == 0) {
    reinterpret_cast<FoundBox*>(data)->window = window;
    return FALSE;
  }
  return TRUE;
}

// The library's message box (its caption is the title the host passed); null after the time-out.
HWND wait_box(DWORD timeout_ms = 10000) {
  FoundBox f;
  wait_for(
      [&] {
        EnumThreadWindows(dialog_thread(), find_box_proc, reinterpret_cast<LPARAM>(&f));
        return f.window != nullptr;
      },
      timeout_ms);
  return f.window;
}

// The text of a message box is a static control with the id 0xFFFF. More than 1023 characters
// would be cut.
std::string box_text(HWND box) {
  char text[1024] = "";
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  return text;
}

// Answers the box the way a click on the button would, and waits until it is gone.
void answer(HWND box, int button) {
  // MAKEWPARAM puts the button's id in the low word and the click in the high word, as a real
  // button reports itself.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
  // The box must be gone before the test goes on: until then its owner is disabled, and wait_box
  // could find the same box a second time.
  wait_for([&] { return !IsWindow(box); }, 5000);
}

// A button whose handler opens a modal window: posted, so that the helper goes on.
void post_press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Cleans up when `drive` returned early, as it does after a failed ASSERT, with windows still
// open. Otherwise the modal call on the test's thread would not come back. It returns TRUE for
// each window, so the enumeration reaches them all.
BOOL CALLBACK close_leftovers_proc(HWND window, LPARAM) {
  char cls[32] = "";
  GetClassNameA(window, cls, sizeof cls);
  // Only what the user could reach: a dialog under a message box or a nested dialog is disabled.
  if (std::strcmp(cls, "#32770") != 0 || !IsWindowEnabled(window)) return TRUE;
  // A question is answered No, so that a dialog that asks on closing closes.
  const int button = GetDlgItem(window, IDNO) ? IDNO : IDCANCEL;
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  return TRUE;
}

// Runs `open` (a call that shows the library's dialog) on this thread while `drive` works the
// dialog titled `title` from a helper thread; whatever is left open afterwards is closed.
template <typename Open>
auto drive_dialog(const char* title, const std::function<void(HWND)>& drive, Open open) {
  // `drive` must close the dialog or leave that to the clean-up, for `open` returns only when its
  // modal dialog has ended. Its result is handed on, so that tests can check what the library
  // returned.
  return with_dialog(title, drive, open, close_leftovers_proc);
}

// Gives for example "ftl-100-de.bmp". The suffix keeps the pictures of the two languages apart,
// and the language test at the end of the file relies on these names.
std::string screenshot_name(const char* what) { return std::string("ftl-") + what + "-" + texts().suffix + ".bmp"; }

// Reads the lines from the list box itself, so it shows what the user sees and not what the
// library keeps. An error count of -1 gives an empty list.
std::vector<std::string> list_lines(HWND dialog) {
  HWND list = GetDlgItem(dialog, list_ctl::list);
  std::vector<std::string> lines;
  const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char line[300] = "";
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
    lines.push_back(line);
  }
  return lines;
}

// Selects lines as a click with Ctrl would, the list telling its dialog.
void select_lines(HWND dialog, const std::vector<int>& lines) {
  HWND list = GetDlgItem(dialog, list_ctl::list);
  // The line number -1 means all lines, so the old selection is cleared first and an empty `lines`
  // leaves nothing selected.
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  for (int i : lines) SendMessageA(list, LB_SETSEL, TRUE, i);
  // LB_SETSEL does not make the list box notify its parent. Without this message the dialog would
  // not update its buttons and its default button.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

bool shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

// The high word tells whether there is a default button at all, and 0 is returned when there is
// none.
int default_button(HWND dialog) {
  const LRESULT id = SendMessageA(dialog, DM_GETDEFID, 0, 0);
  return HIWORD(id) == DC_HASDEFID ? LOWORD(id) : 0;
}

// --- Fixtures ---------------------------------------------------------------------------------------

// A folder of its own under the temporary folder, removed with what the test put there.
struct TempFolder {
  // Files that a test lets the library create must be added to `files` by the test, as with
  // LIST.FT below, or the folder is not empty at the end and stays.
  std::string path;
  std::vector<std::string> files;
  TempFolder() {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    // The process id keeps two runs of the program apart. The blanks in the name also take the
    // dialogs through paths that contain them.
    path = std::string(temp) + "zent ftl dialog test " + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
  }
  ~TempFolder() {
    for (const std::string& f : files) {
      // DeleteFileA refuses a read-only file, so the attributes are reset first.
      SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(f.c_str());
    }
    RemoveDirectoryA(path.c_str());
  }
  std::string add(const char* name, const std::string& content) {
    const std::string f = path + "\\" + name;
    // Binary mode keeps zero bytes and line ends exactly as given. The stream is a temporary, so
    // the file is written and closed before the path is returned.
    std::ofstream(f, std::ios::binary) << content;
    files.push_back(f);
    return f;
  }
};

// A file that cannot be opened gives an empty string, the same as an empty file, so callers
// compare with a content that is not empty.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ~FT.BAT of an earlier run in the temporary folder, for the time of a test (one that was
// there before stays).
struct CommandFilePresent {
  std::string path;
  bool existed;
  CommandFilePresent() {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    path = std::string(temp) + "~FT.BAT";
    // Asked before the file is made, since the destructor deletes it only if this object created
    // it.
    existed = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!existed) std::ofstream(path) << "@echo off\r\n";
  }
  ~CommandFilePresent() {
    if (!existed) DeleteFileA(path.c_str());
  }
};

// An options block as the program gets it from the library, with a product and a host.
struct HostOptions {
  HGLOBAL handle;
  explicit HostOptions(const char* product) {
    // The block comes from the library's own init_filetransfer, so its defaults are those a real
    // host would get.
    handle = reinterpret_cast<HGLOBAL(WINAPI*)(HWND, const char*, const char*)>(
        reinterpret_cast<void*>(GetProcAddress(library(), "init_filetransfer")))(nullptr, "ZENT", nullptr);
    // The lock ends with the constructor, and the dialogs then lock the block for themselves.
    LockedBlock<TransferOptions> o(handle);
    if (!o) return;
    std::strcpy(o->transfer_system, product);
    std::strcpy(o->partner, "HOST1");
    std::strcpy(o->user_id, "USER1");
  }
  // The dialogs leave the options with the host, which frees them here. A transfer list is
  // different: that passes to Transferieren.
  ~HostOptions() { GlobalFree(handle); }
  // Returns the block by value, so that a test can hold the state before a dialog and compare it
  // byte by byte with the state after.
  TransferOptions copy() const {
    LockedBlock<TransferOptions> o(handle);
    return *o.get();
  }
};

// Gives A.CPP to send and then B.H to receive. The second entry is made first because the first
// one needs its handle for the link. Transferieren takes the list over, so a test does not free it
// afterwards.
HGLOBAL two_entry_list() {
  GlobalHandle second = new_transfer_entry();
  {
    LockedBlock<TransferEntry> e(second);
    if (!e) return nullptr;
    std::strcpy(e->local_file, "C:\\SRC\\B.H");
    e->send = 0;
  }
  GlobalHandle first = new_transfer_entry();
  {
    LockedBlock<TransferEntry> e(first);
    if (!e) return nullptr;
    std::strcpy(e->local_file, "C:\\SRC\\A.CPP");
    e->send = 1;
    e->next = second;
  }
  return static_cast<HGLOBAL>(first);
}

// What the library handed to START_FILE_TRANSFER.
struct StartSeen {
  // Names are copied and not kept as handles, because the chain belongs to the library and may
  // change or go after the call.
  int calls = 0;
  WORD all = 0;
  std::vector<std::string> remote_files, local_files;
  std::vector<int> selected;
};
StartSeen g_start;

// Installed in the library in place of the real start, so no transfer takes place. It walks the
// chain and notes the entries in their order.
std::uint16_t record_start(void*, GlobalHandle first, GlobalHandle, const char*, TransferDialogContext*,
                           std::uint16_t all, const char*, const char*) {
  ++g_start.calls;
  g_start.all = all;
  for (GlobalHandle h = first; h;) {
    LockedBlock<TransferEntry> e(h);
    g_start.remote_files.push_back(e->remote_file);
    g_start.local_files.push_back(e->local_file);
    g_start.selected.push_back(e->selected);
    // The link is read while the entry is still locked. The lock ends with this turn of the loop.
    h = e->next;
  }
  return 0;
}

// SetUp finds the exports and installs the recorder, run_list and run_settings show a dialog and
// work it, and TearDown takes the recorder out and goes back to the old directory.
class TransferDialogGui : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(library(), nullptr) << "ZENT-FTL.DLL not found beside the test";
    transferieren_ = entry<TransferierenProc>("Transferieren");
    settings_ = entry<SettingsProc>("set_default_transfer_options");
    ASSERT_NE(transferieren_, nullptr);
    ASSERT_NE(settings_, nullptr);
    // Cleared for each test, so that a check for no calls cannot be upset by the starts of the
    // test before.
    g_start = StartSeen{};
    entry<SetDriverProc>("SET_START_FILE_TRANSFER_DRIVER")(record_start);
    // The current directory belongs to the whole process, and the file choosers may change it
    // while they browse. It is noted here and put back in TearDown.
    GetCurrentDirectoryA(sizeof directory_before_, directory_before_);
  }
  void TearDown() override {
    // The library stays loaded between tests and would go on calling the recorder if it were not
    // taken out.
    entry<SetDriverProc>("SET_START_FILE_TRANSFER_DRIVER")(nullptr);
    SetCurrentDirectoryA(directory_before_);
  }

  // `list` becomes the dialog's default list, and null means there is none. The null arguments
  // leave out the help and modeless callbacks; tests of those call transferieren_ themselves.
  WORD run_list(HostOptions& options, HGLOBAL list, const std::string& working_directory,
                const std::function<void(HWND)>& drive) {
    return drive_dialog(texts().list_caption, drive, [&] {
      return transferieren_(nullptr, list, options.handle, kCaption, "", working_directory.c_str(), nullptr,
                            nullptr, nullptr, 0, nullptr, nullptr);
    });
  }
  // The result is 1 when the user left with OK and 0 after Cancel, as the tests below expect.
  WORD run_settings(HostOptions& options, const std::function<void(HWND)>& drive) {
    return drive_dialog(texts().settings_caption, drive, [&] {
      return settings_(nullptr, options.handle, kCaption, nullptr, nullptr, nullptr, 0);
    });
  }

  TransferierenProc transferieren_ = nullptr;
  SettingsProc settings_ = nullptr;
  char directory_before_[MAX_PATH] = "";
};

// Works the add dialog that button 4 opens: the fields, then OK; false when it did not close.
bool add_transfer(HWND list_dialog, const std::string& local, bool send, const char* screenshot = nullptr) {
  post_press(list_dialog, list_ctl::add);
  HWND add = wait_dialog(texts().add_caption);
  EXPECT_NE(add, nullptr);
  if (!add) return false;
  set_field(add, edit_ctl::local_file, local);
  click(add, send ? edit_ctl::send_radio : edit_ctl::receive_radio);
  if (screenshot) {
    EXPECT_EQ(layout_faults(add), "");
    EXPECT_TRUE(save_dialog_screenshot(add, screenshot_name(screenshot).c_str()));
  }
  // Posted, because OK may bring up a message box. If that happens the dialog stays open, the wait
  // runs out after three seconds and the result is false.
  post_press(add, edit_ctl::ok);
  return wait_for([&] { return !IsWindow(add); }, 3000);
}

// --- The transfer-list dialog ---------------------------------------------------------------------

TEST_F(TransferDialogGui, DefaultListLinesAndTwoSelectedLines) {
  HostOptions options("DURMEX (KRV)");
  run_list(options, two_entry_list(), "C:\\", [&](HWND dialog) {
    EXPECT_TRUE(list_lines(dialog).empty()) << "the list starts empty";
    EXPECT_FALSE(is_enabled(dialog, list_ctl::start_list));
    EXPECT_TRUE(is_enabled(dialog, list_ctl::default_list));
    // The list handed over is not shown by itself. It is taken into the working list when this
    // button is pressed.
    press(dialog, list_ctl::default_list);
    const std::string send = texts().send, receive = texts().receive;
    EXPECT_EQ(list_lines(dialog), (std::vector<std::string>{send + "A.CPP", receive + "B.H"}));

    // With one line selected Modify is available and the default moves to Start selected. The
    // second selection then takes Modify away again.
    select_lines(dialog, {0});
    EXPECT_TRUE(is_enabled(dialog, list_ctl::modify));
    EXPECT_EQ(default_button(dialog), list_ctl::start_selected);
    select_lines(dialog, {0, 1});
    EXPECT_FALSE(is_enabled(dialog, list_ctl::modify)) << "Modify takes one transfer";
    EXPECT_TRUE(is_enabled(dialog, list_ctl::remove));
    EXPECT_TRUE(is_enabled(dialog, list_ctl::change_direction));
    EXPECT_EQ(default_button(dialog), list_ctl::start_selected);
    EXPECT_EQ(layout_faults(dialog), "");
    EXPECT_TRUE(save_dialog_screenshot(dialog, screenshot_name("100").c_str()));

    // Start selected hands the list over with the selection marked.
    select_lines(dialog, {1});
    press(dialog, list_ctl::start_selected);
    // Both entries are handed over, not just the selected one. The flags {0, 1} tell the driver
    // which to run, and `all` is 0 to say that the flags count.
    EXPECT_EQ(g_start.calls, 1);
    EXPECT_EQ(g_start.all, 0);
    EXPECT_EQ(g_start.selected, (std::vector<int>{0, 1}));
    // Clearing the selection must bring the default back to Start list.
    select_lines(dialog, {});
    EXPECT_EQ(default_button(dialog), list_ctl::start_list);
    press(dialog, list_ctl::change_direction);  // nothing selected: nothing turns
    EXPECT_EQ(list_lines(dialog), (std::vector<std::string>{send + "A.CPP", receive + "B.H"}));
    post_press(dialog, list_ctl::close);
  });
}

TEST_F(TransferDialogGui, WildcardAddAppendsOneTransferPerFileAndCloseAsksToSave) {
  TempFolder folder;
  // OTHER.TXT does not fit *.CPP and must be missing from the list later.
  for (const char* name : {"ONE.CPP", "TWO.CPP", "THREE.CPP", "OTHER.TXT"}) folder.add(name, "x");
  HostOptions options("DURMEX (KRV)");
  WORD result = run_list(options, nullptr, folder.path, [&](HWND dialog) {
    EXPECT_FALSE(is_enabled(dialog, list_ctl::default_list)) << "there is no default list";
    EXPECT_TRUE(add_transfer(dialog, folder.path + "\\*.CPP", true, "101"));
    const std::string send = texts().send;
    // The files come in the order of their names, so THREE stands before TWO although it was made
    // after it.
    EXPECT_EQ(list_lines(dialog), (std::vector<std::string>{send + "ONE.CPP", send + "THREE.CPP", send + "TWO.CPP"}));
    press(dialog, list_ctl::start_list);
    // Start list passes 1 for `all`, where Start selected passed 0. No remote name was typed, so
    // each file's own name is used.
    EXPECT_EQ(g_start.all, 1);
    EXPECT_EQ(g_start.remote_files, (std::vector<std::string>{"ONE.CPP", "THREE.CPP", "TWO.CPP"}));
    ASSERT_EQ(g_start.local_files.size(), 3u);
    EXPECT_EQ(g_start.local_files[0], folder.path + "\\ONE.CPP");

    // Close asks; Cancel keeps the dialog, No closes it.
    post_press(dialog, list_ctl::close);
    HWND box = wait_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box_text(box), texts().save_question);
    answer(box, IDCANCEL);
    // After Cancel the same dialog goes on, and Close has to ask again, since the list is still
    // unsaved.
    EXPECT_TRUE(still_open(dialog));
    post_press(dialog, list_ctl::close);
    box = wait_box();
    ASSERT_NE(box, nullptr);
    answer(box, IDNO);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(dialog); }, 3000));
  });
  // Read after the dialog has closed: drive_dialog hands on what Transferieren returned.
  EXPECT_EQ(result, 0);
}

TEST_F(TransferDialogGui, StartIsRefusedWhileTheCommandFileExists) {
  // Declared before the dialog runs and removed after it, so the file is there during the whole
  // test.
  CommandFilePresent command_file;
  HostOptions options("DURMEX (KRV)");
  run_list(options, two_entry_list(), "C:\\", [&](HWND dialog) {
    press(dialog, list_ctl::default_list);
    // Posted, since the refusal opens a message box and the helper has to be free to answer it.
    post_press(dialog, list_ctl::start_list);
    HWND box = wait_box();
    ASSERT_NE(box, nullptr);
    const std::string text = box_text(box);
    // The message is built from two texts with the file's path between them. The beginning, the
    // name and the end are checked separately, so the test does not depend on where the temporary
    // folder lies.
    EXPECT_EQ(text.find(texts().command_file_1), 0u) << text;
    EXPECT_NE(text.find("~FT.BAT"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - std::strlen(texts().command_file_2)), texts().command_file_2);
    answer(box, IDOK);
    EXPECT_EQ(g_start.calls, 0) << "nothing was started";
    post_press(dialog, list_ctl::close);
  });
}

TEST_F(TransferDialogGui, ProductsDrivenOtherwiseStartDespiteTheCommandFile) {
  CommandFilePresent command_file;
  // In the product table this product is not among those that ~FT.BAT holds back, while DURMEX of
  // the test above is.
  HostOptions options("WFT QLT (INTRA-SYS)");
  run_list(options, two_entry_list(), "C:\\", [&](HWND dialog) {
    press(dialog, list_ctl::default_list);
    press(dialog, list_ctl::start_list);
    EXPECT_EQ(g_start.calls, 1);
    post_press(dialog, list_ctl::close);
  });
}

TEST_F(TransferDialogGui, ReceiveTestLeavesAnExistingFileAndRefusesAnUnwritableFolder) {
  TempFolder folder;
  // The length is given because the content holds a zero byte. Without it the string would end
  // after "kept" and its line end, at 6 bytes instead of 12.
  const std::string content = std::string("kept\r\n\0bytes", 12);
  const std::string existing = folder.add("KEEP.DAT", content);
  HostOptions options("LAN (EXCELAN)");
  run_list(options, nullptr, folder.path, [&](HWND dialog) {
    // OK on a receive tests whether the local file can be written. For a file that exists, this
    // must neither empty nor delete it.
    EXPECT_TRUE(add_transfer(dialog, existing, false));
    EXPECT_EQ(read_file(existing), content) << "the receive test changed the file";
    EXPECT_EQ(list_lines(dialog), (std::vector<std::string>{std::string(texts().receive) + "KEEP.DAT"}));

    // A folder that cannot take the file: the message, the dialog stays, nothing is made.
    const std::string unwritable = existing + "\\SUB\\NEW.DAT";
    post_press(dialog, list_ctl::add);
    HWND add = wait_dialog(texts().add_caption);
    ASSERT_NE(add, nullptr);
    set_field(add, edit_ctl::local_file, unwritable);
    click(add, edit_ctl::receive_radio);
    post_press(add, edit_ctl::ok);
    HWND box = wait_box();
    ASSERT_NE(box, nullptr);
    const std::string text = box_text(box);
    // The text starts with the word for a file and goes on to the reason. Both are looked up
    // separately, as the path stands between them.
    EXPECT_EQ(text.find(texts().file), 0u) << text;
    EXPECT_NE(text.find(texts().unable_to_create), std::string::npos) << text;
    answer(box, IDOK);
    // The refused dialog stays open with its fields. The next attempt uses the same window and the
    // receive button is still chosen.
    EXPECT_TRUE(still_open(add));
    EXPECT_EQ(GetFileAttributesA(unwritable.c_str()), INVALID_FILE_ATTRIBUTES);
    // A missing file in a folder that can be written passes and is not left behind.
    const std::string fresh = folder.path + "\\FRESH.DAT";
    set_field(add, edit_ctl::local_file, fresh);
    post_press(add, edit_ctl::ok);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(add); }, 3000));
    // The test of the folder creates the file for a moment and has to take it away again, because
    // the transfer itself has not run.
    EXPECT_EQ(GetFileAttributesA(fresh.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(read_file(existing), content);
    // KEEP.DAT and FRESH.DAT are listed, and the refused NEW.DAT is not.
    EXPECT_EQ(list_lines(dialog).size(), 2u);
    post_press(dialog, list_ctl::close);
    // Two transfers were added and not saved, so Close may ask. Without an answer the dialog would
    // stay open.
    if (HWND question = wait_box()) answer(question, IDNO);
  });
}

int client_height(HWND dialog) {
  RECT r;
  GetClientRect(dialog, &r);
  // The top of a client rectangle is 0, so its bottom is the height.
  return r.bottom;
}

TEST_F(TransferDialogGui, ProductsWithoutAdditionalProcessingCloseTheGapAndDoubleClickModifies) {
  // Measured in a first run with a product that shows the group. The second run needs it for
  // comparison, and the first dialog has closed by then.
  int full_height = 0;
  HostOptions durmex("DURMEX (KRV)");
  run_list(durmex, nullptr, "C:\\", [&](HWND dialog) {
    full_height = client_height(dialog);
    EXPECT_TRUE(shown(dialog, list_ctl::group));
    post_press(dialog, list_ctl::close);
  });
  HostOptions torvan("TORVAN-WIN 481x (CO&KOM)");
  run_list(torvan, two_entry_list(), "C:\\", [&](HWND dialog) {
    // Hidden is not enough: a control that is hidden but still enabled could be reached by its
    // access key.
    for (int id : {list_ctl::group, list_ctl::pre_processing, list_ctl::post_processing}) {
      EXPECT_FALSE(shown(dialog, id)) << id;
      EXPECT_FALSE(is_enabled(dialog, id)) << id;
    }
    EXPECT_LT(client_height(dialog), full_height) << "the dialog shrinks by the group";
    // A hidden control keeps its rectangle, so the group's old place can still be measured and
    // compared with the button that moved up.
    EXPECT_LT(rect_in(dialog, list_ctl::start_selected).top, rect_in(dialog, list_ctl::group).bottom)
        << "Start selected moves up into the group's place";
    EXPECT_EQ(layout_faults(dialog), "");
    EXPECT_TRUE(save_dialog_screenshot(dialog, screenshot_name("100-torvan").c_str()));

    // A double click on a line modifies that transfer.
    press(dialog, list_ctl::default_list);
    HWND list = GetDlgItem(dialog, list_ctl::list);
    RECT item{};
    // The line's rectangle comes in the list's client coordinates, the same ones the mouse
    // messages use. The small offset puts the point inside the line.
    SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM(item.left + 4, item.top + 2);
    // The whole mouse sequence goes to the list box: the first click selects the line and the
    // second reports the double click to the dialog. It is posted, because the report opens a
    // modal dialog.
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
    PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
    HWND modify = wait_dialog(texts().modify_caption);
    ASSERT_NE(modify, nullptr);
    EXPECT_EQ(field(modify, edit_ctl::local_file), "C:\\SRC\\B.H");
    EXPECT_TRUE(is_checked(modify, edit_ctl::receive_radio));
    EXPECT_TRUE(is_enabled(modify, edit_ctl::compress)) << "TORVAN-WIN compresses";
    post_press(modify, edit_ctl::cancel);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(modify); }, 3000));
    post_press(dialog, list_ctl::close);
  });
}

// --- The settings dialog ------------------------------------------------------------------------

void choose_product(HWND dialog, TransferProduct product) {
  HWND combo = GetDlgItem(dialog, settings_ctl::product);
  const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(product_name(product)));
  ASSERT_NE(at, CB_ERR) << product_name(product);
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  // CB_SETCURSEL does not notify the parent, so the message a user's choice would cause is sent by
  // hand. The controls follow the product only when it arrives.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(settings_ctl::product, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

TEST_F(TransferDialogGui, SettingsFollowTheChosenProduct) {
  HostOptions options("DURMEX (KRV)");
  {
    LockedBlock<TransferOptions> o(options.handle);
    // Compression is switched on before the copy is taken, so that its removal for LAN (EXCELAN)
    // can be seen and Cancel has something to lose.
    o->compress = 1;
  }
  const TransferOptions before = options.copy();
  WORD result = run_settings(options, [&](HWND dialog) {
    EXPECT_EQ(SendDlgItemMessageA(dialog, settings_ctl::product, CB_GETCOUNT, 0, 0), kProductCount);
    EXPECT_TRUE(is_enabled(dialog, settings_ctl::ok));
    EXPECT_TRUE(is_checked(dialog, settings_ctl::compress));
    EXPECT_EQ(layout_faults(dialog), "");
    EXPECT_TRUE(save_dialog_screenshot(dialog, screenshot_name("103").c_str()));

    // This product offers neither compression nor profiles nor follow-up commands. The check box
    // is both emptied and disabled, so no setting remains that the user could not change.
    choose_product(dialog, TransferProduct::lan_excelan);
    EXPECT_FALSE(is_checked(dialog, settings_ctl::compress));
    EXPECT_FALSE(is_enabled(dialog, settings_ctl::compress));
    EXPECT_FALSE(is_enabled(dialog, settings_ctl::profile_radio));
    EXPECT_FALSE(is_enabled(dialog, settings_ctl::postprocessing));

    // Coming from LAN (EXCELAN), the profile button and Postprocessing must be enabled again.
    // Disabling alone would not be enough when products change.
    choose_product(dialog, TransferProduct::ftos);
    EXPECT_TRUE(is_enabled(dialog, settings_ctl::profile_radio));
    EXPECT_TRUE(is_enabled(dialog, settings_ctl::postprocessing));
    EXPECT_FALSE(is_enabled(dialog, settings_ctl::compress));

    choose_product(dialog, TransferProduct::log_ft_tcp);
    EXPECT_TRUE(shown(dialog, settings_ctl::aws_dir));
    EXPECT_FALSE(shown(dialog, settings_ctl::processor));
    EXPECT_FALSE(is_enabled(dialog, settings_ctl::pre_processing));
    // Emptied on purpose: OK must then refuse, keep the dialog open and move the focus to the
    // field that is missing.
    set_field(dialog, settings_ctl::aws_dir, "");
    press(dialog, settings_ctl::ok);
    EXPECT_TRUE(still_open(dialog)) << "an empty AWS directory only beeps";
    EXPECT_EQ(focus_window(), GetDlgItem(dialog, settings_ctl::aws_dir));

    // The two products swap a field: LOG-FT QLT shows the VNX command and hides the host, and WFT
    // TCP/IP does the reverse.
    choose_product(dialog, TransferProduct::log_ft_qlt);
    EXPECT_TRUE(shown(dialog, settings_ctl::vnx_command));
    EXPECT_FALSE(shown(dialog, settings_ctl::host));

    choose_product(dialog, TransferProduct::wft_tcp);
    EXPECT_TRUE(shown(dialog, settings_ctl::host));
    EXPECT_FALSE(shown(dialog, settings_ctl::vnx_command));
    EXPECT_TRUE(is_enabled(dialog, settings_ctl::processor));
    EXPECT_FALSE(shown(dialog, settings_ctl::aws_dir));
    press(dialog, settings_ctl::cancel);
  });
  EXPECT_EQ(result, 0);
  const TransferOptions after = options.copy();
  // The whole block is compared, so a change in a field this test does not name would be noticed
  // too.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "Cancel changed the options";
}

TEST_F(TransferDialogGui, CancelAfterPostprocessingChangesNothingAndOkTakesEverything) {
  HostOptions options("DURMEX (KRV)");
  const TransferOptions before = options.copy();
  // Works the settings and the nested follow-up dialog in the same way for both runs, leaving the
  // last button to the caller. `product_change` only says whether to pick KOVA; its text is not
  // used.
  auto edit_commands = [&](HWND dialog, const char* product_change) {
    choose_product(dialog, product_change ? TransferProduct::kova : TransferProduct::durmex);
    set_field(dialog, settings_ctl::host, "NEWHOST");
    post_press(dialog, settings_ctl::postprocessing);
    HWND follow = wait_dialog(texts().follow_caption);
    ASSERT_NE(follow, nullptr);
    // Edit 33 holds the remote and edit 31 the local command after a successful send, as the
    // options show at the end.
    set_field(follow, 33, "remote after send");
    set_field(follow, 31, "local after send");
    post_press(follow, IDOK);
    // The settings dialog is disabled while its follow-up dialog is open, so the caller must not
    // press a button there before this has closed.
    EXPECT_TRUE(wait_for([&] { return !IsWindow(follow); }, 3000));
  };
  WORD cancelled = run_settings(options, [&](HWND dialog) {
    edit_commands(dialog, "kova");
    press(dialog, settings_ctl::cancel);
  });
  // The follow-up dialog ended with OK, yet its commands went only into the settings dialog's
  // record. Cancel of the outer dialog has to drop them.
  EXPECT_EQ(cancelled, 0);
  const TransferOptions unchanged = options.copy();
  EXPECT_EQ(std::memcmp(&before, &unchanged, sizeof before), 0) << "Cancel after Postprocessing changed the options";

  // The same steps with OK as the last button, so the difference between the two runs comes from
  // that button alone.
  WORD accepted = run_settings(options, [&](HWND dialog) {
    edit_commands(dialog, "kova");
    press(dialog, settings_ctl::ok);
  });
  EXPECT_EQ(accepted, 1);
  const TransferOptions taken = options.copy();
  EXPECT_STREQ(taken.transfer_system, "KOVA-FT-DOS (COMPUTER-KONTOR)");
  EXPECT_STREQ(taken.partner, "NEWHOST");
  EXPECT_STREQ(taken.remote_success_send, "remote after send");
  EXPECT_STREQ(taken.local_success_send, "local after send");
}

TEST_F(TransferDialogGui, UnknownProductOpensWithOkDisabled) {
  HostOptions options("NO SUCH PRODUCT");
  WORD result = run_settings(options, [&](HWND dialog) {
    EXPECT_FALSE(is_enabled(dialog, settings_ctl::ok));
    // CB_ERR means that no line of the combo box is selected: an unknown name is not replaced by
    // the first product.
    EXPECT_EQ(SendDlgItemMessageA(dialog, settings_ctl::product, CB_GETCURSEL, 0, 0), CB_ERR);
    choose_product(dialog, TransferProduct::rdac);
    EXPECT_TRUE(is_enabled(dialog, settings_ctl::ok));
    press(dialog, settings_ctl::cancel);
  });
  EXPECT_EQ(result, 0);
  // Choosing RDAC enabled OK, but after Cancel the options keep the name the dialog does not know.
  EXPECT_STREQ(options.copy().transfer_system, "NO SUCH PRODUCT");
}

TEST_F(TransferDialogGui, WithoutAProductTransferierenShowsNothingAndFreesTheList) {
  HostOptions options("");
  HGLOBAL list = two_entry_list();
  // Called directly and without a helper thread, since no dialog is expected. If one opened,
  // nobody would answer it and the call would not return.
  EXPECT_EQ(transferieren_(nullptr, list, options.handle, kCaption, "", "C:\\", nullptr, nullptr, nullptr, 0,
                           nullptr, nullptr),
            0);
  // The list passes to the library even when no dialog is shown, so the host must not use it
  // afterwards. A size of 0 shows that the block is gone.
  EXPECT_EQ(GlobalSize(list), 0u) << "the list handed in was not freed";
}

// --- List files, modify and delete ----------------------------------------------------------------

constexpr int kFileNameEdit = 1152;  // the old-style file dialog's name field

// Works an old-style file dialog titled `title`: its buttons carry the library's texts, the
// name is typed and OK pressed.
void choose_file(const char* title, const std::string& path) {
  HWND chooser = wait_dialog(title);
  ASSERT_NE(chooser, nullptr) << title;
  // Only the old-style chooser takes the library's texts for its buttons, so this also shows that
  // the right kind of window has opened.
  EXPECT_EQ(field(chooser, IDOK), "&Ok");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(chooser, kFileNameEdit)));
  // The full path is typed, so the result does not depend on the folder in which the chooser
  // opened.
  set_field(chooser, kFileNameEdit, path);
  post_press(chooser, IDOK);
  // Waits for the chooser only. The dialog reads or writes the file after that, so callers wait
  // separately for its effect.
  EXPECT_TRUE(wait_for([&] { return !IsWindow(chooser); }, 5000));
}

// Open transfer list, answering the save question No when it comes.
void open_list(HWND dialog, const std::string& path, bool asks) {
  post_press(dialog, list_ctl::open);
  if (asks) {
    HWND question = wait_box();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(box_text(question), texts().save_question);
    answer(question, IDNO);
  }
  choose_file(texts().open_caption, path);
}

TEST_F(TransferDialogGui, SavedListsOpenAgainAndRefusedFilesKeepTheWorkingList) {
  TempFolder folder;
  // The file starts with "XY" where a list starts with "FT". Its length of 8 is given because of
  // the zero byte in the middle.
  const std::string bad = folder.add("BAD.FT", std::string("XY \0junk", 8));
  // This one does begin with "FT", so the refusal expected for it comes from the lock and not from
  // its content.
  const std::string locked = folder.add("LOCKED.FT", std::string("FT \0", 4));
  const std::string saved = folder.path + "\\LIST.FT";
  // The library creates this file and not add(), so it is entered by hand to be removed with the
  // folder.
  folder.files.push_back(saved);
  // A share mode of 0 keeps everybody else from opening the file, this process included, until the
  // handle is closed.
  HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  HostOptions options("DURMEX (KRV)");
  const std::string send = texts().send, receive = texts().receive;
  run_list(options, two_entry_list(), folder.path, [&](HWND dialog) {
    press(dialog, list_ctl::default_list);
    set_field(dialog, list_ctl::pre_processing, "echo before");
    select_lines(dialog, {});
    post_press(dialog, list_ctl::save);
    choose_file(texts().save_caption, saved);
    // The dialog writes the file once the chooser is gone.
    EXPECT_TRUE(wait_for([&] { return GetFileAttributesA(saved.c_str()) != INVALID_FILE_ATTRIBUTES; }, 3000));

    // Modify the first transfer: its line is written again, the list has changed.
    select_lines(dialog, {0});
    post_press(dialog, list_ctl::modify);
    HWND modify = wait_dialog(texts().modify_caption);
    ASSERT_NE(modify, nullptr);
    EXPECT_EQ(field(modify, edit_ctl::local_file), "C:\\SRC\\A.CPP");
    // Direction and name change together, so the new line shows that both were taken over.
    click(modify, edit_ctl::receive_radio);
    set_field(modify, edit_ctl::local_file, folder.path + "\\NEW.CPP");
    post_press(modify, edit_ctl::ok);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(modify); }, 3000));
    EXPECT_EQ(list_lines(dialog), (std::vector<std::string>{receive + "NEW.CPP", receive + "B.H"}));

    // A file of another format: its message, and the list, processing and list file stay.
    set_field(dialog, list_ctl::pre_processing, "echo changed");
    // The modification makes the list unsaved, so opening asks first. No gives up the changes only
    // if a new list really loads; a refused file must leave them in place.
    open_list(dialog, bad, true);
    HWND box = wait_box();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box_text(box).find(texts().not_ft_format), std::string::npos) << box_text(box);
    answer(box, IDOK);
    EXPECT_EQ(list_lines(dialog), (std::vector<std::string>{receive + "NEW.CPP", receive + "B.H"}));
    EXPECT_EQ(field(dialog, list_ctl::pre_processing), "echo changed");

    // A file that cannot be read: "Unable to open" with its path, and again nothing changes.
    open_list(dialog, locked, true);
    box = wait_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box_text(box), std::string(texts().unable_to_open) + locked);
    answer(box, IDOK);
    EXPECT_EQ(list_lines(dialog).size(), 2u);

    // The saved list comes back with its pre-processing; a loaded list has not changed.
    open_list(dialog, saved, true);
    // This is the state at the time of saving, before A.CPP was turned into a receive of NEW.CPP.
    const std::vector<std::string> loaded{send + "A.CPP", receive + "B.H"};
    // The new lines appear only after the chooser has closed and the file has been read, so the
    // test waits for them before it compares.
    EXPECT_TRUE(wait_for([&] { return list_lines(dialog) == loaded; }, 3000));
    EXPECT_EQ(list_lines(dialog), loaded);
    EXPECT_EQ(field(dialog, list_ctl::pre_processing), "echo before");

    // Delete asks first; OK takes both transfers out.
    select_lines(dialog, {0, 1});
    post_press(dialog, list_ctl::remove);
    box = wait_box();
    ASSERT_NE(box, nullptr);
    answer(box, IDOK);
    EXPECT_TRUE(list_lines(dialog).empty());
    EXPECT_FALSE(is_enabled(dialog, list_ctl::start_list));
    post_press(dialog, list_ctl::close);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(dialog); }, 3000)) << "an emptied list is not offered for saving";
  });
  // The handle must be closed before the folder's destructor runs, or LOCKED.FT could not be
  // deleted.
  CloseHandle(lock);
}

// Finds an enabled dialog that has a Yes button, whatever its title. The chooser's question has a
// caption of its own, so find_box_proc would miss it. `data` points to the handle to be filled in.
BOOL CALLBACK find_question_proc(HWND window, LPARAM data) {
  char cls[32] = "";
  GetClassNameA(window, cls, sizeof cls);
  if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(window) && IsWindowEnabled(window) &&
      GetDlgItem(window, IDYES)) {
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
  }
  return TRUE;
}

TEST_F(TransferDialogGui, AFailedSaveReportsItAndTheListStaysChanged) {
  TempFolder folder;
  const std::string target = folder.add("BUSY.FT", "old list");
  HostOptions options("DURMEX (KRV)");
  // Another program holds the old list open: it cannot be replaced.
  HANDLE busy = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  run_list(options, nullptr, folder.path, [&](HWND dialog) {
    // The list needs a transfer before it can be saved. BUSY.FT is sent here merely because it is
    // at hand.
    EXPECT_TRUE(add_transfer(dialog, target, true));
    post_press(dialog, list_ctl::save);
    choose_file(texts().save_caption, target);
    // Where the chooser asks before it names an existing file, the user says Yes.
    HWND replace = nullptr;
    // The question need not come: after three seconds `replace` is still null and the test goes on
    // to the message of the failed save.
    wait_for([&] {
      EnumThreadWindows(dialog_thread(), find_question_proc, reinterpret_cast<LPARAM>(&replace));
      return replace != nullptr;
    }, 3000);
    if (replace) answer(replace, IDYES);
    HWND box = wait_box();
    ASSERT_NE(box, nullptr);
    // "Out of disk space (drive C). Job cancelled!" names the drive of the list.
    EXPECT_NE(box_text(box).find(std::string(1, target[0]) + ")."), std::string::npos) << box_text(box);
    answer(box, IDOK);
    post_press(dialog, list_ctl::close);
    box = wait_box();
    ASSERT_NE(box, nullptr) << "the list that was not saved is offered again";
    EXPECT_EQ(box_text(box), texts().save_question);
    answer(box, IDNO);
  });
  // Closed before the file is read, because nothing else can open it until then and read_file
  // would return an empty string.
  CloseHandle(busy);
  EXPECT_EQ(read_file(target), "old list");
}

// --- Help contexts and the double-click edit ----------------------------------------------------

struct HelpCall {
  // One entry for either kind of call, in the order they came. A restore has no context and
  // carries the id 0.
  bool set;
  std::uint32_t id;
  std::uint16_t flags;
};
std::vector<HelpCall> g_help;
// Holds the addresses of the state buffers, not their content. The buffers belong to the library,
// so after the call the addresses may be compared but not followed.
std::vector<std::uint32_t*> g_modeless;
void record_set_help(std::uint32_t id, std::uint16_t flags) { g_help.push_back({true, id, flags}); }
void record_restore_help(std::uint16_t flags) { g_help.push_back({false, 0, flags}); }
// Returns what it was given in `restore` and notes just the buffer, which is all the test
// compares.
WORD WINAPI record_modeless(WORD restore, std::uint32_t* states) {
  g_modeless.push_back(states);
  return restore;
}

// Turns the calls into one line such as "set 11007/34; restore 34; ", so that a failed comparison
// shows the whole sequence at once.
std::string describe(const std::vector<HelpCall>& calls) {
  std::string s;
  for (const HelpCall& c : calls)
    s += c.set ? "set " + std::to_string(c.id) + "/" + std::to_string(c.flags) + "; "
               : "restore " + std::to_string(c.flags) + "; ";
  return s;
}

TEST_F(TransferDialogGui, HelpContextsAroundTheDialogsAndTheDoubleClickInTheLocalFile) {
  TempFolder folder;
  folder.add("PICKED.CPP", "x");
  // Both records are global and still hold the calls of an earlier test.
  g_help.clear();
  g_modeless.clear();
  HostOptions options("DURMEX (KRV)");
  drive_dialog(texts().list_caption, [&](HWND dialog) {
    post_press(dialog, list_ctl::add);
    HWND add = wait_dialog(texts().add_caption);
    ASSERT_NE(add, nullptr);
    // A double click in the local-file field opens the chooser as Browse does.
    PostMessageA(GetDlgItem(add, edit_ctl::local_file), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    // The chooser returns a full path, while the field shows the bare name because the folder is
    // the working directory handed to Transferieren.
    choose_file(texts().local_file_caption, folder.path + "\\PICKED.CPP");
    EXPECT_TRUE(wait_for([&] { return field(add, edit_ctl::local_file) == "PICKED.CPP"; }, 3000));
    EXPECT_EQ(field(add, edit_ctl::local_file), "PICKED.CPP") << "a file of the working directory shows by its name";
    EXPECT_TRUE(is_enabled(add, edit_ctl::ok));
    post_press(add, edit_ctl::cancel);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(add); }, 3000));
    EXPECT_TRUE(list_lines(dialog).empty()) << "a cancelled add adds nothing";
    post_press(dialog, list_ctl::close);
  }, [&] {
    // Called directly and not through run_list, which passes no callbacks.
    return transferieren_(nullptr, nullptr, options.handle, kCaption, "", folder.path.c_str(), record_set_help,
                          record_restore_help, record_modeless, 0, nullptr, nullptr);
  });
  // The three contexts belong to the list, the add dialog and the chooser, in the order they open.
  // Each is given back when its window closes, so three sets are followed by three restores.
  const std::string expected = "set 11007/34; set 11000/34; set 11001/34; restore 34; restore 34; restore 34; ";
  EXPECT_EQ(describe(g_help), expected);
  // The library calls once on opening and once on closing. It has to pass the same buffer, or the
  // second call could not find the states that the first one stored.
  ASSERT_EQ(g_modeless.size(), 2u);
  EXPECT_NE(g_modeless[0], nullptr);
  EXPECT_EQ(g_modeless[0], g_modeless[1]) << "the same state buffer both times";
}

TEST_F(TransferDialogGui, MessageBoxesSetTheirHelpContexts) {
  g_help.clear();
  HostOptions options("DURMEX (KRV)");
  drive_dialog(texts().list_caption, [&](HWND dialog) {
    press(dialog, list_ctl::default_list);
    select_lines(dialog, {1});
    post_press(dialog, list_ctl::remove);
    HWND box = wait_box();
    ASSERT_NE(box, nullptr);
    // Cancel leaves both transfers in the list, and the contexts of the question must be given
    // back all the same.
    answer(box, IDCANCEL);
    EXPECT_EQ(list_lines(dialog).size(), 2u) << "Cancel deletes nothing";
    post_press(dialog, list_ctl::close);
  }, [&] {
    return transferieren_(nullptr, two_entry_list(), options.handle, kCaption, "", "C:\\", record_set_help,
                          record_restore_help, nullptr, 0, nullptr, nullptr);
  });
  // The deletion sets two contexts, 10406/6 and then 10104/1, and gives them back in that same
  // order, 6 before 1. The context of the list, 11007/34, encloses them all.
  EXPECT_EQ(describe(g_help), "set 11007/34; set 10406/6; set 10104/1; restore 6; restore 1; restore 34; ");
}

TEST(DoubleClickEdit, PostsTheNotificationAndGivesTheProcedureBack) {
  // Both windows are made on the test's own thread, so their posted messages land in its queue and
  // can be read below without a message loop. They are not shown.
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // For a child window the menu argument is its control id, here 37, which comes back in the
  // notification.
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 80, 20, parent, reinterpret_cast<HMENU>(37), nullptr,
                              nullptr);
  const LONG_PTR original = GetWindowLongPtrA(edit, GWLP_WNDPROC);
  subclass_double_click_edit(edit);
  EXPECT_EQ(GetWindowLongPtrA(edit, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(DBLCLKEDITWINDOWPROC));
  subclass_double_click_edit(edit);  // twice: the first replaced procedure is kept
  SendMessageA(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
  MSG msg{};
  // The notification is posted and not sent. It therefore waits in the queue until it is fetched,
  // and the handler can open a chooser after the edit has finished with the click.
  ASSERT_TRUE(PeekMessageA(&msg, parent, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  // The low word is the id of the edit and the high word the notification code 0x1000. This is the
  // value a dialog has to look for in its WM_COMMAND.
  EXPECT_EQ(msg.wParam, MAKEWPARAM(37, 0x1000));
  EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(edit));
  SetWindowTextA(edit, "typed");
  char text[16] = "";
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "typed") << "other messages go to the edit procedure";
  unsubclass_double_click_edit(edit);
  // This holds although the edit was subclassed twice. Had the second call noted the replacement
  // as the original, the procedure would now call itself.
  EXPECT_EQ(GetWindowLongPtrA(edit, GWLP_WNDPROC), original);
  // Subclassed once more and not released, so that the destruction of the window is tried with the
  // procedure still in place.
  subclass_double_click_edit(edit);
  DestroyWindow(parent);  // the edit gives its procedure back on the way
}

// --- The directory chooser of the settings dialog --------------------------------------------------

TEST_F(TransferDialogGui, DirectoryChooserStartsInTheFieldsFolderAndReturnsIt) {
  TempFolder folder;
  HostOptions options("DURMEX (KRV)");
  WORD result = run_settings(options, [&](HWND dialog) {
    // A root is the special case: its backslash must survive both the start of the chooser and the
    // way back into the field.
    set_field(dialog, settings_ctl::ft_dir, "C:\\");
    post_press(dialog, settings_ctl::ft_dir_browse);
    HWND chooser = wait_dialog(texts().directory_caption);
    ASSERT_NE(chooser, nullptr);
    // The chooser is a file dialog used for folders. The name field and the file list are hidden,
    // and the folder list, 1121, is what remains to choose from.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(chooser, kFileNameEdit)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(chooser, 1120))) << "the file list is hidden";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(chooser, 1121)));
    // Control 1088 shows the folder the chooser is in. Case is ignored, as the chooser may write
    // the drive in lower case.
    EXPECT_EQ(lstrcmpiA(field(chooser, 1088).c_str(), "C:\\"), 0) << "starts in " << field(chooser, 1088);
    post_press(chooser, IDOK);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(chooser); }, 5000));
    EXPECT_TRUE(wait_for([&] { return field(dialog, settings_ctl::ft_dir) == "C:\\"; }, 3000))
        << "a root keeps its backslash: " << field(dialog, settings_ctl::ft_dir);

    // A double click in the field opens the chooser in the folder the field names.
    set_field(dialog, settings_ctl::ft_dir, folder.path + "\\");
    PostMessageA(GetDlgItem(dialog, settings_ctl::ft_dir), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    chooser = wait_dialog(texts().directory_caption);
    ASSERT_NE(chooser, nullptr);
    post_press(chooser, IDOK);
    EXPECT_TRUE(wait_for([&] { return !IsWindow(chooser); }, 5000));
    // The field is filled after the chooser has closed, hence the second wait.
    EXPECT_TRUE(wait_for([&] { return lstrcmpiA(field(dialog, settings_ctl::ft_dir).c_str(), folder.path.c_str()) == 0; },
                         3000))
        << field(dialog, settings_ctl::ft_dir);
    press(dialog, settings_ctl::ok);
  });
  // Checked after OK, since the folder reaches the options only then.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(lstrcmpiA(options.copy().ft_file_directory, folder.path.c_str()), 0);
}

// --- The same dialogs for an English host -------------------------------------------------------

// A copy of this program whose LanguageResource says English runs the dialog tests above.
TEST(TransferDialogLanguages, AnEnglishHostGetsTheEnglishDialogs) {
  // The English copy contains this test too. Skipping it there keeps the copy from making and
  // starting copies of its own.
  if (host_language() != 49) GTEST_SKIP() << "this is the English host";
  const std::string folder = module_folder() + "ftl-english-host\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, sizeof self);
  const std::string copy = folder + "transfer_tests.exe";
  // FALSE lets the copy overwrite one that an earlier run left behind.
  ASSERT_TRUE(CopyFileA(self, copy.c_str(), FALSE));
  // FALSE keeps the other resources of the copy, such as the string tables; only the entry named
  // below is replaced.
  HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
  ASSERT_NE(update, nullptr);
  // Stored as two bytes with the 44 first, which is the byte host_language() reads.
  WORD english = 44;
  // Type, name and language together identify a resource. With another language the new value
  // would be added beside the old one and not replace it.
  ASSERT_TRUE(UpdateResourceA(update, MAKEINTRESOURCEA(10), MAKEINTRESOURCEA(1000),
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), &english, sizeof english));
  ASSERT_TRUE(EndUpdateResourceA(update, FALSE));

  // The copy runs in a subfolder that does not hold the DLL. The child inherits this variable, and
  // its library() looks there first.
  SetEnvironmentVariableA("ZENT_FTL_DLL_DIR", module_folder().c_str());
  // The quotes are needed for a folder with blanks in its path. The filter runs the dialog tests
  // alone, as the others do not depend on the language.
  std::string command = "\"" + copy + "\" --gtest_filter=TransferDialogGui.* --gtest_brief=1";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessA gets the string's own buffer, since the command line must be writable. Handles
  // are inherited, so the child's output goes where this program's output goes.
  ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                             &process));
  // The child has received its copy of the environment by now, so the variable can go at once,
  // before a failed ASSERT could leave it set.
  SetEnvironmentVariableA("ZENT_FTL_DLL_DIR", nullptr);
  // Ten minutes for the whole set of dialog tests. A child that hangs fails the test here instead
  // of holding it for good.
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 600000), WAIT_OBJECT_0);
  // Starts as a failure, so that an exit code that cannot be read does not count as success.
  // Googletest ends with 0 when all tests passed.
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(code, 0u) << "the dialog tests failed for the English host";
  // Its screenshots go beside the German ones.
  const std::string shots = module_folder() + "screenshots\\";
  CreateDirectoryA(shots.c_str(), nullptr);
  // These are the names screenshot_name() gives in the child, with "en" at the end. A missing
  // picture means that its test did not get as far as saving it.
  for (const char* name : {"ftl-100-en.bmp", "ftl-101-en.bmp", "ftl-103-en.bmp", "ftl-100-torvan-en.bmp"})
    EXPECT_TRUE(CopyFileA((folder + "screenshots\\" + name).c_str(), (shots + name).c_str(), FALSE)) << name;
}

}  // namespace
}  // namespace zent
