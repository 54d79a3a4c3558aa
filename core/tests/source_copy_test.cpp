// Tests of the copy without markers: what the copy options keep, what every marker leaves behind, bodies read on demand, and failures reported as such.
#include "core/source/source_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/formats/segment_bodies.h"
#include "core/settings/settings.h"
#include "core/source/source_writer.h"
#include "core/tests/message_box_support.h"
#include "core/tests/stream_support.h"
#include "core/tests/tree_support.h"
#include "core/formats/text_stream.h"

namespace zent {
namespace {

using tree::with;
using tree::with_text;

// A null text is passed through unchanged and gives an empty statement, which the separator case
// below uses to show that it leaves no line.
Construct* stmt(const char* text) { return tree::statement(text); }
Construct* make(std::uint16_t command) { return create_construct(nullptr, command); }
// A null title puts a header placeholder in place of a statement, so the segment has no title to
// turn into a comment. The body is flagged as loaded, so a copy needs no file until a test
// discards it.
Construct* segment(std::uint32_t id, const char* title, Construct* body) {
  return tree::segment(0, title ? stmt(title) : tree::placeholder(KIND_SEGMENT, ROLE_HEADER), body,
                       SEGMENT_BODY_LOADED, id);
}

// A top segment with a function pushed down into a titled segment, and a block.
Construct* sample_program() {
  Construct* f = with(with_text(make(FACTORY_FUNCTION), ROLE_HEADER, "int twice(int x)"), ROLE_BODY,
                      with_text(make(FACTORY_RETURN), ROLE_HEADER, "2 * x"));
  Construct* b = with(with_text(make(FACTORY_BLOCK), ROLE_HEADER, "Check"), ROLE_BODY,
                      tree::chain({stmt("int a = twice(1);"), stmt("(void)a;")}));
  // The block is the whole body of run, so its braces come out one level inside those of the
  // function.
  Construct* g = with(with_text(make(FACTORY_FUNCTION), ROLE_HEADER, "void run(void)"), ROLE_BODY, b);
  return segment(1, nullptr,
                 tree::chain({stmt("#include <stdio.h>"), segment(2, "twice", f), segment(3, "run", g)}));
}

// Member order matters here: balance_ comes first, so it is constructed before the constructor
// body allocates the pool strings and destroyed after the destructor body has freed them. The old
// settings and the old segment_file are likewise held before the body changes either.
class SourceCopyTest : public testing::Test {
 protected:
  SourceCopyTest()
      : saved_segment_file_(segment_file) {
    use_writer_test_settings();
    settings.empty_line_before_marker = 1;  // markers only: the copy has none to precede
    last_modification = pool_strdup("21.12.2024 12:00");
    short_info = pool_strdup("Counts words.");
    segment_file = nullptr;
  }
  ~SourceCopyTest() override {
    free_block(last_modification);
    free_block(short_info);
    segment_file = saved_segment_file_;
    // The failure tests leave write_ok at 0 and full_disk_drive set. Both are globals, so they are
    // reset here before another test runs.
    write_ok = 1;
    full_disk_drive = 0;
  }

  // Only for copies that should succeed. A result other than 1 is recorded without stopping, and
  // the text written so far is still returned; tests of failure call write_source_copy directly.
  std::string copy_of(Construct* root, std::uint16_t copy_flags) {
    ByteSink out;
    EXPECT_EQ(write_source_copy(nullptr, root, out.stream, copy_flags), 1);
    return out.text();
  }

 private:
  tree::PoolBalance balance_;
  ScopedRecordingHost boxes_;
  SavedWriterSettings saved_settings_;
  DocumentFile* saved_segment_file_;
};

TEST_F(SourceCopyTest, CopyOptionsChooseWhatBecomesAComment) {
  struct Case {
    const char* name;
    std::uint16_t flags;
    // Written with plain line feeds, converted by crlf() for the comparison. %F and %R stand for
    // the function texts that are the same in every case.
    const char* expected;
  };
  const char* kFunctions =
      "int twice(int x)\n   {\n   return 2 * x;\n   }\n";
  // Stops after the opening brace because the block's title comment, which depends on the flags,
  // comes next.
  const char* kRun = "void run(void)\n   {\n";
  // Each kept segment title adds its comment and an empty line, while the empty line after the
  // include is there with any flags. The untitled top segment adds nothing even with
  // COPY_SEGMENT_HEADER.
  const Case cases[] = {
      {"everything kept", COPY_LAST_MODIFICATION | COPY_SHORT_INFORMATION | COPY_SEGMENT_HEADER | COPY_BLOCK_COMMENT,
       "/* 21.12.2024 12:00 */\n/* Counts words. */\n#include <stdio.h>\n\n/* twice */\n\n%F\n/* run */\n\n%R"
       "   /* Check */\n      {\n      int a = twice(1);\n      (void)a;\n      }\n   }\n"},
      {"nothing kept", 0,
       "#include <stdio.h>\n\n%F\n%R      {\n      int a = twice(1);\n      (void)a;\n      }\n   }\n"},
      {"only the titles", COPY_SEGMENT_HEADER | COPY_BLOCK_COMMENT,
       "#include <stdio.h>\n\n/* twice */\n\n%F\n/* run */\n\n%R"
       "   /* Check */\n      {\n      int a = twice(1);\n      (void)a;\n      }\n   }\n"},
      {"only the header texts", COPY_LAST_MODIFICATION | COPY_SHORT_INFORMATION,
       "/* 21.12.2024 12:00 */\n/* Counts words. */\n#include <stdio.h>\n\n%F\n%R"
       "      {\n      int a = twice(1);\n      (void)a;\n      }\n   }\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected = c.expected;
    // Each placeholder must be present in the expected text: with find() returning npos, replace()
    // would throw.
    expected.replace(expected.find("%F"), 2, kFunctions);
    expected.replace(expected.find("%R"), 2, kRun);
    tree::TreeGuard tree(sample_program());
    EXPECT_EQ(copy_of(tree.root, c.flags), crlf(expected));
  }
}

TEST_F(SourceCopyTest, MarkersLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::function<Construct*()> build;
    const char* expected;
  };
  // The raw condition "a) || (b" has unbalanced parentheses and is still copied as it is, with the
  // closing one on its own line.
  const Case cases[] = {
      {"separators and empty statements",
       [] { return tree::chain({stmt("a();"), stmt("b();"), stmt(nullptr), stmt("c();")}); },
       "a();\nb();\nc();\n"},
      {"raw statement is written plainly", [] { return stmt("int v[] = {1, 2};"); },
       "int v[] = {1, 2};\n"},
      {"raw condition closes on a line of its own",
       [] { return with_text(make(FACTORY_WHILE), ROLE_CONDITION, "a) || (b"); },
       "while (\n       a) || (b\n      )\n   {\n   }\n"},
      {"class without its markers",
       [] {
         Construct* c = with_text(make(FACTORY_CLASS), ROLE_HEADER, "struct P");
         // The result is ignored because with() changes c in place; the trailing ";" then lands
         // directly after the closing brace.
         with(c, ROLE_BODY, stmt("int x;"));
         return with_text(c, ROLE_TRAILING_DECLARATIONS, ";");
       },
       "\nstruct P\n   {\n   int x;\n   };\n"},
      {"function without a header has no empty line", [] { return make(FACTORY_FUNCTION); },
       "   {\n   }\n"},
      {"block without a title", [] { return make(FACTORY_BLOCK); }, "   {\n   }\n"},
      {"marker-like comments are escaped as in the file", [] { return stmt("x; /* Zentavir F */"); },
       "x; /*_Zentavir_F */\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree::TreeGuard tree(c.build());
    EXPECT_EQ(copy_of(tree.root, 0), crlf(c.expected));
  }

  // In Java mode a jump after a statement needs no separator in the copy either.
  settings.java_mode = 1;
  // The tree is built after the loop, so the cases above are not affected by Java mode.
  tree::TreeGuard jumps(tree::chain({stmt("a();"), make(FACTORY_BREAK)}));
  EXPECT_EQ(copy_of(jumps.root, 0), crlf("a();\nbreak;\n"));
}

TEST_F(SourceCopyTest, BodiesOnFileAreReadForTheCopyAndDiscardedAgain) {
  tree::TreeGuard tree(sample_program());
  // The save: source with markers and the work file in one pass.
  ByteSink source;
  ByteSink work;
  // Set beforehand so that the check after the save reflects this save alone.
  write_ok = 1;
  write_source_file(nullptr, tree.root, source.stream, kSaveSourceFlags, 0, work.stream);
  ASSERT_EQ(write_ok, 1);
  // The bytes just saved become the input from which the discarded body is read back.
  ByteSource work_file(work.bytes());
  DocumentFile file = {};
  file.stream = work_file.stream;
  std::strcpy(file.edition, "JAV");
  std::strcpy(file.version, "6.0");
  file.format_subversion = kTreeFormatSubversion;
  segment_file = &file;

  // Taken while every body is still in memory, as the reference for the copy that has to read from
  // the file.
  const std::string expected = copy_of(tree.root, COPY_SEGMENT_HEADER | COPY_BLOCK_COMMENT);
  // The nested segments lie in the top segment's body, so this one call forces the next copy to
  // fetch the whole program.
  ASSERT_EQ(discard_segment_body(tree.root), 1);
  ASSERT_TRUE(segment_flags(tree.root) & SEGMENT_SKELETON);

  EXPECT_EQ(copy_of(tree.root, COPY_SEGMENT_HEADER | COPY_BLOCK_COMMENT), expected);
  // The body read for the copy went back to its skeleton.
  EXPECT_EQ(segment_flags(tree.root) & (SEGMENT_BODY_LOADED | SEGMENT_SKELETON), SEGMENT_SKELETON);

  // A record that cannot be read: the copy is incomplete and says so.
  segment_info(tree.root)->record_offset = 1000000;
  ByteSink out;
  EXPECT_EQ(write_source_copy(nullptr, tree.root, out.stream, 0), 0);
  EXPECT_EQ(write_ok, 0);
}

TEST_F(SourceCopyTest, FailedStreamIsAFailedCopy) {
  tree::TreeGuard tree(sample_program());
  ByteSink out;
  // Cleared first, so a nonzero value afterwards can only come from this copy.
  full_disk_drive = 0;
  // The first reallocation fails, which hits the output stream as it grows. The injected failure
  // is cleared straight after the copy so that later allocations work normally.
  global_memory_fail_at(GLOBAL_OP_REALLOC, 1);
  EXPECT_EQ(write_source_copy(nullptr, tree.root, out.stream, 0), 0);
  global_memory_clear_failures();
  EXPECT_EQ(write_ok, 0);
  EXPECT_NE(full_disk_drive, 0);

  // A missing output stream is reported as a failed copy too.
  EXPECT_EQ(write_source_copy(nullptr, tree.root, nullptr, 0), 0);
}

TEST_F(SourceCopyTest, CopyFlagsComeFromTheSettings) {
  // The extra bit 0x40 is no copy option and must be masked out of the result.
  settings.copy_options = COPY_SHORT_INFORMATION | COPY_BLOCK_COMMENT | 0x40;
  EXPECT_EQ(copy_flags_from_settings(), COPY_SHORT_INFORMATION | COPY_BLOCK_COMMENT);
}

}  // namespace
}  // namespace zent
