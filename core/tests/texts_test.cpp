// Numbered texts: one list gives the same texts to both builds.
#include "core/platform/texts.h"

#include <gtest/gtest.h>

#include <set>

namespace zent {
namespace {

// Looks up texts by id, as a string or into a buffer, where 9 bytes cut the 13-character title to
// 8 plus the terminator.
TEST(Texts, LoadsByIdAndCutsToTheBuffer) {
  EXPECT_EQ(text(IDS_PROGRAM_TITLE), "Zentavir(JAV)");
  char buf[9];
  EXPECT_EQ(load_text(IDS_PROGRAM_TITLE, buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "Zentavir");
}

TEST(Texts, UnknownIdGivesEmptyText) {
  // Filled beforehand, so an untouched buffer would fail the check.
  char buf[16] = "x";
  EXPECT_EQ(load_text(65000, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_TRUE(text(65000).empty());
}

TEST(Texts, EveryIdIsListedOnce) {
  // A multiset keeps duplicates, so a repeated id counts 2.
  std::multiset<unsigned> ids = {
#define ZENT_TEXT(id, name, text) id,
#include "core/platform/main_texts.def"
#undef ZENT_TEXT
  };
  for (unsigned id : ids) EXPECT_EQ(ids.count(id), 1u) << "text " << id;
}

}  // namespace
}  // namespace zent
