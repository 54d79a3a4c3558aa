// Program state for tests that open and save source files as a document does, and the helpers they share.
#pragma once

#include <cstdint>
#include <string>

#include "core/model/construct.h"
#include "core/settings/settings.h"
#include "core/tests/message_box_support.h"
#include "core/tests/profile_support.h"

namespace zent {
namespace testing_support {

// The file's bytes; empty when it is missing.
std::string read_file(const std::string& path);

// Whether the tree holds a construct of `kind` anywhere.
bool holds_kind(const Construct* list, std::uint16_t kind);

// Opens and saves sources in a private directory with the settings of a test: ANSI
// sources with CR LF line ends unless the test sets others; saving writes through the
// stream flags of the settings, as a document's save does.
class SourceFiles {
 protected:
  void set_up(bool java);
  void tear_down();

  // Opens the file as a document does.
  Construct* open(const std::string& path);
  // Saves the tree with diagram comments; the file's bytes.
  std::string save(Construct* tree, const std::string& path);
  // Saves the copy without diagram comments; the file's bytes.
  std::string save_copy(Construct* tree, const std::string& path);

  TempSettingsDir dir_;
  ScopedRecordingHost boxes_;
  Settings saved_settings_;
  char saved_settings_file_[260] = "";
  std::uint32_t saved_level_id_ = 0;
};

}  // namespace testing_support
}  // namespace zent
