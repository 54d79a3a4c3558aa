// The probe library: the harness hooks it into the program's message queue so that it can
// read what only the program's own process may read of its windows (its menus).
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/tests/gui_probe.h"

namespace {

using zent::gui::ProbeBlock;

// Depth first: a popup's line goes out before its children's, which carry depth + 1, so a reader
// can rebuild the tree from line order and depth alone.
void describe_menu(HMENU menu, int depth, std::wstring& out) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = L"";
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
    item.dwTypeData = text;
    item.cch = 255;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item)) continue;
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    wchar_t line[400];
    swprintf(line, 400, L"%d\t%d\t%x\t%ls\n", depth, item.hSubMenu ? -1 : static_cast<int>(item.wID),
             state, (item.fType & MFT_SEPARATOR) ? L"-" : text);
    out += line;
    if (item.hSubMenu) describe_menu(item.hSubMenu, depth + 1, out);
  }
}

// Runs inside the program, so its own process id completes the block's name. If no such block can
// be opened, nothing is answered. PROBE_MARK matches neither menu case and leaves the text empty,
// yet is still acknowledged.
void answer(WPARAM operation, LPARAM argument) {
  const std::wstring name = zent::gui::kProbeBlockPrefix + std::to_wstring(GetCurrentProcessId());
  HANDLE map = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str());
  if (!map) return;
  auto* block = static_cast<ProbeBlock*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, sizeof(ProbeBlock)));
  if (block) {
    HWND window = reinterpret_cast<HWND>(argument);
    HMENU menu = nullptr;
    if (operation == zent::gui::PROBE_MENU) menu = GetMenu(window);
    if (operation == zent::gui::PROBE_SYSTEM_MENU) menu = GetSystemMenu(window, FALSE);
    std::wstring text;
    if (menu) describe_menu(menu, 0, text);
    // In characters, less one for the terminator: (65536 - 8) / 2 - 1 = 32763. Longer text is cut
    // there, possibly in mid-line.
    const std::size_t room = sizeof block->text / sizeof block->text[0] - 1;
    if (text.size() > room) text.resize(room);
    text.copy(block->text, text.size());
    block->text[text.size()] = L'\0';
    // Must come last: once `answered` equals `serial`, the text is taken to be complete.
    InterlockedExchange(&block->answered, block->serial);
    UnmapViewOfFile(block);
  }
  CloseHandle(map);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK zent_gui_probe_hook(int code, WPARAM wparam,
                                                                       LPARAM lparam) {
  static const UINT query = RegisterWindowMessageW(zent::gui::kProbeMessage);
  // A peek that leaves the message queued also calls the hook; waiting for the removal avoids
  // answering the same query twice.
  if (code >= 0 && wparam == PM_REMOVE) {
    MSG* message = reinterpret_cast<MSG*>(lparam);
    if (message->message == query) {
      answer(message->wParam, message->lParam);
      // The query is used up here, so the program's loop gets a harmless WM_NULL in its place.
      message->message = WM_NULL;
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}
