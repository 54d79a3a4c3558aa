// The program state the settings dialogs work on, set up fresh for one test and given back
// afterwards: the settings, the file-dialog directories and a private settings file.
#pragma once

#include <string>

#include "core/settings/settings.h"

namespace zent {

class SettingsDialogState {
 public:
  SettingsDialogState();
  ~SettingsDialogState();
  SettingsDialogState(const SettingsDialogState&) = delete;
  SettingsDialogState& operator=(const SettingsDialogState&) = delete;

  // A file in the test's own folder (which may not exist yet).
  std::string path(const std::string& name) const;
  // Makes `content` the settings file.
  void use_settings_file(const std::string& content);
  // Sets a pair of the file-dialog directories.
  static void set_pair(char (&dir)[260], char (&pattern)[13], const char* d, const char* p);
  // A key of section Settings in the settings file; "(missing)" when absent.
  std::string value_of(const char* key) const;
  std::string settings_file() const;

  FilePaths paths;
  EditorSettings editors;

 private:
  std::string dir_;
  char saved_name_[260];
  Settings saved_settings_;
  FilePaths* saved_paths_;
  EditorSettings* saved_editors_;
  SettingsHooks saved_hooks_;
};

}  // namespace zent
