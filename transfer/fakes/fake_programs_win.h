// The entry of the stand-in programs: each executable runs the one its build names.
#pragma once

namespace zent::fakes {

// Runs the stand-in named (DOSXMV, NCOPY, DFT, RDAC, RDMAIN, FTP, WFT, FTD, LOGFT, ASK) and
// gives its exit code.
int run_fake_program(const char* name);

}  // namespace zent::fakes
