// Tests of the copy without markers: what the copy options keep, what every marker leaves behind, bodies read on demand, and failures reported as such.
#include "core/source_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/copy_free.h"
#include "core/diagram_file.h"
#include "core/element_stream.h"
#include "core/factory.h"
#include "core/global_memory.h"
#include "core/helpers.h"
#include "core/pool.h"
#include "core/segment_bodies.h"
#include "core/settings.h"
#include "core/source_writer.h"
#include "core/tests/message_box_support.h"
#include "core/tests/tree_support.h"
#include "core/text_stream.h"

namespace zent {
namespace {

std::string crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A raw memory stream that collects what is written; or reads the bytes given.
class MemoryStream {
 public:
  MemoryStream() {
    block_ = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, 16);
    stream = stream_open_memory(block_, 0, MEMORY_STREAM_RAW, 0);
  }
  explicit MemoryStream(const std::vector<std::uint8_t>& data) {
    block_ = global_alloc(GLOBAL_MOVEABLE, static_cast<std::uint32_t>(data.size() + 1));
    std::memcpy(global_lock(block_), data.data(), data.size());
    global_unlock(block_);
    stream = stream_open_memory(block_, static_cast<std::uint32_t>(data.size()), MEMORY_STREAM_RAW, 0);
  }
  ~MemoryStream() {
    GlobalHandle block = stream ? stream->global_handle : block_;
    if (stream) stream_close(stream);
    global_free(block);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  std::vector<std::uint8_t> bytes() {
    stream_flush(stream, true);
    return std::vector<std::uint8_t>(stream->block, stream->block + stream->used);
  }
  std::string text() {
    std::vector<std::uint8_t> b = bytes();
    return std::string(b.begin(), b.end());
  }
  TextStream* stream = nullptr;

 private:
  GlobalHandle block_ = nullptr;
};

Construct* stmt(const char* text) { return tree::statement(text); }
Construct* make(std::uint16_t command) { return create_construct(nullptr, command); }
Construct* with(Construct* owner, std::uint16_t role, Construct* list) {
  free_construct_list(nullptr, get_child(owner, role));
  set_child(list, owner, role);
  return owner;
}
Construct* with_text(Construct* owner, std::uint16_t role, const char* text) {
  return with(owner, role, stmt(text));
}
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
  Construct* g = with(with_text(make(FACTORY_FUNCTION), ROLE_HEADER, "void run(void)"), ROLE_BODY, b);
  return segment(1, nullptr,
                 tree::chain({stmt("#include <stdio.h>"), segment(2, "twice", f), segment(3, "run", g)}));
}

class SourceCopyTest : public testing::Test {
 protected:
  SourceCopyTest()
      : saved_settings_(settings),
        saved_short_info_(short_info),
        saved_last_modification_(last_modification),
        saved_segment_file_(segment_file) {
    settings.indent = 3;
    settings.curly_bracket_indent = 1;
    settings.java_mode = 0;
    settings.preprocessor_column = -1;
    settings.empty_line_before_marker = 1;  // markers only: the copy has none to precede
    set_marker_words("", "");
    last_modification = pool_strdup("21.12.2024 12:00");
    short_info = pool_strdup("Counts words.");
    segment_file = nullptr;
  }
  ~SourceCopyTest() override {
    free_block(last_modification);
    free_block(short_info);
    settings = saved_settings_;
    short_info = saved_short_info_;
    last_modification = saved_last_modification_;
    segment_file = saved_segment_file_;
    write_ok = 1;
    full_disk_drive = 0;
  }

  std::string copy_of(Construct* root, std::uint16_t copy_flags) {
    MemoryStream out;
    EXPECT_EQ(write_source_copy(nullptr, root, out.stream, copy_flags), 1);
    return out.text();
  }

 private:
  tree::PoolBalance balance_;
  ScopedRecordingHost boxes_;
  Settings saved_settings_;
  char* saved_short_info_;
  char* saved_last_modification_;
  DocumentFile* saved_segment_file_;
};

TEST_F(SourceCopyTest, CopyOptionsChooseWhatBecomesAComment) {
  struct Case {
    const char* name;
    std::uint16_t flags;
    const char* expected;
  };
  const char* kFunctions =
      "int twice(int x)\n   {\n   return 2 * x;\n   }\n";
  const char* kRun = "void run(void)\n   {\n";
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
  tree::TreeGuard jumps(tree::chain({stmt("a();"), make(FACTORY_BREAK)}));
  EXPECT_EQ(copy_of(jumps.root, 0), crlf("a();\nbreak;\n"));
}

TEST_F(SourceCopyTest, BodiesOnFileAreReadForTheCopyAndDiscardedAgain) {
  tree::TreeGuard tree(sample_program());
  // The save: source with markers and the work file in one pass.
  MemoryStream source;
  MemoryStream work;
  write_ok = 1;
  write_source_file(nullptr, tree.root, source.stream, kSaveSourceFlags, 0, work.stream);
  ASSERT_EQ(write_ok, 1);
  MemoryStream work_file(work.bytes());
  DocumentFile file = {};
  file.stream = work_file.stream;
  std::strcpy(file.edition, "JAV");
  std::strcpy(file.version, "6.0");
  file.format_subversion = kTreeFormatSubversion;
  segment_file = &file;

  const std::string expected = copy_of(tree.root, COPY_SEGMENT_HEADER | COPY_BLOCK_COMMENT);
  ASSERT_EQ(discard_segment_body(tree.root), 1);
  ASSERT_TRUE(segment_flags(tree.root) & SEGMENT_SKELETON);

  EXPECT_EQ(copy_of(tree.root, COPY_SEGMENT_HEADER | COPY_BLOCK_COMMENT), expected);
  // The body read for the copy went back to its skeleton.
  EXPECT_EQ(segment_flags(tree.root) & (SEGMENT_BODY_LOADED | SEGMENT_SKELETON), SEGMENT_SKELETON);

  // A record that cannot be read: the copy is incomplete and says so.
  segment_info(tree.root)->record_offset = 1000000;
  MemoryStream out;
  EXPECT_EQ(write_source_copy(nullptr, tree.root, out.stream, 0), 0);
  EXPECT_EQ(write_ok, 0);
}

TEST_F(SourceCopyTest, FailedStreamIsAFailedCopy) {
  tree::TreeGuard tree(sample_program());
  MemoryStream out;
  full_disk_drive = 0;
  global_memory_fail_at(GLOBAL_OP_REALLOC, 1);
  EXPECT_EQ(write_source_copy(nullptr, tree.root, out.stream, 0), 0);
  global_memory_clear_failures();
  EXPECT_EQ(write_ok, 0);
  EXPECT_NE(full_disk_drive, 0);

  EXPECT_EQ(write_source_copy(nullptr, tree.root, nullptr, 0), 0);
}

TEST_F(SourceCopyTest, CopyFlagsComeFromTheSettings) {
  settings.copy_options = COPY_SHORT_INFORMATION | COPY_BLOCK_COMMENT | 0x40;
  EXPECT_EQ(copy_flags_from_settings(), COPY_SHORT_INFORMATION | COPY_BLOCK_COMMENT);
}

}  // namespace
}  // namespace zent
