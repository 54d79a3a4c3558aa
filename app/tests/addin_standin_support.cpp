// The stand-in add-in of the window tests (see addin_standin_support.h).
#ifdef _WIN32

#include "app/tests/addin_standin_support.h"

#include "app/addin_protocol.h"

#include <mutex>

namespace zent {
namespace gui {

namespace {

// The program's registered message names that an add-in may meet or send.
const char* const kMessageNames[] = {
    "ZentPosNumber",        "ZentLoadFile",          "ZentClose",
    "ZentChangedFile",      "ZentAppStart",          "ZentAppTerm",
    "ZentGetAddInMenuPos",  "ZentGetCurrentPosition", "ZentAddInCmd",
    "ZentEnableAddInCmd",   "ZentGetFromLine",       "ZentSetSpecialLines",
    "ZentRequestSpecialLines", "Drucken&Beenden",    "Generieren&Beenden",
    "AllesGenerieren&Beenden", "Speichern&Beenden",  "Exportieren&Beenden",
};

// Private messages from WM_APP up lie below 0xC000, where the registered ids begin, so
// addin_window_proc can't mistake one kind for the other. Both are posted, which makes the work
// run on the window's own thread.
constexpr UINT kAnswerLines = WM_APP + 1;  // send the configured lines to the frame
constexpr UINT kPause = WM_APP + 2;        // wParam: milliseconds without pumping
constexpr wchar_t kClassName[] = L"ZentTestAddIn";

// Finds the name by registering each one again and comparing ids, since registering a known string
// gives its existing id. The pointer returned is to a literal; null means that the id is none of
// the listed names.
const char* name_of(UINT message) {
  for (const char* name : kMessageNames)
    if (TestAddIn::message_id(name) == message) return name;
  return nullptr;
}

// Decodes a block as its registered id says: a lines block for ZentSetSpecialLines, else a
// name block.
void decode_block(const COPYDATASTRUCT& data, AddInMessage* m) {
  // A null pointer counts as 0 bytes whatever cbData says, so the decoders are never told of bytes
  // that are not there.
  const std::size_t size = data.lpData ? data.cbData : 0;
  if (m->name == "ZentSetSpecialLines") {
    LinesBlock block;
    if (!decode_lines_block(data.lpData, size, &block)) return;
    m->block_wparam = block.wparam;
    m->block_lparam = block.lparam;
    m->block_lines = block.lines;
  } else {
    NameBlock block;
    // Empty names are allowed here, so a block with just a header and a NUL is recorded as decoded
    // with an empty block_name.
    if (!decode_name_block(data.lpData, size, &block, true)) return;
    m->block_wparam = block.wparam;
    m->block_lparam = block.lparam;
    m->block_name = block.name;
  }
  // Reached only after a successful decode; the early returns above leave block_ok false and the
  // header fields 0.
  m->block_ok = true;
}

// WM_COPYDATA from `from` to `to`; false when `to` did not answer in time.
bool copy_data(HWND from, HWND to, COPYDATASTRUCT& data, DWORD timeout_ms, LRESULT* result) {
  DWORD_PTR reply = 0;
  // The call's own result tells whether `to` answered, and the answer arrives in `reply`. The two
  // must stay apart, because 0 is also a possible answer. The block has to be sent, not posted, as
  // its memory is lent only for the length of the call.
  const bool sent = to && SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                                              reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                                              timeout_ms, &reply) != 0;
  if (result) *result = sent ? static_cast<LRESULT>(reply) : 0;
  return sent;
}

}  // namespace

// The window's thread writes the record while the test's thread reads it, so each access to these
// fields goes through `lock`. The mutex is not recursive: nothing may call record() while holding
// it.
struct TestAddIn::Shared {
  mutable std::mutex lock;
  std::vector<AddInMessage> received;
  HWND frame = nullptr;  // from ZentAppStart
  bool answering = false;
  std::vector<std::uint32_t> answer;
  LRESULT answer_reply = -1;

  void record(const AddInMessage& m) {
    std::lock_guard<std::mutex> hold(lock);
    // Set under the same lock as the push below, so a test that finds ZentAppStart in the record
    // also finds the frame.
    if (m.name == "ZentAppStart") frame = reinterpret_cast<HWND>(m.lparam);
    received.push_back(m);
  }
};

namespace {

LRESULT CALLBACK addin_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until addin_thread stores the pointer, so the messages sent during CreateWindowExW take
  // the default path and are not recorded.
  auto* shared = reinterpret_cast<TestAddIn::Shared*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!shared) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    AddInMessage m;
    m.block = true;
    m.wparam = wparam;
    // For a block this is just the address of the sender's structure, which means nothing once the
    // send returns; the contents are kept in the block_ fields.
    m.lparam = lparam;
    if (data) {
      m.message = static_cast<UINT>(data->dwData);
      const char* name = name_of(m.message);
      m.name = name ? name : "";
      decode_block(*data, &m);
    }
    shared->record(m);
    // The reply is TRUE even for a block that did not decode; a test sees the difference in
    // block_ok.
    return TRUE;
  }
  if (message == kPause) {
    Sleep(static_cast<DWORD>(wparam));
    return 0;
  }
  if (message == kAnswerLines) {
    HWND frame;
    std::vector<std::uint32_t> lines;
    {
      // The frame and lines are copied out and the lock released before sending. While the send
      // waits, the frame may send messages to this window, and record() then needs the lock.
      std::lock_guard<std::mutex> hold(shared->lock);
      frame = shared->frame;
      lines = shared->answer;
    }
    const std::vector<std::uint8_t> bytes =
        encode_lines_block(static_cast<std::uint32_t>(lines.size()), 0, lines);
    COPYDATASTRUCT data = {TestAddIn::message_id("ZentSetSpecialLines"),
                           static_cast<DWORD>(bytes.size()),
                           const_cast<std::uint8_t*>(bytes.data())};
    LRESULT reply = 0;
    const bool sent = copy_data(window, frame, data, 10000, &reply);
    std::lock_guard<std::mutex> hold(shared->lock);
    // -1 also covers the case where no frame is known yet, as copy_data refuses a null target.
    shared->answer_reply = sent ? reply : -1;
    return 0;
  }
  // RegisterWindowMessage gives ids from 0xC000 to 0xFFFF. Testing the range first spares ordinary
  // window messages the search through the names.
  if (message >= 0xC000 && message <= 0xFFFF) {
    if (const char* name = name_of(message)) {
      AddInMessage m;
      m.name = name;
      m.message = message;
      m.wparam = wparam;
      m.lparam = lparam;
      shared->record(m);
      if (m.name == "ZentRequestSpecialLines") {
        bool answering;
        {
          std::lock_guard<std::mutex> hold(shared->lock);
          answering = shared->answering;
        }
        // Answered once the request has returned, as a separate request of the add-in's.
        if (answering) PostMessageW(window, kAnswerLines, 0, 0);
      }
      return 0;
    }
  }
  // WM_CLOSE reaches DefWindowProcW, which destroys the window; the quit message posted here then
  // ends the loop in addin_thread.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wparam, lparam);
}

// Lives on the stack of the TestAddIn constructor, which waits for `ready` before it reads
// `window`.
struct ThreadStart {
  TestAddIn::Shared* shared;
  HANDLE ready;
  HWND window = nullptr;
};

DWORD WINAPI addin_thread(void* parameter) {
  auto* start = static_cast<ThreadStart*>(parameter);
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = addin_window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kClassName;
  RegisterClassW(&window_class);  // fails harmlessly when an earlier add-in registered it
  // The window has to be created on this thread, because its messages go to the thread that made
  // it. Without WS_VISIBLE it stays hidden.
  HWND window = CreateWindowExW(0, kClassName, L"Test add-in", WS_OVERLAPPEDWINDOW, 0, 0,
                                200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The pointer is stored before `ready` is signalled, so nothing sent to the window once the
  // constructor has its handle goes unrecorded.
  if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(start->shared));
  start->window = window;
  SetEvent(start->ready);  // `start` is not touched after this
  // A failed creation is signalled too, so the constructor goes on at once with a null window.
  if (!window) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

UINT TestAddIn::message_id(const char* name) { return RegisterWindowMessageA(name); }

TestAddIn::TestAddIn() : shared_(std::make_shared<Shared>()) {
  ThreadStart start{shared_.get(), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  if (!start.ready) return;
  thread_ = CreateThread(nullptr, 0, addin_thread, &start, 0, nullptr);
  if (thread_) WaitForSingleObject(start.ready, 10000);
  CloseHandle(start.ready);
  window_ = start.window;
}

TestAddIn::~TestAddIn() {
  program_.exit_or_kill();
  destroy();
}

void TestAddIn::destroy() {
  // Posted because only the thread that created a window can destroy it. Clearing both handles
  // makes a second call do nothing, as when the destructor follows an explicit destroy().
  if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
  window_ = nullptr;
  if (thread_) {
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
}

bool TestAddIn::start(const std::wstring& settings, const std::wstring& fixture,
                      const std::wstring& more, const std::wstring& directory,
                      bool wait_ready) {
  if (!window_) return false;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    // Otherwise frame() would go on returning the window of the previous run.
    shared_->frame = nullptr;  // the new run names its own
  }
  // For window 0x1A2B4 the line begins with -ai=107188. `more` is appended as it is, so its caller
  // does the quoting, and empty parts add nothing.
  std::wstring arguments = L"-ai=" + std::to_wstring(reinterpret_cast<std::uintptr_t>(window_)) +
                           L" -i=\"" + settings + L"\"";
  if (!more.empty()) arguments += L" " + more;
  if (!fixture.empty()) arguments += L" \"" + fixture + L"\"";
  return wait_ready ? program_.start(arguments, directory) : program_.launch(arguments, directory);
}

HWND TestAddIn::frame() const {
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (shared_->frame) return shared_->frame;
  }
  return program_.frame();
}

// Returns a copy, since the window's thread may add to the record while the caller reads.
std::vector<AddInMessage> TestAddIn::received() const {
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->received;
}

std::vector<AddInMessage> TestAddIn::received(const char* name) const {
  std::vector<AddInMessage> found;
  std::lock_guard<std::mutex> hold(shared_->lock);
  for (const AddInMessage& m : shared_->received)
    if (m.name == name) found.push_back(m);
  return found;
}

bool TestAddIn::wait_for(const char* name, DWORD timeout_ms, AddInMessage* out) const {
  std::vector<AddInMessage> found;
  // Each poll takes the lock only inside received(), so the window's thread can record between
  // polls. `found` keeps the result of the last poll, and its front is the earliest match.
  const bool came = wait_until(
      [&] {
        found = received(name);
        return !found.empty();
      },
      timeout_ms);
  if (came && out) *out = found.front();
  return came;
}

void TestAddIn::clear() {
  // Only the messages go; the frame and the configured answer stay in force.
  std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->received.clear();
}

void TestAddIn::answer_special_lines(const std::vector<std::uint32_t>& lines) {
  std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->answering = true;
  shared_->answer = lines;
}

void TestAddIn::stop_answering() {
  std::lock_guard<std::mutex> hold(shared_->lock);
  // An answer already posted still goes out, as the kAnswerLines branch does not look at
  // `answering` again.
  shared_->answering = false;
}

LRESULT TestAddIn::last_answer_reply() const {
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->answer_reply;
}

void TestAddIn::pause(DWORD ms) {
  // Being posted, the pause starts only when the thread takes it from its queue.
  if (window_) PostMessageW(window_, kPause, ms, 0);
}

bool TestAddIn::send(const char* name, WPARAM wparam, LPARAM lparam, LRESULT* result,
                     DWORD timeout_ms) const {
  DWORD_PTR reply = 0;
  const HWND target = frame();
  const bool sent = target && SendMessageTimeoutW(target, message_id(name), wparam, lparam,
                                                  SMTO_ABORTIFHUNG, timeout_ms, &reply) != 0;
  if (result) *result = sent ? static_cast<LRESULT>(reply) : 0;
  return sent;
}

bool TestAddIn::send_block(const char* name, const std::vector<std::uint8_t>& bytes,
                           LRESULT* result, DWORD timeout_ms) const {
  COPYDATASTRUCT data = {message_id(name), static_cast<DWORD>(bytes.size()),
                         const_cast<std::uint8_t*>(bytes.data())};
  return send_copy_data(data, result, timeout_ms);
}

bool TestAddIn::send_copy_data(COPYDATASTRUCT& data, LRESULT* result, DWORD timeout_ms) const {
  return copy_data(window_, frame(), data, timeout_ms, result);
}

bool TestAddIn::send_load_file(const std::string& path, bool read_only, LRESULT* result,
                               DWORD timeout_ms) const {
  return send_block("ZentLoadFile", encode_name_block(0, read_only ? 1 : 0, path), result,
                    timeout_ms);
}

bool TestAddIn::send_set_special_lines(const std::vector<std::uint32_t>& lines,
                                       LRESULT* result, DWORD timeout_ms) const {
  return send_block("ZentSetSpecialLines",
                    encode_lines_block(static_cast<std::uint32_t>(lines.size()), 0, lines), result,
                    timeout_ms);
}

void AddInTest::prepare(const std::string& settings) {
  // A failing ASSERT leaves only this method, not the test that called it. The folder is made
  // before the copy because source() lies inside it.
  ASSERT_NE(addin_.window(), nullptr);
  ASSERT_TRUE(CreateDirectoryW(work().c_str(), nullptr));
  ASSERT_TRUE(write_file(ini(), settings));
  ASSERT_TRUE(copy_test_file(batch_data_file("A.JAV"), source()));
}

void AddInTest::attach(const std::wstring& more, bool forget) {
  ASSERT_TRUE(addin_.start(ini(), source(), more, work()));
  ASSERT_TRUE(addin_.wait_for("ZentAppStart", 10000));
  frame_ = addin_.program().frame();
  ASSERT_NE(frame_, nullptr);
  // After this, wait_for sees only messages that came later than the start.
  if (forget) addin_.clear();
}

int red_pixels(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  // `r` starts as zeros, so a window handle that is no longer valid ends here with 0.
  if (width <= 0 || height <= 0) return 0;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a pixel the rows need no padding, so the loop can run straight through: 200 by 100
  // is 20000 pixels in 80000 bytes.
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  int count = 0;
  if (bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Copies from the screen and not from the window, so whatever covers the window is counted in
    // its place.
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // A bitmap can't be deleted while it is selected into a device context.
    SelectObject(memory, old);
    const auto* pixel = static_cast<const std::uint8_t*>(bits);
    // The bytes are blue, green, red: (255, 0, 0) as red, green, blue counts, while (220, 90, 90)
    // does not because its green is not below 80.
    for (int i = 0; i < width * height; ++i, pixel += 4)
      if (pixel[2] > 200 && pixel[1] < 80 && pixel[0] < 80) ++count;
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return count;
}

}  // namespace gui
}  // namespace zent

#endif  // _WIN32
