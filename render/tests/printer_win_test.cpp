// Printer contexts on Windows, on the test printers the run provides (ZentPS, the default,
// and ZentPS2): stored settings reach the device, contexts are counted and released, the
// stored block comes back as a global block, and other frames hear of a change.
#include "render/printer_win.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "render/fonts.h"

namespace zent {
namespace {

// Checks printer contexts against real printers, with settings passing through a real file.
// driver_settings asks the driver for a settings block, choose stores it with a device text, and
// the routines under test then read the stored choice back when they open a context, name the
// printer or return the block. The settings file name, the message box host, the report flag and
// the printer state are process-wide, so the fixture replaces them before each test and puts them
// back or clears them afterwards. Message boxes are recorded instead of shown, which lets a test
// count the reports.
class NoBoxes : public FramelessMessageBoxHost {
 public:
  std::vector<std::string> texts;
  int show_box(const char* text, const char*, std::uint16_t) override {
    texts.push_back(text);
    return BUTTON_OK;
  }
};

// The printer's own settings with the orientation changed, as the set-up dialog returns them.
std::vector<std::uint8_t> driver_settings(const char* printer, short orientation) {
  HANDLE handle = nullptr;
  std::vector<std::uint8_t> block;
  if (!OpenPrinterA(const_cast<char*>(printer), &handle, nullptr)) return block;
  // With mode 0 the call only returns the size needed. That size covers the driver's private data
  // behind the public structure, so sizeof(DEVMODEA) would be too small.
  LONG size = DocumentPropertiesA(nullptr, handle, const_cast<char*>(printer), nullptr, nullptr, 0);
  if (size > 0) {
    block.resize(static_cast<std::size_t>(size));
    auto* dm = reinterpret_cast<DEVMODEA*>(block.data());
    if (DocumentPropertiesA(nullptr, handle, const_cast<char*>(printer), dm, nullptr, DM_OUT_BUFFER) == IDOK) {
      dm->dmOrientation = orientation;
      // A driver heeds a member only when its bit in dmFields is set, so the orientation needs
      // both lines.
      dm->dmFields |= DM_ORIENTATION;
    } else {
      // An empty block is the one sign of failure, whether the printer did not open, gave no size
      // or refused its settings.
      block.clear();
    }
  }
  ClosePrinter(handle);
  return block;
}

// Each test has its own settings file and starts with no printer handle open.
class PrinterWin : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(saved_name_, settings_file_name, sizeof saved_name_);
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    // The process id keeps parallel runs apart and the counter keeps the tests of one run apart.
    // Process ids come round again, hence the delete that follows.
    std::snprintf(settings_file_name, sizeof settings_file_name, "%szent printer %lu %d.ini", dir,
                  GetCurrentProcessId(), ++counter_);
    DeleteFileA(settings_file_name);
    saved_queue_ = startup_queue_active;
    startup_queue_active = 0;
    // The host and the report flag are handed over as pointers into this fixture, so TearDown must
    // clear both before the object goes away.
    set_message_box_host(&boxes_);
    report_flag_ = 1;
    set_printer_report_flag(&report_flag_);
    free_printer_driver();
    printer_state = PrinterState{};
  }
  void TearDown() override {
    // Runs while the test's settings file name is still in place; the saved name is copied back
    // last, after the file has been deleted under its own name.
    free_printer_driver();
    set_printer_report_flag(nullptr);
    set_message_box_host(nullptr);
    startup_queue_active = saved_queue_;
    DeleteFileA(settings_file_name);
    std::memcpy(settings_file_name, saved_name_, sizeof saved_name_);
  }
  // Fails the test, naming what is missing, when the run has no test printer.
  bool have_test_printers() {
    char value[256] = "";
    GetProfileStringA("PrinterPorts", "ZentPS2", "", value, sizeof value);
    if (!value[0]) {
      // ADD_FAILURE does not end the test, so callers have to return themselves when this gives
      // false.
      ADD_FAILURE() << "open_printer_dc: WIN.INI [PrinterPorts] has no ZentPS2; the run needs the "
                       "test printer (zent_start_test_printer, CUPS_SERVER)";
      return false;
    }
    return true;
  }
  // The ASSERT inside leaves only this helper, not the calling test. An empty devmode stores the
  // device with a null block of size 0.
  void choose(const char* device, const std::vector<std::uint8_t>& devmode) {
    PrinterProfile profile;
    PrinterDevice d;
    split_device_text(device, &d);
    ASSERT_TRUE(store_printer_choice(profile, d, false, devmode.empty() ? nullptr : devmode.data(),
                                     devmode.size()));
  }

  NoBoxes boxes_;
  std::uint16_t report_flag_ = 1;
  std::uint16_t saved_queue_ = 0;
  char saved_name_[sizeof settings_file_name];
  static int counter_;
};
int PrinterWin::counter_ = 0;

TEST_F(PrinterWin, StoredOrientationReachesTheDeviceOnlyForItsDriverAndPort) {
  if (!have_test_printers()) return;
  char ports[256] = "";
  GetProfileStringA("PrinterPorts", "ZentPS2", "", ports, sizeof ports);
  std::string driver, port;
  split_printer_ports_value(ports, &driver, &port);
  // Device texts have the form name,driver,port. Driver and port come from the system's own entry,
  // so the first two cases match what is installed and the third differs in its port alone.
  const std::string device = "ZentPS2," + driver + "," + port;

  struct Case {
    const char* label;
    std::string stored;
    short orientation;
    bool landscape;
  } cases[] = {
      {"landscape stored", device, DMORIENT_LANDSCAPE, true},
      {"portrait stored", device, DMORIENT_PORTRAIT, false},
      {"port changed since: driver defaults", "ZentPS2," + driver + ",LPT1:", DMORIENT_LANDSCAPE, false},
  };
  for (const Case& c : cases) {
    // The last case also stores landscape, yet expects a page that is not wide: settings saved for
    // LPT1: must not be applied to the printer on its present port.
    choose(c.stored.c_str(), driver_settings("ZentPS2", c.orientation));
    int before = open_dc_count;
    // Both kinds of context must carry the stored settings and must be counted alike.
    for (char kind : {'D', 'I'}) {
      HDC dc = open_printer_dc(nullptr, kind);
      ASSERT_NE(dc, nullptr) << c.label << " " << kind;
      EXPECT_EQ(open_dc_count, before + 1);
      int wide = GetDeviceCaps(dc, PHYSICALWIDTH), high = GetDeviceCaps(dc, PHYSICALHEIGHT);
      // The physical page size shows whether the orientation took effect in the driver: a
      // landscape page is wider than it is high.
      EXPECT_EQ(wide > high, c.landscape) << c.label << " " << kind << ": " << wide << " x " << high;
      release_printer_dc(dc);
      EXPECT_EQ(open_dc_count, before) << c.label;
    }
  }
  EXPECT_TRUE(boxes_.texts.empty());
  // The loaded driver is known by its name without ".drv".
  std::string base = driver.size() > 4 && _stricmp(driver.c_str() + driver.size() - 4, ".drv") == 0
                         ? driver.substr(0, driver.size() - 4)
                         : driver;
  // For example, wineps.drv has 10 characters and is cut to the first 6, wineps. The length test
  // keeps the subtraction from wrapping on names shorter than the suffix.
  EXPECT_STREQ(printer_driver_name(), base.c_str());
}

TEST_F(PrinterWin, DefaultPrinterFollowsWindowsAndAMissingOneIsReportedOnce) {
  if (!have_test_printers()) return;
  choose("ZentPS,x,y", {});
  PrinterProfile profile;
  profile.write_setting(IDS_KEY_DEVICE, "");
  HDC dc = create_printer_ic(nullptr);
  ASSERT_NE(dc, nullptr);
  char shown[128];
  EXPECT_TRUE(printer_display_name(shown, sizeof shown));
  char windows_device[256] = "";
  GetProfileStringA("windows", "device", "", windows_device, sizeof windows_device);
  PrinterDevice d;
  split_device_text(windows_device, &d);
  // The expected text is built from the default device that Windows itself reports, so the test
  // does not depend on which printer that is.
  EXPECT_EQ(std::string(shown), d.name + " on " + d.port);
  release_printer_dc(dc);

  // A printer Windows does not know: one report, no context.
  profile.write_setting(IDS_KEY_DEVICE, "NoSuchZentPrinter,wineps.drv,CUPS:None");
  EXPECT_EQ(create_printer_dc(nullptr), nullptr);
  EXPECT_EQ(create_printer_ic(nullptr), nullptr);
  // Two failed attempts, one for each kind of context, must leave exactly one message. The release
  // that follows checks that a null context is accepted.
  EXPECT_EQ(boxes_.texts, std::vector<std::string>{text(IDS_MSG_NO_DEFAULT_PRINTER)});
  release_printer_dc(nullptr);
}

TEST_F(PrinterWin, StoredSettingsComeBackAsAGlobalBlock) {
  std::vector<std::uint8_t> block = driver_settings("ZentPS2", DMORIENT_LANDSCAPE);
  if (block.empty()) {
    ADD_FAILURE() << "read_devmode_setting: no settings for ZentPS2 from the test printer";
    return;
  }
  choose("ZentPS2,wineps.drv,CUPS:ZentPS2", block);
  const auto* dm = reinterpret_cast<const DEVMODEA*>(block.data());
  // The name is given in lower case on purpose: the stored printer must be found whatever the
  // case.
  HGLOBAL stored = read_devmode_setting("zentps2");
  ASSERT_NE(stored, nullptr);
  // The block must hold the public part and the driver's private bytes behind it; a copy of dmSize
  // bytes alone would lose the latter.
  EXPECT_EQ(GlobalSize(stored), static_cast<SIZE_T>(dm->dmSize + dm->dmDriverExtra));
  const auto* back = static_cast<const DEVMODEA*>(GlobalLock(stored));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->dmOrientation, DMORIENT_LANDSCAPE);
  // Copies and print quality must come back unmarked, even if the driver's own block marks them.
  EXPECT_EQ(back->dmFields & (DM_COPIES | DM_PRINTQUALITY), 0u);
  GlobalUnlock(stored);
  // The caller owns the returned block and frees it, after unlocking.
  GlobalFree(stored);
  EXPECT_EQ(read_devmode_setting("ZentPS"), nullptr) << "stored for another printer";
}

// --- Other instances -------------------------------------------------------------------------

struct Heard {
  HWND window;
  std::string device;
};
// Global because a window procedure has no way to reach the fixture.
std::vector<Heard> heard;

LRESULT CALLBACK listening_frame(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The name is copied into a string at once, since the sender's pointer need not stay valid after
  // the message returns.
  if (message == WM_DEVMODECHANGE)
    heard.push_back({window, lparam ? reinterpret_cast<const char*>(lparam) : ""});
  return DefWindowProcA(window, message, wparam, lparam);
}

TEST_F(PrinterWin, OtherFramesOfTheClassHearOfTheChange) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA frame_class = {};
  frame_class.lpfnWndProc = listening_frame;
  frame_class.hInstance = instance;
  frame_class.lpszClassName = "ZentPrinterTestFrame";
  RegisterClassA(&frame_class);
  // The second class shares the window procedure, so a message that wrongly reached the stranger
  // would be recorded too.
  WNDCLASSA other_class = frame_class;
  other_class.lpszClassName = "ZentPrinterTestOther";
  RegisterClassA(&other_class);
  HWND own = CreateWindowA("ZentPrinterTestFrame", "own", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, instance, nullptr);
  HWND peer = CreateWindowA("ZentPrinterTestFrame", "peer", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, instance, nullptr);
  HWND stranger = CreateWindowA("ZentPrinterTestOther", "other", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, instance, nullptr);
  ASSERT_TRUE(own && peer && stranger);
  choose("ZentPS2,wineps.drv,CUPS:ZentPS2", {});
  // Drops anything heard while the windows were created and the choice was stored, so that only
  // the notification counts.
  heard.clear();
  notify_other_instances(own);
  // The test runs no message loop, so the message must have arrived by the time the call returned.
  // The sender is left out, and so is the window of the other class.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].window, peer);
  EXPECT_EQ(heard[0].device, "ZentPS2");
  DestroyWindow(own);
  DestroyWindow(peer);
  DestroyWindow(stranger);
  // Windows refuses to unregister a class while a window of it exists, so the windows are
  // destroyed first.
  UnregisterClassA("ZentPrinterTestFrame", instance);
  UnregisterClassA("ZentPrinterTestOther", instance);
}

// Contexts handed to fonts and printing come from these routines once installed.
TEST_F(PrinterWin, InstalledAsThePrinterContextSource) {
  if (!have_test_printers()) return;
  install_printer_contexts();
  FontSpec rescaled;
  FontSpec spec;
  void* dc = open_font_device(kPrinterFontCommand, &spec, nullptr, &rescaled);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(static_cast<HDC>(dc), TECHNOLOGY), DT_RASPRINTER);
  // Taken while the context is open, so closing it must bring the count to one less.
  int before = open_dc_count;
  close_font_device(kPrinterFontCommand, dc);
  EXPECT_EQ(open_dc_count, before - 1);
  // TearDown does not undo the installation, so the test puts back an empty source itself.
  set_printer_context_source(PrinterContextSource{});
}

}  // namespace
}  // namespace zent
