// The recording test host of the import tests.
#include "importlib/tests/import_support.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace zent {
namespace test {
namespace {

// Records what a parse reports, so that tests can compare it. run_import fills the parser's record
// and sets up a Recording, which points these globals at the current run and installs the
// callbacks; each callback appends an Event to the run, and describe turns the events into lines
// of text. The callbacks use g_run without a check, so they may be called only while a Recording
// exists. Nested runs work because each Recording restores the globals it found.
ImportRun* g_run = nullptr;
const ImportOptions* g_options = nullptr;
std::size_t g_callbacks = 0;

// Gives the test's hook the index of this callback, counted from 0, and returns its answer to the
// parser; without a hook, 0 lets the parse go on. The count moves on before the hook runs, so a
// nested run inside it saves and restores the right number.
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
  // Keeps a null text apart from an empty one, which `text` alone could not show. The characters
  // are copied, so the event does not depend on the parser's buffer.
  e.has_text = text != nullptr;
  if (text) e.text = text;
  g_run->events.push_back(e);
  return next_result();
}

// Hands the parser a position for this level, namely the index its event is about to get in
// `events`. It is taken before the push: with four events recorded, the position is 4 and the new
// event is events[4].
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
  // For an end event, `id` is the position given out by on_level_start and not the level's id, so
  // it leads straight to the matching start event.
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

// Does not go through next_result, so messages neither use up a callback index nor let the hook
// stop the parse. `type` holds `continues`, and describe marks a 0 there with [stop].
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

// Messages in the order they were reported; one that came with a null text gives an empty string.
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

// The globals are saved in the initializer list, before the body overwrites them. The record gets
// pointers to the run's counters, so the run must stay in place for as long as the record is used.
Recording::Recording(ImportRun& run, ParserInterface& record, const ImportOptions* options)
    : outer_run_(g_run), outer_options_(g_options), outer_callbacks_(g_callbacks) {
  g_run = &run;
  g_options = options;
  g_callbacks = 0;
  record.write_element = on_element;
  record.write_level_start = on_level_start;
  record.write_level_end = on_level_end;
  record.write_tree_start = on_tree_start;
  record.write_tree_end = on_tree_end;
  record.parse_error = on_error;
  record.error_count = &run.errors;
  record.warning_count = &run.warnings;
}

// Restores the outer run, options and count. Recordings must therefore end in the reverse order of
// their creation, as local objects do.
Recording::~Recording() {
  g_run = static_cast<ImportRun*>(outer_run_);
  g_options = static_cast<const ImportOptions*>(outer_options_);
  g_callbacks = outer_callbacks_;
}

ImportRun run_import(const std::string& file, const ImportOptions& options) {
  ImportRun run;
  // Only the pointer is kept, so the source's data in the returned run is valid no longer than the
  // caller's string. Its counters, such as `pos`, can be read at any time.
  run.source.data = file.data();
  run.source.size = file.size();
  ParserInterface record;
  record.version = options.version;
  // Writes exactly three bytes: "JAV" fills them without a terminator, and a shorter name is
  // padded with zeros.
  std::strncpy(record.edition, options.edition, 3);
  // With `no_host` the memory host sees a null instance: it then gives empty program texts and
  // looks up messages with language code 0. The const_cast only suits the field's type, as that
  // host just reads the module.
  record.host_window = options.no_host ? nullptr : const_cast<MemoryHostModule*>(&options.module);
  record.file_handle = &run.source;
  record.oem_flag = options.oem_flag;
  // Has to exist before the parse starts, because it installs the callbacks in the record.
  Recording recording(run, record, &options);
  run.result = zent_parse_with(&record, options.host ? *options.host : memory_import_host());
  return run;
}

std::string wdx_file(const std::string& body, const char* edition) {
  std::string out = "Zentavir=";
  out += edition;
  out += " V6.0 27.12.2026 10:00\r\nShortInfo;\r\nEndShortInfo;\r\nOptions;\r\nEndOptions;\r\n";
  return out + body;
}

// One line per event, so that a failed comparison is readable: an element of type 15 and number 2
// with text a gives "E 15 #2 'a' 0 0". Not every field is shown; an element's `wdx_line` and a
// level's `p1`, `p2` and `entry_name` are left out, so a test that cares about them has to look at
// the events themselves.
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

// Multi-line texts and header texts, nested segments (one in an if's condition), source lines
// above 32,767 (written signed) and segment ids above 65,535.
const std::vector<std::string> kAllKindsOrder = {
    "E 1000 #0 'Every construct of the Java edition\r\nin one file' 0 0",
    "E 1001 #0 1 0",
    "E 1002 #0 1 0",
    "E 1003 #0 0 0",
    "E 1004 #0 '-13,0,0,0,400,0,0,0,0,1,2,1,49,Courier New,0,0,0,0,0' 0 0",
    "E 1005 #0 '-10,0,0,0,400,0,0,0,0,3,2,1,49,Courier New,0,0,0,0,0' 0 0",
    "E 1006 #0 '70001' 0 0",
    "T+ 14 4", "L+ 1:1 'class Sample'", "T+ 14 4",
    "E 65 #2 0 0", "T+ 65 9", "E 15 #2 'public class Sample\r\n    extends Base' 0 0", "T-",
    "T+ 65 4", "E 66 #3 0 0", "E 15 #4 'int count;' 0 0", "E 67 #5 0 0",
    "E 48 #6 0 0", "T+ 48 9", "E 15 #6 'void run(int n)' 0 0", "T-",
    "T+ 48 4", "E 15 #7 'count = 0;\r\ntotal = 0;' 0 0",
    "E 3 #8 'n > 0\r\n&& count < 10' 0 0", "T+ 3 8", "E 1 #0 3 8", "T-",
    "T+ 3 2", "E 4 #9 'count < n' 0 0", "T+ 4 8", "E 1 #0 4 8", "T-",
    "T+ 4 4", "E 15 #10 'count++;' 0 0", "E 23 #11 0 0", "T-", "T-",
    "T+ 3 3", "E 1 #0 3 3", "T-",
    "E 18 #12 0 0", "T+ 18 9", "E 15 #12 'int i = 0; i < n; i++' 0 0", "T-",
    "T+ 18 4", "E 22 #13 0 0", "T-",
    "E 19 #14 0 0", "T+ 19 4", "E 15 #15 'n--;' 0 0", "T-", "T+ 19 8", "E 15 #16 'n > 0' 0 0", "T-",
    "E 29 #17 0 0", "T+ 29 9", "E 15 #17 'n' 0 0", "T-",
    "T+ 29 5", "E 30 #18 0 0", "T+ 30 9", "E 15 #18 '1' 0 0", "T-",
    "T+ 30 7", "E 15 #19 'count = 1;' 0 0", "E 22 #20 0 0", "T-",
    "E 31 #21 0 0", "T+ 31 7", "E 32 #22 0 0", "T+ 32 9", "E 15 #22 'count' 0 0", "T-", "T-", "T-",
    "E 13 #23 'cleanup' 0 0", "T+ 13 9", "E 15 #23 '// release' 0 0", "T-",
    "T+ 13 4", "L+ 70000:24 'Release everything'", "T+ 14 4", "E 15 #25 'close();' 0 0", "T-", "L-", "T-",
    "E 3 #40000 'ready()' 0 0", "T+ 3 8",
    "L+ 70001:40001 'Check ready'", "T+ 14 4", "E 32 #40002 0 0", "T+ 32 9", "E 1 #0 32 9", "T-", "T-", "L-",
    "T-",
    "T+ 3 2", "E 1 #0 3 2", "T-", "T+ 3 3", "E 15 #40003 'wait();' 0 0", "T-",
    "T-",
    "E 68 #30 0 0", "T-",
    "T+ 65 18", "E 1 #0 65 18", "T-",
    "T-", "L-", "T-",
};

const std::vector<std::string>& all_kinds_order() { return kAllKindsOrder; }

// Binary mode keeps the CR LF pairs as they are in the file. A file that cannot be opened gives an
// empty string and no error.
std::string read_test_file(const std::string& name) {
  std::ifstream in(std::string(ZENT_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace test
}  // namespace zent
