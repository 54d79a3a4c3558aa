// Test fixture of the diagram windows without windows: a recording ViewSystem and the
// state every view test sets up and puts back.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/view.h"
#include "render/tests/canvas_support.h"
#include "render/tests/sample_diagram_support.h"

namespace zent {
namespace test {

// A fake handle for window number n (never dereferenced).
WindowRef fake_window(int n);

// Records what the views ask of the screen. Every window has a client area of
// `client` pixels, less 16 for each scroll bar that is shown (a shown horizontal bar takes
// height, a vertical one width). Destroying a window frees its record at once, as the
// window's WM_DESTROY does.
class FakeViewSystem : public ViewSystem {
 public:
  struct Bar {
    int max = 0;
    int position = 0;
  };

  RecordingCanvas canvas;
  ViewPair client{400, 300};
  std::map<WindowRef, Bar> bars[2];
  std::map<WindowRef, bool> iconic;
  std::vector<std::pair<int, int>> scrolls;  // (dx, dy) of each scroll_window
  std::map<WindowRef, int> invalidations;
  std::map<WindowRef, std::string> titles;
  std::vector<WindowRef> destroyed;
  std::vector<ViewPair> origins;  // every origin set on a canvas
  int open_canvases = 0;
  int click_timer_stops = 0;
  int live_regions = 0;
  int next_region = 1;

  RegionRef make_region();

  Canvas* open_canvas(ViewWindow* view) override;
  void close_canvas(ViewWindow* view, Canvas* canvas) override;
  void set_window_origin(Canvas* canvas, ViewPair origin) override;
  ViewPair client_size(WindowRef window) override;
  bool is_iconic(WindowRef window) override;
  void set_scroll_bar(WindowRef window, ScrollBar bar, int max, int position) override;
  void scroll_window(WindowRef window, int dx, int dy) override;
  void invalidate(WindowRef window) override;
  void update_window(WindowRef window) override;
  void set_title(WindowRef window, const char* title) override;
  void destroy_window(WindowRef window) override;
  RegionRef copy_region(RegionRef region) override;
  void delete_region(RegionRef region) override;
  void stop_click_timer(WindowRef window) override;
  void renew_caret(ViewWindow* view) override;
  int caret_renewals = 0;
};

// Render state, editor buffers, the fake system and the view hooks for one test; every
// record of the ring is freed and the hooks taken out at its end.
class ViewState {
 public:
  ViewState();
  ~ViewState();
  ViewState(const ViewState&) = delete;
  ViewState& operator=(const ViewState&) = delete;

  bool ok() const { return buffers_.ok(); }
  FakeViewSystem system;

  // A window record (ring of one for the first, then inserted before the current one);
  // the first becomes current_view.
  ViewWindow* add_view(int window_number, Construct* segment = nullptr);

 private:
  RenderStateGuard guard_;
  EditorBuffers buffers_;
};

}  // namespace test
}  // namespace zent

namespace zent {
namespace test {
// A segment with a new id, a title statement (none for null) and the body list.
Construct* make_segment(const char* title, Construct* body);
}  // namespace test
}  // namespace zent
