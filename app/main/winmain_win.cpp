// Entry of ZENT-CPP.EXE: hands the start to the program's start-up code.
#include <windows.h>

#include "app/startup_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command) {
  return zent::run_program(instance, previous, command_line, show_command);
}
