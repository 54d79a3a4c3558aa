// The program's side of the Transfer command (2260): the question before it, the order of the steps that bring the document's files up to date, the default transfer list and the hand-over to the file-transfer library.
//
// Portable: the library's exports, the questions, the commands that write the files, the
// current drive and the frame are reached through `TransferClientPlatform`; the Win32 side
// (app/transfer_client_win.h) binds the exports by name when the command runs, the native
// tests give a recording stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/global_memory.h"

namespace zent {

// The extension of a document's transfer-list file.
constexpr const char* kTransferListExtension = "FT";

// What the document is like when Transfer starts.
struct TransferDocumentState {
  bool not_exported = false;     // AppState::not_exported
  bool has_export_name = false;
  bool modified = false;         // AppState::document_modified
  bool has_current_name = false;
};

// The steps that bring the files up to date before a transfer, as bits. Generate is not
// one of them: it writes nothing in this edition, so a Yes to it could only fail and so
// stop the transfer.
enum TransferUpdateStep : unsigned {
  TRANSFER_STEP_EXPORT = 1,
  TRANSFER_STEP_SAVE = 2,
};

// The steps the document needs, in their order Export, Save.
unsigned transfer_update_steps(const TransferDocumentState& state);

// The words of the steps (texts 20063 "Export", 20064 "Save") joined by "/", which message
// 20061 "%s current changes?" shows; empty for no step (then nothing is asked).
std::string transfer_step_words(unsigned steps);

// The default list that Transfer offers: the current file and the export file.
struct DefaultTransferEntry {
  std::string local_file;  // full path
  std::string name;        // the file name without its directory (the default remote name)
};
struct DefaultTransferList {
  // The current file's path up to and including its last '\' (empty when it has none).
  std::string directory;
  // The current file first (when it has a name), then the export file (when it has one).
  std::vector<DefaultTransferEntry> entries;
  // The current file's path with its extension replaced by "FT"; absent (null for the
  // library) when the document has no name or that path would not fit 260 bytes.
  bool has_list_file = false;
  std::string list_file;
};
// Either path may be null or empty (no such file).
DefaultTransferList default_transfer_list(const char* current_path, const char* export_path);

// The document's state from the running program (AppState and the document's files).
TransferDocumentState current_transfer_document_state();

// What transfer_command needs of the program and of the library. The library's calls
// answer `found` false when their export is missing (then that step does nothing).
class TransferClientPlatform {
 public:
  virtual ~TransferClientPlatform() = default;

  // The file-transfer library is loaded.
  virtual bool library_loaded() = 0;
  // Asks message 20061 with `words` (transfer_step_words) with Yes/No/Cancel and the
  // question icon: BUTTON_YES, BUTTON_NO or BUTTON_CANCEL (core/platform/message_box.h).
  virtual int ask(const std::string& words) = 0;
  // The update steps; each returns 1 on success. Export is command 2250 (under the
  // remembered name), Save `save_current` of the document.
  virtual int export_file() = 0;
  virtual int save() = 0;

  // "create_list_of_transfers" with an empty node chain for `directory`.
  virtual GlobalHandle create_list_of_transfers(GlobalHandle options, const char* directory,
                                                bool* found) = 0;
  // Whether "create_new_transfer" is there (looked up before the question).
  virtual bool has_create_new_transfer() = 0;
  // "create_new_transfer" (options, full path, name without directory).
  virtual GlobalHandle create_new_transfer(GlobalHandle options, const char* local_file,
                                           const char* name) = 0;
  // "Transferieren" with the frame as owner, the list (null: none), the options, the
  // title (text 3), the list-file path (null: none), the working directory, the help
  // callbacks, 0 (the default-list button shown) and no pre- and post-processing. The
  // library takes the list over and frees it. False when the export is missing (then the
  // list is still the caller's).
  virtual bool run_transfer_dialog(GlobalHandle first, GlobalHandle options, const char* list_file,
                                   const char* working_directory) = 0;

  // The current drive (1 = A:), remembered around the dialog and made current again after
  // it; 0 when the current directory lies on no drive (then nothing is made current).
  virtual int current_drive() = 0;
  virtual void set_current_drive(int drive) = 0;

  // The changed-on-disk check (command 8620): posted to an enabled frame (1 when posted),
  // else left pending for the frame's next activation (0).
  virtual int post_or_defer_change_check() = 0;
};

// Command 2260 over the library's options block: 0 without the library; the question
// (Cancel: 0, nothing else happens; Yes: the steps in their order, the first that fails ends
// the command with 0; No: none of them); the default list built and handed with the list file
// and `open_dir` to the library's dialog; then the changed-on-disk check, whose result is the
// command's (the library may have received into the document's own file).
int transfer_command(TransferClientPlatform& platform, GlobalHandle options);

// Appends `entry` behind the last entry of the chain that starts at `first` (a chain of
// TransferEntry blocks linked by `next`) and sets its text and send words to 1. Returns the
// chain's first entry (`entry` when the chain was empty); an entry that cannot be locked is
// freed and the chain returned as it was.
GlobalHandle append_default_entry(GlobalHandle first, GlobalHandle entry);

}  // namespace zent
