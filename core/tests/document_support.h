// The program state that document, save and clipboard tests run in.
#pragma once

#include <cstdint>
#include <string>

#include "core/model/construct.h"
#include "core/settings/settings.h"

namespace zent {

// Saves the settings, the settings file name, the file paths and the segment-id counter;
// makes the work buffers and document files and installs the segment-body manager and the
// document hooks. `tear_down` frees all of it, clears every host and injected failure the
// tests may have set, and puts the saved state back. The test frees its own tree first.
class DocumentEnvironment {
 public:
  // `settings_file`: the settings file the test works with (empty: the current one).
  // False when the buffers or the document files cannot be made.
  bool set_up(const std::string& settings_file = std::string());
  void tear_down();

  // The file paths in force while the test runs.
  FilePaths& paths() { return paths_; }

 private:
  Settings saved_settings_;
  char saved_settings_file_[260] = "";
  FilePaths paths_;
  FilePaths* saved_paths_ = nullptr;
  std::uint32_t saved_level_id_ = 0;
};

// Writes `bytes` as the whole file at `path` (made or emptied first).
void write_all(const std::string& path, const std::string& bytes);

// What a test's `DocumentHost::discard_document` does with its own tree: frees it, closes and
// clears the document's descriptor and closes the work file.
void discard_test_document(Construct** tree);

}  // namespace zent
