// Tests of the binary diagram file: golden bytes, chunk round trips, acceptance rules, the old layout, fonts and damaged framing.
#include "core/formats/diagram_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/settings/settings.h"
#include "core/tests/message_box_support.h"
#include "core/tests/stream_support.h"
#include "core/tests/tree_support.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"

namespace zent {
namespace {

using namespace tree;

// Builds diagram-file bytes by hand.
struct Bytes : LittleEndianBytes<Bytes> {
  // Eight bytes: three characters and a zero, twice. raw takes exactly three characters, so a
  // shorter code has to be padded by the caller, as "C  " is.
  Bytes& header(const char* edition = "JAV", const char* version = "6.0") {
    return raw(edition, 3).u8(0).raw(version, 3).u8(0);
  }
  // A chunk header takes 10 bytes: 4 for the tag, 2 for the version and 4 for the length. The
  // length counts the body alone. Sub-chunks inside FOPT have the same form, so tests build them
  // with this method too.
  Bytes& chunk(const char* tag, std::uint16_t version, const Bytes& body) {
    return raw(tag, 4).u16(version).u32(static_cast<std::uint32_t>(body.v.size())).raw(body);
  }
  // A tree of one statement.
  static Bytes tree(const char* text = "s") {
    Bytes t;
    t.u8(0xFF).u16(KIND_STATEMENT).u16(0).str(text).u8(0xF0);
    return t;
  }
};

// Owns a construct list for one scope, so the list is freed even when an ASSERT leaves the test
// early. Copying is deleted because two owners would free the same list twice.
struct Owned {
  explicit Owned(Construct* list = nullptr) : p(list) {}
  ~Owned() { free_construct_list(nullptr, p); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Construct* p;
};

// The display options and fonts as the layout and font code would hold them.
struct FakeDisplay {
  bool options[3] = {};
  // Kept in the order of the calls, so a test can check how many fonts arrived, and which came
  // first.
  std::vector<std::pair<int, FontSpec>> adopted;
};
// The lambdas in fake_host capture nothing and reach their state through this global. Assigning a
// new FakeDisplay therefore resets the options and the font list without installing the host
// again.
FakeDisplay g_display;

DiagramFileHost fake_host() {
  DiagramFileHost host;
  host.get_option = [](int option) { return g_display.options[option]; };
  host.set_option = [](int option, bool on) { g_display.options[option] = on; };
  host.adopt_font = [](int command, const FontSpec& stored) {
    // Recording alone would not do: the font also goes into the program's global, because the
    // round trip test writes the file again after loading and expects the same font bytes.
    g_display.adopted.emplace_back(command, stored);
    (command == kPrinterFontCommandId ? printer_font : screen_font) = stored;
  };
  return host;
}

// Turns a font into its stored record, so that tests compare fonts byte by byte with the records
// they put into a file.
ByteVector stored_form(const FontSpec& spec) {
  ByteVector r(kFontRecordSize);
  write_font_spec_bytes(spec, r.data());
  return r;
}

// A plausible stored font record.
ByteVector font_record(const char* face, std::int16_t weight) {
  // The zero fill terminates the names copied below and leaves bytes 50 and 51 clear, which the
  // font handle case sets on purpose.
  ByteVector r(kFontRecordSize, 0);
  auto put16 = [&](std::size_t at, std::int16_t v) {
    // Low byte first. The value becomes unsigned before the shift, so a negative one splits
    // cleanly: -13 is 0xFFF3 and is stored as F3 FF.
    r[at] = static_cast<std::uint8_t>(v);
    r[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
  };
  put16(0, -13);
  put16(8, weight);
  // Copies the name without its zero. There is room for 32 bytes here and at 52, so a face may
  // have at most 31 characters if it is to stay terminated.
  std::memcpy(&r[18], face, std::strlen(face));
  std::memcpy(&r[52], face, std::strlen(face));
  std::memcpy(&r[84], "Regular", 7);
  put16(116, 100);
  put16(120, -13);
  // The weight stands in the record twice, here and at 8, so a test that passes an extreme weight
  // changes both places.
  put16(124, weight);
  // From here on some offsets are odd, which is one more reason to set the values byte by byte and
  // not through a 16-bit pointer.
  put16(127, 16);
  put16(133, 96);
  put16(135, 96);
  return r;
}

// Gives every test the same starting state for the globals that the diagram file code reads and
// writes, and puts the borrowed ones back afterwards. read_file and write_file run the code under
// test over byte vectors, so no real file is needed except for the golden one.
class DiagramFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old pointer has to be saved before it is redirected to the fixture's own paths_, which
    // dies with the fixture.
    saved_paths_ = file_paths;
    init_file_paths(&paths_);
    std::strcpy(paths_.open_dir, "C:\\WORK");
    file_paths = &paths_;
    saved_level_id_ = last_level_id;
    // A recognisable start value: tests that expect the stored level id to be ignored check that
    // it is still 10.
    last_level_id = 10;
    saved_fonts_[0] = screen_font;
    saved_fonts_[1] = printer_font;
    screen_font = printer_font = FontSpec();
    g_display = FakeDisplay();
    set_diagram_file_host(fake_host());
    load_ok = 1;
    write_ok = 1;
    format_error_reported = 0;
    tree_writer_flags = 0;
    segment_file = nullptr;
    set_segment_body_hooks({});
    // The two texts are pool blocks owned by these globals. They are freed before the pointers are
    // cleared, since otherwise the blocks would be lost.
    free_block(short_info);
    free_block(last_modification);
    short_info = last_modification = nullptr;
    last_modification_time = 0;
    // Lies in the open_dir set above. The messages expected below name the file just as A.JAV,
    // without the directory.
    std::strcpy(document_.path, "C:\\WORK\\A.JAV");
  }
  void TearDown() override {
    // Tests leave their texts in the globals, whether set by hand or by a load, and rely on this
    // to free them. For the same reason a test must store pool copies there and not literals.
    free_block(short_info);
    free_block(last_modification);
    short_info = last_modification = nullptr;
    last_modification_time = 0;
    set_diagram_file_host({});
    screen_font = saved_fonts_[0];
    printer_font = saved_fonts_[1];
    file_paths = saved_paths_;
    last_level_id = saved_level_id_;
    // Reading a header overwrites these globals, even when the header is refused, so the usual
    // values are put back. The 4 bytes include the terminating zero.
    std::memcpy(file_edition, "JAV", 4);
    std::memcpy(file_version, "6.0", 4);
    file_format_subversion = kTreeFormatSubversion;
  }

  // Reads a whole file from bytes, as a document of that source.
  Construct* read_file(const ByteVector& bytes, std::uint16_t flags = READ_KEEP_LINES,
                       std::uint16_t source = DOC_SOURCE_FILE) {
    ByteSource data(bytes);
    document_.stream = data.stream;
    document_.source = source;
    // Set here because the reader does not turn a failed state back into success; without it one
    // failing case would spoil the next read in the same test.
    load_ok = 1;
    format_error_reported = 0;
    Construct* tree = read_diagram_file(nullptr, &document_, flags);
    // data ends with this function, so the document must not keep a pointer to its stream. A
    // segment body left on file can therefore not be fetched through document_ later.
    document_.stream = nullptr;
    return tree;
  }

  // Writes header and tree as one file in memory. With header_flags 0 the information, date,
  // option and level chunks stand between the two; with HEADER_ONLY the TREE chunk follows the 8
  // header bytes directly.
  ByteVector write_file(Construct* tree, std::uint8_t header_flags = 0) {
    ByteSink sink;
    write_ok = 1;
    write_diagram_header(sink.stream, header_flags, "JAV");
    write_tree_chunk(nullptr, tree, nullptr, sink.stream, 0);
    return sink.bytes();
  }

  // Declared first, so it is constructed before the other members and destroyed after them, and
  // its lifetime encloses SetUp and TearDown with all the blocks they free.
  PoolBalance balance_;
  ScopedRecordingHost boxes_;
  DocumentFile document_{};

 private:
  FilePaths paths_{};
  FilePaths* saved_paths_ = nullptr;
  std::uint32_t saved_level_id_ = 0;
  FontSpec saved_fonts_[2];
};

// Binary mode keeps line end bytes as they are. A file that cannot be opened gives an empty vector
// and no error, so the caller has to check the size.
ByteVector read_data_file(const char* name) {
  std::ifstream in(std::string(ZENT_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- Golden file and round trips -------------------------------------------------------------

TEST_F(DiagramFileTest, GoldenFileOfOneSegment) {
  const ByteVector golden = read_data_file("segment_x.zdf");
  // Stops here if the data file is missing, before the comparisons below report misleading
  // differences.
  ASSERT_EQ(golden.size(), 51u);
  Owned tree(segment(1, nullptr, statement("x"), SEGMENT_BODY_LOADED, 5));
  EXPECT_EQ(write_file(tree.p, HEADER_ONLY), golden);
  EXPECT_EQ(write_ok, 1);

  Owned read(read_file(golden));
  ASSERT_EQ(load_ok, 1);
  // The read did not ask for READ_BODIES_NOW, so the body "x" is not loaded; the segment keeps its
  // id and the offset of its record instead.
  EXPECT_EQ(describe(read.p), "SEGMENT#0{HEADER:[] BODY:<on file>}");
  EXPECT_EQ(segment_info(read.p)->segment_id, 5u);
  EXPECT_EQ(segment_info(read.p)->record_offset, 29u);  // 8 header + 10 chunk header + 11
  EXPECT_EQ(segment_flags(read.p), SEGMENT_BODY_ON_FILE);
  EXPECT_STREQ(document_.edition, "JAV");
  EXPECT_STREQ(document_.version, "6.0");
  EXPECT_EQ(document_.format_subversion, 14);
}

// Writes a file with all values set, clears the globals, reads it back and writes it again. Equal
// bytes at the end show that nothing was lost, including what describe would not print.
TEST_F(DiagramFileTest, EveryChunkRoundTrips) {
  short_info = pool_strdup("short\r\ninfo");
  last_modification = pool_strdup("21.12.2024 10:00");
  last_modification_time = 0x12345678;
  last_level_id = 4711;
  g_display.options[OPTION_IF_VERTICAL] = true;
  g_display.options[OPTION_LINE_NUMBERS] = true;
  const ByteVector screen = font_record("Arial", 400), printer = font_record("Courier New", 700);
  read_font_spec_bytes(screen.data(), kFontRecordSize, &screen_font);
  read_font_spec_bytes(printer.data(), kFontRecordSize, &printer_font);
  screen_font.font = reinterpret_cast<void*>(0x77);  // a live font handle is never stored
  Owned tree(chain({statement("a"), segment(0, chain({statement("t")}), statement("b"), SEGMENT_BODY_LOADED, 9)}));
  const ByteVector first = write_file(tree.p);
  ASSERT_EQ(write_ok, 1);

  // The chunks, in their order, each with its version.
  std::vector<std::string> tags;
  // Walks the chunks behind the 8 header bytes. The condition makes sure that a whole 10-byte
  // chunk header is left before its length is read.
  for (std::size_t at = 8; at + 10 <= first.size();) {
    tags.push_back(std::string(first.begin() + static_cast<std::ptrdiff_t>(at),
                               first.begin() + static_cast<std::ptrdiff_t>(at) + 4) +
                   std::to_string(first[at + 4] | (first[at + 5] << 8)));
    // The top byte is widened to unsigned before the shift, since shifting an int of 128 or more
    // by 24 would leave the int range.
    std::uint32_t length = first[at + 6] | (first[at + 7] << 8) | (first[at + 8] << 16) |
                           (static_cast<std::uint32_t>(first[at + 9]) << 24);
    // Jumps over the body as well, so the option and font sub-chunks inside FOPT do not show up in
    // tags.
    at += 10 + length;
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"KINF1", "DATE2", "PVER1", "ENDI1", "FOPT1", "OLEL2", "TREE14"}));

  // Everything that was written is wiped, so the values checked after the read can only have come
  // from the file.
  free_block(short_info);
  free_block(last_modification);
  short_info = last_modification = nullptr;
  last_modification_time = 0;
  last_level_id = 0;
  g_display = FakeDisplay();
  screen_font = printer_font = FontSpec();

  // The bodies are loaded at once because the tree is written again below, when the stream it came
  // from is gone.
  Owned read(read_file(first, READ_KEEP_LINES | READ_BODIES_NOW));
  ASSERT_EQ(load_ok, 1);
  EXPECT_STREQ(short_info, "short\r\ninfo");
  EXPECT_STREQ(last_modification, "21.12.2024 10:00");
  EXPECT_EQ(last_modification_time, 0x12345678u);
  EXPECT_EQ(last_level_id, 4711u);
  EXPECT_TRUE(g_display.options[OPTION_IF_VERTICAL]);
  EXPECT_FALSE(g_display.options[OPTION_SEGMENT_NUMBERS]);
  EXPECT_TRUE(g_display.options[OPTION_LINE_NUMBERS]);
  ASSERT_EQ(g_display.adopted.size(), 2u);
  EXPECT_EQ(g_display.adopted[0].first, kScreenFontCommandId);
  EXPECT_EQ(stored_form(g_display.adopted[0].second), screen);
  EXPECT_EQ(g_display.adopted[0].second.font, nullptr);
  EXPECT_EQ(g_display.adopted[1].first, kPrinterFontCommandId);
  EXPECT_EQ(stored_form(g_display.adopted[1].second), printer);
  EXPECT_TRUE(boxes_.host.boxes.empty());

  EXPECT_EQ(write_file(read.p), first);
}

TEST_F(DiagramFileTest, WriterIdentification) {
  // Even without a tree the writer puts out the chunks before it, and PVER is one of them.
  const ByteVector bytes = write_file(nullptr);
  const std::string expected = text(IDS_PROGRAM_TITLE) + " V" + text(157) + ", " +
                               text(IDS_BUILD_DATE) + ", " + text(IDS_BUILD_TIME);
  const std::string all(bytes.begin(), bytes.end());
  std::size_t pver = all.find("PVER");
  ASSERT_NE(pver, std::string::npos);
  // The text begins 12 bytes after the start of the tag: 10 bytes of chunk header and a 2-byte
  // string count.
  EXPECT_EQ(all.substr(pver + 12, expected.size()), expected);
  // Fixes the first 17 characters literally, so a wrong entry in the text table is noticed
  // although expected is built from that same table.
  EXPECT_EQ(all.substr(pver + 12, 17), "Zentavir(JAV) V6.");
}

// --- Acceptance rules ----------------------------------------------------------------------------

TEST_F(DiagramFileTest, HeaderAcceptance) {
  struct Case {
    ByteVector start;
    std::uint16_t source;
    // Serves twice: as the expected return value and as the expected load_ok.
    int accepted;
    const char* message;  // null: none
    const char* edition;
    const char* version;
  } cases[] = {
      {{'J', 'A', 'V', 0, '6', '.', '0', 0}, DOC_SOURCE_FILE, 1, nullptr, "JAV", "6.0"},
      {{'C', ' ', ' ', 0, '6', '.', '0', 0}, DOC_SOURCE_FILE, 1, nullptr, "C  ", "6.0"},
      {{'V', 'R', 'X', 0, '3', '.', '0', 0}, DOC_SOURCE_FILE, 1, nullptr, "VRX", "3.0"},
      {{'J', 'A', 'V', 0, '1', '.', '5', 0}, DOC_SOURCE_FILE, 1, nullptr, "JAV", "1.5"},
      {{'J', 'A', 'V', 0, 'A', 'B', 'C', 0}, DOC_SOURCE_FILE, 1, nullptr, "JAV", "ABC"},
      {{'2', '.', '5', 0}, DOC_SOURCE_FILE, 1, nullptr, "VR ", "2.5"},
      {{'C', 'O', 'B', 0, '6', '.', '0', 0}, DOC_SOURCE_FILE, 0,
       "Data in A.JAV does not have Zentavir(C++/VRX) format.", "COB", "6.0"},
      {{'C', 'O', 'B', 0, '6', '.', '0', 0}, DOC_SOURCE_CLIPBOARD, 0,
       "Data in Clipboard does not have Zentavir(C++/VRX) format.", "COB", "6.0"},
      {{'C', 'P', 'P', 0, '6', '.', '0', 0}, DOC_SOURCE_EMBEDDED, 0,
       "Data in embedded object does not have Zentavir(C++/VRX) format.", "CPP", "6.0"},
      {{'x'}, DOC_SOURCE_FILE, 0, "Data in A.JAV does not have Zentavir(C++/VRX) format.", "x", ""},
      {{'J', 'A', 'V', 0, '1', '.', '4', 0}, DOC_SOURCE_FILE, 0,
       "Structure diagram in A.JAV has Zentavir(JAV) format 1.4. This format is not supported.", "JAV",
       "1.4"},
      {{'C', ' ', ' ', 0, '0', '.', '9', 0}, DOC_SOURCE_CLIPBOARD, 0,
       "Structure diagram in Clipboard has Zentavir(C) format 0.9. This format is not supported.", "C  ",
       "0.9"},
  };
  // The cases mark the limits: JAV 1.5 is accepted and 1.4 refused, while the non-numeric version
  // "ABC" passes. A start of just "2.5" has no edition code and gives "VR ". Edition and version
  // are checked for refused headers too, since the reader sets them before it decides.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition + std::string("/") + c.version);
    boxes_.host.boxes.clear();
    format_error_reported = 0;
    load_ok = 1;
    ByteSource data(c.start);
    // Calls the header reader directly, because these bytes have no tree and a full load would
    // fail in every case.
    EXPECT_EQ(read_diagram_header(data.stream, &document_, true, c.source), c.accepted);
    EXPECT_EQ(load_ok, c.accepted);
    EXPECT_STREQ(file_edition, c.edition);
    EXPECT_STREQ(file_version, c.version);
    if (c.message) {
      ASSERT_EQ(boxes_.host.boxes.size(), 1u);
      EXPECT_EQ(boxes_.host.boxes[0].text, c.message);
      EXPECT_EQ(format_error_reported, 1);
    } else {
      EXPECT_TRUE(boxes_.host.boxes.empty());
    }
  }
  // Without reporting nothing is shown.
  boxes_.host.boxes.clear();
  // The same COB header that gave a message above, now with reporting switched off: it is still
  // refused, but silently.
  ByteSource cob(ByteVector{'C', 'O', 'B', 0, '6', '.', '0', 0});
  format_error_reported = 0;
  EXPECT_EQ(read_diagram_header(cob.stream, &document_, false, DOC_SOURCE_FILE), 0);
  EXPECT_TRUE(boxes_.host.boxes.empty());
}

TEST_F(DiagramFileTest, TreeOfAnUnknownSubversionIsRefused) {
  struct Case {
    std::uint16_t source;
    // One TREE chunk is written for each entry, so an empty list gives a file that is only a
    // header.
    std::vector<std::uint16_t> tree_versions;
    const char* message;
  } cases[] = {
      {DOC_SOURCE_FILE, {15},
       "Structure diagram in A.JAV has Zentavir(JAV) format 6.0.15. This format is not supported."},
      {DOC_SOURCE_CLIPBOARD, {15, 17},
       "Structure diagram in Clipboard has Zentavir(JAV) format 6.0.17. This format is not supported."},
      {DOC_SOURCE_EMBEDDED, {16},
       "Structure diagram in embedded object has Zentavir(JAV) format 6.0.16. This format is not supported."},
      {DOC_SOURCE_FILE, {0}, nullptr},  // no tree, no message: the load's structural error
      {DOC_SOURCE_FILE, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree_versions.size());
    boxes_.host.boxes.clear();
    Bytes file;
    file.header();
    // With versions 15 and 17 in one file a single message is expected, and it names 17. Version 0
    // brings no message, yet the load still fails because no tree was read.
    for (std::uint16_t v : c.tree_versions) file.chunk("TREE", v, Bytes::tree());
    Owned read(read_file(file.v, READ_KEEP_LINES, c.source));
    EXPECT_EQ(load_ok, 0);
    if (c.message) {
      ASSERT_EQ(boxes_.host.boxes.size(), 1u);
      EXPECT_EQ(boxes_.host.boxes[0].text, c.message);
    } else {
      EXPECT_TRUE(boxes_.host.boxes.empty());
    }
  }
  // A readable TREE chunk beside one of a later version is taken.
  Bytes mixed;
  // The version 15 chunk comes first, so the reader has to go past it to reach the tree it can
  // read.
  mixed.header().chunk("TREE", 15, Bytes::tree("new")).chunk("TREE", 14, Bytes::tree("ok"));
  Owned read(read_file(mixed.v));
  EXPECT_EQ(load_ok, 1);
  EXPECT_EQ(describe(read.p), "STATEMENT\"ok\"");
}

TEST_F(DiagramFileTest, FilesBeforeVersionThreeHaveNoChunks) {
  struct Case {
    Bytes file;
    const char* short_text;
    const char* modification;
    std::uint32_t stamp;
  } cases[5] = {};
  // A host-edition file that begins with its version 2.5: counted strings.
  cases[0].file.raw("2.5", 3).u8(0).str("info").str("mod").u32(77).u8(0xFF).u16(15).u16(0).str("s").u8(0xF0);
  cases[0].short_text = "info";
  cases[0].modification = "mod";
  cases[0].stamp = 77;
  // Version 2.4: still the old string layout.
  cases[1].file.raw("2.4", 3).u8(0).u8(0xFF).raw("old", 4).u8(0xFF).raw("m", 2).u32(5);
  cases[1].file.u8(0xFF).u16(15).u16(0).u8(0xFF).raw("s", 2).u8(0xF0);
  cases[1].short_text = "old";
  cases[1].modification = "m";
  cases[1].stamp = 5;
  // Version 2.1 has only the short information, 2.0 neither.
  cases[2].file.raw("2.1", 3).u8(0).u8(0xF0).u8(0xFF).u16(15).u16(0).u8(0xFF).raw("s", 2).u8(0xF0);
  cases[3].file.raw("2.0", 3).u8(0).u8(0xFF).u16(15).u16(0).u8(0xFF).raw("s", 2).u8(0xF0);
  // An edition file of version 2.9 with header and tree behind it.
  cases[4].file.header("JAV", "2.9").str("nine").str(nullptr).u32(0).u8(0xFF).u16(15).u16(0).str("s").u8(0xF0);
  cases[4].short_text = "nine";
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // The globals are not reset between the cases. The second leaves "old", "m" and 5 behind, so
    // the null texts and the zero stamp expected for the third show that a load also clears old
    // values.
    Owned read(read_file(cases[i].file.v));
    ASSERT_EQ(load_ok, 1);
    EXPECT_EQ(describe(read.p), "STATEMENT\"s\"");
    EXPECT_EQ(document_.format_subversion, 1);
    if (cases[i].short_text)
      EXPECT_STREQ(short_info, cases[i].short_text);
    else
      EXPECT_EQ(short_info, nullptr);
    if (cases[i].modification)
      EXPECT_STREQ(last_modification, cases[i].modification);
    else
      EXPECT_EQ(last_modification, nullptr);
    EXPECT_EQ(last_modification_time, cases[i].stamp);
  }
  // Tells of the last case, the one whose file begins with an edition code.
  EXPECT_STREQ(document_.edition, "JAV");
}

TEST_F(DiagramFileTest, DateChunkVersions) {
  struct Case {
    std::uint16_t version;
    std::uint32_t stored;
    std::uint32_t read;
  } cases[] = {
      {1, 0xFFFFFFF0u, 0xFFFFFFF0u + 0x7C543000u},
      {1, 1000, 1000},
      {2, 0xFFFFFFF0u, 0xFFFFFFF0u},
      {3, 1234, 0},  // not taken
  };
  // For version 1 the stored 0xFFFFFFF0 is shifted and wraps in 32 bits: adding 0x7C543000 gives
  // 0x7C542FF0. The small value 1000 stays as it is, and so does the large one under version 2.
  // The version 3 chunk is skipped and the stamp is 0, not the value left by the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Bytes date;
    date.str("when").u32(c.stored);
    Bytes file;
    file.header().chunk("DATE", c.version, date).chunk("TREE", 14, Bytes::tree());
    Owned read(read_file(file.v));
    ASSERT_EQ(load_ok, 1);
    EXPECT_EQ(last_modification_time, c.read);
  }
}

TEST_F(DiagramFileTest, UnknownChunksAndVersionsAreSkippedSilently) {
  Bytes options;
  options.chunk("IFDA", 2, Bytes().u8(1));   // another version
  options.chunk("ZZZZ", 1, Bytes().u8(1).u8(2));
  // The one sub-chunk here with a known tag and version. It stands behind two that are skipped, so
  // its option is set only if their lengths were stepped over correctly.
  options.chunk("LEVN", 1, Bytes().u8(1));
  options.chunk("SFON", 4, Bytes().raw(font_record("Arial", 400).data(), kFontRecordSize));
  Bytes file;
  file.header();
  file.chunk("XTRA", 1, Bytes().u32(0xDEADBEEF));
  file.chunk("KINF", 2, Bytes().str("not taken"));
  file.chunk("FOPT", 1, options);
  file.chunk("OLEL", 1, Bytes().u32(999));  // version 1 is not taken
  file.chunk("TREE", 14, Bytes::tree());
  // An empty chunk behind the tree: the reader must accept a length of 0 and go on to the end of
  // the file.
  file.chunk("TAIL", 1, Bytes());
  Owned read(read_file(file.v));
  EXPECT_EQ(load_ok, 1);
  EXPECT_TRUE(boxes_.host.boxes.empty());
  EXPECT_EQ(short_info, nullptr);
  EXPECT_FALSE(g_display.options[OPTION_IF_VERTICAL]);
  EXPECT_TRUE(g_display.options[OPTION_SEGMENT_NUMBERS]);
  EXPECT_TRUE(g_display.adopted.empty());
  // Still the value from SetUp and not the 999 in the file.
  EXPECT_EQ(last_level_id, 10u);
}

TEST_F(DiagramFileTest, NoHeaderValuesKeepsTheProgramsValues) {
  // Pool copies, because TearDown frees these globals as pool blocks.
  short_info = pool_strdup("mine");
  last_modification = pool_strdup("my date");
  last_modification_time = 3;
  g_display.options[OPTION_LINE_NUMBERS] = true;
  Bytes options;
  // Stores the opposite of the option set above, so a value wrongly taken from the file would
  // show.
  options.chunk("LINN", 1, Bytes().u8(0)).chunk("PFON", 3, Bytes().raw(font_record("Arial", 400).data(), kFontRecordSize));
  Bytes file;
  file.header().chunk("KINF", 1, Bytes().str("theirs")).chunk("DATE", 2, Bytes().str("their date").u32(9));
  file.chunk("FOPT", 1, options).chunk("OLEL", 2, Bytes().u32(5000)).chunk("TREE", 14, Bytes::tree());
  // With READ_NO_HEADER_VALUES the chunks before the tree are still stepped over, but their
  // contents do not reach the globals; the tree itself is loaded as usual.
  Owned read(read_file(file.v, READ_KEEP_LINES | READ_NO_HEADER_VALUES));
  ASSERT_EQ(load_ok, 1);
  EXPECT_STREQ(short_info, "mine");
  EXPECT_STREQ(last_modification, "my date");
  EXPECT_EQ(last_modification_time, 3u);
  EXPECT_TRUE(g_display.options[OPTION_LINE_NUMBERS]);
  EXPECT_TRUE(g_display.adopted.empty());
  EXPECT_EQ(last_level_id, 10u);
}

// --- Fonts ------------------------------------------------------------------------------------------

TEST_F(DiagramFileTest, FontChunksAreReadFieldByFieldAndChecked) {
  ByteVector good = font_record("Arial", 400);
  ByteVector unterminated = good;
  // Fills all 32 bytes of the face name, so no zero is left in it. The expected form further down
  // has 31 letters: the reader gives up the last one to terminate the name.
  std::memset(&unterminated[52], 'A', 32);
  ByteVector heavy = font_record("Arial", 5000);
  ByteVector huge = font_record("Arial", 400);
  // Together with the next line this stores 0x7FFF, or 32767, low byte first.
  huge[116] = 0xFF;  // point size far out of range
  huge[117] = 0x7F;
  ByteVector with_handle = good;
  with_handle[50] = 1;
  with_handle[51] = 2;
  // The older record is the front part of the newer one, cut at kFontRecordOldSize. What lies
  // behind the cut is expected as zeros once the font is read and stored again.
  ByteVector old_form(good.begin(), good.begin() + kFontRecordOldSize);
  ByteVector old_read = good;  // the older form reads no resolution
  std::fill(old_read.begin() + kFontRecordOldSize, old_read.end(), 0);
  ByteVector unterminated_read = good;
  std::memset(&unterminated_read[52], 'A', 31);
  struct Case {
    const char* name;
    std::uint16_t version;
    ByteVector body;
    bool adopted;
    ByteVector read;
  } cases[] = {
      {"version 3", 3, good, true, good},
      {"version 2", 2, old_form, true, old_read},
      {"short chunk", 3, ByteVector(good.begin(), good.begin() + 100), false, {}},
      {"version 1", 1, good, false, {}},
      {"unterminated face", 3, unterminated, true, unterminated_read},
      {"weight out of range", 3, heavy, false, {}},
      {"point size out of range", 3, huge, false, {}},
      {"font handle", 3, with_handle, true, good},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_display = FakeDisplay();
    Bytes options;
    // The chunk length is taken from the body, so even the 100-byte record is framed correctly. It
    // is the font that gets refused there, not the file.
    options.chunk("SFON", c.version, Bytes().raw(c.body.data(), c.body.size()));
    options.chunk("LEVN", 1, Bytes().u8(1));  // what follows is still read in step
    Bytes file;
    file.header().chunk("FOPT", 1, options).chunk("TREE", 14, Bytes::tree());
    Owned read(read_file(file.v));
    ASSERT_EQ(load_ok, 1);
    EXPECT_TRUE(g_display.options[OPTION_SEGMENT_NUMBERS]);
    ASSERT_EQ(g_display.adopted.size(), c.adopted ? 1u : 0u);
    // A refused font leaves adopted empty, so there is no first entry to look at.
    if (!c.adopted) continue;
    const FontSpec& spec = g_display.adopted[0].second;
    EXPECT_EQ(spec.face[31], '\0');
    EXPECT_EQ(spec.font, nullptr);
    EXPECT_EQ(stored_form(spec), c.read);
  }
}

// With an empty host the reader sets the global fonts itself, but leaves alone a font that has a
// live handle. Only the screen font gets a handle here, so its face stays empty while the printer
// font becomes Courier.
TEST_F(DiagramFileTest, WithoutFontCodeAFontInUseIsNotReplaced) {
  set_diagram_file_host({});
  Bytes options;
  options.chunk("SFON", 3, Bytes().raw(font_record("Arial", 400).data(), kFontRecordSize));
  options.chunk("PFON", 3, Bytes().raw(font_record("Courier", 700).data(), kFontRecordSize));
  Bytes file;
  file.header().chunk("FOPT", 1, options).chunk("TREE", 14, Bytes::tree());
  screen_font.font = reinterpret_cast<void*>(0x55);
  Owned read(read_file(file.v));
  ASSERT_EQ(load_ok, 1);
  EXPECT_STREQ(screen_font.face, "");
  EXPECT_STREQ(printer_font.face, "Courier");
  screen_font.font = nullptr;
}

// --- Damaged framing -------------------------------------------------------------------------------

TEST_F(DiagramFileTest, DamagedFramingFailsTheLoad) {
  Bytes overrunning_option;
  // Claims 50 bytes of body but holds one, so it reaches past the end of the FOPT chunk around it.
  overrunning_option.raw("IFDA", 4).u16(1).u32(50).u8(1);
  Bytes six_byte_kinf;  // the string says 9 characters, the chunk holds 6 bytes
  // The count 10 covers nine letters and a zero. The chunk length 6 has room for the 2-byte count
  // and four letters, so the string runs over its chunk.
  six_byte_kinf.raw("KINF", 4).u16(1).u32(6).u16(10).raw("abcdefghi", 9);
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"sub-chunk past its FOPT", Bytes().header().chunk("FOPT", 1, overrunning_option).chunk("TREE", 14, Bytes::tree())},
      {"string past its chunk", Bytes().header().raw(six_byte_kinf).chunk("TREE", 14, Bytes::tree())},
      {"tree past its chunk", Bytes().header().raw("TREE", 4).u16(14).u32(3).raw(Bytes::tree())},
      {"chunk header cut", Bytes().header().chunk("TREE", 14, Bytes::tree()).raw("ENDI", 4).u8(1)},
      {"chunk length past 2 GB", Bytes().header().raw("XTRA", 4).u16(1).u32(0xFFFFFFF0u)},
      {"header only", Bytes().header()},
  };
  // A tree that was read completely does not save the load: in "chunk header cut" five bytes
  // follow it, too few for a 10-byte chunk header. "header only" is well framed but fails for want
  // of a tree.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned read(read_file(c.file.v));
    EXPECT_EQ(load_ok, 0);
  }
}

// Cuts a valid file at each possible length. Since TREE is the last chunk, even a cut exactly
// between two chunks leaves a file without a tree, so no length short of the full one may load.
TEST_F(DiagramFileTest, EveryTruncationFailsWithoutLeaks) {
  short_info = pool_strdup("info");
  Owned tree(chain({statement("a"), segment(0, chain({statement("t")}), statement("b"), SEGMENT_BODY_LOADED, 9)}));
  const ByteVector full = write_file(tree.p);
  for (std::uint16_t flags : {std::uint16_t{READ_KEEP_LINES}, std::uint16_t{READ_KEEP_LINES | READ_BODIES_NOW}}) {
    // Proves first that the uncut file loads with these flags, so the failures below come from the
    // cut.
    Owned whole(read_file(full, flags));
    ASSERT_EQ(load_ok, 1);
    for (std::size_t n = 0; n < full.size(); ++n) {
      SCOPED_TRACE(n);
      // Whatever part of a tree a failed read hands back is freed by Owned at the end of the pass.
      Owned read(read_file(ByteVector(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)), flags));
      EXPECT_EQ(load_ok, 0);
    }
  }
}

TEST_F(DiagramFileTest, SecondTreeChunkIsIgnored) {
  Bytes file;
  // Both chunks are readable, unlike in the subversion test, so this decides which of them counts:
  // the first.
  file.header().chunk("TREE", 14, Bytes::tree("first")).chunk("TREE", 14, Bytes::tree("second"));
  Owned read(read_file(file.v));
  EXPECT_EQ(load_ok, 1);
  EXPECT_EQ(describe(read.p), "STATEMENT\"first\"");
}

TEST_F(DiagramFileTest, CallersFailedLoadStaysFailed) {
  Bytes file;
  file.header().chunk("TREE", 14, Bytes::tree());
  ByteSource data(file.v);
  document_.stream = data.stream;
  // read_file would set load_ok back to 1, so the reader is called directly. The file itself is
  // valid, and the 0 must survive a load that finds no error.
  load_ok = 0;
  Owned read(read_diagram_file(nullptr, &document_, READ_KEEP_LINES));
  document_.stream = nullptr;
  EXPECT_EQ(load_ok, 0);
}

TEST_F(DiagramFileTest, EditionCodes) {
  struct Case {
    const char* code;
    int index;
    bool equal;
  } cases[] = {
      {"C  ", EDITION_C, true},  {"C", EDITION_C, true},   {"COB", EDITION_COB, true},
      {"VR ", EDITION_VR, true}, {"VRX", EDITION_VR, false}, {"C++", EDITION_CXX, true},
      {"JAV", EDITION_C, false}, {"CO", EDITION_COB, false}, {"C  ", 11, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The comparison returns 0 for equality. Trailing blanks may be missing, so "C" matches "C  ",
    // but a missing letter counts: "CO" is not COB. The index 11 matches nothing here.
    EXPECT_EQ(compare_edition_code(c.code, c.index) == 0, c.equal);
  }
  EXPECT_TRUE(is_edition_code("ASM"));
  EXPECT_TRUE(is_edition_code("DS "));
  // JAV is not in this list although the header test accepts it as the edition of a file, so this
  // function alone does not tell which files can be read.
  EXPECT_FALSE(is_edition_code("JAV"));
  EXPECT_FALSE(is_edition_code(""));
}

}  // namespace
}  // namespace zent
