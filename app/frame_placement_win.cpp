// The frame's placement on the Win32 screen: restore with the cascade past other frames of
// the program, and the save at shut-down.
#include "app/frame_placement_win.h"

#include <cstring>

#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "app/startup_win.h"

namespace zent {

namespace {

// The match flag of one enumeration, and the frames' class name (text 0), loaded once per
// placement rather than for every window of every step.
bool other_frame_matched = false;
char frame_class[16] = "";

// The cascade calls this once for each candidate, so the flag is cleared first; a match left from
// the previous step would push the frame on again.
bool other_frame_on(const WindowRect& rect, void*) {
  other_frame_matched = false;
  WindowRect candidate = rect;
  // EnumWindows returns only after the last callback, so the pointer to the local copy stays
  // valid. Its result is also FALSE on failure, which is why the answer is taken from the flag.
  EnumWindows(CHECKOTHERSCALLBACK, reinterpret_cast<LPARAM>(&candidate));
  return other_frame_matched;
}

}  // namespace

ScreenMetrics system_screen_metrics() {
  ScreenMetrics m;
  m.caption_height = GetSystemMetrics(SM_CYCAPTION);
  m.screen_width = GetSystemMetrics(SM_CXSCREEN);
  m.screen_height = GetSystemMetrics(SM_CYSCREEN);
  m.full_screen_width = GetSystemMetrics(SM_CXFULLSCREEN);
  m.full_screen_height = GetSystemMetrics(SM_CYFULLSCREEN);
  m.border_width = GetSystemMetrics(SM_CXBORDER);
  m.border_height = GetSystemMetrics(SM_CYBORDER);
  m.size_width = GetSystemMetrics(SM_CXSIZE);
  return m;
}

extern "C" BOOL CALLBACK CHECKOTHERSCALLBACK(HWND window, LPARAM rectangle) {
  const auto* candidate = reinterpret_cast<const WindowRect*>(rectangle);
  // An empty class name, as before restore_window_placement has loaded it, matches no window.
  if (!candidate || window == frame_window || !frame_class[0]) return TRUE;
  char name[16] = "";
  if (!GetClassNameA(window, name, sizeof name)) return TRUE;
  if (_stricmp(name, frame_class) != 0) return TRUE;
  if (!IsWindowVisible(window) || IsIconic(window) || IsZoomed(window)) return TRUE;
  RECT r = {};
  if (!GetWindowRect(window, &r)) return TRUE;
  if (WindowRect{r.left, r.top, r.right, r.bottom} != *candidate) return TRUE;
  other_frame_matched = true;
  return FALSE;
}

void restore_window_placement(HWND frame) {
  WindowRect p;
  // Must come before placement_at_start, whose cascade runs the callback that compares against
  // this name.
  load_text(IDS_PROGRAM_NAME, frame_class, sizeof frame_class);
  if (!placement_at_start(settings_file_name, system_screen_metrics(), other_frame_on, nullptr, &p))
    return;
  // The rectangle stores edges but SetWindowPos takes a size: 100,50,900,650 becomes position
  // 100,50 and size 800 by 600.
  SetWindowPos(frame, nullptr, p.left, p.top, p.right - p.left, p.bottom - p.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

int stored_show_command(HINSTANCE) {
  return stored_show_command(settings_file_name) == kShowMaximized ? SW_SHOWMAXIMIZED
                                                                    : SW_SHOWNORMAL;
}

void save_window_placement(HINSTANCE, HWND frame) {
  if (!frame || !IsWindow(frame)) return;
  FrameShowState state = FrameShowState::normal;
  if (IsIconic(frame)) state = FrameShowState::minimized;
  else if (IsZoomed(frame)) state = FrameShowState::maximized;
  RECT r = {};
  // Only a normal frame needs its rectangle. If it cannot be read, nothing is written, so the
  // zeros in r never replace the stored coordinates; for the other two states
  // write_window_placement ignores them.
  if (state == FrameShowState::normal && !GetWindowRect(frame, &r)) return;
  write_window_placement(state, WindowRect{r.left, r.top, r.right, r.bottom},
                         settings_file_name);
}

}  // namespace zent
