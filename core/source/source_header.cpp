// Header, version and options reading of source files with diagram comments, and the Open dialog's preview.
#include "core/source/source_header.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/settings/font_spec.h"
#include "core/platform/helpers.h"
#include "core/source/source_scanner.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A new pool block holding text[0, n); null for an empty text or when memory runs out.
char* pool_text(const char* text, std::size_t n) {
  // Callers can't tell an empty text from a failed allocation, since both come back as null.
  return n == 0 ? nullptr : pool_strndup(text, n);
}

// The size test comes first so that memcmp never reads past `length`, as the text need not end in
// a NUL.
bool starts_with(const char* text, std::size_t length, const std::string& prefix) {
  return prefix.size() <= length && std::memcmp(text, prefix.data(), prefix.size()) == 0;
}

// One version part: its digits without leading zeros.
std::string integer_part(const std::string& s) {
  // Stops one character before the end, so "000" still yields "0" and "007" yields "7".
  std::size_t i = 0;
  while (i + 1 < s.size() && s[i] == '0') ++i;
  return s.substr(i);
}

// Compares digit strings of any length without converting them, so no version part can overflow.
// Without leading zeros the longer string is the larger number: "10" beats "6" on size alone, and
// only equal sizes need the character comparison. An empty part counts as 0.
int compare_integers(const std::string& a, const std::string& b) {
  std::string x = integer_part(a.empty() ? "0" : a);
  std::string y = integer_part(b.empty() ? "0" : b);
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Pads the shorter fraction with zeros on the right, after which text order is numeric order: "6"
// against "50" becomes "60" against "50" and is larger, while "5" against "50" becomes equal.
int compare_fractions(std::string a, std::string b) {
  std::size_t n = a.size() > b.size() ? a.size() : b.size();
  a.resize(n, '0');
  b.resize(n, '0');
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Starts with one empty part, so a null or empty version still has a part to compare, and it
// counts as 0. Reading ends at the first character that is neither digit nor dot.
std::vector<std::string> version_parts(const char* v) {
  std::vector<std::string> parts(1);
  for (; v && *v; ++v) {
    if (is_digit(*v))
      parts.back() += *v;
    else if (*v == '.')
      parts.emplace_back();
    else
      break;
  }
  return parts;
}

// An empty value leaves the flag as it is, which keeps the -1 for "not given". Anything other than
// the exact word for yes gives 0, and that includes the word with a blank around it.
void apply_flag(const char* value, unsigned yes_id, int* flag) {
  if (!value[0]) return;
  *flag = text(yes_id) == value ? 1 : 0;
}

}  // namespace

// The pointers are cleared after the free, so a second call or a later header finds nothing left
// to free twice.
void SourceHeaderValues::release() {
  free_block(last_modification);
  free_block(short_info);
  last_modification = nullptr;
  short_info = nullptr;
}

std::size_t header_prefix_length(const char* text, std::size_t length, const MarkerWords& words) {
  if (!text) return 0;
  const std::string b = kBuiltInMarkerWord;
  const std::string prefixes[] = {"/* " + b + "(C++) V", "/* " + b + "(CPP) V", "/* " + b + "(C) V",
                                  "/* " + words.word + " V", "/* " + words.alt_word + " V",
                                  "/* " + b + " V"};
  for (const std::string& p : prefixes)
    if (p.size() > 5 && starts_with(text, length, p)) return p.size();
  return 0;
}

std::string read_header_version(const char* text, std::size_t length, const MarkerWords& words) {
  std::size_t p = header_prefix_length(text, length, words);
  if (p == 0) return std::string();
  while (p < length && text[p] == ' ') ++p;
  std::size_t s = p;
  while (p < length && (is_digit(text[p]) || text[p] == '.')) ++p;
  return std::string(text + s, p - s);
}

int compare_versions(const char* a, const char* b) {
  std::vector<std::string> x = version_parts(a);
  std::vector<std::string> y = version_parts(b);
  std::size_t n = x.size() > y.size() ? x.size() : y.size();
  // Missing parts become empty and count as 0, so "3" equals "3.0".
  x.resize(n);
  y.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    int c = i == 1 ? compare_fractions(x[i], y[i]) : compare_integers(x[i], y[i]);
    if (c != 0) return c;
  }
  return 0;
}

// Reads the version by index and leaves the scanner where it is, because read_last_modification
// must itself start at the version to skip it. A header without a version compares as 0 and
// therefore takes the old-file branch.
void check_header_version(Scanner& scanner) {
  std::string version;
  for (std::uint32_t p = scanner.pos(); p < scanner.length(); ++p) {
    char c = scanner.data()[p];
    if (!is_digit(c) && c != '.') break;
    version += c;
  }
  if (compare_versions(version.c_str(), source_format_version().c_str()) > 0)
    scanner.report(430, 1, 0, false);
  if (compare_versions(version.c_str(), kOldFileVersion) < 0) {
    scanner.report(430, 1, 0, false);
    scanner.set_old_file(true);
  }
  SourceHeaderValues* values = scanner.header_values();
  if (scanner.options().no_header_values || !values) return;
  // Frees the texts of an earlier header before the pointers are overwritten.
  values->release();
  // This must run before read_short_info, which carries on from the position left here and looks
  // for the end of the header line.
  values->last_modification = read_last_modification(scanner);
  values->short_info = read_short_info(scanner);
  values->header_read = true;
}

char* read_last_modification(Scanner& scanner) {
  const char* d = scanner.data();
  const std::uint32_t n = scanner.length();
  auto comment_end_at = [&](std::uint32_t p) { return p + 1 < n && d[p] == '*' && d[p + 1] == '/'; };
  std::uint32_t p = scanner.pos();
  // The version, up to a blank.
  while (p < n && d[p] != ' ') {
    // The line or the comment ends right after the version, so there is no text to take.
    if (d[p] == '\r' || d[p] == '\n' || comment_end_at(p)) {
      scanner.advance_to(p);
      return nullptr;
    }
    ++p;
  }
  while (p < n && d[p] == ' ') ++p;
  const std::uint32_t s = p;
  while (p < n && d[p] != '\r' && d[p] != '\n' && !comment_end_at(p)) ++p;
  std::uint32_t e = p;
  // The writer puts one blank before the comment end.
  if (comment_end_at(p) && e > s && d[e - 1] == ' ') --e;
  scanner.advance_to(e);
  return pool_text(d + s, e - s);
}

char* read_short_info(Scanner& scanner) {
  const char* d = scanner.data();
  const std::uint32_t n = scanner.length();
  std::uint32_t p = scanner.pos();
  while (p < n && d[p] != '\r' && d[p] != '\n') {
    if (p + 1 < n && d[p] == '*' && d[p + 1] == '/') {
      scanner.advance_to(p);
      return nullptr;
    }
    ++p;
  }
  // Steps over exactly one line end, be it CR, LF or CR LF; any empty line after it belongs to the
  // text.
  if (p < n && d[p] == '\r') ++p;
  if (p < n && d[p] == '\n') ++p;
  std::uint32_t e = scanner.find("*/", p);
  if (e == Scanner::npos) return nullptr;
  scanner.advance_to(e);
  std::uint32_t raw_end = e;
  if (raw_end > p && d[raw_end - 1] == ' ') --raw_end;
  std::string joined;
  try {
    // Dropping continuations only shortens the text, so this reservation covers all the appends in
    // the loop.
    joined.reserve(raw_end - p + 1);
    for (std::uint32_t i = p; i < raw_end; ++i) {
      // The whole three-byte sequence has to lie before `raw_end`. The skip of 2 plus the loop's
      // own step passes it, so "ab", backslash, CR LF, "cd" becomes "abcd".
      if (d[i] == '\\' && i + 2 < raw_end && d[i + 1] == '\r' && d[i + 2] == '\n') {
        i += 2;
        continue;
      }
      joined += d[i];
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return pool_text(joined.data(), joined.size());
}

bool read_options_block(Scanner& scanner) {
  const std::uint32_t start = scanner.pos();
  const std::uint32_t end = scanner.find("*/", start);
  if (end == Scanner::npos) {
    scanner.report(422, scanner.line(), 0, true);
    scanner.advance_to(scanner.length());
    return false;
  }
  std::string options(scanner.data() + start, end - start);
  // Done before the early return, so the comment is passed over even when its values are not
  // wanted.
  scanner.advance_to(end);

  const ScannerOptions& o = scanner.options();
  SourceHeaderValues* values = scanner.header_values();
  if (o.no_header_values) return true;

  std::vector<char> value(kShortInfoBudget + 1);
  char* v = value.data();
  // Every lookup overwrites the same buffer, so each result must be used or copied before the next
  // call.
  auto lookup = [&](unsigned key) {
    find_header_value(options.c_str(), key, v, value.size());
    return v;
  };
  // Stands in when the scanner has no values object; the font records are still filled and the
  // last id is still checked.
  SourceHeaderValues ignored;
  SourceHeaderValues& out = values ? *values : ignored;
  out.options_read = true;
  apply_flag(lookup(IDS_KEY_IF), IDS_WORD_VERTICAL, &out.if_vertical);
  apply_flag(lookup(IDS_KEY_LEVEL_NUMBERS), IDS_WORD_YES, &out.level_numbers);
  apply_flag(lookup(IDS_KEY_LINE_NUMBERS), IDS_WORD_YES, &out.line_numbers);
  out.screen_font = lookup(IDS_KEY_SCREEN_FONT);
  file_screen_font = FontSpec();
  if (!out.screen_font.empty()) font_from_text(&file_screen_font, out.screen_font.c_str());
  out.printer_font = lookup(IDS_KEY_PRINTER_FONT);
  file_printer_font = FontSpec();
  if (!out.printer_font.empty()) font_from_text(&file_printer_font, out.printer_font.c_str());

  if (!o.new_segment_ids) {
    const char* id = lookup(IDS_KEY_LAST_LEVEL_ID);
    while (is_blank(*id)) ++id;
    std::uint32_t number = 0;
    // A missing key or a value without digits gives 0 digits and is taken as id 0. Only a number
    // beyond 32 bits, such as 4294967296, is reported, and the function still returns true.
    if (text_to_int(id, std::strlen(id), &number) < 0) {
      scanner.report(422, scanner.line(), 0, true);
    } else {
      out.last_level_id = number;
      out.last_level_id_read = true;
    }
  }
  return true;
}

int find_header_value(const char* options_text, unsigned key_id, char* out, std::size_t size) {
  if (!out || size == 0) return 0;
  out[0] = '\0';
  if (!options_text) return 0;
  const std::string key = text(key_id);
  if (key.empty()) return 0;
  const char* from = options_text;
  while (const char* hit = std::strstr(from, key.c_str())) {
    // A rejected hit only moves the search on by one character, so a key's name inside another
    // value or a longer key does not hide the real entry further down.
    from = hit + 1;
    bool line_start = true;
    // Walks back to the line start, where only blanks and tabs may stand before the key.
    for (const char* q = hit; q > options_text && q[-1] != '\n'; --q) {
      if (!is_blank(q[-1])) {
        line_start = false;
        break;
      }
    }
    if (!line_start) continue;
    const char* r = hit + key.size();
    while (is_blank(*r)) ++r;
    if (*r != '=') continue;
    const char* s = r + 1;
    const char* e = s;
    // The quote counts only directly after "="; with a blank between them it becomes part of the
    // value. A quoted value may span lines, and without a closing quote it runs to the end of the
    // text.
    if (*s == '\'') {
      ++s;
      e = s;
      while (*e && *e != '\'') ++e;
    } else {
      while (*e && *e != '\r' && *e != '\n') ++e;
    }
    std::size_t n = static_cast<std::size_t>(e - s);
    if (n > size - 1) n = size - 1;
    std::memcpy(out, s, n);
    out[n] = '\0';
    return 1;
  }
  return 0;
}

int read_source_header(TextStream* stream, char** short_info, char** last_modification) {
  if (short_info) *short_info = nullptr;
  if (last_modification) *last_modification = nullptr;
  if (!stream) return 0;

  const std::int32_t position = stream_tell(stream);
  const std::uint16_t flags = stream->flags;
  std::vector<char> buffer;
  try {
    buffer.resize(kPreviewBytes);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::size_t got = 0;
  if (stream_seek(stream, 0) >= 0) {
    // The three text conversion flags are cleared first, so what the stream had set does not mix
    // with the source settings; tabs are expanded in any case.
    const std::uint16_t wanted = static_cast<std::uint16_t>(
        (flags & ~(STREAM_OEM | STREAM_EXPAND_TABS | STREAM_NORMALIZE_LINE_ENDS)) |
        source_stream_flags() | STREAM_EXPAND_TABS);
    stream_set_flags(stream, wanted);
    // A read may deliver less than asked for, so it repeats until the buffer is full or nothing
    // more comes.
    while (got < kPreviewBytes) {
      int n = stream_read(stream, buffer.data() + got, static_cast<int>(kPreviewBytes - got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  stream_set_flags(stream, flags);
  if (position >= 0) stream_seek(stream, position);

  ScannerOptions options = scanner_options_from_settings();
  // A preview only looks at the file, so its scanner must not report errors.
  options.report_errors = false;
  Scanner scanner(options);
  if (!scanner.set_text(buffer.data(), got)) return 0;
  std::size_t prefix = header_prefix_length(scanner.data(), scanner.length(), options.words);
  if (prefix == 0) return 0;
  // Blanks after the prefix are skipped as well, since read_last_modification would otherwise stop
  // at the first one and take the version as part of the text.
  scanner.advance_to(static_cast<std::uint32_t>(prefix));
  while (scanner.cur() == ' ') scanner.advance();
  char* lm = read_last_modification(scanner);
  char* si = read_short_info(scanner);
  // Each block passes to the caller, or is freed here when the caller gave no place for it.
  if (last_modification)
    *last_modification = lm;
  else
    free_block(lm);
  if (short_info)
    *short_info = si;
  else
    free_block(si);
  return 1;
}

std::size_t copy_without_continuations(const char* text, char* out, std::size_t size) {
  if (!out || size == 0) return 0;
  std::size_t n = 0;
  // `n + 1 < size` keeps room for the closing NUL, so `out` is terminated even when the text is
  // cut.
  for (const char* p = text; p && *p && n + 1 < size; ++p) {
    if (p[0] == '\\' && p[1] == '\r' && p[2] == '\n') {
      p += 2;
      continue;
    }
    out[n++] = *p;
  }
  out[n] = '\0';
  return n;
}

int text_to_int(const char* text, std::size_t length, std::uint32_t* value) {
  std::uint32_t v = 0;
  int digits = 0;
  if (length > kMaxNumberText) length = kMaxNumberText;
  for (std::size_t i = 0; text && i < length && is_digit(text[i]); ++i) {
    std::uint32_t d = static_cast<std::uint32_t>(text[i] - '0');
    // Tests before multiplying, so `v` cannot wrap. With v = 429496729, the digit 5 gives
    // 4294967295 and passes, while 6 lowers the limit to 429496728 and fails.
    if (v > (0xFFFFFFFFu - d) / 10) {
      if (value) *value = 0;
      return -1;
    }
    v = v * 10 + d;
    ++digits;
  }
  if (value) *value = v;
  // Leading zeros are counted too: "007" returns 3 with the value 7.
  return digits;
}

}  // namespace zent
