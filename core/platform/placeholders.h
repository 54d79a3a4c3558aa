// Placeholders in command templates ("%ERRFILE%", "%FILE%", ...): replacement that follows the case in which each occurrence is written.
#pragma once

#include <cstddef>

namespace zent {

// The longest text that a replacement may make; an occurrence whose value would make the
// text longer is removed instead of replaced.
constexpr std::size_t kPlaceholderTextLimit = 260;

// Replaces every occurrence of the placeholder text `id` in `text` (a NUL-terminated text
// in a buffer of `size` bytes), found without regard to case, by `value`: in lower case
// where the occurrence is written all in lower-case letters, in upper case where it is all
// upper case, as it is for any other spelling. With `quote_blanks` a value holding a blank
// or a tab is put in double quotes unless the occurrence stands right after a double quote
// already (a path in a command line stays one argument). The result is cut to size - 1
// characters. 1 when something was replaced (or removed), else 0.
int replace_placeholder_cased(char* text, unsigned id, const char* value, std::size_t size,
                              bool quote_blanks);

}  // namespace zent
