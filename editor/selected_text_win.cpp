// The selected text of edit controls and of the in-place edit's field.
#include "editor/selected_text_win.h"

#include <cstring>
#include <string>

#include "core/platform/helpers.h"
#include "editor/inplace_edit_win.h"
#include "editor/view_win.h"

namespace zent {

namespace {

bool system_alphanumeric(unsigned char c) { return IsCharAlphaNumericA(static_cast<CHAR>(c)) != 0; }

// The in-place edit's field while it runs in `view`'s window: its whole text (pool) and the
// selection or the word at its caret.
int inplace_field_selection(const ViewWindow* view, char** text, std::size_t* start,
                            std::size_t* length) {
  HWND field = inplace_edit_window();
  if (!view || !field || !is_inplace_editing(static_cast<HWND>(view->window))) return -1;
  const int size = GetWindowTextLengthA(field) + 1;
  char* copy = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(size)));
  *text = copy;
  if (!copy) return 0;
  GetWindowTextA(field, copy, size);
  const char* found = edit_control_selection(field, copy, length);
  if (!found) return 0;
  *start = static_cast<std::size_t>(found - copy);
  return 1;
}

}  // namespace

const char* edit_control_selection(HWND edit, const char* text, std::size_t* length) {
  if (!edit || !text) return nullptr;
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The control's answer is kept within the text it was given.
  const std::size_t size = std::strlen(text);
  if (start > size) start = static_cast<DWORD>(size);
  if (end > size) end = static_cast<DWORD>(size);
  if (start >= end) return word_at(text, static_cast<int>(end), length);
  if (length) *length = end - start;
  return text + start;
}

bool is_in_word_at(HWND edit, int position) {
  if (!edit || position < 0) return false;
  const int line = static_cast<int>(SendMessageA(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(position), 0));
  const int line_start = static_cast<int>(SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
  const int line_length = static_cast<int>(SendMessageA(edit, EM_LINELENGTH, static_cast<WPARAM>(position), 0));
  if (line_start < 0 || line_length <= 0) return false;
  // EM_GETLINE needs room for its length word even for a one-character line.
  std::string buffer(static_cast<std::size_t>(line_length) + 2, '\0');
  const int got = get_edit_line(edit, line, &buffer[0], line_length + 2);
  if (got <= 0) return false;
  const int at = position - line_start;
  const int start = word_start(buffer.c_str(), at);
  const int end = word_end(buffer.c_str(), at);
  return start < end && start <= at && at <= end;
}

void install_selected_text_platform() {
  set_alphanumeric_test(system_alphanumeric);
  set_inplace_selection_hook(inplace_field_selection);
}

}  // namespace zent
