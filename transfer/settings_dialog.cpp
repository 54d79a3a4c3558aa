// The settings dialog's record: filled from the options, checked and taken over at OK only.
#include "transfer/settings_dialog.h"

#include <cstring>

#include "core/platform/helpers.h"

namespace zent {
namespace {

// A directory text without its trailing '\', unless that follows a drive colon.
std::string without_trailing_backslash(std::string dir) {
  // The root keeps its backslash because "C:" alone means the current directory of that drive.
  // "C:\FT\" becomes "C:\FT", while "C:\" and a lone "\" stay; at most one backslash goes.
  if (dir.size() > 1 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
  return dir;
}

}  // namespace

SettingsRecord settings_record_begin(const TransferOptions& o) {
  SettingsRecord r{};
  const TransferProduct product = product_from_name(o.transfer_system);
  // The name goes through the table, so the record holds the table's spelling even if the options
  // differ in case, and an unknown name becomes "".
  put_text(r.product, product_name(product));
  put_text(r.processor, o.processor_name);
  put_text(r.aws_directory, o.aws_directory);
  put_text(r.partner, o.partner);
  put_text(r.vnx_command, o.vnx_command);
  // Flags are reduced to 0 or 1 here, whatever nonzero value the options hold.
  r.send = o.send ? 1 : 0;
  r.text = o.text ? 1 : 0;
  r.overwrite = o.overwrite ? 1 : 0;
  r.compress = o.compress ? 1 : 0;
  r.use_profile = o.use_profile ? 1 : 0;
  put_text(r.remote_file, o.remote_file);
  put_text(r.user_id, o.user_id);
  put_text(r.account, o.account);
  put_text(r.pre_processing, o.pre_processing);
  put_text(r.post_processing, o.post_processing);
  put_text(r.ft_file_directory, o.ft_file_directory);
  r.commands = follow_up_from(o);
  // Outside the full group the dialog shows compression unchecked.
  if (product != TransferProduct::none && !product_is_full(product)) r.compress = 0;
  return r;
}

// Settings are only ever switched off. With rdac compression and profile both become 0, with ftos
// compression alone, and a later change back to a full product does not bring them back. With none
// just the name is emptied.
void settings_choose_product(SettingsRecord* r, TransferProduct product) {
  if (!r) return;
  put_text(r->product, product_name(product));
  if (product == TransferProduct::none) return;
  if (!product_is_full(product)) {
    r->compress = 0;
    if (product != TransferProduct::ftos) r->use_profile = 0;
  }
}

SettingsCheck check_settings_record(const SettingsRecord& r) {
  const TransferProduct product = product_from_name(r.product);
  if (product == TransferProduct::none) return SettingsCheck::no_product;
  if (product_is_log_ft(product) && r.aws_directory[0] == '\0') return SettingsCheck::aws_directory_missing;
  return SettingsCheck::ok;
}

// This is the counterpart of settings_record_begin: a new field must be added to both, or the
// dialog loses it. Nothing is checked here, so check_settings_record has to come first.
void apply_settings_record(const SettingsRecord& r, TransferOptions* o) {
  if (!o) return;
  put_text(o->transfer_system, r.product);
  put_text(o->processor_name, r.processor);
  put_text(o->aws_directory, r.aws_directory);
  put_text(o->partner, r.partner);
  put_text(o->vnx_command, r.vnx_command);
  o->send = r.send;
  o->text = r.text;
  o->overwrite = r.overwrite;
  o->compress = r.compress;
  o->use_profile = r.use_profile;
  put_text(o->remote_file, r.remote_file);
  put_text(o->user_id, r.user_id);
  put_text(o->account, r.account);
  put_text(o->pre_processing, r.pre_processing);
  put_text(o->post_processing, r.post_processing);
  put_text(o->ft_file_directory, r.ft_file_directory);
  follow_up_to(r.commands, o);
}

std::string chooser_start_directory(const char* text) {
  return without_trailing_backslash(text ? text : "");
}

std::string chooser_result_directory(const char* chosen_path) {
  std::string path = chosen_path ? chosen_path : "";
  // The cut keeps the separator: "C:\FT\Junk" gives "C:\FT\" and then "C:\FT", "C:\Junk" gives
  // "C:\", and "C:Junk" gives "C:". Without a separator there is no directory and the result is
  // empty.
  const std::size_t cut = path.find_last_of("\\:");
  if (cut == std::string::npos) return std::string();
  path.resize(cut + 1);
  return without_trailing_backslash(path);
}

}  // namespace zent
