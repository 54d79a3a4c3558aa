// Element stream: the tree writer, the full reader, the skeleton reader and the raw copy of segment records.
#include "core/formats/element_stream.h"

#include <cstring>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/platform/dos_file.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/formats/text_stream.h"

namespace zent {

// The readers clear this on failure and set it to 1 only for the length of a call into a converter
// or another module's body reader, after which the caller's value returns. A caller therefore sets
// it to non-zero before a read and tests it afterwards.
std::uint16_t load_ok = 0;
// Cleared by failing writes and not set again here, so the caller sets it before a save. The
// public writers that return nothing report failure through it alone.
std::uint16_t write_ok = 0;
// With TREE_WRITE_FOREIGN_STREAM set, the output is not the segment file, so writing a segment
// leaves its record offset, its clean flag and the offsets of nested segments as they were.
std::uint8_t tree_writer_flags = 0;

namespace {

constexpr std::uint32_t kCopyBlockSize = 4096;
constexpr std::uint16_t kInternalStructureError = 647;
constexpr std::uint16_t kUnknownKindCode = 101;
constexpr std::uint16_t kUnknownCommandTypeCode = 102;

SegmentBodyHooks g_hooks;
OldElementConverter g_converter = nullptr;

// --- Kinds the stream has a layout for --------------------------------------------------------

// Kinds 49 and 50 are read but never written; every other kind outside this set is refused
// on both sides.
bool stream_kind(std::uint16_t kind, bool reading) {
  if (kind >= 1 && kind <= 33) return true;
  switch (kind) {
    case KIND_FUNCTION: case KIND_FRAME: case KIND_JUMP_RESTART: case KIND_XOR:
    case KIND_CLASS: case KIND_PRIVATE: case KIND_PUBLIC: case KIND_PROTECTED:
    case KIND_PROGRAM_CALL: case KIND_RESOURCE: case KIND_VARIANT: case KIND_VR_FUNCTION:
      return true;
    case KIND_CHOICE: case KIND_ITERATION:
      return reading;
    default:
      return false;
  }
}

// has_header_text takes a construct, but the skeleton reader must know whether a header text
// follows before it has built one, or without ever building one. A zeroed probe that carries just
// the kind stands in.
bool kind_has_header_text(std::uint16_t kind) {
  Construct probe{};
  probe.kind = kind;
  return has_header_text(&probe);
}

// The skeleton keeps these kinds (the other structural kinds of the host editions have no
// layout in this stream and are refused by both readers).
bool skeleton_kind(std::uint16_t kind) {
  return kind == KIND_SEGMENT || kind == KIND_ACTION_BLOCK || kind == KIND_FUNCTION ||
         kind == KIND_CLASS || kind == KIND_VR_FUNCTION;
}

// --- Versions of the file being read -------------------------------------------------------

int compare_version(const char* version, const char* reference) {
  // The comparison is by character over three characters, which orders versions of the form digit,
  // dot, digit: "2.5" comes before "3.0" because '2' is less than '3'.
  return std::strncmp(version, reference, 3);
}

bool file_version_at_least(const char* reference) {
  return compare_version(file_version, reference) >= 0;
}

// Early host-edition files store texts NUL-terminated; the answer is kept for the file
// being read, since it is asked for every text.
bool old_string_layout() {
  static char key[8] = {1};
  static bool answer = false;
  char now[8];
  std::memcpy(now, file_edition, 4);
  std::memcpy(now + 4, file_version, 4);
  // Edition and version together form the cache key, so the answer is worked out again as soon as
  // a nested read, or the end of a FormatScope, changes the file description.
  if (std::memcmp(now, key, 8) != 0) {
    std::memcpy(key, now, 8);
    // The change of layout came at a different version in each edition: at version "2.4" an
    // EDITION_VR file still has the old layout, while an EDITION_C file of the same version has
    // the counted one.
    if (compare_edition_code(file_edition, EDITION_VR) == 0)
      answer = compare_version(file_version, "2.5") < 0;
    else if (compare_edition_code(file_edition, EDITION_C) == 0 ||
             compare_edition_code(file_edition, EDITION_COL) == 0)
      answer = compare_version(file_version, "1.7") < 0;
    else
      answer = false;
  }
  return answer;
}

// Before version 2.2 an operand of kind 2 holds a second text and a nested operand list
// instead of its value list.
bool old_operand_layout() { return compare_version(file_version, "2.2") < 0; }

// --- Reading primitives ------------------------------------------------------------------------

struct ReadState {
  int depth = 0;         // lists being read, all readers together
  bool failed = false;   // a failure since the outermost read began
  // Absolute stream position that no segment record may end beyond; -1 means no limit. LimitScope
  // and set_element_read_limit change it.
  std::int64_t limit = -1;
};
ReadState g_read;

// The failure is sticky: once it is recorded, the primitives below return false without touching
// the stream, so a damaged file is not read on from a wrong position.
void read_failure() {
  g_read.failed = true;
  load_ok = 0;
}

// Made by every public reader: a read begun from outside any other starts afresh.
struct ReadEntry {
  // A converter or body reader calls the public readers in the middle of a list, where depth is
  // above 0. Clearing the failure there would make the outer read go on as if nothing had
  // happened.
  ReadEntry() {
    if (g_read.depth == 0) g_read.failed = false;
  }
};

class ReadNesting {
 public:
  // Depth is raised even when the limit is exceeded, because the destructor lowers it in either
  // case. The limit bounds the recursion a damaged file can cause: a list at depth kMaxListNesting
  // is still read, one level more fails the whole read.
  ReadNesting() : ok_(++g_read.depth <= kMaxListNesting) {
    if (!ok_) read_failure();
  }
  ~ReadNesting() { --g_read.depth; }
  ReadNesting(const ReadNesting&) = delete;
  ReadNesting& operator=(const ReadNesting&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace

// Unlike the tree readers' primitives, this one leaves load_ok and the sticky failure alone, so
// the raw record copy can use it while writing. Zero bytes succeed without a call to the stream.
bool read_record_bytes(TextStream* stream, void* data, std::size_t n) {
  if (n == 0) return true;
  return stream_read(stream, data, static_cast<int>(n)) == static_cast<int>(n);
}

// The value is put together byte by byte, so the result does not depend on the machine's byte
// order; on a short read *value stays unchanged.
bool read_record_u32(TextStream* stream, std::uint32_t* value) {
  std::uint8_t b[4];
  if (!read_record_bytes(stream, b, 4)) return false;
  *value = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

namespace {

// The readers of the tree: each failure is the failure of the whole read.
bool read_bytes(TextStream* s, void* data, std::size_t n) {
  // Returning at once after an earlier failure lets callers chain reads with && or test just the
  // last result.
  if (g_read.failed) return false;
  if (!read_record_bytes(s, data, n)) {
    read_failure();
    return false;
  }
  return true;
}

bool read_u8(TextStream* s, std::uint8_t* value) { return read_bytes(s, value, 1); }

bool read_u16(TextStream* s, std::uint16_t* value) {
  std::uint8_t b[2];
  if (!read_bytes(s, b, 2)) return false;
  *value = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool read_u32(TextStream* s, std::uint32_t* value) {
  // read_record_u32 bypasses read_bytes, so the sticky failure has to be tested here as well.
  if (g_read.failed) return false;
  if (!read_record_u32(s, value)) {
    read_failure();
    return false;
  }
  return true;
}

// Skips by reading rather than seeking, so that a stream ending inside the skipped part is
// noticed. 600 bytes are taken as 256, 256 and 88.
bool skip_bytes(TextStream* s, std::size_t n) {
  std::uint8_t scratch[256];
  while (n) {
    std::size_t k = n < sizeof scratch ? n : sizeof scratch;
    if (!read_bytes(s, scratch, k)) return false;
    n -= k;
  }
  return true;
}

// A failed tell is recorded and comes back as a negative number, which also fails the later
// comparison with a record's end.
std::int64_t position_of(TextStream* s) {
  std::int32_t here = stream_tell(s);
  if (here < 0) read_failure();
  return here;
}

bool seek_to(TextStream* s, std::int64_t position) {
  if (g_read.failed) return false;
  // Positions are computed in 64 bits, so start plus length cannot wrap around; they are brought
  // into the stream's 32-bit range here, before the cast.
  if (position < 0 || position > INT32_MAX ||
      stream_seek(s, static_cast<std::int32_t>(position)) < 0) {
    read_failure();
    return false;
  }
  return true;
}

// Whether a region ending at `end` lies within the limit that encloses it.
bool within_limit(std::int64_t end) { return g_read.limit < 0 || end <= g_read.limit; }

// Replaces the limit for one record body and restores the outer one on every way out. The record's
// end must have passed record_length_valid first: that check against the outer limit is what keeps
// nested limits from growing.
class LimitScope {
 public:
  explicit LimitScope(std::int64_t end) : saved_(g_read.limit) { g_read.limit = end; }
  ~LimitScope() { g_read.limit = saved_; }
  LimitScope(const LimitScope&) = delete;
  LimitScope& operator=(const LimitScope&) = delete;

 private:
  std::int64_t saved_;
};

// Nothing here clears the new record, and the list readers store no closing null behind the last
// one, so they count on alloc_block handing out zeroed memory.
template <typename T>
T* new_record() {
  T* r = static_cast<T*>(alloc_block(sizeof(T)));
  if (!r) read_failure();
  return r;
}

// A tree string into *out (a pool string, or null), or skipped when out is null.
bool read_old_string(TextStream* s, char** out) {
  // The old layout starts a text with a mark: LIST_END for no text, ELEMENT_MARK for characters up
  // to a NUL. read_string has already set *out to null, so the early returns leave it null.
  std::uint8_t first;
  if (!read_u8(s, &first)) return false;
  if (first == LIST_END) return true;
  if (first != ELEMENT_MARK) {
    read_failure();
    return false;
  }
  char* buffer = nullptr;
  if (out) {
    buffer = static_cast<char*>(alloc_block(kOldTreeStringSize));
    if (!buffer) {
      read_failure();
      return false;
    }
  }
  // What does not fit is skipped up to the text's NUL.
  std::size_t n = 0;
  for (;;) {
    std::uint8_t c;
    if (!read_u8(s, &c)) {
      free_block(buffer);
      return false;
    }
    if (c == 0) break;
    if (n < kOldTreeStringSize - 1) {
      if (buffer) buffer[n] = static_cast<char>(c);
      ++n;
    }
  }
  if (!buffer) return true;
  // An empty old text is left as null, just like an absent one. In the counted layout the two
  // differ: a count of 1 gives an allocated empty string, a count of 0 gives null.
  if (n > 0) {
    buffer[n] = '\0';
    *out = pool_strdup(buffer);
    if (!*out) read_failure();
  }
  free_block(buffer);
  return !g_read.failed;
}

// The stored count is the length plus one and the NUL itself is not in the stream: "abc" is the
// count 4 followed by three bytes. A null out means the text is passed over without allocating. On
// failure *out is null, so a caller has nothing to free.
bool read_string(TextStream* s, char** out) {
  if (out) *out = nullptr;
  if (old_string_layout()) return read_old_string(s, out);
  std::uint16_t count;
  if (!read_u16(s, &count)) return false;
  if (count == 0) return true;
  // Checked before allocating, so that a damaged count neither requests a block of that size nor
  // swallows the data behind it.
  if (count > kTreeStringMaxCount) {
    read_failure();
    return false;
  }
  std::size_t length = count - 1u;
  if (!out) return skip_bytes(s, length);
  char* text = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(length + 1)));
  if (!text) {
    read_failure();
    return false;
  }
  if (!read_bytes(s, text, length)) {
    free_block(text);
    return false;
  }
  text[length] = '\0';
  *out = text;
  return true;
}

// The optional mark of a side record: true with *present set, false on damage.
bool read_record_mark(TextStream* s, bool* present) {
  std::uint8_t mark;
  if (!read_u8(s, &mark)) return false;
  if (mark == LIST_END) {
    *present = false;
    return true;
  }
  if (mark != ELEMENT_MARK) {
    read_failure();
    return false;
  }
  *present = true;
  return true;
}

// Older sub-versions wrote one general kind and a word that narrows it. At sub-version 8 or below,
// KIND_VRK_COMMAND followed by 3 becomes KIND_RESOURCE, and any word other than 2, 3 or 4 keeps
// the kind. The word is consumed even when the kind stays, so this runs exactly once per element,
// behind the header text. A failed read returns the kind unchanged; callers look at g_read.failed.
std::uint16_t map_kind(TextStream* s, std::uint16_t kind) {
  std::uint16_t word;
  if (kind == KIND_VRK_COMMAND && file_format_subversion <= 8) {
    if (!read_u16(s, &word)) return kind;
    switch (word) {
      case 2: return KIND_PROGRAM_CALL;
      case 3: return KIND_RESOURCE;
      case 4: return KIND_VARIANT;
      default: return KIND_VRK_COMMAND;
    }
  }
  if (kind == KIND_BLOCK && file_format_subversion < 2) {
    if (!read_u16(s, &word)) return kind;
    return word == 3 ? KIND_FUNCTION : KIND_BLOCK;
  }
  return kind;
}

// --- Side records (c null: the record is read and dropped) ---------------------------------

bool read_values(TextStream* s, VrkValue** out);

// Operands and values nest in each other, and every list on the way counts towards the nesting
// limit. A null out drops the list: the same bytes are read into a scratch record and its texts
// are skipped, which keeps the stream in step.
bool read_operands(TextStream* s, VrkOperand** out) {
  ReadNesting nesting;
  if (!nesting.ok()) return false;
  VrkOperand** tail = out;
  for (;;) {
    bool present;
    if (!read_record_mark(s, &present)) return false;
    if (!present) return true;
    VrkOperand scratch{};
    VrkOperand* op = &scratch;
    // The record is linked in before its fields are read, so after a failure what was read so far
    // still hangs on its owner and is released with it.
    if (tail) {
      op = new_record<VrkOperand>();
      if (!op) return false;
      *tail = op;
      tail = &op->next;
    }
    const bool keep = tail != nullptr;
    if (!read_u16(s, &op->value16) || !read_u8(s, &op->value8) ||
        !read_string(s, keep ? &op->text : nullptr))
      return false;
    if (!old_operand_layout()) {
      if (!read_values(s, keep ? &op->values : nullptr)) return false;
      continue;
    }
    // The old layout's second text and nested operands become the operand's one value.
    VrkValue* value = nullptr;
    if (keep) {
      value = new_record<VrkValue>();
      if (!value) return false;
      op->values = value;
    }
    if (!read_string(s, value ? &value->text : nullptr) ||
        !read_operands(s, value ? &value->operands : nullptr))
      return false;
    // An old operand with neither a second text nor nested operands ends up with no value list,
    // not with one empty value.
    if (value && !value->text && !value->operands) {
      free_block(value);
      op->values = nullptr;
    }
  }
}

bool read_values(TextStream* s, VrkValue** out) {
  ReadNesting nesting;
  if (!nesting.ok()) return false;
  VrkValue** tail = out;
  for (;;) {
    bool present;
    if (!read_record_mark(s, &present)) return false;
    if (!present) return true;
    VrkValue scratch{};
    VrkValue* value = &scratch;
    if (tail) {
      value = new_record<VrkValue>();
      if (!value) return false;
      *tail = value;
      tail = &value->next;
    }
    const bool keep = tail != nullptr;
    if (!read_string(s, keep ? &value->text : nullptr) ||
        !read_operands(s, keep ? &value->operands : nullptr))
      return false;
  }
}

bool read_vrk_command(TextStream* s, Construct* c) {
  bool present;
  if (!read_record_mark(s, &present)) return false;
  if (!present) return true;
  VrkCommandRecord scratch{};
  VrkCommandRecord* r = &scratch;
  if (c) {
    r = new_record<VrkCommandRecord>();
    if (!r) return false;
    // Attached before the fields are filled, so that freeing the construct after a failed read
    // frees the record too. The other side records do the same.
    set_vrk_command_record(c, r);
  }
  if (!read_u16(s, &r->type)) return false;
  // The type decides whether a second text follows. With an unknown type the rest of the record
  // could not be located, so the read fails here.
  if (r->type != 1 && r->type != 2) {
    read_failure();
    return false;
  }
  if (!read_u8(s, &r->value8) || !read_string(s, c ? &r->text1 : nullptr)) return false;
  if (r->type == 2 && !read_string(s, c ? &r->text2 : nullptr)) return false;
  return read_operands(s, c ? &r->operands : nullptr);
}

// The subkind selects the layout: 7 has a bare text, 1 to 6 have an optional marked record, and
// any other value has nothing further in the stream. put_lum_cond must keep the same order field
// by field.
bool read_lum_cond(TextStream* s, Construct* c) {
  std::uint16_t subkind;
  if (!read_u16(s, &subkind)) return false;
  if (c) set_lum_cond_subkind(c, subkind);
  if (subkind == 7) {
    char* text = nullptr;
    if (!read_string(s, c ? &text : nullptr)) return false;
    set_construct_text(c, text);
    return true;
  }
  if (subkind < 1 || subkind > 6) return true;
  bool present;
  if (!read_record_mark(s, &present)) return false;
  if (!present) return true;
  LumCondRecord scratch{};
  LumCondRecord* r = &scratch;
  if (c) {
    r = new_record<LumCondRecord>();
    if (!r) return false;
    set_lum_cond_record(c, r);
  }
  auto text = [&](int i) { return read_string(s, c ? &r->texts[i] : nullptr); };
  switch (subkind) {
    case 1:
      return read_u16(s, &r->values[0]) && text(0);
    case 2:
      return read_u16(s, &r->values[0]) && read_u16(s, &r->values[1]) && text(0);
    case 3:
      return read_u16(s, &r->values[0]) && text(0) && text(1) && text(2) &&
             read_u16(s, &r->values[1]) && read_u16(s, &r->values[2]) && text(3) && text(4) &&
             text(5);
    case 4:
      if (!read_u16(s, &r->values[0]) || !read_u16(s, &r->values[1]) || !text(0) || !text(1))
        return false;
      // The third text exists from sub-version 14 on. For sub-version 13 the element ends after
      // two texts, and trying to read a third would take bytes of the next list.
      return file_format_subversion < 14 || text(2);
    case 5:
      return read_bytes(s, r->bytes, sizeof r->bytes);
    default:  // 6
      return read_bytes(s, r->bytes, sizeof r->bytes) && text(0);
  }
}

bool read_lum_proc(TextStream* s, Construct* c) {
  bool present;
  if (!read_record_mark(s, &present)) return false;
  if (!present) return true;
  LumProcOptions scratch{};
  LumProcOptions* r = &scratch;
  if (c) {
    r = new_record<LumProcOptions>();
    if (!r) return false;
    set_lum_proc_options(c, r);
  }
  // The order is that of the stream, not of the struct's names: byte2 comes before byte1, with
  // value_after_bytes between them. put_lum_proc writes the same sequence.
  if (!read_u16(s, &r->values[0]) || !read_u16(s, &r->values[1]) ||
      !read_u16(s, &r->values[2]) || !read_u8(s, &r->byte2) ||
      !read_u16(s, &r->value_after_bytes) || !read_u8(s, &r->byte1) || !read_u8(s, &r->final_byte))
    return false;
  for (char*& text : r->texts)
    if (!read_string(s, c ? &text : nullptr)) return false;
  return read_u16(s, &r->value_after_texts);
}

bool read_variable(TextStream* s, Construct* c) {
  bool present;
  if (!read_record_mark(s, &present)) return false;
  if (!present) return true;
  VariableRecord scratch{};
  VariableRecord* r = &scratch;
  if (c) {
    r = new_record<VariableRecord>();
    if (!r) return false;
    set_variable_record(c, r);
  }
  return read_u16(s, &r->value) && read_string(s, c ? &r->text1 : nullptr) &&
         read_string(s, c ? &r->text2 : nullptr);
}

bool read_variant(TextStream* s, Construct* c) {
  bool present;
  if (!read_record_mark(s, &present)) return false;
  if (!present) return true;
  VariantRecord scratch{};
  VariantRecord* r = &scratch;
  if (c) {
    r = new_record<VariantRecord>();
    if (!r) return false;
    set_variant_record(c, r);
  }
  return read_string(s, c ? &r->text1 : nullptr) && read_string(s, c ? &r->text2 : nullptr);
}

// The payload of a kind without child lists of its own handling (c null: skipped). Owner
// kind and role of a placeholder index the prompt tables later, so they must name a kind and
// a role.
bool read_payload(TextStream* s, std::uint16_t kind, Construct* c) {
  switch (kind) {
    case KIND_PLACEHOLDER: {
      std::uint16_t owner, role;
      if (!read_u16(s, &owner) || !read_u16(s, &role)) return false;
      if (owner > kLastConstructKind || role > kLastChildRole) {
        read_failure();
        return false;
      }
      set_placeholder_place(c, owner, role);
      return true;
    }
    case KIND_STATEMENT:
    case KIND_FREE_FORMAT: {
      char* text = nullptr;
      if (!read_string(s, c ? &text : nullptr)) return false;
      set_construct_text(c, text);
      return true;
    }
    case KIND_VRK_COMMAND: return read_vrk_command(s, c);
    case KIND_LUM_COND: return read_lum_cond(s, c);
    case KIND_LUM_PROC: return read_lum_proc(s, c);
    case KIND_VARIABLE: return read_variable(s, c);
    case KIND_VARIANT: return read_variant(s, c);
    // These kinds store nothing between the header text and their child lists. A kind the format
    // does not know is refused by stream_kind before it can get here.
    default: return true;
  }
}

// --- The full reader ---------------------------------------------------------------------------

struct ListBuilder {
  Construct* head = nullptr;
  Construct* tail = nullptr;
  // Clears next, so the list is properly ended after every append and can be freed at any moment
  // of a failing read.
  void append(Construct* c) {
    c->next = nullptr;
    if (tail)
      tail->next = c;
    else
      head = c;
    tail = c;
  }
};

// Full and Skeleton call the readers here directly, with failure as the return value. Other goes
// through a function pointer, whose failure can be seen only in load_ok and the stream's state.
enum class BodyKind { Full, Skeleton, Other };

bool read_full_list(WindowRef w, TextStream* s, std::uint16_t flags, Construct** out);
bool read_skeleton_body(WindowRef w, TextStream* s, std::uint16_t flags, Construct** out);
bool read_segment_rest(WindowRef w, TextStream* s, std::uint16_t flags, Construct* segment,
                       std::uint8_t body_flags, BodyKind body_kind, BodyReader other);

// READ_ZERO_LINES wins over READ_KEEP_LINES when both are set; with neither, line numbers become
// 0.
bool lines_kept(std::uint16_t flags) {
  return (flags & READ_KEEP_LINES) && !(flags & READ_ZERO_LINES);
}

// Each child list of the kind is present in the stream, an empty one as a lone LIST_END, so the
// number and order of slots must agree with the writer's. The list is attached before ok is
// tested: a list read in part then belongs to the construct and goes with it.
bool read_lists(WindowRef w, TextStream* s, std::uint16_t flags, Construct* c) {
  KindSlots slots = kind_child_roles(c->kind);
  for (int i = 0; i < slots.count; ++i) {
    Construct* list = nullptr;
    bool ok = read_full_list(w, s, flags, &list);
    set_child(list, c, slots.roles[i]);
    if (!ok) return false;
  }
  return true;
}

// One element behind its mark. *out receives the construct as soon as it exists, so that
// the caller frees it with the list whatever happens.
bool read_full_element(WindowRef w, TextStream* s, std::uint16_t flags, Construct** out) {
  *out = nullptr;
  std::uint16_t kind, line;
  if (!read_u16(s, &kind)) return false;
  // The kind is checked before a construct is allocated, since later steps look up child roles by
  // it.
  if (kind == KIND_NONE || kind > kLastConstructKind) {
    read_failure();
    return false;
  }
  Construct* c = alloc_construct(kind);
  if (!c) {
    read_failure();
    return false;
  }
  *out = c;
  if (!read_u16(s, &line)) return false;
  c->line = lines_kept(flags) ? line : 0;

  char* header = nullptr;
  // Whether a header text is present depends on the kind as stored, so it is read before the kind
  // is mapped. It stays in a local variable because mapping or conversion may give a kind that
  // carries none.
  if (has_header_text(c) && !read_string(s, &header)) return false;
  std::uint16_t mapped = map_kind(s, kind);
  c->kind = mapped;

  bool taken = false;
  if (!g_read.failed && (flags & READ_CONVERT_VRX) && g_converter) {
    // load_ok may already be 0 from an earlier error of the caller. Setting it to 1 for the call
    // shows whether the converter itself failed; then the caller's value is put back and a new
    // failure is recorded on top.
    std::uint16_t caller_load_ok = load_ok;
    load_ok = 1;
    taken = g_converter(mapped, c, w, s, flags) != 0;
    bool converted = load_ok != 0 && !g_read.failed && !stream_failed(s);
    load_ok = caller_load_ok;
    if (!converted) read_failure();
  }

  bool ok = !g_read.failed;
  // A converter that takes the element has consumed everything up to its end, child lists
  // included, so nothing more may be read for it here.
  if (ok && !taken) {
    if (!stream_kind(c->kind, true)) {
      read_failure();
      ok = false;
    } else if (c->kind == KIND_SEGMENT) {
      // A segment that fails is freed at once, unlike other elements, which stay in the list with
      // what was read of them.
      ok = read_segment_rest(w, s, flags, c, SEGMENT_BODY_LOADED, BodyKind::Full, nullptr);
      if (!ok) {
        free_block(header);
        *out = free_construct_list(w, c);
        return false;
      }
    } else {
      ok = read_payload(s, c->kind, c) && read_lists(w, s, flags, c);
    }
  }

  // The header text stays only when the (possibly converted) kind still carries one.
  if (header && has_header_text(c) && !get_header_text(c))
    set_header_text(c, header);
  else
    free_block(header);
  return ok;
}

// Elements are introduced by ELEMENT_MARK and the list is closed by LIST_END; any other control
// byte is damage. On failure *out still holds the elements read so far, and the caller owns them.
bool read_full_list(WindowRef w, TextStream* s, std::uint16_t flags, Construct** out) {
  *out = nullptr;
  ReadNesting nesting;
  if (!nesting.ok()) return false;
  ListBuilder list;
  std::uint8_t control;
  bool ok = read_u8(s, &control);
  while (ok && control == ELEMENT_MARK) {
    Construct* c = nullptr;
    ok = read_full_element(w, s, flags, &c);
    if (c) list.append(c);
    if (ok) ok = read_u8(s, &control);
  }
  if (ok && control != LIST_END) {
    read_failure();
    ok = false;
  }
  *out = list.head;
  return ok;
}

// --- The skeleton reader --------------------------------------------------------------------

bool read_skeleton_into(WindowRef w, TextStream* s, std::uint16_t flags, ListBuilder& out);

// Unlike the full reader this one runs no converter, so a kind without a layout is refused
// straight away, before mapping. Header texts are skipped even for the kinds that are kept.
bool read_skeleton_element(WindowRef w, TextStream* s, std::uint16_t flags, ListBuilder& out) {
  std::uint16_t kind, line;
  if (!read_u16(s, &kind)) return false;
  if (kind == KIND_NONE || kind > kLastConstructKind || !stream_kind(kind, true)) {
    read_failure();
    return false;
  }
  if (!read_u16(s, &line)) return false;
  if (kind_has_header_text(kind) && !read_string(s, nullptr)) return false;
  kind = map_kind(s, kind);
  if (g_read.failed) return false;

  if (!skeleton_kind(kind)) {
    // Flattened: the payload is skipped and the structural elements inside are lifted.
    if (!read_payload(s, kind, nullptr)) return false;
    // The children are read into the same builder as the element's neighbours. A dropped element
    // with two segments inside thus puts both, in stream order, where it stood itself.
    KindSlots slots = kind_child_roles(kind);
    for (int i = 0; i < slots.count; ++i)
      if (!read_skeleton_into(w, s, flags, out)) return false;
    return true;
  }

  Construct* c = alloc_construct(kind);
  if (!c) {
    read_failure();
    return false;
  }
  // Appended before its contents are read, so that read_skeleton_body finds and frees it if the
  // rest fails.
  out.append(c);
  c->line = lines_kept(flags) ? line : 0;
  if (kind == KIND_SEGMENT)
    return read_segment_rest(w, s, flags, c, SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON,
                             BodyKind::Skeleton, nullptr);

  // Which lists stay in full and which become skeletons, in slot order.
  bool full[3] = {true, false, true};
  // By default the outer two slots are read in full and the middle one as a skeleton; an action
  // block keeps just its first list in full. The array has three entries, so a kind added to
  // skeleton_kind may have at most three child lists.
  if (kind == KIND_ACTION_BLOCK) full[2] = false;  // head, body, abnormal end
  KindSlots slots = kind_child_roles(kind);
  for (int i = 0; i < slots.count; ++i) {
    Construct* list = nullptr;
    bool ok = full[i] ? read_full_list(w, s, flags, &list) : read_skeleton_body(w, s, flags, &list);
    set_child(list, c, slots.roles[i]);
    if (!ok) return false;
  }
  return true;
}

// Appends to the caller's builder and frees nothing on failure; cleaning up is left to the owner
// of the builder.
bool read_skeleton_into(WindowRef w, TextStream* s, std::uint16_t flags, ListBuilder& out) {
  ReadNesting nesting;
  if (!nesting.ok()) return false;
  std::uint8_t control;
  if (!read_u8(s, &control)) return false;
  while (control == ELEMENT_MARK) {
    if (!read_skeleton_element(w, s, flags, out)) return false;
    if (!read_u8(s, &control)) return false;
  }
  if (control != LIST_END) {
    read_failure();
    return false;
  }
  return true;
}

// A skeleton list of its own; on failure nothing of it is left.
bool read_skeleton_body(WindowRef w, TextStream* s, std::uint16_t flags, Construct** out) {
  ListBuilder list;
  bool ok = read_skeleton_into(w, s, flags, list);
  if (!ok) {
    free_construct_list(w, list.head);
    list.head = nullptr;
  }
  *out = list.head;
  return ok;
}

// --- Segment records ----------------------------------------------------------------------------

bool read_body(WindowRef w, TextStream* s, std::uint16_t flags, BodyKind kind, BodyReader other,
               Construct** body) {
  *body = nullptr;
  // The function pointer is used for BodyKind::Other alone, so callers asking for Full or Skeleton
  // may pass null.
  switch (kind) {
    case BodyKind::Full: return read_full_list(w, s, flags, body);
    case BodyKind::Skeleton: return read_skeleton_body(w, s, flags, body);
    default: break;
  }
  // A reader of another module reports failures only through load_ok.
  std::uint16_t caller_load_ok = load_ok;
  load_ok = 1;
  *body = other(w, s, flags);
  bool ok = load_ok != 0 && !g_read.failed && !stream_failed(s);
  load_ok = caller_load_ok;
  if (!ok) read_failure();
  return ok;
}

// The record's stored length must cover its header and end byte and stay inside what
// encloses it; 0 stands for a body to be read at once.
bool record_length_valid(std::int64_t start, std::uint32_t length) {
  if (length == 0) return true;
  // With a limit of 500, a record at 100 may be 400 bytes long but not 401. The sum is formed in
  // 64 bits, so a huge stored length cannot wrap around and pass.
  if (length <= kSegmentRecordHeaderSize || !within_limit(start + length) ||
      start + length > INT32_MAX) {
    read_failure();
    return false;
  }
  return true;
}

// Reads what follows the segment's kind and line: the flags byte and id where the version has
// them, the title list, the record header and then the body. The body is either read now or left
// in the file with its offset noted. On failure the segment keeps whatever was attached, for the
// caller to free.
bool read_segment_rest(WindowRef w, TextStream* s, std::uint16_t flags, Construct* segment,
                       std::uint8_t body_flags, BodyKind body_kind, BodyReader other) {
  const bool v3 = file_version_at_least("3.0");
  std::uint8_t lines_bit = 0;
  if (v3 && file_format_subversion >= 3) {
    std::uint8_t stored;
    if (!read_u8(s, &stored)) return false;
    // Of the stored flags just the lines bit is taken over; whether a body is loaded or on file is
    // decided by this read.
    lines_bit = stored & SEGMENT_LINES_INVALID;
  }
  if (flags & READ_ZERO_LINES) lines_bit = SEGMENT_LINES_INVALID;

  std::uint32_t id = 0;
  if (v3 && file_format_subversion >= 6 && !read_u32(s, &id)) return false;
  // An id of 0 means the file has none. Otherwise last_level_id is raised to the largest id met:
  // at 40, reading a segment with id 57 moves it to 57, reading id 12 leaves it alone.
  if ((flags & READ_NEW_SEGMENT_IDS) || id == 0) {
    id = next_segment_id();
  } else if (id > last_level_id) {
    last_level_id = id;
  }

  Construct* title = nullptr;
  bool ok = read_full_list(w, s, flags, &title);
  // Created before the title's result is tested, so that even a title read in part gets an owner.
  // If the info itself cannot be created, the title has to be freed separately.
  SegmentInfo* info = create_segment_info(id);
  if (!info) {
    free_construct_list(w, title);
    read_failure();
    return false;
  }
  set_segment_info(segment, info);
  set_child(title, segment, ROLE_HEADER);
  if (!ok) return false;

  std::int64_t start = position_of(s);
  SegmentRecordHeader header{};
  if (start < 0 || !read_u32(s, &header.record_length) || !read_u32(s, &header.source_length) ||
      !read_u32(s, &header.source_position))
    return false;
  info->source_length = header.source_length;
  info->source_position = header.source_position;
  // The offset is where the record header starts, not the body: a later load or copy begins with
  // the stored length.
  info->record_offset = info->kept_record_offset = static_cast<std::uint32_t>(start);
  if (!record_length_valid(start, header.record_length)) return false;
  const std::int64_t end = start + header.record_length;

  if ((flags & READ_BODIES_NOW) || header.record_length == 0) {
    info->source_length = info->source_position = 0;
    // A full body read at once is not on file anywhere the document pages from (it comes
    // from an inserted file or a clipboard block): it keeps no record offsets, so that no
    // rollback can ever take it for a clean record of the segment file.
    if (body_flags & SEGMENT_BODY_LOADED) info->record_offset = info->kept_record_offset = 0;
    set_segment_flags(segment, static_cast<std::uint8_t>(body_flags | lines_bit));
    std::uint16_t body_read_flags =
        lines_bit ? static_cast<std::uint16_t>(flags | READ_ZERO_LINES) : flags;
    Construct* body = nullptr;
    {
      // A record of known length confines the records nested in it; without a length the enclosing
      // limit stays in force.
      LimitScope scope(header.record_length ? end : g_read.limit);
      ok = read_body(w, s, body_read_flags, body_kind, other, &body);
    }
    set_child(body, segment, ROLE_BODY);
    if (!ok) return false;
    // The body must end exactly at the stored end. A difference means that length and contents
    // disagree, and the next element would be read from the wrong place.
    if (header.record_length && position_of(s) != end) {
      read_failure();
      return false;
    }
    return true;
  }

  // The body stays unread. The seek puts the stream behind the record, where the control byte of
  // the next element is expected.
  set_segment_flags(segment, static_cast<std::uint8_t>(lines_bit | SEGMENT_BODY_ON_FILE));
  return seek_to(s, end);
}

// --- Writing primitives --------------------------------------------------------------------------

int g_write_depth = 0;

// Uses the same limit as the reader: a tree nested more deeply could be written but would be
// refused when read back.
class WriteNesting {
 public:
  WriteNesting() : ok_(++g_write_depth <= kMaxListNesting) {
    if (!ok_) write_ok = 0;
  }
  ~WriteNesting() { --g_write_depth; }
  WriteNesting(const WriteNesting&) = delete;
  WriteNesting& operator=(const WriteNesting&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

bool put_bytes(TextStream* s, const void* data, std::size_t n) {
  if (n == 0) return !stream_failed(s);
  if (stream_write(s, data, static_cast<int>(n)) != 0) {
    write_ok = 0;
    return false;
  }
  return true;
}

bool put_u8(TextStream* s, std::uint8_t value) { return put_bytes(s, &value, 1); }

bool put_u16(TextStream* s, std::uint16_t value) {
  std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  return put_bytes(s, b, 2);
}

bool put_u32(TextStream* s, std::uint32_t value) {
  std::uint8_t b[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                       static_cast<std::uint8_t>(value >> 16),
                       static_cast<std::uint8_t>(value >> 24)};
  return put_bytes(s, b, 4);
}

// Null is stored as count 0 and an empty text as count 1, so the reader can tell them apart.
// Longer texts are cut to kTreeTextMaxLength before the length goes into the 16-bit count.
bool put_string(TextStream* s, const char* text) {
  if (!text) return put_u16(s, 0);
  std::size_t length = std::strlen(text);
  if (length > kTreeTextMaxLength) length = kTreeTextMaxLength;
  return put_u16(s, static_cast<std::uint16_t>(length + 1)) && put_bytes(s, text, length);
}

bool put_absent(TextStream* s) { return put_u8(s, LIST_END); }

bool put_values(TextStream* s, const VrkValue* value);

// Writes the present layout alone, whatever version the tree was read from, so the stream's header
// must name a version for which read_operands expects value lists.
bool put_operands(TextStream* s, const VrkOperand* op) {
  WriteNesting nesting;
  if (!nesting.ok()) return false;
  for (; op; op = op->next)
    if (!put_u8(s, ELEMENT_MARK) || !put_u16(s, op->value16) || !put_u8(s, op->value8) ||
        !put_string(s, op->text) || !put_values(s, op->values))
      return false;
  return put_u8(s, LIST_END);
}

bool put_values(TextStream* s, const VrkValue* value) {
  WriteNesting nesting;
  if (!nesting.ok()) return false;
  for (; value; value = value->next)
    if (!put_u8(s, ELEMENT_MARK) || !put_string(s, value->text) ||
        !put_operands(s, value->operands))
      return false;
  return put_u8(s, LIST_END);
}

bool put_vrk_command(TextStream* s, const Construct* c) {
  const VrkCommandRecord* r = vrk_command_record(c);
  if (!r) return put_absent(s);
  // The reader refuses every other type, so writing one would make a file that cannot be loaded
  // again.
  if (r->type != 1 && r->type != 2) {
    internal_error(kInternalStructureError, kUnknownCommandTypeCode);
    write_ok = 0;
    return false;
  }
  if (!put_u8(s, ELEMENT_MARK) || !put_u16(s, r->type) || !put_u8(s, r->value8) ||
      !put_string(s, r->text1))
    return false;
  if (r->type == 2 && !put_string(s, r->text2)) return false;
  return put_operands(s, r->operands);
}

bool put_lum_cond(TextStream* s, const Construct* c) {
  // Mirrors read_lum_cond. Subkind 4 gets its third text unconditionally, so the stream has to be
  // labelled with sub-version 14 or later.
  std::uint16_t subkind = lum_cond_subkind(c);
  if (!put_u16(s, subkind)) return false;
  if (subkind == 7) return put_string(s, get_construct_text(c));
  if (subkind < 1 || subkind > 6) return true;
  const LumCondRecord* r = lum_cond_record(c);
  if (!r) return put_absent(s);
  if (!put_u8(s, ELEMENT_MARK)) return false;
  auto text = [&](int i) { return put_string(s, r->texts[i]); };
  switch (subkind) {
    case 1: return put_u16(s, r->values[0]) && text(0);
    case 2: return put_u16(s, r->values[0]) && put_u16(s, r->values[1]) && text(0);
    case 3:
      return put_u16(s, r->values[0]) && text(0) && text(1) && text(2) &&
             put_u16(s, r->values[1]) && put_u16(s, r->values[2]) && text(3) && text(4) &&
             text(5);
    case 4:
      return put_u16(s, r->values[0]) && put_u16(s, r->values[1]) && text(0) && text(1) &&
             text(2);
    case 5: return put_bytes(s, r->bytes, sizeof r->bytes);
    default: return put_bytes(s, r->bytes, sizeof r->bytes) && text(0);
  }
}

bool put_lum_proc(TextStream* s, const Construct* c) {
  const LumProcOptions* r = lum_proc_options(c);
  if (!r) return put_absent(s);
  if (!put_u8(s, ELEMENT_MARK) || !put_u16(s, r->values[0]) || !put_u16(s, r->values[1]) ||
      !put_u16(s, r->values[2]) || !put_u8(s, r->byte2) || !put_u16(s, r->value_after_bytes) ||
      !put_u8(s, r->byte1) || !put_u8(s, r->final_byte))
    return false;
  for (const char* text : r->texts)
    if (!put_string(s, text)) return false;
  return put_u16(s, r->value_after_texts);
}

bool put_variable(TextStream* s, const Construct* c) {
  const VariableRecord* r = variable_record(c);
  if (!r) return put_absent(s);
  return put_u8(s, ELEMENT_MARK) && put_u16(s, r->value) && put_string(s, r->text1) &&
         put_string(s, r->text2);
}

bool put_variant(TextStream* s, const Construct* c) {
  const VariantRecord* r = variant_record(c);
  if (!r) return put_absent(s);
  return put_u8(s, ELEMENT_MARK) && put_string(s, r->text1) && put_string(s, r->text2);
}

// Writes mark, kind, line and then either the header text or the payload; child lists and the rest
// of a segment follow from write_list. A kind with a header text returns before the switch, while
// the reader would read both, so the kinds handled in the switch must not have one.
bool put_element(TextStream* s, const Construct* c) {
  if (!stream_kind(c->kind, false)) {
    internal_error(kInternalStructureError, kUnknownKindCode);
    write_ok = 0;
    return false;
  }
  if (!put_u8(s, ELEMENT_MARK) || !put_u16(s, c->kind) || !put_u16(s, c->line)) return false;
  if (has_header_text(c)) return put_string(s, get_header_text(c));
  switch (c->kind) {
    case KIND_PLACEHOLDER:
      return put_u16(s, placeholder_owner_kind(c)) && put_u16(s, placeholder_role(c));
    case KIND_STATEMENT:
    case KIND_FREE_FORMAT: return put_string(s, get_construct_text(c));
    case KIND_VRK_COMMAND: return put_vrk_command(s, c);
    case KIND_LUM_COND: return put_lum_cond(s, c);
    case KIND_LUM_PROC: return put_lum_proc(s, c);
    case KIND_VARIABLE: return put_variable(s, c);
    case KIND_VARIANT: return put_variant(s, c);
    default: return true;
  }
}

// --- Writing segments ----------------------------------------------------------------------------

TextStream* open_segment_stream(bool* opened) {
  *opened = false;
  // Installed hooks take over entirely. Otherwise a stream that is already open is used as it is,
  // with *opened false, and a closed file is opened for reading with *opened true, which tells the
  // caller to close it again.
  if (g_hooks.open_segment_file) return g_hooks.open_segment_file(opened);
  DocumentFile* file = segment_file;
  if (!file) return nullptr;
  if (file->stream) return file->stream;
  if (!file->path[0]) return nullptr;
  file->stream = stream_open(file->path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_NONE, 0);
  *opened = file->stream != nullptr;
  return file->stream;
}

void close_segment_stream() {
  if (g_hooks.close_segment_file) {
    g_hooks.close_segment_file();
    return;
  }
  if (segment_file && segment_file->stream) {
    stream_close(segment_file->stream);
    segment_file->stream = nullptr;
  }
}

bool copy_range(TextStream* source, std::uint32_t offset, TextStream* destination,
                std::uint32_t length, std::uint32_t* copied) {
  if (copied) *copied = 0;
  // Source and destination must be different streams: with one shared position, each read would
  // move the place of the next write.
  if (!source || !destination || source == destination || offset > INT32_MAX) return false;
  if (stream_seek(source, static_cast<std::int32_t>(offset)) < 0) return false;
  // Length 0 means a whole segment record, whose length is its own first field. The second seek
  // goes back so that this field is copied too.
  if (length == 0) {
    if (!read_record_u32(source, &length)) return false;
    if (length <= kSegmentRecordHeaderSize) return false;
    if (stream_seek(source, static_cast<std::int32_t>(offset)) < 0) return false;
  }
  auto* buffer = static_cast<std::uint8_t*>(alloc_block(kCopyBlockSize));
  if (!buffer) return false;
  std::uint32_t left = length;
  bool ok = true;
  // Copies in blocks: 10000 bytes go as 4096, 4096 and 1808. After a failure the destination may
  // hold part of the range, and *copied stays 0.
  while (ok && left) {
    int n = static_cast<int>(left < kCopyBlockSize ? left : kCopyBlockSize);
    ok = stream_read(source, buffer, n) == n && stream_write(destination, buffer, n) == 0;
    left -= static_cast<std::uint32_t>(n);
  }
  free_block(buffer);
  if (ok && copied) *copied = length;
  return ok;
}

bool copy_record(std::uint32_t offset, std::uint32_t length, TextStream* stream,
                 std::uint32_t* copied) {
  // Offset 0 stands for a segment without a record; a real record cannot lie there, because the
  // file header does.
  if (offset == 0) return false;
  bool opened = false;
  TextStream* source = open_segment_stream(&opened);
  if (!source) return false;
  diagram_busy_cursor(true);
  bool ok = copy_range(source, offset, stream, length, copied);
  if (opened) close_segment_stream();
  diagram_busy_cursor(false);
  return ok;
}

}  // namespace

// Tells whether the records on file still match what is in memory, at every depth. A segment
// without a record, or one loaded but not clean, makes the answer false; a body not in memory
// cannot have been edited and needs no descent.
bool resident_body_unchanged(const Construct* list) {
  for (const Construct* e = list; e; e = e->next) {
    if (e->kind == KIND_SEGMENT) {
      std::uint8_t f = segment_flags(e);
      const SegmentInfo* info = segment_info(e);
      if (!info || info->record_offset == 0) return false;
      if ((f & SEGMENT_BODY_LOADED) && !(f & SEGMENT_CLEAN)) return false;
      if (segment_body_in_memory(e) && !resident_body_unchanged(info->body)) return false;
      continue;
    }
    int ok = for_each_child_list(0, const_cast<Construct*>(e), [](Construct* child) {
      return resident_body_unchanged(child) ? 1 : 0;
    });
    if (!ok) return false;
  }
  return true;
}

namespace {

// After a record was copied from old_start to its new place, the resident segments nested in
// it lie at the same distance from its start as before.
void shift_nested_offsets(Construct* list, std::uint32_t old_start, std::uint32_t old_end,
                          std::uint32_t new_start) {
  for (Construct* e = list; e; e = e->next) {
    if (e->kind == KIND_SEGMENT) {
      SegmentInfo* info = segment_info(e);
      if (!info) continue;
      // A record copied from 1000..1500 to 4000 moves a nested offset of 1200 to 1200 - 1000 +
      // 4000 = 4200. Offsets outside the old range, including 0, do not belong to the copied bytes
      // and stay. For a move towards the start of the file the unsigned arithmetic still gives the
      // right result.
      if (info->record_offset > old_start && info->record_offset < old_end)
        info->record_offset = info->record_offset - old_start + new_start;
      if (segment_body_in_memory(e)) shift_nested_offsets(info->body, old_start, old_end, new_start);
      continue;
    }
    for_each_child_list(1, e, [&](Construct* child) {
      shift_nested_offsets(child, old_start, old_end, new_start);
      return 0;
    });
  }
}

bool segment_copyable(const Construct* segment) {
  const DocumentFile* file = segment_file;
  const SegmentInfo* info = segment_info(segment);
  if (!file || !info || info->record_offset == 0) return false;
  // The bytes are copied unconverted under the label of the current format, so they must already
  // be in it. Records of an older sub-version have to be loaded and written anew.
  if (compare_version(file->version, "3.0") < 0 || file->format_subversion != kTreeFormatSubversion)
    return false;
  std::uint8_t f = segment_flags(segment);
  bool candidate = (f & SEGMENT_BODY_ON_FILE) != 0;
  // A clean loaded body counts too, unless the hook reports the segment, or one nested in it, as
  // shown; without the hook it counts as not shown.
  if (!candidate && (f & SEGMENT_CLEAN))
    candidate = !(g_hooks.is_segment_or_nested_shown &&
                  g_hooks.is_segment_or_nested_shown(segment));
  if (!candidate) return false;
  // The segment may be clean while one nested in its resident body was edited; copying the outer
  // record would then lose that edit.
  return !segment_body_in_memory(segment) || resident_body_unchanged(info->body);
}

bool write_list(WindowRef w, Construct* first, Construct* last, TextStream* s);

// The stream must stand at start, since the header is written at the current position and patched
// at start. The patch is made even after a failed body, and the result reports the failure.
bool write_record(WindowRef w, Construct* segment, Construct* last, TextStream* s,
                  std::int32_t start) {
  if (begin_segment_record(s, segment) < 0) return false;
  bool ok = write_list(w, segment_body(segment), last, s);
  end_segment_record(s, start);
  ok = ok && !stream_failed(s);
  // Only a record written whole makes the body clean: a body marked clean must be on file.
  if (ok && !(tree_writer_flags & TREE_WRITE_FOREIGN_STREAM))
    set_segment_flags(segment, SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
  return ok;
}

bool write_segment(WindowRef w, Construct* segment, Construct* last, TextStream* s) {
  SegmentInfo* info = segment_info(segment);
  if (!info) {
    internal_error(kInternalStructureError, kUnknownKindCode);
    write_ok = 0;
    return false;
  }
  write_segment_flags_and_id(s, segment);
  if (!write_list(w, get_child(segment, ROLE_HEADER), last, s)) return false;
  // The record begins here, behind flags, id and title; this is the position the segment gets as
  // its new offset.
  std::int32_t p = stream_tell(s);
  if (p < 0) {
    write_ok = 0;
    return false;
  }
  const bool foreign = (tree_writer_flags & TREE_WRITE_FOREIGN_STREAM) != 0;
  bool ok;
  if (segment_copyable(segment)) {
    std::uint32_t old_start = info->record_offset;
    std::uint32_t length = 0;
    // Copying raw bytes works at a new place because a record stores the lengths of nested
    // records, not their offsets; the reader derives those from where it stands. Length 0 lets the
    // copy take the stored length, which comes back for the shift below.
    ok = copy_record(old_start, 0, s, &length);
    if (!ok) {
      write_ok = 0;
    } else if (!foreign && segment_body_in_memory(segment)) {
      shift_nested_offsets(info->body, old_start, old_start + length,
                           static_cast<std::uint32_t>(p));
    }
  } else if (segment_flags(segment) & SEGMENT_BODY_LOADED) {
    ok = write_record(w, segment, last, s, p);
  } else if (g_hooks.load_segment_body && g_hooks.load_segment_body(segment)) {
    // The body is on file but cannot be copied, for instance because the file has an older
    // sub-version. It is loaded just for the writing and then handed back to the discard hook.
    ok = write_record(w, segment, last, s, p);
    if (g_hooks.discard_segment_body) g_hooks.discard_segment_body(segment);
  } else {
    write_ok = 0;
    ok = false;
  }
  // Set after the body was copied or loaded, since both need the old offset. kept_record_offset is
  // not touched.
  if (!foreign) info->record_offset = static_cast<std::uint32_t>(p);
  if (!ok) write_ok = 0;
  return ok;
}

// Both last and the stop it causes hold for nested lists too: if last lies inside a child list,
// that list ends there while the outer lists go on. With last null, everything up to the end of
// the chain is written. The closing LIST_END is written in either case.
bool write_list(WindowRef w, Construct* first, Construct* last, TextStream* s) {
  WriteNesting nesting;
  if (!nesting.ok()) return false;
  for (Construct* e = first; e; e = e->next) {
    if (out_of_memory() || stream_failed(s)) {
      write_ok = 0;
      return false;
    }
    if (!put_element(s, e)) return false;
    if (e->kind == KIND_SEGMENT) {
      if (!write_segment(w, e, last, s)) return false;
    } else {
      int ok = for_each_child_list(0, e, [&](Construct* child) {
        return write_list(w, child, last, s) ? 1 : 0;
      });
      if (!ok) return false;
    }
    if (e == last) break;
  }
  return put_u8(s, LIST_END);
}

}  // namespace

void set_segment_body_hooks(const SegmentBodyHooks& hooks) { g_hooks = hooks; }

void set_old_element_converter(OldElementConverter converter) { g_converter = converter; }

// Any negative end means no limit. The previous limit is returned so that a caller can restore it
// after its own read.
std::int64_t set_element_read_limit(std::int64_t end) {
  std::int64_t previous = g_read.limit;
  g_read.limit = end < 0 ? -1 : end;
  return previous;
}

// --- Writer ---------------------------------------------------------------------------------

void write_tree_list(WindowRef window, Construct* first, Construct* last, TextStream* stream) {
  if (!stream) {
    write_ok = 0;
    return;
  }
  write_list(window, first, last, stream);
}

void write_tree_element(TextStream* stream, Construct* construct) {
  if (!stream) {
    write_ok = 0;
    return;
  }
  // A null construct closes the list that the caller is writing element by element. For a real one
  // just its own fields go out; the caller writes the child lists, or a segment's remaining parts,
  // itself.
  if (!construct) {
    put_u8(stream, LIST_END);
    return;
  }
  put_element(stream, construct);
}

void write_tree_element_at_line(TextStream* stream, Construct* construct, std::uint16_t line) {
  // The line is stored in the construct itself, not just in the stream, and stays there after the
  // call.
  if (construct) construct->line = line;
  write_tree_element(stream, construct);
}

bool tree_kind_writable(std::uint16_t kind) { return stream_kind(kind, false); }

void write_tree_string(const char* text, TextStream* stream) {
  if (!stream) {
    write_ok = 0;
    return;
  }
  put_string(stream, text);
}

// Of the flags only the lines bit goes into the file, since the others describe the state in
// memory. A segment without info is written with id 0, for which the reader assigns a new one.
void write_segment_flags_and_id(TextStream* stream, const Construct* segment) {
  const SegmentInfo* info = segment_info(segment);
  write_segment_flags_and_id(stream, segment_flags(segment) & SEGMENT_LINES_INVALID,
                             info ? info->segment_id : 0);
}

void write_segment_flags_and_id(TextStream* stream, std::uint8_t flags, std::uint32_t id) {
  if (!stream) {
    write_ok = 0;
    return;
  }
  if (put_u8(stream, flags)) put_u32(stream, id);
}

std::int32_t begin_segment_record(TextStream* stream, const Construct* segment) {
  const SegmentInfo* info = segment_info(segment);
  return begin_segment_record(stream, info ? info->source_length : 0,
                              info ? info->source_position : 0);
}

// Writes the length as 0, to be patched by end_segment_record, and returns the position that call
// needs. A length left at 0 would make the reader load the body at once instead of leaving it on
// file.
std::int32_t begin_segment_record(TextStream* stream, std::uint32_t source_length,
                                  std::uint32_t source_position) {
  std::int32_t start = stream_tell(stream);
  if (start < 0) {
    write_ok = 0;
    return -1;
  }
  if (!put_u32(stream, 0) || !put_u32(stream, source_length) || !put_u32(stream, source_position))
    return -1;
  return start;
}

namespace {

// Writes the record length (and, when given, the source length and position) into the
// header at start and returns to the end of the record.
void patch_record_header(TextStream* stream, std::int32_t start, const std::uint32_t* source) {
  std::int32_t here = stream_tell(stream);
  if (here < 0 || start < 0 || here < start) {
    write_ok = 0;
    return;
  }
  // The length covers the header as well: a record from 200 to 260 gets 60. The source fields lie
  // directly behind the length, so one seek serves all three, and the last seek returns to the end
  // for further writing.
  if (stream_seek(stream, start) < 0 ||
      !put_u32(stream, static_cast<std::uint32_t>(here - start)) ||
      (source && (!put_u32(stream, source[0]) || !put_u32(stream, source[1]))) ||
      stream_seek(stream, here) < 0)
    write_ok = 0;
}

}  // namespace

// Leaves the source length and position as begin_segment_record wrote them; the other overload
// replaces them, for callers that know them only after the body is written.
void end_segment_record(TextStream* stream, std::int32_t start) {
  patch_record_header(stream, start, nullptr);
}

void end_segment_record(TextStream* stream, std::int32_t start, std::uint32_t source_length,
                        std::uint32_t source_position) {
  const std::uint32_t source[2] = {source_length, source_position};
  patch_record_header(stream, start, source);
}

// Flags, id and title must already be in the stream. The segment's record_offset is not updated
// here, unlike in a write through write_tree_list.
void write_segment_record(WindowRef window, Construct* segment, Construct* last,
                          TextStream* stream, std::int32_t start) {
  if (!stream || !segment_info(segment)) {
    write_ok = 0;
    return;
  }
  if (!write_record(window, segment, last, stream, start)) write_ok = 0;
}

// A length of 0 copies the whole record by its stored length. Failure shows only in the result:
// write_ok stays as it is, so a saving caller must act on a 0 itself.
int copy_segment_record(std::uint32_t record_offset, std::uint32_t length, TextStream* stream) {
  return copy_record(record_offset, length, stream, nullptr) ? 1 : 0;
}

int copy_stream_range(TextStream* source, std::uint32_t offset, TextStream* destination,
                      std::uint32_t length) {
  return copy_range(source, offset, destination, length, nullptr) ? 1 : 0;
}

// --- Readers ----------------------------------------------------------------------------------

Construct* read_construct_list(WindowRef window, TextStream* stream, std::uint16_t flags) {
  // On failure the elements read so far are returned, so the caller tests load_ok and frees the
  // list even when the read failed.
  ReadEntry entry;
  if (!stream) {
    read_failure();
    return nullptr;
  }
  Construct* list = nullptr;
  read_full_list(window, stream, flags, &list);
  return list;
}

Construct* read_skeleton_list(WindowRef window, TextStream* stream, std::uint16_t flags) {
  // Null stands for an empty list as well as for a failure, after which nothing is kept; load_ok
  // tells them apart.
  ReadEntry entry;
  if (!stream) {
    read_failure();
    return nullptr;
  }
  Construct* list = nullptr;
  read_skeleton_body(window, stream, flags, &list);
  return list;
}

int read_segment_record(WindowRef window, TextStream* stream, std::uint16_t flags,
                        Construct* segment, std::uint8_t body_flags, BodyReader body_reader) {
  ReadEntry entry;
  if (!stream || !segment || segment->kind != KIND_SEGMENT || !body_reader) {
    read_failure();
    return 0;
  }
  // The two public readers of this module are recognised by address and replaced by their internal
  // forms, which report failure directly.
  BodyKind kind = body_reader == read_construct_list   ? BodyKind::Full
                  : body_reader == read_skeleton_list ? BodyKind::Skeleton
                                                      : BodyKind::Other;
  return read_segment_rest(window, stream, flags, segment, body_flags, kind, body_reader) ? 1 : 0;
}

// Loads the body of a record left on file by its noted offset. file_edition, file_version and
// file_format_subversion must describe this very stream, as they choose the layouts; a caller in
// the middle of another read keeps them with a FormatScope.
Construct* read_record_body(WindowRef window, TextStream* stream, std::uint32_t record_offset,
                            std::uint16_t flags) {
  ReadEntry entry;
  if (!stream || record_offset == 0) {
    read_failure();
    return nullptr;
  }
  SegmentRecordHeader header{};
  if (!seek_to(stream, record_offset) || !read_u32(stream, &header.record_length) ||
      !read_u32(stream, &header.source_length) || !read_u32(stream, &header.source_position) ||
      !record_length_valid(record_offset, header.record_length))
    return nullptr;
  const std::int64_t end = static_cast<std::int64_t>(record_offset) + header.record_length;
  Construct* body = nullptr;
  bool ok;
  {
    LimitScope scope(header.record_length ? end : g_read.limit);
    ok = read_body(window, stream, flags,
                   (flags & READ_SKELETON) ? BodyKind::Skeleton : BodyKind::Full, nullptr, &body);
  }
  // A body that does not end at the record's end clears load_ok but is still returned, so the
  // caller frees it.
  if (ok && header.record_length && position_of(stream) != end) read_failure();
  return body;
}

// The caller owns the text. Null means an absent text or a failed read, which load_ok
// distinguishes.
char* read_tree_string(WindowRef window, TextStream* stream) {
  ReadEntry entry;
  if (!stream) {
    read_failure();
    return nullptr;
  }
  char* text = nullptr;
  read_string(stream, &text);
  return text;
}

void skip_tree_string(TextStream* stream) {
  ReadEntry entry;
  if (!stream) {
    read_failure();
    return;
  }
  read_string(stream, nullptr);
}

// For readers that walk elements themselves. It may consume a word, so it is called once per
// element, directly behind the header text.
std::uint16_t map_old_tree_kind(TextStream* stream, std::uint16_t kind) {
  ReadEntry entry;
  if (!stream) {
    read_failure();
    return kind;
  }
  return map_kind(stream, kind);
}

}  // namespace zent
