// A private temporary directory for tests that read and write settings files.
#pragma once

#include <string>

namespace zent {
namespace testing_support {

class TempSettingsDir {
 public:
  TempSettingsDir();
  ~TempSettingsDir();
  TempSettingsDir(const TempSettingsDir&) = delete;
  TempSettingsDir& operator=(const TempSettingsDir&) = delete;

  // Full path of a file in the directory.
  std::string path(const std::string& name) const;
  // A new file name each call, so that no two cases share a file.
  std::string fresh_path();
  void write(const std::string& full_path, const std::string& content) const;
  // The file's bytes; empty when it is missing.
  static std::string read(const std::string& full_path);
  static bool exists(const std::string& full_path);

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  int counter_ = 0;
};

}  // namespace testing_support
}  // namespace zent
