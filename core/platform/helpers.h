// Helpers that every module of the main program uses: counted allocation, null-safe text
// operations, texts made of CR LF lines, bounded copies, path and DOS file helpers.
//
// Texts are NUL-terminated ANSI byte strings; the lines of a text are separated by CR LF.
// Unless said otherwise a helper given a null pointer does nothing and returns null or 0.
// `message_box`, `busy_cursor` and `internal_error` are declared in core/platform/message_box.h,
// which this header includes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/platform/message_box.h"

namespace zent {

struct Construct;

// --- Counted allocation over the pool (all memory zero-filled) -----------------------------

// Null when size is 0 or the out-of-memory flag is set; else a pool block of that size.
void* alloc_block(std::uint32_t size);

// Null while the out-of-memory flag is set; else a Construct slot with its kind set.
Construct* alloc_construct(std::uint16_t kind);

// Null for null and when the block was freed; the pointer itself when it is not a pool
// block (nothing is touched then).
void* free_block(void* p);

// A pool copy of the text; null for null or when allocation fails.
char* pool_strdup(const char* text);
// A pool copy of the first `length` characters at `text`, NUL-terminated; null for null or
// when allocation fails.
char* pool_strndup(const char* text, std::size_t length);

// --- Null-safe standard text operations -----------------------------------------------------

std::size_t safe_strlen(const char* text);
// Each returns dst, or null (doing nothing) when dst or src is null.
char* safe_strcpy(char* dst, const char* src);
// At most n characters; the rest of the n bytes is filled with NUL, and there is no
// terminator when src has n or more characters.
char* safe_strncpy(char* dst, const char* src, std::size_t n);
// Appends at most n characters and a terminator.
char* safe_strncat(char* dst, const char* src, std::size_t n);
// First occurrence of a character (the terminator included) or a pattern; null when the
// text or the pattern is null or there is none.
char* safe_strchr(char* text, int c);
const char* safe_strchr(const char* text, int c);
char* safe_strstr(char* text, const char* pattern);
const char* safe_strstr(const char* text, const char* pattern);
// Moves n bytes; the areas may overlap. Returns dst.
void* copy_bytes(void* dst, const void* src, std::size_t n);
// Sets n bytes to value. Returns dst.
void* fill_bytes(void* dst, int value, std::size_t n);
// Collation order of the system (see core/platform/codepage.h: "a" < "B", lower case first):
// negative, 0 or positive. Both null: 0; a null: minus the first character of b; b null:
// the first character of a (characters taken as unsigned bytes).
int compare_texts(const char* a, const char* b);
// The same over the first n characters of each text (a shorter text takes part whole).
int compare_prefix(const char* a, const char* b, std::size_t n);

// --- Bounded copies -------------------------------------------------------------------------

// Copies at most size - 1 characters and always terminates. Null buffer, null text or size 0:
// nothing, null. Returns the buffer.
char* copy_bounded(char* buffer, const char* text, std::size_t size);
// Appends to the buffer's text; at most size - 1 characters in all, always terminated.
char* append_bounded(char* buffer, const char* text, std::size_t size);
// Appends the text; when the buffer fills up first (size - 1 characters) the result ends
// with "..." (when size - 1 is above 2) and the result is 1, else 0. Also 0 for a null
// buffer or text or size 0.
int append_with_ellipsis(char* buffer, const char* text, std::size_t size);
int append_with_ellipsis_4096(char* buffer, const char* text);   // message and About texts
int append_with_ellipsis_30000(char* buffer, const char* text);  // construct texts

// --- Searching and lines ------------------------------------------------------------------

// Case-insensitive search (the system's ANSI upper-casing); points into `text` at the match.
const char* find_text_nocase(const char* text, const char* pattern);
char* find_text_nocase(char* text, const char* pattern);
// Whether two texts are equal without regard to case (the system's ANSI upper-casing). Both
// null: equal; one null: not.
bool same_text_nocase(const char* a, const char* b);
// Non-overlapping occurrences; 0 for a null text or a null or empty pattern.
std::size_t count_occurrences(const char* text, const char* pattern);
// Offset of the CR that ends line n (lines count from 1; a line ends at CR LF); the text's
// length when it has fewer lines; 0 for a null text or n = 0.
std::size_t line_end_offset(const char* text, std::size_t n);
// Offset of the first character behind the first n lines and their CR LF; the text's
// length when it has fewer lines; 0 for a null text or n = 0.
std::size_t line_start_offset(const char* text, std::size_t n);
// Characters of line n (from 1) without its CR LF; 0 for a line the text does not have.
std::size_t line_length(const char* text, std::size_t n);

// --- Insertion into a buffer of `size` bytes ------------------------------------------------
// The text goes in before the character at `position` (behind the end: appended) and the rest
// moves right. 1 when done; 0, with the buffer unchanged, when the result (and its terminator)
// would not fit into size bytes, when the buffer holds no terminated text within size bytes,
// or for null pointers.
int insert_text(char* buffer, const char* text, std::size_t position, std::size_t size);
// The same with at most n characters of the text.
int insert_text_n(char* buffer, const char* text, std::size_t position, std::size_t n,
                  std::size_t size);
// The same for the rows of the structure list (kept for its callers; no difference here).
int insert_text_near(char* buffer, const char* text, std::size_t position, std::size_t size);

// --- Numbers --------------------------------------------------------------------------------

// Skips white space and reads decimal digits (no sign) up to the first non-digit; the value
// wraps at 16 (32) bits. 0 for a null text.
std::uint16_t parse_int(const char* text);
std::uint32_t parse_long(const char* text);

// --- Paths and files (ANSI names) -----------------------------------------------------------

constexpr std::size_t kPathBufferSize = 260;

// The path shown relative to the directory: a pointer into `path` behind the directory and
// its backslash when the path lies directly in that directory (case-sensitive comparison),
// behind the drive for a drive-relative path on the directory's drive, else `path` itself.
const char* path_relative_to(const char* path, const char* directory);

// Copies a non-empty `source` (when it is not `destination` itself) into `destination` and
// gives the last path component the extension (given without the dot). An empty or null
// extension makes the backup form: '~' and the first two characters of the old extension
// ("A.CPP" -> "A.~CP", "A" -> "A.~"). `size` is the destination's size in bytes; when the
// result would not fit, the destination is left as it was and the result is null, else it is
// the destination.
char* replace_extension(char* destination, const char* source, const char* extension,
                        std::size_t size = kPathBufferSize);

// The current directory (drive and path) in the buffer; null when size is below 260 or the
// system cannot tell it.
char* get_current_dir(char* buffer, std::size_t size);

// 0 on success; -1 on failure, with errno telling why. A null path fails.
int delete_file(const char* path);
// Fails also when the new name exists already (as the DOS rename does).
int rename_file(const char* old_path, const char* new_path);
// 0 when the file exists (mode 2: and is not read-only), else -1 with errno set (ENOENT when
// it does not exist, EACCES when it is read-only). The system's critical-error boxes (drive
// not ready) are suppressed meanwhile.
int file_access(const char* path, int mode);

}  // namespace zent
