// The main of every stand-in program: the build names the program (ZENT_FAKE_PROGRAM).
#include "transfer/fakes/fake_programs_win.h"

int main() { return zent::fakes::run_fake_program(ZENT_FAKE_PROGRAM); }
