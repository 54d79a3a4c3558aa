// Program state for tests that open and save source files as a document does.
#include "core/tests/source_files_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/text_stream.h"
#include "core/model/factory.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/source/source_copy.h"
#include "core/source/source_parser.h"
#include "core/source/source_writer.h"

namespace zent {
namespace testing_support {

// Saves the program's globals, opens and writes files through the stream, parser and writer calls,
// and puts the globals back. set_up must run before tear_down, because tear_down copies back
// whatever the saved members hold. The tree from open goes to save or save_copy, which read the
// result back after closing the stream.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool holds_kind(const Construct* list, std::uint16_t kind) {
  for (const Construct* c = list; c; c = c->next) {
    if (c->kind == kind) return true;
    bool found = false;
    // found is overwritten for each list visited, so the walk relies on the returned 1 to stop at
    // a hit; a later list without the kind would reset it to false.
    for_each_child_list(1, const_cast<Construct*>(c), [&](Construct* child) {
      found = holds_kind(child, kind);
      return found ? 1 : 0;
    });
    if (found) return true;
  }
  return false;
}

namespace {

// Evaluated at save time, so a test may change the settings after set_up; the zeros set there give
// 0.
std::uint16_t write_flags() {
  std::uint16_t flags = 0;
  if (settings.source_oem) flags |= STREAM_OEM;
  if (settings.unix_line_ends) flags |= STREAM_UNIX_LINE_ENDS;
  return flags;
}

}  // namespace

void SourceFiles::set_up(bool java) {
  // The copy comes first, because the next lines overwrite fields of the same global.
  saved_settings_ = settings;
  settings.source_oem = 0;
  settings.unix_line_ends = 0;
  settings.java_mode = java ? 1 : 0;
  std::strcpy(saved_settings_file_, settings_file_name);
  std::strcpy(settings_file_name, dir_.path("settings.ini").c_str());
  set_source_parse_host(SourceParseHost());
  // The counter is remembered but not reset, so a test starts from the value it finds.
  saved_level_id_ = last_level_id;
}

void SourceFiles::tear_down() {
  settings = saved_settings_;
  std::strcpy(settings_file_name, saved_settings_file_);
  last_level_id = saved_level_id_;
  // These two texts are freed rather than restored, as set_up keeps no copy of them.
  short_info = static_cast<char*>(free_block(short_info));
  last_modification = static_cast<char*>(free_block(last_modification));
}

Construct* SourceFiles::open(const std::string& path) {
  DocumentFile doc{};
  std::strcpy(doc.path, path.c_str());
  doc.stream = stream_open(path.c_str(), nullptr, DOS_OPEN_READ, 0);
  EXPECT_NE(doc.stream, nullptr);
  Construct* tree = parse_source_file(3, READ_KEEP_LINES, &doc, nullptr);
  stream_close(doc.stream);
  return tree;
}

std::string SourceFiles::save(Construct* tree, const std::string& path) {
  TextStream* out = stream_open(path.c_str(), nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, write_flags());
  EXPECT_NE(out, nullptr);
  if (!out) return std::string();
  // The outcome is read from this global, so a 0 left by an earlier save must not reach the check
  // below.
  write_ok = 1;
  write_source_file(nullptr, tree, out, SOURCE_WRITE_MARKERS, 0);
  EXPECT_EQ(write_ok, 1);
  EXPECT_EQ(stream_close(out), 0);
  return read_file(path);
}

std::string SourceFiles::save_copy(Construct* tree, const std::string& path) {
  TextStream* out = stream_open(path.c_str(), nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, write_flags());
  EXPECT_NE(out, nullptr);
  if (!out) return std::string();
  // Unlike write_source_file, the copy reports success through its return value, so write_ok plays
  // no part here.
  EXPECT_EQ(write_source_copy(nullptr, tree, out, copy_flags_from_settings()), 1);
  EXPECT_EQ(stream_close(out), 0);
  return read_file(path);
}

}  // namespace testing_support
}  // namespace zent
