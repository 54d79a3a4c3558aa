// The Printer setup command: the system's print set-up dialog on the chosen printer, whose
// choice and driver settings are kept in the settings file.
#pragma once

#include <windows.h>
#include <commdlg.h>

namespace zent {

// Help context of the set-up dialog.
constexpr DWORD kPrinterSetupHelpContext = 528;

// Runs PrintDlg with a help context; the frame installs its help-manager wrapper (PrintDlgA
// without a help context until then). Null puts the default back.
using PrintDialogRunner = BOOL (*)(PRINTDLGA* print, DWORD help_id);
void set_print_dialog_runner(PrintDialogRunner runner);

// Command 2230: the set-up dialog starts on the chosen printer with its stored settings; on
// OK the choice (`device` empty for the default printer) and its settings (`DevMode`) are
// stored, the program's other instances told, the printer font kept while the new printer
// has it, printer layouts made stale and the document marked modified. 1 on OK.
int printer_setup_command(HWND window);

}  // namespace zent
