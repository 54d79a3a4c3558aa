// Placeholders in command templates ("%ERRFILE%", "%FILE%", ...): replacement that follows the case in which each occurrence is written.
#pragma once

#include <cstddef>
#include <string>

namespace zent {

// The room of the command buffers of the interchange editor commands (260 characters and
// their terminator); kept for the callers that size their buffers by it.
constexpr std::size_t kPlaceholderTextLimit = 260;

// Result of a replacement whose text would not fit its buffer: the text is left as it was.
constexpr int PLACEHOLDER_NO_ROOM = -1;

// Replaces every occurrence of the placeholder text `id` in `text` (a NUL-terminated text
// in a buffer of `size` bytes), found without regard to case, by `value`: in lower case
// where the occurrence is written all in lower-case letters, in upper case where it is all
// upper case, as it is for any other spelling. With `quote_blanks` a value holding a blank
// or a tab is put in double quotes unless the occurrence stands right after a double quote
// already (a path in a command line stays one argument). Nothing is cut or dropped: when
// the result would need more than size - 1 characters the text stays unchanged and the
// result is PLACEHOLDER_NO_ROOM. 1 when something was replaced, else 0.
int replace_placeholder_cased(char* text, unsigned id, const char* value, std::size_t size,
                              bool quote_blanks);

// The same on a text of any length whose characters carry their origin: `origin`, when
// given, has one byte per character of `text`; the characters of each inserted value get
// `value_origin`, the others keep theirs. `limit` is the longest text allowed.
int replace_placeholder_tracked(std::string& text, std::string* origin, const char* placeholder,
                                const char* value, std::size_t limit, bool quote_blanks,
                                char value_origin);

}  // namespace zent
