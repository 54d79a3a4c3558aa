// The harness that drives the real program in the Windows tests (see gui_support.h).
#ifdef _WIN32

#include "app/tests/gui_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <sstream>
#include <vector>

#include "app/tests/gui_probe.h"
#include "helpers/tests/program_launch_win.h"
#include "render/tests/key_input_win.h"
#include "render/tests/screen_capture_win.h"

namespace zent {
namespace gui {

// Runs the program under test as a child process, steers it from outside with window messages,
// injected input and a message hook, and reads back its windows, menus, files and pictures. A
// Program holds the process handles from launch until kill and looks the frame window up again
// whenever it needs it. Clicks and many commands are only posted, so idle() has to run before
// their effect is examined. idle() relies on probe_query(), whose shared memory block also brings
// the menu contents back. Separately, a listener added to the test framework watches from its own
// thread for tests that run long.
constexpr unsigned kExitCommand = 2280;  // File > Exit

// The trailing separator is kept, so callers append a bare name: C:\t\a.exe gives C:\t\. Without a
// separator, npos + 1 wraps to 0 and the result is empty.
std::wstring bin_folder() {
  wchar_t path[MAX_PATH * 2];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

std::wstring program_path() { return bin_folder() + L"ZENT-CPP.EXE"; }

// The result of creating the folder is ignored because the call also fails when the folder is
// already there, which is the normal case after the first picture.
std::wstring screenshot_folder() {
  const std::wstring folder = bin_folder() + L"screenshots\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// The process id keeps test processes that run side by side apart, and the counter keeps several
// folders of one process apart.
TempFolder::TempFolder(const wchar_t* prefix) {
  static int counter = 0;
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  path_ = std::wstring(base) + prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(++counter) + L"\\";
  // Windows reuses process ids, so a folder of this name can be left from an earlier run. It goes
  // first, so that a test does not find old files.
  remove_folder(path_);
  CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { remove_folder(path_); }

// An existing file is replaced. A short write counts as failure too, so true means that every byte
// was accepted.
bool write_file(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

// A missing file and an empty one both give an empty string; only `exists` tells them apart.
// Sharing for writing lets the file be read while another process still has it open for writing,
// provided that process shares reading.
std::string read_file(const std::wstring& path, bool* exists) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (exists) *exists = f != INVALID_HANDLE_VALUE;
  if (f == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(f);
  return bytes;
}

// Also true for a folder, since only the presence of attributes is tested.
bool file_exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// `folder` must end in a separator, because the pattern and the file names are appended to it
// directly. The map is ordered by name, so two snapshots of a folder can be compared with each
// other whatever order the search returns.
std::map<std::wstring, std::string> folder_files(const std::wstring& folder) {
  std::map<std::wstring, std::string> files;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    // This skips the entries "." and ".." as well as real subfolders.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    files[found.cFileName] = read_file(folder + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return files;
}

std::wstring batch_data_file(const char* name) {
  return widen(std::string(ZENT_TEST_DATA_DIR) + "/batch/" + name);
}

// The first call measures, the second converts. The length is passed explicitly, so no terminator
// is counted into the result. Empty text returns early because the conversion treats a length of 0
// as an error.
std::string narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

std::wstring widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

// A missing key and an empty value both come back as "". The path should be a full one, since
// Windows looks for a bare file name in its own folder. Values are cut at 1023 characters.
std::string profile_value(const std::wstring& ini, const char* section, const char* key) {
  char value[1024];
  GetPrivateProfileStringA(section, key, "", value, sizeof value, narrow(ini).c_str());
  return value;
}

// The condition is tested before the clock, so a timeout of 0 still tests it once, and it gets a
// last test after the final sleep. The unsigned difference survives the wrap of the tick count:
// from 0xFFFFFFF0 to 0x10 it is 0x20, or 32 ms. A condition that blocks can stretch the wait
// beyond the limit.
bool wait_until(const std::function<bool()>& done, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= timeout_ms) return false;
    Sleep(20);
  }
}

// --- PNG ---------------------------------------------------------------------------------

namespace {

// The table is built on the first call. As the value is inverted on the way in and on the way out,
// an earlier result can be passed as `crc` to continue over more data; the default 0 starts a new
// checksum.
std::uint32_t crc32_of(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static std::uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    made = true;
  }
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// PNG numbers have the highest byte first: 0x01020304 is appended as 01 02 03 04.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// The length counts the data alone, while the checksum covers type and data, so those two are
// joined before it is computed. Just four characters of `type` are taken; the terminator of a
// literal such as "IHDR" stays out.
void put_chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_u32(out, crc32_of(typed.data(), typed.size()));
}

}  // namespace

// `bgr` holds the top row first, with `stride` bytes from one row to the next. The stride may
// exceed width * 3; the padding at the end of a row is never read.
bool write_png(const std::wstring& path, int width, int height, const std::uint8_t* bgr, int stride) {
  if (width <= 0 || height <= 0 || !bgr) return false;
  // Filter byte 0 and RGB for every row.
  std::vector<std::uint8_t> raw;
  // One filter byte and three colour bytes per pixel: a picture of 2 by 2 pixels needs 2 * (2 * 3
  // + 1) = 14 bytes.
  raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const std::uint8_t* row = bgr + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      // The source has blue first and PNG wants red first, so the three bytes are taken in
      // reverse.
      raw.push_back(row[x * 3 + 2]);
      raw.push_back(row[x * 3 + 1]);
      raw.push_back(row[x * 3]);
    }
  }
  // A zlib stream of stored blocks.
  std::vector<std::uint8_t> z = {0x78, 0x01};
  // The Adler-32 checksum that ends a zlib stream, taken over the uncompressed bytes. For the
  // bytes 0 and 5, a goes 1, 1, 6 and b goes 0, 1, 7, which gives 0x00070006.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  std::size_t at = 0;
  do {
    // A stored block has a 16-bit length, so longer data is split: 100000 bytes become a block of
    // 65535 and a last one of 34465.
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    // The lowest bit marks the last block, and the zero bits above it mean "stored". Then come the
    // length and its complement, low byte first: 14 bytes give 0E 00 F1 FF. A reader rejects the
    // block when the two do not match.
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  // Unlike the block lengths, this checksum is stored with its highest byte first.
  put_u32(z, (b << 16) | a);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put_u32(header, static_cast<std::uint32_t>(width));
  put_u32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, no interlace
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", z);
  put_chunk(png, "IEND", {});
  return write_file(path, std::string(png.begin(), png.end()));
}

// Nothing is written when the capture fails, so false can mean either a failed capture or a failed
// write.
bool save_screenshot(HWND window, const std::wstring& png_path) {
  ScreenPicture picture;
  return capture_window(window, &picture) &&
         write_png(png_path, picture.width, picture.height, picture.bgr.data(), picture.stride);
}

// This checks only that the picture could be taken and written; it is not compared with a
// reference. A failure is recorded and the test goes on.
void expect_screenshot(HWND window, const wchar_t* name) {
  const std::wstring path = screenshot_folder() + name + L".png";
  EXPECT_TRUE(save_screenshot(window, path)) << narrow(path);
}

// A missing source is a failure, but an empty source is copied as an empty file; that is why
// `exists` is asked for.
bool copy_test_file(const std::wstring& from, const std::wstring& to) {
  bool exists = false;
  const std::string bytes = read_file(from, &exists);
  return exists && write_file(to, bytes);
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The first line is dropped only if the text starts with this prefix and the line is complete; the
// 2 covers its CR LF. Texts that differ only in that line then compare equal, and any other text
// comes back unchanged.
std::string without_save_stamp(std::string text) {
  const std::size_t end = text.find("\r\n");
  if (text.rfind("/* Zentavir V", 0) == 0 && end != std::string::npos) text.erase(0, end + 2);
  return text;
}

// The name is sent, which waits for the edit control, and the button is posted after it, so the
// name is in place when the dialog handles OK. The call does not wait for the dialog to close.
void choose_file_name(HWND dialog, const std::wstring& name) {
  set_control_text(dialog, kFileNameEdit, name);
  press_button(dialog, IDOK);
}

void set_control_text(HWND dialog, int id, const std::wstring& text) {
  SendMessageTimeoutW(GetDlgItem(dialog, id), WM_SETTEXT, 0,
                      reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, 5000, nullptr);
}

// Posted because a button may open another modal box, and a sent message would not return before
// that box was closed.
void press_button(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::wstring control_text(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return std::wstring();
  // Stays 0 when the control does not answer.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &length))
    return std::wstring();
  // One more element than the length, for the terminator. The buffer starts zeroed, so if the
  // second message times out the result is an empty string.
  std::vector<wchar_t> text(length + 1, L'\0');
  SendMessageTimeoutW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_NORMAL, 5000, nullptr);
  return text.data();
}

// The row texts can be read from another process because Windows itself carries the strings of the
// standard list box messages across.
std::vector<std::string> list_box_lines(HWND list) {
  std::vector<std::string> lines;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // An empty row or an error still yields a line, an empty one, so an index into the result
    // stays the row number in the list box.
    std::vector<wchar_t> line(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, L'\0');
    if (length > 0)
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.data()));
    lines.push_back(narrow(line.data()));
  }
  return lines;
}

// Deletes the statement expected 15 pixels above the middle of the active diagram, and takes the
// enabled Save item as proof of the change. A failed ASSERT leaves only this function; a caller
// that must not go on has to test for a fatal failure itself.
void change_document(const Program& program) {
  constexpr unsigned kDelete = 2365, kSave = 2210;
  post_click(program.active_diagram_window(), 0, -15);
  program.idle();
  ASSERT_TRUE(program.item_enabled(kDelete)) << "the statement is not selected";
  ASSERT_TRUE(program.send_command(kDelete));
  program.idle();
  ASSERT_TRUE(program.item_enabled(kSave)) << "the document is not modified";
}

void save_insertion(const Program& program) {
  constexpr unsigned kSave = 2210;
  // With Save still disabled the insertion is taken to be pending, and Return completes it. If
  // Save is enabled already, no key is pressed.
  if (!program.item_enabled(kSave)) {
    program.press_key(VK_RETURN);
    program.idle();
  }
  ASSERT_TRUE(program.item_enabled(kSave)) << "nothing was inserted";
  ASSERT_TRUE(program.send_command(kSave));
  program.idle();
}

// The offsets count from the middle of the client area: dx 0 and dy -15 in an area of 400 by 300
// hit (200, 135). The messages go straight to the window's queue, so the real pointer does not
// move.
void post_click(HWND window, int dx, int dy, bool right, bool twice) {
  RECT r;
  GetClientRect(window, &r);
  const LPARAM at = MAKELPARAM(r.right / 2 + dx, r.bottom / 2 + dy);
  PostMessageW(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
  PostMessageW(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
  // Windows reports a double click as down, up, double click, up: the second press arrives as the
  // double click message instead of another down.
  if (twice) {
    PostMessageW(window, right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK, right ? MK_RBUTTON : MK_LBUTTON, at);
    PostMessageW(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
  }
}

// Absolute input spreads 0 to 65535 over the primary screen, so on a width of 1920 pixel 0 becomes
// 0 and pixel 1919 becomes 65535. MulDiv keeps the product from overflowing. A flag of 0 moves the
// pointer without touching a button.
void mouse_button(POINT at, DWORD flag) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = flag | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

bool move_mouse(const Program& program, POINT at) {
  auto there = [&] {
    POINT now;
    return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
  };
  // The program may draw the pointer elsewhere, so the move is repeated up to ten times until the
  // position holds.
  for (int attempt = 0; attempt < 10; ++attempt) {
    SetCursorPos(at.x, at.y);
    mouse_button(at, 0);
    Sleep(100);
    program.idle();
    // Twice, apart: the pointer's pull comes a little after the move.
    if (there()) {
      Sleep(100);
      if (there()) return true;
    }
  }
  // The failure is recorded without ending the test; the false result lets the caller stop.
  ADD_FAILURE() << "the mouse did not stay at " << at.x << "," << at.y;
  return false;
}

// --- Windows of a process -------------------------------------------------------------------

namespace {

// Carries the question into the enumeration callback and the answer out of it. A null class name
// accepts windows of any class.
struct WindowSearch {
  DWORD process_id;
  const wchar_t* class_name;
  std::vector<HWND> found;
};

// Returns TRUE for skipped windows as well, since FALSE would end the enumeration.
BOOL CALLBACK collect_window(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<WindowSearch*>(lparam);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->process_id) return TRUE;
  if (search->class_name && class_name(window) != search->class_name) return TRUE;
  search->found.push_back(window);
  return TRUE;
}

}  // namespace

// Finds top-level windows only, hidden ones included; callers that need visible ones filter the
// result.
std::vector<HWND> process_windows(DWORD process_id, const wchar_t* class_name_wanted) {
  WindowSearch search{process_id, class_name_wanted, {}};
  EnumWindows(collect_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND other_frame_showing(const wchar_t* file, DWORD own_process, DWORD timeout_ms) {
  // Both the title and the wanted name are put in capitals, so the comparison ignores case.
  auto upper = [](std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
  };
  // A lambda passed as a Windows callback cannot capture anything, so all it needs, even the
  // helper for capitals, travels through this structure.
  struct Search {
    std::wstring file;
    DWORD own;
    HWND found;
    decltype(upper)* to_upper;
  } search{upper(file), own_process, nullptr, &upper};
  wait_until([&] {
    EnumWindows([](HWND window, LPARAM data) -> BOOL {
      auto* s = reinterpret_cast<Search*>(data);
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      if (process != s->own && class_name(window) == L"zuzared" &&
          (*s->to_upper)(window_text(window)).find(s->file) != std::wstring::npos)
        s->found = window;
      // FALSE stops the enumeration at the first match.
      return s->found ? FALSE : TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  }, timeout_ms);
  return search.found;
}

// Waits up to 10 seconds after terminating, because termination is only started by the call and
// the process could otherwise still hold its files. A null or vanished window is ignored.
void end_process_of(HWND frame) {
  DWORD process = 0;
  if (!frame || !GetWindowThreadProcessId(frame, &process) || !process) return;
  if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process)) {
    TerminateProcess(h, 1);
    WaitForSingleObject(h, 10000);
    CloseHandle(h);
  }
}

// For a window of another process this reads the stored caption without sending a message, so a
// busy program cannot hold it up. Text is cut at 1023 characters.
std::wstring window_text(HWND window) {
  wchar_t text[1024];
  const int n = GetWindowTextW(window, text, 1024);
  return std::wstring(text, n > 0 ? n : 0);
}

std::wstring class_name(HWND window) {
  wchar_t name[256];
  const int n = GetClassNameW(window, name, 256);
  return std::wstring(name, n > 0 ? n : 0);
}

// The texts of all direct Static children are joined with nothing between them, so a search for
// part of a message should stay within one control's text.
std::wstring box_text(HWND box) {
  std::wstring text;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (class_name(c) == L"Static") text += window_text(c);
  }
  return text;
}

// --- The program ------------------------------------------------------------------------------

const MenuItem* find_item(const std::vector<MenuItem>& items, int id) {
  // The first match in menu order wins. The pointer leads into `items`, so the caller must keep
  // that vector alive while using it.
  for (const MenuItem& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

Program::~Program() { kill(); }

bool Program::launch(const std::wstring& arguments, const std::wstring& directory) {
  // The object has room for one process, so an earlier one is ended before its handles are
  // overwritten.
  kill();
  const std::wstring program = program_path_.empty() ? program_path() : program_path_;
  std::wstring command = L"\"" + program + L"\" " + arguments;
  std::wstring folder = directory;
  if (folder.empty()) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    folder = base;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // CreateProcessW may write into the command line, so it gets a modifiable copy with its own
  // terminator.
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(L'\0');
  // Under Wine the program's debugger notes (a start-up that ends early says at which
  // step) and the loader's and exception errors reach the test's log.
  wchar_t debug[256] = L"";
  // A variable that is unset or empty counts as absent and is removed again afterwards. The child
  // takes its copy of the environment at creation, so the change is needed only around that call.
  const bool had_debug = GetEnvironmentVariableW(L"WINEDEBUG", debug, 256) > 0;
  SetEnvironmentVariableW(L"WINEDEBUG",
                          L"-all,+debugstr,err+module,err+process,err+virtual,err+seh");
  launched_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             folder.c_str(), &startup, &info_) != 0;
  SetEnvironmentVariableW(L"WINEDEBUG", had_debug ? debug : nullptr);
  return launched_;
}

bool Program::start(const std::wstring& arguments, const std::wstring& directory, DWORD timeout_ms) {
  // A program that ended by itself before its frame came up is started once more: under
  // Wine a fresh process now and then dies while it is being set up. What happened is
  // written to the test's log either way.
  for (int attempt = 1;; ++attempt) {
    if (!launch(arguments, directory)) return false;
    const DWORD started = GetTickCount();
    bool shown = false;
    // An ended process also satisfies this wait, so a crash is noticed at once and not after the
    // whole timeout; running() is therefore asked again below. A visible but disabled frame stands
    // behind a modal box and does not count as ready. The timeout applies to this wait and to
    // idle() separately.
    const bool up = wait_until(
        [&] {
          HWND f = frame();
          if (f && IsWindowVisible(f)) shown = true;
          return !running() || (f && IsWindowVisible(f) && IsWindowEnabled(f));
        },
        timeout_ms);
    if (up && running() && idle(timeout_ms)) return true;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    const bool ended = !running();
    // What the program shows instead, when it still runs: a box in front of a disabled frame
    // tells why.
    std::wstring shows;
    if (!ended)
      for (HWND w : process_windows(process_id()))
        if (IsWindowVisible(w))
          shows += L" [" + class_name(w) + L" \"" + window_text(w) + L"\": " + box_text(w) + L"]";
    std::fprintf(stderr, "program start %d failed after %lu ms: %s (exit code 0x%lx)%s\n", attempt,
                 static_cast<unsigned long>(GetTickCount() - started),
                 ended ? (shown ? "the program ended after showing its frame"
                                : "the program ended before showing its frame")
                       : (up ? "not idle" : "no enabled frame"),
                 static_cast<unsigned long>(code), narrow(shows).c_str());
    // Only a process that ended without its frame ever being seen gets the second attempt. One
    // that hangs or had shown its frame is reported at once.
    if (!ended || shown || attempt == 2) return false;
  }
}

bool Program::running() const {
  if (!launched_) return false;
  // The process handle becomes signalled when the process ends, so a wait of 0 ms is a plain test.
  // The exit code could not tell: a program may itself return the value of STILL_ACTIVE.
  return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

// The handles stay open, so the exit code can be asked for again later. On false `exit_code` is
// left untouched.
bool Program::wait_exit(DWORD timeout_ms, DWORD* exit_code) {
  if (!launched_) return false;
  if (WaitForSingleObject(info_.hProcess, timeout_ms) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  if (exit_code) *exit_code = code;
  return true;
}

bool Program::wait_batch_end(DWORD timeout_ms, DWORD* exit_code, bool* frame_shown) {
  bool shown = false;
  const bool ended = wait_until(
      [&] {
        HWND f = frame();
        if (f && IsWindowVisible(f)) shown = true;
        return !running();
      },
      timeout_ms);
  // Reported even when the wait timed out. The frame is looked for at each poll, about 20 ms
  // apart.
  if (frame_shown) *frame_shown = shown;
  return ended && wait_exit(0, exit_code);
}

// Releases the hook first, then ends the process and closes its handles. Clearing launched_ makes
// a repeated call harmless, which matters because launch() and the destructor both call it.
void Program::kill() {
  release_probe();
  if (!launched_) return;
  if (running()) {
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 10000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
  info_ = {};
  launched_ = false;
}

void Program::exit_or_kill() {
  if (!running()) return;
  // Posted, since the exit command may put up a question and a sent message would wait for its
  // answer.
  post_command(kExitCommand);
  // Whatever question is left is answered so that nothing is written: No, else Cancel.
  wait_until(
      [&] {
        // Done at every poll, because answering one box may bring up the next.
        for (HWND box : open_boxes())
          PostMessageW(box, WM_COMMAND, GetDlgItem(box, IDNO) ? IDNO : IDCANCEL, 0);
        return !running();
      },
      20000);
  DWORD code = 0;
  // After an orderly exit the handles stay open until kill() runs from the destructor or the next
  // launch.
  if (!wait_exit(0, &code)) kill();
}

HWND Program::wait_box(const std::wstring& part, DWORD timeout_ms) const {
  HWND found = nullptr;
  wait_until(
      [&] {
        for (HWND box : open_boxes())
          if (box_text(box).find(part) != std::wstring::npos) found = box;
        return found != nullptr;
      },
      timeout_ms);
  return found;
}

// Without such a button nothing is posted and the answer is false at once. Otherwise true means
// that the box was gone within 10 seconds.
bool Program::answer(HWND box, int button) const {
  HWND control = GetDlgItem(box, button);
  if (!control) return false;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(control));
  const bool gone = wait_until([&] { return !IsWindow(box); }, 10000);
  idle();
  return gone;
}

HWND Program::frame() const {
  if (!launched_) return nullptr;
  const std::vector<HWND> frames = process_windows(info_.dwProcessId, L"zuzared");
  return frames.empty() ? nullptr : frames.front();
}

HWND Program::mdi_client() const {
  HWND f = frame();
  // The test for null matters: without a parent FindWindowExW would search the desktop's windows.
  return f ? FindWindowExW(f, nullptr, L"MDIClient", nullptr) : nullptr;
}

// The children come in their stacking order, topmost first, not in the order in which they were
// opened.
std::vector<HWND> Program::diagram_windows() const {
  std::vector<HWND> children;
  HWND client = mdi_client();
  if (!client) return children;
  for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (class_name(w) == L"lumchild") children.push_back(w);
  }
  return children;
}

HWND Program::active_diagram_window() const {
  HWND client = mdi_client();
  if (!client) return nullptr;
  // Stays 0 if the program does not reply in time, which then reads as no active window.
  DWORD_PTR active = 0;
  SendMessageTimeoutW(client, WM_MDIGETACTIVE, 0, 0, SMTO_ABORTIFHUNG, 5000, &active);
  return reinterpret_cast<HWND>(active);
}

// A null class name or an empty title part matches anything, so leaving out both returns the first
// visible window of the process.
HWND Program::wait_window(const wchar_t* class_name_wanted, const std::wstring& title_part,
                          DWORD timeout_ms) const {
  HWND found = nullptr;
  wait_until(
      [&] {
        for (HWND w : process_windows(info_.dwProcessId, class_name_wanted)) {
          if (!IsWindowVisible(w)) continue;
          if (title_part.empty() || window_text(w).find(title_part) != std::wstring::npos) {
            found = w;
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  return found;
}

// #32770 is the system's class for dialogs, so this finds message boxes and the program's own
// dialogs alike, modeless ones included.
std::vector<HWND> Program::open_boxes() const {
  std::vector<HWND> boxes;
  if (!launched_) return boxes;
  for (HWND w : process_windows(info_.dwProcessId, L"#32770")) {
    if (IsWindowVisible(w)) boxes.push_back(w);
  }
  return boxes;
}

// Returns at once, which suits commands that open a modal dialog; send_command() would wait until
// that dialog was closed or its time ran out.
void Program::post_command(unsigned id) const {
  PostMessageW(frame(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// True means that the program finished handling the message in time, not that the command had an
// effect.
bool Program::send_command(unsigned id, DWORD timeout_ms) const {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(frame(), WM_COMMAND, MAKEWPARAM(id, 0), 0, SMTO_NORMAL, timeout_ms,
                             &result) != 0;
}

void Program::press_key(WORD key, std::initializer_list<WORD> modifiers) const {
  HWND f = frame();
  // Injected keys go to whatever window has the focus, so the frame is brought forward first. The
  // short sleep gives the keys time to reach the program's queue before idle() puts its mark
  // behind them.
  if (f) SetForegroundWindow(f);
  test::send_key_chord(modifiers, key);
  Sleep(50);
  idle();
}

bool Program::idle(DWORD timeout_ms) const {
  if (!launched_) return false;
  // This covers the start-up only: once a process has been idle, it returns at once. The later
  // waits rest on the mark below.
  WaitForInputIdle(info_.hProcess, timeout_ms);
  HWND f = frame();
  // No frame counts as settled only when the process has ended.
  if (!f) return !running();
  // A sent message is handled before what was posted, so a posted mark comes first: the
  // program takes it from its queue only after everything posted before it (clicks, posted
  // commands) has been dispatched. The sent message then waits for what that started.
  probe_query(PROBE_MARK, f);
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(f, WM_NULL, 0, 0, SMTO_NORMAL, timeout_ms, &result) != 0;
}

// The hook is removed before the library that holds its procedure is freed. The cleared members
// let the next query set everything up again.
void Program::release_probe() {
  if (probe_hook_) UnhookWindowsHookEx(probe_hook_);
  if (probe_block_) UnmapViewOfFile(probe_block_);
  if (probe_map_) CloseHandle(probe_map_);
  if (probe_library_) FreeLibrary(probe_library_);
  probe_hook_ = nullptr;
  probe_block_ = nullptr;
  probe_map_ = nullptr;
  probe_library_ = nullptr;
}

// The hook and its memory block are set up on the first query, which is why a const method changes
// members. False means no frame, no hook or no answer within 10 seconds.
bool Program::probe_query(WPARAM operation, HWND window) const {
  HWND f = frame();
  if (!f || !window) return false;
  auto* self = const_cast<Program*>(this);
  if (!probe_hook_) {
    // The process id in the name gives each program under test a block of its own.
    const std::wstring name = kProbeBlockPrefix + std::to_wstring(info_.dwProcessId);
    self->probe_map_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          sizeof(ProbeBlock), name.c_str());
    if (probe_map_)
      self->probe_block_ = MapViewOfFile(probe_map_, FILE_MAP_WRITE, 0, 0, sizeof(ProbeBlock));
    // A hook on a thread of another process must live in a DLL, which Windows maps into that
    // process. It is loaded here too, to get the address of the procedure.
    self->probe_library_ = LoadLibraryW((bin_folder() + L"zent_gui_probe.dll").c_str());
    auto hook = probe_library_ ? reinterpret_cast<HOOKPROC>(
                                     GetProcAddress(probe_library_, "zent_gui_probe_hook"))
                               : nullptr;
    if (hook && probe_block_)
      self->probe_hook_ = SetWindowsHookExW(WH_GETMESSAGE, hook, probe_library_,
                                            GetWindowThreadProcessId(f, nullptr));
    if (!probe_hook_) return false;
  }
  auto* block = static_cast<ProbeBlock*>(probe_block_);
  // Each query has its own number and waits for exactly that one, so a late answer to an earlier
  // query is not taken for this one. A new block is zeroed, so the first query is number 1.
  const LONG serial = InterlockedIncrement(&block->serial);
  PostMessageW(f, RegisterWindowMessageW(kProbeMessage), operation,
               reinterpret_cast<LPARAM>(window));
  return wait_until([block, serial] { return block->answered == serial; }, 10000);
}

// Each line has the form depth, id, state and text, separated by tabs. A failed query gives an
// empty list, the same as an empty menu.
std::vector<MenuItem> Program::probe_menu(WPARAM operation, HWND window) const {
  std::vector<MenuItem> items;
  if (!probe_query(operation, window)) return items;
  auto* block = static_cast<ProbeBlock*>(probe_block_);
  std::wistringstream lines(std::wstring(block->text));
  std::wstring line;
  while (std::getline(lines, line)) {
    MenuItem item{};
    std::wistringstream fields(line);
    std::wstring depth, id, state;
    std::getline(fields, depth, L'\t');
    std::getline(fields, id, L'\t');
    std::getline(fields, state, L'\t');
    // Reads to the end of the line, so a tab inside the text, as before a shortcut, is kept.
    std::getline(fields, item.text);
    item.depth = std::stoi(depth);
    item.id = std::stoi(id);
    // The state is written in hexadecimal: "10" means 16, the value of MF_POPUP.
    item.state = static_cast<UINT>(std::stoul(state, nullptr, 16));
    items.push_back(item);
  }
  return items;
}

std::vector<MenuItem> Program::menu() const { return probe_menu(PROBE_MENU, frame()); }

std::vector<MenuItem> Program::system_menu(HWND window) const {
  return probe_menu(PROBE_SYSTEM_MENU, window);
}

UINT Program::menu_state(unsigned id) const {
  const std::vector<MenuItem> items = menu();
  const MenuItem* item = find_item(items, static_cast<int>(id));
  // The value for a missing item has all bits set, so every flag seems to be on; compare with it
  // before testing a flag, as item_enabled() does.
  return item ? item->state : 0xFFFFFFFFu;
}

// A missing item counts as not enabled. A state of 8, checked only, is enabled; 1 or 2 is not.
bool Program::item_enabled(unsigned id) const {
  const UINT state = menu_state(id);
  return state != 0xFFFFFFFFu && !(state & (MF_GRAYED | MF_DISABLED));
}

std::wstring Program::menu_text(unsigned id) const {
  const std::vector<MenuItem> items = menu();
  const MenuItem* item = find_item(items, static_cast<int>(id));
  return item ? item->text : std::wstring();
}

SuiteRun::SuiteRun(const wchar_t* prefix, const std::string& settings,
                   const std::wstring& fixture, const wchar_t* name)
    : dir(prefix), file(dir.at(name)) {
  // The program works on a copy of the fixture in the temporary folder, so saving does not alter
  // the test data. It is started only if both files could be written.
  const std::wstring ini = dir.at(L"ZENT.INI");
  if (write_file(ini, settings) && copy_test_file(fixture, file))
    started = program.start(L"-i=\"" + ini + L"\" \"" + file + L"\"", dir.path());
}

// The body runs before the members are destroyed, so the program is ended before its temporary
// folder is removed.
SuiteRun::~SuiteRun() { program.exit_or_kill(); }

namespace {

// A test that runs far longer than any of these should is named on stderr while it runs, so
// that a run stopped by its time limit tells which test it stood in (the progress lines
// that name the tests are not written in brief output).
class LongTestWatch : public ::testing::EmptyTestEventListener {
 public:
  // Serves both as the time before the first report and as the distance between reports.
  static constexpr DWORD kReportEveryMs = 120000;

  // GetCurrentThread returns a pseudo handle that means the calling thread wherever it is used.
  // The watching thread needs a real one, hence the duplicate.
  LongTestWatch() {
    // Made while the program starts, on the thread that runs the tests.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &tests_thread_,
                    THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0);
    HANDLE thread = CreateThread(nullptr, 0, &LongTestWatch::watch, this, 0, nullptr);
    // Closing the handle does not stop the thread, which runs until the process ends.
    if (thread) CloseHandle(thread);
  }
  void OnTestStart(const ::testing::TestInfo& info) override {
    // The name and the times are written on the tests' thread and read on the watching thread, so
    // both sides take the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = std::string(info.test_suite_name()) + "." + info.name();
    started_ = GetTickCount();
    reported_ = 0;
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty name tells report() that no test is running.
    name_.clear();
  }

 private:
  static DWORD WINAPI watch(void* self) {
    for (;;) {
      Sleep(5000);
      static_cast<LongTestWatch*>(self)->report();
    }
  }
  void report() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name_.empty()) return;
    const DWORD running = GetTickCount() - started_;
    // Counts whole periods: after 250 s the quotient is 2, which is reported once and then not
    // again before 360 s. As the check runs every 5 seconds, a report can come that much late.
    if (running / kReportEveryMs <= reported_) return;
    reported_ = running / kReportEveryMs;
    std::fprintf(stderr, "%s is still running after %lu s; it waits in:%s\n", name_.c_str(),
                 static_cast<unsigned long>(running / 1000), tests_thread_stack().c_str());
    std::fflush(stderr);
  }

  // Where the tests' thread stands: module+offset of its innermost frames (addr2line finds
  // the lines of our own modules). Nothing is allocated while that thread is held.
  std::string tests_thread_stack() const {
    DWORD64 addresses[16] = {};
    // On other processors than x64 the count stays 0 and the position is given as not known.
    int count = 0;
#if defined(_M_X64) || defined(__x86_64__)
    if (!tests_thread_ || SuspendThread(tests_thread_) == static_cast<DWORD>(-1)) return " (not known)";
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    const bool have = GetThreadContext(tests_thread_, &context) != 0;
    // Ends after 16 frames or when the unwinding yields a zero address, past the outermost
    // function.
    while (have && count < 16 && context.Rip) {
      addresses[count++] = context.Rip;
      DWORD64 image = 0;
      PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &image, nullptr);
      if (!function) {  // a leaf function: its return address is on top of the stack
        context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
        // Drops the 8-byte return address, as the return instruction would.
        context.Rsp += 8;
        continue;
      }
      void* handler_data = nullptr;
      DWORD64 frame = 0;
      // Rewrites `context` to the state in the caller, so the next turn records the caller. No
      // exception handler is run.
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, image, context.Rip, function, &context, &handler_data, &frame,
                       nullptr);
    }
    // Must come before the strings are built: the held thread may own the heap's lock, and an
    // allocation here would then wait forever.
    ResumeThread(tests_thread_);
#endif
    std::string frames;
    for (int i = 0; i < count; ++i) frames += " " + module_offset(addresses[i]);
    return frames.empty() ? " (not known)" : frames;
  }
  // An offset from the load address stays the same wherever the module is loaded: 0x140001234 in a
  // module at 0x140000000 gives +0x1234. An address outside any module is printed in full after a
  // question mark.
  static std::string module_offset(DWORD64 address) {
    HMODULE module = nullptr;
    char path[MAX_PATH] = "?";
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(address), &module))
      GetModuleFileNameA(module, path, sizeof path);
    const char* name = std::strrchr(path, '\\');
    char text[MAX_PATH + 32];
    std::snprintf(text, sizeof text, "%s+0x%llx", name ? name + 1 : path,
                  static_cast<unsigned long long>(address - reinterpret_cast<DWORD64>(module)));
    return text;
  }

  HANDLE tests_thread_ = nullptr;
  std::mutex mutex_;
  std::string name_;
  DWORD started_ = 0;
  DWORD reported_ = 0;
};

// The listeners own what is appended to them.
const bool long_test_watch_installed =
    (::testing::UnitTest::GetInstance()->listeners().Append(new LongTestWatch), true);

}  // namespace

}  // namespace gui
}  // namespace zent

#endif  // _WIN32
