// Round trip of diagrams through the interchange file: random diagrams of every kind of this edition are exported, imported through the library (the portable entry natively, ZENT-IMP.DLL under Windows) and come back equal, with the file's header values and without a message.
#include <gtest/gtest.h>

#include <string>

#include "core/document/document.h"
#include "core/document/interchange_import.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/tree_fixup.h"
#include "core/tests/message_box_support.h"
#include "core/tests/tree_support.h"
#include "importlib/tests/wdx_roundtrip_support.h"

namespace zent {
namespace {

using test::dump;

class WdxRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(env.set_up()); }
  void TearDown() override {
    free_construct_list(nullptr, original);
    free_construct_list(nullptr, imported);
    original = imported = nullptr;
    env.tear_down();
  }

  // Exports the original and imports it back as an opened document.
  void round_trip(std::uint16_t purpose = LOAD_OPEN, std::uint16_t flags = READ_KEEP_LINES) {
    const std::string path = env.dir().fresh_path() + ".WDX";
    ASSERT_TRUE(env.export_file(path, original));
    free_construct_list(nullptr, imported);
    boxes.host.boxes.clear();
    imported = env.import_file(path, purpose, flags);
    // Each import on its own says nothing: a message of an earlier case is not cleared away.
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
    // The messages, when there were any, say what the library did not take.
    const std::string errors = testing_support::TempSettingsDir::read(last_import().error_file);
    EXPECT_EQ(errors, "");
    if (!errors.empty()) ADD_FAILURE() << testing_support::TempSettingsDir::read(path);
  }

  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const ShownBox& b : boxes.host.boxes) texts.push_back(b.text);
    return texts;
  }

  tree::PoolBalance balance;
  ScopedRecordingHost boxes;
  test::ImportEnvironment env;
  Construct* original = nullptr;
  Construct* imported = nullptr;
};

TEST_F(WdxRoundTripTest, RandomDiagramsComeBackEqual) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::DiagramGenerator generator(seed);
    free_construct_list(nullptr, original);
    original = generator.diagram(1 + static_cast<int>(seed % 4));
    ASSERT_NE(original, nullptr);
    // What every read makes of a tree is what the import is to give back.
    original = complete_loaded_tree(nullptr, nullptr, original);
    test::HeaderValues header;
    header.short_info = seed % 2 ? generator.text(true) : std::string();
    header.options[0] = seed % 2 == 0;
    header.options[1] = seed % 3 == 0;
    header.options[2] = seed % 5 != 0;
    header.screen_font = "Courier New,Regular,100,4,-13,0,400,0,0,0,0,0,0,1,2,1,49,96,96";
    header.printer_font = "Arial,Bold,120,4,-16,0,700,0,0,0,0,0,0,3,2,1,34,300,300";
    header.last_level_id = 70000 + seed;
    test::set_header_values(header);
    const std::string before = dump(original);
    round_trip();
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(dump(imported), before);
    const test::HeaderValues after = test::current_header_values();
    EXPECT_EQ(after.short_info, test::normalized_line_ends(header.short_info));
    for (int option = 0; option < 3; ++option) EXPECT_EQ(after.options[option], header.options[option]) << option;
    EXPECT_EQ(after.screen_font, header.screen_font);
    EXPECT_EQ(after.printer_font, header.printer_font);
    // The file's counter lies above every id of its segments, so it comes back as it is.
    ASSERT_GT(header.last_level_id, generator.largest_id());
    EXPECT_EQ(after.last_level_id, header.last_level_id);
  }
}

// The fixed cases, beside the random ones.
TEST_F(WdxRoundTripTest, EdgeCasesComeBackEqual) {
  using namespace tree;
  struct Case {
    const char* name;
    Construct* (*make_tree)();
  };
  const Case cases[] = {
      {"empty body", [] { return segment(0, statement("t"), placeholder(KIND_SEGMENT, ROLE_BODY), SEGMENT_BODY_LOADED, 3); }},
      {"empty title", [] {
         return segment(0, placeholder(KIND_SEGMENT, ROLE_HEADER), statement("s;"), SEGMENT_BODY_LOADED, 3);
       }},
      {"three-line statement and one ending in a line end", [] {
         return segment(0, statement("t"), chain({statement("a;\r\nb;\r\nc;"), statement("d;\r\n")}),
                        SEGMENT_BODY_LOADED, 3);
       }},
      {"lone CR, lone LF and soft breaks in every text", [] {
         Construct* cond = make_with_header_text(KIND_IF, "a\rb\nc\r\r\nd",
                                                 {placeholder(KIND_IF, ROLE_CONDITION), statement("x\ry"),
                                                  placeholder(KIND_IF, ROLE_ELSE)});
         return segment(0, statement("title\rwith\nbreaks"), chain({cond}), SEGMENT_BODY_LOADED, 3);
       }},
      {"segment in a condition, ids above 16 bits", [] {
         Construct* inner = segment(0, statement("check"), statement("ok();"), SEGMENT_BODY_LOADED, 65536);
         Construct* cond = make_with_header_text(KIND_IF, "ready()", {inner, statement("go();"), placeholder(KIND_IF, ROLE_ELSE)});
         return segment(0, statement("t"), chain({cond}), SEGMENT_BODY_LOADED, 70000);
       }},
      {"an empty segment in a loop", [] {
         Construct* inner = segment(0, placeholder(KIND_SEGMENT, ROLE_HEADER), placeholder(KIND_SEGMENT, ROLE_BODY), SEGMENT_BODY_LOADED, 12);
         Construct* loop = make(KIND_FOR, {statement("i"), chain({inner})});
         return segment(0, statement("t"), chain({loop}), SEGMENT_BODY_LOADED, 11);
       }},
      {"a text as long as a tree string holds", [] {
         return segment(0, statement("t"), statement(std::string(kTreeTextMaxLength, 'q').c_str()), SEGMENT_BODY_LOADED, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    free_construct_list(nullptr, original);
    original = c.make_tree();
    Construct* body = segment_body(original);
    for (Construct* e = body; e; e = e->next)
      if (e->kind != KIND_PLACEHOLDER) e->line = 40000;
    original = complete_loaded_tree(nullptr, nullptr, original);
    const std::string before = dump(original);
    round_trip();
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(dump(imported), before);
  }
}

TEST_F(WdxRoundTripTest, AnInsertedFileOfOneSegmentInsertsItsContents) {
  using namespace tree;
  original = segment(0, statement("t"), chain({statement("a;"), statement("b;")}), SEGMENT_BODY_LOADED, 9);
  round_trip(LOAD_INSERT, kReadForInsertFlags);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(dump(imported), "[STATEMENT@0\"a;\", STATEMENT@0\"b;\"]");
}

}  // namespace
}  // namespace zent
