// The records and rules behind the transfer-list, add/modify and follow-up dialogs: what each shows, what OK checks and takes over, and how the working list changes.
//
// The dialog procedures (transfer/transfer_dialog_win.h) only move values between their
// controls and these records; everything a user can observe beyond the controls (which
// buttons a selection enables, the lines of the list, the transfers an Add makes, what a
// Cancel leaves) is decided here and tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "transfer/product_table.h"
#include "transfer/transfer_list.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_records.h"

namespace zent {

// Copies a text into a record's field, cut to the field (null: empty).
template <std::size_t N>
void put_text(char (&field)[N], const char* text) {
  copy_bounded(field, text ? text : "", N);
}

// Control numbers of the transfer-list dialog (template 100).
namespace list_ctl {
constexpr int close = 2, start_list = 3, add = 4, modify = 5, remove = 6, open = 7, save = 8,
              default_list = 9, start_selected = 10, change_direction = 11, default_logon = 31,
              pre_processing = 32, post_processing = 33, list = 61, default_logon_label = 51,
              group = 52;
}  // namespace list_ctl

// Control numbers of the add/modify dialog (template 101).
namespace edit_ctl {
constexpr int ok = 1, cancel = 2, postprocessing = 4, browse = 5, user_id_radio = 17,
              profile_radio = 18, text_radio = 15, binary_radio = 16, overwrite = 21, compress = 22,
              host = 31, user_id = 32, account = 33, logon_password = 34, remote_file = 35,
              file_password = 36, local_file = 37, profile = 40, vnx_command = 41, directory = 51,
              send_radio = 71, receive_radio = 72;
}  // namespace edit_ctl

// Help contexts of the dialogs and their questions.
enum : std::uint16_t {
  kHelpAddDialog = 11000,
  kHelpLocalFileDialog = 11001,
  kHelpFollowUpDialog = 11002,
  kHelpOpenListDialog = 11003,
  kHelpModifyDialog = 11004,
  kHelpSettingsDialog = 11005,
  kHelpSaveListDialog = 11006,
  kHelpTransferListDialog = 11007,
  kHelpUnableToOpen = 10400,
  kHelpUnableToCreate = 10403,
  kHelpSaveQuestion = 10404,
  kHelpDeleteQuestion = 10406,
  kHelpUnsupportedVersion = 10407,
  kHelpNotFtFormat = 10408,
  kHelpCommandFileExists = 10410,
  kHelpDiskFull = 10411,
  kHelpFileNotFound = 10412,
};
// The level of the help context a library dialog sets while it runs.
constexpr std::uint16_t kDialogHelpLevel = 0x22;

// --- Transfer-list dialog ---------------------------------------------------------------------

// What the buttons of the list dialog are after a selection change.
struct ListButtons {
  bool start_list;        // 3: lines and a transfer system
  bool save_list;         // 8: the same
  bool remove;            // 6: a line selected
  bool start_selected;    // 10: a line selected
  bool change_direction;  // 11: a line selected
  bool modify;            // 5: exactly one line selected
  int default_button;     // 10 with a selection, else 3
};
ListButtons list_buttons(std::size_t lines, std::size_t selected, bool system_set);

// Edit 31 of the list dialog: the default logon password (19 characters), or, when the
// options identify by profile, the default profile (67).
struct DefaultLogonField {
  bool profile;   // label string 600 and the profile; else string 700 and the password
  int limit;      // characters the edit takes
  unsigned label_id;
};
DefaultLogonField default_logon_field(const TransferOptions& options);
std::string default_logon_text(const TransferOptions& options);
// Takes the edit's text into the options (cut to the field).
void take_default_logon(TransferOptions* options, const char* text);

// The lines of every transfer of a chain, in order.
std::vector<std::string> transfer_list_lines(GlobalHandle first, const char* send_word,
                                             const char* receive_word);

// Deletes the transfers at the given positions (ascending or not, duplicates ignored) from
// the chain in one pass and frees them; returns the new head.
GlobalHandle remove_transfers_at(GlobalHandle first, const std::vector<std::size_t>& positions);

// Turns the direction of the transfers at the given positions round.
void change_direction_at(GlobalHandle first, const std::vector<std::size_t>& positions);

// Sets each transfer's selected flag from `selected` (missing positions: not selected).
void mark_selected(GlobalHandle first, const std::vector<bool>& selected);

// The working list with its kept tail, so that appending many transfers costs one pass.
class WorkingList {
 public:
  explicit WorkingList(GlobalHandle* head) : head_(head) {}
  // Appends a chain (which becomes the list's) and returns how many transfers it held.
  std::size_t append(GlobalHandle chain);
  // After the head was replaced or entries were removed: the tail is searched again.
  void reset() { tail_ = nullptr; }

 private:
  GlobalHandle* head_;
  GlobalHandle tail_ = nullptr;
};

// --- Add/modify dialog ------------------------------------------------------------------------

// The values of template 101 (limits as the edits take them).
struct TransferEditRecord {
  char host[kFtHostSize];
  char vnx_command[kFtVnxCommandSize];
  char user_id[kFtUserIdSize];
  char account[kFtAccountSize];
  char logon_password[kFtLogonPasswordSize];
  char remote_file[kFtRemoteFileSize];
  char file_password[kFtFilePasswordSize];
  char local_file[kFtLocalFileSize];  // edit 37: a name, or a path with drive or directory
  char profile[kFtProfileSize];
  std::uint16_t overwrite;
  std::uint16_t compress;
  std::uint16_t text;
  std::uint16_t send;
  std::uint16_t use_profile;
  char directory[kFtLocalFileSize];   // label 51: the working directory, lower case
};

// Label 51: the directory in lower case.
std::string directory_label(const char* directory);

// What the dialog opens with: the entry under edit, or (without one) the options' defaults;
// the local file is shortened to its name when it lies in `directory`. Compression the
// product does not offer is shown unchecked.
TransferEditRecord edit_record_begin(const TransferEntry* entry, const TransferOptions& options,
                                     const char* directory);

// The full local path OK works with: edit 37 itself when it holds a drive or directory,
// else the directory of label 51 followed by it.
std::string edit_local_path(const TransferEditRecord& record);

// True when a name holds '*' or '?'.
bool has_wildcard(const char* name);

// A DOS-style match of a file name against a pattern with '*' and '?' (without regard to
// case; "*.*" matches names without a dot too).
bool wildcard_matches(const char* pattern, const char* name);

// The password, file password and profile must go into a list file whole: no control
// characters.
bool edit_record_secrets_storable(const TransferEditRecord& record);

// Fills `target` from the dialog's fields (local file `local_path`, remote file the edit or,
// when it is empty, `default_remote`), its eight follow-up commands from `commands`; the
// selected flag is cleared and the next link left as it is.
void fill_transfer_from_record(const TransferEditRecord& record, const std::string& local_path,
                               const char* default_remote, const TransferEntry& commands,
                               TransferEntry* target);

// Add with a wildcard: one new transfer per name (in `directory`, each with its name as
// remote file when the remote edit is empty), built in one pass with a kept tail. Null when
// no name is given or memory runs out (nothing is left over then).
GlobalHandle make_wildcard_transfers(const TransferEditRecord& record, const std::string& directory,
                                     const std::vector<std::string>& names,
                                     const TransferEntry& commands);

// OK of the add dialog once the files were checked: the entry under edit becomes the first
// of the new transfers (the single file, or the wildcard's), the others linked behind it.
// `wildcard_chain` (null for a single file) becomes part of the result. False when memory
// runs out: then the entry under edit is as before and the chain is freed.
bool finish_add(GlobalHandle entry_under_edit, const TransferEditRecord& record,
                const std::string& local_path, GlobalHandle wildcard_chain);

// OK of the modify dialog: the entry's fields from the dialog, its link and commands kept.
void finish_modify(TransferEntry* entry, const TransferEditRecord& record, const std::string& local_path);

// --- Follow-up processing dialog (template 104) --------------------------------------------------

// The eight commands in the order of edits 31 to 38: local success and failure on send,
// remote success and failure on send, local and remote on receive likewise.
struct FollowUpRecord {
  char text[8][kFtRemoteCommandSize];
};
constexpr int kFollowUpFirstEdit = 31;
// Characters edit 31 + i takes: 128 for local commands, 250 for remote ones.
int follow_up_limit(int index);

FollowUpRecord follow_up_from(const TransferEntry& entry);
FollowUpRecord follow_up_from(const TransferOptions& options);
void follow_up_to(const FollowUpRecord& record, TransferEntry* entry);
void follow_up_to(const FollowUpRecord& record, TransferOptions* options);
// TORVAN-WIN 481x runs no local commands: they are emptied.
void follow_up_for_product(FollowUpRecord* record, TransferProduct product);

// --- The start of a transfer run --------------------------------------------------------------

// START_FILE_TRANSFER: runs a list with the options' product; `all` 1 runs every entry, 0
// only the selected ones. The call goes to the installed driver as it is (the library
// installs its own at load; tests put theirs in its place); without one it answers 0.
using StartFileTransferProc = std::uint16_t (*)(void* owner, GlobalHandle first, GlobalHandle options,
                                               const char* caption, TransferDialogContext* context,
                                               std::uint16_t all, const char* pre_processing,
                                               const char* post_processing);
void set_start_file_transfer_driver(StartFileTransferProc driver);

std::uint16_t start_file_transfer(void* owner, GlobalHandle first, GlobalHandle options,
                                  const char* caption, TransferDialogContext* context,
                                  std::uint16_t all, const char* pre_processing,
                                  const char* post_processing);

}  // namespace zent
