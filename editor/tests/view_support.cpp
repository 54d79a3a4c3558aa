// The recording ViewSystem and the per-test state of the view tests.
#include "editor/tests/view_support.h"

#include <cstdint>

#include "editor/view_host.h"

namespace zent {
namespace test {

// Stands in for the screen in the view tests: what the views ask of ViewSystem leaves its trace in
// counters, lists and maps that a test reads afterwards. ViewState puts the fake system in place
// before the view hooks, and its destructor empties the view ring while both are still installed.
// Destroying a window feeds back into that ring through view_window_destroyed. make_segment builds
// diagram pieces for the views to show.
WindowRef fake_window(int n) { return reinterpret_cast<WindowRef>(static_cast<std::uintptr_t>(0x1000 + n)); }

// Handles count up from 1 and are not reused after a delete, so none is null and two copies never
// compare equal.
RegionRef FakeViewSystem::make_region() {
  ++live_regions;
  return reinterpret_cast<RegionRef>(static_cast<std::uintptr_t>(next_region++));
}

Canvas* FakeViewSystem::open_canvas(ViewWindow*) {
  ++open_canvases;
  return &canvas;
}
void FakeViewSystem::close_canvas(ViewWindow*, Canvas*) { --open_canvases; }
void FakeViewSystem::set_window_origin(Canvas*, ViewPair origin) { origins.push_back(origin); }

ViewPair FakeViewSystem::client_size(WindowRef window) {
  ViewPair s = client;
  // A bar takes room from the other axis: with the default 400 x 300 and only a horizontal max
  // above 0, the result is 400 x 284. Looking up an unknown window adds a Bar with max 0, which
  // counts as hidden.
  if (bars[SCROLL_HORIZONTAL][window].max > 0) s.y = static_cast<std::int16_t>(s.y - 16);
  if (bars[SCROLL_VERTICAL][window].max > 0) s.x = static_cast<std::int16_t>(s.x - 16);
  return s;
}

bool FakeViewSystem::is_iconic(WindowRef window) { return iconic[window]; }

void FakeViewSystem::set_scroll_bar(WindowRef window, ScrollBar bar, int max, int position) {
  bars[bar][window] = Bar{max, position};
}

void FakeViewSystem::scroll_window(WindowRef, int dx, int dy) { scrolls.emplace_back(dx, dy); }
void FakeViewSystem::invalidate(WindowRef window) { ++invalidations[window]; }
void FakeViewSystem::update_window(WindowRef) {}
void FakeViewSystem::set_title(WindowRef window, const char* title) { titles[window] = title; }

void FakeViewSystem::destroy_window(WindowRef window) {
  destroyed.push_back(window);
  // The handle is recorded even when no view record has it.
  if (ViewWindow* v = find_view(view_ring(), nullptr, window, nullptr)) view_window_destroyed(v);
}

RegionRef FakeViewSystem::copy_region(RegionRef region) { return region ? make_region() : nullptr; }
void FakeViewSystem::delete_region(RegionRef region) {
  if (region) --live_regions;
}
void FakeViewSystem::stop_click_timer(WindowRef) { ++click_timer_stops; }
void FakeViewSystem::renew_caret(ViewWindow*) { ++caret_renewals; }

ViewState::ViewState() {
  set_view_system(&system);
  install_view_hooks();
}

ViewState::~ViewState() {
  while (view_ring()) free_view(view_ring());
  // The loop above has freed the records, so an old pointer kept here would dangle into the next
  // test.
  current_view = nullptr;
  set_diagram_root(nullptr);
  remove_view_hooks();
  set_view_host(ViewHost{});
  set_view_system(nullptr);
}

ViewWindow* ViewState::add_view(int window_number, Construct* segment) {
  ViewWindow* v = view_ring() ? insert_new_view(fake_window(window_number), view_ring(), nullptr)
                              : new_view(fake_window(window_number), nullptr);
  if (!current_view) current_view = v;
  if (v && segment) set_view_segment(v, segment, 0);
  return v;
}

}  // namespace test
}  // namespace zent

#include "core/model/factory.h"

namespace zent {
namespace test {

Construct* make_segment(const char* title, Construct* body) {
  Construct* s = wrap_in_segment(body, false);
  if (s && title) set_child(new_statement(title), s, ROLE_HEADER);
  set_back_links(s, nullptr);
  return s;
}

}  // namespace test
}  // namespace zent
