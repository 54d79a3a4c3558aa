// A stand-in help viewer for the window tests. The help engine is reached as the system
// reaches it: WinHelp finds the top-level window of class "MS_WINHELP" and sends it
// WM_COPYDATA with the command, the help file and the key or context. This test process owns
// such a window, which records each call and answers 1 (shown) or 0 (refused, which WinHelp
// hands back as its failure).
// Windows only: included by the *_win_test.cpp files of app/tests.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zent {
namespace gui {

// What WinHelp puts into the COPYDATASTRUCT's dwData.
constexpr ULONG_PTR kWinHelpCopyData = 0xA1DE505;

struct HelpCall {
  UINT command = 0;
  std::uint32_t data = 0;  // the context of HELP_CONTEXT
  std::string file;
  std::string key;
};

// The viewer window WinHelp talks to, on a thread of its own so that it answers while the test
// waits.
class HelpViewer {
 public:
  HelpViewer() {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, ready] { run(ready); });
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
  }
  ~HelpViewer() {
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  bool exists() const { return window_ != nullptr; }
  void set_answer(LRESULT answer) { answer_ = answer; }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }
  // Every call received so far.
  std::vector<HelpCall> calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // The keyword searches received so far.
  std::vector<HelpCall> key_calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HelpCall> keys;
    for (const HelpCall& c : calls_)
      if (c.command == HELP_KEY) keys.push_back(c);
    return keys;
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<HelpViewer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COPYDATA && self) return self->received(reinterpret_cast<COPYDATASTRUCT*>(lparam));
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wparam, lparam);
  }

  // The record: size, command, data, reserved (16-bit, 16-bit, 32-bit, 32-bit), then the
  // offsets of the file name and of the data, each from the record's start.
  LRESULT received(const COPYDATASTRUCT* data) {
    if (!data || data->dwData != kWinHelpCopyData || data->cbData < 16) return 0;
    const auto* bytes = static_cast<const unsigned char*>(data->lpData);
    const std::size_t size = data->cbData;
    auto word = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8)); };
    auto text_at = [&](std::size_t at) {
      std::string text;
      for (std::size_t i = at; at && i < size && bytes[i]; ++i) text += static_cast<char>(bytes[i]);
      return text;
    };
    HelpCall call;
    call.command = word(2);
    call.data = static_cast<std::uint32_t>(word(4) | (word(6) << 16));
    call.file = text_at(word(12));
    if (call.command == HELP_KEY) call.key = text_at(word(14));
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
    return answer_;
  }

  void run(HANDLE ready) {
    WNDCLASSW c = {};
    c.lpfnWndProc = procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"MS_WINHELP";
    RegisterClassW(&c);
    HWND window = CreateWindowExW(0, L"MS_WINHELP", L"help viewer", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, c.hInstance, nullptr);
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = window;
    SetEvent(ready);
    if (!window) return;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    window_ = nullptr;
    UnregisterClassW(L"MS_WINHELP", c.hInstance);
  }

  std::thread thread_;
  std::atomic<HWND> window_{nullptr};
  std::atomic<LRESULT> answer_{1};
  std::mutex mutex_;
  std::vector<HelpCall> calls_;
};

}  // namespace gui
}  // namespace zent
