// The grammar records compiled from the shared list, and the resource image made from them.
#include "importlib/grammar.h"

namespace zent {

// Expands the shared keyword list twice, into the grammar records and into the spellings, which
// keeps both arrays in step. The records are then written byte by byte as little-endian words, the
// form load_grammar_table reads back.
const GrammarRecord kGrammarRecords[kKeywordCount] = {
#define ZENT_KEYWORD(index, name, mask, empty, next) {index, mask, empty, next},
#include "importlib/grammar_table.def"
#undef ZENT_KEYWORD
};

namespace {
const char* const kSpellings[kKeywordCount] = {
#define ZENT_KEYWORD(index, name, mask, empty, next) #name,
#include "importlib/grammar_table.def"
#undef ZENT_KEYWORD
};

void put_word(unsigned char* at, std::uint16_t w) {
  at[0] = static_cast<unsigned char>(w & 0xFF);
  at[1] = static_cast<unsigned char>(w >> 8);
}
}  // namespace

const char* keyword_spelling(std::uint16_t index) {
  return index < kKeywordCount ? kSpellings[index] : "";
}

void grammar_resource_image(unsigned char out[kGrammarResourceSize]) {
  unsigned char* at = out;
  for (const GrammarRecord& r : kGrammarRecords) {
    put_word(at, r.keyword);
    put_word(at + 2, r.mask);
    put_word(at + 4, r.entry_empty);
    put_word(at + 6, r.next);
    at += 8;
  }
  // Not a keyword index, so the loader stops here. The 251 records take 2008 bytes; this word and
  // six zeros fill the last 8.
  put_word(at, kNoLookahead);
  for (int i = 2; i < 8; ++i) at[i] = 0;
}

}  // namespace zent
