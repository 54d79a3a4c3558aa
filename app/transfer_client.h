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

constexpr unsigned kTransferCommandId = 2260;
constexpr unsigned kTransferSettingsCommandId = 7530;
// The changed-on-disk check posted after a transfer (the library may have changed files).
constexpr unsigned kCheckChangedCommandId = 8620;
// The extension of a document's transfer-list file.
constexpr const char* kTransferListExtension = "FT";

// What the document is like when Transfer starts.
struct TransferDocumentState {
  bool not_generated = false;    // AppState::not_generated
  bool has_generate_name = false;
  bool not_exported = false;     // AppState::not_exported
  bool has_export_name = false;
  bool modified = false;         // AppState::document_modified
  bool has_current_name = false;
};

// The steps that bring the files up to date before a transfer, as bits.
enum TransferUpdateStep : unsigned {
  TRANSFER_STEP_GENERATE = 1,
  TRANSFER_STEP_EXPORT = 2,
  TRANSFER_STEP_SAVE = 4,
};

// The steps the document needs, in their order Generate, Export, Save. Generate writes
// nothing in this edition, so it is never offered: a Yes to it could only fail and so
// stop the transfer.
unsigned transfer_update_steps(const TransferDocumentState& state);

// The words of the steps (texts 20062 "Generate", 20063 "Export", 20064 "Save") joined
// by "/"; empty for no step.
std::string transfer_step_words(unsigned steps);
// Message 20061 "%s current changes?" with those words ("Export/Save current changes?");
// empty for no step (then nothing is asked).
std::string transfer_question_text(unsigned steps);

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
  // The update steps; each returns 1 on success. Generate is command 2235, Export command
  // 2250 (under the remembered name), Save `save_current` of the document.
  virtual int generate() = 0;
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

  // The current drive, remembered around the dialog and made current again after it.
  virtual std::string current_drive() = 0;
  virtual void set_current_drive(const std::string& drive) = 0;

  // The frame is enabled (no program run keeps it disabled).
  virtual bool frame_enabled() = 0;
  // Posts WM_COMMAND 8620 to the frame; the post's result.
  virtual int post_check_changed() = 0;
};

// Command 2260 over the library's options block: 0 without the library; the question
// (Cancel: 0, nothing else happens; Yes: the steps in their order, the first that fails ends
// the command with 0; No: none of them); the default list built and handed with the list file
// and `open_dir` to the library's dialog; then the changed-on-disk check is posted to an
// enabled frame (the post's result) or left pending (`pending_change_check`, result 0).
int transfer_command(TransferClientPlatform& platform, GlobalHandle options);

// Appends `entry` behind the last entry of the chain that starts at `first` (a chain of
// TransferEntry blocks linked by `next`) and sets its text and send words to 1. Returns the
// chain's first entry (`entry` when the chain was empty); an entry that cannot be locked is
// freed and the chain returned as it was.
GlobalHandle append_default_entry(GlobalHandle first, GlobalHandle entry);
// Frees every entry of a chain (for a list the library never took over).
void free_transfer_chain(GlobalHandle first);

}  // namespace zent
