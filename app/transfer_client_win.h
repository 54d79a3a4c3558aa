// Win32 side of the program's file-transfer client: Transfer (2260) and File transfer settings (7530) over ZENT-FTL.DLL's exports bound by name, and the loading and saving of the library's options with the settings.
#pragma once

#include <windows.h>

namespace zent {

// Command 2260 for the frame with the library's options block (app/transfer_client.h
// `transfer_command`): the exports "create_list_of_transfers", "create_new_transfer" and
// "Transferieren" are looked up when needed; a missing one skips its step.
int transfer_command(HWND frame, void* options);

// Command 7530: "set_default_transfer_options" (frame, options, title text 3, the three
// help callbacks, 0) when the library is loaded; a non-zero answer sets settings_changed.
// 1 when the settings changed.
int transfer_settings_command(HWND frame);

// Adds the library's options to the settings hooks (set_settings_hooks): loading with
// "process_load_transfer_options" (frame, options, section, file, 3-D flag and library,
// replacing the options handle) and saving with "process_save_transfer_options", whose 0
// counts as a failed write; both only while the library is loaded and usable.
void install_transfer_settings_hooks();

}  // namespace zent
