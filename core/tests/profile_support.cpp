// A private temporary directory for tests that read and write settings files.
#include "core/tests/profile_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace zent {
namespace testing_support {

namespace fs = std::filesystem;

// Gives a test a directory of its own under the system's temporary one and deletes it with its
// contents at the end of the object's life. The name joins a random number and 24 bits of the
// clock, which makes a clash between parallel runs unlikely.
TempSettingsDir::TempSettingsDir() {
  std::random_device rd;
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::ostringstream name;
  name << "zent-settings-" << std::hex << rd() << "-" << (stamp & 0xFFFFFF);
  fs::path dir = fs::temp_directory_path() / name.str();
  fs::create_directories(dir);
  dir_ = dir.string();
}

TempSettingsDir::~TempSettingsDir() {
  // With an error code the removal reports file errors without throwing, which a destructor must
  // not do.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string TempSettingsDir::path(const std::string& name) const {
  return (fs::path(dir_) / name).string();
}

std::string TempSettingsDir::fresh_path() {
  return path("case" + std::to_string(++counter_) + ".ini");
}

void TempSettingsDir::write(const std::string& full_path, const std::string& content) const {
  // Binary mode keeps "\r\n" as given; text mode on Windows would store "\r\r\n".
  std::ofstream out(full_path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string TempSettingsDir::read(const std::string& full_path) {
  std::ifstream in(full_path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempSettingsDir::exists(const std::string& full_path) {
  std::error_code ec;
  return fs::exists(full_path, ec);
}

}  // namespace testing_support
}  // namespace zent
