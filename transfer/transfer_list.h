// Transfer lists: entries made from the options' defaults, chains freed and copied, the list-box line of a transfer, and the per-owner context the library's dialogs share.
//
// A list is a chain of TransferEntry blocks (transfer/transfer_records.h) linked by handle;
// whoever holds the first handle owns the chain. Every walk is a loop (a list made from a
// large folder neither deepens the stack nor costs more than one pass), and appending keeps
// its tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/platform/global_memory.h"
#include "transfer/langres.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_records.h"

namespace zent {

// A new zeroed entry; null when out of memory.
GlobalHandle new_transfer_entry();
// Frees one entry (not the ones behind it).
void free_transfer_entry(GlobalHandle entry);
// Entries made by new_transfer_entry and not freed through this library yet: the leak check
// of the tests and the fuzz target.
std::size_t transfer_entries_alive();

// CREATE_LIST_OF_TRANSFERS: one entry per included node, in order. Local file = directory
// followed by the node's name with its extension replaced by JOB; the texts, passwords,
// profile, overwrite, compress and use profile from the options; remote file the options'
// remote name or else the local file's name; always a text send. Null when no node is
// included or the first entry cannot be made; a later allocation failure cuts the chain
// there. Options that cannot be locked give one empty entry.
GlobalHandle create_list_of_transfers(GlobalHandle options, const TransferFileNode* first,
                                      const char* directory);

// CREATE_NEW_TRANSFER: one entry following the options' type and direction, with empty
// logon password and profile; remote file = the options' remote name or else
// `default_remote`; local file = `local_file` (either may be null). Null when out of memory.
GlobalHandle create_new_transfer(GlobalHandle options, const char* local_file,
                                 const char* default_remote);

// FREE_LIST_OF_TRANSFERS: frees every entry of the chain; returns null, for the caller to
// store back into the handle it freed.
GlobalHandle free_list_of_transfers(GlobalHandle first);

// A deep copy of the chain; null for an empty chain or when memory runs out (then nothing
// of the copy is left).
GlobalHandle copy_transfer_list(GlobalHandle first);

// Copies the texts and the flags text, send, overwrite, compress and use profile (not the
// selected flag) and, unless `keep_next`, the next link.
void copy_transfer_entry(TransferEntry* target, const TransferEntry* source, bool keep_next);

// The last entry of a chain (null for an empty one).
GlobalHandle last_transfer(GlobalHandle first);
// Links `rest` behind the last entry of `first` and returns the head (rest when first is
// null).
GlobalHandle append_transfers(GlobalHandle first, GlobalHandle rest);
// Number of entries of a chain.
std::size_t count_transfers(GlobalHandle first);
// The entry at `index` (from 0), null past the end.
GlobalHandle transfer_at(GlobalHandle first, std::size_t index);
// Unlinks `entry` from the chain and frees it; returns the new head.
GlobalHandle remove_transfer(GlobalHandle first, GlobalHandle entry);

// The list-box line of a transfer: the send or receive word (strings 1700, 1800) and the
// name part of the local file.
std::string transfer_list_line(const TransferEntry& entry, const char* send_word,
                               const char* receive_word);

// The help procedures the caller hands in (the program's EXHPMSETCONTEXT and
// EXHPMRESTORECONTEXT); either may be null.
using HelpSetContextProc = void (*)(std::uint32_t context_id, std::uint16_t flags);
using HelpRestoreContextProc = void (*)(std::uint16_t flags);

// The per-owner state of the library's dialogs, one moveable zeroed block per owner window,
// chained by handle. Its TransferContext part holds the two help procedures, so a locked
// context goes to transfer_message_box as it stands.
struct TransferDialogContext : TransferContext {
  void* owner;                  // owner window: the key
  GlobalHandle options;         // the caller's TransferOptions
  GlobalHandle working_list;    // list edited in the transfer-list dialog
  GlobalHandle default_list;    // list handed in by the caller
  const char* title;            // caption of message boxes
  GlobalHandle entry_under_edit;  // entry shown by the add/modify dialog
  std::uint16_t edit_mode;      // 1 modify, 0 add
  GlobalHandle chosen_file;     // 256-byte block with the path last chosen, or null
  std::uint16_t file_dialog_mode;  // 1 open-list dialog runs, 2 save-list dialog runs
  char working_directory[260];  // where the file dialogs start
  char list_file[256];          // list file last opened or saved
  GlobalHandle next;            // next context
  std::uint16_t list_changed;   // working list differs from what was loaded or saved
  std::uint16_t cancelled;      // the last open or save file dialog was cancelled
  std::uint16_t hide_default_list_button;
  char pre_processing[kFtLocalCommandSize];
  char post_processing[kFtLocalCommandSize];
};

// Finds the owner's context or appends a new one (a new head for an empty chain), then
// stores owner, options, the list as default list, title, list file and working directory
// (empty when null), the two procedures and the hide flag; pre- and post-processing are the
// given texts when not null or empty, else the options'. Returns the (possibly new) head;
// when no block can be had the chain stays as it was.
GlobalHandle open_transfer_context(GlobalHandle head, void* owner, GlobalHandle list,
                                   GlobalHandle options, const char* title,
                                   const char* list_file, const char* working_directory,
                                   HelpSetContextProc set_context,
                                   HelpRestoreContextProc restore_context,
                                   std::uint16_t hide_default_list_button,
                                   const char* pre_processing, const char* post_processing);
// The owner's context, or null.
GlobalHandle find_transfer_context(GlobalHandle head, void* owner);
// Unlinks and frees the owner's context; returns the new head.
GlobalHandle close_transfer_context(GlobalHandle head, void* owner);

// The library's one chain of contexts (the dialogs of different owners find their own).
GlobalHandle& transfer_context_chain();

}  // namespace zent
