// Tests of documents: file kinds, open by kind with its questions, the private work file, insert, standard files, the embedded load and the small helpers.
#include "core/document/document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/platform/dos_file.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/formats/host_conversion.h"
#include "core/model/pool.h"
#include "core/platform/profile.h"
#include "core/formats/segment_bodies.h"
#include "core/settings/settings.h"
#include "core/source/source_parser.h"
#include "core/tests/document_support.h"
#include "core/tests/message_box_support.h"
#include "core/tests/profile_support.h"
#include "core/tests/tree_support.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"
#include "core/model/tree_fixup.h"
#include "core/model/work_buffers.h"

namespace zent {
namespace {

using namespace tree;
using testing_support::TempSettingsDir;
namespace fs = std::filesystem;

// An arbitrary non-null handle value, passed on to the code under test and its hooks but not
// dereferenced in this file.
WindowRef const kWindow = reinterpret_cast<WindowRef>(0x100);

std::string read_all(const std::string& path) { return TempSettingsDir::read(path); }

// A binary diagram file of the edition holding the list (its bodies written in full).
void write_diagram(const std::string& path, Construct* list, const char* edition) {
  // The assertions need a function returning void, and a fatal one leaves just this helper; the
  // calling test goes on with whatever file is there.
  TextStream* s = stream_open(path.c_str(), nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
  ASSERT_NE(s, nullptr);
  // Write errors are collected in this global, so it is set to 1 before writing and checked after
  // the tree is out.
  write_ok = 1;
  write_diagram_header(s, 0, edition);
  write_tree_chunk(nullptr, list, nullptr, s, TREE_WRITE_FOREIGN_STREAM);
  ASSERT_EQ(write_ok, 1);
  ASSERT_EQ(stream_close(s), 0);
}

// The test diagram: a top segment with a statement, an if and a nested segment.
Construct* make_diagram() {
  // The ids 40 and 41 are fixed so that tests can tell whether a load keeps them or gives new
  // ones. The null third part of the if shows as PLACEHOLDER(IF, ELSE) once the diagram has been
  // read back.
  Construct* inner = segment(1, statement("inner"), statement("deep"), SEGMENT_BODY_LOADED, 41);
  return segment(
      1, statement("top"),
      chain({statement("a = 1;"),
             make_with_header_text(KIND_IF, nullptr, {statement("a"), statement("b();"), nullptr}),
             inner}),
      SEGMENT_BODY_LOADED, 40);
}

// Makes every body of the list resident, so that describe shows the whole tree.
void load_all(Construct* list) {
  for (Construct* c = list; c; c = c->next) {
    // The body has to be read before the children are walked, or segments nested inside it would
    // be missed.
    if (c->kind == KIND_SEGMENT && !(segment_flags(c) & SEGMENT_BODY_LOADED)) load_segment_body(c);
    for_each_child_list(1, c, [](Construct* child) {
      load_all(child);
      return 0;
    });
  }
}

// Stands in for the application around the document code. The callbacks have no captures and work
// on the running test through the static `self`; a loaded tree reaches `tree` through the view
// hook or `new_document`, and the fixture frees it in TearDown.
class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() { self = this; }
  ~DocumentTest() override { self = nullptr; }

  void SetUp() override {
    ASSERT_TRUE(env_.set_up(dir.path("zent.ini")));
    SourceParseHost parse_host;
    fill_document_parse_host(&parse_host);
    set_source_parse_host(parse_host);
    // Needed for opening files of the VRX edition; `tear_down` of the environment removes it
    // again.
    install_host_conversion();

    DocumentHost h;
    h.document_tree = [] { return self->tree; };
    // Frees the fixture's tree and clears the document's files, so a test can open several
    // documents in a row without leaking the earlier ones.
    h.discard_document = [](WindowRef, bool) { discard_test_document(&self->tree); };
    // Counts the calls because a failed or declined open must end in exactly one new document,
    // while a successful one makes none.
    h.new_document = [](WindowRef window, const char*) {
      ++self->new_documents;
      self->tree = set_diagram_tree(window, wrap_in_segment(nullptr, true));
    };
    // Names are numbered from W1.TMP upwards and lie in a folder of their own, so a test can look
    // there for leftovers.
    h.make_temp_file_name = [](char* buffer) {
      std::string name = self->work_dir_path("W" + std::to_string(++self->temp_counter) + ".TMP");
      std::strcpy(buffer, name.c_str());
    };
    // Recorded as the list's number, a space and the path: "0 ..." after an open and "1 ..." after
    // an insert.
    h.push_recent_file = [](int list, const char* path) {
      self->recent.push_back(std::to_string(list) + " " + path);
    };
    h.current_command = [] { return self->command; };
    h.set_current_command = [](std::uint16_t command) { self->command = command; };
    h.set_mode_prompt = [](unsigned id) { self->mode_prompt = static_cast<int>(id); };
    // An empty `program_dir` reports that the program's directory is unknown, which takes that
    // place out of the search for standard files.
    h.program_directory = [](char* buffer, std::size_t size) {
      if (self->program_dir.empty()) return false;
      copy_bounded(buffer, self->program_dir.c_str(), size);
      return true;
    };
    // Takes the place of the real reader: it notes the purpose of the load and returns a fixed
    // tree, so the content of an interchange file has no influence on the result.
    h.read_interchange_file = [](std::uint16_t purpose, WindowRef, std::uint16_t, DocumentFile*) {
      self->imports.push_back(purpose);
      return wrap_in_segment(statement("imported"), true);
    };
    set_document_host(h);

    DiagramWindowHooks w{};
    w.has_diagram_window = [](WindowRef) { return true; };
    // This is how a successful open hands its tree to the fixture, which owns it from here on.
    w.show_tree_in_views = [](WindowRef, Construct* top) { self->tree = top; };
    set_diagram_window_hooks(w);

    // The folder has to exist before the first load, since the temp-name callback doesn't create
    // it.
    fs::create_directories(work_dir_path(""));
  }

  void TearDown() override {
    // Freed while the environment is still in place, because `tear_down` expects the test's own
    // tree to be gone.
    free_construct_list(nullptr, tree);
    tree = nullptr;
    env_.tear_down();
  }

  std::string work_dir_path(const std::string& name) const {
    return (fs::path(dir.dir()) / "work" / name).string();
  }
  std::vector<std::string> work_files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work_dir_path("")))
      names.push_back(e.path().filename().string());
    return names;
  }
  void set_setting(const char* key, const char* value) {
    profile_put_string("Settings", key, value, settings_file_name);
  }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const ShownBox& b : boxes.host.boxes) texts.push_back(b.text);
    return texts;
  }
  // A path as messages show it: relative to the Open directory.
  static std::string shown(const std::string& path) {
    return path_relative_to(path.c_str(), file_paths->open_dir);
  }
  // Bodies may still be in the work file after an open, so they are all loaded before the tree is
  // described.
  std::string shown_tree() {
    load_all(tree);
    return describe(tree);
  }

  static DocumentTest* self;

  PoolBalance balance;
  ScopedRecordingHost boxes;
  TempSettingsDir dir;
  Construct* tree = nullptr;
  int new_documents = 0;
  int temp_counter = 0;
  std::uint16_t command = 0;
  // -1 means that no prompt has been set yet, as 0 is a value the code does set.
  int mode_prompt = -1;
  std::string program_dir;
  std::vector<std::string> recent;
  std::vector<std::uint16_t> imports;

 private:
  DocumentEnvironment env_;
};

DocumentTest* DocumentTest::self = nullptr;

// --- Kinds of files ------------------------------------------------------------------------------

TEST_F(DocumentTest, DetectFileKindComparesWholeCodesAndKeywords) {
  struct Case {
    std::string bytes;
    FileKind kind;
  };
  // The codes contain NUL bytes, so the length is given; without it the string would end after
  // "JAV". Each literal is split after \0 because "\06" written together would be a single octal
  // escape, not a NUL and the digit 6.
  const Case cases[] = {
      {std::string("JAV\0"
                   "6.0\0",
                   8),
       FILE_KIND_BINARY},
      {"JAVA source text", FILE_KIND_SOURCE},  // begins like the code, without its NUL
      {std::string("JAV ", 4) + "x", FILE_KIND_SOURCE},
      {std::string("VRX\0"
                   "6.0\0",
                   8),
       FILE_KIND_VRX_BINARY},
      {std::string("VR \0"
                   "3.0\0",
                   8),
       FILE_KIND_VRX_BINARY},
      {std::string("2.5\0", 4) + "rest", FILE_KIND_VRX_BINARY},  // an old host file
      {std::string("C  \0"
                   "6.0\0",
                   8),
       FILE_KIND_BINARY},
      {std::string("C++\0"
                   "6.0\0",
                   8),
       FILE_KIND_BINARY},
      {std::string("COB\0"
                   "6.0\0",
                   8),
       FILE_KIND_BINARY},  // refused later by the reader
      {"Zentavir=JAV V6.0\r\nLine", FILE_KIND_WDX},
      {"Zentavir:x", FILE_KIND_WDX},
      {"Zentavir;", FILE_KIND_WDX},
      {"Zentavir is a comment", FILE_KIND_SOURCE},
      {"Zentavir", FILE_KIND_SOURCE},
      {"int", FILE_KIND_SOURCE},
      {"", FILE_KIND_SOURCE},
  };
  for (const Case& c : cases) {
    std::string path = dir.fresh_path();
    write_all(path, c.bytes);
    TextStream* s = stream_open(path.c_str(), nullptr, DOS_OPEN_READ, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(detect_file_kind(s), c.kind) << c.bytes;
    // The check must leave the stream at its beginning, so that the reader chosen by the result
    // sees the file from its first byte.
    EXPECT_EQ(stream_tell(s), 0) << c.bytes;
    stream_close(s);
  }
  // No stream at all counts as source.
  EXPECT_EQ(detect_file_kind(nullptr), FILE_KIND_SOURCE);
}

// --- Open ----------------------------------------------------------------------------------------

TEST_F(DocumentTest, OpenBinaryDiagramPagesFromAPrivateWorkFile) {
  std::string path = dir.path("PROG.ZDF");
  {
    // The guard frees the original tree at the end of the block, so the open below can rely on
    // nothing but the file.
    TreeGuard original(make_diagram());
    write_diagram(path, original.root, "JAV");
  }
  ASSERT_EQ(open_document(kWindow, path.c_str(), 0, 0), 1);
  EXPECT_TRUE(boxes.host.boxes.empty());
  EXPECT_EQ(new_documents, 0);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(current_file->kind, FILE_KIND_BINARY);
  EXPECT_TRUE(is_same_file(current_file->path, path.c_str()));
  EXPECT_EQ(current_file->stream, nullptr);  // no lock required here: closed after loading
  // The time stamp is checked just for being set, as its value depends on when the test runs.
  EXPECT_NE(current_file->time_stamp, 0u);
  EXPECT_EQ(recent, std::vector<std::string>{"0 " + path});

  // The segment file is the work file, not the user's file: even with the user's file gone,
  // every body can still be read.
  EXPECT_EQ(segment_file, work_file);
  EXPECT_FALSE(is_same_file(work_file->path, path.c_str()));
  ASSERT_TRUE(fs::exists(work_file->path));
  fs::remove(path);
  // Describing the tree first pulls the bodies in from the work file, so this also proves that the
  // work file holds the nested segment's body.
  EXPECT_EQ(shown_tree(),
            "SEGMENT#1{HEADER:[STATEMENT\"top\"] BODY:[STATEMENT\"a = 1;\", "
            "IF{CONDITION:[STATEMENT\"a\"] THEN:[STATEMENT\"b();\"] ELSE:[PLACEHOLDER(IF, ELSE)]}, "
            "SEGMENT#1{HEADER:[STATEMENT\"inner\"] BODY:[STATEMENT\"deep\"]}]}");
  EXPECT_TRUE(boxes.host.boxes.empty());
}

TEST_F(DocumentTest, OpenHostEditionBinaryConvertsAfterTheQuestion) {
  struct Case {
    const char* suppress;  // SuppressVRXConvMsg
    int answer;
    int result;
    std::size_t questions;
  };
  // In the third case the answer would be Cancel, yet the open succeeds with no box shown, so the
  // setting must skip the question and not merely answer it. The last case is a real Cancel: the
  // open returns 0.
  const Case cases[] = {
      {nullptr, BUTTON_OK, 1, 1},
      {"no", BUTTON_OK, 1, 1},
      {"yes", BUTTON_CANCEL, 1, 0},
      {nullptr, BUTTON_CANCEL, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suppress ? c.suppress : "(none)");
    std::string path = dir.path("HOST.VRX");
    {
      // Id 7 is written to the file so that the check below can show that a converted diagram
      // doesn't keep it.
      TreeGuard host(segment(1, statement("T"),
                             make_with_header_text(KIND_CYCLE, nullptr, {statement("x;")}),
                             SEGMENT_BODY_LOADED, 7));
      write_diagram(path, host.root, "VRX");
    }
    // The "(none)" cases pass null here, where the others store yes or no.
    set_setting("SuppressVRXConvMsg", c.suppress);
    boxes.host.boxes.clear();
    boxes.host.answer = c.answer;
    new_documents = 0;
    // Cleared because the previous case may have left the same path in it, which would make the
    // checks below pass or fail for the wrong reason.
    converted_file_name[0] = '\0';
    std::uint32_t ids_before = last_level_id;

    EXPECT_EQ(open_document(kWindow, path.c_str(), 0, 0), c.result);
    ASSERT_EQ(boxes.host.boxes.size(), c.questions);
    if (c.questions) {
      EXPECT_NE(boxes.host.boxes[0].text.find("will be converted from Zentavir(VRX)"),
                std::string::npos);
      EXPECT_NE(boxes.host.boxes[0].text.find("not protected against access"), std::string::npos);
      EXPECT_NE(boxes.host.boxes[0].text.find("HOST.VRX"), std::string::npos);
    }
    if (c.result) {
      EXPECT_EQ(new_documents, 0);
      EXPECT_EQ(current_file->path[0], '\0');  // stays untitled
      EXPECT_TRUE(is_same_file(converted_file_name, path.c_str()));
      // Conversion turns the cycle, which has no condition, into a for loop with the header ";;"
      // and the same body.
      EXPECT_EQ(describe(tree),
                "SEGMENT#1{HEADER:[STATEMENT\"T\"] BODY:[FOR{HEADER:[STATEMENT\";;\"] "
                "BODY:[STATEMENT\"x;\"]}]}");
      EXPECT_GT(segment_info(tree)->segment_id, ids_before);  // a new id, not 7
    } else {
      // Declining leaves a new document and no remembered source file.
      EXPECT_EQ(new_documents, 1);
      EXPECT_EQ(converted_file_name[0], '\0');
    }
  }
}

TEST_F(DocumentTest, OpenInterchangeFileAsksUnlessSuppressed) {
  std::string path = dir.path("EXP.WDX");
  // The expected message shows the path relative to the Open directory, so that directory is set
  // before the first open.
  std::strcpy(file_paths->open_dir, dir.dir().c_str());
  write_all(path, "Zentavir=JAV V6.0\r\nEndOptions\r\n");
  struct Case {
    const char* suppress;
    int answer;
    int result;
    std::size_t questions;
  };
  // As with the VRX edition, Cancel combined with "yes" proves that a suppressed question is not
  // asked at all.
  const Case cases[] = {
      {nullptr, BUTTON_OK, 1, 1},
      {"yes", BUTTON_CANCEL, 1, 0},
      {nullptr, BUTTON_CANCEL, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suppress ? c.suppress : "(none)");
    set_setting("SuppressWDXConvMsg", c.suppress);
    boxes.host.boxes.clear();
    boxes.host.answer = c.answer;
    imports.clear();
    EXPECT_EQ(open_document(kWindow, path.c_str(), 0, 0), c.result);
    ASSERT_EQ(boxes.host.boxes.size(), c.questions);
    if (c.questions) {
      EXPECT_EQ(boxes.host.boxes[0].text,
                "File " + shown(path) +
                    " will be converted from WDX to Zentavir(C++) format. File is not "
                    "protected against access by other users.");
    }
    if (c.result) {
      EXPECT_EQ(imports, std::vector<std::uint16_t>{LOAD_OPEN});
      EXPECT_EQ(current_file->path[0], '\0');
      // The document stays untitled, and the interchange file's path is kept in the export
      // descriptor instead.
      EXPECT_TRUE(is_same_file(export_file->path, path.c_str()));
      // The statement comes from the stubbed reader, and the placeholder header from wrapping it
      // in a segment without a title.
      EXPECT_EQ(describe(tree),
                "SEGMENT#1{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[STATEMENT\"imported\"]}");
    } else {
      // After Cancel the reader must not have been called.
      EXPECT_TRUE(imports.empty());
    }
  }
}

TEST_F(DocumentTest, OpenSourceFilesParsesWithoutQuestions) {
  struct Case {
    const char* name;
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {"PLAIN.JAV", "int a;\r\nwhile (x)\r\n{\r\n    y();\r\n}\r\n",
       "SEGMENT#1{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[STATEMENT\"int a;\", "
       "WHILE{CONDITION:[STATEMENT\"x\"] BODY:[STATEMENT\"y();\"]}]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.path(c.name);
    write_all(path, c.text);
    boxes.host.boxes.clear();
    ASSERT_EQ(open_document(kWindow, path.c_str(), 0, 0), 1);
    EXPECT_TRUE(boxes.host.boxes.empty());
    EXPECT_EQ(current_file->kind, FILE_KIND_SOURCE);
    EXPECT_TRUE(is_same_file(current_file->path, path.c_str()));
    // Source text has no diagram to page from, so even here the bodies come from a work file made
    // during the load, never from the user's file.
    EXPECT_EQ(segment_file, work_file);
    EXPECT_FALSE(is_same_file(work_file->path, path.c_str()));
    EXPECT_EQ(shown_tree(), c.tree);
  }
}

TEST_F(DocumentTest, SavedFileWithDiagramCommentsOpensAsTheSameDiagram) {
  // A tree built by hand lacks what a load adds, such as the else placeholder and the segment
  // numbers. These are filled in first, or the description before the save would differ from the
  // one after the open.
  tree = complete_loaded_tree(nullptr, nullptr, make_diagram());
  set_segment_number(tree, 1);
  renumber_segment(tree);
  const std::string before = describe(tree);
  const std::string path = dir.path("MARKED.JAV");
  ASSERT_EQ(save_document(kWindow, path.c_str(), false), 1);
  ASSERT_NE(TempSettingsDir::read(path).find("/* Zentavir"), std::string::npos);

  boxes.host.boxes.clear();
  // The open discards the tree that was just saved, so what is described below was rebuilt from
  // the file's text and markers.
  ASSERT_EQ(open_document(kWindow, path.c_str(), 0, 0), 1);
  EXPECT_TRUE(boxes.host.boxes.empty());
  EXPECT_EQ(current_file->kind, FILE_KIND_SOURCE);
  EXPECT_EQ(shown_tree(), before);
  EXPECT_EQ(segment_info(tree)->segment_id, 40u);  // the ids come back from the markers
}

TEST_F(DocumentTest, OpenFailuresLeaveANewDocumentWithOneMessage) {
  std::string damaged = dir.path("BAD.ZDF");
  {
    TreeGuard original(make_diagram());
    write_diagram(damaged, original.root, "JAV");
  }
  std::string bytes = read_all(damaged);
  // Dropping the last 20 bytes leaves the header intact. The file is therefore still taken for a
  // binary diagram and the error shows up only while its tree is read.
  write_all(damaged, bytes.substr(0, bytes.size() - 20));
  std::string other = dir.path("COB.ZDF");
  // Kind detection accepts this code as binary, so the refusal has to come from the reader, with
  // the message about the format.
  write_all(other, std::string("COB\0"
                               "6.0\0",
                               8));

  struct Case {
    std::string path;
    std::string message;
  };
  // The percent sign is replaced below by the path as messages show it.
  const Case cases[] = {
      {dir.path("MISSING.JAV"), "Unable to open %."},
      {damaged, "Structure diagram in % contains a structural error."},
      {other, "Data in % does not have Zentavir(C++/VRX) format."},
  };
  std::strcpy(file_paths->open_dir, dir.dir().c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    boxes.host.boxes.clear();
    new_documents = 0;
    EXPECT_EQ(open_document(kWindow, c.path.c_str(), 0, 0), 0);
    std::string message = c.message;
    message.replace(message.find('%'), 1, shown(c.path));
    // Comparing the whole list also rules out a second message for the same failure.
    EXPECT_EQ(box_texts(), std::vector<std::string>{message});
    EXPECT_EQ(new_documents, 1);
    EXPECT_EQ(current_file->path[0], '\0');
    EXPECT_TRUE(work_files().empty()) << "no work file is left behind";
  }
}

// --- Work file -----------------------------------------------------------------------------------

TEST_F(DocumentTest, WorkFileIsDeletedWhenReplacedOrClosed) {
  std::string first = work_dir_path("ONE.TMP");
  std::string second = work_dir_path("TWO.TMP");
  write_all(first, "1");
  write_all(second, "2");
  // Names the file written above as the work file, which makes it the segment file too.
  set_work_file(first.c_str(), "JAV", "6.0", 14);
  EXPECT_EQ(segment_file, work_file);
  EXPECT_STREQ(work_file->version, "6.0");
  // Setting a new work file deletes the one before it from disk.
  set_work_file(second.c_str(), "JAV", "6.0", 14);
  EXPECT_FALSE(fs::exists(first));

  // The work file goes even while the segment file is a load's own descriptor.
  DocumentFile temporary = {};
  segment_file = &temporary;
  close_work_file();
  EXPECT_FALSE(fs::exists(second));
  // The segment file must point back at the work file's descriptor; otherwise the global would
  // keep the address of a local variable.
  EXPECT_EQ(segment_file, work_file);
  EXPECT_EQ(work_file->path[0], '\0');
}

TEST_F(DocumentTest, LoadWorkFileKeepsOrDeletesByReadFlags) {
  struct Case {
    std::uint16_t flags;
    bool becomes_work_file;
  };
  // With the first flags the parsed file is taken over as the work file; with those for an insert
  // it is deleted after reading.
  const Case cases[] = {{READ_KEEP_LINES, true}, {kReadForInsertFlags, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    std::string path = work_dir_path("PARSED.TMP");
    {
      TreeGuard original(make_diagram());
      write_diagram(path, original.root, "JAV");
    }
    Construct* loaded = load_work_file(kWindow, path.c_str(), c.flags);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(load_ok, 1);
    EXPECT_EQ(fs::exists(path), c.becomes_work_file);
    if (c.becomes_work_file) {
      EXPECT_EQ(segment_file, work_file);
      EXPECT_TRUE(is_same_file(work_file->path, path.c_str()));
      // The file is still there, so the body can be read on demand. In the other case nothing is
      // left to read from, so the body must already be in memory.
      EXPECT_EQ(load_segment_body(loaded), 1);
    } else {
      EXPECT_TRUE(segment_flags(loaded) & SEGMENT_BODY_LOADED);
    }
    // Both cases use the same path, so the tree and the work file are cleared away before the file
    // is written again.
    free_construct_list(nullptr, loaded);
    close_work_file();
  }
}

// --- Insert and standard files -------------------------------------------------------------------

TEST_F(DocumentTest, InsertedDiagramGivesItsTopSegmentsBody) {
  std::string path = dir.path("PART.ZDF");
  {
    TreeGuard original(make_diagram());
    write_diagram(path, original.root, "JAV");
  }
  // Ids handed out by the insert must lie above this mark, so they can't clash with segments
  // already in the document.
  std::uint32_t ids_before = last_level_id;
  TreeGuard inserted(insert_file(kWindow, path.c_str()));
  ASSERT_NE(inserted.root, nullptr);
  EXPECT_TRUE(boxes.host.boxes.empty());
  // The top segment and its title are gone and its body comes back as a list of three siblings.
  // The nested segment shows number 0 because it has not been numbered in a document yet.
  EXPECT_EQ(describe(inserted.root),
            "STATEMENT\"a = 1;\", IF{CONDITION:[STATEMENT\"a\"] THEN:[STATEMENT\"b();\"] "
            "ELSE:[PLACEHOLDER(IF, ELSE)]}, SEGMENT#0{HEADER:[STATEMENT\"inner\"] "
            "BODY:[STATEMENT\"deep\"]}");
  // The third sibling, after the statement and the if.
  Construct* inner = inserted.root->next->next;
  EXPECT_GT(segment_info(inner)->segment_id, ids_before);
  EXPECT_EQ(file_paths->insert_filter_index, FILE_KIND_BINARY);
  EXPECT_EQ(recent, std::vector<std::string>{"1 " + path});
  // The bodies of inserted parts are read into memory, so the insert leaves no work file of its
  // own.
  EXPECT_TRUE(work_files().empty());
}

TEST_F(DocumentTest, StandardFileIsFoundByTheRules) {
  fs::create_directories(fs::path(dir.dir()) / "ins");
  fs::create_directories(fs::path(dir.dir()) / "prog");
  // The search builds its names with this setting, so the files have to be written with the same
  // extension.
  std::string ext = settings.default_extension;
  {
    TreeGuard standard(segment(1, statement("std"), statement("body;"), SEGMENT_BODY_LOADED, 3));
    write_diagram((fs::path(dir.dir()) / "ins" / ("stdab" + ext)).string(), standard.root, "JAV");
    write_diagram((fs::path(dir.dir()) / "prog" / ("stdnew" + ext)).string(), standard.root, "JAV");
  }
  struct Case {
    const char* what;
    std::string insert_dir;
    std::string program;
    unsigned id;
    std::uint16_t command;
    const char* tree;  // null: not found
  };
  const std::string ins = (fs::path(dir.dir()) / "ins").string();
  // The trailing separator is part of the value, because the program's directory is given in that
  // form.
  const std::string prog = (fs::path(dir.dir()) / "prog").string() + "/";
  // Id 901 stands for "stdab" and 900 for "stdnew". The file "stdnew" lies only beside the
  // program, so the last case, with no program directory, finds nothing.
  const Case cases[] = {
      {"in the insert directory", ins, "", 901, 0,
       "SEGMENT#0{HEADER:[STATEMENT\"std\"] BODY:[STATEMENT\"body;\"]}"},
      {"as the body while command 5000 runs", ins, "", 901, 5000, "STATEMENT\"body;\""},
      {"beside the program", ins, prog, 900, 0,
       "SEGMENT#0{HEADER:[STATEMENT\"std\"] BODY:[STATEMENT\"body;\"]}"},
      {"nowhere", ins, "", 900, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::strcpy(file_paths->insert_dir, c.insert_dir.c_str());
    program_dir = c.program;
    command = c.command;
    TreeGuard loaded(load_standard_file(kWindow, nullptr, c.id));
    if (!c.tree) {
      // A missing standard file is not an error: the result is null and, as checked after the
      // loop, no message appears.
      EXPECT_EQ(loaded.root, nullptr);
      continue;
    }
    EXPECT_EQ(describe(loaded.root), c.tree);
  }
  EXPECT_TRUE(boxes.host.boxes.empty());
}

TEST_F(DocumentTest, ShippedStandardFilesLoad) {
  // The files beside the program, found there when no other directory holds them.
  program_dir = std::string(ZENT_TEST_DATA_DIR) + "/documents/";
  // An empty temporary directory, so the insert directory offers no standard file and the search
  // has to go on to the program's directory.
  std::strcpy(file_paths->insert_dir, dir.dir().c_str());
  // Changes a global setting; the environment puts the old settings back in TearDown.
  std::strcpy(settings.default_extension, ".JAV");

  // No "stdnew" ships: a new document is one bare segment.
  EXPECT_EQ(load_standard_file(kWindow, nullptr, kStandardNewFileId), nullptr);

  // Command 5000 inserts the action-block file instead of building its construct.
  FactorySources sources = {};
  fill_document_factory_sources(&sources);
  // No command is pending; the command that matters here comes from the document host through
  // `command`.
  sources.pending_command = [] { return std::uint16_t{0}; };
  set_factory_sources(sources);
  command = kActionBlockCommand;
  TreeGuard block(create_construct(kWindow, kActionBlockCommand));
  // The environment's `tear_down` doesn't reset the factory's sources, so they are cleared here
  // before the next test can use them.
  set_factory_sources({});
  EXPECT_EQ(describe(block.root),
            "BLOCK{HEADER:[STATEMENT\"action block\"] BODY:[PLACEHOLDER(BLOCK, BODY)]}");
  EXPECT_TRUE(boxes.host.boxes.empty());
}

TEST_F(DocumentTest, InsertFileCommandRemembersThePattern) {
  std::string path = dir.path("part.zdf");
  {
    TreeGuard original(make_diagram());
    write_diagram(path, original.root, "JAV");
  }
  // Static because the callbacks below can't capture locals. Statics keep their values when a test
  // is repeated, so both are set again here.
  static std::string chosen;
  static int rebuilt;
  chosen = path;
  rebuilt = 0;
  DocumentHost h = document_host();
  h.insert_file_dialog = [](WindowRef, char* out) {
    // An empty path plays a cancelled dialog.
    if (chosen.empty()) return 0;
    std::strcpy(out, chosen.c_str());
    return 1;
  };
  h.rebuild_insert_recent_menu = [] { ++rebuilt; };
  set_document_host(h);

  TreeGuard inserted(insert_file_command(kWindow));
  ASSERT_NE(inserted.root, nullptr);
  // The pattern is built from the chosen file's extension in capitals: part.zdf gives *.ZDF.
  EXPECT_STREQ(file_paths->insert_pattern, "*.ZDF");
  EXPECT_EQ(rebuilt, 0);

  chosen.clear();
  // A cancelled dialog inserts nothing and keeps the pattern, but has the menu of recent files
  // rebuilt; a successful insert doesn't call that callback.
  EXPECT_EQ(insert_file_command(kWindow), nullptr);
  EXPECT_EQ(rebuilt, 1);
  EXPECT_STREQ(file_paths->insert_pattern, "*.ZDF");
}

// --- Embedded objects ----------------------------------------------------------------------------

TEST_F(DocumentTest, EmbeddedDiagramBecomesTheUntitledDocument) {
  std::string path = dir.path("EMB.ZDF");
  {
    TreeGuard original(make_diagram());
    write_diagram(path, original.root, "JAV");
  }
  std::string bytes = read_all(path);
  for (bool drop_title : {false, true}) {
    SCOPED_TRACE(drop_title);
    // Eight extra bytes make room for the stream header in front of the diagram.
    GlobalHandle block = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT,
                                      static_cast<std::uint32_t>(bytes.size() + 8));
    auto* p = static_cast<std::uint8_t*>(global_lock(block));
    // Both sizes include the header: a diagram of 100 bytes gets 108 and 108.
    write_memory_stream_header(p, {static_cast<std::uint32_t>(bytes.size() + 8),
                                   static_cast<std::uint32_t>(bytes.size() + 8)});
    std::memcpy(p + 8, bytes.data(), bytes.size());
    global_unlock(block);

    ASSERT_EQ(load_embedded_diagram(kWindow, block, drop_title), 1);
    global_free(block);  // the document no longer needs the block: its bodies are in the work file
    EXPECT_EQ(current_file->path[0], '\0');
    EXPECT_EQ(segment_file, work_file);
    EXPECT_TRUE(fs::exists(work_file->path));
    // Dropping the title leaves the top segment with an empty header list; the nested segment
    // keeps its own.
    std::string expected = std::string("SEGMENT#1{HEADER:[") +
                           (drop_title ? "" : "STATEMENT\"top\"") +
                           "] BODY:[STATEMENT\"a = 1;\", IF{CONDITION:[STATEMENT\"a\"] "
                           "THEN:[STATEMENT\"b();\"] ELSE:[PLACEHOLDER(IF, ELSE)]}, "
                           "SEGMENT#1{HEADER:[STATEMENT\"inner\"] BODY:[STATEMENT\"deep\"]}]}";
    EXPECT_EQ(shown_tree(), expected);
  }
  EXPECT_TRUE(boxes.host.boxes.empty());

  // A block whose header gives sizes that don't fit together must be refused with a single
  // message.
  GlobalHandle junk = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, 32);
  auto* p = static_cast<std::uint8_t*>(global_lock(junk));
  write_memory_stream_header(p, {32, 64});  // claims more than it holds
  global_unlock(junk);
  EXPECT_EQ(load_embedded_diagram(kWindow, junk, false), 0);
  EXPECT_EQ(box_texts(), std::vector<std::string>{
                             "Data in embedded object does not have Zentavir(C++/VRX) format."});
  global_free(junk);
}

// --- Small helpers -------------------------------------------------------------------------------

TEST_F(DocumentTest, IsSameFileComparesFullPathsWithoutCase) {
  std::string a = dir.path("Same.Jav");
  write_all(a, "x");
  // Differs from the real name in case alone; on a case-sensitive file system no such file need
  // exist, and the two must still compare as equal.
  std::string upper = a;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  fs::path parent = fs::path(dir.dir());
  // The extra "." has to disappear when the path is made complete, so this names the same file as
  // well.
  std::string dotted = (parent / "." / "Same.Jav").string();
  std::string other = dir.path("Other.Jav");
  struct Case {
    const char* p1;
    const char* p2;
    int same;
  };
  // A null on either side compares as different.
  const Case cases[] = {
      {a.c_str(), a.c_str(), 1},     {a.c_str(), upper.c_str(), 1}, {a.c_str(), dotted.c_str(), 1},
      {a.c_str(), other.c_str(), 0}, {a.c_str(), nullptr, 0},       {nullptr, a.c_str(), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_same_file(c.p1, c.p2), c.same)
        << (c.p1 ? c.p1 : "null") << " / " << (c.p2 ? c.p2 : "null");
}

TEST_F(DocumentTest, ExportFileNameTakesDirectoryNameAndExtension) {
  struct Case {
    const char* destination;
    const char* directory;
    const char* pattern;
    const char* result;
  };
  // The pattern gives nothing but its extension: "X.TXT" turns A.B.JAV into A.B.TXT, where just
  // the last extension is replaced, and "*" leaves none. A directory that already ends in a
  // backslash gets no second one, and an empty one leaves the bare name.
  const Case cases[] = {
      {"C:\\SRC\\PROG.JAV", "D:\\EXPORT", "*.WDX", "D:\\EXPORT\\PROG.WDX"},
      {"C:\\SRC\\PROG.JAV", "D:\\", "*.WDX", "D:\\PROG.WDX"},
      {"PROG", "D:\\OUT", "*.WDX", "D:\\OUT\\PROG.WDX"},
      {"C:\\SRC\\PROG.JAV", "D:\\OUT", "*", "D:\\OUT\\PROG"},
      {"C:\\SRC\\A.B.JAV", "", "X.TXT", "A.B.TXT"},
  };
  for (const Case& c : cases) {
    // The name is rewritten in place, so the buffer needs room for a result longer than the input.
    char destination[260];
    std::strcpy(destination, c.destination);
    make_export_file_name(destination, c.directory, c.pattern);
    EXPECT_STREQ(destination, c.result) << c.destination;
  }
}

TEST_F(DocumentTest, GenerateWritesNothing) {
  // Both start at values other than 0, so the zeros expected below prove that the command has set
  // them.
  last_write_ok = 1;
  mode_prompt = 5;
  EXPECT_EQ(generate_command(kWindow, kGenerateCommand), 0);
  EXPECT_EQ(command, kGenerateCommand);
  EXPECT_EQ(last_write_ok, 0);
  EXPECT_EQ(mode_prompt, 0);
  EXPECT_TRUE(work_files().empty());
}

}  // namespace
}  // namespace zent
