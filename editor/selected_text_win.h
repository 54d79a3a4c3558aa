// The selected text on Win32: the selection or caret word of a multi-line edit control, and
// the system's alphanumeric test and the in-place edit's field behind copy_selected_text.
#pragma once

#include <windows.h>

#include <cstddef>

#include "editor/selected_text.h"

namespace zent {

// The edit control's selection in `text` (the control's whole text): with an empty
// selection the word at the caret. A pointer into `text` with its length; null when none.
const char* edit_control_selection(HWND edit, const char* text, std::size_t* length);

// Whether character `position` of a multi-line edit control lies in a word of its line (both
// ends of the word included).
bool is_in_word_at(HWND edit, int position);

// Installs IsCharAlphaNumericA as the alphanumeric test and the in-place edit's field as the
// source of copy_selected_text while an edit runs. Start-up and the tests, once.
void install_selected_text_platform();

}  // namespace zent
