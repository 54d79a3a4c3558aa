// The twelve transfer products and what each of them lets the transfer dialogs show and enable.
//
// The product is named in the options by its text (the library's strings 10000 ... 11100);
// which fields of the transfer-list, add/modify, settings and follow-up dialogs a product
// shows or enables is one table here, applied by the dialog procedures.
#pragma once

#include <vector>

namespace zent {

enum class TransferProduct : int {
  none = -1,  // empty or an unknown name
  durmex = 0,
  log_ft_qlt,
  log_ft_tcp,
  dft,
  wft_qlt,
  wft_tcp,
  torvan,
  kova,
  rdac,
  lan_schneider,
  lan_excelan,
  ftos,
};
constexpr int kProductCount = 12;

// The product's name as the options hold it ("DURMEX (KRV)" ...); "" for none.
const char* product_name(TransferProduct product);
// The library string that names the product in the settings dialog's list (10000 + 100 * index).
unsigned product_string_id(TransferProduct product);
// The product a name stands for, compared without regard to case; none for "" or an unknown name.
TransferProduct product_from_name(const char* name);

// Product groups.
bool product_is_full(TransferProduct p);         // compression and follow-up processing
bool product_without_pre_post(TransferProduct p);  // no pre- and post-processing of a list
bool product_is_wft(TransferProduct p);
bool product_is_log_ft(TransferProduct p);
// Driven through the DOS command file ~FT.BAT (DURMEX, DFT, KOVA-FT-DOS, RDAC, both LANs).
bool product_uses_dos_command_file(TransferProduct p);

// A start is refused while the DOS command file of an earlier run is still there.
bool start_refused_by_command_file(TransferProduct p, bool command_file_exists);

// The product-dependent controls of a dialog: whether the control is shown and enabled.
// A control that is not enabled is also cleared where the dialogs do so (`cleared`: the
// compressed check box is unchecked, the follow-up dialog's local commands are emptied).
struct ProductControl {
  int id;
  bool shown;
  bool enabled;
  bool cleared;
};

// The dialogs whose controls depend on the product.
enum class ProductDialog {
  transfer_list = 100,   // the list, its additional processing
  edit_transfer = 101,   // add/modify one transfer
  settings = 103,        // file transfer settings
  follow_up = 104,       // follow-up processing commands
};

// Every product-dependent control of `dialog` for `product`, in a fixed order. For the
// settings dialog with no product chosen the list is empty (the controls stay as they are
// until a product is picked).
std::vector<ProductControl> product_controls(ProductDialog dialog, TransferProduct product);

// Control numbers of the dialogs that the table names.
namespace ftl_ctl {
// dialog 100
constexpr int list_pre_group = 52, list_pre_edit = 32, list_post_edit = 33, list_pre_label = 53,
              list_post_label = 54;
// dialog 101
constexpr int edit_host = 31, edit_host_label = 57, edit_vnx = 41, edit_vnx_label = 58,
              edit_compress = 22, edit_postprocessing = 4;
// dialog 103
constexpr int set_group = 51, set_label_first = 52, set_label_last = 54, set_pre = 34, set_post = 35,
              set_compress = 22, set_profile_radio = 77, set_userid_radio = 76, set_postprocessing = 4,
              set_aws_edit = 39, set_aws_label = 56, set_aws_browse = 6, set_processor_edit = 37,
              set_processor_label = 55, set_host_edit = 31, set_host_label = 57, set_vnx_edit = 40,
              set_vnx_label = 58;
// dialog 104: the local commands and their labels (a label is its edit's number + 10)
constexpr int follow_local_edits[4] = {31, 32, 35, 36};
constexpr int follow_label_offset = 10;
}  // namespace ftl_ctl

}  // namespace zent
