// Names of the insertion cursors (resources "<base>_cur", "<base>a_cur" and "<base>b_cur" of
// editor/resources/cursors.rc), for the code and tests that check each of them is there.
#pragma once

#define ZENT_INSERTION_CURSOR_BASES                                                        \
  "copy", "move", "clip", "rect", "altif", "if", "while", "repeat", "case", "case_br", "cycle", \
      "cycle_ex", "block", "call", "leave", "cobprog", "jmprest", "frage", "and", "or", "xor",  \
      "not", "entry", "aexcept", "except", "bst"
