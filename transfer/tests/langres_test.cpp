// Language resources of the libraries: the code, localized strings and dialogs with their English fallback, filter strings, path parts and transfer message boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "transfer/langres.h"

namespace zent {
namespace {

// The code is the resource's first two bytes, low byte first: {49, 0, 7, 7} gives 49 and the bytes
// behind are ignored, while {49, 1} gives 305, so the high byte counts too. An unknown code, a
// size below two bytes or a null pointer falls back to English.
TEST(LanguageResource, CodeFromTheProgramsResource) {
  const unsigned char english[] = {44, 0}, german[] = {49, 0, 7, 7}, other[] = {50, 0}, high[] = {49, 1};
  EXPECT_EQ(language_code_of_resource(english, sizeof english), kLanguageEnglish);
  EXPECT_EQ(language_code_of_resource(german, sizeof german), kLanguageGerman);
  EXPECT_EQ(language_code_of_resource(other, sizeof other), kLanguageEnglish);
  EXPECT_EQ(language_code_of_resource(high, sizeof high), kLanguageEnglish);
  EXPECT_EQ(language_code_of_resource(german, 1), kLanguageEnglish);
  EXPECT_EQ(language_code_of_resource(nullptr, 2), kLanguageEnglish);
}

// A library's string table: 344 and 349 in both languages, 444 only in English.
const std::map<unsigned, std::string> kStrings = {
    {344, "Unable to open "}, {349, "Fehler beim Oeffnen von "}, {444, "Only English"}, {2644, "Transfer lists"},
    {2649, "Transferlisten"}};

// Stands in for the string loader and keeps its contract: the length copied, or 0 with the buffer
// left untouched when the id is absent. `size` must be at least 1.
int load_from_table(void*, unsigned id, char* buf, int size) {
  auto found = kStrings.find(id);
  if (found == kStrings.end()) return 0;
  std::strncpy(buf, found->second.c_str(), static_cast<std::size_t>(size) - 1);
  // strncpy writes no terminator when it cuts a text.
  buf[size - 1] = '\0';
  return static_cast<int>(std::strlen(buf));
}

// A string's id is the base plus the language code: 300 with 49 loads 349. 400 with 49 finds no
// 449 and falls back to 444, and 500 finds neither 549 nor 544.
TEST(LanguageResource, StringsInTheProgramsLanguageWithEnglishFallback) {
  struct Case {
    unsigned id;
    std::uint16_t code;
    const char* text;
  };
  const std::vector<Case> cases = {
      {300, 49, "Fehler beim Oeffnen von "}, {300, 44, "Unable to open "}, {400, 49, "Only English"},
      {300, 0, "Unable to open "},           {500, 49, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id * 100 + c.code);
    // The old content shows that a string missing in both languages still leaves an empty text,
    // not what the buffer held before.
    char buf[64] = "garbage";
    const int n = load_localized_string_with(load_from_table, nullptr, c.id, c.code, buf, sizeof buf);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
  }
}

// Base 100 has a dialog in both languages, base 200 only the English one.
bool only_german_10049(void*, unsigned id) { return id == 10049 || id == 10044 || id == 20044; }

// Dialog ids multiply the base by 100 before adding the code, unlike string ids: 100 with 49 gives
// 10049. For 200, 20049 is absent, so 20044 is taken; code 0 ends at English as well.
TEST(LanguageResource, DialogIdsByCodeWithEnglishFallback) {
  EXPECT_EQ(localized_dialog_id(only_german_10049, nullptr, 100, 49), 10049u);
  EXPECT_EQ(localized_dialog_id(only_german_10049, nullptr, 100, 44), 10044u);
  EXPECT_EQ(localized_dialog_id(only_german_10049, nullptr, 200, 49), 20044u);
  EXPECT_EQ(localized_dialog_id(only_german_10049, nullptr, 100, 0), 10044u);
}

TEST(LanguageResource, FilterStringsKeepTheirBuffer) {
  char buf[64];
  std::memset(buf, 'x', sizeof buf);
  // 14 characters and a terminator, then 4 and two terminators, fill 21 bytes; the 'x' at index 21
  // must survive. The comparison gives its length because the text holds embedded zeros.
  ASSERT_EQ(build_filter_string(buf, sizeof buf, "Transfer lists", "*.FT"), buf);
  // Text, pattern and the closing pair of terminators; nothing is written behind them.
  EXPECT_EQ(std::string(buf, 22), std::string("Transfer lists\0*.FT\0\0x", 22));
  // A small buffer cuts the pattern, then the text; the terminators always stand.
  char small[8];
  std::memset(small, 'x', sizeof small);
  // Three bytes are reserved for terminators: 8 leaves five characters, taken up by "Lists", and 4
  // leaves one. A size of 2 can't hold them, so the result is null.
  build_filter_string(small, sizeof small, "Lists", "*.FT");
  EXPECT_EQ(std::string(small, 8), std::string("Lists\0\0\0", 8));
  char tiny[4];
  build_filter_string(tiny, sizeof tiny, "Lists", "*.FT");
  EXPECT_EQ(std::string(tiny, 4), std::string("L\0\0\0", 4));
  EXPECT_EQ(build_filter_string(tiny, 2, "Lists", "*.FT"), nullptr);
  // The text is at most 99 characters.
  char big[300];
  build_filter_string(big, sizeof big, std::string(150, 'a').c_str(), "*.*");
  EXPECT_EQ(std::strlen(big), 99u);
  // The cut text ends with its terminator at index 99, so the pattern starts at 100.
  EXPECT_STREQ(big + 100, "*.*");
}

// The name starts behind the last backslash or drive colon; a path ending in a backslash has an
// empty name.
TEST(LanguageResource, PathParts) {
  EXPECT_STREQ(file_name_part("C:\\WORK\\LIST.FT"), "LIST.FT");
  EXPECT_STREQ(file_name_part("C:LIST.FT"), "LIST.FT");
  EXPECT_STREQ(file_name_part("LIST.FT"), "LIST.FT");
  EXPECT_STREQ(file_name_part("C:\\"), "");
  EXPECT_EQ(file_name_part(nullptr), nullptr);

  struct Case {
    const char* path;
    const char* current;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"C:\\WORK\\LIST.FT", "C:\\WORK", "LIST.FT"},   {"C:\\WORK\\LIST.FT", "c:\\work\\", "LIST.FT"},
      {"C:\\WORK\\LIST.FT", "C:\\WORK2", "C:\\WORK\\LIST.FT"}, {"C:\\LIST.FT", "C:\\", "LIST.FT"},
      {"C:\\WORK\\SUB\\A.FT", "C:\\WORK", "C:\\WORK\\SUB\\A.FT"}, {"LIST.FT", "C:\\WORK", "LIST.FT"},
  };
  // Only a file directly in the current directory loses its path. Case and a closing backslash
  // don't matter, but a mere common prefix (WORK and WORK2) or a subfolder keeps the path whole.
  for (const Case& c : cases) EXPECT_STREQ(shorten_to_current_directory(c.path, c.current), c.shown) << c.path;
}

TEST(LanguageResource, TransferMessageBoxes) {
  // The three parts are joined in order, a null one counts as empty, and the result is cut at
  // kTransferMessageMax.
  EXPECT_EQ(compose_transfer_message("Unable to open ", "A.FT", "."), "Unable to open A.FT.");
  EXPECT_EQ(compose_transfer_message(nullptr, "A.FT", nullptr), "A.FT");
  EXPECT_EQ(compose_transfer_message(std::string(5000, 'a').c_str(), "b", nullptr).size(), kTransferMessageMax);

  // OK and the exclamation icon come in only for style 0. Task modal is added unless the caller
  // asks for system modal.
  EXPECT_EQ(transfer_message_box_style(0), kBoxOk | kBoxIconExclamation | kBoxTaskModal);
  EXPECT_EQ(transfer_message_box_style(0x0004), 0x0004u | kBoxTaskModal);
  EXPECT_EQ(transfer_message_box_style(0x0004 | kBoxSystemModal), 0x0004u | kBoxSystemModal);
}

// Shared by both recorders and the box callbacks, so that one list shows their relative order; it
// must be cleared before each case.
std::vector<std::string> g_help_calls;
void set_context(std::uint32_t id, std::uint16_t flags) {
  g_help_calls.push_back("set " + std::to_string(id) + " " + std::to_string(flags));
}
void restore_context(std::uint16_t flags) { g_help_calls.push_back("restore " + std::to_string(flags)); }

TEST(LanguageResource, HelpContextsAroundAMessageBox) {
  g_help_calls.clear();
  TransferContext context;
  context.set_help_context = set_context;
  context.restore_help_context = restore_context;
  EXPECT_EQ(with_transfer_help_context(&context, 2600, [] {
              g_help_calls.push_back("box");
              return 7;
            }),
            7);
  // Both contexts are set before the box and restored after it, in the order they were set, not
  // reversed: flags 6, then 1. The box's own result, 7, is passed through.
  EXPECT_EQ(g_help_calls,
            (std::vector<std::string>{"set 2600 6", "set 10104 1", "box", "restore 6", "restore 1"}));

  // No help id, a missing procedure or no context: the box alone.
  TransferContext half;
  // With no restore procedure, the set procedure must not be called either, or a context would
  // stay set after the box.
  half.set_help_context = set_context;
  const TransferContext* without_help[] = {&half, nullptr};
  for (const TransferContext* c : without_help) {
    g_help_calls.clear();
    with_transfer_help_context(c, 2600, [] { return 0; });
    EXPECT_TRUE(g_help_calls.empty());
  }
  g_help_calls.clear();
  with_transfer_help_context(&context, 0, [] { return 0; });
  EXPECT_TRUE(g_help_calls.empty());
}

}  // namespace
}  // namespace zent
