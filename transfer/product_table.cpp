// The transfer products, their groups and the controls each lets the transfer dialogs show and enable.
#include "transfer/product_table.h"

#include <cctype>
#include <initializer_list>

namespace zent {
namespace {

// Answers what each transfer product is called and which dialog controls it shows or enables, from
// one fixed name table and a few group tests. A name from the options becomes an enum value
// through product_from_name, and that value then drives everything else. product_controls combines
// the group tests into a list of control states for the chosen dialog; it touches no window
// itself. The position of a name in the table is the product's enum value, so both orders must
// change together.
const char* const kNames[kProductCount] = {
    "DURMEX (KRV)",
    "LOG-FT QLT/KRX4 (LOGICS)",
    "LOG-FT TCP/IP (LOGICS)",
    "DFT (INTRA-SYS)",
    "WFT QLT (INTRA-SYS)",
    "WFT TCP/IP (INTRA-SYS)",
    "TORVAN-WIN 481x (CO&KOM)",
    "KOVA-FT-DOS (COMPUTER-KONTOR)",
    "RDAC (CONWARE)",
    "LAN (Schneider&Koch)",
    "LAN (EXCELAN)",
    "FTOS (CCOM)",
};

// Each char goes through unsigned char because toupper is undefined for negative values, which
// letters above 127 would give where char is signed.
bool same_text(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  // The loop stops at the shorter text's end, so this is true only if both ended together: "DFT"
  // against "DFT (INTRA-SYS)" compares the terminator with a blank and fails.
  return *a == *b;
}

bool is_one_of(TransferProduct p, std::initializer_list<TransferProduct> group) {
  for (TransferProduct g : group)
    if (g == p) return true;
  return false;
}

using P = TransferProduct;

}  // namespace

// The range test also catches none, whose value -1 would otherwise index before the table.
const char* product_name(TransferProduct product) {
  const int i = static_cast<int>(product);
  return i >= 0 && i < kProductCount ? kNames[i] : "";
}

unsigned product_string_id(TransferProduct product) {
  const int i = static_cast<int>(product);
  // The enum value is the index: dft is 3 and gives 10300. The 0 for none is no id of this series.
  return i >= 0 && i < kProductCount ? 10000u + 100u * static_cast<unsigned>(i) : 0u;
}

TransferProduct product_from_name(const char* name) {
  if (!name || !*name) return P::none;
  for (int i = 0; i < kProductCount; ++i)
    if (same_text(name, kNames[i])) return static_cast<TransferProduct>(i);
  return P::none;
}

bool product_is_full(TransferProduct p) {
  return is_one_of(p, {P::durmex, P::log_ft_qlt, P::log_ft_tcp, P::kova, P::torvan, P::wft_qlt, P::wft_tcp,
                       P::dft});
}
bool product_without_pre_post(TransferProduct p) { return is_one_of(p, {P::torvan, P::log_ft_qlt, P::log_ft_tcp}); }
bool product_is_wft(TransferProduct p) { return is_one_of(p, {P::wft_qlt, P::wft_tcp}); }
bool product_is_log_ft(TransferProduct p) { return is_one_of(p, {P::log_ft_qlt, P::log_ft_tcp}); }
bool product_uses_dos_command_file(TransferProduct p) {
  return is_one_of(p, {P::durmex, P::dft, P::kova, P::rdac, P::lan_schneider, P::lan_excelan});
}

bool start_refused_by_command_file(TransferProduct p, bool command_file_exists) {
  return command_file_exists && product_uses_dos_command_file(p);
}

std::vector<ProductControl> product_controls(ProductDialog dialog, TransferProduct p) {
  using namespace ftl_ctl;
  std::vector<ProductControl> out;
  // A hidden control is reported as disabled whatever the caller passes, so a rule below may give
  // enabled as true and let shown decide.
  auto add = [&](int id, bool shown, bool enabled, bool cleared = false) {
    out.push_back({id, shown, shown && enabled, cleared});
  };
  const bool full = product_is_full(p);
  // ftos is the one product outside the full group with follow-up processing; it still gets no
  // compression.
  const bool follow_up = full || p == P::ftos;
  // For log_ft_qlt the VNX command takes the place of the host: one label and edit pair is hidden
  // while the other is shown.
  const bool vnx = p == P::log_ft_qlt;
  switch (dialog) {
    case ProductDialog::transfer_list: {
      const bool extra = !product_without_pre_post(p);
      for (int id : {list_pre_group, list_pre_label, list_pre_edit, list_post_label, list_post_edit})
        add(id, extra, extra);
      break;
    }
    case ProductDialog::edit_transfer:
      add(edit_compress, true, full, !full);
      add(edit_postprocessing, true, follow_up);
      add(edit_host_label, !vnx, true);
      add(edit_host, !vnx, true);
      add(edit_vnx_label, vnx, true);
      add(edit_vnx, vnx, true);
      break;
    case ProductDialog::settings: {
      if (p == P::none) break;
      const bool extra = !product_without_pre_post(p);
      add(set_group, true, extra);
      for (int id = set_label_first; id <= set_label_last; ++id) add(id, true, extra);
      add(set_pre, true, extra);
      add(set_post, true, extra);
      add(set_compress, true, full, !full);
      add(set_profile_radio, true, follow_up);
      add(set_postprocessing, true, follow_up);
      // The AWS and processor fields exclude each other. A LOG-FT product shows the AWS fields,
      // any other shows the processor, but enabled for the WFT pair only: durmex gets it greyed.
      const bool aws = product_is_log_ft(p);
      for (int id : {set_aws_label, set_aws_edit, set_aws_browse}) add(id, aws, aws);
      for (int id : {set_processor_label, set_processor_edit}) add(id, !aws, product_is_wft(p));
      add(set_host_label, !vnx, true);
      add(set_host_edit, !vnx, true);
      add(set_vnx_label, vnx, true);
      add(set_vnx_edit, vnx, true);
      break;
    }
    case ProductDialog::follow_up: {
      const bool local = p != P::torvan;
      for (int id : follow_local_edits) {
        // A label follows its edit's state, for example 41 with edit 31. For torvan both are
        // disabled and marked as cleared.
        add(id + follow_label_offset, true, local, !local);
        add(id, true, local, !local);
      }
      break;
    }
  }
  return out;
}

}  // namespace zent
