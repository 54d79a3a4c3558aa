// libFuzzer target: element streams read by the full reader, the skeleton reader and the on-demand body reader, and written back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/fuzz/fuzz_support.h"

using namespace zent;

namespace {

const std::uint16_t kFlagChoices[] = {
    0,
    READ_KEEP_LINES,
    READ_KEEP_LINES | READ_BODIES_NOW,
    READ_KEEP_LINES | READ_ZERO_LINES | READ_BODIES_NOW,
    0x1402,
    READ_KEEP_LINES | READ_BODIES_NOW | READ_NEW_SEGMENT_IDS,
};
constexpr std::size_t kFlagChoiceCount = sizeof kFlagChoices / sizeof kFlagChoices[0];

// The file the stream is taken from: edition, version and tree sub-version.
struct FileChoice {
  const char* edition;
  const char* version;
  std::uint16_t subversion;
};
const FileChoice kFileChoices[] = {
    {"JAV", "6.0", 14}, {"JAV", "6.0", 13}, {"JAV", "3.0", 8}, {"JAV", "3.0", 5},
    {"JAV", "3.0", 2},  {"VR ", "2.4", 1},  {"VR ", "2.1", 1}, {"C  ", "1.6", 1},
};
constexpr std::size_t kFileChoiceCount = sizeof kFileChoices / sizeof kFileChoices[0];

void describe_file(const FileChoice& choice) {
  std::memset(file_edition, 0, sizeof file_edition);
  std::memset(file_version, 0, sizeof file_version);
  std::memcpy(file_edition, choice.edition, 3);
  std::memcpy(file_version, choice.version, 3);
  file_format_subversion = choice.subversion;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = (fuzz::install_silent_host(), true);
  (void)ready;
  if (size < 2) return 0;
  const std::uint16_t flags = kFlagChoices[data[0] % kFlagChoiceCount];
  const FileChoice& choice = kFileChoices[data[1] % kFileChoiceCount];
  const bool limited = (data[1] / kFileChoiceCount) & 1;
  data += 2;
  size -= 2;

  describe_file(choice);
  fuzz::InputStream in(data, size);
  DocumentFile file{};
  file.stream = in.stream;
  std::memcpy(file.edition, file_edition, 4);
  std::memcpy(file.version, file_version, 4);
  file.format_subversion = file_format_subversion;

  // The full reader, then the tree written back with the input as its segment file, so that
  // records left on file are copied raw.
  load_ok = 1;
  if (limited) set_element_read_limit(static_cast<std::int64_t>(size));
  Construct* tree = read_construct_list(nullptr, in.stream, flags);
  set_element_read_limit(-1);
  if (load_ok && !out_of_memory()) {
    segment_file = &file;
    {
      fuzz::OutputStream out;
      write_ok = 1;
      write_tree_list(nullptr, tree, nullptr, out.stream);
    }
    segment_file = nullptr;
    if (flags & READ_BODIES_NOW) fuzz::check_rewrites_stably(tree);
  }
  free_construct_list(nullptr, tree);

  // The skeleton reader over the same bytes: on failure nothing may be left allocated.
  describe_file(choice);
  if (stream_seek(in.stream, 0) == 0) {
    load_ok = 1;
    Construct* skeleton = read_skeleton_list(nullptr, in.stream, flags | READ_SKELETON);
    if (!load_ok && skeleton) std::abort();
    free_construct_list(nullptr, skeleton);
  }

  // A body on demand, at an offset taken from the input.
  if (size >= 4) {
    std::uint32_t offset = data[0] % (size ? size : 1);
    load_ok = 1;
    Construct* body = read_record_body(nullptr, in.stream, offset ? offset : 1,
                                       flags | ((data[1] & 1) ? READ_SKELETON : 0));
    free_construct_list(nullptr, body);
  }
  fuzz::reset_program_state();
  return 0;
}
