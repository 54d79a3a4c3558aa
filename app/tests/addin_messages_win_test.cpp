// The add-in's requests as the frame's procedure gets them, in this process: the busy test
// that every request takes, the gate that lets blocks in only from the attached add-in's own
// window, and the requests refused while the document holds edits nobody saved.
#include "app/addin_messages_win.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/addin_protocol.h"
#include "app/app_state.h"
#include "app/frame_host_win.h"
#include "app/startup_win.h"
#include "editor/mouse_modes.h"
#include "editor/print_job.h"

namespace zent {
namespace {

int closes_seen = 0;
constexpr LRESULT kCloseReply = 5;

LRESULT CALLBACK frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    ++closes_seen;
    return kCloseReply;
  }
  LRESULT result = 0;
  if (addin_request_message(window, message, wparam, lparam, &result)) return result;
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND make_window(const char* class_name, WNDPROC procedure) {
  WNDCLASSA c = {};
  c.lpfnWndProc = procedure;
  c.hInstance = GetModuleHandleA(nullptr);
  c.lpszClassName = class_name;
  RegisterClassA(&c);
  return CreateWindowA(class_name, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                       c.hInstance, nullptr);
}

class AddInRequestGate : public ::testing::Test {
 protected:
  void SetUp() override {
    closes_seen = 0;
    ASSERT_EQ(allocate_global_blocks(), 1);
    saved_messages_ = registered_messages;
    saved_frame_ = frame_window;
    ASSERT_TRUE(register_program_messages());
    frame_ = make_window("ZentGateFrame", frame_procedure);
    addin_ = make_window("ZentGateAddIn", DefWindowProcA);
    stranger_ = make_window("ZentGateStranger", DefWindowProcA);
    ASSERT_TRUE(frame_ && addin_ && stranger_);
    frame_window = frame_;
    addin_connection->requested = 1;
    addin_connection->attached = 1;
    addin_connection->window = addin_;
    addin_connection->process_id = GetCurrentProcessId();
    addin_connection->process = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
  }
  void TearDown() override {
    current_mouse_mode = MOUSE_MODE_NORMAL;
    if (addin_connection && addin_connection->process)
      CloseHandle(static_cast<HANDLE>(addin_connection->process));
    for (HWND w : {frame_, addin_, stranger_})
      if (w) DestroyWindow(w);
    frame_window = saved_frame_;
    registered_messages = saved_messages_;
    free_global_blocks();
  }

  LRESULT request(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    return SendMessageA(frame_, message, wparam, lparam);
  }
  // ZentSetSpecialLines with n = 0 (clears, 1 when taken) as a block from `sender`.
  LRESULT clear_lines_from(HWND sender) {
    std::vector<std::uint8_t> bytes = encode_lines_block(0, 0, {});
    COPYDATASTRUCT data = {registered_messages.set_special_lines,
                           static_cast<DWORD>(bytes.size()), bytes.data()};
    return SendMessageA(frame_, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                        reinterpret_cast<LPARAM>(&data));
  }
  // Sends from another thread, as another process's send arrives, pumping meanwhile.
  LRESULT request_from_other_thread(UINT message) {
    LRESULT reply = -1;
    bool done = false;
    std::thread sender([&] {
      reply = SendMessageA(frame_, message, 0, 0);
      done = true;
      PostThreadMessageA(main_thread_, WM_NULL, 0, 0);
    });
    MSG msg;
    while (!done && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    sender.join();
    return reply;
  }

  HWND frame_ = nullptr, addin_ = nullptr, stranger_ = nullptr;
  DWORD main_thread_ = GetCurrentThreadId();
  RegisteredMessages saved_messages_ = {};
  HWND saved_frame_ = nullptr;
};

// Each state in which the program is busy refuses every request that would act on the
// document; idle, ZentClose reaches WM_CLOSE and a block of the add-in is taken.
TEST_F(AddInRequestGate, EveryRequestWaitsForAnIdleProgram) {
  struct Busy {
    const char* what;
    bool busy;
    std::function<void()> enter, leave;
  };
  std::unique_ptr<PrintJobRunning> job;
  const Busy states[] = {
      {"idle", false, [] {}, [] {}},
      {"a pending insertion", true, [] { current_mouse_mode = MOUSE_MODE_INSERTION_POINT; },
       [] { current_mouse_mode = MOUSE_MODE_NORMAL; }},
      {"an in-place edit", true, [] { current_mouse_mode = MOUSE_MODE_INPLACE_EDIT; },
       [] { current_mouse_mode = MOUSE_MODE_NORMAL; }},
      {"a modal dialog", true, [&] { EnableWindow(frame_, FALSE); }, [&] { EnableWindow(frame_, TRUE); }},
      {"a print job", true, [&] { job.reset(new PrintJobRunning); }, [&] { job.reset(); }},
  };
  const RegisteredMessages& m = registered_messages;
  for (const Busy& s : states) {
    const bool busy = s.busy;
    s.enter();
    closes_seen = 0;
    EXPECT_EQ(addin_program_idle(), !busy) << s.what;
    EXPECT_EQ(request(m.close), busy ? 1 : kCloseReply) << s.what;
    EXPECT_EQ(closes_seen, busy ? 0 : 1) << s.what;
    EXPECT_EQ(clear_lines_from(addin_), busy ? 0 : 1) << s.what;
    if (busy) {
      EXPECT_EQ(request(m.pos_number, 0, 3), 0) << s.what;
      EXPECT_EQ(request(m.get_current_position), 0) << s.what;
      EXPECT_EQ(request(m.get_from_line, 1, 3), 0) << s.what;
    }
    s.leave();
  }
}

// Blocks count only from the attached add-in's window while it still belongs to the process
// that was attached; the plain forms of the block requests are never read.
TEST_F(AddInRequestGate, BlocksComeOnlyFromTheAttachedAddIn) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool from_addin;
    LRESULT reply;
  };
  const Case cases[] = {
      {"the add-in", [] {}, true, 1},
      {"another window", [] {}, false, 0},
      {"the add-in's window under another process",
       [] { addin_connection->process_id += 4; }, true, 0},
      {"no add-in attached", [] { addin_connection->attached = 0; }, true, 0},
  };
  for (const Case& c : cases) {
    addin_connection->attached = 1;
    addin_connection->process_id = GetCurrentProcessId();
    c.arrange();
    EXPECT_EQ(clear_lines_from(c.from_addin ? addin_ : stranger_), c.reply) << c.what;
  }
  addin_connection->attached = 1;
  addin_connection->process_id = GetCurrentProcessId();
  EXPECT_EQ(SendMessageA(frame_, WM_COPYDATA, reinterpret_cast<WPARAM>(addin_), 0), 0);
  EXPECT_EQ(request(registered_messages.load_file, 0x10, 0), 0);
  EXPECT_EQ(request(registered_messages.set_special_lines, 4, 0x10), 0);
}

// A close sent from elsewhere while the document is modified is refused without the
// prompt; a posted one, and one for an unmodified document, go to WM_CLOSE.
TEST_F(AddInRequestGate, ACloseSentFromElsewhereKeepsUnsavedEdits) {
  const UINT close = registered_messages.close;
  app_state->document_modified = 1;
  EXPECT_EQ(request_from_other_thread(close), 1);
  EXPECT_EQ(closes_seen, 0);
  PostMessageA(frame_, close, 0, 0);
  MSG msg;
  while (PeekMessageA(&msg, frame_, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(closes_seen, 1) << "a posted close keeps the usual prompts";
  app_state->document_modified = 0;
  EXPECT_EQ(request_from_other_thread(close), kCloseReply);
  EXPECT_EQ(closes_seen, 2);
}

}  // namespace
}  // namespace zent
