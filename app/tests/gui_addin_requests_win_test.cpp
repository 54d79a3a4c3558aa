// The add-in's requests to the real program under Wine and the notices it gets back: line
// jumps and positions, loading files, special lines after Save, and the requests the
// program refuses while it is busy or the document holds unsaved changes.
#include <windows.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "app/addin_protocol.h"
#include "app/resources/frame_ids.h"
#include "app/tests/addin_standin_support.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::AddInMessage;
using gui::TestAddIn;

// Source lines of A.JAV (see the fixture).
constexpr LPARAM kTotalLine = 18;   // int total = 0;
constexpr LPARAM kReturnLine = 10;  // return amount - 10;

class AddInRequests : public gui::AddInTest {
 protected:
  AddInRequests() : AddInTest(L"zent addin requests ") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepare("[Settings]\r\nFtAvailable=no\r\n"));
    ASSERT_TRUE(gui::copy_test_file(gui::batch_data_file("A.JAV"), other()));
    ASSERT_NO_FATAL_FAILURE(attach());
  }

  std::wstring other() const { return work() + L"B.JAV"; }
  const gui::Program& program() { return addin_.program(); }

  LRESULT ask(const char* name, WPARAM wparam = 0, LPARAM lparam = 0) {
    LRESULT reply = -77;
    EXPECT_TRUE(addin_.send(name, wparam, lparam, &reply)) << name << " got no answer";
    program().idle();
    return reply;
  }
  LRESULT load(const std::wstring& path) {
    LRESULT reply = -77;
    EXPECT_TRUE(addin_.send_load_file(gui::narrow(path), false, &reply));
    program().idle();
    return reply;
  }
  LRESULT set_lines(const std::vector<std::uint32_t>& lines) {
    LRESULT reply = -77;
    EXPECT_TRUE(addin_.send_set_special_lines(lines, &reply));
    program().idle();
    return reply;
  }
  // The names the add-in was told since the last clear().
  std::vector<std::string> changed_names() const {
    std::vector<std::string> names;
    for (const AddInMessage& m : addin_.received("ZentChangedFile")) {
      EXPECT_TRUE(m.block && m.block_ok) << "the name came without its block";
      EXPECT_EQ(reinterpret_cast<HWND>(m.wparam), frame_);
      names.push_back(m.block_name);
    }
    return names;
  }
  // Closes the program's menu opened by the keyboard.
  void close_menu() {
    for (int i = 0; i < 3; ++i) program().press_key(VK_ESCAPE);
    program().idle();
  }
};

// A line jump leaves the construct selected whose position the add-in then reads back.
TEST_F(AddInRequests, APositionJumpedToIsReadBack) {
  for (LPARAM line : {kTotalLine, kReturnLine}) {
    EXPECT_NE(ask("ZentPosNumber", 0, line), 0) << "line " << line;
    EXPECT_EQ(ask("ZentGetCurrentPosition"), line);
  }
  gui::expect_screenshot(frame_, L"addin-pos-number");
}

// A file the add-in names becomes the document and the add-in hears its name; a file that
// cannot be opened gives 0 and the notice "*".
TEST_F(AddInRequests, LoadedFilesAreNamedBackAndAFailedLoadIsStarred) {
  EXPECT_EQ(load(other()), 1);
  EXPECT_NE(gui::window_text(frame_).find(L"B.JAV"), std::wstring::npos)
      << gui::narrow(gui::window_text(frame_));
  ASSERT_EQ(changed_names().size(), 1u);
  EXPECT_TRUE(gui::contains(changed_names()[0], "B.JAV")) << changed_names()[0];

  addin_.clear();
  // The user is at the program: the failure is reported in a box answered while the request
  // waits.
  const std::string missing = gui::narrow(work() + L"MISSING.JAV");
  std::future<LRESULT> reply = std::async(std::launch::async, [&] {
    LRESULT r = -77;
    EXPECT_TRUE(addin_.send_load_file(missing, false, &r, 20000));
    return r;
  });
  HWND box = program().wait_box(L"MISSING.JAV");
  EXPECT_NE(box, nullptr) << "the failure was not shown";
  if (box) {
    EXPECT_TRUE(program().answer(box, IDOK));
  }
  EXPECT_EQ(reply.get(), 0);
  EXPECT_EQ(changed_names(), std::vector<std::string>{"*"});
}

// A load request from the add-in while the user works elsewhere shows no box over the other
// program: the failure's box waits until the program is activated.
TEST_F(AddInRequests, BoxesOfARequestServedWhileInactiveWaitForActivation) {
  HWND elsewhere = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(elsewhere, nullptr);
  SetForegroundWindow(elsewhere);
  ASSERT_TRUE(gui::wait_until([&] { return GetForegroundWindow() == elsewhere; }, 3000));

  EXPECT_EQ(load(work() + L"MISSING.JAV"), 0);
  EXPECT_EQ(changed_names(), std::vector<std::string>{"*"});
  EXPECT_TRUE(program().open_boxes().empty()) << "a box came up over the other program";

  SetForegroundWindow(frame_);
  HWND box = nullptr;
  EXPECT_TRUE(gui::wait_until(
      [&] {
        std::vector<HWND> boxes = program().open_boxes();
        box = boxes.empty() ? nullptr : boxes[0];
        return box != nullptr;
      },
      5000))
      << "the failure was never shown";
  if (box) {
    gui::expect_screenshot(box, L"addin-queued-box");
    EXPECT_TRUE(program().answer(box, IDOK));
  }
  DestroyWindow(elsewhere);
}

// The 1-based line of the saved source that holds `part` (0 when none).
std::uint32_t saved_line_of(const std::wstring& path, const char* part) {
  const std::string text = gui::read_file(path);
  std::uint32_t line = 1;
  for (std::size_t start = 0; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.substr(start, end - start).find(part) != std::string::npos) return line;
    start = end + 1;
  }
  return 0;
}

// Save asks the add-in for its special lines; they show in their colour until a set of
// none clears them.
TEST_F(AddInRequests, SpecialLinesComeAfterSaveAndAnEmptySetClearsThem) {
  ASSERT_NE(ask("ZentPosNumber", 0, kTotalLine), 0);
  gui::change_document(program());
  ASSERT_TRUE(program().send_command(CMD_SAVE));
  ASSERT_TRUE(addin_.wait_for("ZentRequestSpecialLines", 5000));
  AddInMessage request = addin_.received("ZentRequestSpecialLines")[0];
  EXPECT_EQ(reinterpret_cast<HWND>(request.wparam), frame_);
  EXPECT_EQ(request.lparam, 0);

  // The lines as the save wrote them; the next Save brings them back as the add-in's.
  const std::uint32_t call = saved_line_of(source(), "total += charge(i * 60);");
  const std::uint32_t back = saved_line_of(source(), "return total;");
  ASSERT_TRUE(call && back) << gui::read_file(source());
  addin_.clear();
  addin_.answer_special_lines({call, back});
  ASSERT_TRUE(program().send_command(CMD_SAVE));
  ASSERT_TRUE(addin_.wait_for("ZentRequestSpecialLines", 5000));
  ASSERT_TRUE(gui::wait_until([&] { return addin_.last_answer_reply() != -1; }, 5000));
  EXPECT_EQ(addin_.last_answer_reply(), 1);
  program().idle();
  HWND view = program().active_diagram_window();
  ASSERT_NE(view, nullptr);
  SetForegroundWindow(frame_);
  EXPECT_TRUE(gui::wait_until([&] { return gui::red_pixels(view) > 0; }, 3000))
      << "the special lines are not shown";
  gui::expect_screenshot(frame_, L"addin-special-lines-red");

  addin_.stop_answering();
  EXPECT_EQ(set_lines({}), 1);
  SetForegroundWindow(frame_);
  program().idle();
  EXPECT_EQ(gui::red_pixels(view), 0) << "n = 0 left the marks";
  gui::expect_screenshot(frame_, L"addin-special-lines-cleared");
}

// Requests that would lose the user's edits, come while a menu is open, or bring blocks the
// program cannot trust change nothing.
TEST_F(AddInRequests, RefusedRequestsChangeNothing) {
  // What the add-in asks of the idle program, then again with a menu open: every request
  // is refused (0; 1 for ZentClose) and none acts.
  ASSERT_NE(ask("ZentPosNumber", 0, kTotalLine), 0);
  ASSERT_EQ(ask("ZentGetCurrentPosition"), kTotalLine);
  const LRESULT related = ask("ZentGetFromLine", 1, kReturnLine);
  ASSERT_NE(related, 0);
  program().press_key('F', {VK_MENU});
  Sleep(300);
  EXPECT_EQ(ask("ZentClose"), 1) << "closed with a menu open";
  EXPECT_EQ(ask("ZentPosNumber", 0, kReturnLine), 0);
  EXPECT_EQ(ask("ZentGetCurrentPosition"), 0);
  EXPECT_EQ(ask("ZentGetFromLine", 1, kReturnLine), 0);
  EXPECT_EQ(load(other()), 0);
  EXPECT_EQ(set_lines({static_cast<std::uint32_t>(kTotalLine)}), 0);
  close_menu();
  ASSERT_TRUE(IsWindow(frame_));
  // The refused jump to a line of charge() left main() shown.
  const std::wstring shown = gui::window_text(program().active_diagram_window());
  EXPECT_NE(shown.find(L":main"), std::wstring::npos) << gui::narrow(shown);
  EXPECT_EQ(gui::window_text(frame_).find(L"B.JAV"), std::wstring::npos);
  EXPECT_TRUE(changed_names().empty());

  gui::change_document(program());
  EXPECT_EQ(load(other()), 0);
  EXPECT_EQ(ask("ZentClose"), 1);
  EXPECT_TRUE(IsWindow(frame_));
  EXPECT_TRUE(program().item_enabled(CMD_SAVE)) << "the edits were lost";
  EXPECT_EQ(gui::window_text(frame_).find(L"B.JAV"), std::wstring::npos);
  EXPECT_TRUE(program().open_boxes().empty());
  EXPECT_TRUE(changed_names().empty());

  struct Case {
    const char* what;
    ULONG_PTR id;
    std::vector<std::uint8_t> bytes;
    bool own_window;
  };
  const ULONG_PTR load_id = TestAddIn::message_id("ZentLoadFile");
  const ULONG_PTR lines_id = TestAddIn::message_id("ZentSetSpecialLines");
  const std::string name = gui::narrow(other());
  std::vector<std::uint8_t> three_in_eight = encode_lines_block(3, 0, {1, 2});
  std::vector<std::uint8_t> header_only = encode_lines_block(1, 0, {5});
  header_only.resize(7);
  std::vector<std::uint8_t> unended = encode_name_block(0, 0, name);
  unended.pop_back();
  const Case cases[] = {
      {"a block from another window", lines_id, encode_lines_block(1, 0, {5}), false},
      {"an unknown block", 12345, encode_lines_block(1, 0, {5}), true},
      {"three lines in eight bytes", lines_id, three_in_eight, true},
      {"a short header", lines_id, header_only, true},
      {"a name of 260 characters", load_id, encode_name_block(0, 0, std::string(260, 'A')), true},
      {"a name without its end", load_id, unended, true},
  };
  HWND stranger = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
  ASSERT_NE(stranger, nullptr);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = c.bytes;
    COPYDATASTRUCT data = {c.id, static_cast<DWORD>(bytes.size()), bytes.data()};
    DWORD_PTR reply = 77;
    if (c.own_window) {
      LRESULT r = 77;
      EXPECT_TRUE(addin_.send_copy_data(data, &r)) << c.what;
      reply = static_cast<DWORD_PTR>(r);
    } else {
      EXPECT_NE(SendMessageTimeoutA(frame_, WM_COPYDATA, reinterpret_cast<WPARAM>(stranger),
                                    reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000,
                                    &reply),
                0)
          << c.what;
    }
    EXPECT_EQ(reply, 0u) << c.what;
  }
  DestroyWindow(stranger);
  // The plain forms carry no block this process could read: their values are no addresses.
  EXPECT_EQ(ask("ZentLoadFile", 0x12345678, 0), 0);
  EXPECT_EQ(ask("ZentSetSpecialLines", 2, 0x12345678), 0);
  program().idle();
  EXPECT_TRUE(IsWindow(frame_));
  EXPECT_TRUE(program().item_enabled(CMD_SAVE));
  EXPECT_EQ(gui::window_text(frame_).find(L"B.JAV"), std::wstring::npos);
}

// An add-in that stops pumping holds Save up for the notice's timeout at most.
TEST_F(AddInRequests, AHungAddInDelaysSaveByTheTimeoutAtMost) {
  gui::change_document(program());
  addin_.pause(12000);
  const DWORD start = GetTickCount();
  ASSERT_TRUE(program().send_command(CMD_SAVE, 20000));
  const DWORD took = GetTickCount() - start;
  EXPECT_LT(took, 6000u) << "Save waited " << took << " ms for the add-in";
  program().idle();
  EXPECT_FALSE(program().item_enabled(CMD_SAVE)) << "the document was not saved";
}

}  // namespace
}  // namespace zent
