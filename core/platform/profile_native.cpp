// The profile functions of the settings file for the native build: INI files read and
// written with the behaviour of the Windows profile functions.
#include "core/platform/profile.h"

#include "core/platform/codepage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zent {
namespace {

// Works on the settings file as a list of lines, read afresh on each call, with no state kept
// between calls except this directory. A read resolves the path, loads the lines, finds the
// section's range and then the key in it. A write takes the same path, changes the list and writes
// the whole file back, so comments and unrelated lines survive. The directory must be set before
// the first access that depends on it, because bare file names are resolved against it each time.
std::string g_directory = ".";

std::string resolve(const char* file) {
  std::string dir = g_directory.empty() ? std::string(".") : g_directory;
  if (dir.back() != '/') dir += '/';
  if (!file || !*file) return dir + "win.ini";
  // Either kind of slash counts as a directory, and the name is then used as given. With directory
  // /cfg, "app.ini" becomes /cfg/app.ini.
  if (!std::strchr(file, '/') && !std::strchr(file, '\\')) return dir + file;
  return file;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool same_name(const std::string& a, const std::string& b) {
  // Equal lengths are required first, so the loop can index both names and a mere prefix does not
  // match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ansi_upper_char(a[i]) != ansi_upper_char(b[i])) return false;
  return true;
}

enum class LineKind { blank, comment, section, key };

struct ParsedLine {
  LineKind kind = LineKind::blank;
  std::string name;
  std::string value;
};

ParsedLine parse_line(const std::string& line) {
  ParsedLine p;
  std::string t = trim(line);
  if (t.empty()) return p;
  if (t[0] == ';') {
    p.kind = LineKind::comment;
    return p;
  }
  if (t[0] == '[') {
    p.kind = LineKind::section;
    // The last ']' closes the name and text behind it is ignored: "[Fonts] old" gives "Fonts".
    // Without a ']' the name runs to the end of the line.
    size_t end = t.rfind(']');
    if (end == std::string::npos || end == 0) end = t.size();
    p.name = trim(t.substr(1, end - 1));
    return p;
  }
  p.kind = LineKind::key;
  size_t eq = t.find('=');
  // Without a '=' the whole line is the name of a key with an empty value. " Width = 80 " gives
  // "Width" and "80".
  p.name = trim(t.substr(0, eq));
  if (eq != std::string::npos) p.value = trim(t.substr(eq + 1));
  return p;
}

// The file as lines without their line ends; an absent or unreadable file has none.
std::vector<std::string> read_lines(const std::string& path, bool* exists) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  if (exists) *exists = static_cast<bool>(in);
  if (!in) return lines;
  std::ostringstream content;
  content << in.rdbuf();
  const std::string s = content.str();
  size_t start = 0;
  while (start < s.size()) {
    size_t nl = s.find('\n', start);
    size_t end = nl == std::string::npos ? s.size() : nl;
    std::string line = s.substr(start, end - start);
    // Taking off the CR lets files with LF and with CR LF line ends give the same lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // A last line without a line end still counts, while a final line end adds no empty line.
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

bool directory_exists(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  // The path of a file directly in the root, such as /win.ini, leaves nothing before its slash.
  if (dir.empty()) dir = "/";
  struct stat st {};
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file is replaced as a whole, so that a failed write leaves the old file in place.
bool write_lines(const std::string& path, const std::vector<std::string>& lines, bool exists) {
  struct stat st {};
  mode_t mode = 0644;
  if (!directory_exists(path)) return false;
  if (exists) {
    // Renaming over a file needs rights on the directory only, so without this test a
    // write-protected settings file would be replaced.
    if (access(path.c_str(), W_OK) != 0) return false;
    if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  }
  // The temporary file lies beside the target because rename cannot move a file between file
  // systems.
  std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  std::string content;
  for (const std::string& l : lines) {
    content += l;
    content += "\r\n";
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < content.size()) {
    // write may take fewer bytes than offered, so the loop goes on from what is done.
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // mkstemp creates the file for its owner only; this gives it the old file's permissions, or 0644
  // for a new file.
  if (fchmod(fd, mode) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && std::rename(name.data(), path.c_str()) != 0) ok = false;
  // After any failure only the temporary file is removed; the target was not touched.
  if (!ok) std::remove(name.data());
  return ok;
}

// The lines of a section are those after header and before end.
struct SectionRange {
  long header = -1;  // index of the header line, -1 when the section is missing
  size_t end = 0;    // index after its last line
};

SectionRange find_section(const std::vector<std::string>& lines, const std::string& section) {
  SectionRange r;
  for (size_t i = 0; i < lines.size(); ++i) {
    ParsedLine p = parse_line(lines[i]);
    if (p.kind != LineKind::section) continue;
    // The next header closes the range, whatever its name. If a section name occurs twice, only
    // the first one is used.
    if (r.header >= 0) {
      r.end = i;
      return r;
    }
    if (same_name(p.name, section)) r.header = static_cast<long>(i);
  }
  r.end = lines.size();
  return r;
}

long find_key(const std::vector<std::string>& lines, const SectionRange& r,
              const std::string& key, ParsedLine* found) {
  if (r.header < 0) return -1;
  for (size_t i = static_cast<size_t>(r.header) + 1; i < r.end; ++i) {
    ParsedLine p = parse_line(lines[i]);
    // Comment lines have another kind, so ";Width=80" is not found as a key. The first of several
    // equal keys wins.
    if (p.kind == LineKind::key && same_name(p.name, key)) {
      if (found) *found = p;
      return static_cast<long>(i);
    }
  }
  return -1;
}

}  // namespace

void set_profile_directory(const std::string& directory) { g_directory = directory; }

std::string profile_directory() { return g_directory; }

int profile_get_string(const char* section, const char* key, const char* default_text,
                       char* buffer, int size, const char* file) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!section || !key) return 0;
  std::vector<std::string> lines = read_lines(resolve(file), nullptr);
  ParsedLine p;
  std::string value;
  // The index decides, not the value: a key that is present but empty gives an empty text and not
  // the default.
  if (find_key(lines, find_section(lines, trim(section)), trim(key), &p) >= 0) {
    value = p.value;
    // One pair of enclosing quotes is taken away, so that a value can keep its blanks.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
  } else {
    value = default_text ? default_text : "";
    while (!value.empty() && value.back() == ' ') value.pop_back();
  }
  // Keeps one byte for the terminator: size 4 and value "abcdef" give "abc" and the result 3.
  size_t n = value.size() < static_cast<size_t>(size) ? value.size() : static_cast<size_t>(size) - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int profile_get_int(const char* section, const char* key, int default_value, const char* file) {
  char buf[32];
  // A length of 0 covers both a missing key and an empty value.
  if (profile_get_string(section, key, "", buf, sizeof buf, file) == 0) return default_value;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(buf);
  while (*p && *p <= ' ') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::uint32_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) n = n * 10u + static_cast<std::uint32_t>(*p - '0');
  // Unsigned arithmetic wraps instead of overflowing: "-5" gives n = 5, then 4294967291, which
  // converts to -5.
  if (negative) n = 0u - n;
  return static_cast<int>(n);
}

int profile_put_string(const char* section, const char* key, const char* value,
                       const char* file) {
  if (!section) return 0;
  const std::string path = resolve(file);
  if (!directory_exists(path)) return 0;
  bool exists = false;
  std::vector<std::string> lines = read_lines(path, &exists);
  const std::string sec = trim(section);
  SectionRange r = find_section(lines, sec);

  if (!key) {
    // A section that is already gone counts as deleted, and the file is not written.
    if (r.header < 0) return 1;
    lines.erase(lines.begin() + r.header, lines.begin() + static_cast<long>(r.end));
    return write_lines(path, lines, exists) ? 1 : 0;
  }

  const std::string k = trim(key);
  ParsedLine old;
  long at = find_key(lines, r, k, &old);
  if (!value) {
    if (at < 0) return 1;
    lines.erase(lines.begin() + at);
    return write_lines(path, lines, exists) ? 1 : 0;
  }

  std::string v(value);
  // A value of blanks only finds no position, and erase then removes the whole text.
  v.erase(0, v.find_first_not_of(" \t"));
  if (at >= 0) {
    // Keeps the key's spelling from the file: writing WIDTH = 90 over "Width=80" gives "Width=90".
    lines[static_cast<size_t>(at)] = old.name + "=" + v;
  } else if (r.header >= 0) {
    // Steps back over the blank lines that end the section, so that they still separate it from
    // the next. With "[A]", "x=1", "", "[B]" the end is 3 and the new key goes in at index 2,
    // below "x=1".
    size_t pos = r.end;
    while (pos > static_cast<size_t>(r.header) + 1 && trim(lines[pos - 1]).empty()) --pos;
    lines.insert(lines.begin() + static_cast<long>(pos), k + "=" + v);
  } else {
    // Puts one blank line before the new section unless the file is empty or already ends with
    // one.
    if (!lines.empty() && !trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + sec + "]");
    lines.push_back(k + "=" + v);
  }
  return write_lines(path, lines, exists) ? 1 : 0;
}

}  // namespace zent
