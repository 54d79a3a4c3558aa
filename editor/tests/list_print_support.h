// A printer surface for the list printer's tests: every character is `char_width` units
// wide, the page's size and unprintable border are set by the test, and every text drawn
// and rule made is recorded with the page it went on.
#pragma once

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/list_print.h"
#include "editor/tests/recording_print_calls.h"

namespace zent {
namespace test {

// A new folder with a blank in its name under the system's temporary folder.
inline std::filesystem::path fresh_folder(const char* prefix) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (std::string(prefix) + " " + std::to_string(stamp));
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return folder;
}

class FixedWidthSurface : public ListPrintSurface {
 public:
  struct Drawn {
    int page;  // pages ended before it + 1
    int x, y, right;
    std::string text;
    bool clipped;
    int font;
  };
  struct Rule {
    int page, left, right, y, thickness;
  };

  explicit FixedWidthSurface(testing_support::RecordingPrintCalls* calls) : calls_(calls) {
    // A4-like: 10 units a millimetre, so a tenth of a millimetre is one unit.
    page.horzres = 2000;
    page.vertres = 2800;
    page.horzsize_mm = 200;
    page.vertsize_mm = 280;
    page.physical_width = 2100;
    page.physical_height = 2970;
    page.offset_x = 50;
    page.offset_y = 85;
  }

  ListPageGeometry page;
  int char_width = 10;
  int bold_extra = 0;  // bold fonts this much wider a character
  ListFontMetrics metrics{40, 8, 10};
  bool oem = false;
  bool fonts_made = false;
  bool fonts_deleted = false;
  int selected = kListFontNormal;
  std::vector<Drawn> drawn;
  std::vector<Rule> rules;
  std::vector<std::string> statuses;
  std::uint32_t clock = 826207509;  // 7 March 1996 02:45:09 UTC
  int out_of_memory_reports = 0;

  ListPageGeometry geometry() override { return page; }
  void create_fonts() override {
    fonts_made = true;
    fonts_deleted = false;
  }
  void delete_fonts() override { fonts_deleted = true; }
  bool has_font(int index) override { return fonts_made && index >= 0 && index <= kListFontBold; }
  void select_font(int index) override { selected = index; }
  ListFontMetrics font_metrics() override { return metrics; }
  bool oem_font() override { return oem; }
  int text_width(const char*, std::size_t n) override {
    return static_cast<int>(n) * (char_width + (selected == kListFontNormal ? 0 : bold_extra));
  }
  void text_out(int x, int y, int right, int, const char* text, std::size_t n,
                bool clipped) override {
    drawn.push_back({calls_->pages_ended + 1, x, y, right, std::string(text, n), clipped, selected});
  }
  void rule(int left, int right, int y, int thickness) override {
    rules.push_back({calls_->pages_ended + 1, left, right, y, thickness});
  }
  void reset_dc(int font_index) override { selected = font_index; }
  void show_status(const char* text) override { statuses.push_back(text); }
  std::uint32_t now() override { return clock; }
  void report_out_of_memory(WindowRef) override { ++out_of_memory_reports; }

  // The texts drawn on a page, in order.
  std::vector<Drawn> on_page(int n) const {
    std::vector<Drawn> found;
    for (const Drawn& d : drawn)
      if (d.page == n) found.push_back(d);
    return found;
  }

 private:
  testing_support::RecordingPrintCalls* calls_;
};

}  // namespace test
}  // namespace zent
