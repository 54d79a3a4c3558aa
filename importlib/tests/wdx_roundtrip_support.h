// Export and import through the real paths for the round-trip tests: the program state an import runs in, the interchange writer into a file, the import driver over the library (the portable entry natively, ZENT-IMP.DLL under Windows), random diagrams of every kind of this edition, and a full description of a tree to compare them by.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/model/construct.h"
#include "core/settings/font_spec.h"
#include "core/tests/document_support.h"
#include "core/tests/profile_support.h"

namespace zent {
namespace test {

// The documents, the segment-body manager and the settings of one test; the temporary files
// in a folder of their own; the import library installed. Everything is put back at the end.
class ImportEnvironment {
 public:
  // False when the environment could not be made (the test then fails).
  bool set_up();
  void tear_down();

  testing_support::TempSettingsDir& dir() { return dir_; }
  // The owner window an import gets (a window of the test program under Windows, whose
  // texts the library reads).
  void* window() const { return window_; }

  // Writes the tree as an interchange file; true when the writer reported success.
  bool export_file(const std::string& path, Construct* tree);
  // Opens the file as a document and imports it; the tree or null.
  Construct* import_file(const std::string& path, std::uint16_t purpose, std::uint16_t flags);

 private:
  DocumentEnvironment documents_;
  testing_support::TempSettingsDir dir_;
  void* window_ = nullptr;
  char* saved_short_info_ = nullptr;
  char* saved_last_modification_ = nullptr;
  bool saved_options_[3] = {};
  FontSpec saved_screen_font_;
  FontSpec saved_printer_font_;
};

// The program's header values that an interchange file carries.
struct HeaderValues {
  std::string short_info;
  bool options[3] = {};  // if layout vertical, level numbers, line numbers
  std::string screen_font;   // the 19-field texts
  std::string printer_font;
  std::uint32_t last_level_id = 0;
};
HeaderValues current_header_values();
void set_header_values(const HeaderValues& values);

// One line for a list and everything below it, bodies loaded: each element's kind, line,
// text (line ends made CR LF, as every read gives them; no text and an empty text alike),
// a placeholder's place, a segment's id and its lists in slot order.
std::string dump(Construct* list);

// A text whose line ends are all CR LF (CR CR LF, a lone CR and a lone LF become CR LF).
std::string normalized_line_ends(const std::string& text);

// Random diagrams: one top segment whose body holds random constructs of every kind this
// edition makes, nested up to `depth`, with multi-line texts (all four line ends), lines
// above 32,767, segment ids above 65,535, long texts and empty bodies.
class DiagramGenerator {
 public:
  explicit DiagramGenerator(unsigned seed) : random_(seed) {}
  Construct* diagram(int depth);
  std::string text(bool multi_line);
  std::uint32_t largest_id() const { return next_id_; }

 private:
  Construct* body_list(int depth, std::uint16_t owner, std::uint16_t role);
  Construct* element(int depth);
  Construct* level(int depth);
  Construct* header_list(std::uint16_t owner, std::uint16_t role, bool may_be_empty);
  std::uint16_t line();
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  std::mt19937 random_;
  std::uint32_t next_id_ = 65530;
};

// A diagram of about `constructs` constructs (for the benchmark and the scaling test).
Construct* sized_diagram(std::size_t constructs);

}  // namespace test
}  // namespace zent
