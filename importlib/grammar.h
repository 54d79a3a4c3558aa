// The keyword grammar of the interchange import: keyword indices, the grammar records (the library's RCDATA 1000) and the per-parse keyword table joined with the host's keyword texts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zent {

// Keyword indices; keyword i is the host's text 1900 + i.
enum Keyword : std::uint16_t {
#define ZENT_KEYWORD(index, name, mask, empty, next) KW_##name = index,
#include "importlib/grammar_table.def"
#undef ZENT_KEYWORD
};

constexpr std::uint16_t kKeywordCount = 251;
constexpr std::uint16_t kNoNextKeyword = 0xFC;     // 252
constexpr std::uint16_t kNoLookahead = 0xFD;       // 253; also the table's end word
constexpr std::uint16_t kInvalidLookahead = 0xFE;  // 254
constexpr unsigned kKeywordTextBase = 1900;
constexpr unsigned kGrammarResourceId = 1000;
// 251 records of 8 bytes and the end record.
constexpr std::size_t kGrammarResourceSize = 8 * (kKeywordCount + 1);

// Edition bits of the hosts.
enum EditionBit : std::uint16_t {
  EDITION_C = 0x0001,
  EDITION_COB = 0x0002,
  EDITION_COL = 0x0004,
  EDITION_LUM = 0x0008,
  EDITION_VR = 0x0010,
  EDITION_VRX = 0x0020,
  EDITION_RIX = 0x0040,
  EDITION_DS = 0x0080,
  EDITION_CPP = 0x0100,
  EDITION_ASM = 0x0200,
  EDITION_JAV = 0x0400,
};

struct GrammarRecord {
  std::uint16_t keyword;
  std::uint16_t mask;
  std::uint16_t entry_empty;
  std::uint16_t next;
};

// The grammar in index order, as compiled from grammar_table.def.
extern const GrammarRecord kGrammarRecords[kKeywordCount];
// The keyword's own spelling (the same as the main program's text 1900 + index).
const char* keyword_spelling(std::uint16_t index);

// The bytes of RCDATA 1000: every record as four little-endian words, then 0xFD and six zeros.
void grammar_resource_image(unsigned char out[kGrammarResourceSize]);

struct KeywordEntry {
  const char* text;  // host's keyword text in the keyword pool; null: never matched
  std::uint16_t mask;
  std::uint16_t entry_empty;
  std::uint16_t next;
};

}  // namespace zent
