// Printer choice and contexts: the DevMode text read and written, the device and ports
// lookups, and the steps of opening a printer context over a recording system.
#include "render/printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"

namespace zent {
namespace {

// --- Blocks ----------------------------------------------------------------------------------

void put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
  // Low byte first, as in a DEVMODE on Windows: 156 is stored as 9C 00. The block must reach at
  // least to at + 1.
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  // Also low byte first, so 0x0501 becomes 01 05 00 00.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The bytes are promoted to int before shifting. The top byte is made unsigned first, because a
  // value of 0x80 or more shifted by 24 would not fit a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// A DEVMODE as a driver returns it: public part `size`, `extra` private bytes, then `slack`
// bytes of a larger global block that belong to neither.
std::vector<std::uint8_t> devmode_block(const char* name, unsigned size, unsigned extra,
                                        unsigned slack = 0, std::uint32_t fields = 0x0501) {
  std::vector<std::uint8_t> b(size + extra + slack);
  // Fills the block with a pattern in which neighbouring bytes differ, so a shifted or lost byte
  // shows up in a comparison. Byte 100, for example, is 703 modulo 256, which is 191. The name,
  // sizes and fields are written over it afterwards, so this has to come first.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  // Clearing the whole name field ends the name with a NUL and leaves no pattern behind it. The
  // name passed in must be shorter than the field.
  std::memset(b.data(), 0, kDevModeNameSize);
  std::memcpy(b.data(), name, std::strlen(name));
  put16(b, kDevModeSizeOffset, size);
  put16(b, kDevModeDriverExtraOffset, extra);
  put32(b, kDevModeFieldsOffset, fields);
  // Slack gets one fixed value, so bytes taken from beyond the DEVMODE are easy to recognise in a
  // failure.
  for (std::size_t i = size + extra; i < b.size(); ++i) b[i] = 0xEE;
  return b;
}

// Writes two digits for each of the first `n` bytes, so `n` must not exceed the block. `pair` has
// room for the two digits and the NUL.
std::string hex_of(const std::vector<std::uint8_t>& b, std::size_t n, bool upper = false) {
  std::string s;
  char pair[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(pair, sizeof pair, upper ? "%02X" : "%02x", b[i]);
    s += pair;
  }
  return s;
}

std::string devmode_text(const char* name, const std::vector<std::uint8_t>& b, std::size_t n) {
  // The number in the text counts digits, not bytes: 176 bytes give 352.
  return std::string(name) + "," + std::to_string(2 * n) + "," + hex_of(b, n);
}

// --- The DevMode text ------------------------------------------------------------------------

TEST(DevModeText, WrittenAsTheUsedBytesAndReadBackWithForcedFieldsCleared) {
  // The global block is larger than the DEVMODE: only dmSize + dmDriverExtra are kept.
  std::vector<std::uint8_t> block = devmode_block("ZentPS2", 156, 20, 12);
  // The block has 156 + 20 + 12 = 188 bytes, of which 176 belong to the DEVMODE, hence 352 digits.
  std::string text = encode_devmode_text("ZentPS2", block.data(), block.size());
  ASSERT_EQ(text.rfind("ZentPS2,352,", 0), 0u) << text;
  EXPECT_EQ(text.size(), std::strlen("ZentPS2,352,") + 352);
  // The search covers the name too, which works because ZentPS2 has no capital from A to F.
  EXPECT_EQ(text.find_first_of("ABCDEF"), std::string::npos) << "hex digits are lower case";

  std::vector<std::uint8_t> back;
  // The name is asked for in lower case, so the comparison with the stored name has to ignore
  // case.
  ASSERT_EQ(decode_devmode_text(text.c_str(), "zentps2", &back), kDevModeOk);
  ASSERT_EQ(back.size(), 176u);
  // Copies and print quality are never forced by a stored block; orientation stays.
  EXPECT_EQ(get32(back, kDevModeFieldsOffset), 0x0001u);
  // Puts the cleared bits back so that all 176 bytes can be compared in one go. The comparison
  // ends with `back` and so leaves out the slack of the original.
  put32(back, kDevModeFieldsOffset, 0x0501);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), block.begin()));
}

// `bytes` is the expected block size and is looked at only when the result is kDevModeOk. In the
// other rows it is just 0.
struct DecodeCase {
  const char* label;
  std::string text;
  const char* name;
  DevModeReadResult result;
  std::size_t bytes;
};

TEST(DevModeText, ReadOnlyWhenWholeAndForTheDevice) {
  std::vector<std::uint8_t> b = devmode_block("ZentPS", 156, 4);
  const std::string full = hex_of(b, 160);
  const std::string upper = hex_of(b, 160, true);
  std::string bad_digit = full;
  // Digit 101 is the second digit of byte 50, so the error lies well inside the block, after many
  // good digits.
  bad_digit[101] = 'g';
  std::vector<std::uint8_t> short_extra = devmode_block("ZentPS", 156, 40);  // says 196 bytes
  // The base block has 156 + 4 = 160 bytes, so 320 digits. A count of 321 is halved to 160 whole
  // bytes, and digits beyond the count are ignored. A count larger than the digits present is
  // refused, and so is a block smaller than its own sizes: 160 bytes that claim 156 + 40 = 196.
  // With 40 digits there are only 20 bytes, less than the public part.
  const DecodeCase cases[] = {
      {"exact", "ZentPS,320," + full, "ZentPS", kDevModeOk, 160},
      {"upper-case digits", "ZentPS,320," + upper, "ZentPS", kDevModeOk, 160},
      {"name in other case", "ZENTPS,320," + full, "zentps", kDevModeOk, 160},
      {"odd count ignores its last digit", "ZentPS,321," + full + "7", "ZentPS", kDevModeOk, 160},
      {"more digits than counted", "ZentPS,320," + full + "00ff", "ZentPS", kDevModeOk, 160},
      {"another device", "ZentPS2,320," + full, "ZentPS", kDevModeOtherDevice, 0},
      {"fewer digits than counted (cut text)", "ZentPS,320," + full.substr(0, 300), "ZentPS",
       kDevModeShortDigits, 0},
      {"a digit that is no hex digit", "ZentPS,320," + bad_digit, "ZentPS", kDevModeBadDigits, 0},
      {"count 0", "ZentPS,0," + full, "ZentPS", kDevModeBadCount, 0},
      {"count not a number", "ZentPS,3x0," + full, "ZentPS", kDevModeBadCount, 0},
      {"count far beyond any buffer", "ZentPS,99999999999999999999," + full, "ZentPS",
       kDevModeShortDigits, 0},
      {"no count", "ZentPS", "ZentPS", kDevModeMissing, 0},
      {"no digits", "ZentPS,320,", "ZentPS", kDevModeMissing, 0},
      {"empty", "", "ZentPS", kDevModeMissing, 0},
      {"public part and driver bytes", "ZentPS,392," + hex_of(short_extra, 196), "ZentPS", kDevModeOk,
       196},
      {"block shorter than its sizes say", "ZentPS,320," + hex_of(short_extra, 160), "ZentPS",
       kDevModeShortBlock, 0},
      {"too short for the public part", "ZentPS,40," + full.substr(0, 40), "ZentPS",
       kDevModeShortBlock, 0},
  };
  for (const DecodeCase& c : cases) {
    // Starts with three bytes of its own, so the test can tell an untouched vector from one that
    // was emptied on failure.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    DevModeReadResult r = decode_devmode_text(c.text.c_str(), c.name, &bytes);
    EXPECT_EQ(r, c.result) << c.label;
    // The gtest macros are written so that an `else` after them still belongs to the outer `if`,
    // which is why no braces are needed here.
    if (c.result == kDevModeOk) EXPECT_EQ(bytes.size(), c.bytes) << c.label;
    else EXPECT_EQ(bytes.size(), 3u) << c.label << ": left alone when not taken";
  }
}

TEST(DevModeText, NotWrittenWhenItCouldNotBeReadBack) {
  // "P,4088," + 4088 digits is 4095 characters: it fits the settings buffer with its NUL.
  std::vector<std::uint8_t> fits = devmode_block("P", 156, 2044 - 156);
  EXPECT_EQ(encode_devmode_text("P", fits.data(), fits.size()).size(), 4095u);
  std::vector<std::uint8_t> back;
  // Reading the longest text back shows that the limit is on the right side: what is written at
  // 4095 characters can also be read.
  EXPECT_EQ(decode_devmode_text(encode_devmode_text("P", fits.data(), fits.size()).c_str(), "P", &back),
            kDevModeOk);
  // One character more would come back cut.
  EXPECT_EQ(encode_devmode_text("PQ", fits.data(), fits.size()), "");
  // A block that says more than it holds, or no size at all, is not written either.
  std::vector<std::uint8_t> lying = devmode_block("P", 156, 10);
  // The sizes in the block add up to 166 bytes, but only 160 are left after the cut.
  lying.resize(160);
  EXPECT_EQ(encode_devmode_text("P", lying.data(), lying.size()), "");
  // Thirty bytes end inside the name field, before the place where the size would be.
  std::vector<std::uint8_t> tiny(30, 0);
  EXPECT_EQ(encode_devmode_text("P", tiny.data(), tiny.size()), "");
}

TEST(DevModeText, DeviceNameCutToTheField) {
  std::vector<std::uint8_t> b = devmode_block("Old", 156, 0);
  const std::string long_name(40, 'N');
  set_devmode_device_name(&b, long_name.c_str());
  // 31 characters and a NUL at index 31 fill the field, so 9 of the 40 are dropped.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), std::string(31, 'N'));
  EXPECT_EQ(b[31], 0);
  // 156 fits in one byte, so checking the low byte is enough to see that a long name did not run
  // over into the size.
  EXPECT_EQ(b[kDevModeSizeOffset], 156) << "the fields after the name stay";
  set_devmode_device_name(&b, "ZentPS");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "ZentPS");
  // Index 20 held an N from the long name. A copy that stopped after the NUL of ZentPS would have
  // left it there.
  EXPECT_EQ(b[20], 0) << "the rest of the old name is cleared";
}

// --- Device texts ----------------------------------------------------------------------------

TEST(DeviceText, SplitIntoNameDriverAndPort) {
  // `whole` is true only for rows where name, driver and port are all present. The parts that were
  // found are filled in even when it is false. Blanks around a part are dropped, while the one
  // inside "Office printer" stays.
  struct Case {
    const char* text;
    bool whole;
    const char* name;
    const char* driver;
    const char* port;
  } cases[] = {
      {"ZentPS,wineps.drv,CUPS:ZentPS", true, "ZentPS", "wineps.drv", "CUPS:ZentPS"},
      {" Office printer , HPPCL , LPT1: ", true, "Office printer", "HPPCL", "LPT1:"},
      {"ZentPS,wineps.drv", false, "ZentPS", "wineps.drv", ""},
      {"ZentPS,,LPT1:", false, "ZentPS", "", "LPT1:"},
      {"ZentPS", false, "ZentPS", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    PrinterDevice d;
    EXPECT_EQ(split_device_text(c.text, &d), c.whole) << c.text;
    EXPECT_EQ(d.name, c.name) << c.text;
    EXPECT_EQ(d.driver, c.driver) << c.text;
    EXPECT_EQ(d.port, c.port) << c.text;
  }
  std::string driver, port;
  split_printer_ports_value("wineps.drv,CUPS:ZentPS,15,45", &driver, &port);
  EXPECT_EQ(driver + "|" + port, "wineps.drv|CUPS:ZentPS");
  // The same two strings are used again on purpose: a value without a port has to empty `port`,
  // not leave the one from the call before.
  split_printer_ports_value("wineps.drv", &driver, &port);
  EXPECT_EQ(driver + "|" + port, "wineps.drv|");
}

// --- A recording system ----------------------------------------------------------------------

class FakePrinterSystem : public PrinterSystem {
 public:
  // A key that is absent and a key with an empty value are different states here, and tests tell
  // them apart with count().
  std::map<unsigned, std::string> settings;
  std::map<std::string, std::string> windows;       // WIN.INI [windows]
  std::map<std::string, std::string> printer_ports;  // WIN.INI [PrinterPorts]
  // Loads, frees, creates and setting writes share one list, so tests can check their order across
  // kinds. Reads are not recorded.
  std::vector<std::string> calls;
  DriverLoadResult load_result = kDriverLoaded;
  int create_failures = 0;  // this many create_context calls fail first
  // Keeps the block of the latest create call that had one. A later call without a block leaves it
  // in place, so last_had_devmode has to be checked first.
  std::vector<std::uint8_t> last_devmode;
  bool last_had_devmode = false;
  int handle = 0x100;

  std::string setting(unsigned key_id, int size) override {
    auto it = settings.find(key_id);
    if (it == settings.end()) return std::string();
    // Cuts the value as a buffer of `size` characters would, with one kept for the NUL. `size`
    // must be at least 1. A missing key reads as an empty string.
    return it->second.substr(0, static_cast<std::size_t>(size - 1));
  }
  int write_setting(unsigned key_id, const char* value) override {
    // Only the first 40 characters of a value go into the record, which keeps long DevMode texts
    // out of failure output. The full value is still stored.
    calls.push_back("write " + std::to_string(key_id) + (value ? "=" + std::string(value).substr(0, 40) : " removed"));
    // A null value removes the key, while an empty string is stored as a value.
    if (value) settings[key_id] = value;
    else settings.erase(key_id);
    return 1;
  }
  std::string win_ini(const char* section, const char* key) override {
    // Any section other than "windows" is looked up in the PrinterPorts map. Keys are compared
    // without regard to case, and an unknown key gives an empty string.
    auto& m = std::string(section) == "windows" ? windows : printer_ports;
    for (auto& [k, v] : m)
      if (same_key(k, key)) return v;
    return std::string();
  }
  DriverLoadResult load_driver(const char* device, const char* driver) override {
    calls.push_back(std::string("load ") + device + " " + driver);
    return load_result;
  }
  void free_driver() override { calls.push_back("free"); }
  void* create_context(char kind, const PrinterDevice& d,
                       const std::vector<std::uint8_t>* devmode) override {
    // The call is recorded before it is decided whether it fails, so failed attempts show up in
    // the list as well.
    calls.push_back(std::string("create ") + kind + " " + join_device_text(d) + (devmode ? " +devmode" : ""));
    last_had_devmode = devmode != nullptr;
    if (devmode) last_devmode = *devmode;
    if (create_failures > 0) {
      --create_failures;
      return nullptr;
    }
    // The handle is only a number in pointer form and points to nothing. Counting up from 0x100
    // makes each one non-null and different from the last.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle++));
  }

  std::vector<std::string> calls_starting(const char* prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

 private:
  static bool same_key(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
};

class RecordingBoxes : public FramelessMessageBoxHost {
 public:
  std::vector<std::string> texts;
  // Records the text and answers OK at once, so a test never waits for a user.
  int show_box(const char* text, const char*, std::uint16_t) override {
    texts.push_back(text);
    return BUTTON_OK;
  }
};

// Each case starts from a program that has loaded no driver and shown no message, with the
// missing-printer report asked for.
class PrinterContexts : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_queue_ = startup_queue_active;
    startup_queue_active = 0;
    set_message_box_host(&boxes_);
    // The code under test works on this flag through the pointer: it clears it once a missing
    // printer has been reported, and a test sets it to 1 to ask for the report again.
    set_printer_report_flag(&report_flag_);
    saved_count_ = open_dc_count;
    reset();
  }
  // Also called before each row of the table test, so that a loaded driver, a used-up report or a
  // stored setting from one row cannot affect the next. No settings are stored at first, which
  // means the Windows default, ZentPS, applies.
  void reset() {
    printer_state = PrinterState{};
    open_dc_count = 0;
    report_flag_ = 1;
    boxes_.texts.clear();
    sys_ = FakePrinterSystem{};
    sys_.windows["device"] = "ZentPS,wineps.drv,CUPS:ZentPS";
    sys_.printer_ports["ZentPS"] = "wineps.drv,CUPS:ZentPS,15,45";
    sys_.printer_ports["ZentPS2"] = "wineps.drv,CUPS:ZentPS2,15,45";
  }
  void TearDown() override {
    // The host and the report flag are members of this fixture, so both are withdrawn before it is
    // destroyed. Otherwise globals would point to dead objects.
    set_message_box_host(nullptr);
    startup_queue_active = saved_queue_;
    printer_state = PrinterState{};
    set_printer_report_flag(nullptr);
    open_dc_count = saved_count_;
  }
  void store_devmode(const char* name, const char* inner_name = nullptr) {
    // `name` goes in front of the text and decides whose settings these are. `inner_name` can give
    // the block itself a different name. The block has 156 + 8 = 164 bytes, so the text counts 328
    // digits.
    std::vector<std::uint8_t> b = devmode_block(inner_name ? inner_name : name, 156, 8);
    sys_.settings[IDS_KEY_DEVMODE] = devmode_text(name, b, b.size());
  }

  FakePrinterSystem sys_;
  RecordingBoxes boxes_;
  std::uint16_t report_flag_ = 1;
  std::uint16_t saved_queue_ = 0;
  int saved_count_ = 0;
};

// `made` and `created` go together: a null `created` means that no create call may be made at all,
// not merely that it fails.
struct OpenCase {
  const char* label;
  const char* device_setting;        // null: no key
  const char* ports_zentps2;         // null: ZentPS2 not in PrinterPorts
  const char* devmode_for;           // null: no DevMode stored
  char kind;
  bool made;
  const char* created;               // the last create call expected
  std::vector<std::string> messages;
};

TEST_F(PrinterContexts, WhichDriverPortAndSettingsAreUsed) {
  const std::string no_printer = text(IDS_MSG_NO_DEFAULT_PRINTER);
  const std::string no_print = text(IDS_MSG_UNABLE_TO_PRINT);
  const std::string no_info = text(IDS_MSG_NO_PRINTER_INFORMATION);
  // The driver and port in PrinterPorts win over those in the stored device text. The stored
  // DevMode is passed on only if it is named for the chosen device and the stored driver and port
  // equal the present ones, letter case included: WINEPS.DRV against wineps.drv already falls back
  // to driver defaults. An entry without a port counts as no change. A device text without a port
  // ends before any create, with a message that depends on the kind.
  const OpenCase cases[] = {
      {"stored printer as Windows has it", "ZentPS2,wineps.drv,CUPS:ZentPS2",
       "wineps.drv,CUPS:ZentPS2,15,45", "ZentPS2", 'D', true,
       "create D ZentPS2,wineps.drv,CUPS:ZentPS2 +devmode", {}},
      {"port changed: new port, driver defaults", "ZentPS2,wineps.drv,LPT1:",
       "wineps.drv,CUPS:ZentPS2,15,45", "ZentPS2", 'D', true,
       "create D ZentPS2,wineps.drv,CUPS:ZentPS2", {}},
      {"driver changed: driver defaults", "ZentPS2,oldps.drv,CUPS:ZentPS2",
       "wineps.drv,CUPS:ZentPS2", "ZentPS2", 'I', true, "create I ZentPS2,wineps.drv,CUPS:ZentPS2", {}},
      {"driver and port compare by case", "ZentPS2,WINEPS.DRV,CUPS:ZentPS2",
       "wineps.drv,CUPS:ZentPS2", "ZentPS2", 'I', true, "create I ZentPS2,wineps.drv,CUPS:ZentPS2", {}},
      {"stored settings of another device", "ZentPS2,wineps.drv,CUPS:ZentPS2",
       "wineps.drv,CUPS:ZentPS2", "ZentPS", 'D', true, "create D ZentPS2,wineps.drv,CUPS:ZentPS2", {}},
      {"ports entry without port keeps the stored one", "ZentPS2,wineps.drv,CUPS:ZentPS2",
       "wineps.drv", "ZentPS2", 'D', true, "create D ZentPS2,wineps.drv,CUPS:ZentPS2 +devmode", {}},
      {"empty device: the Windows default", "", "wineps.drv,CUPS:ZentPS2", "ZentPS", 'I', true,
       "create I ZentPS,wineps.drv,CUPS:ZentPS +devmode", {}},
      {"no device key: the Windows default", nullptr, "wineps.drv,CUPS:ZentPS2", nullptr, 'D', true,
       "create D ZentPS,wineps.drv,CUPS:ZentPS", {}},
      {"printer gone from PrinterPorts", "ZentPS2,wineps.drv,CUPS:ZentPS2", nullptr, "ZentPS2", 'D',
       false, nullptr, {no_printer}},
      {"device text without port: DC", "ZentPS2,wineps.drv", "wineps.drv,CUPS:ZentPS2", nullptr, 'D',
       false, nullptr, {no_print}},
      {"device text without port: IC", "ZentPS2", "wineps.drv,CUPS:ZentPS2", nullptr, 'I', false,
       nullptr, {no_info}},
  };
  for (const OpenCase& c : cases) {
    reset();
    if (c.device_setting) sys_.settings[IDS_KEY_DEVICE] = c.device_setting;
    // reset() has already entered ZentPS2, so a row without it has to take the entry out again.
    if (c.ports_zentps2) sys_.printer_ports["ZentPS2"] = c.ports_zentps2;
    else sys_.printer_ports.erase("ZentPS2");
    if (c.devmode_for) store_devmode(c.devmode_for);
    void* dc = open_printer_context(sys_, c.kind);
    EXPECT_EQ(dc != nullptr, c.made) << c.label;
    std::vector<std::string> creates = sys_.calls_starting("create");
    if (c.created) {
      ASSERT_FALSE(creates.empty()) << c.label;
      EXPECT_EQ(creates.back(), c.created) << c.label;
    } else {
      EXPECT_TRUE(creates.empty()) << c.label;
    }
    // The whole list is compared, so a row that expects no message also fails on an extra one.
    EXPECT_EQ(boxes_.texts, c.messages) << c.label;
    EXPECT_EQ(open_dc_count, c.made ? 1 : 0) << c.label;
  }
}

TEST_F(PrinterContexts, StoredSettingsCarryTheDeviceNameAndNoForcedCopies) {
  sys_.settings[IDS_KEY_DEVICE] = "ZentPS2,wineps.drv,CUPS:ZentPS2";
  // Stored under the device's name, but the block itself names an old printer.
  std::vector<std::uint8_t> b = devmode_block("Old printer name", 156, 8, 0, 0x0501);
  // Three spellings meet here: zentps2 in front of the text, an old name inside the block and
  // ZentPS2 in the device setting. The text is accepted regardless of case, and the block passed
  // on must carry the name from the device setting.
  sys_.settings[IDS_KEY_DEVMODE] = devmode_text("zentps2", b, b.size());
  ASSERT_NE(open_printer_context(sys_, 'D'), nullptr);
  ASSERT_TRUE(sys_.last_had_devmode);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sys_.last_devmode.data())), "ZentPS2");
  // The 0x0500 bits are gone from 0x0501 by the time the block reaches create_context, not just
  // after decoding.
  EXPECT_EQ(get32(sys_.last_devmode, kDevModeFieldsOffset), 0x0001u);
}

TEST_F(PrinterContexts, MissingPrinterReportedOnceUntilAskedAgain) {
  // No device is stored, so with the Windows default gone as well there is no printer to choose.
  sys_.windows.clear();
  const std::string no_printer = text(IDS_MSG_NO_DEFAULT_PRINTER);
  EXPECT_EQ(open_printer_context(sys_, 'I'), nullptr);
  EXPECT_EQ(open_printer_context(sys_, 'D'), nullptr);
  // Two failed opens of different kinds leave one message, so both kinds share the report flag.
  EXPECT_EQ(boxes_.texts, std::vector<std::string>{no_printer});
  // A set-up or a settings change asks for the report again.
  report_flag_ = 1;
  EXPECT_EQ(open_printer_context(sys_, 'I'), nullptr);
  EXPECT_EQ(boxes_.texts.size(), 2u);
  EXPECT_EQ(report_flag_, 0);
  // Without a printer the opening stops before any context is tried.
  EXPECT_TRUE(sys_.calls_starting("create").empty());
}

TEST_F(PrinterContexts, InformationMessageOnceUntilAnInformationContextIsMadeAgain) {
  const std::string no_info = text(IDS_MSG_NO_PRINTER_INFORMATION);
  sys_.create_failures = 4;  // two opens, each tried twice
  EXPECT_EQ(open_printer_context(sys_, 'I'), nullptr);
  EXPECT_EQ(open_printer_context(sys_, 'I'), nullptr);
  EXPECT_EQ(boxes_.texts, std::vector<std::string>{no_info});
  // All four failures are used up, so this open succeeds, and that success lets the information
  // message appear again.
  ASSERT_NE(open_printer_context(sys_, 'I'), nullptr);
  sys_.create_failures = 2;
  EXPECT_EQ(open_printer_context(sys_, 'I'), nullptr);
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{no_info, no_info}));
  // A device context that cannot be made says so every time.
  sys_.create_failures = 4;
  EXPECT_EQ(open_printer_context(sys_, 'D'), nullptr);
  EXPECT_EQ(open_printer_context(sys_, 'D'), nullptr);
  // Two messages came from the information contexts, and each of the two failed device contexts
  // added one of its own.
  EXPECT_EQ(boxes_.texts.size(), 4u);
  // Only the one successful open is counted. Failed attempts leave the count alone.
  EXPECT_EQ(open_dc_count, 1);
}

TEST_F(PrinterContexts, FailedCreateRetriedOnceWithTheDriverLoadedAgain) {
  sys_.create_failures = 1;
  ASSERT_NE(open_printer_context(sys_, 'D'), nullptr);
  // Comparing the complete list shows that the driver is loaded again before the second attempt,
  // that both attempts ask for the same device, and that nothing else is called.
  EXPECT_EQ(sys_.calls, (std::vector<std::string>{
                            "load ZentPS wineps.drv", "create D ZentPS,wineps.drv,CUPS:ZentPS",
                            "load ZentPS wineps.drv", "create D ZentPS,wineps.drv,CUPS:ZentPS"}));
  EXPECT_TRUE(boxes_.texts.empty());
  // The name is given without its .drv extension.
  EXPECT_STREQ(printer_driver_name(), "wineps");
}

TEST_F(PrinterContexts, DriverLoadedOncePerPrinter) {
  ASSERT_NE(open_printer_context(sys_, 'I'), nullptr);
  ASSERT_NE(open_printer_context(sys_, 'D'), nullptr);
  // The second context is of the other kind but for the same printer, so the driver already loaded
  // serves both.
  EXPECT_EQ(sys_.calls_starting("load").size(), 1u);
  // Same driver, other printer: its settings functions need that printer.
  sys_.settings[IDS_KEY_DEVICE] = "ZentPS2,wineps.drv,CUPS:ZentPS2";
  ASSERT_NE(open_printer_context(sys_, 'I'), nullptr);
  EXPECT_EQ(sys_.calls_starting("load"),
            (std::vector<std::string>{"load ZentPS wineps.drv", "load ZentPS2 wineps.drv"}));
  EXPECT_EQ(open_dc_count, 3);
}

TEST_F(PrinterContexts, UnloadedDriverIsFreedForgottenAndLoadedAgainByTheNextContext) {
  ASSERT_NE(open_printer_context(sys_, 'I'), nullptr);
  ASSERT_STREQ(printer_driver_name(), "wineps");
  unload_printer_driver(sys_);
  EXPECT_EQ(sys_.calls.back(), "free");
  // Unloading must clear the loaded mark as well as free the driver. If the mark stayed, the next
  // open would skip the load and work with a driver that is gone.
  EXPECT_FALSE(printer_state.driver_loaded);
  EXPECT_STREQ(printer_driver_name(), "");
  // The same printer again: nothing is kept open, so it is loaded anew.
  ASSERT_NE(open_printer_context(sys_, 'I'), nullptr);
  EXPECT_EQ(sys_.calls_starting("load"),
            (std::vector<std::string>{"load ZentPS wineps.drv", "load ZentPS wineps.drv"}));
  EXPECT_STREQ(printer_driver_name(), "wineps");
}

TEST_F(PrinterContexts, DriverOutOfMemoryReportedAndContextStillTried) {
  sys_.load_result = kDriverOutOfMemory;
  // A driver that cannot be loaded costs its settings functions, not the context: the create call
  // is still made and succeeds.
  EXPECT_NE(open_printer_context(sys_, 'I'), nullptr);
  EXPECT_EQ(boxes_.texts, std::vector<std::string>{text(IDS_MSG_PRINTER_OUT_OF_MEMORY)});
  EXPECT_STREQ(printer_driver_name(), "");
  // Any other failure stays quiet.
  boxes_.texts.clear();
  sys_.load_result = kDriverFailed;
  EXPECT_NE(open_printer_context(sys_, 'I'), nullptr);
  EXPECT_TRUE(boxes_.texts.empty());
}

// --- The set-up's start and result -----------------------------------------------------------

TEST_F(PrinterContexts, SetupStartsFromThePrinterAsWindowsHasItNow) {
  // A bare name gets its driver and port from PrinterPorts, and an outdated port is replaced from
  // there. A printer without an entry keeps its stored text unchanged, and an empty setting gives
  // the Windows default.
  struct Case {
    const char* stored;
    const char* expected;
    bool is_default;
  } cases[] = {
      {"ZentPS2,wineps.drv,LPT1:", "ZentPS2,wineps.drv,CUPS:ZentPS2", false},
      {"ZentPS2", "ZentPS2,wineps.drv,CUPS:ZentPS2", false},
      {"Gone,wineps.drv,LPT1:", "Gone,wineps.drv,LPT1:", false},
      {"", "ZentPS,wineps.drv,CUPS:ZentPS", true},
  };
  for (const Case& c : cases) {
    sys_.settings[IDS_KEY_DEVICE] = c.stored;
    // Starts with the opposite of the expected value, so the check passes only if the function
    // really writes its answer.
    bool is_default = !c.is_default;
    EXPECT_EQ(setup_device_text(sys_, &is_default), c.expected) << c.stored;
    EXPECT_EQ(is_default, c.is_default) << c.stored;
  }
}

TEST_F(PrinterContexts, SetupResultStoredAndTooLongSettingsRemoved) {
  // Of the 192 bytes, 16 are slack. The remaining 176 make the 352 digits expected below.
  std::vector<std::uint8_t> b = devmode_block("ZentPS2", 156, 20, 16);
  PrinterDevice chosen{"ZentPS2", "wineps.drv", "CUPS:ZentPS2"};
  ASSERT_TRUE(store_printer_choice(sys_, chosen, false, b.data(), b.size()));
  EXPECT_EQ(sys_.settings[IDS_KEY_DEVICE], "ZentPS2,wineps.drv,CUPS:ZentPS2");
  EXPECT_EQ(sys_.settings[IDS_KEY_DEVMODE].rfind("ZentPS2,352,", 0), 0u);
  EXPECT_EQ(read_devmode_bytes(sys_, "ZentPS2").size(), 176u);

  // The default printer: `device` empty, so later passes follow Windows' default.
  std::vector<std::uint8_t> big = devmode_block("ZentPS", 156, 3000);
  PrinterDevice fallback{"ZentPS", "wineps.drv", "CUPS:ZentPS"};
  // Dropping settings that are too long does not count as a failure: the choice itself is stored
  // and the result is still true.
  ASSERT_TRUE(store_printer_choice(sys_, fallback, true, big.data(), big.size()));
  // The key must exist with an empty value. count() comes first because operator[] would create a
  // missing key and make the next check pass anyway.
  ASSERT_EQ(sys_.settings.count(IDS_KEY_DEVICE), 1u);
  EXPECT_EQ(sys_.settings[IDS_KEY_DEVICE], "");
  EXPECT_EQ(sys_.settings.count(IDS_KEY_DEVMODE), 0u) << "the former printer's settings are gone";
  EXPECT_EQ(sys_.calls.back(), "write " + std::to_string(IDS_KEY_DEVMODE) + " removed");
}

TEST_F(PrinterContexts, DisplayNameOfTheChosenPrinter) {
  char shown[64];
  EXPECT_TRUE(printer_display_name(sys_, shown, sizeof shown));
  EXPECT_STREQ(shown, "ZentPS on CUPS:ZentPS");
  sys_.settings[IDS_KEY_DEVICE] = "ZentPS2,wineps.drv";
  // A device text without a port gives false, yet the buffer still receives wording that can be
  // shown.
  EXPECT_FALSE(printer_display_name(sys_, shown, sizeof shown));
  EXPECT_STREQ(shown, "the printer.");
  sys_.settings[IDS_KEY_DEVICE] = "ZentPS2,wineps.drv,CUPS:ZentPS2";
  // Eight characters hold exactly ZentPS2 and its NUL, so the rest of "ZentPS2 on CUPS:ZentPS2" is
  // cut off and the text stays terminated.
  char small[8];
  printer_display_name(sys_, small, sizeof small);
  EXPECT_STREQ(small, "ZentPS2");
}

// The real settings file: the choice written and read back through the profile functions.
TEST(PrinterSettingsFile, ChoiceAndSettingsReadBackFromTheFile) {
  namespace fs = std::filesystem;
  // The clock value in the name keeps runs apart, and the blanks in it make the profile functions
  // cope with a path that contains spaces.
  fs::path dir = fs::temp_directory_path() / ("zent printer settings " + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  char saved_name[sizeof settings_file_name];
  // Copies the whole array, not just the string, so the same memcpy at the end restores it byte
  // for byte.
  std::memcpy(saved_name, settings_file_name, sizeof saved_name);
  std::string file = (dir / "ZENT-CPP.INI").string();
  std::snprintf(settings_file_name, sizeof settings_file_name, "%s", file.c_str());

  PrinterProfile profile;
  std::vector<std::uint8_t> b = devmode_block("ZentPS2", 156, 40, 8);
  PrinterDevice chosen{"ZentPS2", "wineps.drv", "CUPS:ZentPS2"};
  EXPECT_TRUE(store_printer_choice(profile, chosen, false, b.data(), b.size()));
  // Set to true beforehand, so the false expected below has to come from the call.
  bool is_default = true;
  EXPECT_EQ(chosen_device_text(profile, &is_default), "ZentPS2,wineps.drv,CUPS:ZentPS2");
  EXPECT_FALSE(is_default);
  std::vector<std::uint8_t> back = read_devmode_bytes(profile, "ZentPS2");
  ASSERT_EQ(back.size(), 196u);
  // Only the bytes after the fields value are compared, because reading back clears bits in that
  // value. 196 bytes are 156 + 40, without the 8 of slack.
  EXPECT_TRUE(std::equal(back.begin() + kDevModeFieldsOffset + 4, back.end(),
                         b.begin() + kDevModeFieldsOffset + 4));

  // Too long for the file's buffer: the key is removed, not left with the old printer's block.
  std::vector<std::uint8_t> big = devmode_block("ZentPS2", 156, 3000);
  EXPECT_TRUE(store_printer_choice(profile, chosen, false, big.data(), big.size()));
  EXPECT_TRUE(read_devmode_bytes(profile, "ZentPS2").empty());
  char raw[16] = "unchanged";
  // Reads the key directly, because empty bytes alone would not tell a removed key from an
  // unusable value. The default "absent" comes back only when the key is missing, and it differs
  // from the first content of `raw`.
  profile_get_string("Settings", "DevMode", "absent", raw, sizeof raw, settings_file_name);
  EXPECT_STREQ(raw, "absent");

  std::memcpy(settings_file_name, saved_name, sizeof saved_name);
  std::error_code ec;
  // With an error code argument remove_all reports a failure there and does not throw, so leftover
  // files cannot fail the test.
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace zent
