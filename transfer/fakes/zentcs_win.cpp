// The stand-in job library ZENTCS.DLL: FiletransferJobToTorvanWin logs each job record it gets and does its transfer on the fake hosts.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "transfer/fakes/fake_common_win.h"

namespace {

// The length of the packed record; its final word, "last", takes bytes 1220 and 1221.
constexpr std::size_t kJobSize = 1222;

// Put together byte by byte, low byte first, because words also lie at odd offsets (direction at
// 11). The bytes 16 00 give 0x16.
std::uint16_t word_at(const unsigned char* job, std::size_t offset) {
  return static_cast<std::uint16_t>(job[offset] | (job[offset + 1] << 8));
}

// A zero-terminated text field; a field without its zero is taken whole and reported.
std::string text_at(const unsigned char* job, std::size_t offset, std::size_t size, bool* terminated) {
  const char* start = reinterpret_cast<const char*>(job + offset);
  const void* zero = std::memchr(start, 0, size);
  // Only ever cleared, so one flag set to true beforehand gathers the answer over all fields.
  if (!zero) *terminated = false;
  return std::string(start, zero ? static_cast<const char*>(zero) - start : size);
}

}  // namespace

// Runs inside the caller's process, so log_invocation() logs the caller's command line. The record
// must have kJobSize readable bytes; only null is caught. Nothing is returned: the outcome is seen
// in the log and on the hosts.
extern "C" void WINAPI FiletransferJobToTorvanWin(const void* record) {
  zent::fakes::FakeRun run("ZENTCS");
  run.log_invocation();
  const auto* job = static_cast<const unsigned char*>(record);
  if (!job) {
    run.log("refused", "no record");
    run.finish(false);
    return;
  }
  std::string hex;
  static const char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < kJobSize; ++i) {
    // High half first: 0x1f becomes "1f", and the whole record 2444 digits.
    hex += digits[job[i] >> 4];
    hex += digits[job[i] & 15];
  }
  run.log("record", hex);
  bool terminated = true;
  struct Text {
    const char* name;
    std::size_t offset, size;
  };
  // Offset and size, without padding: local starts at 13 and takes 260, so remote starts at 273.
  // The gaps at 11, 1098 and 1100 are words. The transfer below uses values[0] to values[2] by
  // position, so the first three must keep their order.
  static const Text texts[] = {{"partner", 2, 9},          {"local", 13, 260},          {"remote", 273, 55},
                               {"remote_success", 328, 256}, {"remote_failure", 584, 256}, {"local_success", 840, 129},
                               {"local_failure", 969, 129},  {"user", 1102, 9},           {"account", 1111, 9},
                               {"password", 1120, 70},       {"file_password", 1190, 20}};
  std::string values[sizeof texts / sizeof texts[0]];
  for (std::size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
    values[i] = text_at(job, texts[i].offset, texts[i].size, &terminated);
    run.log("field", std::string(texts[i].name) + "=" + values[i]);
  }
  static const std::pair<const char*, std::size_t> words[] = {
      {"compress", 0}, {"direction", 11}, {"type", 1098}, {"overwrite", 1100}, {"last", 1220}};
  for (const auto& w : words) run.log("field", std::string(w.first) + "=" + std::to_string(word_at(job, w.second)));
  bool reserved_zero = true;
  for (std::size_t i = 1210; i < 1220; ++i) reserved_zero = reserved_zero && job[i] == 0;
  run.log("field", std::string("reserved=") + (reserved_zero ? "zero" : "not zero"));
  if (!terminated) run.log("refused", "a text field without its zero");
  const std::uint16_t direction = word_at(job, 11);
  bool ok = false;
  // 0x16 sends and 0x17 receives; any other value is logged and moves nothing.
  if (direction != 0x16 && direction != 0x17) {
    run.log("refused", "direction " + std::to_string(direction));
  } else {
    // A crash here would end the caller: only the delay is taken from the script.
    if (run.plan().delay_ms) Sleep(run.plan().delay_ms);
    ok = run.transfer(direction == 0x16, values[1], values[0], values[2], word_at(job, 1100) == 5);
  }
  run.finish(ok);
}
