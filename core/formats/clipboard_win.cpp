// The clipboard calls of Paste: the private diagram format registered by its name, and the plain text formats.
#include "core/formats/clipboard_block.h"

#include <windows.h>

#include "core/model/factory.h"
#include "core/platform/texts.h"

namespace zent {

unsigned private_clipboard_format() {
  // Registering a name that is registered already answers its id, so every call agrees.
  static UINT format = 0;
  if (!format) format = RegisterClipboardFormatA(text(kPrivateClipboardFormatNameId).c_str());
  return format;
}

bool has_clipboard_diagram() {
  UINT format = private_clipboard_format();
  return format != 0 && IsClipboardFormatAvailable(format);
}

Construct* get_clipboard_diagram(WindowRef window) {
  if (!window) return nullptr;
  UINT format = private_clipboard_format();
  if (!format || !OpenClipboard(static_cast<HWND>(window))) return nullptr;
  Construct* part = nullptr;
  if (IsClipboardFormatAvailable(format)) {
    if (HANDLE block = GetClipboardData(format))
      part = take_clipboard_part(window, load_clipboard_diagram(window, block));
  }
  CloseClipboard();
  return part;
}

char* paste_clipboard_text(WindowRef window) {
  if (!window) return nullptr;
  const bool ansi = IsClipboardFormatAvailable(CF_TEXT) != 0;
  if (!ansi && !IsClipboardFormatAvailable(CF_OEMTEXT)) return nullptr;
  if (!OpenClipboard(static_cast<HWND>(window))) return nullptr;
  char* result = nullptr;
  if (HANDLE data = GetClipboardData(ansi ? CF_TEXT : CF_OEMTEXT)) {
    if (const char* text = static_cast<const char*>(GlobalLock(data))) {
      // The data's own size bounds the text: a missing NUL must not run past the block.
      result = clipboard_text_copy(text, GlobalSize(data), !ansi);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return result;
}

namespace {

bool private_format_available() { return has_clipboard_diagram(); }

}  // namespace

void fill_clipboard_factory_sources(FactorySources* sources) {
  if (!sources) return;
  sources->paste_clipboard_text = paste_clipboard_text;
  sources->private_format_available = private_format_available;
  sources->get_clipboard_diagram = get_clipboard_diagram;
}

}  // namespace zent
