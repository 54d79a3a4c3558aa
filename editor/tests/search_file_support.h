// The segment file of a test diagram moved from memory to a closed file on disk, as a
// document's work file lies between two commands: whatever reads a body must open it, and
// the DOS file layer counts each open.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/formats/text_stream.h"
#include "core/platform/helpers.h"

namespace zent {
namespace test {

class SegmentFileOnDisk {
 public:
  // Writes the bytes of the current segment file's memory stream to a file (in a folder
  // with a blank in its name) and makes that closed file the segment file.
  SegmentFileOnDisk() {
    saved_ = segment_file;
    if (!saved_ || !saved_->stream || !saved_->stream->block) return;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = std::filesystem::temp_directory_path() / ("zent search " + std::to_string(stamp));
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return;
    const std::filesystem::path file = folder_ / "diagram.wrk";
    {
      std::ofstream out(file, std::ios::binary);
      const TextStream* s = saved_->stream;
      out.write(reinterpret_cast<const char*>(s->block + s->header_size),
                static_cast<std::streamsize>(s->used - s->header_size));
      if (!out) return;
    }
    disk_ = *saved_;
    disk_.stream = nullptr;
    copy_bounded(disk_.path, file.string().c_str(), sizeof disk_.path);
    segment_file = &disk_;
    ok_ = true;
  }
  ~SegmentFileOnDisk() {
    if (segment_file == &disk_) {
      close_segment_file();
      segment_file = saved_;
    }
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
  }
  SegmentFileOnDisk(const SegmentFileOnDisk&) = delete;
  SegmentFileOnDisk& operator=(const SegmentFileOnDisk&) = delete;

  bool ok() const { return ok_; }
  // Whether the file is open now.
  bool open() const { return disk_.stream != nullptr; }

 private:
  DocumentFile* saved_ = nullptr;
  DocumentFile disk_{};
  std::filesystem::path folder_;
  bool ok_ = false;
};

}  // namespace test
}  // namespace zent
