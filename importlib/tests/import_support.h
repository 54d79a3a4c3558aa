// Test host of the import: runs a parse over a text through the memory host and records every callback in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/formats/parser_interface.h"
#include "importlib/import_host.h"
#include "importlib/memory_import_host.h"

namespace zent {
namespace test {

struct Event {
  enum Kind { ELEMENT, LEVEL_START, LEVEL_END, TREE_START, TREE_END, MESSAGE } kind;
  explicit Event(Kind k) : kind(k) {}
  std::uint16_t number = 0;  // element number / level line / message line
  std::uint16_t type = 0;    // element type / owner kind of a list / continue flag of a message
  std::uint16_t p1 = 0, p2 = 0;  // element parameters / role of a list / offset and text number of a level
  std::uint16_t wdx_line = 0;
  bool has_text = false;
  std::string text;          // element text / level title / message line
  std::uint32_t id = 0;      // level id
  std::string entry_name;
};

struct ImportOptions {
  const char* edition = "JAV";
  std::uint16_t version = kParserInterfaceVersion;
  std::uint16_t oem_flag = 0;
  MemoryHostModule module;
  bool no_host = false;            // no host window at all
  const ImportHost* host = nullptr;  // another host than the memory host
  // Called on every construction callback with its index; a nonzero result stops the parse.
  std::function<int(std::size_t)> on_callback;
};

struct ImportRun {
  std::uint16_t result = 0xFFFF;
  std::uint16_t errors = 0, warnings = 0;
  std::vector<Event> events;
  std::vector<std::string> messages() const;  // the message lines in order
  std::vector<Event> elements() const;        // the element events in order
  MemorySource source;
};

ImportRun run_import(const std::string& file, const ImportOptions& options = {});

// Points the record's callbacks and counters at `run` for as long as it lives (nested
// recordings restore the outer one).
class Recording {
 public:
  Recording(ImportRun& run, ParserInterface& record, const ImportOptions* options = nullptr);
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

 private:
  void* outer_run_;
  const void* outer_options_;
  std::size_t outer_callbacks_;
};

// The callbacks that the file tests/data/all_kinds.wdx gives, one line each (describe()).
const std::vector<std::string>& all_kinds_order();

// The header, short info and options of a file of the given edition, then `body`.
std::string wdx_file(const std::string& body, const char* edition = "JAV");

// The events as one line each ("E 15 #12 'a = 1;' 0 0", "L+ ...", "T+ 3 8", "T-", "L-", "M ..."),
// for readable comparisons.
std::vector<std::string> describe(const std::vector<Event>& events);

std::string read_test_file(const std::string& name);

}  // namespace test
}  // namespace zent
