// Printer choice and printer contexts: the device and DevMode texts, the printer's ports and
// the steps of opening a printer context, over the PrinterSystem interface.
#include "render/printer.h"

#include <cstring>

#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"

namespace zent {

// load_driver_now and forget_loaded_driver keep its three driver fields in step, and
// open_printer_context uses its message flag to avoid repeating a message.
PrinterState printer_state;
// Raised by one just before open_printer_context returns a context; a failed attempt leaves it
// unchanged.
int open_dc_count = 0;

namespace {

std::uint16_t own_report_flag = 1;
// Points at the caller's flag or at own_report_flag, not at null, so it is dereferenced without a
// test. A flag lent through set_printer_report_flag must outlive its use here.
std::uint16_t* report_flag = &own_report_flag;

// Works on the half-open range [begin, end) and drops spaces and tabs. A range of nothing but
// blanks gives an empty string, since the first loop then stops at end.
std::string trimmed(const char* begin, const char* end) {
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
  return std::string(begin, end);
}

// The comma-separated fields of a text, blanks around each dropped; at most `count`.
std::vector<std::string> comma_fields(const char* text, std::size_t count) {
  std::vector<std::string> fields;
  // Null gives no fields at all, while an empty text gives one empty field.
  if (!text) return fields;
  const char* p = text;
  // What follows the last wanted field is dropped: "A, B,C,D" with a count of 3 gives "A", "B" and
  // "C".
  while (fields.size() < count) {
    const char* comma = std::strchr(p, ',');
    const char* end = comma ? comma : p + std::strlen(p);
    fields.push_back(trimmed(p, end));
    if (!comma) break;
    p = comma + 1;
  }
  return fields;
}

// Returns -1 for anything but a hex digit, so the result must be tested before it is combined into
// a byte.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Low byte first whatever the host's byte order, and without needing an aligned address: 0x9C,
// 0x00 reads as 156.
std::uint16_t read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t read32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // would run into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void write32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The driver's name as the program keeps it: without a ".DRV" ending.
std::string driver_base_name(const std::string& driver) {
  // The length must exceed four, so a text that is just ".drv" is kept and not reduced to nothing.
  // "PSCRIPT.DRV" becomes "PSCRIPT", its case unchanged.
  if (driver.size() > 4 && same_text_nocase(driver.c_str() + driver.size() - 4, ".drv"))
    return driver.substr(0, driver.size() - 4);
  return driver;
}

PrinterProfile& default_profile() {
  static PrinterProfile profile;
  return profile;
}

}  // namespace

// --- The device text -------------------------------------------------------------------------

bool split_device_text(const char* text, PrinterDevice* device) {
  // The fields that were found are filled in even when the result is false: "Laser,PSCRIPT" sets
  // name and driver, leaves the port empty and returns false. setup_device_text and
  // printer_display_name rely on this and ignore the result.
  if (!device) return false;
  *device = PrinterDevice{};
  std::vector<std::string> fields = comma_fields(text, 3);
  if (fields.size() > 0) device->name = fields[0];
  if (fields.size() > 1) device->driver = fields[1];
  if (fields.size() > 2) device->port = fields[2];
  return !device->name.empty() && !device->driver.empty() && !device->port.empty();
}

// Nothing is quoted, so split_device_text gives back the same device only if no field holds a
// comma or outer blanks.
std::string join_device_text(const PrinterDevice& device) {
  return device.name + "," + device.driver + "," + device.port;
}

// Takes the first two fields and ignores the rest: "PSCRIPT,LPT1:,15,45" gives "PSCRIPT" and
// "LPT1:". A missing field comes out as an empty string.
void split_printer_ports_value(const char* value, std::string* driver, std::string* port) {
  std::vector<std::string> fields = comma_fields(value, 2);
  if (driver) *driver = fields.size() > 0 ? fields[0] : std::string();
  if (port) *port = fields.size() > 1 ? fields[1] : std::string();
}

// --- The DEVMODE block -----------------------------------------------------------------------

std::size_t devmode_used_size(const std::uint8_t* block, std::size_t size) {
  // Both 16-bit size fields must lie within the block before they are read; 0 means they do not.
  // The sum is the block's own claim and can exceed size, so callers compare the two.
  if (!block || size < kDevModeDriverExtraOffset + 2) return 0;
  return static_cast<std::size_t>(read16(block + kDevModeSizeOffset)) +
         read16(block + kDevModeDriverExtraOffset);
}

// Expects "device,count,digits", where count is the number of hex digits, two for each byte. The
// output vector is changed only on kDevModeOk.
DevModeReadResult decode_devmode_text(const char* text, const char* device_name,
                                      std::vector<std::uint8_t>* bytes) {
  if (!text || !*text || !device_name) return kDevModeMissing;
  const char* comma = std::strchr(text, ',');
  if (!comma) return kDevModeMissing;
  if (!same_text_nocase(trimmed(text, comma).c_str(), device_name)) return kDevModeOtherDevice;
  const char* count_text = comma + 1;
  const char* second = std::strchr(count_text, ',');
  if (!second) return kDevModeMissing;
  std::string count_field = trimmed(count_text, second);
  if (count_field.empty()) return kDevModeMissing;
  // No count beyond what the settings buffer could hold is believed.
  std::size_t count = 0;
  // Testing the limit after each digit also keeps a long run of digits from overflowing count.
  for (char c : count_field) {
    if (c < '0' || c > '9') return kDevModeBadCount;
    count = count * 10 + static_cast<std::size_t>(c - '0');
    if (count > static_cast<std::size_t>(kDevModeTextBuffer) * 2) return kDevModeShortDigits;
  }
  if (count == 0) return kDevModeBadCount;
  const char* digits = second + 1;
  std::size_t available = std::strlen(digits);
  if (available == 0) return kDevModeMissing;
  // Digits beyond the count are ignored, but fewer than it promises means the text was cut.
  if (available < count) return kDevModeShortDigits;
  // An odd count loses its last digit: 5 gives 2 bytes.
  std::size_t size = count / 2;
  std::vector<std::uint8_t> block(size);
  for (std::size_t i = 0; i < size; ++i) {
    int high = hex_value(digits[2 * i]);
    int low = hex_value(digits[2 * i + 1]);
    if (high < 0 || low < 0) return kDevModeBadDigits;
    // The high digit comes first: '9' and 'c' give 9 * 16 + 12 = 156.
    block[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  // The length is tested first, so the size field is not read from a block below the minimum. The
  // block must also hold all that its two size fields claim, driver data included.
  if (size < kDevModeMinimumSize || read16(block.data() + kDevModeSizeOffset) < kDevModeMinimumSize ||
      size < devmode_used_size(block.data(), size))
    return kDevModeShortBlock;
  std::uint8_t* fields = block.data() + kDevModeFieldsOffset;
  // Clears the two bits that mark copies and print quality as set; the values themselves stay in
  // the block, and the other bits are kept.
  write32(fields, read32(fields) & ~(kDevModeCopies | kDevModePrintQuality));
  if (bytes) *bytes = std::move(block);
  return kDevModeOk;
}

// The inverse of decode_devmode_text. An empty result means the block cannot be kept, which
// store_printer_choice turns into removing the stored one.
std::string encode_devmode_text(const char* device_name, const std::uint8_t* block,
                                std::size_t size) {
  if (!device_name || !*device_name || !block) return std::string();
  std::size_t used = devmode_used_size(block, size);
  // A block that does not say its own size, or says more than it holds, is no DEVMODE.
  if (size < kDevModeMinimumSize || used < kDevModeMinimumSize || used > size) return std::string();
  std::string out = device_name;
  out += ',';
  // The count is in digits, not bytes: 220 used bytes are written as 440. Bytes past the used size
  // are left out.
  out += std::to_string(used * 2);
  out += ',';
  static const char digits[] = "0123456789abcdef";
  out.reserve(out.size() + used * 2);
  for (std::size_t i = 0; i < used; ++i) {
    out += digits[block[i] >> 4];
    out += digits[block[i] & 15];
  }
  // Read back into the settings buffer, a longer text would come back cut.
  if (out.size() >= static_cast<std::size_t>(kDevModeTextBuffer)) return std::string();
  return out;
}

// An empty or too short block is left alone, so open_printer_context may call this without
// checking whether settings were read.
void set_devmode_device_name(std::vector<std::uint8_t>* block, const char* name) {
  if (!block || block->size() < kDevModeNameSize) return;
  std::memset(block->data(), 0, kDevModeNameSize);
  std::size_t n = name ? std::strlen(name) : 0;
  // A long name is cut one byte short of the field, so the zero fill above still ends it.
  if (n > kDevModeNameSize - 1) n = kDevModeNameSize - 1;
  if (n) std::memcpy(block->data(), name, n);
}

// --- Settings and WIN.INI --------------------------------------------------------------------

std::string PrinterProfile::setting(unsigned key_id, int buffer_size) {
  // The zero fill makes the result an empty string if the read stores nothing.
  std::vector<char> buffer(static_cast<std::size_t>(buffer_size > 1 ? buffer_size : 2), '\0');
  read_profile_string(IDS_SECTION_SETTINGS, key_id, "", buffer.data(),
                      static_cast<int>(buffer.size()), settings_file_name);
  return std::string(buffer.data());
}

int PrinterProfile::write_setting(unsigned key_id, const char* value) {
  return write_profile_string(IDS_SECTION_SETTINGS, key_id, value, settings_file_name);
}

std::string PrinterProfile::win_ini(const char* section, const char* key) {
  char buffer[512] = "";
  profile_get_string(section, key, "", buffer, sizeof buffer, nullptr);
  return std::string(buffer);
}

// The program's own setting wins; an empty one means "follow the Windows default", which is how
// store_printer_choice records that choice. is_default comes back true even if Windows names no
// printer either.
std::string chosen_device_text(PrinterProfile& profile, bool* is_default) {
  std::string device = profile.setting(IDS_KEY_DEVICE, 256);
  bool from_windows = device.empty();
  if (from_windows) device = profile.win_ini(text(IDS_SECTION_WINDOWS).c_str(),
                                             text(IDS_KEY_WIN_INI_DEVICE).c_str());
  if (is_default) *is_default = from_windows;
  return device;
}

// True means the printer has an entry, not that both parts are present: either may still be empty
// and callers must check. On false both outputs are empty.
bool lookup_printer_ports(PrinterProfile& profile, const char* name, std::string* driver,
                          std::string* port) {
  if (driver) driver->clear();
  if (port) port->clear();
  if (!name || !*name) return false;
  std::string value = profile.win_ini(text(IDS_SECTION_PRINTER_PORTS).c_str(), name);
  if (value.empty()) return false;
  split_printer_ports_value(value.c_str(), driver, port);
  return true;
}

std::string setup_device_text(PrinterProfile& profile, bool* is_default) {
  if (is_default) *is_default = false;
  std::string stored = profile.setting(IDS_KEY_DEVICE, 256);
  if (stored.empty()) {
    if (is_default) *is_default = true;
    return profile.win_ini(text(IDS_SECTION_WINDOWS).c_str(), text(IDS_KEY_WIN_INI_DEVICE).c_str());
  }
  PrinterDevice device;
  // Just the name is needed here, so an incomplete text is accepted; with an empty name the lookup
  // fails and the stored text is returned as it is.
  split_device_text(stored.c_str(), &device);
  std::string driver, port;
  // The current driver and port replace the stored ones only as a pair. Stored
  // "Laser,PSCRIPT,LPT1:" with the entry "PSCRIPT,LPT2:,15,45" gives "Laser,PSCRIPT,LPT2:".
  if (lookup_printer_ports(profile, device.name.c_str(), &driver, &port) && !driver.empty() &&
      !port.empty())
    return join_device_text(PrinterDevice{device.name, driver, port});
  return stored;
}

bool store_printer_choice(PrinterProfile& profile, const PrinterDevice& device,
                          bool is_default, const std::uint8_t* devmode, std::size_t devmode_size) {
  bool ok = profile.write_setting(IDS_KEY_DEVICE, is_default ? "" : join_device_text(device).c_str()) != 0;
  // The block is kept under the device's name even for the default printer. If the Windows default
  // later changes, decode_devmode_text sees another name and the block is not used.
  std::string settings = encode_devmode_text(device.name.c_str(), devmode, devmode_size);
  // A block that cannot be kept removes the old one, which belongs to the former choice.
  ok = profile.write_setting(IDS_KEY_DEVMODE, settings.empty() ? nullptr : settings.c_str()) != 0 && ok;
  return ok;
}

// Every reason for refusing the stored text comes back as an empty vector, which
// open_printer_context treats as having no settings.
std::vector<std::uint8_t> read_devmode_bytes(PrinterProfile& profile, const char* device_name) {
  std::vector<std::uint8_t> bytes;
  std::string stored = profile.setting(IDS_KEY_DEVMODE, kDevModeTextBuffer);
  if (decode_devmode_text(stored.c_str(), device_name, &bytes) != kDevModeOk) bytes.clear();
  return bytes;
}

// --- Opening a printer context ---------------------------------------------------------------

void set_printer_report_flag(std::uint16_t* flag) { report_flag = flag ? flag : &own_report_flag; }
std::uint16_t* printer_report_flag() { return report_flag; }

void report_no_default_printer() {
  // After one message the flag stays 0 and further calls are silent until its owner sets it again.
  if (*report_flag) message_box(IDS_MSG_NO_DEFAULT_PRINTER, BOX_OK, 0);
  *report_flag = 0;
}

namespace {

void forget_loaded_driver() {
  printer_state.driver_loaded = false;
  printer_state.driver_name.clear();
  printer_state.driver_device.clear();
}

bool load_driver_now(PrinterSystem& system, const char* device, const char* driver) {
  // The record is cleared before the attempt, so a failed load does not leave the former driver
  // marked as loaded.
  forget_loaded_driver();
  DriverLoadResult result = system.load_driver(device, driver);
  // Lack of memory is the one failure reported here; others are left to the caller through the
  // false result.
  if (result == kDriverOutOfMemory) message_box(IDS_MSG_PRINTER_OUT_OF_MEMORY, BOX_OK, 0);
  if (result != kDriverLoaded) return false;
  printer_state.driver_loaded = true;
  printer_state.driver_name = driver_base_name(driver);
  printer_state.driver_device = device;
  return true;
}

}  // namespace

bool load_printer_driver(PrinterSystem& system, const char* device, const char* driver) {
  // Without a driver name nothing is loaded; the result just tells whether some driver is loaded,
  // for whatever device.
  if (!driver || !*driver) return printer_state.driver_loaded;
  // The driver's settings functions work on one printer: another device needs its own.
  if (printer_state.driver_loaded && printer_state.driver_name == driver_base_name(driver) &&
      printer_state.driver_device == (device ? device : ""))
    return true;
  // A null device becomes "", because load_driver_now assigns it to a std::string, which must not
  // be given null.
  return load_driver_now(system, device ? device : "", driver);
}

// Clearing the record makes the next load_printer_driver call load again, even for the same driver
// and device.
void unload_printer_driver(PrinterSystem& system) {
  system.free_driver();
  forget_loaded_driver();
}

void* open_printer_context(PrinterSystem& system, char kind) {
  std::string text_value = chosen_device_text(system, nullptr);
  if (text_value.empty()) {
    report_no_default_printer();
    return nullptr;
  }
  void* context = nullptr;
  PrinterDevice stored;
  // A text lacking name, driver or port skips this block and ends in the failure message below,
  // with no context tried.
  if (split_device_text(text_value.c_str(), &stored)) {
    std::string driver, port;
    if (!lookup_printer_ports(system, stored.name.c_str(), &driver, &port)) {
      report_no_default_printer();
      return nullptr;
    }
    // The current entry takes precedence; a part it leaves empty falls back to the stored one.
    PrinterDevice current{stored.name, driver.empty() ? stored.driver : driver,
                          port.empty() ? stored.port : port};
    // The result is not checked: a context is attempted even if the driver did not load.
    load_printer_driver(system, current.name.c_str(), current.driver.c_str());
    // Settings made for another driver or port would not fit this one.
    std::vector<std::uint8_t> devmode;
    // A printer moved from LPT1: to LPT2: since the choice was stored is opened without the stored
    // settings.
    if (current.driver == stored.driver && current.port == stored.port) {
      devmode = read_devmode_bytes(system, current.name.c_str());
      set_devmode_device_name(&devmode, current.name.c_str());
    }
    const std::vector<std::uint8_t>* block = devmode.empty() ? nullptr : &devmode;
    context = system.create_context(kind, current, block);
    if (!context) {
      // Calls load_driver_now directly, since load_printer_driver would return at once for a
      // driver already recorded as loaded. The second attempt uses the same device and settings.
      load_driver_now(system, current.name.c_str(), current.driver.c_str());
      context = system.create_context(kind, current, block);
    }
  }
  if (!context) {
    // For kind 'I' the message appears once and then stays off until such a context opens again;
    // for other kinds each failure is reported.
    if (kind == 'I') {
      if (!printer_state.ic_message_shown) message_box(IDS_MSG_NO_PRINTER_INFORMATION, BOX_OK, 0);
      printer_state.ic_message_shown = true;
    } else {
      message_box(IDS_MSG_UNABLE_TO_PRINT, BOX_OK, 0);
    }
    return nullptr;
  }
  if (kind == 'I') printer_state.ic_message_shown = false;
  ++open_dc_count;
  return context;
}

// Not null, but the pointer refers to printer_state's own string, so the next driver load or
// unload may invalidate it.
const char* printer_driver_name() {
  return printer_state.driver_loaded ? printer_state.driver_name.c_str() : "";
}

// Fills the buffer in both cases: false means the general wording was used because name or port is
// missing. The port is the one in the chosen text, not looked up again.
bool printer_display_name(PrinterProfile& profile, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return false;
  PrinterDevice device;
  split_device_text(chosen_device_text(profile, nullptr).c_str(), &device);
  bool named = !device.name.empty() && !device.port.empty();
  std::string shown = named ? device.name + text(IDS_PRINTER_ON_PORT) + device.port
                            : text(IDS_THE_PRINTER);
  copy_bounded(buffer, shown.c_str(), size);
  return named;
}

bool printer_display_name(char* buffer, std::size_t size) {
  return printer_display_name(default_profile(), buffer, size);
}

}  // namespace zent
