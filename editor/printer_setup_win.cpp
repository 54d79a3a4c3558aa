// The Printer setup command: PrintDlg in set-up mode on the chosen printer, and what a new
// choice means to the settings, the other instances, the printer font and the layouts.
#include "editor/printer_setup_win.h"

#include <cderr.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/document/edition_hooks.h"
#include "core/settings/font_spec.h"
#include "editor/overview_win.h"
#include "render/fonts.h"
#include "render/printer.h"
#include "render/printer_win.h"

namespace zent {
namespace {

// Runs the system's print set-up dialog on the stored printer and carries a confirmed choice into
// the program. printer_setup_command packs the stored device names and driver settings into global
// memory blocks, calls the dialog through a replaceable runner, and on OK passes the blocks it
// left to store_dialog_choice. That unpacks them, writes the profile and then refreshes what
// depends on the printer. The PRINTDLGA structure holds both blocks throughout, and free_blocks
// releases them at the end.
BOOL plain_print_dialog(PRINTDLGA* print, DWORD) { return PrintDlgA(print); }

PrintDialogRunner print_dialog_runner = plain_print_dialog;

// A DEVNAMES block for the device text: the three names after the 8-byte header.
HGLOBAL make_devnames(const PrinterDevice& device, bool is_default) {
  const std::size_t header = sizeof(DEVNAMES);
  // The 3 is for the terminators. Names "A1", "drv" and "LPT1:" need 8 + 2 + 3 + 5 + 3 = 21 bytes,
  // and `put` places them at offsets 8, 11 and 15.
  std::size_t size = header + device.name.size() + device.driver.size() + device.port.size() + 3;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) return nullptr;
  auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
  if (!names) {
    GlobalFree(block);
    return nullptr;
  }
  char* base = reinterpret_cast<char*>(names);
  std::size_t at = header;
  auto put = [&](const std::string& s) {
    std::memcpy(base + at, s.c_str(), s.size() + 1);
    WORD offset = static_cast<WORD>(at);
    at += s.size() + 1;
    return offset;
  };
  names->wDeviceOffset = put(device.name);
  names->wDriverOffset = put(device.driver);
  names->wOutputOffset = put(device.port);
  names->wDefault = is_default ? DN_DEFAULTPRN : 0;
  GlobalUnlock(block);
  return block;
}

// The dialog's choice: false when its DEVNAMES cannot be read.
bool read_devnames(HGLOBAL block, PrinterDevice* device, bool* is_default) {
  if (!block) return false;
  SIZE_T size = GlobalSize(block);
  auto* names = static_cast<const DEVNAMES*>(GlobalLock(block));
  if (!names) return false;
  const char* base = reinterpret_cast<const char*>(names);
  // Each name must end inside the block.
  auto name_at = [&](WORD offset) -> std::string {
    // Offsets count from the start of the block, so one inside the header or past the end yields
    // an empty name.
    if (offset < sizeof(DEVNAMES) || offset >= size) return std::string();
    const char* s = base + offset;
    const void* end = std::memchr(s, 0, size - offset);
    return end ? std::string(s) : std::string();
  };
  device->name = name_at(names->wDeviceOffset);
  device->driver = name_at(names->wDriverOffset);
  device->port = name_at(names->wOutputOffset);
  *is_default = (names->wDefault & DN_DEFAULTPRN) != 0;
  GlobalUnlock(block);
  return !device->name.empty();
}

// Clearing the handles lets the command call this before a retry and again at the end without
// freeing a block twice.
void free_blocks(PRINTDLGA* print) {
  if (print->hDevMode) GlobalFree(print->hDevMode);
  if (print->hDevNames) GlobalFree(print->hDevNames);
  print->hDevMode = nullptr;
  print->hDevNames = nullptr;
}

void store_dialog_choice(HWND window, const PRINTDLGA& print) {
  PrinterDevice device;
  bool is_default = false;
  // Without a readable device name nothing is stored or refreshed, though the command still
  // returns 1.
  if (!read_devnames(print.hDevNames, &device, &is_default)) return;
  std::vector<std::uint8_t> devmode;
  // The driver settings are copied out because the caller frees the block; without one, the
  // profile gets a null pointer and size 0.
  if (print.hDevMode) {
    SIZE_T size = GlobalSize(print.hDevMode);
    if (const void* p = GlobalLock(print.hDevMode)) {
      devmode.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + size);
      GlobalUnlock(print.hDevMode);
    }
  }
  PrinterProfile profile;
  store_printer_choice(profile, device, is_default, devmode.empty() ? nullptr : devmode.data(),
                       devmode.size());
  notify_other_instances(window);
  *printer_report_flag() = 1;
  realize_font_spec(kPrinterFontCommand, &printer_font, kRealizeMatch, window);
  printer_layout_changed();
  notify_document_modified(1, 1);
}

}  // namespace

void set_print_dialog_runner(PrintDialogRunner runner) {
  print_dialog_runner = runner ? runner : plain_print_dialog;
}

int printer_setup_command(HWND window) {
  PRINTDLGA print = {};
  print.lStructSize = sizeof print;
  print.hwndOwner = window;
  print.Flags = PD_PRINTSETUP;
  PrinterProfile profile;
  bool is_default = false;
  std::string text = setup_device_text(profile, &is_default);
  if (!text.empty()) {
    PrinterDevice device;
    split_device_text(text.c_str(), &device);
    print.hDevNames = make_devnames(device, is_default);
    print.hDevMode = read_devmode_setting(device.name.c_str());
  }
  BOOL chosen = print_dialog_runner(&print, kPrinterSetupHelpContext);
  if (!chosen) {
    // A plain Cancel also returns FALSE but reports error 0, so it is not retried.
    DWORD error = CommDlgExtendedError();
    // The stored printer is gone or is no longer the default: the dialog starts afresh.
    if (error == PDERR_PRINTERNOTFOUND || error == PDERR_DEFAULTDIFFERENT) {
      // With both handles null, PrintDlg opens on the default printer instead of failing on the
      // same names again.
      free_blocks(&print);
      chosen = print_dialog_runner(&print, kPrinterSetupHelpContext);
    }
  }
  if (chosen) store_dialog_choice(window, print);
  // The dialog may have replaced the handles, so whatever the structure holds now is freed, after
  // the choice was copied.
  free_blocks(&print);
  return chosen ? 1 : 0;
}

}  // namespace zent
