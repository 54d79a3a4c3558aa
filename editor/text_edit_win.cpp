// The program's edit fields on Win32: the edit-field subclass, overwrite typing, the ZentEdit
// superclass and the double-click subclass, the construct text editor window with its commit,
// and the list, clipboard, style and placement helpers.
#include "editor/text_edit_win.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/model/work_buffers.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/edit_positions_win.h"
#include "editor/mouse_modes.h"
#include "editor/resources/text_editor_ids.h"
#include "editor/undo.h"
#include "editor/undo_platform.h"
#include "editor/view_host.h"

namespace zent {

namespace {

// --- Subclass state ----------------------------------------------------------------------------

// What the subclass keeps for one field; held by the field as a window property, so that
// every subclassed field has its own previous procedure.
struct FieldState {
  // Filled in after the property is attached and EDITSUBCLASSPROC is in force; while it is still
  // null, call_previous answers 0.
  WNDPROC previous;
  std::int16_t tab_mode;
  std::int16_t auto_indent;
  std::int16_t single_line;
  // Nonzero while the left button is held, so that mouse moves during a drag refresh the position
  // display. A plain move over the field posts nothing.
  std::int16_t button_down;
};
const char kFieldProperty[] = "ZentEditField";
// A name of its own beside kFieldProperty, so that one field can carry both subclasses. This
// property holds the previous procedure itself, not a pointer to a state.
const char kDoubleClickProperty[] = "ZentEditDblClk";

// Empty until set_edit_field_inplace_hooks is called. Each hook is therefore tested before its
// call, and code that adds another call has to do the same.
EditFieldInplaceHooks g_inplace_hooks = {};
// Off while several blanks are typed in one go, so that the position display is refreshed once.
bool g_position_display_on = true;
// The in-place field's client rectangle after the last typed character.
RECT g_last_field_client = {};
// The EDIT class procedure behind ZentEdit.
WNDPROC g_edit_class_proc = nullptr;

FieldState* field_state(HWND field) { return static_cast<FieldState*>(GetPropA(field, kFieldProperty)); }

bool in_place() { return current_mouse_mode == MOUSE_MODE_INPLACE_EDIT; }
bool oem_screen_font() { return is_oem_font(&screen_font); }
bool key_down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

LRESULT call_previous(WNDPROC previous, HWND field, UINT message, WPARAM wparam, LPARAM lparam) {
  // While a run of blanks is typed, the parent is notified after each one and could destroy the
  // field. The test lets the remaining calls end with 0 instead of passing a dead handle on.
  if (!previous || !IsWindow(field)) return 0;
  return CallWindowProcA(previous, field, message, wparam, lparam);
}

void post_position_change(HWND field) {
  // Posted, not sent: the callers post before the field has handled the key or the mouse message,
  // and the parent must read the caret after it has moved. The code EN_CHANGE takes the same path
  // in the parent as real typing.
  PostMessageA(GetParent(field), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(field), EN_CHANGE),
               reinterpret_cast<LPARAM>(field));
}

void selection_of(HWND field, DWORD* start, DWORD* end) {
  *start = *end = 0;
  // The ends are taken through the two pointers because the message's return value has only 16
  // bits for each of them.
  SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(start), reinterpret_cast<LPARAM>(end));
}

// Caret column of the selection start (counted from 0 at the start of its line).
int caret_column(HWND field, DWORD start) {
  const LRESULT line = SendMessageA(field, EM_LINEFROMCHAR, start, 0);
  const LRESULT line_start = SendMessageA(field, EM_LINEINDEX, line, 0);
  return static_cast<int>(start) - static_cast<int>(line_start);
}

// The style without ES_UPPERCASE while it lives; put back at the end of the scope.
class UppercaseOff {
 public:
  explicit UppercaseOff(HWND field) : field_(field) {
    // Remembers whether the style was there, so that the destructor does not give ES_UPPERCASE to
    // a field that never had it. With the style on, the field would fold characters that the
    // handlers have already capitalized and converted to OEM, reading the OEM bytes as ANSI
    // letters.
    had_ = (GetWindowLongPtrA(field, GWL_STYLE) & ES_UPPERCASE) != 0;
    if (had_) clear_window_style_bits(field, 0, ES_UPPERCASE);
  }
  ~UppercaseOff() {
    // The call made during the scope may have destroyed the field, hence the second test.
    if (had_ && IsWindow(field_)) set_window_style_bits(field_, 0, ES_UPPERCASE);
  }
  bool had() const { return had_; }
  UppercaseOff(const UppercaseOff&) = delete;
  UppercaseOff& operator=(const UppercaseOff&) = delete;

 private:
  HWND field_;
  bool had_;
};

// --- Message handlers of the subclass -------------------------------------------------------------

LRESULT subclass_key_down(HWND field, FieldState* state, WPARAM key, LPARAM lparam) {
  const bool ctrl = key_down(VK_CONTROL);
  switch (key) {
    case VK_TAB:
      // The blanks are typed here, once; the tab character that follows is swallowed.
      if (state->tab_mode != 0 && (in_place() || ctrl)) {
        insert_tab_blanks(state->previous, field, state->tab_mode);
        return 0;
      }
      if (state->single_line) {
        SendMessageA(GetParent(field), WM_NEXTDLGCTL, key_down(VK_SHIFT) ? 1 : 0, 0);
        return 0;
      }
      // A multi-line field keeps the focus and types nothing.
      return 0;
    case VK_RETURN:
      if (key_down(VK_MENU) && in_place()) {
        if (g_inplace_hooks.end_inplace_edit) g_inplace_hooks.end_inplace_edit();
        return 0;
      }
      break;
    case VK_ESCAPE:
      if (in_place()) PostMessageA(GetParent(field), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
      break;
    default:
      // The range runs from Page Up through End, Home and the arrow keys to Select. These move the
      // caret without changing the text, so the field itself sends no EN_CHANGE and the position
      // display would stay behind.
      if (key >= VK_PRIOR && key <= VK_SELECT) post_position_change(field);
      break;
  }
  const LRESULT result = call_previous(state->previous, field, WM_KEYDOWN, key, lparam);
  if (is_insert_key(WM_KEYDOWN, key) && IsWindow(field)) show_overwrite_state(GetParent(field));
  return result;
}

LRESULT subclass_sys_key_down(HWND field, FieldState* state, WPARAM key, LPARAM lparam) {
  // Alt combinations arrive as system keys, so Alt+Enter ends the in-place edit from here. Alt
  // alone is swallowed, and F10 first ends the edit and is then handed to the view window.
  if (in_place()) {
    if (key == VK_RETURN) {
      if (g_inplace_hooks.end_inplace_edit) g_inplace_hooks.end_inplace_edit();
      return 0;
    }
    if (key == VK_MENU) return 0;
    if (key == VK_F10) {
      // The parent is fetched before the hook runs, because ending the edit may destroy the field
      // and its parent could no longer be asked for.
      HWND view_window = GetParent(field);
      if (g_inplace_hooks.end_inplace_edit) g_inplace_hooks.end_inplace_edit();
      SendMessageA(view_window, WM_SYSKEYDOWN, key, lparam);
      return 0;
    }
  }
  return call_previous(state->previous, field, WM_SYSKEYDOWN, key, lparam);
}

LRESULT subclass_char(HWND field, FieldState* state, WPARAM ch, LPARAM lparam) {
  const unsigned c = static_cast<unsigned>(ch) & 0xFF;
  // With an OEM font the field holds OEM bytes, so each printable character is converted before it
  // is typed. Control characters such as Enter, Tab and backspace skip this branch and are handled
  // below.
  if (in_place() && c >= 0x20 && oem_screen_font()) {
    UppercaseOff upper(field);
    char ansi = static_cast<char>(c);
    // Capitals are made while the character is still ANSI, since CharUpperBuffA knows only ANSI
    // letters. `upper` lives until the return, so the field does not fold the OEM byte again.
    if (upper.had()) CharUpperBuffA(&ansi, 1);
    char oem = 0, back = 0;
    CharToOemBuffA(&ansi, &oem, 1);
    OemToCharBuffA(&oem, &back, 1);
    // The character is converted to OEM and back; when the result differs, the OEM set had only a
    // substitute for it, and the key is dropped instead of storing another character.
    if (back != ansi) return 0;  // the OEM font cannot show it
    return type_char_overwriting(state->previous, field, WM_CHAR, static_cast<unsigned char>(oem), lparam);
  }
  if ((c == '\r' || c == '\n') && in_place() && state->single_line) return 0;
  if (c == '\r' && state->auto_indent && !state->single_line) {
    DWORD start, end;
    selection_of(field, &start, &end);
    // The indent is measured before Enter reaches the field, because afterwards the caret stands
    // on the new line. The first WORD of the buffer tells EM_GETLINE how much it may write. The
    // field adds no NUL, so the returned length bounds the count.
    const LRESULT line = SendMessageA(field, EM_LINEFROMCHAR, start, 0);
    char buffer[kMaxAutoIndent + 4] = {};
    *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(sizeof buffer - 1);
    const LRESULT length = SendMessageA(field, EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer));
    const int blanks = auto_indent_count(buffer, static_cast<int>(length), caret_column(field, start));
    // Switched off so that Enter and the blanks after it give one refresh of the position display:
    // type_blanks switches it on again for the last blank. With no blanks to type it stays on, and
    // Enter itself refreshes the display.
    if (blanks > 0) g_position_display_on = false;
    const LRESULT result = call_previous(state->previous, field, WM_CHAR, ch, lparam);
    if (blanks > 0) type_blanks(state->previous, field, blanks);
    g_position_display_on = true;
    return result;
  }
  if (c == '\t') return 0;  // Tab never puts a tab character into a text
  return type_char_overwriting(state->previous, field, WM_CHAR, ch, lparam);
}

// CF_TEXT of the open clipboard as a string (empty when none).
std::string open_clipboard_text() {
  std::string text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      // The length is bounded by the block's size, because another program may have put text there
      // without a closing NUL.
      text.assign(p, strnlen(p, GlobalSize(data)));
      GlobalUnlock(data);
    }
  }
  return text;
}

// Paste in place: the clipboard's text converted and cut by us and put in with EM_REPLACESEL,
// so that the clipboard itself is never rewritten.
LRESULT subclass_paste(HWND field, FieldState* state) {
  std::string text;
  if (OpenClipboard(field)) {
    text = open_clipboard_text();
    CloseClipboard();
  }
  if (text.empty()) return 0;
  // A single-line field takes only the first line of the clipboard, up to the first CR or LF.
  if (state->single_line) {
    const std::size_t cut = text.find_first_of("\r\n");
    if (cut != std::string::npos) text.resize(cut);
  }
  UppercaseOff upper(field);
  if (oem_screen_font() && !text.empty()) {
    if (upper.had()) CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    CharToOemBuffA(text.c_str(), &text[0], static_cast<DWORD>(text.size()));
  }
  DWORD start, end;
  selection_of(field, &start, &end);
  const long limit = static_cast<long>(SendMessageA(field, EM_GETLIMITTEXT, 0, 0));
  const long length = static_cast<long>(GetWindowTextLengthA(field));
  // The selection is about to be replaced, so its characters count as free. With limit 256, 250
  // characters in the field and 10 of them selected, the room is 256 - 240 = 16, and a longer text
  // is cut to that. With no room at all the field only beeps.
  const long room = limit - (length - static_cast<long>(end - start));
  if (room <= 0) {
    MessageBeep(0);
    return 0;
  }
  if (static_cast<long>(text.size()) > room) text.resize(static_cast<std::size_t>(room));
  SendMessageA(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  return 0;
}

}  // namespace

// --- The in-place hooks and the registered messages --------------------------------------------------

void set_edit_field_inplace_hooks(const EditFieldInplaceHooks& hooks) { g_inplace_hooks = hooks; }

UINT lum_em_subinit_message() {
  // Registered by name, so a sender that registers the same string gets the same number. The
  // number is known only at run time, which is why EDITSUBCLASSPROC compares it with `if` and not
  // in its switch. The static keeps the registration to one call.
  static UINT id = RegisterWindowMessageA("LUM_EM_SUBINIT");
  return id;
}
UINT lum_em_indent_message() {
  static UINT id = RegisterWindowMessageA("LUM_EM_INDENT");
  return id;
}
UINT lum_em_setmytabstops_message() {
  static UINT id = RegisterWindowMessageA("LUM_EM_SETMYTABSTOPS");
  return id;
}

bool edit_position_display_on() { return g_position_display_on; }

// --- The subclass --------------------------------------------------------------------------------------

LRESULT CALLBACK EDITSUBCLASSPROC(HWND field, UINT message, WPARAM wparam, LPARAM lparam) {
  FieldState* state = field_state(field);
  // Without a state there is no previous procedure to forward to, so the system default answers.
  if (!state) return DefWindowProcA(field, message, wparam, lparam);
  if (message == lum_em_subinit_message()) {
    // Resets the tab mode and auto-indent as well as the line kind, so this message has to come
    // before the two that set them. A wParam of 0 means a single-line field.
    state->tab_mode = 1;
    state->auto_indent = 0;
    state->single_line = wparam == 0 ? 1 : 0;
    return 0;
  }
  if (message == lum_em_indent_message()) {
    state->auto_indent = wparam != 0 ? 1 : 0;
    return 0;
  }
  if (message == lum_em_setmytabstops_message()) {
    // Modes above 4 become 0, for which Tab types no blanks.
    state->tab_mode = static_cast<std::int16_t>(wparam <= 4 ? wparam : 0);
    return 0;
  }
  switch (message) {
    case WM_SIZE:
      if (in_place()) {
        if (g_inplace_hooks.field_resized) g_inplace_hooks.field_resized(field);
        return 0;
      }
      break;
    case WM_GETDLGCODE:
      // Claims the Tab key; otherwise the dialog manager would move the focus before
      // subclass_key_down ever saw it.
      return call_previous(state->previous, field, message, wparam, lparam) | DLGC_WANTTAB;
    case WM_KEYDOWN:
      return subclass_key_down(field, state, wparam, lparam);
    case WM_SYSKEYDOWN:
      return subclass_sys_key_down(field, state, wparam, lparam);
    case WM_CHAR:
      return subclass_char(field, state, wparam, lparam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      state->button_down = 1;
      post_position_change(field);
      break;
    case WM_MOUSEMOVE:
      if (state->button_down) post_position_change(field);
      break;
    case WM_LBUTTONUP:
      state->button_down = 0;
      if (in_place())
        PostMessageA(GetParent(field), WM_COMMAND, MAKEWPARAM(IDC_EDIT_FIELD, EN_CHANGE),
                     reinterpret_cast<LPARAM>(field));
      break;
    case WM_COPY:
    case WM_CUT:
      if (in_place() && oem_screen_font()) {
        // The field copies its own OEM bytes first, and then the clipboard text is turned into
        // ANSI so that other programs can read it. The opposite order would convert what was there
        // before the copy.
        const LRESULT result = call_previous(state->previous, field, message, wparam, lparam);
        convert_clipboard_text(field, false, false);
        return result;
      }
      break;
    case WM_PASTE:
      if (in_place()) return subclass_paste(field, state);
      break;
    case EM_UNDO: {
      // The style is off during the undo, so that characters coming back keep the case they had.
      UppercaseOff upper(field);
      return call_previous(state->previous, field, message, wparam, lparam);
    }
    case WM_NCDESTROY: {
      // The field goes: its own procedure back and the state freed before it is told.
      WNDPROC previous = state->previous;
      RemovePropA(field, kFieldProperty);
      delete state;
      SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      return call_previous(previous, field, message, wparam, lparam);
    }
    default:
      break;
  }
  return call_previous(state->previous, field, message, wparam, lparam);
}

bool subclass_edit_field(HWND field) {
  if (!field || !IsWindow(field)) return false;
  if (!field_state(field)) {
    auto* state = new FieldState{};
    state->tab_mode = 1;
    // The property is attached before the procedure is replaced, because EDITSUBCLASSPROC finds
    // its state through it. If this fails, the field is left as it was. A field that already has a
    // state is not subclassed again and only gets its flags reset below.
    if (!SetPropA(field, kFieldProperty, state)) {
      delete state;
      return false;
    }
    state->previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EDITSUBCLASSPROC)));
  }
  const bool multi_line = (GetWindowLongPtrA(field, GWL_STYLE) & ES_MULTILINE) != 0;
  SendMessageA(field, lum_em_subinit_message(), multi_line ? 1 : 0, 0);
  return true;
}

bool subclass_editor_control(HWND dialog, int field_id, const TextEditOptions* options) {
  HWND field = GetDlgItem(dialog, field_id);
  if (!subclass_edit_field(field)) return false;
  if (options) {
    // The order counts: the first message resets the tab mode and auto-indent, and the two after
    // it put in the values of `options`. Without options the field keeps what subclass_edit_field
    // gave it.
    SendMessageA(field, lum_em_subinit_message(), options->multi_line ? 1 : 0, 0);
    SendMessageA(field, lum_em_setmytabstops_message(), static_cast<WPARAM>(options->tab_mode), 0);
    SendMessageA(field, lum_em_indent_message(), options->auto_indent ? 1 : 0, 0);
  }
  return true;
}

void restore_editor_control(HWND dialog, int field_id) {
  HWND field = GetDlgItem(dialog, field_id);
  FieldState* state = field ? field_state(field) : nullptr;
  if (!state) return;
  // Only while ours is the procedure in force: a later subclass would otherwise be cut off.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(field, GWLP_WNDPROC)) != EDITSUBCLASSPROC) return;
  SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->previous));
  RemovePropA(field, kFieldProperty);
  delete state;
}

WNDPROC previous_edit_procedure(HWND field) {
  FieldState* state = field ? field_state(field) : nullptr;
  return state ? state->previous : nullptr;
}

void insert_tab_blanks(WNDPROC previous, HWND field, int tab_mode) {
  DWORD start, end;
  selection_of(field, &start, &end);
  const int blanks = tab_blank_count(tab_mode, caret_column(field, start));
  if (blanks <= 0) return;
  if (blanks > 1) g_position_display_on = false;
  // Only the first blank follows the overwrite rules: it replaces the character under the caret or
  // the selection, and the rest are inserted behind it. In mode 1 at column 3 that makes 8 - 3 = 5
  // blanks, one typed here and four by type_blanks.
  type_char_overwriting(previous, field, WM_CHAR, ' ', 1);
  type_blanks(previous, field, blanks - 1);
  g_position_display_on = true;
}

void type_blanks(WNDPROC previous, HWND field, int count) {
  for (int i = 0; i < count; ++i) {
    // The field notifies its parent during each call, and the parent refreshes the position only
    // while this flag is on. For three blanks it is off, off, on, so the display moves once, to
    // the final column.
    g_position_display_on = i == count - 1;
    call_previous(previous, field, WM_CHAR, ' ', 1);
  }
  g_position_display_on = true;
}

LRESULT type_char_overwriting(WNDPROC previous, HWND field, UINT message, WPARAM ch, LPARAM lparam) {
  DWORD start, end;
  selection_of(field, &start, &end);
  const LRESULT line_start = SendMessageA(field, EM_LINEINDEX, SendMessageA(field, EM_LINEFROMCHAR, start, 0), 0);
  const LRESULT line_length = SendMessageA(field, EM_LINELENGTH, start, 0);
  // At or past the last character of the line there is nothing to replace. Without this test the
  // selection below would take in the line break and join the next line.
  const bool at_end = static_cast<LRESULT>(start) - line_start >= line_length;
  const OverwriteAction action =
      overwrite_action(overwrite_mode_on(), static_cast<unsigned>(ch) & 0xFF, start != end, at_end);
  // The in-place field has the same control ID as the editor window's field. What sets it apart is
  // the mouse mode and a parent without an Overwrite check box. Only this field gets the reduced
  // repainting below.
  const bool inplace_field = in_place() && GetDlgCtrlID(field) == IDC_EDIT_FIELD &&
                             (GetWindowLongPtrA(field, GWL_STYLE) & WS_CHILD) &&
                             !GetDlgItem(GetParent(field), IDC_EDIT_OVERWRITE);
  if (action != OverwriteAction::replace) {
    const LRESULT result = call_previous(previous, field, message, ch, lparam);
    if (inplace_field && IsWindow(field)) GetClientRect(field, &g_last_field_client);
    return result;
  }
  // The character under the caret is selected and the typed one replaces it.
  const bool repaint_pending = inplace_field && GetUpdateRect(field, nullptr, FALSE);
  if (inplace_field) SendMessageA(field, WM_SETREDRAW, FALSE, 0);
  // One selected character is what makes the field replace instead of insert. This branch is
  // reached only without a selection and before the line's end, so there is a character at
  // `start`.
  SendMessageA(field, EM_SETSEL, start, start + 1);
  const LRESULT result = call_previous(previous, field, message, ch, lparam);
  if (inplace_field && IsWindow(field)) {
    SendMessageA(field, WM_SETREDRAW, TRUE, 0);
    RECT client;
    GetClientRect(field, &client);
    // An unchanged client size means that the field did not grow or shrink with the text, so one
    // line is enough. Otherwise all of it is repainted and the new size is kept for the next
    // character.
    if (!repaint_pending && EqualRect(&client, &g_last_field_client)) {
      // Only the band of the caret's line.
      const LRESULT pos = SendMessageA(field, EM_POSFROMCHAR, start, 0);
      const TEXTMETRICA tm = field_font_metrics(field);
      RECT band = client;
      // The cast to short keeps the sign: the line may begin above the client area, and HIWORD
      // alone would turn -4 into 65532.
      band.top = static_cast<short>(HIWORD(pos));
      band.bottom = band.top + tm.tmHeight;
      InvalidateRect(field, &band, TRUE);
    } else {
      InvalidateRect(field, nullptr, TRUE);
      g_last_field_client = client;
    }
  }
  return result;
}

bool is_insert_key(UINT message, WPARAM key) {
  // The other combinations are left out because Ctrl+Insert and Shift+Insert mean copy and paste
  // in an edit field.
  return message == WM_KEYDOWN && key == VK_INSERT && !key_down(VK_CONTROL) && !key_down(VK_SHIFT) &&
         !key_down(VK_MENU);
}

void show_overwrite_state(HWND window) {
  if (!window) return;
  const bool on = overwrite_mode_on();
  HWND box = GetDlgItem(window, IDC_EDIT_OVERWRITE);
  // A window that has the field but no check box is the in-place case, and there the state is
  // shown through the hook. A window with neither is left alone.
  if (in_place() && !box && GetDlgItem(window, IDC_EDIT_FIELD)) {
    if (g_inplace_hooks.overwrite_shown) g_inplace_hooks.overwrite_shown(on);
    return;
  }
  if (box) CheckDlgButton(window, IDC_EDIT_OVERWRITE, on ? BST_CHECKED : BST_UNCHECKED);
}

TEXTMETRICA field_font_metrics(HWND field) {
  TEXTMETRICA tm{};
  HDC dc = GetDC(field);
  // A fresh device context carries the system font, so the field's own font is selected before
  // measuring. The old object goes back in before the context is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(field, WM_GETFONT, 0, 0)));
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(field, dc);
  return tm;
}

// --- ZentEdit and the double-click subclass --------------------------------------------------------------

int register_edit_superclass(HINSTANCE instance) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(instance, "ZentEdit", &existing)) {
    // The class can exist while the saved EDIT procedure is still unset. SUPEREDITWNDPROC forwards
    // to that procedure, so it is looked up here too.
    if (!g_edit_class_proc) {
      WNDCLASSEXA edit{};
      edit.cbSize = sizeof edit;
      if (GetClassInfoExA(nullptr, "EDIT", &edit)) g_edit_class_proc = edit.lpfnWndProc;
    }
    return 1;
  }
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExA(nullptr, "EDIT", &wc)) return 0;
  // Saved before the class is registered, because the first message of a new ZentEdit window
  // already needs it. The rest of the EDIT class is taken over unchanged, including its extra
  // window bytes, which that procedure relies on.
  g_edit_class_proc = wc.lpfnWndProc;
  wc.lpfnWndProc = SUPEREDITWNDPROC;
  wc.hInstance = instance;
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = "ZentEdit";
  return RegisterClassExA(&wc) ? 1 : 0;
}

LRESULT CALLBACK SUPEREDITWNDPROC(HWND field, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CHAR) return type_char_overwriting(g_edit_class_proc, field, message, wparam, lparam);
  return call_previous(g_edit_class_proc, field, message, wparam, lparam);
}

LRESULT CALLBACK DBLCLKEDITWINDOWPROC(HWND field, UINT message, WPARAM wparam, LPARAM lparam) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropA(field, kDoubleClickProperty));
  switch (message) {
    case WM_CHAR:
      return type_char_overwriting(previous, field, message, wparam, lparam);
    case WM_LBUTTONDBLCLK:
      // The parent learns of the double click through its own notification code. The message goes
      // no further, so the field does not select a word.
      PostMessageA(GetParent(field), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(field), kEditDoubleClickCode),
                   reinterpret_cast<LPARAM>(field));
      return 0;
    case WM_NCDESTROY:
      RemovePropA(field, kDoubleClickProperty);
      SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      break;
    default:
      break;
  }
  return call_previous(previous, field, message, wparam, lparam);
}

bool subclass_double_click_field(HWND field) {
  if (!field || !IsWindow(field)) return false;
  // A second installation would store this procedure as its own predecessor, and every message
  // would then call itself without end.
  if (GetPropA(field, kDoubleClickProperty)) return true;
  const LONG_PTR previous = GetWindowLongPtrA(field, GWLP_WNDPROC);
  // Stored before the procedure is replaced, since DBLCLKEDITWINDOWPROC reads it for every
  // message.
  if (!SetPropA(field, kDoubleClickProperty, reinterpret_cast<HANDLE>(previous))) return false;
  SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DBLCLKEDITWINDOWPROC));
  return true;
}

// --- Helpers ---------------------------------------------------------------------------------------------------

void move_window_onto_screen(HWND window) {
  RECT r;
  if (!window || !GetWindowRect(window, &r)) return;
  // These metrics describe the primary monitor, with its origin at 0, 0.
  const EditRect screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const EditRect placed = rect_onto_screen({r.left, r.top, r.right, r.bottom}, screen);
  if (placed.left != r.left || placed.top != r.top)
    SetWindowPos(window, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void fill_list_from_strings(HWND dialog, int control, unsigned first_id) {
  char buffer[256];
  for (unsigned id = first_id;; ++id) {
    // The list has no count: the strings need consecutive IDs, and the first ID without text ends
    // it.
    if (load_text(id, buffer, sizeof buffer) <= 0) break;
    SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(buffer));
  }
}

void fill_list_with_string_ids(HWND dialog, int control, unsigned first_id, int count) {
  char buffer[256];
  for (int i = 0; i < count; ++i) {
    if (load_text(first_id + static_cast<unsigned>(i), buffer, sizeof buffer) <= 0) continue;
    const LRESULT item = SendDlgItemMessageA(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(buffer));
    // The item keeps its offset from `first_id`, not its place in the list. The two differ when a
    // string was missing and skipped, or when the combo box sorts its items.
    if (item >= 0) SendDlgItemMessageA(dialog, control, CB_SETITEMDATA, static_cast<WPARAM>(item), i);
  }
}

void set_window_style_bits(HWND window, WORD high, WORD low) {
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  // The two halves are passed as separate words: edit styles such as ES_UPPERCASE stand in the low
  // word, general window styles such as WS_VISIBLE in the high one.
  SetWindowLongPtrA(window, GWL_STYLE, style | static_cast<LONG_PTR>(MAKELONG(low, high)));
}

LONG_PTR clear_window_style_bits(HWND window, WORD high, WORD low) {
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  SetWindowLongPtrA(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(MAKELONG(low, high)));
  return style;
}

namespace {

// A moveable global copy of `size` bytes; 0 when memory is short.
HGLOBAL global_copy(const void* data, SIZE_T size) {
  // At least one byte is asked for, since a moveable block of size 0 has no memory that could be
  // locked.
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!copy) return nullptr;
  if (void* p = GlobalLock(copy)) {
    if (size) std::memcpy(p, data, size);
    GlobalUnlock(copy);
    return copy;
  }
  GlobalFree(copy);
  return nullptr;
}

// Makes `text` the clipboard's CF_TEXT (the clipboard emptied first); true when set.
bool put_open_clipboard_text(const std::string& text) {
  // The copy is made before the clipboard is emptied, so a shortage of memory leaves the old
  // contents in place. Once SetClipboardData succeeds, the block belongs to the system; only after
  // a failure is it still ours to free.
  HGLOBAL copy = global_copy(text.c_str(), text.size() + 1);
  if (!copy) return false;
  EmptyClipboard();
  if (!SetClipboardData(CF_TEXT, copy)) {
    GlobalFree(copy);
    return false;
  }
  return true;
}

}  // namespace

bool convert_clipboard_text(HWND owner, bool to_oem, bool upper) {
  if (!OpenClipboard(owner)) return false;
  std::string text = open_clipboard_text();
  bool done = false;
  if (!text.empty()) {
    const DWORD n = static_cast<DWORD>(text.size());
    if (to_oem) {
      // Capitals are made on the ANSI side in both directions: before the conversion to OEM here,
      // and after the conversion from OEM below.
      if (upper) CharUpperBuffA(&text[0], n);
      CharToOemBuffA(text.c_str(), &text[0], n);
    } else {
      OemToCharBuffA(text.c_str(), &text[0], n);
      if (upper) CharUpperBuffA(&text[0], n);
    }
    done = put_open_clipboard_text(text);
  }
  CloseClipboard();
  return done;
}

HGLOBAL copy_clipboard_data(HWND owner, UINT format) {
  if (!OpenClipboard(owner)) return nullptr;
  HGLOBAL copy = nullptr;
  if (HANDLE data = GetClipboardData(format)) {
    const SIZE_T size = GlobalSize(data);
    if (const void* p = GlobalLock(data)) {
      // A copy is returned because the original handle belongs to the clipboard and may vanish
      // once that is closed. The caller owns the copy, for example to hand it to
      // put_clipboard_data later.
      copy = global_copy(p, size);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return copy;
}

bool put_clipboard_data(HWND owner, UINT format, HGLOBAL handle) {
  if (!handle) return false;
  // Takes over `handle` whatever happens: on success the system owns it, on failure it is freed
  // here. The caller must not use or free it afterwards.
  if (!OpenClipboard(owner)) {
    GlobalFree(handle);
    return false;
  }
  EmptyClipboard();
  const bool set = SetClipboardData(format, handle) != nullptr;
  if (!set) GlobalFree(handle);
  CloseClipboard();
  return set;
}

bool keep_first_clipboard_line(HWND owner) {
  if (!OpenClipboard(owner)) return false;
  std::string text = open_clipboard_text();
  bool done = false;
  const std::size_t cr = text.find('\r');
  // Text without a CR is one line already, so the clipboard is not rewritten and the answer is
  // false. "AB", CR, LF, "CD" becomes "AB".
  if (cr != std::string::npos) {
    text.resize(cr);
    done = put_open_clipboard_text(text);
  }
  CloseClipboard();
  return done;
}

// --- The construct text editor window -----------------------------------------------------------------

namespace {

// State of the one open editor window. editor_init starts it afresh, and the modal dialog's
// handlers share it until the window is destroyed.
struct EditorWindowState {
  HWND dialog = nullptr;
  ViewWindow* view = nullptr;
  TextEditOptions options{};
  int limit = kEditTextLimit;
  int caret_tracker = 0;
  unsigned source_line = 0;
  // Set while the window is being built; editor_size then ignores the size changes made by the
  // placement code, which moves the controls itself.
  bool initialising = false;
  // Set by the first OK or Cancel that ends the window, so that a second command still in the
  // queue neither commits nor ends it again.
  bool ended = false;
  POINT min_track{};
  POINT max_track{};
  RECT last_client{};
};
EditorWindowState g_editor;

int dialog_units_y(HWND dialog, int units) {
  RECT r = {0, 0, 0, units};
  MapDialogRect(dialog, &r);
  return r.bottom;
}

RECT control_rect(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void offset_control(HWND dialog, int id, int dx, int dy) {
  HWND c = GetDlgItem(dialog, id);
  // A missing control is passed over. This lets move_controls_below_field run through whole ranges
  // of IDs although a template has only some of them.
  if (!c) return;
  const RECT r = control_rect(dialog, c);
  SetWindowPos(c, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void resize_control(HWND dialog, int id, int dw, int dh) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return;
  const RECT r = control_rect(dialog, c);
  SetWindowPos(c, nullptr, 0, 0, r.right - r.left + dw, r.bottom - r.top + dh,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool shown(HWND control) {
  // The control's own style is read because IsWindowVisible also asks for the parents, and the
  // dialog is still hidden while it is initialised.
  return control && (GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Field 71 grows by dy and what lies below it moves with it.
void move_controls_below_field(HWND dialog, int dy) {
  if (dy == 0) return;
  resize_control(dialog, IDC_EDIT_FIELD, 0, dy);
  for (int id = 101; id <= 110; ++id) offset_control(dialog, id, 0, dy);
  for (int id = 51; id <= 60; ++id) offset_control(dialog, id, 0, dy);
  offset_control(dialog, IDC_EDIT_OVERWRITE, 0, dy);
  offset_control(dialog, IDOK, 0, dy);
  offset_control(dialog, IDCANCEL, 0, dy);
}

// The field is to show maximum length + 1 characters of its fixed font; the window grows by
// what that needs (never wider than the screen) and the buttons move right with its edge.
void widen_for_fixed_font(HWND dialog, HWND field, int maximum_length) {
  const TEXTMETRICA tm = field_font_metrics(field);
  RECT field_window, field_client, window;
  GetWindowRect(field, &field_window);
  GetClientRect(field, &field_client);
  GetWindowRect(dialog, &window);
  const int field_width = field_window.right - field_window.left;
  const int non_client = field_width - field_client.right;
  // With characters 8 wide, a field 404 wide and its client area 400, the default length 80 gives
  // 81 * 8 + 4 = 652, so the window grows by 248. The difference can also be negative, and then
  // window, field and buttons draw in.
  const int wanted = (maximum_length + 1) * tm.tmAveCharWidth + non_client;
  const int width = window.right - window.left;
  const int screen = GetSystemMetrics(SM_CXSCREEN);
  const int new_width = std::min(width + wanted - field_width, screen);
  const int diff = new_width - width;
  if (diff == 0) return;
  int left = window.left;
  if (left + new_width > screen) left = screen - new_width;
  SetWindowPos(dialog, nullptr, left, window.top, new_width, window.bottom - window.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  resize_control(dialog, IDC_EDIT_FIELD, diff, 0);
  offset_control(dialog, IDOK, diff, 0);
  offset_control(dialog, IDCANCEL, diff, 0);
}

// The window ends as far below its lowest check box as field 71 stands below the top of the
// client area; the buttons' bottoms align with that check box.
void fit_height_to_check_boxes(HWND dialog) {
  int lowest = -1;
  for (int id : {51, 52, 53, 54, 55, 56, 57, 58, IDC_EDIT_OVERWRITE}) {
    HWND c = GetDlgItem(dialog, id);
    // Hidden boxes do not count, which is why editor_init hides the COBOL box before it calls this
    // function.
    if (shown(c)) lowest = std::max(lowest, static_cast<int>(control_rect(dialog, c).bottom));
  }
  if (lowest < 0) return;
  const RECT field = control_rect(dialog, GetDlgItem(dialog, IDC_EDIT_FIELD));
  RECT client, window;
  GetClientRect(dialog, &client);
  GetWindowRect(dialog, &window);
  // With the lowest box ending at 200, the field starting at 10 and a client height of 230, the
  // change is 200 + 10 - 230 = -20.
  const int dh = lowest + field.top - client.bottom;
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + dh,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (int id : {IDOK, IDCANCEL}) {
    HWND b = GetDlgItem(dialog, id);
    if (!b) continue;
    const RECT r = control_rect(dialog, b);
    offset_control(dialog, id, 0, lowest - r.bottom);
  }
}

// A sizing border with the client area kept as it is.
void add_sizing_border(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  const LONG_PTR style = GetWindowLongPtrA(dialog, GWL_STYLE) | WS_THICKFRAME;
  SetWindowLongPtrA(dialog, GWL_STYLE, style);
  RECT outer = client;
  // Works out the outer size that gives the old client size under the new style. SWP_FRAMECHANGED
  // below is needed for the window to take up the changed frame.
  AdjustWindowRectEx(&outer, static_cast<DWORD>(style), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_EXSTYLE)));
  SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The frame's own text of Size goes into the window's system menu before Close.
void add_size_to_system_menu(HWND dialog) {
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  char text[64] = "";
  HWND frame = static_cast<HWND>(view_host().frame_window);
  if (HMENU frame_menu = frame ? GetSystemMenu(frame, FALSE) : nullptr)
    GetMenuStringA(frame_menu, SC_SIZE, text, sizeof text, MF_BYCOMMAND);
  if (!text[0]) copy_bounded(text, "&Size", sizeof text);
  // Both items are inserted directly before Close, so the separator, added second, ends up between
  // Size and Close.
  InsertMenuA(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_SIZE, text);
  InsertMenuA(menu, SC_CLOSE, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
}

void place_multi_line_window(HWND dialog, HWND field) {
  add_sizing_border(dialog);
  add_size_to_system_menu(dialog);
  RECT window, field_rect;
  GetWindowRect(dialog, &window);
  GetWindowRect(field, &field_rect);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // The smallest height is the present one with the field reduced to 14 dialog units: a window 300
  // high with a field of 200, and 23 pixels for the 14 units, may shrink to 123. Both track sizes
  // have the same width, so only the height can be changed. The border must be on before this is
  // measured.
  g_editor.min_track = {width, height - (field_rect.bottom - field_rect.top) + dialog_units_y(dialog, 14)};
  g_editor.max_track = {width, GetSystemMetrics(SM_CYSCREEN)};
  const WindowRect& saved = settings.multi_line_edit;
  if (!saved_editor_rect_valid({saved.left, saved.top, saved.right, saved.bottom})) return;
  // Only position and height come from the saved rectangle; the width stays as computed for the
  // font. The height is not taken below the minimum, and the field absorbs the difference to the
  // present height.
  const int new_height = std::max(saved.bottom - saved.top, static_cast<int>(g_editor.min_track.y));
  SetWindowPos(dialog, nullptr, saved.left, saved.top, width, new_height, SWP_NOZORDER | SWP_NOACTIVATE);
  move_controls_below_field(dialog, new_height - height);
}

void place_single_line_window(HWND dialog) {
  RECT window;
  GetWindowRect(dialog, &window);
  // Equal smallest and largest sizes fix the window's size, and only its position is restored.
  g_editor.min_track = g_editor.max_track = {window.right - window.left, window.bottom - window.top};
  const WindowRect& saved = settings.single_line_edit;
  if (saved_editor_rect_valid({saved.left, saved.top, saved.right, saved.bottom}))
    SetWindowPos(dialog, nullptr, saved.left, saved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ES_UPPERCASE of `field` on or off.
void set_field_capitals(HWND field, bool on) {
  if (on) set_window_style_bits(field, 0, ES_UPPERCASE);
  else clear_window_style_bits(field, 0, ES_UPPERCASE);
}

// The text of the selection into field 71, cut as the editor's kind asks.
bool load_editor_text(HWND field) {
  ViewWindow* view = g_editor.view;
  Construct* first = view ? view->selection_first : nullptr;
  std::string text;
  if (first && first->kind == KIND_PROGRAM_CALL) {
    // A program call's text travels in the work buffer in both directions: it is read from there
    // here, and commit_edit_dialog_text leaves the edited text there.
    if (text_work_buffer) text = text_work_buffer;
  } else if (first) {
    char* buffer = text_work_buffer;
    std::string local;
    // Without the shared work buffer a local one of the same size is used, since join_range_texts
    // writes up to that size.
    if (!buffer) {
      local.assign(kTextWorkBufferSize, '\0');
      buffer = &local[0];
    }
    join_range_texts(buffer, first, view->selection_last ? view->selection_last : first);
    text = buffer;
  }
  if (!g_editor.options.multi_line) {
    const std::size_t cut = text.find("\r\n");
    if (cut != std::string::npos) text.resize(cut);
  }
  if (g_editor.options.length_limited && static_cast<int>(text.size()) > g_editor.limit)
    text.resize(static_cast<std::size_t>(g_editor.limit));
  SendMessageA(field, EM_LIMITTEXT, static_cast<WPARAM>(g_editor.limit), 0);
  if (!text.empty()) SetWindowTextA(field, text.c_str());
  return !text.empty();
}

BOOL editor_init(HWND dialog, ViewWindow* view) {
  g_editor = EditorWindowState{};
  g_editor.dialog = dialog;
  g_editor.view = view;
  g_editor.initialising = true;
  Construct* first = view ? view->selection_first : nullptr;
  if (!first || !init_text_edit_options(first, &g_editor.options))
    default_text_edit_options(&g_editor.options);
  if (g_editor.options.caption[0]) SetWindowTextA(dialog, g_editor.options.caption);
  HWND field = GetDlgItem(dialog, IDC_EDIT_FIELD);
  // The record follows the template shown: a field without ES_MULTILINE is the single-line
  // editor's.
  if (field && !(GetWindowLongPtrA(field, GWL_STYLE) & ES_MULTILINE)) {
    g_editor.options.editor_template = kSingleLineEditorTemplate;
    g_editor.options.multi_line = 0;
  }
  if (g_editor.options.fixed_font) {
    SendMessageA(field, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), FALSE);
    widen_for_fixed_font(dialog, field, g_editor.options.maximum_length);
  }
  // Computed after the template check above, because the limit depends on whether the editor has
  // one line or several.
  g_editor.limit = text_limit_for_options(g_editor.options);
  const bool have_text = load_editor_text(field);
  show_overwrite_state(dialog);
  // Capitalize starts as the setting, with the field's case to match: OK reads the box back
  // into the setting, which must not change a choice the user never touched.
  if (GetDlgItem(dialog, IDC_EDIT_CAPITALIZE)) {
    const bool capitals = settings.capitalize_text != 0;
    CheckDlgButton(dialog, IDC_EDIT_CAPITALIZE, capitals ? BST_CHECKED : BST_UNCHECKED);
    set_field_capitals(field, capitals);
  }
  if (HWND cobol = GetDlgItem(dialog, IDC_EDIT_COBOL)) {
    ShowWindow(cobol, SW_HIDE);
    EnableWindow(cobol, FALSE);
  }
  g_editor.source_line = first ? first->line : 0;
  if (!g_editor.source_line) SetDlgItemTextA(dialog, IDC_EDIT_SOURCE_LINE_LABEL, "");
  subclass_editor_control(dialog, IDC_EDIT_FIELD, &g_editor.options);
  fit_height_to_check_boxes(dialog);
  if (g_editor.options.multi_line) place_multi_line_window(dialog, field);
  else place_single_line_window(dialog);
  move_window_onto_screen(dialog);
  if (have_text && view)
    g_editor.caret_tracker = select_in_edit_control(view->caret, view->anchor, 0, IDC_EDIT_FIELD, dialog);
  // The starting point for editor_size, which moves the controls by the difference to it. It has
  // to be taken after the placement is finished.
  GetClientRect(dialog, &g_editor.last_client);
  g_editor.initialising = false;
  SetFocus(field);
  // Posted so that it is handled after initialisation: editor_command fills in the position only
  // when the field has the focus.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_EDIT_FIELD, EN_CHANGE), reinterpret_cast<LPARAM>(field));
  return FALSE;  // the focus is set
}

void editor_size(HWND dialog) {
  if (g_editor.initialising || !g_editor.options.multi_line) return;
  RECT client;
  GetClientRect(dialog, &client);
  const int dy = client.bottom - g_editor.last_client.bottom;
  // Stored on each size change, so that the next difference counts from here: a client height
  // going from 300 to 340 moves the controls by 40.
  g_editor.last_client = client;
  if (dy == 0) return;
  move_controls_below_field(dialog, dy);
  InvalidateRect(dialog, nullptr, TRUE);
}

void editor_min_max(MINMAXINFO* info) {
  // The system asks for these limits already while the window is being created, before the
  // placement code has set them; until then its defaults stand.
  if (g_editor.min_track.x <= 0) return;
  info->ptMinTrackSize = g_editor.min_track;
  info->ptMaxTrackSize = g_editor.max_track;
}

void editor_destroy(HWND dialog) {
  RECT r;
  if (GetWindowRect(dialog, &r)) {
    // Saved however the window ended, Cancel included, and separately for the two kinds of editor.
    WindowRect& saved = g_editor.options.multi_line ? settings.multi_line_edit : settings.single_line_edit;
    saved = {r.left, r.top, r.right, r.bottom};
  }
  SendDlgItemMessageA(dialog, IDC_EDIT_FIELD, WM_SETFONT, 0, FALSE);
  restore_editor_control(dialog, IDC_EDIT_FIELD);
  // From now on commit_edit_dialog_text no longer takes the stored view for this window and uses
  // the current one instead.
  g_editor.dialog = nullptr;
}

void editor_ok(HWND dialog) {
  if (g_editor.ended) return;
  HWND capitalize = GetDlgItem(dialog, IDC_EDIT_CAPITALIZE);
  // The setting is stored before the commit, so it keeps the user's choice even when the text was
  // unchanged or the commit failed.
  if (capitalize && IsWindowEnabled(capitalize))
    settings.capitalize_text = IsDlgButtonChecked(dialog, IDC_EDIT_CAPITALIZE) == BST_CHECKED ? 1 : 0;
  ViewWindow* view = g_editor.view;
  const int result = commit_edit_dialog_text(dialog, &g_editor.options, &g_editor.caret_tracker, g_editor.limit);
  switch (result) {
    case EDIT_COMMIT_DONE:
      g_editor.ended = true;
      EndDialog(dialog, 1);
      end_command_group(view ? view->window : nullptr, view);
      break;
    case EDIT_COMMIT_FAILED:
    case EDIT_COMMIT_UNCHANGED:
      // The caller aborts the group when the window ends with 0.
      g_editor.ended = true;
      EndDialog(dialog, 0);
      redraw_selection_highlight(view);
      break;
    case EDIT_COMMIT_LEFT_IN_BUFFER:
      g_editor.ended = true;
      EndDialog(dialog, 1);
      // The answer is 1 although no group was ended here: the text waits in the work buffer, and
      // the rest is left to the caller.
      break;
    default:
      break;  // the window stays open
  }
}

void editor_cancel(HWND dialog) {
  if (g_editor.ended) return;
  g_editor.ended = true;
  // Emptied so that no text is left in the buffer for code that reads it after the cancel.
  if (text_work_buffer) text_work_buffer[0] = '\0';
  // The caller aborts the group when the window ends with 0.
  EndDialog(dialog, 0);
}

void editor_command(HWND dialog, int id, int code) {
  switch (id) {
    case IDC_EDIT_FIELD:
      // The refresh needs the focus in the field and the display flag on; the flag is what holds
      // back the intermediate steps of typed blanks.
      if ((code == EN_SETFOCUS || code == EN_CHANGE || code == EN_HSCROLL || code == EN_VSCROLL) &&
          GetFocus() == GetDlgItem(dialog, IDC_EDIT_FIELD) && g_position_display_on)
        update_edit_position_display(dialog, &g_editor.caret_tracker, g_editor.source_line,
                                     g_editor.options.column_base);
      break;
    case IDOK:
      editor_ok(dialog);
      break;
    case IDCANCEL:
      editor_cancel(dialog);
      break;
    case IDC_EDIT_OVERWRITE:
      set_overwrite_mode(IsDlgButtonChecked(dialog, IDC_EDIT_OVERWRITE) == BST_CHECKED);
      break;
    case IDC_EDIT_CAPITALIZE: {
      // The box is switched here to the opposite of what it shows, whereas the Overwrite box above
      // is read as it stands. The style affects only characters typed from now on; text already in
      // the field keeps its case.
      const bool on = IsDlgButtonChecked(dialog, IDC_EDIT_CAPITALIZE) != BST_CHECKED;
      CheckDlgButton(dialog, IDC_EDIT_CAPITALIZE, on ? BST_CHECKED : BST_UNCHECKED);
      set_field_capitals(GetDlgItem(dialog, IDC_EDIT_FIELD), on);
      break;
    }
    default:
      break;
  }
}

void set_static_if_changed(HWND window, int id, const char* text) {
  char current[32] = "";
  GetDlgItemTextA(window, id, current, sizeof current);
  // An equal text is not set again, which spares a repaint at each caret move.
  if (std::strcmp(current, text) != 0) SetDlgItemTextA(window, id, text);
}

}  // namespace

EditPositionNumbers edit_field_position(HWND field, int* caret_tracker, int column_base, unsigned source_line) {
  DWORD start, end;
  selection_of(field, &start, &end);
  const int caret = caret_of_edit_selection(static_cast<int>(start), static_cast<int>(end), caret_tracker);
  const int line = static_cast<int>(SendMessageA(field, EM_LINEFROMCHAR, caret, 0));
  const int line_offset = static_cast<int>(SendMessageA(field, EM_LINEINDEX, line, 0));
  return edit_position_numbers(caret, line, line_offset, column_base, source_line);
}

void update_edit_position_display(HWND window, int* caret_tracker, unsigned source_line, int column_base) {
  HWND field = GetDlgItem(window, IDC_EDIT_FIELD);
  if (!field) return;
  const EditPositionNumbers n = edit_field_position(field, caret_tracker, column_base, source_line);
  char text[32];
  std::snprintf(text, sizeof text, "%ld", n.column);
  set_static_if_changed(window, IDC_EDIT_COLUMN_VALUE, text);
  char old_line[32] = "";
  GetDlgItemTextA(window, IDC_EDIT_LINE_VALUE, old_line, sizeof old_line);
  std::snprintf(text, sizeof text, "%ld", n.line);
  // The source line number is the caret line plus a fixed start, so it needs a refresh only when
  // the line changes. Without a source line, 0, its field is not written.
  if (std::strcmp(old_line, text) != 0) {
    SetDlgItemTextA(window, IDC_EDIT_LINE_VALUE, text);
    if (source_line) {
      std::snprintf(text, sizeof text, "%ld", n.source_line);
      SetDlgItemTextA(window, IDC_EDIT_SOURCE_LINE_VALUE, text);
    }
  }
}

INT_PTR CALLBACK COMMENT_DIALOG_BOX_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return editor_init(dialog, reinterpret_cast<ViewWindow*>(lparam));
    case WM_COMMAND:
      editor_command(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_SIZE:
      editor_size(dialog);
      return TRUE;
    case WM_GETMINMAXINFO:
      editor_min_max(reinterpret_cast<MINMAXINFO*>(lparam));
      return TRUE;
    case WM_DESTROY:
      editor_destroy(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

int run_text_editor_window(HWND owner, ViewWindow* view) {
  if (!view || !view->selection_first) return 0;
  TextEditOptions options;
  const std::uint16_t template_id = init_text_edit_options(view->selection_first, &options)
                                        ? options.editor_template
                                        : kMultiLineEditorTemplate;
  HINSTANCE instance = static_cast<HINSTANCE>(view_host().instance);
  if (!instance) instance = GetModuleHandleA(nullptr);
  const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(template_id), owner,
                                         COMMENT_DIALOG_BOX_PROC, reinterpret_cast<LPARAM>(view));
  // Not shown at all (-1) or ended without a commit (0): the caller aborts the group.
  return result == 1 ? 1 : 0;
}

int commit_edit_dialog_text(HWND editor_window, TextEditOptions*, int* caret_tracker, int limit) {
  HWND field = GetDlgItem(editor_window, IDC_EDIT_FIELD);
  // The editor window uses the view it was opened for; another window with such a field, as for an
  // in-place edit, belongs to the current view.
  ViewWindow* view = editor_window == g_editor.dialog && g_editor.view ? g_editor.view : current_view;
  if (!field || !view) return EDIT_COMMIT_FAILED;
  // Caret and anchor as (column, line).
  DWORD start, end;
  selection_of(field, &start, &end);
  const int caret_index = caret_of_edit_selection(static_cast<int>(start), static_cast<int>(end), caret_tracker);
  // The anchor is the end of the selection that the caret does not hold. Without a selection both
  // are the same index.
  const int anchor_index = caret_index == static_cast<int>(end) ? static_cast<int>(start) : static_cast<int>(end);
  TextPosition caret = edit_position_of_index(field, caret_index);
  TextPosition anchor = edit_position_of_index(field, anchor_index);

  // The field's text is read once; tabs become blanks in a copy (without memory for that
  // the text keeps them). The field itself is left alone, so that a commit that fails keeps
  // what was typed there with its caret and its undo.
  // The block has room for the limit's characters, as a text of that length needs.
  const int length = std::max(0, static_cast<int>(GetWindowTextLengthA(field)));
  const int size = std::max(length, limit) + 1;
  char* text = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(size)));
  if (!text) return EDIT_COMMIT_FAILED;
  text[0] = '\0';
  GetWindowTextA(field, text, size);
  if (char* expanded = expand_text_tabs(text, &caret, &anchor)) {
    free_block(text);
    text = expanded;
  }

  Construct* first = view->selection_first;
  if (first && first->kind == KIND_PROGRAM_CALL) {
    if (text_work_buffer) copy_bounded(text_work_buffer, text, kTextWorkBufferSize);
    free_block(text);
    view->caret = caret;
    view->anchor = anchor;
    return EDIT_COMMIT_LEFT_IN_BUFFER;
  }
  // Cut after the tabs are expanded, since the expansion can push a text past a limit that the
  // field itself had kept.
  if (limit >= 0 && std::strlen(text) > static_cast<std::size_t>(limit)) text[limit] = '\0';
  if (inplace_edit_flag && is_oem_font(&screen_font))
    OemToCharBuffA(text, text, static_cast<DWORD>(std::strlen(text)));
  const int result = commit_construct_text(view, text, caret, anchor);
  free_block(text);
  return result;
}

// --- Other editions ---------------------------------------------------------------------------------------

namespace {

// Borrowed by the dialog through DWLP_USER: the record lives on the stack of run_combo_text_editor
// and its text is the work buffer, which holds as long as the dialog is modal.
struct ComboRecord {
  char* text;
  int size;
};
HWND g_combo_edit_child = nullptr;

void combo_set_uppercase(HWND, bool on) {
  if (g_combo_edit_child) set_field_capitals(g_combo_edit_child, on);
}

void combo_accept(HWND dialog) {
  auto* record = reinterpret_cast<ComboRecord*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (record && record->text) GetDlgItemTextA(dialog, 141, record->text, record->size);
  settings.capitalize_text = IsDlgButtonChecked(dialog, 51) == BST_CHECKED ? 1 : 0;
  // The edition's validation accepts every text here.
  EndDialog(dialog, 1);
}

}  // namespace

BOOL CALLBACK COMBOCALLBACK(HWND child, LPARAM lparam) {
  char name[16] = "";
  GetClassNameA(child, name, sizeof name);
  if (lstrcmpiA(name, "edit") == 0) {
    *reinterpret_cast<HWND*>(lparam) = child;
    // Stops at the first edit child. A combo box without one leaves the handle null, and the
    // Capitalize choice then changes no style.
    return FALSE;
  }
  return TRUE;
}

INT_PTR CALLBACK COMBO_BOX_DLG_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      // A template without the combo box 141 has nothing to choose from: the dialog ends as
      // cancelled before it shows, and nothing is committed.
      if (!GetDlgItem(dialog, 141)) {
        EndDialog(dialog, 2);
        return TRUE;
      }
      auto* record = reinterpret_cast<ComboRecord*>(lparam);
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      if (record && record->text) {
        // The combo box shows one line, so the text is cut in the buffer itself at its first line
        // break.
        if (char* crlf = std::strstr(record->text, "\r\n")) *crlf = '\0';
        SetDlgItemTextA(dialog, 141, record->text);
      }
      // Cleared first, as it may still hold the handle from an earlier dialog.
      g_combo_edit_child = nullptr;
      if (HWND combo = GetDlgItem(dialog, 141))
        EnumChildWindows(combo, COMBOCALLBACK, reinterpret_cast<LPARAM>(&g_combo_edit_child));
      if (settings.capitalize_text) {
        CheckDlgButton(dialog, 51, BST_CHECKED);
        combo_set_uppercase(dialog, true);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case 51:
          combo_set_uppercase(dialog, IsDlgButtonChecked(dialog, 51) == BST_CHECKED);
          return TRUE;
        case 141:
          if (HIWORD(wparam) == CBN_DBLCLK) combo_accept(dialog);
          return TRUE;
        case IDOK:
          combo_accept(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 2);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CLOSE:
      EndDialog(dialog, 2);
      return TRUE;
    default:
      return FALSE;
  }
}

int run_combo_text_editor(HWND window, ViewWindow* view, Construct* construct) {
  if (!view || !construct || !text_work_buffer) return 0;
  TextEditOptions options;
  if (!init_text_edit_options(construct, &options)) return 0;
  // The shared work buffer carries the text into the dialog and back, so whatever it held before
  // is lost, even on Cancel.
  copy_bounded(text_work_buffer, get_construct_text(construct), kTextWorkBufferSize);
  ComboRecord record = {text_work_buffer, static_cast<int>(kTextWorkBufferSize)};
  HINSTANCE instance = static_cast<HINSTANCE>(view_host().instance);
  if (!instance) instance = GetModuleHandleA(nullptr);
  const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(options.editor_template), window,
                                         COMBO_BOX_DLG_PROC, reinterpret_cast<LPARAM>(&record));
  // Only 1 means accepted; 2 is Cancel and -1 a dialog that could not be created. Neither reaches
  // the commit.
  if (result != 1) return 0;
  const TextPosition start = {0, 0};
  return commit_edited_text(view, text_work_buffer, -1, start, start) == 0 ? 1 : 0;
}

}  // namespace zent
