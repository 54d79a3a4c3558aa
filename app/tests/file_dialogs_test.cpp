// The file dialogs' rules: extensions, filter lists, patterns, proposed names, the checks at
// OK and the preview of diagram and source files.
#include "app/file_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/file_dialogs_support.h"
#include "app/tests/frame_helpers_support.h"
#include "app/tests/settings_dialogs_support.h"
#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/settings/settings.h"

namespace zent {
namespace {

// Runs the rules behind the file dialogs without opening one: a test fills in settings and
// document names, calls a function and compares the returned text, code or message boxes. Many
// tests are tables run row by row, often with a new SettingsDialogState for each row. The checks
// at OK get a recording function in place of the real file probe, so they need no files. The probe
// and preview tests do work on real files, and use the DOS call counters and forced failures,
// which are global and have to be cleared between cases.
std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// caller goes on. Binary mode keeps \r\n as written, which the later byte comparisons rely on.
void write_whole(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The entries of a filter list as "description|pattern"; the list must end with a double NUL
// within `length` bytes.
std::vector<std::string> entries_of(const char* list, std::size_t length) {
  std::vector<std::string> out;
  EXPECT_GE(length, 2u);
  EXPECT_EQ(list[length - 1], '\0');
  const char* p = list;
  // An empty description ends the walk, just as it ends the list for the dialog. Each round takes
  // two strings, so a pattern missing its partner would shift the pairs after it.
  while (*p) {
    std::string description = p;
    p += description.size() + 1;
    std::string pattern = p;
    p += pattern.size() + 1;
    out.push_back(description + "|" + pattern);
  }
  // p now stands on the closing NUL, and the returned length has to count it. One entry A with
  // pattern B takes 2 + 2 bytes, p - list is 4 and length must be 5.
  EXPECT_EQ(static_cast<std::size_t>(p - list) + 1, length);
  return out;
}

// --- Extensions ------------------------------------------------------------------------------

TEST(FileDialogExtensions, RefusedExtensionsAreTheLastOfTheLastComponent) {
  SettingsDialogState state;
  // CCP and JCP trade places with the mode: COPY.CCP is refused in the C++ mode and allowed in the
  // Java one, COPY.JCP the other way round. A name with a wildcard passes whatever its ending, as
  // *.EXE does. A dot in a directory doesn't count, so C:\X.EXE\A has no extension and passes.
  struct Case {
    const char* name;
    bool java;
    int allowed;
  } cases[] = {
      {"A.CPP", false, 1},        {"PROG.EXE", false, 0},      {"prog.exe", false, 0},
      {"Lib.Dll", false, 0},      {"RUN.JOB", false, 0},       {"RUN.jer", false, 0},
      {"LIST.ERR", false, 0},     {"COPY.CCP", false, 0},      {"COPY.JCP", false, 1},
      {"COPY.JCP", true, 0},      {"COPY.CCP", true, 1},       {"*.EXE", false, 1},
      {"A?.DLL", false, 1},       {"NAME", false, 1},          {"A.B.EXE", false, 0},
      {"A.EXE.CPP", false, 1},    {"C:\\X.D\\A.EXE", false, 0}, {"C:\\X.EXE\\A", false, 1},
      {"C:\\X.D\\A", false, 1},   {"C:X.EXE", false, 0},       {"dir/x.exe/file", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use_mode(c.java);
    CapturedBoxes boxes;
    EXPECT_EQ(is_allowed_extension(c.name, 0), c.allowed);
    // With 0 as the second argument a refusal is told by the return value alone; the next test
    // passes 1 and expects the box.
    EXPECT_TRUE(boxes.boxes.empty());
  }
}

TEST(FileDialogExtensions, RefusalWithMessageNamesTheExtensionWithoutItsDot) {
  SettingsDialogState state;
  use_mode(false);
  CapturedBoxes boxes;
  EXPECT_EQ(is_allowed_extension("C:\\OUT.D\\OUT.EXE", 1), 0);
  EXPECT_EQ(is_allowed_extension("OUT.cpp", 1), 1);
  // Two calls but one box: the allowed name must stay silent. The box names EXE, not the D of the
  // directory OUT.D.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Extension EXE not allowed.");
}

TEST(FileDialogExtensions, DefaultExtensionOnlyForANameWithoutOne) {
  // The size limit counts the closing NUL. ABCDE.CPP has 9 characters and just fits 10 bytes,
  // while ABCDEF.CPP would need 11, so that name stays untouched and 0 comes back. The extension
  // may be given with or without its dot and leads to the same name.
  struct Case {
    const char* name;
    const char* extension;
    std::size_t size;
    int changed;
    const char* result;
  } cases[] = {
      {"NAME", ".CPP", 260, 1, "NAME.CPP"},
      {"NAME", "CPP", 260, 1, "NAME.CPP"},
      {"NAME.H", ".CPP", 260, 0, "NAME.H"},
      {"C:\\DIR.X\\NAME", ".CPP", 260, 1, "C:\\DIR.X\\NAME.CPP"},  // the dot is the directory's
      {"C:\\DIR.X\\", ".CPP", 260, 1, "C:\\DIR.X\\.CPP"},
      {"C:\\DIR\\NAME.TXT", ".CPP", 260, 0, "C:\\DIR\\NAME.TXT"},
      {"ABCDEF", ".CPP", 10, 0, "ABCDEF"},  // would not fit: kept as it was
      {"ABCDE", ".CPP", 10, 1, "ABCDE.CPP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char name[260];
    std::snprintf(name, sizeof name, "%s", c.name);
    // The row's size is passed instead of sizeof name, so the limit of 10 can be tried inside a
    // buffer of 260 bytes.
    EXPECT_EQ(add_default_extension(name, c.size, c.extension), c.changed);
    EXPECT_STREQ(name, c.result);
  }
}

// A field without an extension gets .* added, so A becomes A.* and the bare star becomes *.*; as
// above, the dot in C:\D.X doesn't count as one of the name's. An empty field becomes .* and not
// *.*.
TEST(FileDialogExtensions, NameFieldCompletedWithAnyExtension) {
  struct Case {
    const char* text;
    const char* completed;
  } cases[] = {{"A", "A.*"}, {"A.CPP", "A.CPP"}, {"*", "*.*"}, {"C:\\D.X\\B", "C:\\D.X\\B.*"},
               {"", ".*"}};
  for (const Case& c : cases) {
    char text[260];
    std::snprintf(text, sizeof text, "%s", c.text);
    complete_file_pattern(text, sizeof text);
    EXPECT_STREQ(text, c.completed);
  }
  // Three characters and the NUL already fill the array. ABC.* would need 6 bytes, so the text
  // must stay whole rather than be cut to something like a half pattern.
  char tight[4] = "ABC";
  complete_file_pattern(tight, sizeof tight);
  EXPECT_STREQ(tight, "ABC");
}

// --- Filter lists ----------------------------------------------------------------------------

// Plain: nothing configured, the standard save and export patterns. Own: SavePath and
// FilePath name patterns of their own, and so do the save and export patterns.
enum class FilterSetup { plain, own };

// The expected entries are compared in order, since a dialog chooses a filter by its position in
// the list. insert_index is what the row stores in insert_filter_index before the list is built.
struct FilterCase {
  const char* title;
  FilterSetup setup;
  bool java;
  FileDialogType type;
  const char* pattern;
  std::uint16_t insert_index;
  std::vector<std::string> expected;
};

// A list starts with patterns of the user's own, goes on with the standard ones of the mode and
// ends with All files. A pattern already present isn't listed twice, and case doesn't matter for
// that: k*.txt and the configured K*.TXT give one entry. The Java mode leaves out the standard C
// and C++ sources, but a pattern asked for explicitly still gets its entry, as *.CPP does in the
// Java save as row.
TEST(FileDialogFilters, ListsOfEachTypeInBothModes) {
  const std::string source_cpp = "Source files (*.CPP)|*.CPP";
  const std::string source_jav = "Source files (*.JAV)|*.JAV";
  const std::string cxx = "Source files (*.CXX)|*.CXX";
  const std::string c = "Source files (*.C)|*.C";
  const std::string h = "Source files (*.H)|*.H";
  const std::string vrx = "VRX files (*.VRX)|*.VRX";
  const std::string wdx = "Export files (*.WDX)|*.WDX";
  const std::string all = "All files (*.*)|*.*";
  const std::string own_export = "Export files (E*.WDX)|E*.WDX";
  const FilterSetup plain = FilterSetup::plain;
  const FilterSetup own = FilterSetup::own;
  // With insert_index 3 the asked pattern I*.WDX counts as an export file: it moves from the front
  // of the list to just before E*.WDX. In that row F*.CPP from FilePath isn't listed either, while
  // with index 0 it follows S*.CPP.
  const FilterCase cases[] = {
      {"open, standard pattern", plain, false, FILE_DIALOG_OPEN, "*.CPP", 0,
       {source_cpp, source_jav, cxx, c, h, vrx, wdx, all}},
      {"open, own patterns", own, false, FILE_DIALOG_OPEN, "X*.CPP", 0,
       {"Source files (X*.CPP)|X*.CPP", "Source files (K*.TXT)|K*.TXT", source_cpp, source_jav,
        cxx, c, h, vrx, own_export, wdx, all}},
      {"open, the configured pattern once", own, false, FILE_DIALOG_OPEN, "k*.txt", 0,
       {"Source files (K*.TXT)|K*.TXT", source_cpp, source_jav, cxx, c, h, vrx, own_export, wdx,
        all}},
      {"save as", plain, false, FILE_DIALOG_SAVE_AS, "*.H", 0,
       {source_cpp, source_jav, cxx, c, h, all}},
      {"insert, sources", own, false, FILE_DIALOG_INSERT, "I*.CPP", 0,
       {"Source files (I*.CPP)|I*.CPP", "Source files (S*.CPP)|S*.CPP",
        "Source files (F*.CPP)|F*.CPP", source_cpp, source_jav, cxx, c, h, vrx, own_export, wdx,
        all}},
      {"insert, interchange files", own, false, FILE_DIALOG_INSERT, "I*.WDX", 3,
       {"Source files (S*.CPP)|S*.CPP", source_cpp, source_jav, cxx, c, h, vrx,
        "Export files (I*.WDX)|I*.WDX", own_export, wdx, all}},
      {"export as", own, false, FILE_DIALOG_EXPORT_AS, "X*.WDX", 0,
       {"Export files (X*.WDX)|X*.WDX", wdx, all}},
      {"export as, standard", own, false, FILE_DIALOG_EXPORT_AS, "*.wdx", 0, {wdx, all}},
      {"programs", plain, false, FILE_DIALOG_PROGRAM, "", 0,
       {"Programs|*.exe;*.pif;*.com;*.bat", all}},
      {"generate as", own, false, FILE_DIALOG_GENERATE_AS, "*.C", 0, {all}},
      // Without a description of their own (it would end the list), host files get All files only.
      {"host files", plain, false, FILE_DIALOG_HOST_FILE, "", 0, {all}},
      {"java open", plain, true, FILE_DIALOG_OPEN, "*.JAV", 0, {source_jav, vrx, wdx, all}},
      {"java save as, C pattern", plain, true, FILE_DIALOG_SAVE_AS, "*.CPP", 0,
       {"Source files (*.CPP)|*.CPP", source_jav, all}},
      {"java insert", own, true, FILE_DIALOG_INSERT, "I*.JAV", 0,
       {"Source files (I*.JAV)|I*.JAV", "Source files (S*.CPP)|S*.CPP",
        "Source files (F*.CPP)|F*.CPP", source_jav, vrx, own_export, wdx, all}},
      {"java export as", own, true, FILE_DIALOG_EXPORT_AS, "X*.WDX", 0,
       {"Export files (X*.WDX)|X*.WDX", wdx, all}},
  };
  for (const FilterCase& fc : cases) {
    SCOPED_TRACE(fc.title);
    SettingsDialogState state;
    use_mode(fc.java);
    const bool mine = fc.setup == FilterSetup::own;
    state.use_settings_file(mine ? "[Settings]\r\nSavePath=C:\\SRC\\k*.txt\r\n"
                                   "FilePath=C:\\INS\\F*.CPP\r\n"
                                 : "");
    // The pattern fields are filled apart from the settings file on purpose. In an own row S*.CPP
    // comes from here and K*.TXT from SavePath, so the expected list shows which of the two a
    // dialog type reads: open takes K*.TXT, insert takes S*.CPP.
    SettingsDialogState::set_pair(state.paths.save_dir, state.paths.save_pattern, "C:\\SRC",
                                  mine ? "S*.CPP" : "*.CPP");
    SettingsDialogState::set_pair(state.paths.export_dir, state.paths.export_pattern, "C:\\EXP",
                                  mine ? "E*.WDX" : "*.WDX");
    state.paths.insert_filter_index = fc.insert_index;
    char list[600];
    // Filled with x, the buffer holds no zero bytes by chance, so a missing NUL at the end of the
    // list can't go unnoticed.
    std::memset(list, 'x', sizeof list);
    std::size_t length = build_file_filter(list, sizeof list, fc.type, fc.pattern);
    EXPECT_EQ(entries_of(list, length), fc.expected);
  }
}

TEST(FileDialogFilters, EntryThatDoesNotFitIsLeftOutWhole) {
  SettingsDialogState state;
  use_mode(false);
  char full[600];
  std::size_t full_length = build_file_filter(full, sizeof full, FILE_DIALOG_SAVE_AS, "*.CPP");
  std::vector<std::string> all = entries_of(full, full_length);
  ASSERT_EQ(all.size(), 6u);
  // Room for exactly the first two entries and the final NUL, then one byte less.
  const std::size_t two = all[0].size() + 1 + all[1].size() + 1 + 1;
  // Each of the first two entries takes 27 bytes: 20 for the description, 5 for the pattern and
  // two NULs. With the final NUL that makes 55. At 60 the third entry still lacks room, and at 54
  // only the first fits. The *.C entry further on needs just 23 bytes and would fit into the rest,
  // so the builder has to stop at the first entry that doesn't fit instead of skipping it.
  for (std::size_t size : {two, two + 5, two - 1}) {
    SCOPED_TRACE(size);
    std::vector<char> buffer(size, 'x');
    std::size_t length = build_file_filter(buffer.data(), size, FILE_DIALOG_SAVE_AS, "*.CPP");
    ASSERT_LE(length, size);
    std::vector<std::string> got = entries_of(buffer.data(), length);
    std::vector<std::string> expected(all.begin(), all.begin() + (size >= two ? 2 : 1));
    EXPECT_EQ(got, expected);
  }
  // No entry fits into two bytes, yet the result must still be a valid empty list. That takes two
  // NULs, so the returned length is 2 and not 1.
  char tiny[2] = {'x', 'x'};
  EXPECT_EQ(build_file_filter(tiny, sizeof tiny, FILE_DIALOG_SAVE_AS, "*.CPP"), 2u);
  EXPECT_EQ(tiny[0], '\0');
  EXPECT_EQ(tiny[1], '\0');
}

TEST(FileDialogFilters, TheSettingsFilterListHoldsWhatFitsAndEndsIt) {
  SettingsDialogState state;
  use_mode(false);
  state.use_settings_file("[Settings]\r\nFilePath=C:\\INS\\FFFFFFFF.CPP\r\n");
  // Long patterns use up the room quickly: an entry with a 12-character pattern takes 41 bytes, 27
  // for the description, 12 for the pattern and two NULs.
  std::snprintf(state.paths.save_pattern, sizeof state.paths.save_pattern, "SSSSSSSS.CPP");
  std::snprintf(state.paths.export_pattern, sizeof state.paths.export_pattern, "EEEEEEEE.WDX");
  std::memset(state.paths.filter_list, 'x', sizeof state.paths.filter_list);
  // The list is built straight into the field of the settings, with its own size as the limit, so
  // what is checked here is the real room and not a larger test buffer.
  std::size_t length = build_file_filter(state.paths.filter_list, sizeof state.paths.filter_list,
                                         FILE_DIALOG_INSERT, "IIIIIIII.CPP");
  ASSERT_LE(length, sizeof state.paths.filter_list);
  std::vector<std::string> got = entries_of(state.paths.filter_list, length);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "Source files (IIIIIIII.CPP)|IIIIIIII.CPP");
  EXPECT_LT(got.size(), 13u);  // the whole list would need more than 300 bytes
}

TEST(FileDialogFilters, IndexOfAPatternIgnoresCase) {
  // The last \0 is written out and the compiler adds another, which gives the double NUL that ends
  // the list.
  const char list[] = "Source files (*.CPP)\0*.CPP\0VRX files (*.VRX)\0*.VRX\0All files (*.*)\0*.*\0";
  struct Case {
    const char* pattern;
    int index;
  } cases[] = {{"*.CPP", 1}, {"*.vrx", 2}, {"*.*", 3}, {"*.H", 1}, {"", 1}};
  // Positions count from 1, as the Windows file dialogs do, and *.vrx finds *.VRX. A pattern that
  // isn't in the list, such as *.H, gives 1, the first entry, and not an error value. A null list
  // is treated the same way below.
  for (const Case& c : cases) EXPECT_EQ(find_filter_index(list, c.pattern), c.index) << c.pattern;
  EXPECT_EQ(find_filter_index(nullptr, "*.CPP"), 1);
}

TEST(FileDialogPatterns, InitialPatternOfEachType) {
  // The pattern is the last component of the configured path in capitals. A name without a dot
  // gets one at its end, so abc becomes ABC., and a path that ends in a backslash gives *.
  // instead. For the open dialog SavePath wins over OpenPath when both are set. SourcePath counts
  // for generate as and leaves save as at *.CPP.
  struct Case {
    const char* settings_file;
    FileDialogType type;
    const char* pattern;
  } cases[] = {
      {"", FILE_DIALOG_OPEN, "*.CPP"},
      {"", FILE_DIALOG_SAVE_AS, "*.CPP"},
      {"", FILE_DIALOG_INSERT, "*.CPP"},
      {"", FILE_DIALOG_EXPORT_AS, "*.WDX"},
      {"", FILE_DIALOG_GENERATE_AS, "*"},
      {"", FILE_DIALOG_PROGRAM, ""},
      {"[Settings]\r\nSavePath=C:\\SRC\\*.cxx\r\n", FILE_DIALOG_SAVE_AS, "*.CXX"},
      {"[Settings]\r\nOpenPath=C:\\O.D\\abc\r\n", FILE_DIALOG_OPEN, "ABC."},
      {"[Settings]\r\nSavePath=C:\\S\\s*.h\r\nOpenPath=C:\\O\\abc\r\n", FILE_DIALOG_OPEN, "S*.H"},
      {"[Settings]\r\nFilePath=C:\\INS\\\r\n", FILE_DIALOG_INSERT, "*."},
      {"[Settings]\r\nExportPath=D:\\E\\x.wdx\r\n", FILE_DIALOG_EXPORT_AS, "X.WDX"},
      {"[Settings]\r\nSourcePath=C:\\G\\*.c\r\n", FILE_DIALOG_GENERATE_AS, "*.C"},
      {"[Settings]\r\nSourcePath=C:\\G\\*.c\r\n", FILE_DIALOG_SAVE_AS, "*.CPP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings_file);
    SCOPED_TRACE(static_cast<int>(c.type));
    SettingsDialogState state;
    use_mode(false);
    state.use_settings_file(c.settings_file);
    // The old text must be replaced even when the answer is an empty pattern, as for programs. 13
    // bytes hold a name of 8 and 3 characters, its dot and the NUL.
    char pattern[13] = "old";
    initial_dialog_pattern(pattern, sizeof pattern, c.type);
    EXPECT_STREQ(pattern, c.pattern);
  }
}

TEST(FileDialogPatterns, PatternFromAChosenNameOnlyWhenItFits) {
  // The name itself is dropped and its extension put behind a star in capitals: Budget.cpp gives
  // *.CPP. BUDGET has none, so the result is *. and the D of the directory isn't taken for it.
  struct Case {
    const char* name;
    int stored;
    const char* pattern;
  } cases[] = {
      {"C:\\WORK\\Budget.cpp", 1, "*.CPP"},
      {"C:\\WORK.D\\BUDGET", 1, "*."},
      {"C:\\W\\A.ABCDEFGHIJ", 1, "*.ABCDEFGHIJ"},   // 12 characters and the NUL
      {"C:\\W\\A.ABCDEFGHIJK", 0, "*.OLD"},        // too long: the old pattern stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char field[13] = "*.OLD";
    // The return value tells whether the field was changed. A pattern that is too long must leave
    // the old one in place, because a cut extension would match other files.
    EXPECT_EQ(take_pattern_from_name(field, sizeof field, c.name), c.stored);
    EXPECT_STREQ(field, c.pattern);
  }
}

// --- Proposed names --------------------------------------------------------------------------

TEST(FileDialogProposedNames, FirstNameThatExistsWithTheTargetsExtension) {
  // A document's own name comes first, then the generate name: in the row with both GEN.C and
  // EXP.WDX, kind 1 proposes GEN.CPP. Kind 5 prefers the export name it already has. A document or
  // converted name keeps its directory unless that is the base, so D:\H\OLD.VRX becomes
  // D:\H\OLD.CPP. A generate name lends its last component alone: C:\GEN\OUT.C becomes OUT.CPP.
  struct Case {
    const char* title;
    int kind;
    const char* current;
    const char* generate;
    const char* exported;
    const char* converted;
    // Used when no name exists. For kind 1 a *.VRX or A*.WDX pattern gets the extension of the
    // save pattern and keeps what stands before the dot, giving *.CPP and A*.CPP; A*.TXT stays as
    // it is.
    const char* pattern;
    const char* base;
    const char* proposed;
  } cases[] = {
      {"untitled", 1, "", "", "", "", "*.CPP", "C:\\WORK", "*.CPP"},
      {"only a generate name", 1, "", "C:\\GEN\\OUT.C", "", "", "*.CPP", "C:\\WORK", "OUT.CPP"},
      {"own name in the base", 1, "C:\\WORK\\A.CPP", "C:\\GEN\\OUT.C", "", "", "*.CPP", "C:\\WORK",
       "A.CPP"},
      {"own name elsewhere", 1, "C:\\WORK\\A.CPP", "", "", "", "*.CPP", "C:\\OTHER",
       "C:\\WORK\\A.CPP"},
      {"export from the document", 5, "C:\\WORK\\A.CPP", "", "", "", "*.WDX", "C:\\WORK", "A.WDX"},
      {"export keeps its own", 5, "C:\\WORK\\A.CPP", "", "D:\\X\\B.WDX", "", "*.WDX", "C:\\WORK",
       "D:\\X\\B.WDX"},
      {"export before generate", 1, "", "C:\\G\\GEN.C", "C:\\E\\EXP.WDX", "", "*.CPP", "",
       "GEN.CPP"},
      {"converted file", 1, "", "", "", "C:\\WORK\\OLD.VRX", "*.CPP", "C:\\WORK", "OLD.CPP"},
      {"converted elsewhere", 1, "", "", "", "D:\\H\\OLD.VRX", "*.CPP", "C:\\WORK",
       "D:\\H\\OLD.CPP"},
      {"pattern of a host edition", 1, "", "", "", "", "*.VRX", "", "*.CPP"},
      {"pattern of the export target", 1, "", "", "", "", "A*.WDX", "", "A*.CPP"},
      {"own pattern kept", 1, "", "", "", "", "A*.TXT", "", "A*.TXT"},
      {"export pattern kept", 5, "", "", "", "", "*.WDX", "", "*.WDX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SettingsDialogState state;
    use_mode(false);
    std::snprintf(state.paths.save_pattern, sizeof state.paths.save_pattern, "*.CPP");
    std::snprintf(state.paths.export_pattern, sizeof state.paths.export_pattern, "*.WDX");
    // This has to come before the names are set: it points current_file and the others at its own
    // empty descriptors, and without it the rows would write into whatever the globals pointed to.
    DocumentNames names;
    DocumentNames::name(current_file, c.current);
    DocumentNames::name(generate_file, c.generate);
    DocumentNames::name(export_file, c.exported);
    std::snprintf(converted_file_name, sizeof converted_file_name, "%s", c.converted);
    char proposed[260] = "old";
    propose_target_name(proposed, sizeof proposed, c.kind, c.pattern, c.base);
    EXPECT_STREQ(proposed, c.proposed);
  }
}

// --- The checks at OK --------------------------------------------------------------------------

std::vector<std::string> probed;
// recording_probe takes nothing but a path, so its answer and its record live outside it. Both
// keep their values between tests: a test sets the answer before it calls the check, and clears
// the record if it counts calls.
WriteProbe probe_answer = WriteProbe::missing;
WriteProbe recording_probe(const char* path) {
  probed.push_back(path);
  return probe_answer;
}

TEST(FileDialogSaveChecks, EachRefusalShowsItsMessageAndKeepsTheDialog) {
  // The name is first put in capitals and given its default extension, then checked for a refused
  // extension, then against the open document, and the probe comes last. The order shows in the
  // row without custom data: c:\work\doc only matches the document once it has become
  // C:\WORK\DOC.CPP. Saving over the document is otherwise allowed, but generating or exporting
  // over it is not. A file held by another program passes here, and the caller learns of it
  // through the probe's result.
  struct Case {
    const char* title;
    const char* name;
    FileDialogType type;
    bool no_custom_data;
    WriteProbe probe;
    SaveTargetCheck result;
    const char* checked_name;
    const char* message;  // empty: none
  } cases[] = {
      {"new file", "c:\\work\\new", FILE_DIALOG_SAVE_AS, false, WriteProbe::missing,
       SaveTargetCheck::ok, "C:\\WORK\\NEW.CPP", ""},
      {"own extension", "c:\\work\\new.h", FILE_DIALOG_SAVE_AS, false, WriteProbe::writable,
       SaveTargetCheck::ok, "C:\\WORK\\NEW.H", ""},
      {"program", "c:\\work\\out.exe", FILE_DIALOG_SAVE_AS, false, WriteProbe::missing,
       SaveTargetCheck::bad_extension, "C:\\WORK\\OUT.EXE", "Extension EXE not allowed."},
      {"save as over the document", "c:\\work\\doc.cpp", FILE_DIALOG_SAVE_AS, false,
       WriteProbe::writable, SaveTargetCheck::ok, "C:\\WORK\\DOC.CPP", ""},
      {"generate over the document", "c:\\work\\doc.cpp", FILE_DIALOG_GENERATE_AS, false,
       WriteProbe::writable, SaveTargetCheck::current_source, "C:\\WORK\\DOC.CPP",
       "Impossible to overwrite current source file. Please use another file name."},
      {"export over the document", "C:\\WORK\\DOC.CPP", FILE_DIALOG_EXPORT_AS, false,
       WriteProbe::writable, SaveTargetCheck::current_source, "C:\\WORK\\DOC.CPP",
       "Impossible to overwrite current source file. Please use another file name."},
      {"no custom data", "c:\\work\\doc", FILE_DIALOG_SAVE_AS, true, WriteProbe::writable,
       SaveTargetCheck::current_source, "C:\\WORK\\DOC.CPP",
       "Impossible to overwrite current source file. Please use another file name."},
      {"write protected", "C:\\WORK\\RO.CPP", FILE_DIALOG_SAVE_AS, false,
       WriteProbe::write_protected, SaveTargetCheck::write_protected, "C:\\WORK\\RO.CPP",
       "c:\\work\\ro.cpp\r\nis write protected.\r\n\r\nPlease use another filename."},
      {"held by another program", "C:\\WORK\\HELD.CPP", FILE_DIALOG_SAVE_AS, false,
       WriteProbe::sharing_violation, SaveTargetCheck::ok, "C:\\WORK\\HELD.CPP", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SettingsDialogState state;
    use_mode(false);
    DocumentNames names;
    DocumentNames::name(current_file, "C:\\WORK\\DOC.CPP");
    CapturedBoxes boxes;
    probed.clear();
    probe_answer = c.probe;
    char name[300];
    std::snprintf(name, sizeof name, "%s", c.name);
    // It starts with a value that no row expects, so a refusal before the probe must set it to
    // missing itself.
    WriteProbe found = WriteProbe::unreadable;
    EXPECT_EQ(check_save_target(name, sizeof name, c.type, c.no_custom_data, "", recording_probe,
                                &found),
              c.result);
    // The name is changed in place, also when it is refused, so the caller's buffer must have room
    // for the added extension.
    EXPECT_STREQ(name, c.checked_name);
    // The probe runs once, last, and what it found is handed back for the replace question.
    const bool probe_reached =
        c.result == SaveTargetCheck::ok || c.result == SaveTargetCheck::write_protected;
    EXPECT_EQ(probed.size(), probe_reached ? 1u : 0u);
    EXPECT_EQ(found, probe_reached ? c.probe : WriteProbe::missing);
    // A refusal shows exactly one box and an accepted name none, so the user never has to dismiss
    // two for one mistake.
    if (*c.message) {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, c.message);
    } else {
      EXPECT_TRUE(boxes.boxes.empty());
    }
  }
}

TEST(FileDialogSaveChecks, TheOpenSourceIsKnownInAnySpellingOfItsPath) {
  // Names are compared as resolved paths: /work/sub/../doc gets its extension, loses the sub step
  // and equals /WORK/DOC.CPP, while /work/sub/doc is another file. The fourth row repeats the
  // second as save as, where the same match is no reason to refuse.
  struct Case {
    const char* name;
    FileDialogType type;
    SaveTargetCheck result;
  } cases[] = {
      {"/work/./doc.cpp", FILE_DIALOG_GENERATE_AS, SaveTargetCheck::current_source},
      {"/work/sub/../doc", FILE_DIALOG_EXPORT_AS, SaveTargetCheck::current_source},
      {"/WORK/DOC.CPP", FILE_DIALOG_EXPORT_AS, SaveTargetCheck::current_source},
      {"/work/sub/../doc", FILE_DIALOG_SAVE_AS, SaveTargetCheck::ok},
      {"/work/sub/doc", FILE_DIALOG_GENERATE_AS, SaveTargetCheck::ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsDialogState state;
    use_mode(false);
    DocumentNames names;
    DocumentNames::name(current_file, "/WORK/DOC.CPP");
    CapturedBoxes boxes;
    probe_answer = WriteProbe::missing;
    char name[260];
    std::snprintf(name, sizeof name, "%s", c.name);
    // Export goes by the extension passed in, so CPP is given here to make doc end like the
    // document. With another one the names would differ and the rows would show nothing about the
    // path.
    const char* extension = c.type == FILE_DIALOG_EXPORT_AS ? "CPP" : "";
    // The last argument is left out: a caller that doesn't need the probe's finding may do so.
    EXPECT_EQ(check_save_target(name, sizeof name, c.type, false, extension, recording_probe),
              c.result);
  }
}

TEST(FileDialogSaveChecks, ExportTakesItsOwnDefaultExtension) {
  SettingsDialogState state;
  use_mode(false);
  DocumentNames names;
  CapturedBoxes boxes;
  probe_answer = WriteProbe::missing;
  // The name has no extension and the mode's default is .CPP, so the WDX at the end can only come
  // from the argument.
  char name[260] = "c:\\work\\tables";
  EXPECT_EQ(check_save_target(name, sizeof name, FILE_DIALOG_EXPORT_AS, false, "WDX",
                              recording_probe),
            SaveTargetCheck::ok);
  EXPECT_STREQ(name, "C:\\WORK\\TABLES.WDX");
}

TEST(FileDialogSaveChecks, NamesOfAPathsLengthAreRefused) {
  SettingsDialogState state;
  use_mode(false);
  DocumentNames names;
  CapturedBoxes boxes;
  probe_answer = WriteProbe::missing;
  std::string long_name = "C:\\" + std::string(252, 'A') + ".CPP";  // 259 characters
  ASSERT_EQ(long_name.size(), 259u);
  // The buffer is larger than a path may be, so the refusal comes from the path limit and not from
  // sizeof name. 259 characters and the NUL make 260 and pass; the X added below makes one too
  // many.
  char name[600];
  std::snprintf(name, sizeof name, "%s", long_name.c_str());
  EXPECT_EQ(check_save_target(name, sizeof name, FILE_DIALOG_SAVE_AS, false, "", recording_probe),
            SaveTargetCheck::ok);
  std::snprintf(name, sizeof name, "%sX", long_name.c_str());
  EXPECT_EQ(check_save_target(name, sizeof name, FILE_DIALOG_SAVE_AS, false, "", recording_probe),
            SaveTargetCheck::too_long);
  // One box for two calls: the longest allowed name passes silently.
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

// The probe on real files: it tells the cases apart and never makes, empties or changes a file.
class WriteProbeTest : public ::testing::Test {
 protected:
  // Forced failures are global, so one left over would strike an open in some later test.
  void TearDown() override { dos_file_clear_failures(); }
  SettingsDialogState state;
};

TEST_F(WriteProbeTest, ProbeLeavesEveryFileAsItWas) {
  const std::string existing = state.path("HELD.CPP");
  write_whole(existing, "int x;\r\n");
  const std::string missing = state.path("NEW.CPP");

  dos_file_clear_failures();
  EXPECT_EQ(probe_target_file(missing.c_str()), WriteProbe::missing);
  EXPECT_FALSE(std::filesystem::exists(missing));
  // A directory that doesn't exist gives missing as well, the same answer as for a new file in an
  // existing one.
  EXPECT_EQ(probe_target_file(state.path("NO-DIR/NEW.CPP").c_str()), WriteProbe::missing);
  EXPECT_EQ(probe_target_file(existing.c_str()), WriteProbe::writable);
  EXPECT_EQ(read_whole(existing), "int x;\r\n");
  // A read-only file, whoever runs the test.
  const std::string read_only = state.path("RO.CPP");
  write_whole(read_only, "int y;\r\n");
  std::filesystem::permissions(read_only, std::filesystem::perms::owner_read);
  EXPECT_EQ(probe_target_file(read_only.c_str()), WriteProbe::write_protected);
  // Given back its write permission, because Windows refuses to delete a read-only file.
  std::filesystem::permissions(read_only, std::filesystem::perms::owner_all);
  EXPECT_EQ(read_whole(read_only), "int y;\r\n");

  // The probe opens a file twice, first for reading and then for writing, and the same error means
  // different things at each: access denied is unreadable at the first open and write protected at
  // the second. A sharing violation is reported as such at both. An open that fails yields no
  // handle, so there is one to close when the second fails and none when the first does.
  struct Case {
    std::uint32_t nth;  // which open fails: 1 for reading, 2 for writing
    std::uint16_t error;
    WriteProbe result;
  } cases[] = {
      {2, DOS_ERROR_ACCESS_DENIED, WriteProbe::write_protected},
      {2, DOS_ERROR_SHARING_VIOLATION, WriteProbe::sharing_violation},
      {1, DOS_ERROR_SHARING_VIOLATION, WriteProbe::sharing_violation},
      {1, DOS_ERROR_ACCESS_DENIED, WriteProbe::unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nth);
    SCOPED_TRACE(c.error);
    // Clearing also sets the call counts back to 0. Without it nth would count on from the opens
    // of the previous row and the failure would miss its place.
    dos_file_clear_failures();
    dos_file_fail_at(DOS_OP_OPEN, c.nth, c.error);
    EXPECT_EQ(probe_target_file(existing.c_str()), c.result);
    // Every handle the probe opened is given back.
    EXPECT_EQ(dos_file_call_count(DOS_OP_CLOSE), c.nth - 1);
    EXPECT_EQ(read_whole(existing), "int x;\r\n");
  }
  dos_file_clear_failures();
  // The undisturbed run: its result was checked above, and here only the two opens and their two
  // closes matter.
  probe_target_file(existing.c_str());
  EXPECT_EQ(dos_file_call_count(DOS_OP_OPEN), 2u);
  EXPECT_EQ(dos_file_call_count(DOS_OP_CLOSE), 2u);
}

// --- The preview ---------------------------------------------------------------------------

class FilePreviewTest : public ::testing::Test {
 protected:
  // The fixture's state is a member and already exists when SetUp runs, so the mode is set on top
  // of whatever it prepared.
  void SetUp() override { use_mode(false); }
  void TearDown() override { dos_file_clear_failures(); }

  // The tests read a copy, so nothing they do can change the fixture. A second name puts the same
  // bytes under another extension, as the refused PAYROLL.EXE needs.
  std::string copy(const std::string& fixture_name, const std::string& as = "") {
    const std::string path = state.path(as.empty() ? fixture_name : as);
    write_whole(path, fixture(fixture_name));
    return path;
  }

  SettingsDialogState state;
};

TEST_F(FilePreviewTest, HeadersOfDiagramsAndSources) {
  // What could be read before a problem is kept: TRUNCATED.JAV still shows its short information,
  // while DAMAGED.JAV shows none and is still reported as writable. HOSTED.VRX is the opposite
  // case, its text is shown but writable is false.
  struct Case {
    const char* file;
    const char* short_info;
    const char* last_modification;
    bool writable;
  } cases[] = {
      {"PAYROLL.JAV", "Payroll run\r\nmonthly, all staff", "27.12.2026 09:30 Anna", true},
      {"OLDLAYOUT.JAV", "Old layout", "01.02.1995 08:00", true},
      {"OLD21.JAV", "Only the short information", "", true},
      {"HOSTED.VRX", "Host edition diagram", "", false},
      {"LEDGER.CPP", "Ledger totals\r\nper account", "12.11.2026 16:45 Ben", true},
      {"DAMAGED.JAV", "", "", true},
      {"TRUNCATED.JAV", "Before the cut", "", true},
      {"VERSIONS.JAV", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A fixture that can't be opened reads as an empty string. Without this check the rows that
    // expect no text would pass on a missing file.
    ASSERT_FALSE(fixture(c.file).empty());
    const std::string path = copy(c.file);
    dos_file_clear_failures();
    FilePreview preview;
    // The fields start with wrong values, and writable with the opposite of the expected one, so
    // the function must set each of them even when the file has nothing to show.
    preview.short_info = "stale";
    preview.last_modification = "stale";
    preview.writable = !c.writable;
    read_file_preview(path.c_str(), &preview);
    EXPECT_EQ(preview.short_info, c.short_info);
    EXPECT_EQ(preview.last_modification, c.last_modification);
    EXPECT_EQ(preview.writable, c.writable);
    // Counted from the clearing above, opens and closes must balance in the damaged and cut files
    // too, where reading ends early.
    EXPECT_EQ(dos_file_call_count(DOS_OP_OPEN), dos_file_call_count(DOS_OP_CLOSE));
    EXPECT_EQ(read_whole(path), fixture(c.file));
  }
}

TEST_F(FilePreviewTest, TheDocumentsOwnHeaderValuesStay) {
  const std::string path = copy("OLDLAYOUT.JAV");
  char saved_edition[4];
  char saved_version[4];
  std::memcpy(saved_edition, file_edition, 4);
  std::memcpy(saved_version, file_version, 4);
  // Four bytes are the three characters and their NUL. The values describe a document that is open
  // while the dialog previews another file, and differ from what the test saved so that they can
  // be recognised afterwards.
  std::memcpy(file_edition, "JAV", 4);
  std::memcpy(file_version, "6.0", 4);
  const std::uint16_t saved_subversion = file_format_subversion;
  file_format_subversion = 14;
  load_ok = 1;
  FilePreview preview;
  // The preview must succeed here, as the next line checks; had it given up before reading the
  // header, the unchanged globals would say nothing.
  read_file_preview(path.c_str(), &preview);
  EXPECT_EQ(preview.short_info, "Old layout");
  EXPECT_STREQ(file_edition, "JAV");
  EXPECT_STREQ(file_version, "6.0");
  EXPECT_EQ(file_format_subversion, 14);
  EXPECT_EQ(load_ok, 1);
  // Put back by hand, since these globals outlive the test.
  std::memcpy(file_edition, saved_edition, 4);
  std::memcpy(file_version, saved_version, 4);
  file_format_subversion = saved_subversion;
}

TEST_F(FilePreviewTest, RefusedNamesMissingAndLockedFilesShowNothing) {
  // The content is a complete diagram that shows its text under its real name, so an empty preview
  // can only come from the refused extension.
  const std::string program = copy("PAYROLL.JAV", "PAYROLL.EXE");
  FilePreview preview;
  dos_file_clear_failures();
  read_file_preview(program.c_str(), &preview);
  EXPECT_EQ(preview.short_info, "");
  EXPECT_FALSE(preview.writable);
  EXPECT_EQ(dos_file_call_count(DOS_OP_OPEN), 0u);  // not even opened

  // The same preview object is used again, so writable has to change from false to true: a missing
  // file can still be created.
  read_file_preview(state.path("MISSING.JAV").c_str(), &preview);
  EXPECT_EQ(preview.short_info, "");
  EXPECT_TRUE(preview.writable);

  const std::string diagram = copy("PAYROLL.JAV");
  struct Case {
    // The error decides, not the failure as such. A lock violation means that somebody else is
    // using the file, and nothing is shown. An invalid call means that locking isn't available,
    // and reading goes on without a lock.
    std::uint16_t lock_error;
    const char* short_info;
  } cases[] = {
      {DOS_ERROR_LOCK_VIOLATION, ""},  // another program holds it
      {DOS_ERROR_INVALID_CALL, "Payroll run\r\nmonthly, all staff"},  // no locks on this system
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock_error);
    dos_file_clear_failures();
    dos_file_fail_at(DOS_OP_LOCK, 1, c.lock_error);
    read_file_preview(diagram.c_str(), &preview);
    EXPECT_EQ(preview.short_info, c.short_info);
    // The file is open before the lock is tried, so it has to be closed on the path where the lock
    // fails as well.
    EXPECT_EQ(dos_file_call_count(DOS_OP_OPEN), dos_file_call_count(DOS_OP_CLOSE));
  }
}

}  // namespace
}  // namespace zent
