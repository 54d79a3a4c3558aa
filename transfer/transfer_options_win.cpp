// ZENT-FTL.DLL's start-up on Win32: the instance, the registered FtAppTermMsg and the paths of the two DOS command files in the temporary directory.
#include "transfer/transfer_options_win.h"

#include "transfer/langres_win.h"
#include "transfer/transfer_options.h"

namespace zent {
namespace {

HINSTANCE g_instance = nullptr;
UINT g_app_term_message = 0;
char g_ft_bat[MAX_PATH] = "";
char g_ft1_bat[MAX_PATH] = "";

}  // namespace

int init_transfer_library(HINSTANCE instance) {
  g_instance = instance;
  set_language_library_instance(instance);
  // The program that loaded the library carries the LanguageResource.
  set_language_main_program(GetModuleHandleA(nullptr));
  g_app_term_message = RegisterWindowMessageA("FtAppTermMsg");
  // The command files go into the temporary directory (the one a temporary file name would
  // be made in; asking for such a name would create and delete a file on every load). The
  // system answers in ANSI already: the paths need no conversion from OEM.
  char directory[MAX_PATH] = "";
  const DWORD n = GetTempPathA(sizeof directory, directory);
  if (n > 0 && n < sizeof directory) make_command_file_paths(directory, g_ft_bat, g_ft1_bat, sizeof g_ft_bat);
  return 1;
}

HINSTANCE transfer_library_instance() { return g_instance; }
UINT ft_app_term_message() { return g_app_term_message; }
const char* ft_bat_path() { return g_ft_bat; }
const char* ft1_bat_path() { return g_ft1_bat; }

}  // namespace zent
