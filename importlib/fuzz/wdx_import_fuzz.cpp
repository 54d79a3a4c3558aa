// libFuzzer target: whole interchange imports of the editor, the parse delivering into the import driver's own callbacks and the temporary diagram file they wrote loaded with every body; no crash, hang or leak of the program's memory.
//
// The input is the interchange file itself. Each run starts from the same documents, with
// the same file names, so that a run does what the run before it did.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/document/document.h"
#include "core/document/interchange_import.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/segment_bodies.h"
#include "core/formats/text_stream.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/model/work_buffers.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/settings/settings.h"
#include "importlib/portable_parser_entry.h"

namespace {

using namespace zent;

std::string g_folder;
FilePaths g_paths;

std::string in_folder(const char* name) { return g_folder + "/" + name; }

void set_up_once() {
  g_folder = (std::filesystem::temp_directory_path() / ("wdx_import_fuzz." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(g_folder);
  copy_bounded(settings_file_name, in_folder("zent.ini").c_str(), sizeof settings_file_name);
  init_file_paths(&g_paths);
  file_paths = &g_paths;
  if (alloc_editor_buffers() != 1 || alloc_document_files() != 1) std::abort();
  install_segment_body_manager();
  install_document_hooks();
  DocumentHost host;
  host.make_temp_file_name = [](char* buffer) { copy_bounded(buffer, in_folder("work.tmp").c_str(), 260); };
  host.program_directory = [](char* buffer, std::size_t size) {
    copy_bounded(buffer, (g_folder + "/").c_str(), size);
    return true;
  };
  set_document_host(host);
  install_portable_parser_library();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = (set_up_once(), true);
  (void)ready;
  const std::string path = in_folder("INPUT.WDX");
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  const int live_before = pool_live_allocations();
  last_level_id = 0;
  DocumentFile document{};
  copy_bounded(document.path, path.c_str(), sizeof document.path);
  document.stream = stream_open(document.path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_WRITE, 0);
  if (!document.stream) return 0;
  // Every body read at once from the work stream the callbacks wrote.
  Construct* tree = read_interchange_file(LOAD_OPEN, nullptr, READ_KEEP_LINES | READ_BODIES_NOW, &document);
  if (document.stream) stream_close(document.stream);
  free_construct_list(nullptr, tree);
  close_work_file();
  short_info = static_cast<char*>(free_block(short_info));
  clear_out_of_memory();
  full_disk_drive = 0;
  // A tree that the import gave is the program's own memory: none of it may stay.
  if (pool_live_allocations() != live_before) std::abort();
  return 0;
}
