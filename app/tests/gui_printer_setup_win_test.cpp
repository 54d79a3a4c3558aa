// Printer setup in the real program with the system's set-up dialog, on the run's test
// printers (ZentPS, the default, and ZentPS2): choosing ZentPS2 in landscape stores the
// printer and its settings, another running instance hears of it, and choosing the default
// printer stores an empty `device`; Cancel stores nothing; the printer font's test print
// arrives in landscape on the test printer; with screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/gui_support.h"
#include "app/tests/print_output.h"
#include "render/printer.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_SAVE = 2210;
constexpr unsigned CMD_PRINTER_SETUP = 2230;
constexpr unsigned CMD_PRINTER_FONT = 7450;

// A child control of `dialog` of class `cls` whose text holds `text` (empty: any).
HWND find_control(HWND dialog, const wchar_t* cls, const std::wstring& text = L"") {
  struct Search {
    const wchar_t* cls;
    const std::wstring* text;
    HWND found;
  } search{cls, &text, nullptr};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (gui::class_name(child) != s->cls || !IsWindowVisible(child)) return TRUE;
        std::wstring shown = gui::window_text(child);
        std::wstring bare;
        for (wchar_t c : shown)
          if (c != L'&') bare += c;
        if (!s->text->empty() && bare.find(*s->text) == std::wstring::npos) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The names a printer combo box lists.
std::vector<std::wstring> combo_items(HWND combo) {
  std::vector<std::wstring> items;
  LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t name[256] = L"";
    if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 255) SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
    items.push_back(name);
  }
  return items;
}

// The combo box of the dialog that lists the printer `name`.
HWND printer_combo(HWND dialog, const wchar_t* name) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (gui::class_name(c) != L"ComboBox" || !IsWindowVisible(c)) continue;
    for (const std::wstring& item : combo_items(c))
      if (item == name) return c;
  }
  return nullptr;
}

// Picks the printer as a user does: the list's selection changes and the dialog is told.
bool choose_printer(HWND dialog, const wchar_t* name) {
  HWND combo = printer_combo(dialog, name);
  if (!combo) return false;
  LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  if (at == CB_ERR) return false;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  return true;
}

// The settings file's lines as written (a key present with an empty value shows as "key=").
bool has_line(const std::wstring& ini, const std::string& line) {
  std::string text = gui::read_file(ini);
  std::string wanted = "\n" + line + "\r";
  return ("\n" + text).find(wanted) != std::string::npos;
}

class SetupSession {
 public:
  explicit SetupSession(const wchar_t* prefix) : dir_(prefix) {}
  ~SetupSession() {
    if (!program_.running()) return;
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }
  bool start() {
    gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\n");
    return program_.start(L"-i=\"" + ini() + L"\"", dir_.path());
  }
  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  Program& program() { return program_; }
  // Opens Printer setup; the system's dialog, or null.
  HWND open_setup() {
    program_.post_command(CMD_PRINTER_SETUP);
    HWND dialog = nullptr;
    gui::wait_until(
        [&] {
          for (HWND w : program_.open_boxes())
            if (find_control(w, L"ComboBox")) return (dialog = w) != nullptr;
          return false;
        },
        10000);
    program_.idle();
    return dialog;
  }
  // OK, and the dialog is gone.
  bool press_ok(HWND dialog) {
    HWND ok = GetDlgItem(dialog, IDOK);
    if (!ok) return false;
    PostMessageW(ok, BM_CLICK, 0, 0);
    bool gone = gui::wait_until([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
    program_.idle();
    return gone;
  }

 private:
  TempFolder dir_;
  Program program_;
};

// Fails naming what is missing when the run has no test printer.
bool test_printers_known() {
  wchar_t ports[256] = L"";
  GetProfileStringW(L"PrinterPorts", L"ZentPS2", L"", ports, 256);
  if (ports[0]) return true;
  ADD_FAILURE() << "printer_setup_command: Wine knows no printer ZentPS2; the run needs the test "
                   "printer (zent_start_test_printer and CUPS_SERVER)";
  return false;
}

TEST(PrinterSetupProgram, ChoiceStoredOtherInstanceToldDefaultStoredEmpty) {
  if (!test_printers_known()) return;
  SetupSession a(L"zent-printer-a-");
  SetupSession b(L"zent-printer-b-");
  ASSERT_TRUE(a.start());
  ASSERT_TRUE(b.start());
  ASSERT_TRUE(a.program().item_enabled(CMD_PRINTER_SETUP));
  ASSERT_FALSE(b.program().item_enabled(CMD_SAVE)) << "a new diagram starts unchanged";

  // ZentPS2 in landscape.
  HWND dialog = a.open_setup();
  ASSERT_NE(dialog, nullptr) << "no set-up dialog";
  ASSERT_TRUE(choose_printer(dialog, L"ZentPS2"));
  HWND landscape = find_control(dialog, L"Button", L"Landscape");
  ASSERT_NE(landscape, nullptr);
  SendMessageW(landscape, BM_CLICK, 0, 0);
  a.program().idle();
  EXPECT_EQ(SendMessageW(landscape, BM_GETCHECK, 0, 0), BST_CHECKED);
  gui::expect_screenshot(dialog, L"printer_setup_zentps2_landscape");
  ASSERT_TRUE(a.press_ok(dialog));

  const std::wstring ini = a.ini();
  ASSERT_TRUE(gui::wait_until([&] { return !gui::profile_value(ini, "Settings", "device").empty(); }, 5000));
  EXPECT_EQ(gui::profile_value(ini, "Settings", "device"), "ZentPS2,wineps.drv,CUPS:ZentPS2");
  std::string stored = gui::profile_value(ini, "Settings", "DevMode");
  EXPECT_EQ(stored.rfind("ZentPS2,", 0), 0u) << stored;
  std::vector<std::uint8_t> block;
  ASSERT_EQ(decode_devmode_text(stored.c_str(), "ZentPS2", &block), kDevModeOk) << stored;
  const auto* dm = reinterpret_cast<const DEVMODEA*>(block.data());
  EXPECT_EQ(block.size(), static_cast<std::size_t>(dm->dmSize + dm->dmDriverExtra));
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  // The choice counts as a change of the diagram, here and in the other instance, which was
  // sent WM_DEVMODECHANGE.
  EXPECT_TRUE(a.program().item_enabled(CMD_SAVE));
  EXPECT_TRUE(gui::wait_until([&] { return b.program().item_enabled(CMD_SAVE); }, 5000))
      << "the other instance was not told";
  EXPECT_EQ(gui::profile_value(b.ini(), "Settings", "device"), "") << "its own settings stay";

  // The printer font's test print goes to the chosen printer with the stored settings.
  if (gui::expect_test_printer("printer_setup_command")) {
    const std::vector<std::wstring> before = gui::print_job_files();
    a.program().post_command(CMD_PRINTER_FONT);
    HWND font_dialog = nullptr;
    gui::wait_until([&] {
      for (HWND w : a.program().open_boxes())
        if (find_control(w, L"Button", L"Test print")) return (font_dialog = w) != nullptr;
      return false;
    }, 10000);
    ASSERT_NE(font_dialog, nullptr) << "no printer font dialog";
    PostMessageW(find_control(font_dialog, L"Button", L"Test print"), BM_CLICK, 0, 0);
    const std::wstring job = gui::wait_print_job(before, "Test print");
    ASSERT_FALSE(job.empty()) << "no test print arrived";
    EXPECT_EQ(gui::job_orientation(gui::read_file(job)), "Landscape");
    a.program().idle();
    PostMessageW(GetDlgItem(font_dialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(font_dialog); }, 10000));
    a.program().idle();
  }

  // The set-up opens on the stored choice, and the default printer stores an empty device.
  dialog = a.open_setup();
  ASSERT_NE(dialog, nullptr);
  HWND combo = printer_combo(dialog, L"ZentPS2");
  ASSERT_NE(combo, nullptr);
  LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  std::vector<std::wstring> items = combo_items(combo);
  ASSERT_TRUE(selected >= 0 && selected < static_cast<LRESULT>(items.size()));
  EXPECT_EQ(items[static_cast<std::size_t>(selected)], L"ZentPS2");
  HWND portrait = find_control(dialog, L"Button", L"Portrait");
  ASSERT_NE(portrait, nullptr);
  EXPECT_EQ(SendMessageW(portrait, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "opened in landscape";
  ASSERT_TRUE(choose_printer(dialog, L"ZentPS"));
  gui::expect_screenshot(dialog, L"printer_setup_default_printer");
  ASSERT_TRUE(a.press_ok(dialog));
  EXPECT_TRUE(gui::wait_until([&] { return has_line(ini, "device="); }, 5000))
      << gui::read_file(ini);
  EXPECT_EQ(gui::profile_value(ini, "Settings", "DevMode").rfind("ZentPS,", 0), 0u);

  // Cancel keeps the choice as it was.
  const std::string before = gui::read_file(ini);
  dialog = a.open_setup();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(choose_printer(dialog, L"ZentPS2"));
  PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000));
  a.program().idle();
  EXPECT_EQ(gui::read_file(ini), before);
}

}  // namespace
}  // namespace zent
