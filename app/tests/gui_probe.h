// What the test harness and its probe library, loaded into the program under test by a
// message hook, share: the query message, the shared block and the operations.
#pragma once

#include <windows.h>

namespace zent {
namespace gui {

// Posted to a window of the program: wParam the operation, lParam its argument.
constexpr const wchar_t* kProbeMessage = L"ZentGuiProbeQuery";
// The shared block is named by this prefix and the program's process id.
constexpr const wchar_t* kProbeBlockPrefix = L"ZentGuiProbeBlock-";
constexpr DWORD kProbeBlockSize = 1 << 16;

enum ProbeOperation : WPARAM {
  PROBE_MENU = 1,         // the menu bar of window lParam, every item at every depth
  PROBE_SYSTEM_MENU = 2,  // the system menu of window lParam
  PROBE_MARK = 3,         // nothing: the answer says the program has taken every message
                          // posted before the query from its queue
};

struct ProbeBlock {
  volatile LONG serial;   // the harness counts it up for each query
  volatile LONG answered; // the probe sets it to `serial` when the answer is in place
  // Lines "depth<TAB>id<TAB>state<TAB>text\n", id -1 for a popup, state as GetMenuState
  // gives it (hex); empty when the window has no such menu.
  wchar_t text[(kProbeBlockSize - 2 * sizeof(LONG)) / sizeof(wchar_t)];
};

}  // namespace gui
}  // namespace zent
