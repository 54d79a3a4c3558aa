// The element stream: the serialised form of construct lists inside binary diagram files, with its writer, full reader and skeleton reader.
//
// A list is its elements followed by LIST_END; an element is ELEMENT_MARK, its kind, its
// line, a payload by kind and its child lists in slot order (`kind_child_roles`). A
// segment's body follows its title inside a `SegmentRecord`, so that a body can stay on
// file, be read later and be copied into the next file as raw bytes.
//
// Failures are sticky flags, not return chains: the writer clears `write_ok`, the readers
// clear `load_ok`, and both leave the stream's own error state for the caller to test.
// Reading never shows a message and never trusts the stream: every count, length, kind and
// nesting level is checked before it is used, so damaged input ends the read with
// `load_ok` clear and the part read so far handed back for the caller to free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"

namespace zent {

struct TextStream;

// --- Control bytes and limits -----------------------------------------------------------

constexpr std::uint8_t ELEMENT_MARK = 0xFF;
constexpr std::uint8_t LIST_END = 0xF0;

// A tree string is a 16-bit count (length + 1, 0 for a null text) and the text without its
// NUL. The reader refuses counts above kTreeStringMaxCount; the writer therefore stores at
// most kTreeTextMaxLength characters of a text.
constexpr std::uint16_t kTreeStringMaxCount = 29989;
constexpr std::size_t kTreeTextMaxLength = kTreeStringMaxCount - 1;
// Old string layout (early host-edition files): 0xF0 for null, or 0xFF, the text and its NUL;
// at most this many bytes, the NUL included, are kept.
constexpr std::size_t kOldTreeStringSize = 4096;

// The tree format sub-version this system writes (the version of the TREE chunk).
constexpr std::uint16_t kTreeFormatSubversion = 14;

// Lists nested deeper than this (construct lists and the operand and value lists of kind 2
// alike) fail the read; the writer refuses to write them, so every file written is readable.
constexpr int kMaxListNesting = 1024;

// --- Reader flags -----------------------------------------------------------------------
enum ReadFlags : std::uint16_t {
  READ_KEEP_LINES = 0x0001,        // keep each element's stored line; else every line is 0
  READ_BODIES_NOW = 0x0002,        // read each segment body at once instead of leaving it on file
  READ_SKELETON = 0x0020,          // a body read at once is read as a skeleton
  READ_ON_DEMAND = 0x0040,         // set by the on-demand loads; no effect in the readers
  READ_ZERO_LINES = 0x0080,        // every line 0, every segment read SEGMENT_LINES_INVALID
  READ_CONVERT_VRX = 0x0100,       // host-edition elements go to the old-element converter
  READ_NO_HEADER_VALUES = 0x0400,  // the header chunks' values are not taken
  READ_NEW_SEGMENT_IDS = 0x1000,   // every segment read gets a new id
};

// --- Writer flags (`tree_writer_flags`) ---------------------------------------------------
enum TreeWriterFlags : std::uint8_t {
  // The stream is not the document's own segment file (clipboard blocks): record offsets and
  // segment flags are left as they are.
  TREE_WRITE_FOREIGN_STREAM = 0x04,
};

// --- Segment records ----------------------------------------------------------------------
// Follows a segment's title list: record length (from the first byte of this header to the
// end byte of the body, inclusive; 0 = read the body at once), source length, source
// position, then the body list.
struct SegmentRecordHeader {
  std::uint32_t record_length;
  std::uint32_t source_length;
  std::uint32_t source_position;
};
constexpr std::uint32_t kSegmentRecordHeaderSize = 12;

// --- Shared state -------------------------------------------------------------------------

// Set to 1 by the caller of a load; cleared by any failure of the readers.
extern std::uint16_t load_ok;
// Set to 1 by the caller of a write; cleared by any failure of the writer (including a
// failed stream write).
extern std::uint16_t write_ok;
// Set by the caller before a tree write (TreeWriterFlags).
extern std::uint8_t tree_writer_flags;

// --- Seams to the segment-body manager and the documents ---------------------------------
// The writer meets segments whose bodies are not in memory, and copies records out of the
// segment file. The code that owns the segment file and the bodies installs these; a null
// member counts as: no body can be loaded, nothing is discarded, no window shows anything,
// and the segment file is `segment_file` (core/formats/diagram_file.h), opened read-only by its
// path when its stream is closed.
struct SegmentBodyHooks {
  // 1 when the segment's full body is resident afterwards.
  int (*load_segment_body)(Construct* segment) = nullptr;
  // Offers a body back; it is reduced to its skeleton when clean and not shown.
  int (*discard_segment_body)(Construct* segment) = nullptr;
  // Whether a diagram window shows this segment or one nested in it.
  bool (*is_segment_or_nested_shown)(const Construct* segment) = nullptr;
  // The segment file's stream, opened when it was closed (*opened := true then); null when
  // it cannot be opened. `close_segment_file` is called exactly when *opened was set.
  TextStream* (*open_segment_file)(bool* opened) = nullptr;
  void (*close_segment_file)() = nullptr;
};
void set_segment_body_hooks(const SegmentBodyHooks& hooks);

// The hook of the host-edition conversion inside the full reader. With READ_CONVERT_VRX,
// once an element's kind, line and header text have been read (and `map_old_tree_kind` has
// applied), the element is offered here: the converter answers 1 when it took the element
// and read all the rest of it (child lists through `read_construct_list` with the same
// flags), 0 to let the reader go on. It reports damage by clearing `load_ok`. Without a
// converter, host elements are read as they are stored.
using OldElementConverter = int (*)(std::uint16_t kind, Construct* construct, WindowRef window,
                                    TextStream* stream, std::uint16_t flags);
void set_old_element_converter(OldElementConverter converter);

// --- Writer ---------------------------------------------------------------------------------

// Writes first up to and including last (to the end of the list when last is null or not in
// it) with all child lists, then LIST_END. Stops without the end byte when memory ran out or
// the stream failed. The window is only passed on.
void write_tree_list(WindowRef window, Construct* first, Construct* last, TextStream* stream);

// One element's mark, kind, line and payload (not its child lists; for a segment not its
// flags, id, title or record either: see write_segment_flags_and_id). Null writes LIST_END.
// A kind that the stream has no layout for is an internal error and clears write_ok.
void write_tree_element(TextStream* stream, Construct* construct);
// Stores the line in the construct first.
void write_tree_element_at_line(TextStream* stream, Construct* construct, std::uint16_t line);

// Whether the writer has a layout for elements of this kind (kinds 49 and 50 are only read).
bool tree_kind_writable(std::uint16_t kind);

// A text as a tree string; longer texts are cut to kTreeTextMaxLength characters.
void write_tree_string(const char* text, TextStream* stream);

// The segment's flags byte (only SEGMENT_LINES_INVALID is kept) and its 32-bit id.
void write_segment_flags_and_id(TextStream* stream, const Construct* segment);
// The same from the values, for a writer that has no segment construct (the import).
void write_segment_flags_and_id(TextStream* stream, std::uint8_t flags, std::uint32_t id);
// Writes the record header (length 0, source length, source position) and answers its
// position (-1 when the stream failed).
std::int32_t begin_segment_record(TextStream* stream, const Construct* segment);
// The same from the values (0 and 0 when end_segment_record's patch fills them in later).
std::int32_t begin_segment_record(TextStream* stream, std::uint32_t source_length,
                                  std::uint32_t source_position);
// Patches the record length (current position - start) at start and returns to the end.
void end_segment_record(TextStream* stream, std::int32_t start);
// The same, and the source length and position, known only once the record has been written.
void end_segment_record(TextStream* stream, std::int32_t start, std::uint32_t source_length,
                        std::uint32_t source_position);
// Record header, body list, end of the record at start; unless TREE_WRITE_FOREIGN_STREAM the
// segment becomes SEGMENT_BODY_LOADED + SEGMENT_CLEAN.
void write_segment_record(WindowRef window, Construct* segment, Construct* last,
                          TextStream* stream, std::int32_t start);

// Copies the record at record_offset of the segment file (length 0: the length stored
// there) into the stream; 1 on success. Opens the segment file when it is closed and closes
// it again afterwards.
int copy_segment_record(std::uint32_t record_offset, std::uint32_t length, TextStream* stream);
// Copies length bytes from offset of source to the destination in blocks of up to 4096
// bytes through a pool buffer; length 0 means the segment record at offset, whose stored
// length must be a valid record length. 1 when the whole range was copied.
int copy_stream_range(TextStream* source, std::uint32_t offset, TextStream* destination,
                      std::uint32_t length);

// --- Readers ----------------------------------------------------------------------------------

// The full reader: the list read (null for an empty list). Back links are not set; the
// caller completes the tree (`complete_loaded_tree`). On failure `load_ok` is clear and the
// part read so far is returned for the caller to free.
Construct* read_construct_list(WindowRef window, TextStream* stream, std::uint16_t flags);

// The skeleton reader: only the structural kinds (segments, functions, classes, action
// blocks, host functions), with their header lists in full and their bodies as skeletons;
// everything else is skipped and the structural elements inside it are lifted into the list
// being built. Null, with `load_ok` clear and nothing left allocated, on failure.
Construct* read_skeleton_list(WindowRef window, TextStream* stream, std::uint16_t flags);

using BodyReader = Construct* (*)(WindowRef window, TextStream* stream, std::uint16_t flags);

// The rest of a segment element whose kind and line have been read: flags byte and id (by
// the file's sub-version), title list, SegmentInfo, record header; then the body is read at
// once with `body_reader` (READ_BODIES_NOW or a record length of 0; the segment's flags
// become body_flags) or skipped (SEGMENT_BODY_ON_FILE). 0 when the SegmentInfo cannot be
// created or the record is damaged (a length from 1 to 12, a record reaching past its
// enclosing record or chunk, a body that does not end where its length says); whatever was
// read is then attached to the segment, which the caller frees.
int read_segment_record(WindowRef window, TextStream* stream, std::uint16_t flags,
                        Construct* segment, std::uint8_t body_flags, BodyReader body_reader);

// The body of the record at record_offset of the stream, read as a skeleton with
// READ_SKELETON, else in full; the record header is checked as read_segment_record checks it.
// For loading a body on demand. Null with `load_ok` clear on failure (nothing left allocated
// when the skeleton reader was used; the partial list otherwise, for the caller to free).
Construct* read_record_body(WindowRef window, TextStream* stream, std::uint32_t record_offset,
                            std::uint16_t flags);

// A tree string (new or old layout by the file being read) as a pool string, or null.
char* read_tree_string(WindowRef window, TextStream* stream);
void skip_tree_string(TextStream* stream);
// Reads the extra word of old sub-versions and answers the kind it stands for: kind 2 up to
// sub-version 8 (1: 2, 2: 69, 3: 70, 4: 71), kind 13 below sub-version 2 (3: 48). Other kinds
// are returned unchanged and nothing is read.
std::uint16_t map_old_tree_kind(TextStream* stream, std::uint16_t kind);

// Reads exactly n bytes of a record (0 bytes: true); false for a short read or a failed
// stream. Unlike the tree readers these keep no state: a failure here fails no load.
bool read_record_bytes(TextStream* stream, void* data, std::size_t n);
// A record's little-endian 32-bit word (a record length, a source length or position).
bool read_record_u32(TextStream* stream, std::uint32_t* value);

// Whether nothing resident below a segment (its body list `list`) differs from what its
// record holds: every nested segment has a record, and every nested body in memory is clean
// and, below it, unchanged as well. A body edited in memory is not in the record.
bool resident_body_unchanged(const Construct* list);

// The end (stream position) that records and lists read from now on must stay within; -1
// for none. Set around a chunk whose length is known. Returns the previous limit.
std::int64_t set_element_read_limit(std::int64_t end);

}  // namespace zent
