// The Export commands: Export as text file (2255) and export under the remembered name (2250), which write the diagram as an interchange (.WDX) file with a backup of the previous one.
//
// Portable: the Save dialog is reached through FileCommandHost::run_file_dialog, the status
// line, cursor and recent list through the documents' DocumentHost, the window titles through
// FileCommandHost::renew_titles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/platform/message_box.h"

namespace zent {

struct Construct;

constexpr unsigned kExportCommand = 2250;    // under the remembered name (asks when none)
constexpr unsigned kExportAsCommand = 2255;  // Export as text file: always asks
constexpr unsigned kExportAsDialogHelpContext = 548;

// The Export as dialog (type 5, title 41 "Export as", overwrite prompt, existing path
// required) in the export directory with the export pattern, proposing a name from the
// documents' names. 1 with the chosen full path upper-cased in `path`, 0 when cancelled or
// when nobody could answer (a batch run).
int choose_export_file(WindowRef owner, char* path, std::size_t size);

// Exports `tree` (the diagram's root list) for command 2250 or 2255: the name (asked for
// 2255 and while none is remembered), the previous file moved to its backup name, the file
// written with status text 10136 and the busy cursor. On success the files closed for the
// backup are opened again, the name is remembered for 2250 (in export_file), the titles are
// renewed, the name goes onto the Open recent list and the document counts as exported;
// result 1. On failure (the write, the close, the abort
// flag, memory) the previous file is put back (or a file that did not exist before is
// removed again); result 0. Cancel and a refused backup also give 0 with nothing changed.
int export_command(WindowRef owner, Construct* tree, unsigned command_id);

// Command 2250 or 2255 as the frame runs it: export_command on the diagram's root list, its
// result noted in last_write_ok (what a batch run and Transfer's steps go by).
int run_export(WindowRef owner, unsigned command_id);

}  // namespace zent
