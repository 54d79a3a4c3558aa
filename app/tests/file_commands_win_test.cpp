// The notice an attached add-in gets when the document changed: the name in a WM_COPYDATA
// block under the registered id of ZentChangedFile, the frame's window beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/addin_protocol.h"
#include "app/app_state.h"
#include "app/file_commands.h"
#include "app/file_commands_win.h"
#include "app/frame_host_win.h"
#include "app/startup_win.h"
#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/platform/helpers.h"

namespace zent {
namespace {

// Checks that notify_file_changed reaches an attached add-in through real window messages. A
// message-only window plays the add-in: its procedure decodes each WM_COPYDATA block and appends
// the result to one shared list, which the tests read afterwards. The fixture allocates the global
// blocks, registers the message id and installs the command host before a test body runs, and
// TearDown puts them back. The tests choose through the connection's flag and window whether
// anybody is listening.
struct Heard {
  std::string name;
  WPARAM sender = 0;
  bool decoded = false;
};
std::vector<Heard> heard;

LRESULT CALLBACK addin_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // An id that is still 0 would equal WM_NULL, so the second condition keeps that empty message
  // from being reported as a plain notice.
  if (message == registered_messages.changed_file && message != 0) {
    ADD_FAILURE() << "the plain notice carries no name";
    return 0;
  }
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    EXPECT_EQ(data->dwData, registered_messages.changed_file);
    Heard h;
    h.sender = wparam;
    NameBlock block;
    h.decoded = decode_name_block(data->lpData, data->cbData, &block, false);
    // The sender's block is valid only while WM_COPYDATA is being handled, so the name is kept as
    // a string of its own.
    h.name = block.name;
    heard.push_back(h);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

class AddInNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    heard.clear();
    ASSERT_EQ(allocate_global_blocks(), 1);
    ASSERT_EQ(alloc_document_files(), 1);
    saved_messages_ = registered_messages;
    registered_messages.changed_file = RegisterWindowMessageA("ZentChangedFile");
    WNDCLASSA c = {};
    c.lpfnWndProc = addin_procedure;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "ZentNoticeListener";
    // The class outlives a test, so in the same process a second registration fails. The result is
    // ignored because CreateWindowA then finds the existing class.
    RegisterClassA(&c);
    addin_ = CreateWindowA("ZentNoticeListener", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           c.hInstance, nullptr);
    ASSERT_NE(addin_, nullptr);
    FileCommandHost host;
    fill_file_command_host(&host);
    set_file_command_host(host);
  }
  void TearDown() override {
    set_file_command_host({});
    if (addin_) DestroyWindow(addin_);
    registered_messages = saved_messages_;
    free_document_files();
    free_global_blocks();
  }
  void attach(bool attached) {
    // The window and process id are filled in for false as well, so the flag alone tells the two
    // cases apart.
    addin_connection->attached = attached ? 1 : 0;
    addin_connection->window = addin_;
    addin_connection->process_id = GetCurrentProcessId();
  }

  HWND addin_ = nullptr;
  RegisteredMessages saved_messages_;
};

TEST_F(AddInNotice, TheAttachedAddInHearsTheDocumentsNameOrTheGivenOne) {
  attach(true);
  copy_bounded(current_file->path, "C:\\WORK\\A.CPP", sizeof current_file->path);
  // Null stands for the open document, so the first entry heard must be the path copied into
  // current_file.
  notify_file_changed(nullptr);
  notify_file_changed("C:\\WORK\\B.WDX");
  // No message loop runs here: both notices must have been handled before notify_file_changed
  // returned.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].name, "C:\\WORK\\A.CPP");
  EXPECT_EQ(heard[1].name, "C:\\WORK\\B.WDX");
  EXPECT_TRUE(heard[0].decoded && heard[1].decoded);
  EXPECT_EQ(heard[0].sender, reinterpret_cast<WPARAM>(frame_window));
}

TEST_F(AddInNotice, NobodyHearsWithoutAnAttachedAddIn) {
  attach(false);
  notify_file_changed("C:\\WORK\\A.CPP");
  // The reverse case, flag set but no window. Either one missing is enough to keep the notice from
  // being sent.
  addin_connection->window = nullptr;
  addin_connection->attached = 1;
  notify_file_changed("C:\\WORK\\A.CPP");
  EXPECT_TRUE(heard.empty());
  addin_connection->attached = 0;
}

}  // namespace
}  // namespace zent
