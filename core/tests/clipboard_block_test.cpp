// Tests of the private clipboard block and the text side of Paste: copy and paste of a part with an on-file body, untrusted blocks, and tab expansion.
#include "core/formats/clipboard_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/document/document.h"
#include "core/platform/dos_file.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/formats/segment_bodies.h"
#include "core/settings/settings.h"
#include "core/tests/document_support.h"
#include "core/tests/message_box_support.h"
#include "core/tests/profile_support.h"
#include "core/tests/tree_support.h"
#include "core/formats/text_stream.h"
#include "core/model/tree_fixup.h"
#include "core/model/work_buffers.h"

namespace zent {
namespace {

using namespace tree;
using testing_support::TempSettingsDir;
namespace fs = std::filesystem;

// A made-up non-null handle; no window is created, the tests just hand it on to calls that take an
// owner window.
WindowRef const kWindow = reinterpret_cast<WindowRef>(0x100);

// --- Text ----------------------------------------------------------------------------------------

TEST(ClipboardTextTest, ExpandTabsFillsToTheNextMultipleOfTheWidth) {
  struct Case {
    const char* text;
    int column;
    const char* expanded;
  };
  // Blanks run from the tab's column to the next multiple of 8. In "a\tb" the tab stands at column
  // 1 and becomes seven blanks; in "x\ty" from column 5 it stands at 6 and becomes two.
  const Case cases[] = {
      {"a\tb", 0, "a       b"},
      {"1234567\tx", 0, "1234567 x"},           // one blank is left to the stop
      {"12345678\tx", 0, "12345678        x"},  // at a stop: a whole width
      {"ab\ncd\te", 0, "ab\ncd      e"},        // a LF starts the columns again
      {"a\rb\tc", 0, "a\rb     c"},             // a CR takes a column
      {"\t\t", 0, "                "},
      {"x\ty", 5, "x  y"},  // from the given column
      {"none", 0, "none"},
  };
  for (const Case& c : cases) {
    // The expansion happens in place, so the buffer needs room for the result, not just the
    // source; the longest one here has 17 characters.
    char buffer[64] = {};
    std::strcpy(buffer, c.text);
    expand_tabs(buffer, c.column, '\t', ' ', 8);
    EXPECT_STREQ(buffer, c.expanded) << c.text;
  }
  // A width of 0 must leave the text as it is. The array could not hold the ten bytes that a width
  // of 8 would need.
  char unchanged[8] = "a\tb";
  expand_tabs(unchanged, 0, '\t', ' ', 0);
  EXPECT_STREQ(unchanged, "a\tb");
  EXPECT_EQ(count_char("a\tb\t", '\t'), 2);
  EXPECT_EQ(count_char(nullptr, '\t'), 0);
}

TEST(ClipboardTextTest, TextCopyIsBoundedByTheData) {
  PoolBalance balance;
  struct Case {
    std::string data;
    bool oem;
    const char* text;  // null: no text
  };
  // Texts with an inner NUL are built with an explicit length, as std::string would otherwise stop
  // at the NUL. The hex escapes stand in literals of their own because the "b" and "e" of "ber"
  // are hex digits and would be read into them.
  const Case cases[] = {
      {"a\tb", false, "a       b"},
      {std::string("abc"), false, "abc"},  // no NUL: the data's end ends it
      {std::string("ab\0cd", 5), false, "ab"},
      {std::string("\0x", 2), false, nullptr},  // empty text
      {"", false, nullptr},
      {"\x81"
       "ber\tx",
       true,
       "\xFC"
       "ber    x"},  // OEM u-umlaut becomes ANSI
      // Box drawing takes the codes of the pair that users' files use, so that it goes back
      // to OEM unchanged.
      {"\xDA\xC4\xBF", true, "\xC0\x97\x92"},
  };
  for (const Case& c : cases) {
    // The data lies in a block of exactly its size, so reading past it would be caught.
    std::vector<char> data(c.data.begin(), c.data.end());
    // An empty vector may return any pointer from data(), so the empty case passes null
    // explicitly.
    char* text = clipboard_text_copy(data.empty() ? nullptr : data.data(), data.size(), c.oem);
    if (!c.text) {
      EXPECT_EQ(text, nullptr) << c.data;
    } else {
      ASSERT_NE(text, nullptr) << c.data;
      EXPECT_STREQ(text, c.text);
    }
    // The copy belongs to the caller. In the cases without text this hands free_block a null.
    free_block(text);
  }
}

// --- Blocks --------------------------------------------------------------------------------------

class ClipboardBlockTest : public ::testing::Test {
 protected:
  // The hooks set in SetUp capture nothing, so they reach the running fixture through this static
  // pointer. One pointer is enough because googletest builds a new fixture for each test and
  // destroys it before the next.
  ClipboardBlockTest() { self = this; }
  ~ClipboardBlockTest() override { self = nullptr; }

  void SetUp() override {
    ASSERT_TRUE(env_.set_up());
    DocumentHost h;
    // The member is read at each call, so a test can assign its tree after SetUp and the document
    // code still finds it.
    h.document_tree = [] { return self->tree; };
    // The counter goes up with each call, giving W1.TMP, W2.TMP and so on in the test's own
    // directory, so no name comes twice within a test.
    h.make_temp_file_name = [](char* buffer) {
      std::strcpy(buffer, self->dir.path("W" + std::to_string(++self->temps) + ".TMP").c_str());
    };
    set_document_host(h);
  }

  void TearDown() override {
    // The tree is freed while the environment still stands, and then set to null so that the
    // document_tree hook cannot hand out freed constructs during tear_down.
    free_construct_list(nullptr, tree);
    tree = nullptr;
    env_.tear_down();
  }

  // A block with a memory-stream header and the bytes behind it.
  static GlobalHandle make_block(const std::string& bytes, std::uint32_t allocated,
                                 std::uint32_t used, std::uint32_t size) {
    // The real size is separate from the two header values, so a test can build a header that
    // contradicts its block. It must be at least 8, or the subtraction in the copy below wraps
    // around. Bytes behind a short payload stay zero.
    GlobalHandle block = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, size);
    auto* p = static_cast<std::uint8_t*>(global_lock(block));
    write_memory_stream_header(p, {allocated, used});
    std::memcpy(p + 8, bytes.data(), std::min<std::size_t>(bytes.size(), size - 8));
    global_unlock(block);
    return block;
  }
  // The bytes of a block behind its header.
  static std::string block_bytes(GlobalHandle block) {
    auto* p = static_cast<const std::uint8_t*>(global_lock(block));
    MemoryStreamHeader h = read_memory_stream_header(p);
    // The used count includes the 8 header bytes, hence the subtraction. The string holds a copy,
    // so the caller may free the block afterwards.
    std::string bytes(reinterpret_cast<const char*>(p) + 8, h.used - 8);
    global_unlock(block);
    return bytes;
  }
  // The block that Copy makes of the list: a wrapping segment whose body is the list.
  static GlobalHandle copy_part(Construct* first) {
    // The wrapper is made empty and the list hung in directly, because the list is only borrowed
    // here: it still belongs to the document.
    Construct* wrapper = wrap_in_segment(nullptr, false);
    segment_info(wrapper)->body = first;
    GlobalHandle block = render_clipboard_diagram(kWindow, wrapper, wrapper);
    // The list is taken out again before the wrapper is freed; otherwise the document's own
    // constructs would be freed with it.
    segment_info(wrapper)->body = nullptr;
    free_construct_list(nullptr, wrapper);
    return block;
  }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const ShownBox& b : boxes.host.boxes) texts.push_back(b.text);
    return texts;
  }

  static ClipboardBlockTest* self;

  // Declared first, so it is constructed before the other members and destroyed after them, when
  // boxes, dir and env_ are already gone.
  PoolBalance balance;
  ScopedRecordingHost boxes;
  TempSettingsDir dir;
  Construct* tree = nullptr;
  int temps = 0;

 private:
  DocumentEnvironment env_;
};

ClipboardBlockTest* ClipboardBlockTest::self = nullptr;

TEST_F(ClipboardBlockTest, CopyAndPasteOfASegmentWhoseBodyIsOnFile) {
  // The nested segment comes second in the top body, behind a statement, and has two statements of
  // its own. Those two are what must survive the trip through file and clipboard.
  tree = complete_loaded_tree(
      nullptr, nullptr,
      segment(1, statement("top"),
              chain({statement("x = 0;"),
                     segment(1, statement("part"), chain({statement("s1();"), statement("s2();")}),
                             SEGMENT_BODY_LOADED, 55)}),
              SEGMENT_BODY_LOADED, 54));
  ASSERT_EQ(write_work_file(kWindow, tree, 0), 1);
  // The save left the top body as a skeleton: the nested segment, its body on file.
  ASSERT_EQ(load_segment_skeleton(tree), 1);
  Construct* part = segment_body(tree);
  while (part && part->kind != KIND_SEGMENT) part = part->next;
  ASSERT_NE(part, nullptr);
  ASSERT_FALSE(segment_flags(part) & SEGMENT_BODY_LOADED) << "the body is only on file";
  // Copied by value before rendering, so that the comparisons below can show any change that the
  // copy leaves in the document's own segments.
  const SegmentInfo before = *segment_info(part);
  const std::uint8_t flags_before = segment_flags(part);
  const std::uint32_t top_offset = segment_info(tree)->record_offset;

  GlobalHandle block = copy_part(part);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(boxes.host.boxes.empty());
  // The document's own segments keep their records.
  EXPECT_EQ(segment_info(part)->record_offset, before.record_offset);
  EXPECT_EQ(segment_info(part)->kept_record_offset, before.kept_record_offset);
  EXPECT_EQ(segment_flags(part), flags_before);
  EXPECT_EQ(segment_info(tree)->record_offset, top_offset);

  // Read before the paste: a pasted segment must get a fresh id above all those given so far, not
  // keep the one it was copied with.
  std::uint32_t ids_before = last_level_id;
  // Loading rebuilds the wrapping segment and take_clipboard_part returns the list inside it. The
  // block is freed right after, so the part must not depend on its memory.
  Construct* pasted = take_clipboard_part(kWindow, load_clipboard_diagram(kWindow, block));
  global_free(block);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->back, nullptr);
  EXPECT_TRUE(segment_flags(pasted) & SEGMENT_BODY_LOADED);  // read at once
  EXPECT_GT(segment_info(pasted)->segment_id, ids_before);
  EXPECT_NE(segment_info(pasted)->segment_id, 55u);
  // The document's segment still has its body on file, so it is loaded now to let describe compare
  // both bodies in full.
  ASSERT_EQ(load_segment_body(part), 1);
  set_segment_number(pasted, segment_number(part));  // numbers come with the place it is pasted at
  EXPECT_EQ(describe(pasted), describe(part));
  // The part was never linked into the tree, so TearDown would not free it.
  free_construct_list(nullptr, pasted);
  EXPECT_TRUE(boxes.host.boxes.empty());

  // The next save writes what the document holds.
  const std::string path = dir.path("AFTER.JAV");
  ASSERT_EQ(save_document(kWindow, path.c_str(), false), 1);
  const std::string source = TempSettingsDir::read(path);
  EXPECT_NE(source.find("s1();"), std::string::npos);
  EXPECT_NE(source.find("s2();"), std::string::npos);
}

TEST_F(ClipboardBlockTest, UntrustedBlocksAreRefusedWithTheirMessage) {
  // A good block to take the diagram bytes from.
  Construct* good_tree = segment(1, statement("w"), statement("body;"), SEGMENT_BODY_LOADED, 3);
  GlobalHandle good = render_clipboard_diagram(kWindow, good_tree, good_tree);
  free_construct_list(nullptr, good_tree);
  ASSERT_NE(good, nullptr);
  const std::string diagram = block_bytes(good);
  global_free(good);
  // Rendering accepts a bare statement as root; it is the loading side that has to refuse it, as
  // the last case checks.
  Construct* statement_root = statement("alone;");
  GlobalHandle loose = render_clipboard_diagram(kWindow, statement_root, statement_root);
  free_construct_list(nullptr, statement_root);
  ASSERT_NE(loose, nullptr);
  const std::string loose_bytes = block_bytes(loose);
  global_free(loose);

  // Header values count from the start of the block, so the whole length is the diagram bytes plus
  // the 8 of the header.
  const std::uint32_t n = static_cast<std::uint32_t>(diagram.size() + 8);
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t allocated, used, size;
    const char* message;  // null: accepted
  };
  // A header must satisfy 8 <= used <= allocated <= block size. In "used beyond allocated" the
  // block has n + 8 bytes, so n + 1 breaks just the middle rule. "plain text" has a consistent
  // header of 16 and fails on its content. "cut short" lowers all three values by 6, so the header
  // passes and the error is found in the diagram itself, which gives the other message.
  const Case cases[] = {
      {"good", diagram, n, n, n, nullptr},
      {"used beyond allocated", diagram, n, n + 1, n + 8,
       "Data in Clipboard does not have Zentavir(C++/VRX) format."},
      {"allocated beyond the block", diagram, n + 64, n, n,
       "Data in Clipboard does not have Zentavir(C++/VRX) format."},
      {"used below the header", diagram, n, 4, n,
       "Data in Clipboard does not have Zentavir(C++/VRX) format."},
      {"plain text", "int a;\r\n", 16, 16, 16,
       "Data in Clipboard does not have Zentavir(C++/VRX) format."},
      {"cut short", diagram.substr(0, diagram.size() - 6), n - 6, n - 6, n - 6,
       "Structure diagram in Clipboard contains a structural error."},
      {"root is no segment", loose_bytes, static_cast<std::uint32_t>(loose_bytes.size() + 8),
       static_cast<std::uint32_t>(loose_bytes.size() + 8),
       static_cast<std::uint32_t>(loose_bytes.size() + 8),
       "Structure diagram in Clipboard contains a structural error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.host.boxes.clear();
    GlobalHandle block = make_block(c.bytes, c.allocated, c.used, c.size);
    Construct* part = take_clipboard_part(kWindow, load_clipboard_diagram(kWindow, block));
    global_free(block);
    if (!c.message) {
      ASSERT_NE(part, nullptr);
      // Only the statement comes back: the wrapping segment "w" is not part of what is pasted.
      EXPECT_EQ(describe(part), "STATEMENT\"body;\"");
      EXPECT_TRUE(boxes.host.boxes.empty());
    } else {
      EXPECT_EQ(part, nullptr);
      // Comparing the whole list also checks that the message is shown exactly once.
      EXPECT_EQ(box_texts(), std::vector<std::string>{c.message});
    }
    free_construct_list(nullptr, part);
  }
}

TEST_F(ClipboardBlockTest, RenderFailsWholeWhenTheBlockCannotGrow) {
  EXPECT_EQ(render_clipboard_diagram(kWindow, nullptr, nullptr), nullptr);
  Construct* list = segment(1, statement("w"), statement("body;"), SEGMENT_BODY_LOADED, 3);
  // The block grows by reallocation while the diagram is written. When that fails, the result is
  // null and not a partly filled block.
  global_memory_fail_at(GLOBAL_OP_REALLOC, 1);
  EXPECT_EQ(render_clipboard_diagram(kWindow, list, list), nullptr);
  global_memory_clear_failures();
  // Running out of memory must not be recorded as a full disk.
  EXPECT_EQ(full_disk_drive, 0);
  global_memory_fail_at(GLOBAL_OP_ALLOC, 1);
  EXPECT_EQ(render_clipboard_diagram(kWindow, list, list), nullptr);
  global_memory_clear_failures();
  EXPECT_TRUE(boxes.host.boxes.empty());
  // Neither failed call took the list over: it was rendered again after the first failure and is
  // still the test's to free.
  free_construct_list(nullptr, list);
}

}  // namespace
}  // namespace zent
