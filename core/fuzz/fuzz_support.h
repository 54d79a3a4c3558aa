// Helpers of the format fuzz targets: a silent message host, memory streams over the input and a check that a diagram rewrites to the same bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/model/pool.h"
#include "core/formats/text_stream.h"

namespace zent {
namespace fuzz {

// Answers every box at once without showing it.
struct SilentHost : FramelessMessageBoxHost {
  bool frame_enabled() override { return true; }
  int show_box(const char*, const char*, std::uint16_t) override { return BUTTON_OK; }
};

inline void install_silent_host() {
  static SilentHost host;
  set_message_box_host(&host);
  startup_queue_active = 0;
}

// A raw memory stream reading the bytes given (an empty input reads as at its end).
class InputStream {
 public:
  InputStream(const std::uint8_t* data, std::size_t size) {
    block_ = global_alloc(GLOBAL_MOVEABLE, size ? static_cast<std::uint32_t>(size) : 1);
    if (!block_) return;
    void* p = global_lock(block_);
    if (size) std::memcpy(p, data, size);
    global_unlock(block_);
    stream = stream_open_memory(block_, size ? static_cast<std::uint32_t>(size) : 1,
                                MEMORY_STREAM_RAW, 0);
    if (stream && !size) stream->used = 0;
  }
  ~InputStream() {
    if (stream) stream_close(stream);
    if (block_) global_free(block_);
  }
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  TextStream* stream = nullptr;

 private:
  GlobalHandle block_ = nullptr;
};

// A raw memory stream collecting what is written.
class OutputStream {
 public:
  OutputStream() {
    block_ = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, 16);
    if (block_) stream = stream_open_memory(block_, 0, MEMORY_STREAM_RAW, 0);
  }
  ~OutputStream() {
    GlobalHandle block = stream ? stream->global_handle : block_;
    if (stream) stream_close(stream);
    if (block) global_free(block);
  }
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  std::vector<std::uint8_t> bytes() {
    if (!stream || stream_flush(stream, true) != 0 || !stream->block) return {};
    return std::vector<std::uint8_t>(stream->block, stream->block + stream->used);
  }
  TextStream* stream = nullptr;

 private:
  GlobalHandle block_ = nullptr;
};

// Writes the tree as a whole file; empty when the write failed.
inline std::vector<std::uint8_t> write_whole_file(Construct* tree) {
  OutputStream out;
  if (!out.stream) return {};
  write_ok = 1;
  write_diagram_header(out.stream, 0, "JAV");
  write_tree_chunk(nullptr, tree, nullptr, out.stream, 0);
  if (!write_ok || stream_failed(out.stream)) return {};
  return out.bytes();
}

// Reads a file written by this program with every body at once; the tree, or null when the
// load failed (nothing is then left allocated).
inline Construct* read_whole_file(const std::vector<std::uint8_t>& bytes) {
  InputStream in(bytes.data(), bytes.size());
  DocumentFile file{};
  file.stream = in.stream;
  load_ok = 1;
  format_error_reported = 0;
  Construct* tree = read_diagram_file(nullptr, &file, READ_KEEP_LINES | READ_BODIES_NOW);
  if (!load_ok || out_of_memory()) tree = free_construct_list(nullptr, tree);
  return tree;
}

// A tree that was read as good must write, read and write again to the same bytes.
inline void check_rewrites_stably(Construct* tree) {
  std::vector<std::uint8_t> first = write_whole_file(tree);
  if (first.empty()) return;
  Construct* again = read_whole_file(first);
  if (!again && load_ok) return;  // an empty diagram
  if (!again) std::abort();        // what we wrote must read back
  std::vector<std::uint8_t> second = write_whole_file(again);
  Construct* third = read_whole_file(second);
  std::vector<std::uint8_t> third_bytes = write_whole_file(third);
  free_construct_list(nullptr, again);
  free_construct_list(nullptr, third);
  if (second != third_bytes) std::abort();
}

// Leaves no state of one input behind for the next.
inline void reset_program_state() {
  short_info = static_cast<char*>(free_block(short_info));
  last_modification = static_cast<char*>(free_block(last_modification));
  last_modification_time = 0;
  last_level_id = 0;
  segment_file = nullptr;
  tree_writer_flags = 0;
  set_element_read_limit(-1);
  clear_out_of_memory();
}

}  // namespace fuzz
}  // namespace zent
