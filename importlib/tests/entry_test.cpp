// The library's entry: interface versions, busy guard, callback results, the edition shown in messages, a missing grammar, memory, deep nesting and saturating counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/formats/element_stream.h"
#include "importlib/grammar.h"
#include "importlib/tests/import_support.h"

namespace zent {
namespace {

using test::describe;
using test::Event;
using test::ImportOptions;
using test::ImportRun;
using test::run_import;
using test::wdx_file;

// Runs small files through run_import and compares the result code, counters and recorded events
// with what the entry promises. Most tests share this file of one level with the texts "a" and
// "b"; special cases are made by ImportOptions, either a callback hook that picks a callback by
// its index or a changed copy of the memory host.
const std::string kSmallFile = wdx_file(
    "Level=1\r\nDummy;\r\nLevelBody;\r\nText:3\r\nLine=a\r\nEndText;\r\nText:4\r\nLine=b\r\nEndText;\r\nEndLevel;\r\n");

TEST(ImportEntry, VersionsOutsideTwoToSixAreRefusedWithOneLine) {
  for (std::uint16_t version : {0, 1, 7, 0xFFFF}) {
    SCOPED_TRACE(version);
    ImportOptions options;
    options.version = version;
    const ImportRun run = run_import(kSmallFile, options);
    EXPECT_EQ(run.result, PARSE_ERRORS);
    EXPECT_EQ(run.errors, 1);
    EXPECT_EQ(describe(run.events),
              (std::vector<std::string>{"M Line 0: Error: Invalid parser interface version. [stop]"}));
    // The version is refused before anything is read from the file.
    EXPECT_EQ(run.source.pos, 0u);
  }
  for (std::uint16_t version : {2, 6}) {
    ImportOptions options;
    options.version = version;
    EXPECT_EQ(run_import(kSmallFile, options).result, PARSE_OK);
  }
}

TEST(ImportEntry, ACallbacksNonzeroResultEndsTheParseSilently) {
  ImportOptions options;
  // Stopped at the second statement: no more callbacks, the lists stay open.
  options.on_callback = [](std::size_t index) { return index == 5 ? -1 : 0; };
  const ImportRun run = run_import(kSmallFile, options);
  // A stop asked for by a callback is not an error, so the result is still PARSE_OK. Indexes count
  // from 0, so index 5 makes six events, the last being the second text.
  EXPECT_EQ(run.result, PARSE_OK);
  ASSERT_EQ(run.events.size(), 6u);
  EXPECT_EQ(run.events.back().text, "b");
  EXPECT_TRUE(run.messages().empty());
}

TEST(ImportEntry, ACallFromACallbackIsBusyAndTheRunningParseKeepsItsRecord) {
  std::vector<std::uint16_t> inner_results;
  ImportOptions options;
  options.on_callback = [&](std::size_t index) {
    // The inner run has its own Recording, which puts the outer run and its callback count back
    // when it ends. Without that, the outer parse would go on recording into a run that no longer
    // exists.
    if (index == 8) inner_results.push_back(run_import("Bogus;\r\n").result);
    return 0;
  };
  // The Bogus line after the last EndLevel adds no error to the outer parse.
  const ImportRun run = run_import(kSmallFile + "Bogus;\r\n", options);
  EXPECT_EQ(inner_results, std::vector<std::uint16_t>{PARSE_BUSY});
  // The outer parse went on with its own callbacks and counters.
  EXPECT_EQ(run.result, PARSE_OK);
  EXPECT_EQ(run.errors, 0);
  std::vector<std::string> texts;
  for (const Event& e : run.elements())
    if (e.type == 15) texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
  // And the library is free again afterwards.
  EXPECT_EQ(run_import(kSmallFile).result, PARSE_OK);
}

const unsigned char* no_grammar(std::size_t* size) {
  *size = 0;
  return nullptr;
}
// The image is complete except for its last 8 bytes, which the reported size leaves out. It is
// static because the pointer is used after the return.
const unsigned char* grammar_without_end(std::size_t* size) {
  static unsigned char image[kGrammarResourceSize];
  grammar_resource_image(image);
  *size = kGrammarResourceSize - 8;
  return image;
}

TEST(ImportEntry, AMissingOrDamagedGrammarIsAnError) {
  for (auto grammar : {no_grammar, grammar_without_end}) {
    // A copy, so that replacing one function does not change the host shared by the other tests.
    ImportHost host = memory_import_host();
    host.grammar_resource = grammar;
    ImportOptions options;
    options.host = &host;
    const ImportRun run = run_import(kSmallFile, options);
    EXPECT_EQ(run.result, PARSE_ERRORS);
    EXPECT_EQ(run.errors, 1);
    EXPECT_EQ(run.messages(), (std::vector<std::string>{
                                  "Line 0: Error: The keyword grammar of the import library is missing or damaged."}));
  }
}

int g_allocations_left = 0;
// Lets the first g_allocations_left calls through and refuses all later ones: with 1, the first
// call gets memory and the second finds 0 and gets null. The blocks come from malloc because the
// host's `release` frees them.
void* limited_alloc(std::size_t n) { return g_allocations_left-- > 0 ? std::malloc(n) : nullptr; }

TEST(ImportEntry, MemoryThatRunsOutEndsWithResult18) {
  ImportHost host = memory_import_host();
  host.alloc = limited_alloc;
  ImportOptions options;
  options.host = &host;
  // Even the first allocation fails, so no callback is reached.
  g_allocations_left = 0;
  ImportRun run = run_import(kSmallFile, options);
  EXPECT_EQ(run.result, PARSE_NO_MEMORY);
  EXPECT_TRUE(run.events.empty());
  // The entry-name block of a level (a host edition whose levels have entry names).
  options.edition = "COL";
  // Set anew because the run before counted it below zero. One block is now granted, and the
  // failure comes at a later one.
  g_allocations_left = 1;
  run = run_import(wdx_file("Level=1\r\nEntryName=main\r\nDummy;\r\nLevelBody;\r\nEndLevel;\r\n", "COL"), options);
  EXPECT_EQ(run.result, PARSE_NO_MEMORY);
}

TEST(ImportEntry, NestingDeeperThanTheElementStreamEndsWithResult10) {
  std::string body = "Level=1\r\nDummy;\r\nLevelBody;\r\n";
  // No If is ever closed, so each one nests its lists inside those of the one before.
  for (int i = 0; i < 5000; ++i) body += "If;\r\nDummy;\r\nThen;\r\n";
  const ImportRun run = run_import(wdx_file(body));
  EXPECT_EQ(run.result, PARSE_STACK_OVERFLOW);
  int depth = 0, deepest = 0;
  for (const Event& e : run.events) {
    // `depth` is raised before the comparison, so `deepest` counts the list just opened. The limit
    // has to be reached exactly, not merely respected.
    if (e.kind == Event::TREE_START) deepest = std::max(deepest, ++depth);
    if (e.kind == Event::TREE_END) --depth;
  }
  EXPECT_EQ(deepest, kMaxListNesting);
}

TEST(ImportEntry, CountersStopAtTheirLargestValue) {
  std::string body = "Level=1\r\nDummy;\r\nLevelBody;\r\n";
  // Five lines more than a 16-bit counter can hold: one that wrapped would end at 65540 - 65536 =
  // 4.
  for (int i = 0; i < 65540; ++i) body += "Bad:\r\n";
  const ImportRun run = run_import(wdx_file(body + "EndLevel;\r\n"));
  EXPECT_EQ(run.errors, 65535);
  EXPECT_EQ(run.result, PARSE_ERRORS);
}

TEST(ImportEntry, EveryCallStartsFromAFreshState) {
  // A parse stopped in the middle of a line and with a lookahead pending...
  ImportOptions options;
  // Stops with 1 where the earlier test uses -1, as any nonzero result ends a parse.
  options.on_callback = [](std::size_t index) { return index == 3 ? 1 : 0; };
  run_import(kSmallFile, options);
  run_import("Zentavir=JAV\r\nBogus", ImportOptions{});
  // ...leaves nothing behind for the next.
  const ImportRun run = run_import(kSmallFile);
  EXPECT_EQ(run.result, PARSE_OK);
  EXPECT_TRUE(run.messages().empty());
}

}  // namespace
}  // namespace zent
