// In-place editing without the window: the passing commands, growth arithmetic, the
// formatting rectangle, the edited range for the layout and the toolbar record.
#include "editor/inplace_edit.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "editor/edit_commands.h"
#include "editor/text_edit.h"
#include "render/output_device.h"

namespace zent {

namespace {

// Both bounds are inclusive.
bool between(unsigned id, unsigned low, unsigned high) { return id >= low && id <= high; }

// Clamps before narrowing, so an oversized sum ends at the limit instead of wrapping to a small
// extent.
std::uint16_t saturate_extent(std::int32_t value) {
  if (value < 0) return 0;
  return static_cast<std::uint16_t>(std::min<std::int32_t>(value, kInplaceExtentLimit));
}

// There is one target for the whole program, so only one in-place edit can be described at a time.
// Readers treat a null window as no edit, whatever the other members hold.
InplaceEditTarget g_target;

// The buttons the edit hides while it runs.
constexpr std::uint16_t kHiddenWhileEditing[] = {
    2200, 2205, 2210, 2225, 2240, 2235, 2328, 2329, 2330, 2335, 2365, 2610, 2620,
    2630, 2310, 2670, 2680, 2690, 6000, 6100, 6200, 6300, 6350, 12000, 8150};
// The edit's own buttons, shown only while it runs.
constexpr std::uint16_t kShownWhileEditing[] = {2375, 2376, 2370, 2371, 2372, 2373,
                                                2374, 2377, 2380, 2382, 2383, 2381};
// The text-edit commands; one of them stands on the toolbar outside an edit.
constexpr std::uint16_t kTextEditButtons[] = {2320, 2323, 2325};
// Buttons the record holds only for their checked state.
constexpr std::uint16_t kCheckOnlyButtons[] = {2378, 2379};

// Must count exactly the lists that make_buttons appends: add() does no bounds check, so a list
// appended there but left out here would write past g_buttons.
constexpr std::size_t kButtonCount = std::size(kHiddenWhileEditing) +
                                     std::size(kShownWhileEditing) + std::size(kTextEditButtons) +
                                     std::size(kCheckOnlyButtons);

ToolbarButtonState g_buttons[kButtonCount];
// False until the record is first needed; reset_inplace_toolbar clears it again to force a
// rebuild.
bool g_buttons_made = false;
InplaceToolbarSink g_sink;

// Every button starts visible, enabled and unchecked; a second pass then hides the edit's own
// buttons, because no edit runs at the start.
void make_buttons() {
  if (g_buttons_made) return;
  std::size_t n = 0;
  auto add = [&n](const std::uint16_t* first, const std::uint16_t* last) {
    for (const std::uint16_t* p = first; p != last; ++p) g_buttons[n++] = {*p, false, true, false};
  };
  add(std::begin(kHiddenWhileEditing), std::end(kHiddenWhileEditing));
  add(std::begin(kShownWhileEditing), std::end(kShownWhileEditing));
  add(std::begin(kTextEditButtons), std::end(kTextEditButtons));
  add(std::begin(kCheckOnlyButtons), std::end(kCheckOnlyButtons));
  for (std::uint16_t id : kShownWhileEditing)
    for (ToolbarButtonState& b : g_buttons)
      if (b.command == id) b.hidden = true;
  g_buttons_made = true;
}

// Builds the record on demand, so every access through here sees initialized states whatever is
// called first.
ToolbarButtonState* button(std::uint16_t command) {
  make_buttons();
  for (ToolbarButtonState& b : g_buttons)
    if (b.command == command) return &b;
  return nullptr;
}

// The record changes before the sink is called, so a sink that reads it back sees the new state.
// The sink is told even about a command the record does not hold.
void set_hidden(std::uint16_t command, bool hidden) {
  if (ToolbarButtonState* b = button(command)) b->hidden = hidden;
  if (g_sink.hide) g_sink.hide(command, hidden);
}

void set_enabled(std::uint16_t command, bool enabled) {
  if (ToolbarButtonState* b = button(command)) b->enabled = enabled;
  if (g_sink.enable) g_sink.enable(command, enabled);
}

}  // namespace

bool is_command_allowed_while_editing(unsigned id) {
  return between(id, 200, 211) || between(id, 2370, 2383) || between(id, 8450, 8458) ||
         id == 8600 || id == 8605 || id == 8606 || id == 8620 || between(id, 9901, 9904);
}

// --- Growth --------------------------------------------------------------------------------

std::int16_t edit_reserve_from_setting(int value) {
  // The upper bound keeps the narrowing to 16 bits from turning a large setting negative.
  if (value < 1) return 1;
  return static_cast<std::int16_t>(std::min(value, 0x7FFF));
}

// Compares the measured text with the room in the box, where the usable height is the box height
// less the offset above the text. Each direction is judged separately, and a negative offset
// counts as 0.
InplaceGrowth compute_inplace_growth(const InplaceGrowthInput& in) {
  const std::int32_t offset = std::max<std::int32_t>(in.text_offset, 0);
  const std::int32_t dw = std::max<std::int32_t>(in.needed.w - in.edit.w, 0);
  const std::int32_t dh = std::max<std::int32_t>(in.needed.h - (in.edit.h - offset), 0);
  InplaceGrowth out{InplaceGrowthAction::none, in.edit, offset};
  // Text that fits is not enough to stop here: if the construct's extent differs from the edit
  // extent, the code goes on and asks for a relayout with the edit extent unchanged.
  if (dw == 0 && dh == 0 && in.edit.w == in.construct.w && in.edit.h == in.construct.h)
    return out;
  std::int32_t w = in.edit.w;
  std::int32_t h = in.edit.h;
  if (dw > 0) {
    w += dw;
    // The reserve saves a relayout on each typed character. With edit width 100, needed 112,
    // average width 8 and reserve 4, the new width is 112 + 8 * 3 = 136; the first call stops at
    // 112.
    if (!in.first_call) w += in.average_char_width * (std::max(in.width_reserve, 1) - 1);
  }
  if (dh > 0) {
    if (offset == 0) {
      h += dh;
      if (!in.first_call) h += in.char_height * (std::max(in.height_reserve, 1) - 1);
    } else if (offset < dh) {
      // The offset is used up and only the rest enlarges the box, with no reserve lines. Height
      // 60, offset 10 and needed 70 leave 50 usable, so dh is 20 and the height becomes 60 + 20 -
      // 10 = 70.
      h += dh - offset;
      out.text_offset = 0;
    } else {
      // The text fits once it moves up into the free space above it: the box keeps its
      // size.
      out.text_offset = 0;
      // Only an unchanged width allows the cheaper repaint. If the text also grew sideways, the
      // relayout below runs with the offset already cleared and the height kept.
      if (dw == 0) {
        out.action = InplaceGrowthAction::caret_only;
        return out;
      }
    }
  }
  out.edit = {saturate_extent(w), saturate_extent(h)};
  out.action = InplaceGrowthAction::relayout;
  return out;
}

EditRect inplace_format_rect(Extent text_inset, std::int32_t text_offset,
                             std::int32_t field_screen_left, std::int32_t field_screen_top) {
  // An inset of (4, 3) with offset 10 gives left 3 and top 12. A field at screen x 200 gets right
  // 32567; a negative screen position counts as 0, so that neither far edge exceeds 32767.
  EditRect r;
  r.left = static_cast<std::int32_t>(text_inset.w) - 1;
  r.top = static_cast<std::int32_t>(text_inset.h) + text_offset - 1;
  r.right = 32767 - std::max<std::int32_t>(field_screen_left, 0);
  r.bottom = 32767 - std::max<std::int32_t>(field_screen_top, 0);
  return r;
}

// --- The edited range --------------------------------------------------------------------------

void set_inplace_edit_target(WindowRef window, Construct* first, Construct* last, Extent extent) {
  g_target.window = window;
  g_target.first = first;
  // A null last means a range of one construct, so readers of a range with a first construct never
  // get a null last.
  g_target.last = last ? last : first;
  g_target.extent = {std::min(extent.w, kInplaceExtentLimit), std::min(extent.h, kInplaceExtentLimit)};
  // Keeps inplace_device_for_window on the normal screen device until set_inplace_layout_changed
  // reports a layout made with the edit extent.
  g_target.layout_changed = false;
}

void set_inplace_edit_extent(Extent extent) {
  g_target.extent = {std::min(extent.w, kInplaceExtentLimit), std::min(extent.h, kInplaceExtentLimit)};
}

void set_inplace_layout_changed(bool changed) { g_target.layout_changed = changed; }

void clear_inplace_edit_target() { g_target = InplaceEditTarget{}; }

const InplaceEditTarget& inplace_edit_target() { return g_target; }

Extent get_inplace_edit_extent() { return g_target.window ? g_target.extent : Extent{0, 0}; }

// Each output pointer may be null and is then skipped. On false the outputs are left untouched, so
// callers must test the result before using them.
bool inplace_edit_layout_range(Construct** first, Construct** last, Extent* control_extent) {
  if (!g_target.window || !g_target.first) return false;
  if (first) *first = g_target.first;
  if (last) *last = g_target.last;
  if (control_extent) *control_extent = g_target.extent;
  return true;
}

int inplace_device_for_window(WindowRef window) {
  // The explicit null test keeps a null window from matching a cleared target, whose window is
  // null as well.
  if (window && g_target.window == window && g_target.layout_changed) return DEVICE_SCREEN_EDITING;
  return DEVICE_SCREEN;
}

// --- The toolbar record ------------------------------------------------------------------------

const std::uint16_t* buttons_hidden_while_editing(std::size_t* count) {
  if (count) *count = std::size(kHiddenWhileEditing);
  return kHiddenWhileEditing;
}

const std::uint16_t* buttons_shown_while_editing(std::size_t* count) {
  if (count) *count = std::size(kShownWhileEditing);
  return kShownWhileEditing;
}

// Stores a copy of the function pointers and replays nothing: a toolbar attached late hears only
// later changes and must read the current states itself.
void set_inplace_toolbar_sink(const InplaceToolbarSink& sink) { g_sink = sink; }

// The pointer leads into the live record, so what it shows changes with later calls.
const ToolbarButtonState* toolbar_button_state(std::uint16_t command) { return button(command); }

bool is_toolbar_button_checked(std::uint16_t command) {
  const ToolbarButtonState* b = button(command);
  return b && b->checked;
}

void set_toolbar_button_checked(std::uint16_t command, bool checked) {
  if (ToolbarButtonState* b = button(command)) b->checked = checked;
  if (g_sink.check) g_sink.check(command, checked);
}

void toggle_toolbar_button(std::uint16_t command) {
  set_toolbar_button_checked(command, !is_toolbar_button_checked(command));
}

// Rebuilds the record only. The sink is not called, so a mirroring toolbar keeps what it last
// showed.
void reset_inplace_toolbar() {
  g_buttons_made = false;
  make_buttons();
}

void enable_edit_text_buttons(bool hide, int default_editor) {
  // A negative setting selects the plain text command; any other value is mapped by
  // edit_command_for_mode. If the result is none of the three buttons, all of them end up hidden.
  const std::uint16_t shown =
      default_editor < 0 ? static_cast<std::uint16_t>(EDIT_CMD_TEXT)
                         : edit_command_for_mode(static_cast<unsigned>(default_editor));
  for (std::uint16_t id : kTextEditButtons) set_hidden(id, hide || id != shown);
}

void set_toolbar_for_inplace_edit(bool end, int default_editor) {
  // The edit's own buttons always get the opposite of the regular ones: at the start (end false)
  // the first list is hidden and the last one shown, and at the end the reverse.
  const bool hide = !end;
  for (std::uint16_t id : kHiddenWhileEditing) set_hidden(id, hide);
  enable_edit_text_buttons(hide, default_editor);
  for (std::uint16_t id : kShownWhileEditing) set_hidden(id, !hide);
}

void begin_inplace_toolbar_choices(bool capitalize, bool cobol, bool overwrite) {
  set_toolbar_button_checked(INPLACE_CMD_CAPITALIZE, capitalize);
  set_toolbar_button_checked(INPLACE_CMD_COBOL, cobol);
  set_toolbar_button_checked(INPLACE_CMD_OVERWRITE, overwrite);
}

// Counterpart of begin_inplace_toolbar_choices for two of its three choices; the overwrite state
// is not read back here. A null pointer is skipped like a choice not offered.
void read_inplace_commit_choices(bool offer_capitalize, bool offer_cobol,
                                 std::uint16_t* capitalize, std::uint16_t* cobol) {
  if (offer_capitalize && capitalize) *capitalize = is_toolbar_button_checked(INPLACE_CMD_CAPITALIZE);
  if (offer_cobol && cobol) *cobol = is_toolbar_button_checked(INPLACE_CMD_COBOL);
}

void update_edit_control_buttons(const EditButtonsInput& in) {
  // The ends may come in either order. With text length 10, a selection from 10 back to 0 becomes
  // low 0 and high 10, which counts as everything selected and disables Select All.
  const std::int32_t low = std::min(in.selection_start, in.selection_end);
  const std::int32_t high = std::max(in.selection_start, in.selection_end);
  const bool selected = high > low;
  const bool all_selected = low <= 0 && high >= in.text_length;
  set_enabled(INPLACE_CMD_PASTE, in.clipboard_has_text);
  // The length test is needed for empty text, where all_selected is true although nothing is
  // selected.
  set_enabled(INPLACE_CMD_SELECT_ALL, in.text_length > 0 && !all_selected);
  for (std::uint16_t id : {INPLACE_CMD_DELETE, INPLACE_CMD_CUT, INPLACE_CMD_COPY})
    set_enabled(id, selected);
  set_enabled(INPLACE_CMD_HELP_ON_TEXT, in.help_files_configured && (selected || in.caret_in_word));
  set_enabled(INPLACE_CMD_UNDO, in.can_undo);
  // These three stay available whatever the field holds. The capitalize, syntax check, COBOL and
  // overwrite buttons are not touched in this function and keep their enabled state.
  for (std::uint16_t id : {INPLACE_CMD_OK, INPLACE_CMD_CANCEL, INPLACE_CMD_HELP}) set_enabled(id, true);
}

}  // namespace zent
