// What the file-dialog tests share: the edition mode, the fixtures and the document
// descriptors of one test.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/document/document.h"
#include "core/settings/settings.h"

namespace zent {

// The settings of one edition mode: the C++ mode uses the default extension .CPP.
inline void use_mode(bool java) {
  settings.java_mode = java ? 1 : 0;
  std::snprintf(settings.default_extension, sizeof settings.default_extension, "%s",
                java ? ".JAV" : ".CPP");
}

// The bytes of a fixture of app/tests/data/filedlg.
inline std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ZENT_TEST_DATA_DIR) + "/filedlg/" + name, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The four document descriptors for one test, given back afterwards.
class DocumentNames {
 public:
  DocumentNames() {
    saved_[0] = current_file;
    saved_[1] = generate_file;
    saved_[2] = work_file;
    saved_[3] = export_file;
    std::memcpy(saved_converted_, converted_file_name, sizeof saved_converted_);
    current_file = &files_[0];
    generate_file = &files_[1];
    work_file = &files_[2];
    export_file = &files_[3];
    converted_file_name[0] = '\0';
  }
  ~DocumentNames() {
    current_file = saved_[0];
    generate_file = saved_[1];
    work_file = saved_[2];
    export_file = saved_[3];
    std::memcpy(converted_file_name, saved_converted_, sizeof saved_converted_);
  }
  DocumentNames(const DocumentNames&) = delete;
  DocumentNames& operator=(const DocumentNames&) = delete;

  static void name(DocumentFile* file, const char* path) {
    std::snprintf(file->path, sizeof file->path, "%s", path);
  }

 private:
  DocumentFile files_[4] = {};
  DocumentFile* saved_[4];
  char saved_converted_[260];
};

}  // namespace zent
