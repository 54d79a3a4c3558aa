// Tests of the interchange import driver over a scripted stand-in of the import library: the element stream its callbacks write, the header values, the library's results, failures of the callbacks and of the temporary file, the error file, the debug log and the report with its editor commands.
#include "core/document/interchange_import.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/parser_interface.h"
#include "core/formats/segment_bodies.h"
#include "core/formats/text_stream.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/platform/placeholders.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "core/settings/settings.h"
#include "core/tests/document_support.h"
#include "core/tests/message_box_support.h"
#include "core/tests/profile_support.h"
#include "core/tests/tree_support.h"

namespace zent {
namespace {

using namespace tree;
using testing_support::TempSettingsDir;
namespace fs = std::filesystem;

WindowRef const kWindow = reinterpret_cast<WindowRef>(0x100);

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// --- A scripted library ----------------------------------------------------------------------

// One step calls one callback of the record and keeps its answer.
using Step = std::function<int(ParserInterface*)>;

Step element(std::uint16_t type, std::uint16_t line, const char* text, std::uint16_t p1 = 0,
             std::uint16_t p2 = 0) {
  std::string copy = text ? text : "";
  const bool null_text = text == nullptr;
  return [=](ParserInterface* r) {
    return r->write_element(r->user_value, line, type, 0, 0, null_text ? nullptr : copy.c_str(), 0,
                            nullptr, 0, nullptr, p1, p2);
  };
}
Step statement_at(std::uint16_t line, const char* text) { return element(KIND_STATEMENT, line, text); }
Step list_start(std::uint16_t kind, std::uint16_t role) {
  return [=](ParserInterface* r) { return r->write_tree_start(r->user_value, kind, role); };
}
Step list_end() {
  return [](ParserInterface* r) { return r->write_tree_end(r->user_value); };
}
Step message(std::uint16_t line, const char* text, bool error) {
  std::string copy = text;
  return [=](ParserInterface* r) {
    ++*(error ? r->error_count : r->warning_count);
    return r->parse_error(line, copy.c_str(), 1);
  };
}

// A level with its title, id and body (the steps of the body go between its list's ends).
std::vector<Step> level(std::uint16_t line, const char* title, std::uint32_t id,
                        std::vector<Step> body) {
  auto position = std::make_shared<std::uint32_t>(0);
  std::string copy = title ? title : "";
  const bool null_title = title == nullptr;
  std::vector<Step> steps;
  steps.push_back([=](ParserInterface* r) {
    return r->write_level_start(r->user_value, line, 0, line, null_title ? nullptr : copy.c_str(),
                                position.get(), id, 0, nullptr);
  });
  steps.push_back(list_start(KIND_SEGMENT, ROLE_BODY));
  for (Step& s : body) steps.push_back(s);
  steps.push_back(list_end());
  steps.push_back([=](ParserInterface* r) { return r->write_level_end(r->user_value, *position, 0, 0, 1); });
  return steps;
}
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<Step> one(Step s) { return {std::move(s)}; }

// The whole file: the header steps, then the top list.
std::vector<Step> file(std::vector<Step> header, std::vector<Step> top) {
  return header + one(list_start(KIND_SEGMENT, ROLE_BODY)) + top + one(list_end());
}

struct Library {
  std::vector<Step> steps;
  std::uint16_t result = PARSE_OK;
  bool loads = true;
  bool has_entry = true;
  bool stop_at_failure = true;  // as the library does: a callback's -1 ends the parse
  std::vector<int> answers;
  std::string loaded_path;
  int calls = 0;
  int frees = 0;
  ParserInterface seen;  // the record as the entry got it
};
Library* g_library = nullptr;

std::uint16_t scripted_entry(ParserInterface* record) {
  Library& lib = *g_library;
  ++lib.calls;
  std::memcpy(static_cast<void*>(&lib.seen), record, sizeof lib.seen);
  *record->error_count = 0;
  *record->warning_count = 0;
  for (Step& step : lib.steps) {
    const int answer = step(record);
    lib.answers.push_back(answer);
    if (answer != 0 && lib.stop_at_failure) break;
  }
  return lib.result;
}

void install_library() {
  ParserLibraryHost host;
  host.load_library = [](const char* path, WindowRef) -> void* {
    g_library->loaded_path = path;
    if (!g_library->loads) {
      message_box(IDS_DLL_NOT_FOUND, 0, 0, path, 126);
      return nullptr;
    }
    return g_library;
  };
  host.bind_entry = [](void*) -> ZentParseProc { return g_library->has_entry ? scripted_entry : nullptr; };
  host.free_library = [](void*) { ++g_library->frees; };
  set_parser_library_host(host);
}

// --- The fixture -------------------------------------------------------------------------------

class InterchangeImportTest : public ::testing::Test {
 protected:
  InterchangeImportTest() { self = this; }
  ~InterchangeImportTest() override { self = nullptr; }

  void SetUp() override {
    ASSERT_TRUE(env_.set_up(dir.path("zent.ini")));
    saved_editor_settings_ = editor_settings;
    editor_settings = &editors_;
    fs::create_directories(work_path(""));
    g_library = &library;
    install_library();
    DocumentHost h;
    h.make_temp_file_name = [](char* buffer) {
      std::strcpy(buffer, self->work_path("T" + std::to_string(++self->temp_counter) + ".TMP").c_str());
    };
    h.program_directory = [](char* buffer, std::size_t size) {
      copy_bounded(buffer, (self->dir.dir() + "/prog/").c_str(), size);
      return true;
    };
    h.serving_sent_request = [] { return self->serving_request; };
    h.is_lock_required = [](const char*) { return self->lock_required ? 1 : 0; };
    h.reopen_document_file = [](std::uint32_t, DocumentFile* record) {
      self->reopened = true;
      if (record->stream) stream_close(record->stream);
      record->stream = stream_open(record->path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_WRITE, 0);
      return record->stream ? 1 : 0;
    };
    set_document_host(h);
    InterchangeImportHost import_host;
    import_host.start_command = [](const char* command) {
      self->started.push_back(command);
      return true;
    };
    set_interchange_import_host(import_host);
    saved_short_info_ = short_info;
    short_info = pool_strdup("before");
    for (int option : {OPTION_IF_VERTICAL, OPTION_SEGMENT_NUMBERS, OPTION_LINE_NUMBERS})
      saved_options_[option] = display_option(option);
    set_display_option(OPTION_IF_VERTICAL, false);
    set_display_option(OPTION_SEGMENT_NUMBERS, false);
    set_display_option(OPTION_LINE_NUMBERS, true);
    saved_screen_font_ = screen_font;
    saved_printer_font_ = printer_font;
    last_level_id = 5;
  }

  void TearDown() override {
    close_document();
    free_construct_list(nullptr, tree);
    tree = nullptr;
    free_block(short_info);
    short_info = saved_short_info_;
    for (int option : {OPTION_IF_VERTICAL, OPTION_SEGMENT_NUMBERS, OPTION_LINE_NUMBERS})
      set_display_option(option, saved_options_[option]);
    screen_font = saved_screen_font_;
    printer_font = saved_printer_font_;
    dos_file_clear_failures();
    clear_out_of_memory();
    set_interchange_import_host({});
    set_parser_library_host({});
    set_document_host({});
    g_library = nullptr;
    editor_settings = saved_editor_settings_;
    env_.tear_down();
  }

  std::string work_path(const std::string& name) const { return (fs::path(dir.dir()) / "work" / name).string(); }

  // The document: an interchange file by that name, open as a load opens it.
  void open_document(const std::string& name = "MAIN.WDX", const std::string& content = "Zentavir=6.0\r\n") {
    document_path = dir.path(name);
    dir.write(document_path, content);
    std::memset(&document, 0, sizeof document);
    copy_bounded(document.path, document_path.c_str(), sizeof document.path);
    document.stream = stream_open(document.path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_WRITE, 0);
    ASSERT_NE(document.stream, nullptr);
  }
  void close_document() {
    if (document.stream) stream_close(document.stream);
    document.stream = nullptr;
  }

  Construct* import(std::uint16_t purpose = LOAD_OPEN, std::uint16_t flags = READ_KEEP_LINES) {
    if (!document.stream) open_document();
    free_construct_list(nullptr, tree);
    tree = read_interchange_file(purpose, kWindow, flags, &document);
    return tree;
  }

  std::string shown_tree() {
    load_all(tree);
    return describe(tree);
  }
  static void load_all(Construct* list) {
    for (Construct* c = list; c; c = c->next) {
      if (c->kind == KIND_SEGMENT && !(segment_flags(c) & SEGMENT_BODY_LOADED)) load_segment_body(c);
      for_each_child_list(1, c, [](Construct* child) {
        load_all(child);
        return 0;
      });
    }
  }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const ShownBox& b : boxes.host.boxes) texts.push_back(b.text);
    return texts;
  }
  // The temporary files left beside the document's work file (which a failed import keeps).
  std::vector<std::string> temp_files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work_path("")))
      if (!work_file || !is_same_file(e.path().string().c_str(), work_file->path))
        names.push_back(e.path().filename().string());
    return names;
  }
  void set_setting(const char* key, const char* value) {
    profile_put_string("Settings", key, value, settings_file_name);
  }
  void set_editors(const char* error_editor, const char* source_editor) {
    copy_bounded(editor_settings->error_file_editor, error_editor, sizeof editor_settings->error_file_editor);
    copy_bounded(editor_settings->source_file_editor, source_editor, sizeof editor_settings->source_file_editor);
  }
  std::string format(unsigned id, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, id);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(buffer, sizeof buffer, text(id).c_str(), args);
#pragma GCC diagnostic pop
    va_end(args);
    return buffer;
  }

  static InterchangeImportTest* self;

  PoolBalance balance;
  ScopedRecordingHost boxes;
  TempSettingsDir dir;
  Library library;
  DocumentFile document{};
  std::string document_path;
  Construct* tree = nullptr;
  int temp_counter = 0;
  bool serving_request = false;
  bool lock_required = false;
  bool reopened = false;
  std::vector<std::string> started;

 private:
  DocumentEnvironment env_;
  EditorSettings editors_{};
  EditorSettings* saved_editor_settings_ = nullptr;
  char* saved_short_info_ = nullptr;
  bool saved_options_[3] = {};
  FontSpec saved_screen_font_;
  FontSpec saved_printer_font_;
};
InterchangeImportTest* InterchangeImportTest::self = nullptr;

// --- What the callbacks write -------------------------------------------------------------------

TEST_F(InterchangeImportTest, CallbacksBuildTheDiagramThatTheLoadReadsBack) {
  library.steps = file(
      {}, level(1, "main", 7,
                std::vector<Step>{statement_at(2, "a = 1;"), element(KIND_IF, 3, nullptr), list_start(KIND_IF, ROLE_CONDITION),
                 statement_at(3, "x > 0"), list_end(), list_start(KIND_IF, ROLE_THEN), statement_at(4, "y();"),
                 list_end(), list_start(KIND_IF, ROLE_ELSE), element(KIND_PLACEHOLDER, 9, nullptr, KIND_IF, ROLE_ELSE),
                 list_end(), element(KIND_FREE_FORMAT, 6, "#define X\r\n  1"), element(KIND_BREAK, 7, "ignored")} +
                    level(8, "inner", 9, {statement_at(9, "deep();")})));
  ASSERT_NE(import(), nullptr);
  EXPECT_EQ(shown_tree(),
            "SEGMENT#0{HEADER:[STATEMENT\"main\"] BODY:[STATEMENT\"a = 1;\", IF{CONDITION:[STATEMENT\"x > 0\"] "
            "THEN:[STATEMENT\"y();\"] ELSE:[PLACEHOLDER(IF, ELSE)]}, FREE_FORMAT\"#define X\r\n  1\", BREAK, "
            "SEGMENT#1{HEADER:[STATEMENT\"inner\"] BODY:[STATEMENT\"deep();\"]}]}");
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  // Lines and ids as the library gave them; a placeholder has no line.
  Construct* body = segment_body(tree);
  EXPECT_EQ(body->line, 2);
  EXPECT_EQ(body->next->line, 3);
  EXPECT_EQ(get_child(body->next, ROLE_ELSE)->line, 0);
  EXPECT_EQ(tree->line, 1);
  EXPECT_EQ(segment_info(tree)->segment_id, 7u);
  Construct* inner = last_in_list(body);
  EXPECT_EQ(segment_info(inner)->segment_id, 9u);
  EXPECT_EQ(last_level_id, 9u);
  // The document's stream is closed, no temporary file is left but the work file.
  EXPECT_EQ(document.stream, nullptr);
  EXPECT_EQ(library.frees, 1);
  EXPECT_EQ(last_import().levels, 2u);
  EXPECT_EQ(last_import().lists, 6u);
}

TEST_F(InterchangeImportTest, TheRecordCarriesTheEditionTheStreamAndTheCounters) {
  library.steps = file({}, level(1, "t", 1, {}));
  settings.wdx_oem = 1;
  ASSERT_NE(import(), nullptr);
  const ParserInterface& r = library.seen;
  EXPECT_EQ(r.version, 6);
  EXPECT_STREQ(r.edition, "JAV");
  EXPECT_EQ(r.host_window, kWindow);
  EXPECT_EQ(r.oem_flag, 1);
  EXPECT_STREQ(r.settings_file, settings_file_name);
  EXPECT_EQ(std::string(r.program_directory), dir.dir() + "/prog/");
  EXPECT_EQ(library.loaded_path, dir.dir() + "/prog/zent-imp.dll");
  EXPECT_STREQ(r.reserved_text, "");
  EXPECT_NE(r.error_count, nullptr);
  EXPECT_NE(r.warning_count, nullptr);
  EXPECT_NE(r.user_value, nullptr);
}

TEST_F(InterchangeImportTest, EmptyTitleGivesAPlaceholderAndIdZeroTakesTheNextCounterValue) {
  // The file's counter is above 16 bits: the ids it hands out follow it, not its low word.
  library.steps = file({element(IMPORT_LAST_LEVEL_ID, 0, "70000")},
                       level(1, "", 0, level(2, nullptr, 0, {statement_at(3, "x;")})));
  ASSERT_NE(import(), nullptr);
  EXPECT_EQ(shown_tree(),
            "SEGMENT#0{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[SEGMENT#1{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] "
            "BODY:[STATEMENT\"x;\"]}]}");
  EXPECT_EQ(segment_info(tree)->segment_id, 70001u);
  EXPECT_EQ(segment_info(segment_body(tree))->segment_id, 70002u);
  EXPECT_EQ(last_level_id, 70002u);
}

TEST_F(InterchangeImportTest, NewSegmentIdsIgnoreTheFilesCounterAndIds) {
  library.steps = file({element(IMPORT_LAST_LEVEL_ID, 0, "70000")}, level(1, "a", 500, {}));
  ASSERT_NE(import(LOAD_OPEN, READ_KEEP_LINES | READ_NEW_SEGMENT_IDS), nullptr);
  EXPECT_EQ(segment_info(tree)->segment_id, 6u);
  EXPECT_EQ(last_level_id, 6u);
}

// Every element type the stream has no layout for stops the library and fails the import,
// although the library itself (stopped by the callback's -1) reports no failure.
TEST_F(InterchangeImportTest, AnElementThatCannotBeWrittenFailsTheImport) {
  struct Case {
    const char* name;
    Step bad;
  };
  const Case cases[] = {
      {"segment as element", element(KIND_SEGMENT, 1, "x")},
      {"kind 0", element(0, 1, "x")},
      {"kind above the model", element(78, 1, "x")},
      {"kind of no layout", element(KIND_COB_PROGRAM, 1, "x")},
      {"header datum beyond 1007", element(1008, 1, "x")},
      {"placeholder of an unknown role", element(KIND_PLACEHOLDER, 0, nullptr, KIND_IF, 99)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library.answers.clear();
    library.steps = file({element(IMPORT_SHORT_INFO, 0, "new info")}, level(1, "t", 1, {c.bad}));
    close_document();
    EXPECT_EQ(import(), nullptr);
    ASSERT_FALSE(library.answers.empty());
    EXPECT_EQ(library.answers.back(), -1);
    EXPECT_TRUE(last_import().failed);
    EXPECT_STREQ(short_info, "before");
    EXPECT_EQ(temp_files(), std::vector<std::string>{});
  }
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
}

TEST_F(InterchangeImportTest, HeaderValuesAreTakenOnlyFromAFileThatLoaded) {
  const std::vector<Step> header = {element(IMPORT_SHORT_INFO, 0, "line 1\r\nline 2"),
                                    element(IMPORT_IF_LAYOUT, 0, nullptr, 1),
                                    element(IMPORT_LEVEL_NUMBERS, 0, nullptr, 1),
                                    element(IMPORT_LINE_NUMBERS, 0, nullptr, 0),
                                    element(IMPORT_SCREEN_FONT, 0, "Arial,Regular,10,0,-13,0,400,0,0,0,0,0,0,3,2,1,34,96,96"),
                                    element(IMPORT_PRIVILEGES, 0, "all")};
  // Not taken with READ_NO_HEADER_VALUES.
  library.steps = file(header, level(1, "t", 1, {}));
  ASSERT_NE(import(LOAD_OPEN, READ_KEEP_LINES | READ_NO_HEADER_VALUES), nullptr);
  EXPECT_STREQ(short_info, "before");
  EXPECT_FALSE(display_option(OPTION_IF_VERTICAL));
  EXPECT_TRUE(display_option(OPTION_LINE_NUMBERS));

  // Not taken from a file whose import failed (result 2: errors).
  close_document();
  library.result = PARSE_ERRORS;
  EXPECT_EQ(import(), nullptr);
  EXPECT_STREQ(short_info, "before");
  EXPECT_FALSE(display_option(OPTION_IF_VERTICAL));
  EXPECT_FALSE(display_option(OPTION_SEGMENT_NUMBERS));

  close_document();
  library.result = PARSE_OK;
  ASSERT_NE(import(), nullptr);
  EXPECT_STREQ(short_info, "line 1\r\nline 2");
  EXPECT_TRUE(display_option(OPTION_IF_VERTICAL));
  EXPECT_TRUE(display_option(OPTION_SEGMENT_NUMBERS));
  EXPECT_FALSE(display_option(OPTION_LINE_NUMBERS));
  EXPECT_STREQ(screen_font.face, "Arial");
  EXPECT_EQ(screen_font.height, -13);

  // Options the file does not name keep the document's values.
  close_document();
  library.steps = file({}, level(1, "t", 1, {}));
  ASSERT_NE(import(), nullptr);
  EXPECT_TRUE(display_option(OPTION_IF_VERTICAL));
  EXPECT_STREQ(short_info, "line 1\r\nline 2");
}

// --- The library's results ---------------------------------------------------------------------------

TEST_F(InterchangeImportTest, LibraryResultsAndMissingPiecesDecideTheImport) {
  struct Case {
    const char* name;
    std::uint16_t result;
    bool loads, has_entry;
    bool loaded;
    std::string box;  // the message shown, empty for none
    bool out_of_memory;
  };
  const std::string path = dir.dir() + "/prog/zent-imp.dll";
  const Case cases[] = {
      {"no messages", PARSE_OK, true, true, true, "", false},
      {"warnings only", PARSE_WARNINGS, true, true, true, "", false},
      {"errors", PARSE_ERRORS, true, true, false, "", false},
      {"stack overflow", PARSE_STACK_OVERFLOW, true, true, false, text(IDS_STACK_OVERFLOW), false},
      {"library busy", PARSE_BUSY, true, true, false, format(IDS_LIBRARY_BUSY, path.c_str()), false},
      {"out of memory", PARSE_NO_MEMORY, true, true, false, "", true},
      {"library missing", PARSE_OK, false, true, false, format(IDS_DLL_NOT_FOUND, path.c_str(), 126), false},
      {"entry missing", PARSE_OK, true, false, false, format(IDS_DLL_NOT_FOUND, path.c_str(), -1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.host.boxes.clear();
    clear_out_of_memory();
    library.steps = file({}, level(1, "t", 1, {statement_at(2, "s;")}));
    library.result = c.result;
    library.loads = c.loads;
    library.has_entry = c.has_entry;
    library.frees = 0;
    close_document();
    EXPECT_EQ(import() != nullptr, c.loaded);
    EXPECT_EQ(box_texts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    EXPECT_EQ(out_of_memory(), c.out_of_memory);
    EXPECT_EQ(library.frees, c.loads ? 1 : 0);
    if (!c.loaded) {
      EXPECT_EQ(temp_files(), std::vector<std::string>{});
    }
    EXPECT_EQ(document.stream, nullptr);
  }
}

// --- Failures of the temporary file --------------------------------------------------------------

TEST_F(InterchangeImportTest, AWriteFailureInTheTemporaryFileLeavesTheDocumentAsItWas) {
  // Long texts, so that the temporary file takes several writes.
  const std::string long_text(kTreeTextMaxLength, 'x');
  std::vector<Step> body;
  for (int i = 0; i < 6; ++i) body.push_back(statement_at(static_cast<std::uint16_t>(i + 2), long_text.c_str()));
  library.steps = file({element(IMPORT_SHORT_INFO, 0, "new info"), element(IMPORT_IF_LAYOUT, 0, nullptr, 1),
                        element(IMPORT_LAST_LEVEL_ID, 0, "90000")},
                       level(1, "t", 1, body));
  dos_file_clear_failures();
  ASSERT_NE(import(), nullptr);
  // Count the writes of a good import: the temporary file's and the work file's reads do none.
  const std::uint32_t writes = dos_file_call_count(DOS_OP_WRITE);
  ASSERT_GE(writes, 3u);
  free_construct_list(nullptr, tree);
  tree = nullptr;

  for (std::uint32_t nth = 1; nth <= writes; ++nth) {
    SCOPED_TRACE(nth);
    free_block(short_info);
    short_info = pool_strdup("before");
    set_display_option(OPTION_IF_VERTICAL, false);
    last_level_id = 5;
    close_document();
    open_document();
    dos_file_clear_failures();
    dos_file_fail_at(DOS_OP_WRITE, nth, DOS_ERROR_DISK_FULL);
    EXPECT_EQ(import(), nullptr);
    dos_file_clear_failures();
    EXPECT_STREQ(short_info, "before");
    EXPECT_FALSE(display_option(OPTION_IF_VERTICAL));
    EXPECT_EQ(last_level_id, 5u);
    EXPECT_EQ(temp_files(), std::vector<std::string>{});
    EXPECT_NE(full_disk_drive, 0);
    full_disk_drive = 0;
  }
}

TEST_F(InterchangeImportTest, ATemporaryFileThatCannotBeMadeFailsWithItsName) {
  library.steps = file({}, level(1, "t", 1, {}));
  open_document();
  dos_file_fail_at(DOS_OP_OPEN, 1, DOS_ERROR_ACCESS_DENIED);
  EXPECT_EQ(import(), nullptr);
  EXPECT_EQ(box_texts(), std::vector<std::string>{format(IDS_UNABLE_TO_OPEN, work_path("T1.TMP").c_str())});
  EXPECT_EQ(library.calls, 0);
}

// --- Messages, the error file and the debug log ----------------------------------------------------

TEST_F(InterchangeImportTest, WarningsOnlyLoadTheDiagramAndWriteTheErrorFile) {
  library.steps = file({message(3, "Line 3: warning: unknown option", false)},
                       level(1, "t", 1, {statement_at(2, "s;")}) + one(message(9, "Line 9: warning: x", false)));
  library.result = PARSE_WARNINGS;
  set_editors("", "");
  ASSERT_NE(import(), nullptr);
  const std::string error_file = dir.path("MAIN.ERR");
  EXPECT_EQ(TempSettingsDir::read(error_file), "Line 3: warning: unknown option\r\nLine 9: warning: x\r\n");
  EXPECT_EQ(last_import().first_error_line, 3u);
  EXPECT_EQ(box_texts(), std::vector<std::string>{format(IDS_IMPORT_ERROR_LIST, document_path.c_str(), 0u, 2u,
                                                         error_file.c_str())});
}

TEST_F(InterchangeImportTest, AnErrorFileNamedLikeTheDocumentIsNeverWritten) {
  // An interchange file called X.ERR: its error file would be the file being read.
  open_document("MAIN.ERR", "Zentavir=6.0\r\nkeep me\r\n");
  library.steps = file({message(2, "Line 2: error: bad", true)}, {});
  library.result = PARSE_ERRORS;
  EXPECT_EQ(import(), nullptr);
  EXPECT_EQ(TempSettingsDir::read(document_path), "Zentavir=6.0\r\nkeep me\r\n");
  EXPECT_TRUE(last_import().error_file_failed);
  EXPECT_EQ(box_texts(), std::vector<std::string>{format(IDS_IMPORT_NO_ERROR_FILE, shown_path(document_path.c_str()),
                                                         1u, 0u, document_path.c_str())});
}

TEST_F(InterchangeImportTest, AnErrorFileThatCannotBeMadeIsReportedWithTheCounts) {
  library.steps = file({message(2, "Line 2: error: bad", true), message(4, "Line 4: warning: w", false)}, {});
  library.result = PARSE_ERRORS;
  open_document();
  // The first open after the temporary file's is the error file's.
  dos_file_fail_at(DOS_OP_OPEN, 2, DOS_ERROR_ACCESS_DENIED);
  EXPECT_EQ(import(), nullptr);
  EXPECT_EQ(box_texts(), std::vector<std::string>{format(IDS_IMPORT_NO_ERROR_FILE, shown_path(document_path.c_str()),
                                                         1u, 1u, dir.path("MAIN.ERR").c_str())});
}

TEST_F(InterchangeImportTest, CountsWithoutAnyMessageLineAreReportedAlone) {
  library.steps = file({[](ParserInterface* r) {
                          ++*r->warning_count;
                          return 0;
                        }},
                       level(1, "t", 1, {}));
  library.result = PARSE_WARNINGS;
  ASSERT_NE(import(), nullptr);
  EXPECT_EQ(box_texts(), std::vector<std::string>{format(IDS_IMPORT_COUNTS, shown_path(document_path.c_str()), 0u, 1u)});
}

TEST_F(InterchangeImportTest, TheDebugLogHasOneLinePerCall) {
  const std::string log = dir.path("parser.log");
  set_setting("ParserDebugFile", log.c_str());
  library.steps = file({element(IMPORT_SHORT_INFO, 0, "first line\rsecond")},
                       level(4, "title", 3, {statement_at(5, std::string(80, 'y').c_str())}) +
                           one(message(7, "Line 7: warning: w", false)));
  library.result = PARSE_WARNINGS;
  ASSERT_NE(import(), nullptr);
  const std::string content = TempSettingsDir::read(log);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < content.size();) {
    const std::size_t end = content.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(content.substr(at, end - at));
    at = end + 2;
  }
  // Using, ten callbacks, the result.
  ASSERT_EQ(lines.size(), 1u + library.steps.size() + 1u);
  EXPECT_EQ(lines.front(), format(IDS_IMPORT_LOG_USING_PARSER, (dir.dir() + "/prog/zent-imp.dll").c_str()));
  // A text is cut at its first CR and at 54 characters.
  EXPECT_NE(lines[1].find("\"first line\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[5].find("\"" + std::string(54, 'y') + "\""), std::string::npos) << lines[5];
  EXPECT_EQ(lines[5].find(std::string(55, 'y')), std::string::npos);
  EXPECT_NE(lines[3].find("\"title\""), std::string::npos) << lines[3];
  EXPECT_EQ(lines.back(), format(IDS_IMPORT_LOG_RESULT, 1u, 0u, 1u, 1u, 2u));
}

TEST_F(InterchangeImportTest, ADebugLogInAMissingDirectoryIsReportedAndTheImportGoesOn) {
  const std::string log = dir.path("missing/parser.log");
  set_setting("ParserDebugFile", log.c_str());
  library.steps = file({}, level(1, "t", 1, {statement_at(2, "s;")}));
  ASSERT_NE(import(), nullptr);
  EXPECT_EQ(box_texts(), std::vector<std::string>{format(IDS_UNABLE_TO_OPEN, log.c_str())});
  EXPECT_EQ(shown_tree(), "SEGMENT#0{HEADER:[STATEMENT\"t\"] BODY:[STATEMENT\"s;\"]}");
}

// --- Insert -----------------------------------------------------------------------------------------

TEST_F(InterchangeImportTest, AnInsertedFileOfOneSegmentGivesItsContents) {
  struct Case {
    std::uint16_t purpose;
    const char* tree;
  };
  const Case cases[] = {
      {LOAD_INSERT, "STATEMENT\"a;\", STATEMENT\"b;\""},
      {LOAD_STANDARD_FILE, "STATEMENT\"a;\", STATEMENT\"b;\""},
      {LOAD_CLIPBOARD, "STATEMENT\"a;\", STATEMENT\"b;\""},
      {LOAD_OPEN, "SEGMENT#0{HEADER:[STATEMENT\"t\"] BODY:[STATEMENT\"a;\", STATEMENT\"b;\"]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.purpose);
    library.steps = file({}, level(1, "t", 1, {statement_at(2, "a;"), statement_at(3, "b;")}));
    close_document();
    ASSERT_NE(import(c.purpose, c.purpose == LOAD_OPEN ? std::uint16_t{READ_KEEP_LINES} : kReadForInsertFlags), nullptr);
    EXPECT_EQ(shown_tree(), c.tree);
  }
}

// --- The report ---------------------------------------------------------------------------------------

TEST_F(InterchangeImportTest, TheEditorSettingsChooseTheQuestionAndTheEditors) {
  struct Case {
    const char* error_editor;
    const char* source_editor;
    int answer;
    unsigned message;
    std::vector<std::string> started;
  };
  const std::string err = dir.path("MAIN.ERR");
  // Placeholders written in upper case give the names in upper case, in lower case lower.
  const std::vector<Case> cases = {
      {"ed %ERRFILE%", "src %SOURCEFILE% -l%LINE%", BUTTON_YES, IDS_IMPORT_ASK_BOTH_EDITORS,
       {"ed " + upper(err), "src " + upper(dir.path("MAIN.WDX")) + " -l3"}},
      {"ed %ERRFILE%", "src %SOURCEFILE%", BUTTON_NO, IDS_IMPORT_ASK_BOTH_EDITORS, {}},
      {"ed %errfile% %Ln%", "", BUTTON_YES, IDS_IMPORT_ASK_ERROR_EDITOR, {"ed " + lower(err) + " 3"}},
      {"", "src %Fn%:%LN%", BUTTON_YES, IDS_IMPORT_ASK_SOURCE_EDITOR, {"src " + dir.path("MAIN.WDX") + ":3"}},
      {"", "", BUTTON_YES, IDS_IMPORT_ERROR_LIST, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.error_editor) + " | " + c.source_editor);
    started.clear();
    boxes.host.boxes.clear();
    boxes.host.answer = c.answer;
    set_editors(c.error_editor, c.source_editor);
    open_document();
    report_import_result(LOAD_INSERT, 3, 2, 1, err.c_str(), &document, kWindow);
    ASSERT_EQ(boxes.host.boxes.size(), 1u);
    const std::string shown = document_path;
    const std::string expected = c.message == IDS_IMPORT_ASK_SOURCE_EDITOR
                                     ? format(c.message, shown.c_str(), 1u, 2u)
                                     : format(c.message, shown.c_str(), 1u, 2u, err.c_str());
    EXPECT_EQ(boxes.host.boxes[0].text, expected);
    EXPECT_EQ(started, c.started);
    close_document();
  }
}

TEST_F(InterchangeImportTest, AReportWhileAnAddInRequestIsServedOnlyInforms) {
  serving_request = true;
  set_editors("ed %ERRFILE%", "src %SOURCEFILE%");
  open_document();
  report_import_result(LOAD_OPEN, 3, 1, 0, "X.ERR", &document, kWindow);
  EXPECT_EQ(box_texts(), std::vector<std::string>{format(IDS_IMPORT_ERROR_LIST, document_path.c_str(), 0u, 1u, "X.ERR")});
  EXPECT_EQ(started, std::vector<std::string>{});
}

TEST_F(InterchangeImportTest, NothingIsReportedWithoutMessages) {
  set_editors("ed %ERRFILE%", "src %SOURCEFILE%");
  open_document();
  report_import_result(LOAD_OPEN, 0, 0, 0, "X.ERR", &document, kWindow);
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
}

// An editor command that outgrows its buffer is reported as not started (never started cut
// short, never silently left out); the other editor still runs.
TEST_F(InterchangeImportTest, AnEditorCommandThatDoesNotFitIsReportedAndNotStarted) {
  const std::string err = "C:\\" + std::string(200, 'D') + "\\X.ERR";
  set_editors("ed %ERRFILE% %ERRFILE%", "src %SourceFile%");
  open_document();
  boxes.host.answer = BUTTON_YES;
  report_import_result(LOAD_INSERT, 1, 0, 1, err.c_str(), &document, kWindow);
  const std::vector<std::string> texts = box_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], format(IDS_CANNOT_EXECUTE, "ed %ERRFILE% %ERRFILE%"));
  EXPECT_EQ(started, std::vector<std::string>{"src " + document_path});
}

TEST_F(InterchangeImportTest, ANameWithoutExtensionIsShownWithADot) {
  set_editors("", "src %SourceFile%");
  open_document("MAKEFILE");
  boxes.host.answer = BUTTON_YES;
  report_import_result(LOAD_INSERT, 1, 0, 1, "X.ERR", &document, kWindow);
  EXPECT_EQ(started, std::vector<std::string>{"src " + document_path + "."});
}

// A source opened with warnings only, on a drive that is locked: LockSourceOnWarnings decides
// who may write the file while the source editor runs.
TEST_F(InterchangeImportTest, LockSourceOnWarningsDecidesWhoWritesTheSource) {
  struct Case {
    const char* setting;
    int answer;  // to 20242, when asked
    bool asked;
    bool write_protected;
    bool reopened;
    bool editor_started;
  };
  const Case cases[] = {
      {"no", BUTTON_YES, false, true, false, true},
      {"yes", BUTTON_YES, false, false, true, true},
      {"ask", BUTTON_YES, true, true, false, true},
      {"ask", BUTTON_NO, true, false, true, true},
      {"ask", BUTTON_CANCEL, true, false, false, false},
      {"", BUTTON_NO, true, false, true, true},
  };
  lock_required = true;
  set_editors("", "src %SOURCEFILE%");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(c.answer));
    set_setting("LockSourceOnWarnings", c.setting);
    started.clear();
    reopened = false;
    boxes.host.boxes.clear();
    open_document("MAIN.CPP", "int x;\r\n");
    // Yes to the editor question, then the scripted answer to 20242.
    int box = 0;
    boxes.host.answer = BUTTON_YES;
    boxes.host.during_box = [&] {
      if (++box == 2) boxes.host.answer = c.answer;
    };
    // The answer is set before the box returns: the recording host reads it after during_box.
    report_import_result(LOAD_OPEN, 2, 1, 0, "MAIN.ERR", &document, kWindow);
    boxes.host.during_box = nullptr;
    const bool asked = boxes.host.boxes.size() == 2;
    EXPECT_EQ(asked, c.asked);
    if (asked) {
      EXPECT_EQ(boxes.host.boxes[1].text, format(IDS_LOCK_SOURCE_QUESTION, shown_path(document_path.c_str())));
    }
    EXPECT_EQ(document.write_protected != 0, c.write_protected);
    EXPECT_EQ(reopened, c.reopened);
    EXPECT_EQ(!started.empty(), c.editor_started);
    if (c.write_protected) {
      EXPECT_EQ(document.stream, nullptr);
    }
    close_document();
  }
}

TEST_F(InterchangeImportTest, OtherSourcesAreClosedForTheEditor) {
  // Errors, or an insert, or a drive without locking: the file is simply closed.
  struct Case {
    std::uint16_t purpose;
    unsigned errors;
    bool lock_required;
  };
  const Case cases[] = {{LOAD_OPEN, 1, true}, {LOAD_INSERT, 0, true}, {LOAD_OPEN, 0, false}};
  set_editors("", "src %SOURCEFILE%");
  boxes.host.answer = BUTTON_YES;
  for (const Case& c : cases) {
    lock_required = c.lock_required;
    open_document("MAIN.CPP", "int x;\r\n");
    report_import_result(c.purpose, 2, 1, c.errors, "MAIN.ERR", &document, kWindow);
    EXPECT_EQ(document.stream, nullptr);
    EXPECT_EQ(document.write_protected, 0);
    EXPECT_EQ(document.released_to_editor, 1);
    EXPECT_FALSE(reopened);
  }
  EXPECT_EQ(boxes.host.boxes.size(), 3u);  // the editor questions only
}

// --- Editor commands and placeholders -------------------------------------------------------------------

TEST(EditorCommandsTest, PlaceholdersFollowTheirCaseAndPathsWithBlanksAreQuoted) {
  struct Case {
    const char* error_template;
    const char* source_template;
    const char* file;
    const char* error_file;
    std::uint32_t line;
    const char* error_command;
    const char* source_command;
  };
  const std::string long_path = "C:\\" + std::string(150, 'D') + "\\A.WDX";
  const std::string long_source = "src " + long_path;
  const Case cases[] = {
      {"ed %ERRFILE%", "src %SOURCEFILE% /L%LINE%", "C:\\WORK\\MAIN.WDX", "C:\\WORK\\MAIN.ERR", 12,
       "ed C:\\WORK\\MAIN.ERR", "src C:\\WORK\\MAIN.WDX /L12"},
      // Lower case gives the value in lower case, mixed case as it is.
      {"ed %errfile%", "src %SourceFile% %fn%", "C:\\WORK\\MAIN.WDX", "C:\\WORK\\MAIN.ERR", 0,
       "ed c:\\work\\main.err", "src C:\\WORK\\MAIN.WDX c:\\work\\main.wdx"},
      // Line 0 counts as line 1.
      {"", "src %SOURCEFILE% %LN%", "A.WDX", "A.ERR", 0, "", "src A.WDX 1"},
      // A path with blanks becomes one argument, unless the template quotes it already.
      {"ed %ERRFILE%", "src \"%SourceFile%\" %LINE%", "C:\\My Work\\A.WDX", "C:\\My Work\\A.ERR", 4,
       "ed \"C:\\MY WORK\\A.ERR\"", "src \"C:\\My Work\\A.WDX\" 4"},
      {"", "", "A", "A.ERR", 1, "", ""},
      // A command that would outgrow its buffer is no command (never one cut short).
      {"ed %ERRFILE% %ERRFILE%", "src %SOURCEFILE%", long_path.c_str(), long_path.c_str(), 1, "",
       long_source.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source_template);
    const EditorCommands commands =
        make_editor_commands(c.error_template, c.source_template, c.file, c.error_file, c.line);
    EXPECT_EQ(commands.error_file_editor, c.error_command);
    EXPECT_EQ(commands.source_file_editor, c.source_command);
  }
}

TEST(PlaceholderTest, ReplacementKeepsTheTextWithinItsLimits) {
  struct Case {
    std::string text;
    const char* value;
    std::size_t size;
    int result;
    std::string expected;
  };
  const std::string long_value(250, 'v');
  const Case cases[] = {
      {"a %FN% b %fn% c %Fn%", "X.Y", 64, 1, "a X.Y b x.y c X.Y"},
      {"no placeholder", "X", 64, 0, "no placeholder"},
      {"%FN%%FN%", "ab", 64, 1, "ABAB"},
      // Long values are all replaced while the buffer holds them.
      {"%fn%-%fn%", long_value.c_str(), 600, 1, long_value + "-" + long_value},
      // A result that does not fit leaves the text as it was, never cut or thinned out.
      {"%fn%-%fn%", long_value.c_str(), 501, PLACEHOLDER_NO_ROOM, "%fn%-%fn%"},
      {"%FN%", "abcdefgh", 8, PLACEHOLDER_NO_ROOM, "%FN%"},
      {"%FN%", "abcdefg", 8, 1, "ABCDEFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<char> buffer(c.size + 8, '\0');
    copy_bounded(buffer.data(), c.text.c_str(), c.size);
    EXPECT_EQ(replace_placeholder_cased(buffer.data(), IDS_EDITOR_PLACEHOLDER_FN, c.value, c.size, false),
              c.result);
    EXPECT_EQ(std::string(buffer.data()), c.expected);
  }
  char by_id[64] = "open %Errfile% now";
  EXPECT_EQ(replace_placeholder_cased(by_id, IDS_EDITOR_PLACEHOLDER_ERRFILE, "A.ERR", sizeof by_id, false), 1);
  EXPECT_STREQ(by_id, "open A.ERR now");
}

}  // namespace
}  // namespace zent
