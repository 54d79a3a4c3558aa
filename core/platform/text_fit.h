// Texts and paths shortened with "..." to fit a list column, and which words may be looked
// up in a project. One implementation over a text-width function, shared by the program
// and the project-browser library; core/platform/text_fit_win.h measures with a window's font.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zent {

// Width in pixels of a whole text as the column draws it. Called many times during one
// fit, with texts no longer than the input plus four characters; it must give a larger or
// equal width for a text that has another appended.
using TextWidth = std::function<int(const std::string& text)>;

// The text as it is when it fits `width`; else its longest beginning followed by "..."
// that fits; else (not even "..." fits) the empty text.
std::string fit_text(const TextWidth& width_of, const std::string& text, int width);

// The path as it is when it fits `width`; else a head (the drive with its colon, the server
// of a UNC path with its separator, or the first component with its separator) followed by
// "...\" and as many trailing components as fit, always the last one; else (not even the
// head, "...\" and the file name fit) the empty text. C:\dir1\dir2\file.c shrinks through
// C:...\dir2\file.c to C:...\file.c.
std::string fit_path(const TextWidth& width_of, const std::string& path, int width);

// The same results written into `output` of `output_size` bytes, cut there and always
// terminated (nothing is written for a null output or size 0). A null text gives the
// empty text, as does running out of memory while fitting.
void fit_text_with_ellipsis(const TextWidth& width_of, const char* text, int width,
                            char* output, std::size_t output_size);
void fit_path_with_ellipsis(const TextWidth& width_of, const char* path, int width,
                            char* output, std::size_t output_size);

// The path begins with two backslashes or two slashes.
bool is_unc_path(const char* path);

// A word the project browser may look up: not null or empty, only ASCII letters, digits,
// '_' and '.', at least one letter (so no '*' or '?' pattern, no number alone).
bool is_browsable_word(const char* text);

}  // namespace zent
