// The recording test host of the import tests.
#include "importlib/tests/import_support.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace zent {
namespace test {
namespace {

ImportRun* g_run = nullptr;
const ImportOptions* g_options = nullptr;
std::size_t g_callbacks = 0;

int next_result() {
  const std::size_t index = g_callbacks++;
  return g_options && g_options->on_callback ? g_options->on_callback(index) : 0;
}

int on_element(void*, std::uint16_t number, std::uint16_t type, std::uint16_t, std::uint16_t wdx_line,
               const char* text, std::uint32_t, const void*, std::uint32_t, const void*, std::uint16_t p1,
               std::uint16_t p2) {
  Event e(Event::ELEMENT);
  e.number = number;
  e.type = type;
  e.p1 = p1;
  e.p2 = p2;
  e.wdx_line = wdx_line;
  e.has_text = text != nullptr;
  if (text) e.text = text;
  g_run->events.push_back(e);
  return next_result();
}

int on_level_start(void*, std::uint16_t level_line, std::uint16_t offset, std::uint16_t text_number,
                   const char* title, std::uint32_t* position, std::uint32_t level_id, std::uint32_t,
                   const char* entry_name) {
  Event e(Event::LEVEL_START);
  e.number = level_line;
  e.p1 = offset;
  e.p2 = text_number;
  e.has_text = title != nullptr;
  if (title) e.text = title;
  e.id = level_id;
  if (entry_name) e.entry_name = entry_name;
  *position = static_cast<std::uint32_t>(g_run->events.size());
  g_run->events.push_back(e);
  return next_result();
}

int on_level_end(void*, std::uint32_t position, std::uint32_t, std::uint32_t, std::uint16_t line) {
  Event e(Event::LEVEL_END);
  e.id = position;
  e.number = line;
  g_run->events.push_back(e);
  return next_result();
}

int on_tree_start(void*, std::uint16_t kind, std::uint16_t role) {
  Event e(Event::TREE_START);
  e.type = kind;
  e.p1 = role;
  g_run->events.push_back(e);
  return next_result();
}

int on_tree_end(void*) {
  g_run->events.push_back(Event(Event::TREE_END));
  return next_result();
}

int on_error(std::uint16_t line, const char* text, std::uint16_t continues) {
  Event e(Event::MESSAGE);
  e.number = line;
  e.type = continues;
  e.has_text = text != nullptr;
  if (text) e.text = text;
  g_run->events.push_back(e);
  return 0;
}

}  // namespace

std::vector<std::string> ImportRun::messages() const {
  std::vector<std::string> out;
  for (const Event& e : events)
    if (e.kind == Event::MESSAGE) out.push_back(e.text);
  return out;
}

std::vector<Event> ImportRun::elements() const {
  std::vector<Event> out;
  for (const Event& e : events)
    if (e.kind == Event::ELEMENT) out.push_back(e);
  return out;
}

ImportRun run_import(const std::string& file, const ImportOptions& options) {
  ImportRun run;
  ImportRun* outer_run = g_run;
  const ImportOptions* outer_options = g_options;
  const std::size_t outer_callbacks = g_callbacks;
  g_run = &run;
  g_options = &options;
  g_callbacks = 0;
  run.source.data = file.data();
  run.source.size = file.size();
  ParserInterface record;
  record.version = options.version;
  std::strncpy(record.edition, options.edition, 3);
  record.host_window = options.no_host ? nullptr : const_cast<MemoryHostModule*>(&options.module);
  record.file_handle = &run.source;
  record.write_element = on_element;
  record.write_level_start = on_level_start;
  record.write_level_end = on_level_end;
  record.write_tree_start = on_tree_start;
  record.write_tree_end = on_tree_end;
  record.parse_error = on_error;
  record.error_count = &run.errors;
  record.warning_count = &run.warnings;
  record.oem_flag = options.oem_flag;
  run.result = zent_parse_with(&record, options.host ? *options.host : memory_import_host());
  g_run = outer_run;
  g_options = outer_options;
  g_callbacks = outer_callbacks;
  return run;
}

std::string wdx_file(const std::string& body, const char* edition) {
  std::string out = "Zentavir=";
  out += edition;
  out += " V6.0 27.12.2026 10:00\r\nShortInfo;\r\nEndShortInfo;\r\nOptions;\r\nEndOptions;\r\n";
  return out + body;
}

std::vector<std::string> describe(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events) {
    std::ostringstream line;
    switch (e.kind) {
      case Event::ELEMENT:
        line << "E " << e.type << " #" << e.number;
        if (e.has_text) line << " '" << e.text << "'";
        line << " " << e.p1 << " " << e.p2;
        break;
      case Event::LEVEL_START:
        line << "L+ " << e.id << ":" << e.number;
        if (e.has_text) line << " '" << e.text << "'";
        break;
      case Event::LEVEL_END:
        line << "L-";
        break;
      case Event::TREE_START:
        line << "T+ " << e.type << " " << e.p1;
        break;
      case Event::TREE_END:
        line << "T-";
        break;
      case Event::MESSAGE:
        line << "M " << e.text << (e.type ? "" : " [stop]");
        break;
    }
    out.push_back(line.str());
  }
  return out;
}

std::string read_test_file(const std::string& name) {
  std::ifstream in(std::string(ZENT_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace test
}  // namespace zent
