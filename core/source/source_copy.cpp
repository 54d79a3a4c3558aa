// The copy without markers: the diagram's source as plain text, written beside the document when it is saved.
#include "core/source/source_copy.h"

#include "core/formats/element_stream.h"
#include "core/model/pool.h"
#include "core/settings/settings.h"
#include "core/source/source_writer.h"
#include "core/formats/text_stream.h"

namespace zent {

std::uint16_t copy_flags_from_settings() {
  return static_cast<std::uint16_t>(settings.copy_options &
                                    (COPY_LAST_MODIFICATION | COPY_SHORT_INFORMATION |
                                     COPY_SEGMENT_HEADER | COPY_BLOCK_COMMENT));
}

int write_source_copy(WindowRef window, Construct* root, TextStream* stream,
                      std::uint16_t copy_flags) {
  write_ok = 1;
  if (!stream) {
    write_ok = 0;
    return 0;
  }
  write_source_file(window, root, stream, 0, copy_flags);
  if (stream_flush(stream, true) != 0 || stream_failed(stream)) {
    full_disk_drive = stream_drive(stream);
    write_ok = 0;
  }
  return write_ok && !out_of_memory() ? 1 : 0;
}

}  // namespace zent
