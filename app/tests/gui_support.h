// Drives the real ZENT-CPP.EXE as a user would: starts it on fixture files with a private
// settings file, waits for its frame, sends it commands and keys, reads its windows and
// menus, saves screenshots into the build folder and collects the exit code.
// Windows only: included by the *_win_test.cpp files of app/tests. What the test printer
// received (jobs by document name, pages as PNG, texts) is in app/tests/print_output.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zent {
namespace gui {

// The folder of the running test executable, where the build puts ZENT-CPP.EXE, with its
// trailing backslash.
std::wstring bin_folder();
// bin_folder() + "ZENT-CPP.EXE".
std::wstring program_path();
// Where screenshots go: bin_folder() + "screenshots\", made when missing.
std::wstring screenshot_folder();

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes away.
class TempFolder {
 public:
  explicit TempFolder(const wchar_t* prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::wstring& path() const { return path_; }  // with trailing backslash
  std::wstring at(const std::wstring& name) const { return path_ + name; }

 private:
  std::wstring path_;
};

bool write_file(const std::wstring& path, const std::string& bytes);
// The bytes of a file; `exists` (when given) tells whether it could be read.
std::string read_file(const std::wstring& path, bool* exists = nullptr);
bool file_exists(const std::wstring& path);
// The files of a folder (not its sub-folders) with their bytes, by name.
std::map<std::wstring, std::string> folder_files(const std::wstring& folder);
// A file of the batch runs' test data (app/tests/data/batch).
std::wstring batch_data_file(const char* name);
// Copies a test file (from the test data) to `to`; false when it cannot be read or written.
bool copy_test_file(const std::wstring& from, const std::wstring& to);
bool contains(const std::string& text, const char* part);
// A saved diagram source without its first line when that tells the time of the save.
std::string without_save_stamp(std::string text);
// A value of a settings file as the profile functions read it ("" when absent).
std::string profile_value(const std::wstring& ini, const char* section, const char* key);
std::string narrow(const std::wstring& text);
std::wstring widen(const std::string& text);

// Waits until `done` holds, checking every 20 ms; true when it held within `timeout_ms`.
bool wait_until(const std::function<bool()>& done, DWORD timeout_ms);

// Saves what the screen shows of `window` (its whole window rectangle) as a PNG file.
// The window is brought to the front first. True when the file was written.
bool save_screenshot(HWND window, const std::wstring& png_path);
// Saves `window` as <screenshot folder>/<name>.png; a failure fails the running test.
void expect_screenshot(HWND window, const wchar_t* name);
// Writes 24-bit pixels (rows top to bottom, BGR as a DIB holds them, `stride` bytes a row)
// as an uncompressed PNG.
bool write_png(const std::wstring& path, int width, int height, const std::uint8_t* bgr,
               int stride);

// Top-level windows of a process whose class is `class_name` (null: any class).
std::vector<HWND> process_windows(DWORD process_id, const wchar_t* class_name = nullptr);
// A frame of the program in another process than `own_process` whose title names `file`
// (in any case); null when none came within `timeout_ms`.
HWND other_frame_showing(const wchar_t* file, DWORD own_process, DWORD timeout_ms);
// Ends the process of a frame the program started (a second instance).
void end_process_of(HWND frame);
std::wstring window_text(HWND window);
std::wstring class_name(HWND window);
// What a message box says: the texts of its static controls, in order.
std::wstring box_text(HWND box);

// One item of a menu: `depth` 0 for the menu bar's own items, `id` -1 for a popup,
// `state` as GetMenuState gives it.
struct MenuItem {
  int depth;
  int id;
  UINT state;
  std::wstring text;
};
// The item `id` of `items` (null when absent).
const MenuItem* find_item(const std::vector<MenuItem>& items, int id);

// One run of the program.
class Program {
 public:
  Program() = default;
  ~Program();  // a program still running is ended
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The program that launch and start run from now on (empty: program_path()), e.g. a copy
  // in another folder beside other libraries.
  void set_program_path(const std::wstring& path) { program_path_ = path; }

  // Starts the program with `arguments` (the command line after the program name) in
  // `directory` (empty: the temporary folder). True once the process has started.
  bool launch(const std::wstring& arguments, const std::wstring& directory = L"");
  // launch, then waits until the frame exists, is visible and enabled (start-up ended)
  // and the program waits for input. False when that does not happen in `timeout_ms`.
  bool start(const std::wstring& arguments, const std::wstring& directory = L"",
             DWORD timeout_ms = 30000);

  DWORD process_id() const { return info_.dwProcessId; }
  bool running() const;
  // Waits for the end of the process; true with its exit code when it ended in time.
  bool wait_exit(DWORD timeout_ms, DWORD* exit_code);
  // Waits for a batch run to end by itself and collects its exit code; `frame_shown` tells
  // whether its frame was ever visible meanwhile. False when it still runs after
  // `timeout_ms`.
  bool wait_batch_end(DWORD timeout_ms, DWORD* exit_code, bool* frame_shown);
  void kill();
  // File > Exit, answering every question that comes with No (or Cancel, when it has no
  // No), so that nothing is written; waits up to 20 s for the end, then a program still
  // running is killed. Nothing when the program is not running.
  void exit_or_kill();

  // The frame window (class "zuzared") of this process, found anew on each call.
  HWND frame() const;
  HWND mdi_client() const;
  // The MDI children (diagram windows) in Z order, the active one first.
  std::vector<HWND> diagram_windows() const;
  HWND active_diagram_window() const;
  // A top-level window of the process with `class_name` whose title contains `title_part`
  // (empty: any), waiting up to `timeout_ms`. Dialogs have the class "#32770".
  HWND wait_window(const wchar_t* class_name, const std::wstring& title_part,
                   DWORD timeout_ms) const;
  // The message boxes and dialogs (class "#32770") that the program shows now.
  std::vector<HWND> open_boxes() const;
  // The box (or dialog) whose text (box_text) holds `part`, waiting for it; null when none
  // came within `timeout_ms`.
  HWND wait_box(const std::wstring& part, DWORD timeout_ms = 10000) const;
  // Presses the box's `button` and waits until the box is gone and the program is idle;
  // false when the box has no such button or stayed.
  bool answer(HWND box, int button) const;

  // WM_COMMAND with the menu's packing (notification code 0).
  void post_command(unsigned id) const;
  // The same, sent: returns when the program has handled it (false on a time-out).
  bool send_command(unsigned id, DWORD timeout_ms = 20000) const;

  // Types keys into the foreground window of the program with the system's input queue:
  // `modifiers` of VK_SHIFT, VK_CONTROL and VK_MENU are held around `key`.
  void press_key(WORD key, std::initializer_list<WORD> modifiers = {}) const;
  // Waits until the program has handled everything sent to it so far.
  bool idle(DWORD timeout_ms = 10000) const;

  // The frame's menu bar as the user would see it by opening each menu, read inside the
  // program by the probe library (a menu cannot be read from another process).
  std::vector<MenuItem> menu() const;
  // The system menu of `window` (a diagram window, the frame).
  std::vector<MenuItem> system_menu(HWND window) const;
  // The state of the frame's menu item `id`: MF_GRAYED, MF_CHECKED ... (0xFFFFFFFF when
  // the item is not there), and its text ("" when it is not there).
  UINT menu_state(unsigned id) const;
  std::wstring menu_text(unsigned id) const;
  // Whether the frame's menu item `id` is there and neither grayed nor disabled.
  bool item_enabled(unsigned id) const;

 private:
  // Posts a query to the probe library hooked into the program's thread (hooking it on first
  // use) and waits for its answer; false when none came.
  bool probe_query(WPARAM operation, HWND window) const;
  std::vector<MenuItem> probe_menu(WPARAM operation, HWND window) const;
  void release_probe();

  std::wstring program_path_;
  PROCESS_INFORMATION info_ = {};
  bool launched_ = false;
  // The probe library hooked into the program's thread, and the block it answers in.
  HMODULE probe_library_ = nullptr;
  HHOOK probe_hook_ = nullptr;
  HANDLE probe_map_ = nullptr;
  void* probe_block_ = nullptr;
};

// The name field of the program's file dialogs.
constexpr int kFileNameEdit = 1152;
// Types `name` into a file dialog's name field and posts its OK; the caller waits for the
// dialog to go.
void choose_file_name(HWND dialog, const std::wstring& name);
// Posts a click of the dialog's button `id` (BN_CLICKED from the button); the caller waits.
void press_button(HWND dialog, int id);
// Puts `text` into the dialog's control `id` as typing it would leave it.
void set_control_text(HWND dialog, int id, const std::wstring& text);
// The text of the dialog's control `id`, read across the processes ("" without one).
std::wstring control_text(HWND dialog, int id);
// The lines of a list box, read as wide texts (the system converts them between the
// processes) and given in the program's code page.
std::vector<std::string> list_box_lines(HWND list);

// A click on the statement 15 pixels above the centre of the active diagram window, then
// Delete: the document is modified. Each step is checked; a failure fails the running test.
void change_document(const Program& program);
// After an Insert command: Return places what an insertion mode still waits with, the
// document must then be modified, and Save writes it. Each step is checked; a failure fails
// the running test.
void save_insertion(const Program& program);

// The program of a whole suite: started in a fresh folder on a copy of `fixture` named
// `name`, with a settings file ZENT.INI there that holds `settings`. The program is ended
// (File > Exit, else killed) and the folder removed when the object goes away.
class SuiteRun {
 public:
  SuiteRun(const wchar_t* prefix, const std::string& settings, const std::wstring& fixture,
           const wchar_t* name);
  ~SuiteRun();
  SuiteRun(const SuiteRun&) = delete;
  SuiteRun& operator=(const SuiteRun&) = delete;

  TempFolder dir;
  Program program;
  std::wstring file;     // the copy the program was started on
  bool started = false;  // the copy was made and the program came up
};

// A left (or right) click posted to `window` at (dx, dy) from the centre of its client area;
// with `twice` a double click follows. The caller waits for the program (Program::idle).
void post_click(HWND window, int dx, int dy, bool right = false, bool twice = false);

// A mouse event of the user's at the screen point `at` through the system's input queue
// (`flag` 0: a move only). The event carries the point, so that a button goes down or up
// there whatever the display's pointer reports meanwhile.
void mouse_button(POINT at, DWORD flag);
// The mouse moved to `at` as the user moves it, so that the program sees it there. The
// display's own pointer may pull the cursor back after a move: the move is made again, the
// program waited for each time, until the cursor stays. False, and a failure of the running
// test, when it never does.
bool move_mouse(const Program& program, POINT at);

}  // namespace gui
}  // namespace zent
