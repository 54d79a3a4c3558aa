// Printer device contexts on Windows: the printer opened by name, the stored driver settings
// merged by the driver before CreateDC/CreateIC, and WM_DEVMODECHANGE to other instances.
#include "render/printer_win.h"

#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/fonts.h"

namespace zent {
namespace {

HANDLE printer_handle = nullptr;

constexpr UINT kNotifyTimeoutMs = 2000;

// The driver merges the stored block into its own current settings, so that a block from an
// older driver version or with changed private bytes still gives valid settings.
std::vector<std::uint8_t> merged_devmode(HWND window, const char* device,
                                         const std::vector<std::uint8_t>& stored) {
  if (!printer_handle) return stored;
  std::string name = device;
  LONG size = DocumentPropertiesA(window, printer_handle, &name[0], nullptr, nullptr, 0);
  if (size <= 0) return stored;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
  std::vector<std::uint8_t> in = stored;
  LONG r = DocumentPropertiesA(window, printer_handle, &name[0], reinterpret_cast<DEVMODEA*>(out.data()),
                               reinterpret_cast<DEVMODEA*>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER);
  return r == IDOK ? out : stored;
}

class WindowsPrinterSystem : public PrinterSystem {
 public:
  explicit WindowsPrinterSystem(HWND window) : window_(window) {}

  DriverLoadResult load_driver(const char* device, const char* /*driver*/) override {
    free_driver();
    HANDLE handle = nullptr;
    if (OpenPrinterA(const_cast<char*>(device), &handle, nullptr) && handle) {
      printer_handle = handle;
      return kDriverLoaded;
    }
    DWORD error = GetLastError();
    return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ? kDriverOutOfMemory
                                                                          : kDriverFailed;
  }

  void free_driver() override {
    if (printer_handle) ClosePrinter(printer_handle);
    printer_handle = nullptr;
  }

  void* create_context(char kind, const PrinterDevice& device,
                       const std::vector<std::uint8_t>* devmode) override {
    std::vector<std::uint8_t> settings;
    if (devmode) settings = merged_devmode(window_, device.name.c_str(), *devmode);
    const DEVMODEA* dm = settings.empty() ? nullptr : reinterpret_cast<const DEVMODEA*>(settings.data());
    HDC dc = kind == 'D'
                 ? CreateDCA(device.driver.c_str(), device.name.c_str(), device.port.c_str(), dm)
                 : CreateICA(device.driver.c_str(), device.name.c_str(), device.port.c_str(), dm);
    if (dc) SaveDC(dc);
    return dc;
  }

 private:
  HWND window_;
};

void* source_dc(void* window) { return create_printer_dc(static_cast<HWND>(window)); }
void* source_ic(void* window) { return create_printer_ic(static_cast<HWND>(window)); }
void source_release(void* dc) { release_printer_dc(static_cast<HDC>(dc)); }

}  // namespace

HDC open_printer_dc(HWND window, char kind) {
  WindowsPrinterSystem system(window);
  return static_cast<HDC>(open_printer_context(system, kind));
}

HDC create_printer_dc(HWND window) { return open_printer_dc(window, 'D'); }
HDC create_printer_ic(HWND window) { return open_printer_dc(window, 'I'); }

void release_printer_dc(HDC dc) {
  if (!dc) return;
  RestoreDC(dc, -1);
  if (DeleteDC(dc)) --open_dc_count;
}

void free_printer_driver() {
  WindowsPrinterSystem system(nullptr);
  unload_printer_driver(system);
}

HGLOBAL read_devmode_setting(const char* device_name) {
  PrinterProfile profile;
  std::vector<std::uint8_t> bytes = read_devmode_bytes(profile, device_name);
  if (bytes.empty()) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return nullptr;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

namespace {

// The device name sent with the notice; it must outlive the enumeration.
std::string notified_device;

}  // namespace

void notify_other_instances(HWND window) {
  PrinterProfile profile;
  PrinterDevice device;
  split_device_text(chosen_device_text(profile, nullptr).c_str(), &device);
  notified_device = device.name;
  EnumWindows(INFORMOTHERSCALLBACK, reinterpret_cast<LPARAM>(window));
}

void install_printer_contexts() {
  PrinterContextSource source;
  source.create_printer_dc = source_dc;
  source.create_printer_ic = source_ic;
  source.release_printer_dc = source_release;
  set_printer_context_source(source);
}

}  // namespace zent

// Another frame of the program's class gets WM_DEVMODECHANGE. The notice carries a string,
// which the system carries to another process only for a sent message; the time-out keeps a
// hung instance from stopping this one.
extern "C" BOOL CALLBACK INFORMOTHERSCALLBACK(HWND window, LPARAM own_frame) {
  HWND own = reinterpret_cast<HWND>(own_frame);
  if (window == own || !own) return TRUE;
  char own_class[64] = "";
  char other_class[64] = "";
  if (!GetClassNameA(own, own_class, sizeof own_class)) return TRUE;
  if (!GetClassNameA(window, other_class, sizeof other_class)) return TRUE;
  if (std::strcmp(own_class, other_class) != 0) return TRUE;
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(window, WM_DEVMODECHANGE, 0,
                      reinterpret_cast<LPARAM>(zent::notified_device.c_str()),
                      SMTO_NORMAL | SMTO_ABORTIFHUNG, zent::kNotifyTimeoutMs, &answer);
  return TRUE;
}
