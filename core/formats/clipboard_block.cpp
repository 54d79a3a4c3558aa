// The private clipboard block: writing a diagram part into it, reading it back, and the text helpers of Paste.
#include "core/formats/clipboard_block.h"

#include <cstring>

#include "core/platform/codepage.h"
#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/document/document.h"
#include "core/document/document_internal.h"
#include "core/formats/element_stream.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

// Turns a diagram part into a memory block that holds a complete binary diagram, and turns such a
// block back into a part for Paste. Writing runs the diagram file's header and TREE writers over a
// memory stream that starts tiny and grows; reading checks the block's header, loads through the
// general file loader under a temporary descriptor, and then unwraps the root segment. Write
// failures gather in shared flags, so these are reset or saved before the first byte and judged
// together at the end. The text helpers stand apart from this and work on plain strings.
constexpr std::uint32_t kInitialBlockSize = 16;

// Whether the block's own header describes it: at least a header, used within allocated,
// allocated within what the block really is.
bool block_header_fits(GlobalHandle block) {
  // The sizes must satisfy header size <= used <= allocated <= real. With 64 real bytes, used 40
  // and allocated 64 pass, while used 40 and allocated 80 are refused, because reading could then
  // run past the memory.
  std::uint32_t real = global_size(block);
  if (real < MEMORY_STREAM_HEADER_SIZE) return false;
  const auto* p = static_cast<const std::uint8_t*>(global_lock(block));
  if (!p) return false;
  MemoryStreamHeader header = read_memory_stream_header(p);
  global_unlock(block);
  return header.used >= MEMORY_STREAM_HEADER_SIZE && header.used <= header.allocated &&
         header.allocated <= real;
}

}  // namespace

GlobalHandle render_clipboard_diagram(WindowRef window, Construct* first, Construct* last) {
  if (!first) return nullptr;
  document_detail::busy(true);
  write_ok = 1;
  // Saved because the check after writing compares against it, and a failed render puts it back.
  const char disk_before = full_disk_drive;
  GlobalHandle block =
      global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT | GLOBAL_SHARE, kInitialBlockSize);
  TextStream* stream = block ? stream_open_memory(block, kInitialBlockSize, 0, 0) : nullptr;
  if (!stream) {
    if (block) global_free(block);
    document_detail::busy(false);
    return nullptr;
  }
  write_diagram_header(stream, 0, text(IDS_EDITION_CODE).c_str());
  write_tree_chunk(window, first, last, stream, TREE_WRITE_FOREIGN_STREAM);
  bool ok = stream_flush(stream, true) == 0;
  // A moveable block keeps its handle when the stream grows it.
  GlobalHandle grown = stream->global_handle;
  if (stream_close(stream) != 0) ok = false;
  if (grown) block = grown;
  // Any sign of failure discards the whole block, since a diagram cut short must not reach the
  // clipboard.
  if (!ok || !write_ok || out_of_memory() || full_disk_drive != disk_before) {
    global_free(block);
    // A memory block is no disk: nothing for the disk-full report.
    full_disk_drive = disk_before;
    document_detail::busy(false);
    return nullptr;
  }
  document_detail::busy(false);
  return block;
}

Construct* load_clipboard_diagram(WindowRef window, GlobalHandle block) {
  if (!block || !block_header_fits(block)) {
    message_box(IDS_NOT_DIAGRAM_CLIPBOARD, 0, 0);
    return nullptr;
  }
  DocumentFile* file = document_detail::new_descriptor();
  if (!file) return nullptr;
  file->source = DOC_SOURCE_CLIPBOARD;
  file->stream = stream_open_memory(block, 0, 0, 0);
  Construct* tree = nullptr;
  if (!file->stream)
    message_box(IDS_NOT_DIAGRAM_CLIPBOARD, 0, 0);
  else
    tree = load_by_file_kind(window, file, kReadForInsertFlags, LOAD_CLIPBOARD);
  document_detail::free_descriptor(file);
  return tree;
}

Construct* take_clipboard_part(WindowRef window, Construct* tree) {
  if (!tree) return nullptr;
  if (tree->kind != KIND_SEGMENT || !(segment_flags(tree) & SEGMENT_BODY_LOADED)) {
    free_construct_list(window, tree);
    message_box(IDS_STRUCTURAL_ERROR_CLIPBOARD, 0, 0);
    return nullptr;
  }
  Construct* body = segment_body(tree);
  // The body is unhooked before the list is freed; otherwise free_construct_list would still reach
  // it through the segment and the returned part would dangle.
  set_child(nullptr, tree, ROLE_BODY);
  if (body) body->back = nullptr;
  free_construct_list(window, tree);
  return body;
}

char* clipboard_text_copy(const char* data, std::size_t size, bool oem) {
  if (!data || size == 0) return nullptr;
  std::size_t n = 0;
  while (n < size && data[n]) ++n;
  // The upper bound keeps n + 1 within the 32-bit size that alloc_block is given.
  if (n == 0 || n > 0xFFFFFFF0u) return nullptr;
  // Converted first, so that the tabs counted are those of the ANSI text.
  char* plain = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(n + 1)));
  if (!plain) return nullptr;
  std::memcpy(plain, data, n);
  plain[n] = '\0';
  if (oem) file_oem_to_ansi_buff(plain, plain, n);
  int tabs = count_char(plain, '\t');
  if (tabs == 0) return plain;
  // A tab becomes at most 8 blanks, so this bound is enough. For "a", tab, "b" n is 3 and room is
  // 12, while the expanded text needs 9 characters and its NUL.
  std::size_t room = n + 8u * static_cast<std::size_t>(tabs) + 1;
  char* wide = room <= 0xFFFFFFFFu
                   ? static_cast<char*>(alloc_block(static_cast<std::uint32_t>(room)))
                   : nullptr;
  if (!wide) {
    free_block(plain);
    return nullptr;
  }
  std::memcpy(wide, plain, n + 1);
  free_block(plain);
  expand_tabs(wide, 0, '\t', ' ', 8);
  return wide;
}

int count_char(const char* text, char c) {
  if (!text) return 0;
  int count = 0;
  for (const char* p = text; *p; ++p)
    if (*p == c) ++count;
  return count;
}

void expand_tabs(char* text, int column, char tab, char fill, int width) {
  if (!text || width <= 0) return;
  std::size_t length = std::strlen(text);
  std::size_t i = 0;
  int col = column < 0 ? 0 : column;
  while (text[i]) {
    if (text[i] == tab) {
      // Between 1 and width: with width 8, column 3 gives 5 blanks and column 8 gives a full 8.
      // With 1 the text keeps its length and nothing has to move.
      std::size_t n = static_cast<std::size_t>(width - (col % width));
      if (n > 1) {
        std::memmove(text + i + n, text + i + 1, length - i);  // the rest with its NUL
        length += n - 1;
      }
      std::memset(text + i, fill, n);
      i += n;
      col += static_cast<int>(n);
      continue;
    }
    col = text[i] == '\n' ? 0 : col + 1;
    ++i;
  }
}

}  // namespace zent
