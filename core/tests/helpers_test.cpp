// Helpers of the main program: counted allocation, null-safe texts, bounded copies, lines,
// insertion into bounded buffers, numbers, paths and DOS file helpers.
#include "core/platform/helpers.h"

#include "core/model/construct.h"
#include "core/model/pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace zent {
namespace {

// A buffer with a guard area behind the `size` bytes that a helper may use (and behind the
// initial text, which may be longer than size to show a buffer without a terminator).
struct GuardedBuffer {
  // Bounds the whole buffer, guard included, so a row needs both its size and its initial text
  // with terminator below 64 to leave any guard bytes to check.
  static constexpr std::size_t kTotal = 64;
  char bytes[kTotal];
  // Index of the first byte that must still hold '#'. For "abc" with size 3 it is 4, because the
  // terminator at index 3 was written by the constructor and not by the helper.
  std::size_t guard_from;
  GuardedBuffer(const char* initial, std::size_t size)
      : guard_from(std::max(size, std::strlen(initial) + 1)) {
    std::memset(bytes, '#', sizeof bytes);
    std::memcpy(bytes, initial, std::strlen(initial) + 1);
  }
  // A single changed byte behind the permitted area is enough to fail, even when the text in front
  // of it reads correctly.
  bool guard_intact() const {
    for (std::size_t i = guard_from; i < kTotal; ++i)
      if (bytes[i] != '#') return false;
    return true;
  }
};

TEST(Helpers, CountedAllocation) {
  EXPECT_EQ(alloc_block(0), nullptr);
  void* block = alloc_block(40);
  ASSERT_NE(block, nullptr);
  // Reads the last of the 40 requested bytes, which shows that the block is zeroed up to its far
  // end.
  EXPECT_EQ(static_cast<unsigned char*>(block)[39], 0);
  // A successful release returns null, whereas a pointer that is not released comes back
  // unchanged, as with the foreign array below.
  EXPECT_EQ(free_block(block), nullptr);

  Construct* c = alloc_construct(KIND_IF);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, KIND_IF);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(free_block(c), nullptr);

  char* copy = pool_strdup("text\r\nline");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "text\r\nline");
  EXPECT_EQ(free_block(copy), nullptr);
  EXPECT_EQ(pool_strdup(nullptr), nullptr);

  EXPECT_EQ(free_block(nullptr), nullptr);
  char foreign[8];
  EXPECT_EQ(free_block(foreign), foreign) << "not a pool block: handed back";

  // The out-of-memory state outlasts this call and makes all three allocators return null. It has
  // to be cleared before the test ends, or later allocations in the same process would fail too.
  set_out_of_memory();
  EXPECT_EQ(alloc_block(8), nullptr);
  EXPECT_EQ(alloc_construct(KIND_IF), nullptr);
  EXPECT_EQ(pool_strdup("x"), nullptr);
  clear_out_of_memory();
}

TEST(Helpers, NullSafeTextOperations) {
  char buf[8] = "abc";
  EXPECT_EQ(safe_strlen(nullptr), 0u);
  EXPECT_EQ(safe_strlen("abc"), 3u);
  EXPECT_EQ(safe_strcpy(nullptr, "x"), nullptr);
  // A null source yields null rather than the destination, and the buffer keeps its text, which
  // the next check relies on.
  EXPECT_EQ(safe_strcpy(buf, nullptr), nullptr);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(safe_strncat(buf, nullptr, 3), nullptr);
  EXPECT_EQ(safe_strchr(static_cast<const char*>(nullptr), 'a'), nullptr);
  EXPECT_EQ(safe_strstr(static_cast<const char*>(nullptr), "a"), nullptr);
  EXPECT_EQ(safe_strstr(static_cast<const char*>(buf), nullptr), nullptr);
  EXPECT_EQ(copy_bytes(nullptr, buf, 2), nullptr);
  EXPECT_EQ(fill_bytes(nullptr, 0, 2), nullptr);

  EXPECT_EQ(safe_strstr(static_cast<const char*>(buf), "bc"), buf + 1);
  EXPECT_EQ(safe_strchr(buf, 'c'), buf + 2);
  // The count limits the characters taken from the source and not the buffer size: "abc" plus "de"
  // makes five characters and a terminator, within the 8 bytes of buf.
  EXPECT_EQ(safe_strncat(buf, "defgh", 2), buf);
  EXPECT_STREQ(buf, "abcde");

  // strncpy: the rest is filled with NUL; a source of n or more characters gets no terminator.
  char fill[6];
  std::memset(fill, '#', sizeof fill);
  safe_strncpy(fill, "ab", 5);
  // Both strings are built with an explicit length of 6, so the comparison goes past the embedded
  // NULs and reaches the '#' at index 5, which a count of 5 must not touch.
  EXPECT_EQ(std::string(fill, 6), std::string("ab\0\0\0#", 6));
  // Only indexes 0 to 2 are written. The NULs at 3 and 4 are left over from the previous call, so
  // this check depends on the order of the two copies.
  safe_strncpy(fill, "vwxyz", 3);
  EXPECT_EQ(std::string(fill, 6), std::string("vwx\0\0#", 6));

  // Overlapping moves.
  char moving[] = "abcdef";
  // Source and destination share index 2. A plain forward byte copy would read the 'a' just
  // written there and give "ababaf" instead of "ababcf".
  copy_bytes(moving + 2, moving, 3);
  EXPECT_STREQ(moving, "ababcf");
}

// A null text compares like an empty one, and the result is then the negated or plain value of the
// other text's first byte. That byte counts as unsigned: "\xE9" gives -233, where a signed char
// would give +23. The row "a" against "B" expects a negative result although 'a' is 97 and 'B' is
// 66, so the order is not that of the byte values.
TEST(Helpers, ComparesTexts) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t n;  // 0: compare_texts, else compare_prefix with n
    int expected;   // exact for the null cases, else its sign
    bool exact;
  } const cases[] = {
      {nullptr, nullptr, 0, 0, true},
      {nullptr, "b", 0, -'b', true},
      {"a", nullptr, 0, 'a', true},
      {nullptr, "\xE9", 0, -0xE9, true},
      {"abc", "abc", 0, 0, false},
      {"a", "B", 0, -1, false},
      {"abc", "abd", 0, -1, false},
      {"abcX", "abcY", 3, 0, false},
      {"abc", "abd", 2, 0, false},
      {"ab", "abc", 3, -1, false},
      {"abd", "abc", 3, 1, false},
      {"x", "y", 0, -1, false},
  };
  for (const Case& c : cases) {
    int r = c.n ? compare_prefix(c.a, c.b, c.n) : compare_texts(c.a, c.b);
    // Outside the null cases only the sign is part of the contract, so the result is reduced to
    // -1, 0 or 1 before it is compared.
    if (c.exact)
      EXPECT_EQ(r, c.expected);
    else
      EXPECT_EQ((r > 0) - (r < 0), c.expected) << (c.a ? c.a : "") << " vs " << (c.b ? c.b : "");
  }
}

TEST(Helpers, BoundedCopiesAlwaysTerminate) {
  struct Case {
    const char* initial;
    const char* text;
    // Size of the whole buffer including the terminator: "hello" with 4 leaves "hel", and
    // appending "cdef" to "ab" with 5 leaves "abcd".
    std::size_t size;
    bool append;
    const char* expected;
  } const cases[] = {
      {"zz", "hello", 16, false, "hello"},
      {"zz", "hello", 4, false, "hel"},
      {"zz", "hello", 1, false, ""},
      {"ab", "cdef", 16, true, "abcdef"},
      {"ab", "cdef", 5, true, "abcd"},
      {"ab", "cdef", 3, true, "ab"},
      {"abcdef", "x", 4, true, "abc"},  // a text longer than the size is cut, too
  };
  for (const Case& c : cases) {
    GuardedBuffer b(c.initial, c.size);
    char* r = c.append ? append_bounded(b.bytes, c.text, c.size) : copy_bounded(b.bytes, c.text, c.size);
    EXPECT_EQ(r, b.bytes);
    EXPECT_STREQ(b.bytes, c.expected) << c.initial << " + " << c.text << " size " << c.size;
    EXPECT_TRUE(b.guard_intact());
  }
  // A size of 0 has no room even for a terminator, so the call is refused with null and "keep"
  // must survive, as it must with a null source.
  GuardedBuffer b("keep", 8);
  EXPECT_EQ(copy_bounded(b.bytes, "x", 0), nullptr);
  EXPECT_EQ(copy_bounded(b.bytes, nullptr, 8), nullptr);
  EXPECT_EQ(append_bounded(nullptr, "x", 8), nullptr);
  EXPECT_STREQ(b.bytes, "keep");
}

// The dots replace characters already in the buffer instead of extending it. With size 8, "hello
// world" is first limited to the seven characters "hello w", and the last three of these become
// dots, giving "hell...".
TEST(Helpers, AppendsWithEllipsis) {
  struct Case {
    const char* initial;
    const char* text;
    std::size_t size;
    const char* expected;
    // The return value reports lost text, not whether dots were written: "ab" with size 3 loses
    // "cdef" and returns 1, though two characters leave no space for three dots.
    int cut;
  } const cases[] = {
      {"ab", "cdef", 4, "...", 1},  // full after one character: its three become dots
      {"ab", "cdef", 3, "ab", 1},   // full already; too small for dots
      {"ab", "c", 4, "abc", 0},     // fits exactly
      {"ab", "", 3, "ab", 0},
      {"", "hello world", 8, "hell...", 1},
      {"", "abc", 1, "", 1},
      {"abc", "d", 0, "abc", 0},    // size 0: nothing
  };
  for (const Case& c : cases) {
    GuardedBuffer b(c.initial, c.size);
    EXPECT_EQ(append_with_ellipsis(b.bytes, c.text, c.size), c.cut)
        << c.initial << " + " << c.text << " size " << c.size;
    EXPECT_STREQ(b.bytes, c.expected);
    EXPECT_TRUE(b.guard_intact());
  }
  EXPECT_EQ(append_with_ellipsis(nullptr, "x", 8), 0);

  // Filled with NULs, the buffer starts as an empty text of exactly the 4096 bytes that the helper
  // may use.
  std::string big(4096, '\0');
  std::string text(5000, 'x');
  EXPECT_EQ(append_with_ellipsis_4096(&big[0], text.c_str()), 1);
  EXPECT_EQ(std::strlen(big.c_str()), 4095u);
  // The 4095 characters that fit end at index 4094, so the dots occupy 4092 to 4094 and the
  // terminator sits at 4095.
  EXPECT_EQ(big.substr(4092, 3), "...");
}

// Case is ignored for bytes above 127 as well: "\xC9" finds "\xE9" at offset 3. The sharp s byte
// \xDF does not match "SS". Its literal is split in two because the following 'e' would otherwise
// be read as another hex digit of the escape.
TEST(Helpers, FindsAndCountsPatterns) {
  struct Find {
    const char* text;
    const char* pattern;
    int offset;  // -1: not found
  } const finds[] = {
      {"Hello World", "WORLD", 6}, {"Hello World", "o w", 4}, {"Caf\xE9 au lait", "\xC9", 3},
      {"abc", "abd", -1},          {"abc", "", 0},            {"Stra\xDF" "e", "SSE", -1},
  };
  for (const Find& f : finds) {
    const char* r = find_text_nocase(f.text, f.pattern);
    EXPECT_EQ(r ? static_cast<int>(r - f.text) : -1, f.offset) << f.text << " / " << f.pattern;
  }
  EXPECT_EQ(find_text_nocase(static_cast<const char*>(nullptr), "a"), nullptr);
  EXPECT_EQ(find_text_nocase("a", nullptr), nullptr);

  struct Count {
    const char* text;
    const char* pattern;
    // Matches do not overlap, since the search resumes behind each one: "aaaa" holds "aa" twice
    // and "aaa" once. An empty pattern counts 0 here, although find_text_nocase finds it at offset
    // 0.
    std::size_t count;
  } const counts[] = {
      {"a\r\nb\r\nc", "\r\n", 2}, {"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"abc", "", 0},
      {nullptr, "a", 0},          {"abc", nullptr, 0}, {"", "a", 0},
  };
  for (const Count& c : counts)
    EXPECT_EQ(count_occurrences(c.text, c.pattern), c.count) << (c.text ? c.text : "(null)");
}

TEST(Helpers, LineOffsets) {
  struct Case {
    const char* text;
    std::size_t line;
    std::size_t end, start, length;  // line_end_offset(line), line_start_offset(line), line_length(line)
  } const cases[] = {
      {"ab\r\ncd", 1, 2, 4, 2},
      {"ab\r\ncd", 2, 6, 6, 2},
      {"ab\r\ncd", 3, 6, 6, 0},
      {"ab\r\ncd", 0, 0, 0, 0},
      {"ab\r\n\r\ncde\rx", 2, 4, 6, 0},      // an empty line
      {"ab\r\n\r\ncde\rx", 3, 11, 11, 5},    // a lone CR ends no line
      {"ab\r\n", 2, 4, 4, 0},
      {"", 1, 0, 0, 0},
      {nullptr, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line_end_offset(c.text, c.line), c.end) << "line " << c.line;
    EXPECT_EQ(line_start_offset(c.text, c.line), c.start) << "line " << c.line;
    EXPECT_EQ(line_length(c.text, c.line), c.length) << "line " << c.line;
  }
}

// Insertion is all or nothing, unlike the bounded copies, which cut. Old text, inserted text and
// terminator must fit together: "abc" plus "XY" needs 3 + 2 + 1 = 6 bytes, so size 6 succeeds and
// size 5 returns 0.
TEST(Helpers, InsertsOnlyWhatFitsTheBuffer) {
  struct Case {
    const char* initial;
    std::size_t size;
    const char* text;
    std::size_t position;
    std::size_t n;  // 0: insert_text, else insert_text_n with n
    int result;
    const char* expected;
  } const cases[] = {
      {"abef", 16, "cd", 2, 0, 1, "abcdef"},
      {"abc", 16, "XY", 0, 0, 1, "XYabc"},
      {"abc", 16, "XY", 99, 0, 1, "abcXY"},  // behind the end: appended
      {"abc", 6, "XY", 1, 0, 1, "aXYbc"},    // exactly fits with its terminator
      {"abc", 5, "XY", 1, 0, 0, "abc"},      // one byte short: nothing changes
      {"abc", 16, "XYZ", 1, 2, 1, "aXYbc"},
      {"abc", 5, "XYZ", 1, 1, 1, "aXbc"},
      {"abc", 3, "X", 0, 0, 0, "abc"},       // no terminator within the size
  };
  for (const Case& c : cases) {
    GuardedBuffer b(c.initial, c.size);
    int r = c.n ? insert_text_n(b.bytes, c.text, c.position, c.n, c.size)
                : insert_text(b.bytes, c.text, c.position, c.size);
    EXPECT_EQ(r, c.result) << c.initial << " + " << c.text << " size " << c.size;
    // Compares a fixed number of characters, since the row with size 3 has no terminator inside
    // its permitted size.
    EXPECT_EQ(std::string(b.bytes, std::strlen(c.expected)), c.expected);
    EXPECT_TRUE(b.guard_intact());
  }
  GuardedBuffer b("row", 16);
  EXPECT_EQ(insert_text_near(b.bytes, "\t", 0, 16), 1);
  EXPECT_STREQ(b.bytes, "\trow");
  EXPECT_EQ(insert_text(b.bytes, nullptr, 0, 16), 0);
  EXPECT_EQ(insert_text(nullptr, "x", 0, 16), 0);
}

// Leading blanks, tabs and line ends are skipped, and parsing stops at the first character that is
// no digit, so a minus sign gives 0. Values wrap at the width of the result: 70000 - 65536 = 4464
// in 16 bits, and 4294967297 is 2^32 + 1, which leaves 1 in both widths.
TEST(Helpers, ParsesUnsignedNumbers) {
  struct Case {
    const char* text;
    std::uint16_t int_value;
    std::uint32_t long_value;
  } const cases[] = {
      {"  123abc", 123, 123}, {"\t\r\n42", 42, 42},       {"-5", 0, 0},
      {"70000", 4464, 70000}, {"4294967297", 1, 1},      {"", 0, 0},
      {"x1", 0, 0},           {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_int(c.text), c.int_value) << (c.text ? c.text : "(null)");
    EXPECT_EQ(parse_long(c.text), c.long_value) << (c.text ? c.text : "(null)");
  }
}

TEST(Helpers, PathRelativeToDirectory) {
  struct Case {
    const char* path;
    const char* directory;
    // The result points into the path itself, and 0 means it was returned whole. Only a file
    // directly in the directory is shortened, so one in SUB is not. A trailing backslash on the
    // directory matches just for a root: "C:\\" gives 3, but "C:\\SRC\\" gives 0.
    int offset;  // into the path
  } const cases[] = {
      {"C:\\SRC\\A.CPP", "C:\\SRC", 7},
      {"C:\\A.CPP", "C:\\", 3},
      {"C:\\SRC\\A.CPP", "C:\\OTHER", 0},
      {"C:\\SRC\\SUB\\A.CPP", "C:\\SRC", 0},
      {"C:\\SRC\\A.CPP", "C:\\SRC\\", 0},
      {"c:\\src\\A.CPP", "C:\\SRC", 0},  // compared with regard to case
      {"C:A.CPP", "C:\\SRC", 2},         // drive-relative on the directory's drive
      {"C:A.CPP", "D:\\SRC", 0},
      {"\\SRC\\A.CPP", "\\SRC", 5},
      {"\\A.CPP", "\\", 1},
      {"A.CPP", "", 0},
      {"", "C:\\", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(path_relative_to(c.path, c.directory) - c.path, c.offset) << c.path << " in " << c.directory;
  EXPECT_EQ(path_relative_to(nullptr, "C:\\"), nullptr);
  const char* path = "C:\\SRC\\A.CPP";
  EXPECT_EQ(path_relative_to(path, nullptr), path);
}

TEST(Helpers, ReplacesExtensions) {
  struct Case {
    const char* destination;
    const char* source;
    // With null or empty, a backup extension is formed from a tilde and at most the first two
    // characters of the old one: CPP becomes ~CP, X becomes ~X, and a name without extension gets
    // a bare tilde.
    const char* extension;
    // Counts the terminator: "ABCD.~CP" has eight characters, so 9 is enough and 8 is refused.
    std::size_t size;
    const char* expected;  // null: refused, destination as it was
  } const cases[] = {
      {"", "C:\\SRC\\A.CPP", "", 260, "C:\\SRC\\A.~CP"},
      {"", "X.X", "", 260, "X.~X"},
      {"", "X.X", nullptr, 260, "X.~X"},
      {"", "A.", "", 260, "A.~"},
      {"", "C:\\A.B\\FILE", "", 260, "C:\\A.B\\FILE.~"},  // the dot of a directory does not count
      {"", "C:\\A.B\\FILE", "BAK", 260, "C:\\A.B\\FILE.BAK"},
      {"", "A.CPP", "ERR", 260, "A.ERR"},
      {"", ".PROFILE", "X", 260, ".PROFILE.X"},          // the first character is not examined
      {"B.C", "", "H", 260, "B.H"},                       // empty source: the destination itself
      {"B.C", nullptr, "", 260, "B.~C"},
      {"zz", "ABCD.CPP", "", 9, "ABCD.~CP"},
      {"zz", "ABCD.CPP", "", 8, nullptr},
      {"zz", "ABCD", "CPP", 9, "ABCD.CPP"},
      {"zz", "ABCDE", "CPP", 10, "ABCDE.CPP"},
      {"zz", "ABCDE", "CPP", 9, nullptr},
  };
  for (const Case& c : cases) {
    // Smaller than the 260 that many rows pass as size, so the results of those rows have to stay
    // below 64 characters.
    char dest[64];
    std::memset(dest, '#', sizeof dest);
    // The old content serves twice: it is the name to work on when the source is empty or null,
    // and it must still be there after a refusal.
    std::strcpy(dest, c.destination);
    char* r = replace_extension(dest, c.source, c.extension, c.size);
    if (c.expected) {
      EXPECT_EQ(r, dest);
      EXPECT_STREQ(dest, c.expected);
    } else {
      EXPECT_EQ(r, nullptr);
      EXPECT_STREQ(dest, c.destination);
    }
    // Bytes from the given size onward must be untouched. Rows with size 260 skip this loop, as
    // their limit lies behind the array.
    for (std::size_t i = c.size; i < sizeof dest; ++i) ASSERT_EQ(dest[i], '#') << c.source;
  }
  // In place (source is the destination) and with the default size of a path buffer.
  char path[kPathBufferSize] = "C:\\WORK\\TEST.JAV";
  EXPECT_EQ(replace_extension(path, path, "INI"), path);
  EXPECT_STREQ(path, "C:\\WORK\\TEST.INI");
  EXPECT_EQ(replace_extension(nullptr, "A.B", "C"), nullptr);
}

// Gives each test its own directory below the system's temporary one. Tests obtain their paths
// through file(), so that TearDown can remove everything they created in one go.
class FileHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zent_helpers_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // Restores the owner's rights first, because a test may leave a read-only file behind, and
    // some systems refuse to delete those. Errors go to ec, so that a failed cleanup does not fail
    // the test.
    for (auto& entry : std::filesystem::directory_iterator(dir_, ec))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  // Without content only the path is built and no file appears, which is how tests name missing
  // files and rename targets. An empty string, in contrast, creates an empty file.
  std::string file(const char* name, const char* content = nullptr) {
    std::string path = (dir_ / name).string();
    // Binary mode keeps line ends as given. The temporary stream closes at the end of the
    // statement, so the content is on file before the path is returned.
    if (content) std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
};

TEST_F(FileHelpers, AccessDeleteAndRename) {
  std::string missing = file("missing.cpp");
  std::string source = file("a.cpp", "source");
  std::string backup = file("a.~cp", "old backup");
  std::string fresh = file("b.cpp");

  struct Access {
    const std::string* path;
    int mode;
    int result;
    // Compared only when the call is expected to fail, as errno means nothing after a success.
    int error;
  } const accesses[] = {
      {&source, 0, 0, 0}, {&source, 2, 0, 0}, {&missing, 0, -1, ENOENT}, {&missing, 2, -1, ENOENT},
  };
  for (const Access& a : accesses) {
    // Cleared for each row, so that an ENOENT left by an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(file_access(a.path->c_str(), a.mode), a.result) << *a.path << " mode " << a.mode;
    if (a.result) {
      EXPECT_EQ(errno, a.error);
    }
  }
  EXPECT_EQ(file_access(nullptr, 0), -1);

  // Renaming onto an existing file is refused and both files stay as they were.
  EXPECT_EQ(rename_file(source.c_str(), backup.c_str()), -1);
  EXPECT_EQ(read(source), "source");
  EXPECT_EQ(read(backup), "old backup");
  EXPECT_EQ(rename_file(missing.c_str(), fresh.c_str()), -1);
  // Moves the source away, so the checks after it depend on this order: the old name is gone and
  // the new one holds its content.
  EXPECT_EQ(rename_file(source.c_str(), fresh.c_str()), 0);
  EXPECT_EQ(file_access(source.c_str(), 0), -1);
  EXPECT_EQ(read(fresh), "source");
  EXPECT_EQ(rename_file(nullptr, fresh.c_str()), -1);

  EXPECT_EQ(delete_file(backup.c_str()), 0);
  EXPECT_EQ(file_access(backup.c_str(), 0), -1);
  errno = 0;
  EXPECT_EQ(delete_file(backup.c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(delete_file(nullptr), -1);
}

TEST_F(FileHelpers, ReadOnlyFileIsNotWritable) {
  std::string locked = file("locked.cpp", "text");
  // Takes the write bit from owner, group and others alike, so that none of them still grants
  // writing.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  // Mode 0 asks only whether the file exists, which the missing write permission does not affect.
  // Mode 2 asks for writing and fails with EACCES rather than ENOENT.
  EXPECT_EQ(file_access(locked.c_str(), 0), 0);
  errno = 0;
  EXPECT_EQ(file_access(locked.c_str(), 2), -1);
  EXPECT_EQ(errno, EACCES);
}

TEST(Helpers, CurrentDirectoryNeedsAPathBuffer) {
  // One byte short of the required size. The call is refused for the buffer's size alone, however
  // short the current directory is.
  char small[kPathBufferSize - 1];
  EXPECT_EQ(get_current_dir(small, sizeof small), nullptr);
  char buffer[kPathBufferSize];
  // Stops the test on failure, because the uninitialised buffer would otherwise be read as a path
  // in the next check.
  ASSERT_EQ(get_current_dir(buffer, sizeof buffer), buffer);
  EXPECT_EQ(std::filesystem::path(buffer), std::filesystem::current_path());
}

}  // namespace
}  // namespace zent
