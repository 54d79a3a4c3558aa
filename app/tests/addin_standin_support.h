// A stand-in add-in for the window tests: a top-level window of the test process, on its own
// thread that pumps messages, which the real ZENT-CPP.EXE is attached to with -ai=<window>.
// It records every registered message of the program and every WM_COPYDATA block it is
// given, can answer ZentRequestSpecialLines with a set of lines, can stop pumping for a
// while (a hung add-in) and can go away (the add-in ends). It also sends the add-in's
// requests to the frame.
// Windows only: included by the *_win_test.cpp files of app/tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/gui_support.h"

namespace zent {
namespace gui {

// One message the add-in window got.
struct AddInMessage {
  std::string name;      // the registered name ("" for another message)
  UINT message = 0;      // the registered id (for a block: the block's registered id)
  WPARAM wparam = 0;     // as sent or posted (for a block: the sender's window)
  LPARAM lparam = 0;
  bool block = false;    // came as WM_COPYDATA
  bool block_ok = false; // the block decoded (header, a NUL-terminated name or n lines)
  std::uint32_t block_wparam = 0, block_lparam = 0;  // the block's header
  std::string block_name;                // a name block's name
  std::vector<std::uint32_t> block_lines;  // a lines block's lines
};

class TestAddIn {
 public:
  // Makes the window and its thread; window() is null when that failed.
  TestAddIn();
  // The program (when still running) is ended first, then the window goes.
  ~TestAddIn();
  TestAddIn(const TestAddIn&) = delete;
  TestAddIn& operator=(const TestAddIn&) = delete;

  HWND window() const { return window_; }
  // The registered id of one of the program's message names (registered here as well).
  static UINT message_id(const char* name);

  // Starts the program attached to this add-in: -ai=<window as decimal> -i="<settings>",
  // then `more` (further options, already quoted as needed), then "<fixture>" when given.
  // With `wait_ready` waits as Program::start does (frame shown, enabled, idle); otherwise
  // returns once the process runs (a batch run).
  bool start(const std::wstring& settings, const std::wstring& fixture,
             const std::wstring& more = L"", const std::wstring& directory = L"",
             bool wait_ready = true);
  Program& program() { return program_; }
  // The frame the program named in ZentAppStart (else the program's frame as found now).
  HWND frame() const;

  // Everything recorded so far, in the order it came.
  std::vector<AddInMessage> received() const;
  // The messages named `name` recorded so far.
  std::vector<AddInMessage> received(const char* name) const;
  // Waits until a message named `name` was recorded (one recorded before counts); gives
  // the first such when `out` is given. False after `timeout_ms`.
  bool wait_for(const char* name, DWORD timeout_ms, AddInMessage* out = nullptr) const;
  // Forgets what was recorded.
  void clear();

  // From now on each ZentRequestSpecialLines is answered (after it returned) with these
  // lines by a ZentSetSpecialLines block to the frame. An empty set answers with n = 0
  // (clears).
  void answer_special_lines(const std::vector<std::uint32_t>& lines);
  void stop_answering();
  // The frame's reply to the last answer sent (-1 while none was sent or it failed).
  LRESULT last_answer_reply() const;

  // The window's thread stops pumping for `ms` milliseconds (returns at once).
  void pause(DWORD ms);
  // The add-in ends: its window is destroyed and its thread ends.
  void destroy();

  // Requests to the frame, sent with SendMessageTimeout (SMTO_ABORTIFHUNG); false when the
  // frame did not answer in time. A block carries this window as wParam.
  bool send(const char* name, WPARAM wparam, LPARAM lparam, LRESULT* result,
            DWORD timeout_ms = 10000) const;
  // A block (encode_name_block or encode_lines_block of app/addin_protocol.h) with dwData
  // the registered id of `name`.
  bool send_block(const char* name, const std::vector<std::uint8_t>& bytes, LRESULT* result,
                  DWORD timeout_ms = 10000) const;
  // Any WM_COPYDATA (e.g. a size that does not fit its header).
  bool send_copy_data(COPYDATASTRUCT& data, LRESULT* result, DWORD timeout_ms = 10000) const;
  // ZentLoadFile as a block: header (0, read_only), then the name and its NUL.
  bool send_load_file(const std::string& path, bool read_only, LRESULT* result,
                      DWORD timeout_ms = 10000) const;
  // ZentSetSpecialLines as a block: header (n, 0), then n 32-bit lines.
  bool send_set_special_lines(const std::vector<std::uint32_t>& lines, LRESULT* result,
                              DWORD timeout_ms = 10000) const;

  struct Shared;  // what the window's thread and the test share

 private:
  std::shared_ptr<Shared> shared_;
  HWND window_ = nullptr;
  HANDLE thread_ = nullptr;
  Program program_;
};

// A test with an add-in and a folder of its own: the settings ZENT.INI and "work dir\A.JAV"
// copied from the batch test data.
class AddInTest : public ::testing::Test {
 protected:
  explicit AddInTest(const wchar_t* folder_prefix) : dir_(folder_prefix) {}
  // The work folder with A.JAV, and the settings holding `settings`.
  void prepare(const std::string& settings);
  // The program started attached on A.JAV in the work folder with the further options
  // `more`, its ZentAppStart awaited and the frame kept; with `forget` the add-in's record is
  // cleared then.
  void attach(const std::wstring& more = L"", bool forget = true);

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  std::wstring work() const { return dir_.at(L"work dir\\"); }
  std::wstring source() const { return work() + L"A.JAV"; }

  TempFolder dir_;
  TestAddIn addin_;
  HWND frame_ = nullptr;
};

// How many pixels of `window`'s rectangle on the screen are a strong red (the special lines).
int red_pixels(HWND window);

}  // namespace gui
}  // namespace zent
