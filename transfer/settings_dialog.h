// The record behind the "File transfer settings" dialog: what it shows of the options, what OK checks and takes over, and the directory chooser's paths.
//
// The dialog, its follow-up commands included, works on this record only: the options
// change at OK and nowhere else, so Cancel (also after Postprocessing) leaves them as they
// were. The dialog procedure is in transfer/settings_dialog_win.h.
#pragma once

#include <cstdint>
#include <string>

#include "transfer/product_table.h"
#include "transfer/transfer_dialog.h"
#include "transfer/transfer_options.h"

namespace zent {

// Control numbers of template 103.
namespace settings_ctl {
constexpr int ok = 1, cancel = 2, postprocessing = 4, ft_dir_browse = 5, aws_browse = 6,
              text_radio = 17, binary_radio = 18, send_radio = 15, receive_radio = 16,
              overwrite = 21, compress = 22, host = 31, user_id = 32, account = 33,
              pre_processing = 34, post_processing = 35, remote_file = 36, processor = 37,
              ft_dir = 38, aws_dir = 39, vnx_command = 40, userid_radio = 76, profile_radio = 77,
              product = 81;
}  // namespace settings_ctl

struct SettingsRecord {
  char product[50];  // the chosen product's name; empty while none is chosen
  char processor[9];
  char aws_directory[260];
  char partner[kFtHostSize];
  char vnx_command[kFtVnxCommandSize];
  std::uint16_t send;
  std::uint16_t text;
  std::uint16_t overwrite;
  std::uint16_t compress;
  std::uint16_t use_profile;
  char remote_file[kFtRemoteFileSize];
  char user_id[kFtUserIdSize];
  char account[kFtAccountSize];
  char pre_processing[kFtLocalCommandSize];
  char post_processing[kFtLocalCommandSize];
  char ft_file_directory[260];
  FollowUpRecord commands;  // what Postprocessing edits
};

// The record the dialog opens with: the options as they stand. A product name that is not
// one of the twelve is kept out of the record (OK stays disabled until one is picked).
SettingsRecord settings_record_begin(const TransferOptions& options);

// A product picked in the list: the record follows what the product allows (compression
// off outside the full group; outside it and FTOS identification by user ID).
void settings_choose_product(SettingsRecord* record, TransferProduct product);

enum class SettingsCheck {
  ok,
  no_product,         // OK is disabled: nothing to take
  aws_directory_missing,  // LOG-FT products: beep, focus on edit 39, the dialog stays
};
SettingsCheck check_settings_record(const SettingsRecord& record);

// OK: every field of the record goes into the options (cut to the fields' widths), the
// follow-up commands too.
void apply_settings_record(const SettingsRecord& record, TransferOptions* options);

// The directory the chooser starts in for an edit's text: the text with a trailing '\'
// removed unless it follows a drive colon.
std::string chooser_start_directory(const char* text);
// The directory the chooser's OK gives: the path cut before its file-name part, without a
// trailing '\' unless it follows a drive colon.
std::string chooser_result_directory(const char* chosen_path);

}  // namespace zent
