// State of one interchange parse and the functions of the reader, the messages and the parser that share it (internal to the import library).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/formats/element_stream.h"
#include "core/formats/parser_interface.h"
#include "importlib/grammar.h"
#include "importlib/import_host.h"

namespace zent {
namespace imp {

constexpr std::size_t kInputHalf = 15000;
// An entry holds what a tree text may hold, so every text the editor keeps reads back.
constexpr std::size_t kEntryMax = kTreeTextMaxLength;
constexpr std::size_t kEntryBufferSize = kEntryMax + 8;  // and the "USING " prefix
constexpr std::size_t kKeywordPoolSize = 8196;
constexpr int kCtrlZ = 0x1A;

enum ParseStateBits : std::uint16_t { STATE_NO_MEMORY = 1, STATE_STOP = 2 };

struct Session {
  ParserInterface* record = nullptr;
  const ImportHost* host = nullptr;
  void* instance = nullptr;
  std::uint16_t edition_bit = 0;
  std::uint16_t vr_function = 0;
  std::uint16_t state = 0;
  bool nesting_overflow = false;
  int mute = 0;  // > 0 while a dropped element's lists are read without delivering them
  std::uint16_t errors = 0;
  std::uint16_t warnings = 0;
  char host_code[4] = {};
  char cpp_code[8] = {};     // the host's text 10008 ("CPP")
  char cpp_display[8] = {};  // the host's text 10010 ("C++")
  char file_version[5] = {};
  KeywordEntry* table = nullptr;
  // Keyword indices by the hash of their text, so that a word is compared with few texts.
  static constexpr std::size_t kKeywordSlots = 512;
  std::uint16_t keyword_slots[kKeywordSlots];

  // Message patterns of this call, loaded once each.
  struct CachedPattern {
    unsigned id;
    char text[192];
  };
  CachedPattern patterns[16];
  int pattern_count = 0;

  // Keyword pool.
  char* pool = nullptr;
  std::size_t pool_used = 0;
  bool pool_failed = false;

  // Reader.
  char input[2 * kInputHalf + 1];
  std::size_t pos = 0, end = 0;
  bool eof = false;
  int half = 0;
  int pending = -1;  // a character read but not yet used
  std::uint16_t line = 1;
  std::uint16_t scan_line = 1;  // line of the word scanned last
  std::uint16_t message_line = 1;
  std::uint16_t lookahead = kNoLookahead;
  char entry[kEntryBufferSize];
  std::size_t entry_len = 0;
};

void reset_session(Session& s, ParserInterface* record, const ImportHost& host);

// --- Reader --------------------------------------------------------------------------------
int next_input_char(Session& s);
// 0 found (index set), 1 invalid keyword, 2 end of file.
int scan_keyword(Session& s, std::uint16_t* index);
void skip_rest_of_line(Session& s);
struct ReadResult {
  int keyword;  // -1: nothing delivered
  bool whole;   // false when the entry overflowed
};
ReadResult read_entry(Session& s, std::size_t start = 0);
std::int16_t entry_int(const char* text);
std::int32_t entry_long(const char* text);

// --- Messages and keyword pool -------------------------------------------------------------
void report_error(Session& s, std::uint16_t line, unsigned id, bool continues,
                  const char* arg1 = nullptr, const char* arg2 = nullptr);
void report_warning(Session& s, std::uint16_t line, unsigned id, const char* arg1 = nullptr,
                    const char* arg2 = nullptr);
// size > 0: the next size bytes of the pool (null when they do not fit); -1 releases it.
void* keyword_pool_alloc(Session& s, long size);
// The host's code as shown in messages ("C++" for "CPP").
const char* shown_edition(const Session& s, const char* code);
// The keyword's text for messages.
const char* keyword_text(const Session& s, std::uint16_t index);

// --- Grammar and parser --------------------------------------------------------------------
enum class GrammarLoad { OK, MISSING, NO_MEMORY };
GrammarLoad load_grammar_table(Session& s);
std::size_t keyword_slot(const char* word);
void free_grammar_table(Session& s);
void parse_interchange_file(Session& s);

}  // namespace imp
}  // namespace zent
