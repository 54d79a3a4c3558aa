// The text a diagram window offers to look up, and the word helpers behind it.
#include "editor/selected_text.h"

#include <cstring>

#include "core/model/construct.h"
#include "core/platform/codepage.h"
#include "core/platform/helpers.h"
#include "editor/selection.h"
#include "render/keywords.h"

namespace zent {

namespace {

// Letters of the program's code page are the characters that have another case; digits are
// ASCII. The system's own test replaces this on Windows.
bool default_alphanumeric(unsigned char c) {
  // Digits have no case, so the comparison below would reject them.
  if (c >= '0' && c <= '9') return true;
  const char ch = static_cast<char>(c);
  return ansi_upper_char(ch) != ansi_lower_char(ch);
}

// Never null, since set_alphanumeric_test turns null into the default; is_alphanumeric calls it
// without a test.
AlphaNumericTest g_alphanumeric = default_alphanumeric;
InplaceSelectionHook g_inplace_selection = nullptr;

// `text` must not be null. For "abc", position 7 gives 3 and -2 gives 0.
int clamp_position(const char* text, int position) {
  const int length = static_cast<int>(std::strlen(text));
  if (position < 0) return 0;
  return position > length ? length : position;
}

// A pool copy of `length` characters at `text`, cut to maximum - 1.
char* copy_cut(const char* text, std::size_t length, std::uint16_t maximum) {
  // `maximum` must be at least 1, as 0 would wrap to a huge limit; copy_selected_text turns 0 away
  // first.
  const std::size_t limit = static_cast<std::size_t>(maximum) - 1;
  return pool_strndup(text, length > limit ? limit : length);
}

}  // namespace

void set_alphanumeric_test(AlphaNumericTest test) {
  g_alphanumeric = test ? test : default_alphanumeric;
}

bool is_alphanumeric(char character) {
  // NUL is refused whatever the installed test says, which is what stops the forward scans at the
  // end of the text.
  return character != '\0' && g_alphanumeric(static_cast<unsigned char>(character));
}

bool is_identifier_break(char character) {
  return character != '_' && !is_alphanumeric(character);
}

bool is_word_break(char character) { return !is_alphanumeric(character); }

int word_start(const char* text, int position) {
  if (!text) return -1;
  int i = clamp_position(text, position);
  while (i > 0 && !is_identifier_break(text[i - 1])) --i;
  // Leading underscores belong to the identifier, not to the word.
  while (text[i] && !is_alphanumeric(text[i])) ++i;
  // In "x __go_ y" position 5 goes back to 2, then forward to 4. The forward scan also crosses
  // blanks, so between words the result can lie beyond `position`.
  return i;
}

int word_end(const char* text, int position) {
  if (!text) return -1;
  int i = clamp_position(text, position);
  while (!is_identifier_break(text[i])) ++i;
  // Trailing underscores likewise.
  while (i > 0 && !is_alphanumeric(text[i - 1])) --i;
  // In "x __go_ y" position 5 goes forward to 7, then back to 6, so the word is the two characters
  // "go".
  return i;
}

const char* word_at(const char* text, int position, std::size_t* length) {
  const int start = word_start(text, position);
  const int end = word_end(text, position);
  if (start < 0 || end < 0) return nullptr;
  const int at = clamp_position(text, position);
  // Between words the scans cross: in "a  b" position 2 gives start 3 and end 1, which is no word.
  if (at < start || end < at || start >= end) return nullptr;
  if (length) *length = static_cast<std::size_t>(end - start);
  return text + start;
}

const char* find_selected_text(const ViewWindow* view, std::size_t* length, int mode) {
  if (!view) return nullptr;
  if (has_text_position(view)) {
    const char* text = get_construct_text(text_construct(view));
    TextPosition start, end;
    if (get_text_selection(view, &start, &end)) {
      const int from = text_offset_of_position(text, start, 0);
      const int to = text_offset_of_position(text, end, 0);
      // An empty selection falls through to the word at the caret.
      if (to > from) {
        if (length) *length = static_cast<std::size_t>(to - from);
        return text + from;
      }
    }
    // With a text position the answer is final: no word here means null, not the keyword.
    return word_at(text, text_offset_of_position(text, view->caret, 0), length);
  }
  const Construct* first = view->selection_first;
  const bool single = first && first == view->selection_last;
  if (mode != SELECTED_TEXT_OR_KEYWORD || !single) return nullptr;
  // The construct's keyword up to its first identifier break: "if (" looks up "if".
  const char* keyword = keyword_text(keyword_for_kind(first));
  std::size_t n = 0;
  while (!is_identifier_break(keyword[n])) ++n;
  if (n == 0) return nullptr;
  if (length) *length = n;
  return keyword;
}

char* copy_selected_text(const ViewWindow* view, std::uint16_t maximum, int mode) {
  if (maximum == 0) return nullptr;
  if (g_inplace_selection) {
    char* field_text = nullptr;
    std::size_t start = 0, length = 0;
    const int found = g_inplace_selection(view, &field_text, &start, &length);
    // A negative answer means no in-place edit, so the diagram is searched below. With 0 the
    // result is null and the diagram is not consulted.
    if (found >= 0) {
      char* copy = found > 0 && field_text ? copy_cut(field_text + start, length, maximum) : nullptr;
      // The hook may hand over the block even when it finds nothing, so it is freed on both
      // outcomes, after the copy is made.
      free_block(field_text);
      return copy;
    }
  }
  std::size_t length = 0;
  const char* text = find_selected_text(view, &length, mode);
  return text ? copy_cut(text, length, maximum) : nullptr;
}

void set_inplace_selection_hook(InplaceSelectionHook hook) { g_inplace_selection = hook; }

}  // namespace zent
