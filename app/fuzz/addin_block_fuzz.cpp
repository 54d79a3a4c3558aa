// libFuzzer target: the add-in's blocks and the values of its settings section over any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/addin.h"
#include "app/addin_protocol.h"

using namespace zent;

namespace {

// A broken invariant names itself before the fuzzer records the input.
void expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  __builtin_trap();
}
#define check(condition) expect((condition), #condition)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly `size` bytes on the heap, so that a read beyond the block is caught.
  std::uint8_t* block = new std::uint8_t[size ? size : 1];
  if (size) std::memcpy(block, data, size);

  NameBlock name;
  if (decode_name_block(block, size, &name, true)) {
    check(name.name.size() < ADDIN_NAME_SIZE);
    check(name.name.find('\0') == std::string::npos);
    NameBlock again;
    const auto encoded = encode_name_block(name.wparam, name.lparam, name.name);
    check(decode_name_block(encoded.data(), encoded.size(), &again, true));
    check(again.name == name.name);
  }
  LinesBlock lines;
  if (decode_lines_block(block, size, &lines)) {
    check(lines.lines.size() == lines.wparam);
    check(lines.wparam <= ADDIN_MAX_SPECIAL_LINES);
    check(ADDIN_BLOCK_HEADER_SIZE + 4 * lines.lines.size() <= size);
  }
  delete[] block;

  const std::string value(reinterpret_cast<const char*>(data), size);
  const AddInWords words{"Ctrl", "Shift", "Alt"};
  AddInCommand record;
  if (parse_addin_command(value, words, &record)) {
    check(record.id >= FIRST_ADDIN_COMMAND && record.id <= LAST_ADDIN_COMMAND);
    check(std::strlen(record.menu_text) < ADDIN_TEXT_SIZE);
    check(record.virtual_key == 0 || (record.virtual_key >= 112 && record.virtual_key <= 135));
    check(record.virtual_key == 0 || record.key_ctrl || record.key_shift || record.key_alt);
  }
  std::uint16_t id = 0, ctrl = 0, shift = 0, alt = 0;
  if (parse_mouse_command(value, words, &id, &ctrl, &shift, &alt)) check(ctrl + shift + alt >= 2);
  std::string title, help;
  if (parse_addin_menu(value, &title, &help)) check(help.size() < ADDIN_TEXT_SIZE);
  return 0;
}
