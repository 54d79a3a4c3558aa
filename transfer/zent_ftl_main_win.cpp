// ZENT-FTL.DLL: the library's start-up and its exports for the options, the transfer lists and the list files.
#include <windows.h>

#include <cstdint>

#include "transfer/ft_file_win.h"
#include "transfer/ft_start_win.h"
#include "transfer/transfer_list.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_options_win.h"

extern "C" {

int WINAPI GETFTDLLVERSION() { return zent::kFtDllVersion; }

// The window, program name and settings path are not needed to make the block.
HGLOBAL WINAPI INIT_FILETRANSFER(HWND, const char*, const char*) {
  return static_cast<HGLOBAL>(zent::init_transfer_options());
}

HGLOBAL WINAPI PROCESS_LOAD_TRANSFER_OPTIONS(HWND, HGLOBAL options, const char* section,
                                             const char* path, WORD ctl3d_flag,
                                             HINSTANCE ctl3d_library) {
  return static_cast<HGLOBAL>(
      zent::process_load_transfer_options(options, section, path, ctl3d_flag, ctl3d_library));
}

WORD WINAPI PROCESS_SAVE_TRANSFER_OPTIONS(HWND, HGLOBAL options, const char* section,
                                          const char* path) {
  return zent::process_save_transfer_options(options, section, path) ? 1 : 0;
}

HGLOBAL WINAPI CREATE_LIST_OF_TRANSFERS(HGLOBAL options, const zent::TransferFileNode* first,
                                        const char* directory) {
  return static_cast<HGLOBAL>(zent::create_list_of_transfers(options, first, directory));
}

HGLOBAL WINAPI CREATE_NEW_TRANSFER(HGLOBAL options, const char* local_file,
                                   const char* default_remote) {
  return static_cast<HGLOBAL>(zent::create_new_transfer(options, local_file, default_remote));
}

HGLOBAL WINAPI FREE_LIST_OF_TRANSFERS(HGLOBAL first) {
  return static_cast<HGLOBAL>(zent::free_list_of_transfers(first));
}

WORD WINAPI STORE_TRANSFERLIST(HWND, HGLOBAL first, const char* path, const char*,
                               const char* pre_processing, const char* post_processing) {
  return static_cast<WORD>(
      zent::store_transfer_list_with_cursor(first, path, pre_processing, post_processing));
}

HGLOBAL WINAPI LOAD_TRANSFERLIST(HWND, const char* path, const zent::TransferContext* context,
                                 const char* caption, char* pre_processing,
                                 char* post_processing, WORD buffer_size) {
  const zent::FtReadResult result = zent::load_transfer_list_reporting(
      path, context, caption, pre_processing, post_processing, buffer_size);
  return static_cast<HGLOBAL>(result.first);
}

// Kept for callers of the old exit procedure; DllMain does the work.
int WINAPI WEP(int) { return 1; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    zent::init_transfer_library(instance);
    // START_FILE_TRANSFER runs the products from the start; tests may install another driver.
    zent::install_file_transfer_driver();
  }
  return TRUE;
}

}  // extern "C"
