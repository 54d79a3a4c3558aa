// libFuzzer target: whole binary diagram files read as a document, a clipboard block or an embedded object would be.
#include <cstddef>
#include <cstdint>

#include "core/fuzz/fuzz_support.h"

using namespace zent;

namespace {

// The read-flag combinations that the program's loads use.
const std::uint16_t kFlagChoices[] = {
    READ_KEEP_LINES,                                         // open a document
    READ_KEEP_LINES | READ_BODIES_NOW,                       // all at once
    0x1402,                                                  // insert, paste
    0x1402 | READ_CONVERT_VRX,                               // a host-edition file
    READ_KEEP_LINES | READ_ZERO_LINES | READ_BODIES_NOW,     // lines invalid
};
constexpr std::size_t kFlagChoiceCount = sizeof kFlagChoices / sizeof kFlagChoices[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = (fuzz::install_silent_host(), true);
  (void)ready;
  if (size < 1) return 0;
  const std::uint16_t flags = kFlagChoices[data[0] % kFlagChoiceCount];
  const std::uint16_t source = static_cast<std::uint16_t>((data[0] / kFlagChoiceCount) % 3);
  ++data;
  --size;

  Construct* tree = nullptr;
  {
    fuzz::InputStream in(data, size);
    DocumentFile file{};
    file.stream = in.stream;
    file.source = source;
    load_ok = 1;
    format_error_reported = 0;
    tree = read_diagram_file(nullptr, &file, flags);
    file.stream = nullptr;
  }
  // A diagram taken as good must be one this program writes and reads again unchanged.
  if (load_ok && !out_of_memory() && (flags & READ_BODIES_NOW)) fuzz::check_rewrites_stably(tree);
  free_construct_list(nullptr, tree);
  fuzz::reset_program_state();
  return 0;
}
