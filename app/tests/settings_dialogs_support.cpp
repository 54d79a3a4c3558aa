// The program state the settings dialogs work on, set up fresh for one test.
#include "app/tests/settings_dialogs_support.h"

#include "core/platform/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace zent {

namespace {

// create_directory returns false for a folder that already exists, so the loop goes on to the next
// number and never adopts a folder with old contents. That matters because rand without a seed
// repeats its sequence in every run.
std::string fresh_folder() {
  static int counter = 0;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    std::filesystem::path p =
        base / ("zent-dialogs-" + std::to_string(std::rand()) + "-" + std::to_string(++counter));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) return p.string();
  }
}

}  // namespace

// The initialisers save the globals before the body replaces them. file_paths and editor_settings
// then point into this object, so it must outlive all code under test that uses them.
SettingsDialogState::SettingsDialogState()
    : dir_(fresh_folder()), saved_settings_(settings), saved_paths_(file_paths),
      saved_editors_(editor_settings), saved_hooks_(settings_hooks()) {
  std::memcpy(saved_name_, settings_file_name, sizeof saved_name_);
#if !defined(_WIN32)
  set_profile_directory(dir_);
#endif
  settings = Settings{};
  init_file_paths(&paths);
  std::memset(&editors, 0, sizeof editors);
  file_paths = &paths;
  editor_settings = &editors;
  set_settings_hooks(SettingsHooks{});
  use_settings_file("");
}

// The pointers go back before the members they refer to are destroyed. The folder is removed with
// an error code, so a failure does not throw out of the destructor.
SettingsDialogState::~SettingsDialogState() {
  settings = saved_settings_;
  file_paths = saved_paths_;
  editor_settings = saved_editors_;
  set_settings_hooks(saved_hooks_);
  std::memcpy(settings_file_name, saved_name_, sizeof saved_name_);
#if !defined(_WIN32)
  set_profile_directory(".");
#endif
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string SettingsDialogState::path(const std::string& name) const {
  return (std::filesystem::path(dir_) / name).string();
}

std::string SettingsDialogState::settings_file() const { return settings_file_name; }

void SettingsDialogState::use_settings_file(const std::string& content) {
  static int counter = 0;
  std::string file = path("zent" + std::to_string(++counter) + ".ini");
  // The temporary stream closes at the end of this statement, so the content is written out before
  // the new name takes effect.
  std::ofstream(file, std::ios::binary) << content;
  std::snprintf(settings_file_name, sizeof settings_file_name, "%s", file.c_str());
}

void SettingsDialogState::set_pair(char (&dir)[260], char (&pattern)[13], const char* d,
                                   const char* p) {
  // The array references carry the sizes 260 and 13, so a pattern longer than 12 characters is
  // cut.
  std::snprintf(dir, sizeof dir, "%s", d);
  std::snprintf(pattern, sizeof pattern, "%s", p);
}

std::string SettingsDialogState::value_of(const char* key) const {
  char buf[600];
  profile_get_string("Settings", key, "(missing)", buf, sizeof buf, settings_file_name);
  return buf;
}

}  // namespace zent
