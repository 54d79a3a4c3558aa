// The program's side of the interchange import on Windows: ZENT-IMP.DLL loaded for each import, the editors of the import report started as programs.
#pragma once

#include <string>

#include "core/settings/font_spec.h"

namespace zent {

// Installs the library seam (the program's library loader with text 2199, the entry bound
// by its exported spelling, the document's system file handle) and the report's host; the
// fonts of an imported file are adopted through `adopt_font`. Start-up calls it with the
// other seams; null removes both.
void install_interchange_import(void (*adopt_font)(int command, const FontSpec& stored));
void remove_interchange_import();

}  // namespace zent
