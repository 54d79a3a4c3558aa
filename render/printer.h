// Printer choice and printer device contexts: the stored device and driver settings, and the
// decisions of opening a printer DC or IC, over a small interface to the system.
//
// The chosen printer is the settings key `device` ("name,driver,port", empty for the Windows
// default printer, which is then WIN.INI's `device` of section `windows`); WIN.INI's
// `PrinterPorts` says which driver and port the printer has now. The driver settings are
// the key `DevMode`: "name,count,hexdigits", the DEVMODE block as count hex digits.
// Everything here is portable; render/printer_win.cpp gives the Windows calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zent {

// --- The device text -------------------------------------------------------------------------

struct PrinterDevice {
  std::string name;
  std::string driver;
  std::string port;
};

// Splits "name,driver,port" at its commas (blanks around each field dropped). False, with
// what was found filled in, when a field is missing or empty.
bool split_device_text(const char* text, PrinterDevice* device);
// "name,driver,port".
std::string join_device_text(const PrinterDevice& device);

// The first two comma-separated fields of a `PrinterPorts` value ("driver,port,...");
// either may come back empty when the value lacks it.
void split_printer_ports_value(const char* value, std::string* driver, std::string* port);

// --- The DEVMODE block -----------------------------------------------------------------------

// Offsets of the DEVMODE fields the program reads or writes (the block is little-endian).
constexpr std::size_t kDevModeNameSize = 32;  // dmDeviceName, NUL included
constexpr std::size_t kDevModeSizeOffset = 36;         // dmSize (16 bits)
constexpr std::size_t kDevModeDriverExtraOffset = 38;  // dmDriverExtra (16 bits)
constexpr std::size_t kDevModeFieldsOffset = 40;       // dmFields (32 bits)
constexpr std::size_t kDevModeMinimumSize = 44;        // up to and including dmFields
constexpr std::uint32_t kDevModeCopies = 0x0100;        // DM_COPIES
constexpr std::uint32_t kDevModePrintQuality = 0x0400;  // DM_PRINTQUALITY

// The settings buffer the `DevMode` text is read into; a longer text cannot be read back.
constexpr int kDevModeTextBuffer = 4096;

// dmSize + dmDriverExtra of a block, or 0 when the block is too short to hold them.
std::size_t devmode_used_size(const std::uint8_t* block, std::size_t size);

// Why a stored `DevMode` text was not taken (kDevModeOk when it was).
enum DevModeReadResult {
  kDevModeOk = 0,
  kDevModeMissing,         // no text, or the name, count or digits are missing
  kDevModeOtherDevice,     // stored for another device name
  kDevModeBadCount,        // the count is not a decimal number above 0
  kDevModeShortDigits,     // fewer digits than the count says (a text cut by the buffer)
  kDevModeBadDigits,       // a character that is no hex digit among the used digits
  kDevModeShortBlock,      // fewer bytes than the block's dmSize + dmDriverExtra
};

// Reads a `DevMode` text for `device_name` (compared without regard to case): count / 2
// bytes from the hex pairs (an odd last digit is ignored), with DM_COPIES and
// DM_PRINTQUALITY cleared in dmFields so that a stored block never forces a copy count or a
// print quality. `bytes` is filled only when the result is kDevModeOk.
DevModeReadResult decode_devmode_text(const char* text, const char* device_name,
                                      std::vector<std::uint8_t>* bytes);

// The `DevMode` text of a block: the name, the number of hex digits of dmSize +
// dmDriverExtra bytes (the whole block when it is shorter or says less than the public
// part), and those bytes as lower-case hex pairs. Empty when the text would not fit the
// settings buffer (the caller then removes the old key rather than keep a stale one).
std::string encode_devmode_text(const char* device_name, const std::uint8_t* block,
                                std::size_t size);

// Puts the device name into dmDeviceName, cut to 31 characters and NUL-terminated.
void set_devmode_device_name(std::vector<std::uint8_t>* block, const char* name);

// --- Settings and WIN.INI --------------------------------------------------------------------

// Where the printer choice is read and written; the defaults use the profile functions on
// the program's settings file (section `Settings`) and on WIN.INI. Tests replace them.
class PrinterProfile {
 public:
  virtual ~PrinterProfile() = default;
  // A key of section `Settings` of the settings file (empty when absent).
  virtual std::string setting(unsigned key_id, int buffer_size);
  // Writes a key of section `Settings`; null removes it. Nonzero on success.
  virtual int write_setting(unsigned key_id, const char* value);
  // WIN.INI's value of `key` in `section` (empty when absent).
  virtual std::string win_ini(const char* section, const char* key);
};

// The printer that printing uses: the `device` setting, or WIN.INI's `device` of `windows`
// when that is absent or empty. `is_default` tells which one it was.
std::string chosen_device_text(PrinterProfile& profile, bool* is_default);

// Looks the device up in WIN.INI `PrinterPorts`: false when it is not there; otherwise its
// current driver and port (either empty when the entry lacks it).
bool lookup_printer_ports(PrinterProfile& profile, const char* name, std::string* driver,
                          std::string* port);

// The text the set-up dialog starts from: a stored `device` whose name is in `PrinterPorts`
// with driver and port becomes that name with the current driver and port; otherwise the
// stored text stays. Without a stored `device` the WIN.INI device, marked as the default.
std::string setup_device_text(PrinterProfile& profile, bool* is_default);

// The set-up's result in the settings: `device` empty for the default printer, else
// "name,driver,port"; `DevMode` from the returned block (removed when its text would not
// fit). False when a key could not be written.
bool store_printer_choice(PrinterProfile& profile, const PrinterDevice& device,
                          bool is_default, const std::uint8_t* devmode, std::size_t devmode_size);

// Reads the stored `DevMode` for a device: the block, or an empty vector when none applies.
std::vector<std::uint8_t> read_devmode_bytes(PrinterProfile& profile, const char* device_name);

// --- Opening a printer context ---------------------------------------------------------------

// Outcome of opening the printer's driver side (a printer handle on Win32).
enum DriverLoadResult {
  kDriverLoaded = 1,
  kDriverOutOfMemory = 0,  // message 20044
  kDriverFailed = -1,      // no message
};

// The system calls that opening a printer context makes; the Windows side gives the real
// ones, tests a recording stand-in.
class PrinterSystem : public PrinterProfile {
 public:
  // Frees the driver side that is loaded (if any) and loads it for this device and driver.
  virtual DriverLoadResult load_driver(const char* device, const char* driver) = 0;
  // Frees the loaded driver side.
  virtual void free_driver() = 0;
  // CreateDC ('D') or CreateIC ('I') with the stored block merged into the driver's settings
  // when there is one; the context is saved (SaveDC). Null on failure.
  virtual void* create_context(char kind, const PrinterDevice& device,
                               const std::vector<std::uint8_t>* devmode) = 0;
};

// What the program keeps of the printer between contexts.
struct PrinterState {
  bool driver_loaded = false;
  std::string driver_name;  // of the loaded driver side, without ".DRV"
  std::string driver_device;  // the device it was loaded for
  bool ic_message_shown = false;  // message 20040 was shown and not since made good
};
extern PrinterState printer_state;

// Printer and window contexts made and not yet deleted.
extern int open_dc_count;

// The flag that asks for the missing-printer report: the frame's, once start-up installs it
// (the printer's own otherwise).
void set_printer_report_flag(std::uint16_t* flag);
std::uint16_t* printer_report_flag();
// Message 20054 "Default printer not found." when the flag is set; clears the flag.
void report_no_default_printer();

// Loads the driver side when the driver or device differs from the loaded one (or none is
// loaded), remembering it on success; message 20044 when memory ran out. False on failure.
bool load_printer_driver(PrinterSystem& system, const char* device, const char* driver);
// Frees the driver side and forgets it, so the next context loads it again (at exit).
void unload_printer_driver(PrinterSystem& system);

// Opens a printer DC ('D') or IC ('I') on the chosen printer: the stored block is used only
// when the printer's current driver and port equal the stored ones; a failed CreateDC/IC is
// tried once more after the driver side is loaded again. Without a context message 20039
// ('D') or 20040 ('I', once until an IC is made again). A context made counts in
// `open_dc_count`.
void* open_printer_context(PrinterSystem& system, char kind);

// Name of the loaded driver (without ".DRV"), empty when none.
const char* printer_driver_name();

// "<device> on <port>" of the chosen printer for the progress dialog, or "the printer."
// when the name or port is missing. True when the printer was named.
bool printer_display_name(char* buffer, std::size_t size);
bool printer_display_name(PrinterProfile& profile, char* buffer, std::size_t size);

}  // namespace zent
