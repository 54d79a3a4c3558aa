// Fixture projects and the recording host of the project-browser tests.
#include "browser/tests/pv_library_support.h"

#include <cstring>

#include "browser/pv_kit_testing.h"
#include "browser/pv_texts.h"
#include "transfer/langres.h"

namespace zent {
namespace test {

// Builds the project files the browser tests read and plays the user's and the system's part
// towards the library. Records become tab-separated lines, a folder object writes them to disk,
// and the library then opens that file by path. The host answers from what a test has queued or
// set, and keeps what it was asked in public fields that the test compares afterwards. Windows
// must be registered before a search, since instance and language are looked up by window.
std::string project_text(const std::vector<std::vector<std::string>>& records, const std::string& version) {
  std::string text = version + "\r\n";
  for (const std::vector<std::string>& fields : records) {
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "\t" : "") + fields[i];
    text += "\r\n";
  }
  return text;
}

std::vector<std::vector<std::string>> shapes_project() {
  return {
      {"O", "F", "1", "0", "0", "0", "draw_box", "SRC\\BOX.C", "12"},
      {"O", "C", "2", "0", "0", "0", "Shape", "SRC\\SHAPE.H", "3"},
      {"O", "F", "3", "7", "9", "5", "Shape::draw", "SRC\\SHAPE.C", "40"},
      {"O", "F", "4", "0", "0", "0", "main", "MAIN.C", "5"},
      {"O", "F", "10", "0", "0", "0", "paint", "SRC\\GFX.C", "10"},
      {"O", "F", "11", "0", "0", "0", "Window::paint", "SRC\\WIN.C", "20"},
      {"O", "f", "12", "0", "0", "0", "paint", "-", "0"},
      {"O", "F", "20", "0", "0", "0", "init", "SRC\\INIT.C", "2"},
      {"O", "F", "21", "0", "0", "0", "reset", "SRC\\INIT.C", "30"},
      {"O", "D", "22", "0", "0", "0", "counter", "-", "0"},
      {"R", "1", "4", "MAIN.C", "7", "1"},
      {"R", "1", "4", "MAIN.C", "9", "1"},
      {"R", "1", "20", "SRC\\INIT.C", "0", "1"},
      {"R", "1", "21", "SRC\\INIT.C", "33", "0x40"},
      {"R", "1", "3", "SRC\\SHAPE.C", "44", "0x41"},
      {"R", "11", "4", "MAIN.C", "15", "1"},
      {"R", "10", "20", "SRC\\INIT.C", "4", "1"},
  };
}

std::string ProjectFolder::write(const std::string& name, const std::string& text) {
  std::string full = dir_.path(name);
  dir_.write(full, text);
  return full;
}

// Takes the separator from the folder's own path, so that expected paths compare equal as text:
// "SRC\\BOX.C" becomes "SRC/BOX.C" below a folder written with slashes.
std::string ProjectFolder::source(const std::string& relative) const {
  const std::string& dir = dir_.dir();
  const char separator = dir.find('\\') != std::string::npos ? '\\' : '/';
  std::string out = dir;
  if (out.back() != separator) out += separator;
  for (char c : relative) out += c == '\\' ? separator : c;
  return out;
}

void RecordingHost::add_window(void* window, void* instance, std::uint16_t code) {
  instances_[window] = instance;
  codes_[window] = code;
}

void* RecordingHost::instance_of(void* window) {
  auto it = instances_.find(window);
  return it == instances_.end() ? nullptr : it->second;
}

namespace {
// The library's string table as the system would read it.
int load_library_string(void*, unsigned id, char* buffer, int size) {
  buffer[0] = '\0';
  const char* text = pv_text_resource(id);
  if (!text) return 0;
  std::size_t length = std::strlen(text);
  // One byte stays reserved for the terminator: "Subroutine" in a buffer of 5 is copied as "Subr",
  // and 4 is returned.
  if (length > std::size_t(size - 1)) length = std::size_t(size - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return int(length);
}
}  // namespace

int RecordingHost::load_string(void* language_window, unsigned id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // The version text is read straight from the table, whatever the window's language. For other
  // texts an unregistered window counts as language code 0.
  if (id == kPvVersionTextId) return load_library_string(nullptr, id, buffer, size);
  auto it = codes_.find(language_window);
  return load_localized_string_with(load_library_string, nullptr, id, it == codes_.end() ? 0 : it->second, buffer,
                                    size);
}

void* RecordingHost::begin_wait() {
  ++waits_open;
  return handle(0x77);
}

void RecordingHost::end_wait(void* previous) {
  // Only the value begin_wait gave out closes a wait; with another one waits_open stays above 0,
  // which the fixture's TearDown reports.
  if (previous == handle(0x77)) --waits_open;
}

bool RecordingHost::ask_project_file(const BrowseRequest&, const char* start_directory, char* file_name,
                                     std::size_t limit) {
  // Recorded before the answers are looked at, so a cancelled showing counts too, and before
  // file_name is overwritten with the answer.
  project_dialogs.push_back({start_directory, file_name, limit});
  if (project_answers.empty()) return false;
  std::string answer = project_answers.front();
  project_answers.pop_front();
  std::strncpy(file_name, answer.c_str(), kPvPathMax - 1);
  file_name[kPvPathMax - 1] = '\0';
  return true;
}

void RecordingHost::show_warning(const BrowseRequest&, const char* text, const char* caption,
                                 std::uint16_t help_id) {
  warnings.push_back({text, caption, help_id});
}

int RecordingHost::choose_definition(ListElem& node) {
  ++choices_shown;
  project_open_during_choice = project_open_during_choice || pv_kit_is_open();
  // Must run before the rows are read: if a nested request damaged the list, choice_rows would
  // show it.
  if (during_choice) during_choice();
  choice_rows.clear();
  ResultElem* chosen = nullptr;
  int index = 0;
  for (ResultElem* row = node.first; row; row = row->next, ++index) {
    choice_rows.push_back({row->kind, row->path ? row->path : "", row->line});
    if (index == choice) chosen = row;
  }
  // A choice of -1, or one beyond the last row, matches no index, so current becomes null and 0 is
  // returned as for Cancel.
  node.current = chosen;
  return chosen ? 1 : 0;
}

void RecordingHost::consistency_check(const char* condition, int line) { checks.push_back({condition, line}); }

}  // namespace test
}  // namespace zent
