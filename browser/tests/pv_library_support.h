// Fixtures of the project-browser tests: fixture projects in a private folder, and a recording host that answers the library's dialogs as a user would.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "browser/pv_library.h"
#include "core/tests/profile_support.h"

namespace zent {
namespace test {

// Lines of a project file: the version line first, then each record with its fields
// joined by TABs ({"O", "F", "1", ...}).
std::string project_text(const std::vector<std::vector<std::string>>& records,
                         const std::string& version = "V2.50");

// The fixture project of most tests (identities in brackets):
//   draw_box [1] F SRC\BOX.C:12, Shape [2] C, Shape::draw [3] F SRC\SHAPE.C:40 (words 7 9 5),
//   main [4] F MAIN.C:5; three definitions of "paint": paint [10] F SRC\GFX.C:10,
//   Window::paint [11] F SRC\WIN.C:20, paint [12] f without source; init [20], reset [21],
//   counter [22] D without source or references.
//   References to draw_box: from main at MAIN.C:7 and again at MAIN.C:9, from init at line 0,
//   from reset with class 0x40 only, from Shape::draw at SRC\SHAPE.C:44 (class 0x41).
//   References to Window::paint: main at MAIN.C:15; to paint [10]: init at SRC\INIT.C:4.
std::vector<std::vector<std::string>> shapes_project();

// A private folder holding project files; paths are written as the system writes them.
class ProjectFolder {
 public:
  std::string write(const std::string& name, const std::string& text);
  // Where a source name relative to the folder lies ("SRC\\BOX.C" with the folder's separators).
  std::string source(const std::string& relative) const;
  std::string path(const std::string& name) const { return dir_.path(name); }

 private:
  testing_support::TempSettingsDir dir_;
};

// The library's host, as a user and the system would answer it.
class RecordingHost : public PvLibraryHost {
 public:
  // Windows: window number -> instance number and language code (44 or 49).
  void add_window(void* window, void* instance, std::uint16_t code = 44);

  void* instance_of(void* window) override;
  int load_string(void* language_window, unsigned id, char* buffer, int size) override;
  void* begin_wait() override;
  void end_wait(void* previous) override;
  bool ask_project_file(const BrowseRequest& request, const char* start_directory, char* file_name,
                        std::size_t limit) override;
  void show_warning(const BrowseRequest& request, const char* text, const char* caption,
                    std::uint16_t help_id) override;
  int choose_definition(ListElem& node) override;
  void consistency_check(const char* condition, int line) override;

  // What the open dialog answers, one path per showing; when none is left it is cancelled.
  std::deque<std::string> project_answers;
  struct ProjectDialog {
    std::string start_directory, file_name;
    std::size_t limit;
  };
  std::vector<ProjectDialog> project_dialogs;

  struct Warning {
    std::string text, caption;
    std::uint16_t help_id;
  };
  std::vector<Warning> warnings;

  // The row (from 0) the choice dialog picks; -1 cancels.
  int choice = -1;
  // The rows the choice dialog listed, as kind letter, path and line, and whether the project
  // was open meanwhile.
  struct ListedRow {
    std::uint16_t kind;
    std::string path;
    std::uint32_t line;
  };
  std::vector<ListedRow> choice_rows;
  int choices_shown = 0;
  bool project_open_during_choice = false;
  // Runs while the choice dialog is shown, before it reads the rows: what another command
  // would do while the dialog serves messages.
  std::function<void()> during_choice;

  struct Check {
    std::string condition;
    int line;
  };
  std::vector<Check> checks;
  int waits_open = 0;

 private:
  std::map<void*, void*> instances_;
  std::map<void*, std::uint16_t> codes_;
};

// Window handles of the tests: numbers, never dereferenced.
inline void* handle(std::uintptr_t n) { return reinterpret_cast<void*>(n); }

}  // namespace test
}  // namespace zent
