// libFuzzer target: whole interchange parses, with callbacks that check the order of what is delivered (lists and levels balanced, children after their element, placeholders only where allowed).
//
// The first input byte chooses the host's edition (bits 0-2), the interface version (0x08),
// the OEM flag (0x10), the German texts (0x80) and whether the file is given repeated (0x40):
// then two bytes give a count and the rest is head, 0x01, unit, 0x01, tail, and the file is
// the head, the unit that many times and the tail. So the seeds stay small (libFuzzer keeps
// its inputs as short as the longest seed) while one of them still nests 5,000 ifs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/parser_interface.h"
#include "importlib/memory_import_host.h"

namespace {

const char* const kEditions[] = {"JAV", "CPP", "C\0\0", "XYZ", "COB", "RIX", "VRX", "LUM"};

struct Open {
  bool level;                 // a level waiting for or holding its body
  bool body_seen;             // the level's body list has begun
  std::uint16_t kind, role;   // a list's owner and role
  std::uint16_t last_type;    // a list's last element
  bool has_placeholder;
  std::uint32_t elements;
  std::uint32_t position;     // a level's position
};

std::vector<Open> g_open;
bool g_lists_begun = false;
bool g_stopped = false;
std::uint32_t g_next_position = 1;

void check(bool ok) {
  if (!ok) std::abort();
}

int on_element(void*, std::uint16_t, std::uint16_t type, std::uint16_t, std::uint16_t, const char* text,
               std::uint32_t, const void*, std::uint32_t, const void*, std::uint16_t p1, std::uint16_t p2) {
  if (text) (void)std::strlen(text);
  if (type >= 1000) {
    check(type <= 1007 && !g_lists_begun);
    return 0;
  }
  check(!g_open.empty() && !g_open.back().level);
  Open& list = g_open.back();
  if (type == 1) check(p1 == list.kind && p2 == list.role);
  if (list.role != 8) {
    check(!list.has_placeholder);
    if (type == 1) check(list.elements == 0);
  }
  list.has_placeholder |= type == 1;
  ++list.elements;
  list.last_type = type;
  return 0;
}

int on_level_start(void*, std::uint16_t, std::uint16_t, std::uint16_t, const char* title, std::uint32_t* position,
                   std::uint32_t, std::uint32_t, const char* entry_name) {
  if (title) (void)std::strlen(title);
  if (entry_name) (void)std::strlen(entry_name);
  check(!g_open.empty() && !g_open.back().level);
  Open& list = g_open.back();
  if (list.role != 8) check(!list.has_placeholder);
  ++list.elements;
  list.last_type = 14;
  *position = g_next_position++;
  g_open.push_back(Open{true, false, 14, 4, 0, false, 0, *position});
  return 0;
}

int on_level_end(void*, std::uint32_t position, std::uint32_t, std::uint32_t, std::uint16_t) {
  check(!g_open.empty() && g_open.back().level && g_open.back().body_seen && g_open.back().position == position);
  g_open.pop_back();
  return 0;
}

int on_tree_start(void*, std::uint16_t kind, std::uint16_t role) {
  if (g_open.empty()) {
    check(!g_lists_begun && kind == 14 && role == 4);
  } else if (g_open.back().level) {
    check(!g_open.back().body_seen && kind == 14 && role == 4);
    g_open.back().body_seen = true;
  } else {
    check(g_open.back().elements > 0 && kind == g_open.back().last_type);
  }
  g_lists_begun = true;
  g_open.push_back(Open{false, false, kind, role, 0, false, 0, 0});
  return 0;
}

int on_tree_end(void*) {
  check(!g_open.empty() && !g_open.back().level);
  g_open.pop_back();
  return 0;
}

int on_error(std::uint16_t, const char* text, std::uint16_t continues) {
  check(text && std::strlen(text) < 256);
  if (!continues) g_stopped = true;
  return 0;
}


// The file an input stands for.
std::string file_of(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  if (!(data[0] & 0x40) || size < 3) return std::string(text + 1, size - 1);
  const std::size_t count = static_cast<std::size_t>(data[1] | (data[2] << 8)) % 6000;
  const std::string rest(text + 3, size - 3);
  const std::size_t first = rest.find('\x01');
  const std::size_t second = first == std::string::npos ? first : rest.find('\x01', first + 1);
  // Only short units repeat, so that mutated inputs stay of the size of the seeds.
  if (second == std::string::npos || second - first - 1 > 24) return rest;
  const std::string unit = rest.substr(first + 1, second - first - 1);
  std::string file = rest.substr(0, first);
  for (std::size_t i = 0; i < count; ++i) file += unit;
  return file + rest.substr(second + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  const std::string file = file_of(data, size);
  zent::MemorySource source{file.data(), file.size()};
  zent::MemoryHostModule module;
  module.language_code = (choice & 0x80) ? 49 : 44;
  zent::ParserInterface record;
  std::memcpy(record.edition, kEditions[choice & 7], 3);
  record.version = (choice & 0x08) ? 2 : 6;
  record.oem_flag = (choice >> 4) & 1;
  record.host_window = &module;
  record.file_handle = &source;
  record.write_element = on_element;
  record.write_level_start = on_level_start;
  record.write_level_end = on_level_end;
  record.write_tree_start = on_tree_start;
  record.write_tree_end = on_tree_end;
  record.parse_error = on_error;
  std::uint16_t errors = 0, warnings = 0;
  record.error_count = &errors;
  record.warning_count = &warnings;

  g_open.clear();
  g_lists_begun = false;
  g_stopped = false;
  const std::uint16_t result = zent::zent_parse_with(&record, zent::memory_import_host());
  check(result == zent::PARSE_OK || result == zent::PARSE_WARNINGS || result == zent::PARSE_ERRORS ||
        result == zent::PARSE_STACK_OVERFLOW);
  check((result == zent::PARSE_ERRORS) == (errors > 0 && result != zent::PARSE_STACK_OVERFLOW));
  // A parse that ran to its end closed everything it opened.
  if (!g_stopped && result != zent::PARSE_STACK_OVERFLOW) check(g_open.empty());
  return 0;
}
