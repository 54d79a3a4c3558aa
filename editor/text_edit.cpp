// The window-free half of the text editors: options, tab stops, auto-indent, tab expansion,
// the position display, overwrite decisions, the editor of a double click, and the commit,
// Split and Join of edited construct texts.
#include "editor/text_edit.h"

#include <cstring>

#include "core/formats/clipboard_block.h"
#include "core/model/copy_free.h"
#include "core/platform/helpers.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/search_state.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "render/keywords.h"

namespace zent {

std::int16_t inplace_edit_flag = 0;

namespace {

std::uint16_t g_own_overwrite_flag = 0;
// Points at the editor's own flag until set_overwrite_mode_flag installs another, and returns to
// it when null is passed. It is therefore never null, and the mode functions read and write
// through it without a test.
std::uint16_t* g_overwrite_flag = &g_own_overwrite_flag;

// The smallest stop of `stops` (ascending) greater than `column`, continuing past the last one
// every `step` columns (step 0: no stops beyond the last); -1 when there is none.
int next_stop(const int* stops, int count, int step, int column) {
  for (int i = 0; i < count; ++i)
    if (stops[i] > column) return stops[i];
  if (step <= 0) return -1;
  const int last = stops[count - 1];
  // Whole steps are counted from the last stop, and one more is added so that the result lies
  // beyond the column. With last 5 and step 8, columns 5 to 12 give 13, and column 13 gives 5 + (8
  // / 8 + 1) * 8 = 21.
  return last + ((column - last) / step + 1) * step;
}

}  // namespace

// --- Options -------------------------------------------------------------------------------------

void default_text_edit_options(TextEditOptions* options) {
  if (!options) return;
  std::memset(options, 0, sizeof(*options));
  options->column_base = 1;
  options->maximum_length = 80;
  options->editor_template = kMultiLineEditorTemplate;
  options->tab_mode = 1;
  options->offer_capitalize = 1;
  options->offer_cobol = 0;
  options->auto_indent = 1;
  options->fixed_font = 1;
  options->length_limited = 0;
  // Derived from the template, so it must follow the line that sets editor_template. Code that
  // changes the template later has to change this field too, because the two are read separately.
  options->multi_line = options->editor_template == kMultiLineEditorTemplate ? 1 : 0;
}

TextEditOptions* init_text_edit_options(const Construct* construct, TextEditOptions* options) {
  if (!construct || !options) return nullptr;
  // The refusals come before the record is touched: a caller that gets null still holds whatever
  // was in `options` and has to fill it with default_text_edit_options or leave it unread.
  if (!get_owner(construct, nullptr)) return nullptr;
  default_text_edit_options(options);
  if (construct->kind == KIND_PROGRAM_CALL)
    load_text(kProgramCallCaptionId, options->caption, sizeof(options->caption));
  else
    copy_bounded(options->caption, placeholder_text(construct, 1), sizeof(options->caption));
  return options;
}

int text_limit_for_options(const TextEditOptions& options) {
  if (options.length_limited) return options.maximum_length;
  if (!options.multi_line) return kSingleLineTextLimit;
  return kEditTextLimit;
}

// --- Tab stops and auto-indent ---------------------------------------------------------------------

int tab_blank_count(int mode, int column) {
  if (column < 0) column = 0;
  int stop = -1;
  switch (mode) {
    case 1:
      // The division drops to the last multiple of 8 at or before the column, and adding one goes
      // past it: column 3 gives stop 8 and 5 blanks, column 8 gives stop 16 and 8 blanks.
      stop = (column / 8 + 1) * 8;
      break;
    case 2: {
      static const int kStops[] = {1, 5};
      stop = next_stop(kStops, 2, 8, column);
      break;
    }
    case 3: {
      static const int kStops[] = {6, 7, 11};
      stop = next_stop(kStops, 3, 8, column);
      break;
    }
    case 4: {
      static const int kStops[] = {9, 15, 35, 71};
      stop = next_stop(kStops, 4, 0, column);
      break;
    }
    default:
      break;
  }
  return stop < 0 ? 0 : stop - column;
}

int auto_indent_count(const char* line, int length, int caret_column) {
  if (!line) return 0;
  // Blanks to the right of the caret do not count, since Enter carries them to the new line with
  // the rest of the text. With six leading blanks and the caret at column 2, two blanks are typed
  // and the other four move down with the text, so the indent is again six.
  const int end = caret_column < length ? caret_column : length;
  int n = 0;
  while (n < end && line[n] == ' ') ++n;
  return n > kMaxAutoIndent ? kMaxAutoIndent : n;
}

// --- Tab expansion -------------------------------------------------------------------------------------

int tab_expansion_width(int length, int tabs) {
  if (length <= 0 || tabs <= 0 || length >= kEditTextLimit) return 0;
  // Width 8 is tried first, at seven extra characters for each tab. When that is too long, the
  // room left is shared out among the tabs: 29900 characters with 20 tabs give (29988 - 29901 +
  // 20) / 20 = 5, so the result has at most 29980 characters. As the length is below the limit
  // here, the quotient is at least 1.
  if ((length + 1) + 7 * tabs + 1 > kEditTextBytes) return (kEditTextLimit - (length + 1) + tabs) / tabs;
  return 8;
}

namespace {

// The column at which `position` stands once the tabs before it on its line are expanded to
// multiples of `width`. Lines end at LF, as the expansion counts them.
TextPosition expanded_position(const char* text, TextPosition position, int width) {
  if (position.line < 0 || position.column <= 0) return position;
  const char* p = text;
  for (int line = 0; line < position.line && *p; ++p)
    if (*p == '\n') ++line;
  int column = 0;
  // A tab's blanks are counted from the expanded column, not from the original one. In "a", tab,
  // "b" with width 8, the position before "b" moves from column 2 to 1 + 7 = 8. The loop also
  // stops at the line's end, so a column beyond it is drawn back to the end.
  for (int i = 0; i < position.column && p[i] && p[i] != '\n'; ++i)
    column += p[i] == '\t' ? width - column % width : 1;
  position.column = static_cast<std::int16_t>(column);
  return position;
}

}  // namespace

char* expand_text_tabs(const char* text, TextPosition* caret, TextPosition* anchor) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text);
  if (n >= static_cast<std::size_t>(kEditTextLimit)) return nullptr;
  const int tabs = count_char(text, '\t');
  const int width = tab_expansion_width(static_cast<int>(n), tabs);
  if (width <= 0) return nullptr;
  // Each tab becomes at most `width` blanks.
  const std::size_t size = n - tabs + static_cast<std::size_t>(tabs) * width + 1;
  char* out = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(size)));
  if (!out) return nullptr;
  std::memcpy(out, text, n + 1);
  expand_tabs(out, 0, '\t', ' ', width);
  // Measured in the original text, because the tabs that decide how far a position moves are gone
  // from the copy.
  if (caret) *caret = expanded_position(text, *caret, width);
  if (anchor) *anchor = expanded_position(text, *anchor, width);
  return out;
}

// --- Position display ------------------------------------------------------------------------------------

int caret_of_edit_selection(int start, int end, int* caret_tracker) {
  int tracker = caret_tracker ? *caret_tracker : start;
  if (start == end) tracker = start;
  if (caret_tracker) *caret_tracker = tracker;
  // The tracker remembers where the selection was last empty, which is where it began. Begun at 10
  // and drawn back to 5, the field reports 5 to 10; the end is not beyond the tracker, so the
  // caret is 5. Drawn forward to 15, it reports 10 to 15 and the caret is 15.
  return end > tracker ? end : start;
}

EditPositionNumbers edit_position_numbers(int caret_offset, int caret_line, int line_offset,
                                          int column_base, unsigned source_line) {
  EditPositionNumbers n;
  n.line = static_cast<long>(caret_line) + 1;
  n.column = static_cast<long>(caret_offset) - line_offset + 1 + column_base - 1;
  n.source_line = source_line ? static_cast<long>(source_line) + caret_line : 0;
  return n;
}

// --- Overwrite -------------------------------------------------------------------------------------------

OverwriteAction overwrite_action(bool overwrite_on, unsigned ch, bool has_selection,
                                 bool caret_at_line_end) {
  if (!overwrite_on || ch == '\r' || ch == '\b' || ch == '.' || has_selection)
    return OverwriteAction::pass;
  return caret_at_line_end ? OverwriteAction::append : OverwriteAction::replace;
}

void set_overwrite_mode_flag(std::uint16_t* flag) {
  // The pointer is kept, not the value: the flag must stay alive as long as it is installed, and
  // the mode at once becomes whatever the new flag holds.
  g_overwrite_flag = flag ? flag : &g_own_overwrite_flag;
}
bool overwrite_mode_on() { return *g_overwrite_flag != 0; }
void set_overwrite_mode(bool on) { *g_overwrite_flag = on ? 1 : 0; }
bool toggle_overwrite_mode() {
  set_overwrite_mode(!overwrite_mode_on());
  return overwrite_mode_on();
}

// --- The editor of a double click --------------------------------------------------------------------------

std::uint16_t edit_command_for_mode(unsigned default_editor) {
  switch (default_editor) {
    case 1:
      return EDIT_CMD_WINDOW;
    case 2:
      return EDIT_CMD_EXTERNAL;
    default:
      return EDIT_CMD_TEXT;
  }
}

std::uint16_t edit_command_from_keys(unsigned keys, unsigned default_editor) {
  switch (keys & (HELD_KEY_SHIFT | HELD_KEY_CTRL | HELD_KEY_ALT)) {
    case 0:
      return edit_command_for_mode(default_editor);
    case HELD_KEY_ALT:
      return EDIT_CMD_EXTERNAL;
    case HELD_KEY_CTRL:
      return EDIT_CMD_WINDOW;
    case HELD_KEY_SHIFT:
      return EDIT_CMD_TEXT;
    default:
      return 0;
  }
}

// --- Commit ------------------------------------------------------------------------------------------------

int commit_construct_text(ViewWindow* view, const char* text, TextPosition caret, TextPosition anchor) {
  if (!view || !view->selection_first) return EDIT_COMMIT_FAILED;
  Construct* first = view->selection_first;
  const bool single = !view->selection_last || view->selection_last == first;
  int result;
  const char* current = get_construct_text(first);
  // Only a single construct can count as unchanged; a range goes to the commit even when nothing
  // was typed. A null text compares as an empty one on both sides.
  if (single && std::strcmp(current ? current : "", text ? text : "") == 0) {
    view->caret = {caret.column < 0 ? std::int16_t{0} : caret.column, caret.line};
    view->anchor = {anchor.column < 0 ? std::int16_t{0} : anchor.column, anchor.line};
    result = EDIT_COMMIT_UNCHANGED;
  } else {
    // The offset -1 asks for no split; split_or_join_text passes a real offset for that. The
    // anchor goes before the caret here, the reverse of this function's own parameters.
    result = commit_edited_text(view, text ? text : "", -1, anchor, caret) == 0 ? EDIT_COMMIT_DONE
                                                                                : EDIT_COMMIT_FAILED;
  }
  if (get_text_selection(view, nullptr, nullptr)) clear_search_text_confirmed();
  return result;
}

bool join_edit_text(char* buffer, const Construct* first, const Construct* last) {
  if (!buffer) return false;
  join_range_texts(buffer, first, last ? last : first);
  return std::strlen(buffer) <= static_cast<std::size_t>(kEditTextLimit);
}

int split_or_join_text(WindowRef window, ViewWindow* view, bool split) {
  if (!view || !view->selection_first) return 0;
  Construct* first = view->selection_first;
  Construct* last = view->selection_last ? view->selection_last : first;
  window = command_group_window(window, view);
  // One construct is split in its own text; a range is joined in a block of its own.
  char* joined = nullptr;
  const char* text = first == last ? get_construct_text(first) : nullptr;
  if (first != last) {
    joined = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(kTextWorkBufferSize)));
    if (!joined) {
      abort_command_group(window, view, current_undo_group);
      return 0;
    }
    text = join_range_texts(joined, first, last);
  }
  int failed = 1;
  // Empty texts joined give only their separators: nothing to split or join.
  if (text && text[0] && std::strspn(text, "\r\n") != std::strlen(text)) {
    // A split passes the caret's offset in the text and gives no positions for caret and anchor. A
    // join passes -1 and the same position for both, so no selection is left.
    const int offset = split ? text_offset_of_position(text, view->caret, 0) : -1;
    // The joined statement keeps the caret where it stood, at the start when there was none.
    TextPosition caret = view->caret;
    if (caret.column < 0 || caret.line < 0) caret = TextPosition{0, 0};
    failed = commit_edited_text(view, text, offset, split ? kNoTextPosition : caret,
                                split ? kNoTextPosition : caret);
  }
  free_block(joined);
  if (failed) {
    abort_command_group(window, view, current_undo_group);
    return 0;
  }
  end_command_group(window, view);
  return 1;
}

// --- Other editions' kinds -----------------------------------------------------------------------------------

int edit_construct_options(WindowRef, ViewWindow*, Construct* construct) {
  if (!construct) return 0;
  void* copy = nullptr;
  std::int16_t op;
  if (construct->kind == KIND_VARIABLE) {
    copy = copy_variable_payload(variable_record(construct));
    op = UNDO_FIELD_33;
  } else if (construct->kind == KIND_LUM_PROC) {
    copy = copy_lum_proc_payload(lum_proc_options(construct));
    op = UNDO_FIELD_27;
  } else {
    return 0;
  }
  if (!copy) return 0;
  // The options dialog of these kinds accepts at once in this edition; the copy keeps the
  // record as it was for Undo.
  UndoGroup* group = running_undo_group();
  UndoPayload payload{};
  payload.swap.construct = construct;
  payload.swap.old_value = copy;
  // Without a running group there is no step list to take over the copy, so it is released here.
  // Otherwise the payload goes into the group's steps and must not be released by this function.
  if (!group) {
    release_undo_payload(op, &payload);
    return 1;
  }
  group->steps = append_undo_step(group->steps, payload, op);
  return 1;
}

int recompose_construct(WindowRef, ViewWindow*) {
  // The composition dialogs of kinds 69 and 70 give no new construct list in this edition.
  return 0;
}

// --- Placement --------------------------------------------------------------------------------------------------

EditRect rect_onto_screen(EditRect window, EditRect screen) {
  // The size is taken before anything moves, because the far edges are rebuilt from it. A window
  // from 500 to 900 on a screen that ends at 768 gets top 768 - 400 = 368 and bottom 768.
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  if (window.top < screen.top) {
    window.top = screen.top;
  } else if (window.bottom > screen.bottom) {
    window.top = screen.bottom - height;
  }
  window.bottom = window.top + height;
  if (window.left < screen.left) {
    window.left = screen.left;
  } else if (window.right > screen.right) {
    window.left = screen.right - width;
  }
  window.right = window.left + width;
  return window;
}

bool saved_editor_rect_valid(const EditRect& rect) {
  return rect.left != rect.right && rect.top != rect.bottom;
}

}  // namespace zent
