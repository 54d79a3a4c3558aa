// The program state that document, save and clipboard tests run in.
#include "core/tests/document_support.h"

#include <cstring>
#include <fstream>

#include "core/document/document.h"
#include "core/platform/dos_file.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/formats/host_conversion.h"
#include "core/model/pool.h"
#include "core/platform/profile.h"
#include "core/formats/segment_bodies.h"
#include "core/source/source_header.h"
#include "core/source/source_parser.h"
#include "core/formats/text_stream.h"
#include "core/model/work_buffers.h"

namespace zent {

bool DocumentEnvironment::set_up(const std::string& settings_file) {
  saved_settings_ = settings;
  // Copies the whole buffer, not just the string, so `tear_down` can restore it byte for byte.
  std::memcpy(saved_settings_file_, settings_file_name, sizeof saved_settings_file_);
  if (!settings_file.empty())
    copy_bounded(settings_file_name, settings_file.c_str(), sizeof saved_settings_file_);
  saved_paths_ = file_paths;
  init_file_paths(&paths_);
  // The global now points into this object, which must therefore outlive its use; `tear_down` puts
  // the old pointer back.
  file_paths = &paths_;
  set_marker_words("", "");
  saved_level_id_ = last_level_id;
  dos_file_clear_failures();
  full_disk_drive = 0;
  // The globals above have changed by now, so `tear_down` is needed even after a false return.
  if (alloc_editor_buffers() != 1 || alloc_document_files() != 1) return false;
  install_segment_body_manager();
  install_document_hooks();
  return true;
}

void DocumentEnvironment::tear_down() {
  free_document_files();
  remove_host_conversion();
  remove_segment_body_manager();
  set_segment_file_host({});
  set_source_parse_host({});
  set_document_host({});
  set_diagram_window_hooks({});
  free_editor_buffers();
  // Storing the result of `free_block` keeps the global from pointing at freed memory in the next
  // test.
  short_info = static_cast<char*>(free_block(short_info));
  last_modification = static_cast<char*>(free_block(last_modification));
  global_memory_clear_failures();
  dos_file_clear_failures();
  full_disk_drive = 0;
  clear_out_of_memory();
  last_level_id = saved_level_id_;
  file_paths = saved_paths_;
  std::memcpy(settings_file_name, saved_settings_file_, sizeof saved_settings_file_);
  settings = saved_settings_;
}

void write_all(const std::string& path, const std::string& bytes) {
  // Binary mode keeps "\r\n" as given. The stream closes on return, so a reader opened afterwards
  // sees all the bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void discard_test_document(Construct** tree) {
  *tree = free_construct_list(nullptr, *tree);
  if (current_file) {
    // The stream is closed before the descriptor is zeroed, which would lose the pointer to it.
    if (current_file->stream) stream_close(current_file->stream);
    std::memset(current_file, 0, sizeof *current_file);
  }
  close_work_file();
}

}  // namespace zent
