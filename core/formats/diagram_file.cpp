// Binary diagram file: header, chunk framing, header chunks and display options, and the reading of a whole file.
#include "core/formats/diagram_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/settings/settings.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"

namespace zent {

// Writes and reads a binary diagram: an eight-byte edition and version prefix, then chunks that
// each carry a tag, a version and a length. Writers reserve the length and patch it when the chunk
// ends; the reader picks its branch by tag and version and seeks past what it does not know. The
// prefix is checked first, and its version then selects the chunk layout or the older one without
// chunks. Outcomes travel through shared state: write_ok and load_ok collect failures and the
// header values land in globals, so callers have to look at the flags and not just at return
// values.
DocumentFile* segment_file = nullptr;

// Owned block, like last_modification: replace_text frees the old text before a new one takes its
// place, so no other pointer to it may be kept across a read.
char* short_info = nullptr;
char* last_modification = nullptr;
std::uint32_t last_modification_time = 0;

// Edition and version of the header read last. read_diagram_header clears and refills both even
// when it then refuses the file, so after a read they describe that file and not this program.
char file_edition[4] = "JAV";
char file_version[4] = "6.0";
std::uint16_t file_format_subversion = kTreeFormatSubversion;
// Set by the first format message and tested before each further one, so that one bad file does
// not raise a chain of messages.
std::uint16_t format_error_reported = 0;

namespace {

constexpr unsigned kEditionCodeTextBase = 10000;
constexpr std::size_t kWriterIdentificationMax = 127;
// Version-1 DATE chunks counted their stamps from another epoch; a negative one is moved
// by this many seconds.
constexpr std::uint32_t kOldStampShift = 0x7C543000u;
// A TREE chunk with a higher version is not parsed; it is skipped and leads to the
// unsupported-format message if no readable tree turns up.
constexpr std::uint16_t kHighestTreeVersion = kTreeFormatSubversion;

// Offsets in the stored font record.
constexpr std::size_t kFontHandleOffset = 50;
// Each field is 32 bytes long: 18 to 49, 52 to 83 and 84 to 115. The two bytes between the first
// and the second hold the font handle.
constexpr std::size_t kFontNameFields[3] = {18, 52, 84};  // LOGFONT face, face, style
constexpr std::size_t kFontNameSize = 32;

static_assert(kFontRecordSize == kFontSpecSize && kFontRecordOldSize == kFontSpecOldSize,
              "the FOPT font chunks hold the stored font record");

DiagramFileHost g_host;

// Kept here while no host owns them.
bool g_options[3] = {false, false, false};

FontSpec& font_of(int command) { return command == kPrinterFontCommandId ? printer_font : screen_font; }


// Three characters of the code, blank-padded, and a NUL.
void padded_code(const char* code, char out[4]) {
  // A null or short code is filled up with blanks, so "VR" becomes "VR " and codes can be compared
  // over exactly three bytes.
  std::size_t i = 0;
  for (; code && i < 3 && code[i]; ++i) out[i] = code[i];
  for (; i < 3; ++i) out[i] = ' ';
  out[3] = '\0';
}

// Loads the table of codes on the first call and keeps it for the rest of the run. The index is
// not checked here; callers must pass 0 to kEditionCodeCount - 1, as compare_edition_code ensures
// for its own.
const char* edition_code_text(int index) {
  static char codes[kEditionCodeCount][4];
  static bool loaded = false;
  if (!loaded) {
    for (int i = 0; i < kEditionCodeCount; ++i) {
      char buffer[8];
      load_text(kEditionCodeTextBase + static_cast<unsigned>(i), buffer, sizeof buffer);
      padded_code(buffer, codes[i]);
    }
    loaded = true;
  }
  return codes[index];
}

void this_edition_code(char out[4]) { padded_code(text(IDS_EDITION_CODE).c_str(), out); }

// Compares characters, not numbers, and only the first three. This orders versions of the form
// digit, dot, digit, such as "2.4" before "3.0"; a "2.10" would count as "2.1".
int compare_version(const char* version, const char* reference) {
  return std::strncmp(version, reference, 3);
}

// --- Writing primitives ---------------------------------------------------------------------

bool put_bytes(TextStream* s, const void* data, std::size_t n) {
  // Writing nothing still reports an earlier failure of the stream, so a chain of puts cannot
  // appear to succeed after one.
  if (n == 0) return !stream_failed(s);
  if (stream_write(s, data, static_cast<int>(n)) != 0) {
    write_ok = 0;
    return false;
  }
  return true;
}

// The bytes are split off by shifting, low byte first, so the file does not depend on the
// machine's byte order: 0x1234 is stored as 34 12.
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

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string writer_identification() {
  std::string id = text(IDS_PROGRAM_TITLE) + " V" + text(157) + ", " +
                   trimmed(text(IDS_BUILD_DATE)) + ", " + trimmed(text(IDS_BUILD_TIME));
  // Cuts the text to its first 127 characters if the program's texts make it longer.
  if (id.size() > kWriterIdentificationMax) id.resize(kWriterIdentificationMax);
  return id;
}

// --- Reading primitives ---------------------------------------------------------------------

bool get_bytes(TextStream* s, void* data, std::size_t n) {
  if (n == 0) return true;
  // A short read counts as failure, not as a smaller value: load_ok is cleared and the caller must
  // not use the buffer.
  if (stream_read(s, data, static_cast<int>(n)) != static_cast<int>(n)) {
    load_ok = 0;
    return false;
  }
  return true;
}

bool get_u32(TextStream* s, std::uint32_t* value) {
  std::uint8_t b[4];
  if (!get_bytes(s, b, 4)) return false;
  *value = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

std::int16_t get_i16(const std::uint8_t* p) {
  // The cast through 16 unsigned bits brings the sign back: the bytes FF FF give -1, not 65535.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

bool tag_is(const char tag[4], const char* name) { return std::memcmp(tag, name, 4) == 0; }

// Takes over `text` and frees what the place held. Passing null just clears the value, as
// read_diagram_file does before it reads.
void replace_text(char** place, char* text) {
  free_block(*place);
  *place = text;
}

const char* shortened_path(const DocumentFile* document) {
  const char* path = document ? document->path : "";
  return path_relative_to(path, file_paths ? file_paths->open_dir : nullptr);
}

// Accepts this program's own edition and the three fixed ones. Padding both sides first makes a
// code match whether it was stored with a trailing blank or a NUL.
bool edition_accepted(const char* edition) {
  char own[4];
  this_edition_code(own);
  char padded[4];
  padded_code(edition, padded);
  return std::memcmp(padded, own, 3) == 0 || compare_edition_code(edition, EDITION_VR) == 0 ||
         compare_edition_code(edition, EDITION_VRX) == 0 ||
         compare_edition_code(edition, EDITION_C) == 0;
}

void report_not_a_diagram(std::uint16_t source, const DocumentFile* document) {
  if (format_error_reported) return;
  if (source == DOC_SOURCE_CLIPBOARD)
    message_box(IDS_NOT_DIAGRAM_CLIPBOARD, 0, 0);
  else if (source == DOC_SOURCE_EMBEDDED)
    message_box(IDS_NOT_DIAGRAM_EMBEDDED, 0, 0);
  else
    message_box(IDS_NOT_DIAGRAM_FILE, 0, 0, shortened_path(document));
  format_error_reported = 1;
}

// The caller's load_ok stays clear when it was; within the read it starts at 1.
class LoadScope {
 public:
  // The flag must start at 1 because the read loops run only while it is set; without this an
  // earlier failure of the caller would stop the read at once.
  LoadScope() : caller_(load_ok) { load_ok = 1; }
  ~LoadScope() {
    // Only a caller's earlier failure is put back. If the caller's flag was set, the result of
    // this read stays visible in load_ok.
    if (!caller_) load_ok = 0;
  }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

 private:
  std::uint16_t caller_;
};

// Reads files before version 3.0, where the values follow the prefix directly and the version
// alone tells which are present: "2.0" has none, "2.1" to "2.3" have the short information, and
// from "2.4" on the modification text and stamp follow it.
Construct* read_old_layout(WindowRef window, TextStream* s, std::uint16_t flags) {
  file_format_subversion = 1;
  const bool take = !(flags & READ_NO_HEADER_VALUES);
  if (compare_version(file_version, "2.1") >= 0) {
    // Read even when the value is not wanted, since there is no length to skip by and the tree
    // starts right behind these values.
    char* info = read_tree_string(window, s);
    if (!load_ok) {
      free_block(info);
      return nullptr;
    }
    if (take)
      replace_text(&short_info, info);
    else
      free_block(info);
  }
  if (compare_version(file_version, "2.4") >= 0) {
    char* modification = read_tree_string(window, s);
    std::uint32_t stamp = 0;
    if (!load_ok || !get_u32(s, &stamp)) {
      free_block(modification);
      return nullptr;
    }
    if (take) {
      replace_text(&last_modification, modification);
      last_modification_time = stamp;
    } else {
      free_block(modification);
    }
  }
  // There is no chunk end to stop at here, so the limit is set to -1 for this read; the previous
  // limit is put back afterwards for an enclosing read.
  std::int64_t previous = set_element_read_limit(-1);
  Construct* tree = read_construct_list(window, s, flags);
  set_element_read_limit(previous);
  return tree;
}

// Walks the chunks until the stream ends or load_ok is cleared. Chunks of unknown tag or version
// are passed over, which lets files with additional chunks load. A tree can be returned although a
// later chunk was damaged, so load_ok decides whether the result counts.
Construct* read_chunks(WindowRef window, DocumentFile* document, TextStream* s,
                       std::uint16_t flags) {
  const bool take = !(flags & READ_NO_HEADER_VALUES);
  Construct* tree = nullptr;
  bool tree_read = false;
  std::uint16_t highest_tree = 0;
  while (load_ok) {
    char tag[4];
    std::uint16_t version = 0;
    std::uint32_t length = 0;
    int header = read_chunk_header(s, tag, &version, &length);
    if (header == 1) break;
    if (header == 2) {
      load_ok = 0;
      break;
    }
    std::int32_t body = stream_tell(s);
    // Computed in 64 bits, since a damaged length near 4 GB added to the position would wrap in 32
    // bits and pass the check below. Stream positions are signed 32-bit numbers, hence the
    // INT32_MAX bound.
    const std::int64_t end = static_cast<std::int64_t>(body) + length;
    if (body < 0 || end > INT32_MAX) {
      load_ok = 0;
      break;
    }

    if (tag_is(tag, "KINF") && version == 1 && take) {
      char* info = read_tree_string(window, s);
      if (load_ok)
        replace_text(&short_info, info);
      else
        free_block(info);
    } else if (tag_is(tag, "DATE") && version < 3 && take) {
      char* modification = read_tree_string(window, s);
      std::uint32_t stamp = 0;
      // The stamp is read only after the text succeeded. If either fails, neither global changes
      // and the text is freed here.
      if (load_ok && get_u32(s, &stamp)) {
        // The addition is unsigned and wraps at 32 bits: a stored 0x83ABD000, negative as a signed
        // number, becomes 0.
        if (version == 1 && static_cast<std::int32_t>(stamp) < 0) stamp += kOldStampShift;
        replace_text(&last_modification, modification);
        last_modification_time = stamp;
      } else {
        free_block(modification);
      }
    } else if (tag_is(tag, "TREE")) {
      // Remembered even for versions that cannot be read, so that the message after the loop can
      // name the version that was met.
      if (version > highest_tree) highest_tree = version;
      // Only the first readable TREE counts; a later one is skipped, because reading it would
      // overwrite and lose the tree already built.
      if (version >= 1 && version <= kHighestTreeVersion && !tree_read) {
        file_format_subversion = version;
        // Gives the element reader the chunk's end, so that a damaged element list cannot run on
        // into the chunks behind it. The old limit is restored right after the read.
        std::int64_t previous = set_element_read_limit(end);
        tree = read_construct_list(window, s, flags);
        set_element_read_limit(previous);
        tree_read = true;
      }
    } else if (tag_is(tag, "FOPT") && version == 1 && take) {
      read_format_options(s, length);
    } else if (tag_is(tag, "OLEL") && version >= 2 && take) {
      read_last_level_id(s, length);
    }

    // A body that reached into what follows its chunk is damage, not a diagram.
    std::int32_t here = stream_tell(s);
    // Catches the readers that have no limit of their own, such as the string reads for KINF and
    // DATE. Stopping short of the end is allowed; the skip below covers the rest.
    if (here < 0 || here > end) load_ok = 0;
    if (!load_ok) break;
    if (skip_chunk(s, body, length) == 2) load_ok = 0;
  }

  // A file without a readable tree is a failure even if its other chunks were fine. The message
  // comes only for a tree that is too new: version "6.0" with an unsupported TREE version 12 is
  // shown as "6.0.12".
  if (!tree_read) {
    if (highest_tree > kHighestTreeVersion) {
      char format_text[32];
      std::snprintf(format_text, sizeof format_text, "%.3s.%u", file_version,
                    static_cast<unsigned>(highest_tree));
      report_unsupported_format(document->source, document, format_text, file_edition);
    }
    load_ok = 0;
  }
  return tree;
}

}  // namespace

// The host's value wins over the local one. A host should supply both the getter and the setter,
// because with only one of them values are stored in one place and read from another. Without a
// getter an option outside 0 to 2 reads as false.
bool display_option(int option) {
  if (g_host.get_option) return g_host.get_option(option);
  return option >= 0 && option < 3 && g_options[option];
}

void set_display_option(int option, bool on) {
  if (g_host.set_option) {
    g_host.set_option(option, on);
    return;
  }
  if (option >= 0 && option < 3) g_options[option] = on;
}

void set_diagram_file_host(const DiagramFileHost& host) { g_host = host; }

void diagram_busy_cursor(bool busy) {
  if (g_host.show_busy_cursor) g_host.show_busy_cursor(busy);
}

// Judges a record by its size, by a NUL within each name field and by numeric ranges, before its
// bytes are turned into a FontSpec. The order matters: the size check comes first because the
// later offsets rely on it.
bool font_record_plausible(const std::uint8_t* record, std::size_t size) {
  if (!record || (size != kFontRecordSize && size != kFontRecordOldSize)) return false;
  for (std::size_t field : kFontNameFields)
    if (!std::memchr(record + field, 0, kFontNameSize)) return false;
  auto within = [&](std::size_t offset, int low, int high) {
    int v = get_i16(record + offset);
    return v >= low && v <= high;
  };
  constexpr int kSize = 16384;
  bool ok = within(0, -kSize, kSize) && within(2, -kSize, kSize) &&  // height, width
            within(4, -3600, 3600) && within(6, -3600, 3600) &&      // escapement, orientation
            within(8, 0, 1000) &&                                    // weight
            within(116, 0, kSize) &&                                 // point size
            within(120, -kSize, kSize) && within(122, -kSize, kSize) && within(124, 0, 1000) &&
            within(127, 0, kSize) && within(129, 0, kSize) && within(131, 0, kSize);
  // These two fields lie behind the end of the old, shorter record, so they are tested in the full
  // form only.
  if (ok && size == kFontRecordSize) ok = within(133, 0, 9600) && within(135, 0, 9600);
  return ok;
}

// --- Writing --------------------------------------------------------------------------------

std::int32_t begin_chunk(TextStream* stream, const char* tag, std::uint16_t version) {
  // The header's position is what the caller must hand to end_chunk. The length is written as 0
  // for now, since the size of the body is not yet known.
  std::int32_t position = stream_tell(stream);
  if (position < 0) {
    write_ok = 0;
    return -1;
  }
  char name[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; i < 4 && tag && tag[i]; ++i) name[i] = tag[i];
  if (!put_bytes(stream, name, 4) || !put_u16(stream, version) || !put_u32(stream, 0)) return -1;
  return position;
}

// Patches the length that begin_chunk left at 0 and returns to the end of the body. With a header
// at 100 and the stream at 125, the ten header bytes leave a length of 15. Nested chunks must end
// before the one around them, so that its length includes them.
void end_chunk(TextStream* stream, std::int32_t header_position) {
  std::int32_t here = stream_tell(stream);
  const std::int64_t length =
      static_cast<std::int64_t>(here) - header_position - static_cast<std::int64_t>(kChunkHeaderSize);
  // A position of -1 from a failed begin_chunk ends up here too, so callers may pass it on
  // unchecked.
  if (here < 0 || header_position < 0 || length < 0) {
    write_ok = 0;
    return;
  }
  // The length stands behind the 4 tag bytes and the 2 version bytes. Without the seek back to
  // `here`, the next chunk would overwrite this one's body.
  if (stream_seek(stream, header_position + 6) < 0 ||
      !put_u32(stream, static_cast<std::uint32_t>(length)) || stream_seek(stream, here) < 0)
    write_ok = 0;
}

void write_flag_chunk(TextStream* stream, const char* tag, bool value) {
  std::int32_t chunk = begin_chunk(stream, tag, 1);
  std::uint8_t byte = value ? 1 : 0;
  put_bytes(stream, &byte, 1);
  end_chunk(stream, chunk);
}

void write_font_chunk(TextStream* stream, const char* tag, int command) {
  std::uint8_t record[kFontRecordSize] = {};
  write_font_spec_bytes(font_of(command), record);
  // A font handle means nothing in another session.
  record[kFontHandleOffset] = record[kFontHandleOffset + 1] = 0;
  // Version 3 tells read_font_chunk to expect the full record; the version has to change together
  // with the record's size.
  std::int32_t chunk = begin_chunk(stream, tag, 3);
  put_bytes(stream, record, kFontRecordSize);
  end_chunk(stream, chunk);
}

// FOPT is a chunk whose body is itself a row of chunks, which read_format_options walks in the
// same manner as the file's outer level.
void write_format_options(TextStream* stream) {
  std::int32_t chunk = begin_chunk(stream, "FOPT", 1);
  write_flag_chunk(stream, "IFDA", display_option(OPTION_IF_VERTICAL));
  write_flag_chunk(stream, "LEVN", display_option(OPTION_SEGMENT_NUMBERS));
  write_flag_chunk(stream, "LINN", display_option(OPTION_LINE_NUMBERS));
  write_font_chunk(stream, "SFON", kScreenFontCommandId);
  write_font_chunk(stream, "PFON", kPrinterFontCommandId);
  end_chunk(stream, chunk);
}

void write_last_level_id(TextStream* stream) {
  // The version must stay at 2 or above, because read_chunks ignores an OLEL chunk of version 1.
  std::int32_t chunk = begin_chunk(stream, "OLEL", 2);
  put_u32(stream, last_level_id);
  end_chunk(stream, chunk);
}

void write_diagram_header(TextStream* stream, std::uint8_t flags, const char* edition_code) {
  if (!stream) {
    write_ok = 0;
    return;
  }
  char edition[4];
  if (edition_code)
    padded_code(edition_code, edition);
  else
    this_edition_code(edition);
  char version[4] = {};
  load_text(IDS_FILE_FORMAT_VERSION, version, sizeof version);
  // Edition and version take four bytes each, the NUL included, and have no chunk header. The
  // reader relies on this fixed place to identify a file before it parses anything.
  if (!put_bytes(stream, edition, 4) || !put_bytes(stream, version, 4)) return;
  if (flags & HEADER_ONLY) return;

  std::int32_t chunk = begin_chunk(stream, "KINF", 1);
  write_tree_string(short_info, stream);
  end_chunk(stream, chunk);

  chunk = begin_chunk(stream, "DATE", 2);
  write_tree_string(last_modification, stream);
  put_u32(stream, last_modification_time);
  end_chunk(stream, chunk);

  chunk = begin_chunk(stream, "PVER", 1);
  write_tree_string(writer_identification().c_str(), stream);
  end_chunk(stream, chunk);

  // An empty chunk: the header is written first as the argument, then closed with length 0. It
  // does not stop read_chunks, which skips it and goes on to the options behind it.
  end_chunk(stream, begin_chunk(stream, "ENDI", 1));
  write_format_options(stream);
  write_last_level_id(stream);
}

void write_tree_chunk(WindowRef window, Construct* first, Construct* last, TextStream* stream,
                      std::uint8_t writer_flags) {
  // A global that has to be set before write_tree_list runs. It keeps this value afterwards, so
  // each write passes its own flags.
  tree_writer_flags = writer_flags;
  std::int32_t chunk = begin_chunk(stream, "TREE", kTreeFormatSubversion);
  if (chunk < 0) return;
  write_tree_list(window, first, last, stream);
  end_chunk(stream, chunk);
}

// --- Reading --------------------------------------------------------------------------------

int read_chunk_header(TextStream* stream, char tag[4], std::uint16_t* version,
                      std::uint32_t* length) {
  // Returns 0 for a whole header, 1 for a regular end of the stream and 2 for damage. The outputs
  // are set only with 0.
  std::uint8_t b[kChunkHeaderSize];
  int n = stream_read(stream, b, static_cast<int>(kChunkHeaderSize));
  if (n < 0) return 2;
  // Zero bytes mean the end only when the stream itself has not failed; a header cut off in the
  // middle is damage.
  if (n == 0) return stream_failed(stream) ? 2 : 1;
  if (n < static_cast<int>(kChunkHeaderSize)) return 2;
  std::memcpy(tag, b, 4);
  if (version) *version = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
  if (length)
    *length = static_cast<std::uint32_t>(b[6]) | (static_cast<std::uint32_t>(b[7]) << 8) |
              (static_cast<std::uint32_t>(b[8]) << 16) | (static_cast<std::uint32_t>(b[9]) << 24);
  return 0;
}

// Seeks from the start of the body, not from the current position, so it lands on the next chunk
// however much of the body was read. Returns 0, or 2 when the target cannot be reached.
int skip_chunk(TextStream* stream, std::int32_t body_start, std::uint32_t length) {
  const std::int64_t target = static_cast<std::int64_t>(body_start) + length;
  if (body_start < 0 || target > INT32_MAX ||
      stream_seek(stream, static_cast<std::int32_t>(target)) < 0)
    return 2;
  return 0;
}

void read_font_chunk(TextStream* stream, std::uint16_t version, std::uint32_t length,
                     int command) {
  const std::size_t form =
      version == 2 ? kFontRecordOldSize : version == 3 ? kFontRecordSize : 0;
  // Only a whole record counts; a shorter chunk is skipped like any unknown content.
  if (form == 0 || length < form) return;
  // Zero-filled at full size, so that the fields missing from an old record are defined.
  std::uint8_t record[kFontRecordSize] = {};
  if (!get_bytes(stream, record, form)) return;
  // A stored handle has no meaning in this session, and a name that fills its field gets a NUL in
  // its last byte, which also satisfies the name test that follows.
  record[kFontHandleOffset] = record[kFontHandleOffset + 1] = 0;
  for (std::size_t field : kFontNameFields) record[field + kFontNameSize - 1] = 0;
  // An implausible font is dropped without clearing load_ok: the diagram still loads and the
  // current font stays.
  if (!font_record_plausible(record, form)) return;
  FontSpec stored;
  read_font_spec_bytes(record, form, &stored);
  if (g_host.adopt_font) {
    g_host.adopt_font(command, stored);
    return;
  }
  // Without the font code a record whose font has been made is not replaced under it.
  FontSpec& current = font_of(command);
  if (!current.font) current = stored;
}

void read_format_options(TextStream* stream, std::uint32_t length) {
  std::int32_t start = stream_tell(stream);
  if (start < 0) {
    load_ok = 0;
    return;
  }
  const std::int64_t end = static_cast<std::int64_t>(start) + length;
  for (;;) {
    std::int32_t here = stream_tell(stream);
    if (here < 0) {
      load_ok = 0;
      return;
    }
    // Fewer bytes than a header can only be a remainder, so the walk ends without an error and the
    // caller skips to the end of FOPT.
    if (here + static_cast<std::int64_t>(kChunkHeaderSize) > end) return;
    char tag[4];
    std::uint16_t version = 0;
    std::uint32_t sub_length = 0;
    int header = read_chunk_header(stream, tag, &version, &sub_length);
    if (header == 1) return;
    if (header == 2) {
      load_ok = 0;
      return;
    }
    const std::int32_t body = here + static_cast<std::int32_t>(kChunkHeaderSize);
    // An inner chunk must lie wholly inside FOPT. If its length reaches beyond, the skip would
    // land in the middle of other chunks, so the read fails instead.
    if (static_cast<std::int64_t>(body) + sub_length > end) {
      load_ok = 0;
      return;
    }
    if (version == 1 && sub_length >= 1 &&
        (tag_is(tag, "IFDA") || tag_is(tag, "LEVN") || tag_is(tag, "LINN"))) {
      std::uint8_t byte = 0;
      if (!get_bytes(stream, &byte, 1)) return;
      int option = tag_is(tag, "IFDA")   ? OPTION_IF_VERTICAL
                   : tag_is(tag, "LEVN") ? OPTION_SEGMENT_NUMBERS
                                         : OPTION_LINE_NUMBERS;
      set_display_option(option, byte != 0);
    } else if ((version == 2 || version == 3) && (tag_is(tag, "SFON") || tag_is(tag, "PFON"))) {
      read_font_chunk(stream, version, sub_length,
                      tag_is(tag, "SFON") ? kScreenFontCommandId : kPrinterFontCommandId);
      if (!load_ok) return;
    }
    // Also passes over unknown inner chunks and the rest of a body that is longer than the part
    // read.
    if (skip_chunk(stream, body, sub_length) == 2) {
      load_ok = 0;
      return;
    }
  }
}

void read_last_level_id(TextStream* stream, std::uint32_t length) {
  std::uint32_t value = 0;
  // A chunk too short for the number is ignored and the counter keeps its value. A failed read
  // leaves it alone too, but clears load_ok in get_u32.
  if (length < 4 || !get_u32(stream, &value)) return;
  last_level_id = value;
}

int compare_edition_code(const char* code, int index) {
  // An index out of range answers 1, which callers read as "different", and keeps
  // edition_code_text within its table.
  if (index < 0 || index >= kEditionCodeCount) return 1;
  char padded[4];
  padded_code(code, padded);
  return std::memcmp(padded, edition_code_text(index), 3);
}

bool is_edition_code(const char* code) {
  for (int i = 0; i < kEditionCodeCount; ++i)
    if (compare_edition_code(code, i) == 0) return true;
  return false;
}

void report_unsupported_format(std::uint16_t source, const DocumentFile* document,
                               const char* format_text, const char* edition) {
  if (format_error_reported) return;
  char code[4];
  padded_code(edition, code);
  // Takes the padding off again for display, from the end only: "VR " is shown as "VR".
  for (int i = 2; i >= 0 && code[i] == ' '; --i) code[i] = '\0';
  const char* format = format_text ? format_text : "";
  if (source == DOC_SOURCE_CLIPBOARD)
    message_box(IDS_UNSUPPORTED_FORMAT_CLIPBOARD, 0, 0, code, format);
  else if (source == DOC_SOURCE_EMBEDDED)
    message_box(IDS_UNSUPPORTED_FORMAT_EMBEDDED, 0, 0, code, format);
  else
    message_box(IDS_UNSUPPORTED_FORMAT_FILE, 0, 0, shortened_path(document), code, format);
  format_error_reported = 1;
}

// Identifies the file and leaves the stream behind the prefix, where the old values or the first
// chunk start. Returns 1 for an accepted file, otherwise 0 with load_ok cleared; `report` decides
// only whether a message is shown.
int read_diagram_header(TextStream* stream, const DocumentFile* document, bool report,
                        std::uint16_t source) {
  std::memset(file_edition, 0, sizeof file_edition);
  std::memset(file_version, 0, sizeof file_version);
  if (!stream || stream_seek(stream, 0) < 0) {
    load_ok = 0;
    return 0;
  }
  char first[4] = {};
  int n = stream_read(stream, first, 4);
  if (n == 4 && first[1] == '.') {
    // Host-edition files before 3.0 begin with their version.
    std::memcpy(file_version, first, 4);
    // Such a file stores no edition, so one is filled in. Only these four bytes belong to its
    // prefix, and reading four more would eat into the data.
    padded_code(edition_code_text(EDITION_VR), file_edition);
  } else {
    if (n > 0) std::memcpy(file_edition, first, static_cast<std::size_t>(n));
    if (n == 4) {
      int m = stream_read(stream, file_version, 4);
      // Clears what a short read did not deliver, so a truncated version is never completed by
      // leftover bytes.
      if (m < 4) std::memset(file_version + (m > 0 ? m : 0), 0, 4 - static_cast<std::size_t>(m > 0 ? m : 0));
    }
  }
  // The fourth byte comes from the file and need not be a NUL, but both texts are used as C
  // strings from here on.
  file_edition[3] = '\0';
  file_version[3] = '\0';

  if (!edition_accepted(file_edition)) {
    if (report) report_not_a_diagram(source, document);
    load_ok = 0;
    return 0;
  }
  const unsigned char* v = reinterpret_cast<const unsigned char*>(file_version);
  // Only a version of the form digit, dot, digit is held against the minimum, since the character
  // comparison means nothing for others. The unsigned view is needed because isdigit is undefined
  // for negative values.
  if (std::isdigit(v[0]) && v[1] == '.' && std::isdigit(v[2]) &&
      compare_version(file_version, text(IDS_MIN_FILE_FORMAT_VERSION).c_str()) < 0) {
    if (report) report_unsupported_format(source, document, file_version, file_edition);
    load_ok = 0;
    return 0;
  }
  return 1;
}

Construct* read_diagram_file(WindowRef window, DocumentFile* document, std::uint16_t flags) {
  diagram_busy_cursor(true);
  // Cleared before reading, so that a file without KINF or DATE does not keep the previous
  // document's values. An insertion passes READ_NO_HEADER_VALUES and leaves them as they are.
  if (!(flags & READ_NO_HEADER_VALUES)) {
    replace_text(&short_info, nullptr);
    replace_text(&last_modification, nullptr);
    last_modification_time = 0;
  }
  Construct* tree = nullptr;
  {
    // The inner block ends the scope before the document is filled in, so load_ok already has its
    // final value when the function returns.
    LoadScope scope;
    TextStream* s = document ? document->stream : nullptr;
    if (!s) {
      load_ok = 0;
    } else if (read_diagram_header(s, document, true, document->source)) {
      // "3.0" is the first version with chunks; a file below it has to be read by fixed order.
      if (compare_version(file_version, "3.0") < 0)
        tree = read_old_layout(window, s, flags);
      else
        tree = read_chunks(window, document, s, flags);
    }
    // Catches a stream error that no single read has reported, so a tree from a broken stream does
    // not count as loaded.
    if (s && stream_failed(s)) load_ok = 0;
  }
  if (document) {
    // Copied after a failed read as well, so the document then carries the edition and version
    // that were found in the file.
    std::memcpy(document->edition, file_edition, 4);
    std::memcpy(document->version, file_version, 4);
    document->format_subversion = file_format_subversion;
  }
  diagram_busy_cursor(false);
  return tree;
}

}  // namespace zent
