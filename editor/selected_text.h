// The text a diagram window offers to look up: the selected text or the word at the caret,
// or the keyword of a selected construct, with the word helpers behind them. Help on
// selected text, the Search dialog's initial text, %SELTEXT% and the project browser use it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/view.h"

namespace zent {

// --- Words ---------------------------------------------------------------------------------
// A word is a run of letters, digits and '_' with its leading and trailing underscores
// removed. Letters and digits are what the alphanumeric test says (the system's
// IsCharAlphaNumeric on Windows, installed by install_selected_text_platform; ASCII letters
// and digits and the letters of code page 1252 by default).

using AlphaNumericTest = bool (*)(unsigned char character);
// Null puts the default back.
void set_alphanumeric_test(AlphaNumericTest test);
bool is_alphanumeric(char character);

// True when the character is neither alphanumeric nor '_' (the terminating NUL is one).
bool is_identifier_break(char character);
// True when the character is not alphanumeric.
bool is_word_break(char character);

// The index of the first letter or digit of the word around `position` (a position beyond
// the text counts as its end, a negative one as 0): scans back from position - 1 to the
// first identifier break, then forward over leading underscores. -1 for a null text.
int word_start(const char* text, int position);
// The index after the last letter or digit of the word around `position` (clamped as
// above): scans forward to the first identifier break, then back over trailing
// underscores, never before 0. -1 for a null text.
int word_end(const char* text, int position);
// The word around `position`: a pointer into `text` and its length in *length (when not
// null); null when there is no word there (start or end -1, position outside start..end,
// or an empty word).
const char* word_at(const char* text, int position, std::size_t* length);

// --- The selected text of a diagram window ---------------------------------------------------

enum SelectedTextMode : int {
  SELECTED_TEXT_ONLY = 0,        // a text selection or the word at the caret
  SELECTED_TEXT_OR_KEYWORD = 1,  // also the keyword of one selected construct ("if", "for")
};

// With a text position in one construct (the search-hit construct, else the first selected
// one): a non-empty text selection, else the word at the caret. Otherwise, in mode 1 with
// exactly one construct selected, its keyword up to the first identifier break. A pointer
// into the construct's or keyword's text (not terminated at the end of the word) with its
// length in *length (when not null); null when there is nothing.
const char* find_selected_text(const ViewWindow* view, std::size_t* length, int mode);

// A pool copy (free it with free_block) of the text find_selected_text finds, or of the
// in-place edit's selection or the word at its caret while the view hosts an in-place edit:
// at most maximum - 1 characters, NUL-terminated. Null when nothing is found, for a maximum
// of 0 and when memory runs out.
char* copy_selected_text(const ViewWindow* view, std::uint16_t maximum, int mode);

// The in-place edit's part of copy_selected_text. The hook answers -1 when `view` hosts no
// in-place edit; else it puts the field's whole text into `text` (a pool block of
// *text_size bytes, NUL-terminated, that the caller frees) and answers 1 with the found
// part's start and length, or 0 (text may still be set) when nothing is selected and no
// word stands at the caret. No hook: no in-place edit.
using InplaceSelectionHook = int (*)(const ViewWindow* view, char** text, std::size_t* start,
                                     std::size_t* length);
void set_inplace_selection_hook(InplaceSelectionHook hook);

}  // namespace zent
