// The library's entry: version check, busy guard, the host's edition bit, the keyword table and the result of one parse.
#include <cstring>

#include "importlib/import_session.h"
#include "importlib/import_texts.h"

namespace zent {
namespace imp {
namespace {

// Runs one parse from start to finish around a single session that successive calls share. A call
// passes the busy guard and the version check, finds the host's edition bit, loads the grammar and
// hands the session to the parser; the counters and flags left in it then decide the result code.
// The order matters: the edition bit must be known before the grammar is loaded, because it is
// masked into the table there. The table lives in the keyword pool, which is released before the
// call returns.
Session g_session;
bool g_busy = false;

struct EditionRow {
  unsigned text_id;
  std::uint16_t bit;
};
// The host's edition code against its own texts, in this order.
const EditionRow kEditionRows[] = {
    {10000, EDITION_C},   {10002, EDITION_COL}, {10009, EDITION_ASM}, {10001, EDITION_COB},
    {10003, EDITION_LUM}, {10004, EDITION_VR},  {10005, EDITION_VRX}, {10006, EDITION_RIX},
    {10007, EDITION_DS},  {10008, EDITION_CPP}, {10011, EDITION_JAV},
};

// Compares the host's own edition texts with the code in the record. An unknown code gives 0,
// which leaves every mask in the table at 0, so the parser refuses the constructs as not
// importable.
std::uint16_t edition_bit_of(Session& s) {
  for (const EditionRow& row : kEditionRows) {
    char text[8];
    if (s.host->load_host_string(s.instance, row.text_id, text, sizeof text) > 0 &&
        std::strcmp(text, s.host_code) == 0)
      return row.bit;
  }
  return 0;
}

// The most severe condition wins: a parse that ran out of memory after two errors still reports
// the lack of memory.
std::uint16_t result_of(const Session& s) {
  if (s.state & STATE_NO_MEMORY) return PARSE_NO_MEMORY;
  if (s.nesting_overflow) return PARSE_STACK_OVERFLOW;
  if (s.errors) return PARSE_ERRORS;
  if (s.warnings) return PARSE_WARNINGS;
  return PARSE_OK;
}

}  // namespace

void reset_session(Session& s, ParserInterface* record, const ImportHost& host) {
  s.record = record;
  s.host = &host;
  s.instance = nullptr;
  s.edition_bit = 0;
  s.vr_function = 0;
  s.state = 0;
  s.nesting_overflow = false;
  s.mute = 0;
  s.errors = 0;
  s.warnings = 0;
  std::memcpy(s.host_code, record->edition, 3);
  s.host_code[3] = '\0';
  s.cpp_code[0] = s.cpp_display[0] = '\0';
  s.file_version[0] = '\0';
  s.table = nullptr;
  s.pattern_count = 0;
  // Dropped without a release, so the previous call must have freed its pool, as
  // free_grammar_table does.
  s.pool = nullptr;
  s.pool_used = 0;
  s.pool_failed = false;
  s.pos = s.end = 0;
  s.eof = false;
  s.half = 0;
  s.pending = -1;
  s.line = s.scan_line = s.message_line = 1;
  s.lookahead = kNoLookahead;
  s.entry[0] = '\0';
  s.entry_len = 0;
}

GrammarLoad load_grammar_table(Session& s) {
  std::size_t size = 0;
  const unsigned char* bytes = s.host->grammar_resource(&size);
  if (!bytes) return GrammarLoad::MISSING;
  auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
  KeywordEntry* table = static_cast<KeywordEntry*>(keyword_pool_alloc(s, sizeof(KeywordEntry) * kKeywordCount));
  if (!table) {
    s.state |= STATE_NO_MEMORY;
    return GrammarLoad::NO_MEMORY;
  }
  // Indices without a record keep mask 0 and so count as not importable.
  for (std::uint16_t i = 0; i < kKeywordCount; ++i) table[i] = KeywordEntry{nullptr, 0, 0, kNoNextKeyword};
  bool ended = false;
  for (std::size_t at = 0; at + 8 <= size; at += 8) {
    const std::uint16_t index = word(at);
    if (index == kNoLookahead) {
      ended = true;
      break;
    }
    if (index >= kKeywordCount) return GrammarLoad::MISSING;
    // Nonzero only when this host's edition may import the keyword: mask 0x0003 gives 0x0002 for a
    // host with EDITION_COB and 0 for one with EDITION_COL.
    table[index].mask = word(at + 2) & s.edition_bit;
    table[index].entry_empty = word(at + 4);
    table[index].next = word(at + 6);
  }
  // Without the end word the resource is taken as cut short, even if its records were readable.
  if (!ended) return GrammarLoad::MISSING;
  for (std::uint16_t i = 0; i < kKeywordCount; ++i) {
    char text[32];
    const int n = s.host->load_host_string(s.instance, kKeywordTextBase + i, text, sizeof text);
    if (n <= 0) continue;
    char* copy = static_cast<char*>(keyword_pool_alloc(s, n + 1));
    if (!copy) {
      s.state |= STATE_NO_MEMORY;
      return GrammarLoad::NO_MEMORY;
    }
    std::memcpy(copy, text, static_cast<std::size_t>(n) + 1);
    table[i].text = copy;
  }
  // The first keyword of a text wins, as the texts are searched in index order.
  for (std::uint16_t& slot : s.keyword_slots) slot = kNoLookahead;
  for (std::uint16_t i = 0; i < kKeywordCount; ++i) {
    if (!table[i].text) continue;
    std::size_t at = keyword_slot(table[i].text);
    // Linear probing: a free slot takes the index, while an equal text stops the search and the
    // later keyword is left out.
    while (s.keyword_slots[at] != kNoLookahead && std::strcmp(table[s.keyword_slots[at]].text, table[i].text) != 0)
      at = (at + 1) % Session::kKeywordSlots;
    if (s.keyword_slots[at] == kNoLookahead) s.keyword_slots[at] = i;
  }
  s.table = table;
  return GrammarLoad::OK;
}

// FNV-1a over the bytes of the word, reduced to the slot count; a lookup has to probe from the
// same slot as the filling above.
std::size_t keyword_slot(const char* word) {
  std::uint32_t h = 2166136261u;
  for (const char* p = word; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return h % Session::kKeywordSlots;
}

void free_grammar_table(Session& s) {
  s.table = nullptr;
  keyword_pool_alloc(s, -1);
}

}  // namespace imp

std::uint16_t zent_parse_with(ParserInterface* record, const ImportHost& host) {
  using namespace imp;
  // A call from inside a callback must leave the running call's record alone.
  if (g_busy) return PARSE_BUSY;
  if (!record) return PARSE_ERRORS;
  g_busy = true;
  Session& s = g_session;
  reset_session(s, record, host);
  if (record->error_count) *record->error_count = 0;
  if (record->warning_count) *record->warning_count = 0;
  // Set before the version check, since its message is loaded in the host's language.
  s.instance = host.host_instance(record->host_window);

  if (record->version < kParserInterfaceMinVersion || record->version > kParserInterfaceVersion) {
    report_error(s, 0, IDS_IMP_BAD_VERSION, false);
  } else {
    s.edition_bit = edition_bit_of(s);
    s.vr_function = (s.edition_bit & (EDITION_VR | EDITION_VRX)) && record->version >= 5 ? 1 : 0;
    host.load_host_string(s.instance, 10008, s.cpp_code, sizeof s.cpp_code);
    host.load_host_string(s.instance, 10010, s.cpp_display, sizeof s.cpp_display);
    switch (load_grammar_table(s)) {
      case GrammarLoad::OK:
        parse_interchange_file(s);
        break;
      case GrammarLoad::MISSING:
        // Reported, so that the host does not take an unread file for a good one.
        report_error(s, 0, IDS_IMP_NO_GRAMMAR, false);
        break;
      case GrammarLoad::NO_MEMORY:
        break;
    }
    // Also needed after MISSING and NO_MEMORY, as the pool may already be allocated by then.
    free_grammar_table(s);
  }
  const std::uint16_t result = result_of(s);
  s.instance = nullptr;
  s.record = nullptr;
  g_busy = false;
  return result;
}

}  // namespace zent
