// The transfer products: names, groups, the ~FT.BAT refusal and which dialog controls each product shows and enables.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "transfer/product_table.h"

namespace zent {
namespace {

using P = TransferProduct;

// What the user meets for each product, written down per product (Y shown and enabled,
// D shown but disabled, H hidden).
struct ProductRow {
  P product;
  const char* name;
  char list_pre_post;   // dialog 100: the additional-processing group with its edits
  char edit_compress;   // dialog 101: check box 22
  char edit_post;       // dialog 101: Postprocessing button 4
  char edit_host;       // dialog 101: host ID 31
  char edit_vnx;        // dialog 101: VNX net command 41
  char set_pre_post;    // dialog 103: group 51 and edits 34, 35
  char set_compress;    // dialog 103: 22
  char set_profile;     // dialog 103: radio 77 and Postprocessing 4
  char set_aws;         // dialog 103: AWS directory 39 with label 56 and browse 6
  char set_processor;   // dialog 103: processor name 37 with label 55
  char set_host;        // dialog 103: host ID 31 with label 57
  char set_vnx;         // dialog 103: VNX net command 40 with label 58
  char follow_local;    // dialog 104: the four local commands with their labels
  bool dos;             // refused while ~FT.BAT exists
};

const ProductRow kRows[] = {
    {P::durmex, "DURMEX (KRV)", 'Y', 'Y', 'Y', 'Y', 'H', 'Y', 'Y', 'Y', 'H', 'D', 'Y', 'H', 'Y', true},
    {P::log_ft_qlt, "LOG-FT QLT/KRX4 (LOGICS)", 'H', 'Y', 'Y', 'H', 'Y', 'D', 'Y', 'Y', 'Y', 'H', 'H', 'Y', 'Y', false},
    {P::log_ft_tcp, "LOG-FT TCP/IP (LOGICS)", 'H', 'Y', 'Y', 'Y', 'H', 'D', 'Y', 'Y', 'Y', 'H', 'Y', 'H', 'Y', false},
    {P::dft, "DFT (INTRA-SYS)", 'Y', 'Y', 'Y', 'Y', 'H', 'Y', 'Y', 'Y', 'H', 'D', 'Y', 'H', 'Y', true},
    {P::wft_qlt, "WFT QLT (INTRA-SYS)", 'Y', 'Y', 'Y', 'Y', 'H', 'Y', 'Y', 'Y', 'H', 'Y', 'Y', 'H', 'Y', false},
    {P::wft_tcp, "WFT TCP/IP (INTRA-SYS)", 'Y', 'Y', 'Y', 'Y', 'H', 'Y', 'Y', 'Y', 'H', 'Y', 'Y', 'H', 'Y', false},
    {P::torvan, "TORVAN-WIN 481x (CO&KOM)", 'H', 'Y', 'Y', 'Y', 'H', 'D', 'Y', 'Y', 'H', 'D', 'Y', 'H', 'D', false},
    {P::kova, "KOVA-FT-DOS (COMPUTER-KONTOR)", 'Y', 'Y', 'Y', 'Y', 'H', 'Y', 'Y', 'Y', 'H', 'D', 'Y', 'H', 'Y', true},
    {P::rdac, "RDAC (CONWARE)", 'Y', 'D', 'D', 'Y', 'H', 'Y', 'D', 'D', 'H', 'D', 'Y', 'H', 'Y', true},
    {P::lan_schneider, "LAN (Schneider&Koch)", 'Y', 'D', 'D', 'Y', 'H', 'Y', 'D', 'D', 'H', 'D', 'Y', 'H', 'Y', true},
    {P::lan_excelan, "LAN (EXCELAN)", 'Y', 'D', 'D', 'Y', 'H', 'Y', 'D', 'D', 'H', 'D', 'Y', 'H', 'Y', true},
    {P::ftos, "FTOS (CCOM)", 'Y', 'D', 'Y', 'Y', 'H', 'Y', 'D', 'Y', 'H', 'D', 'Y', 'H', 'Y', false},
};

// The state of control `id` in the table of `dialog`: Y, D, H, or '?' when it is not listed.
char state_of(ProductDialog dialog, P product, int id, bool* cleared = nullptr) {
  for (const ProductControl& c : product_controls(dialog, product)) {
    if (c.id != id) continue;
    if (cleared) *cleared = c.cleared;
    return !c.shown ? 'H' : c.enabled ? 'Y' : 'D';
  }
  return '?';
}

TEST(ProductTable, EveryProductShowsAndEnablesItsControls) {
  for (const ProductRow& r : kRows) {
    SCOPED_TRACE(r.name);
    using D = ProductDialog;
    for (int id : {52, 53, 54, 32, 33}) EXPECT_EQ(state_of(D::transfer_list, r.product, id), r.list_pre_post) << id;
    bool cleared = false;
    EXPECT_EQ(state_of(D::edit_transfer, r.product, 22, &cleared), r.edit_compress);
    EXPECT_EQ(cleared, r.edit_compress == 'D') << "an unavailable compression is unchecked";
    EXPECT_EQ(state_of(D::edit_transfer, r.product, 4), r.edit_post);
    EXPECT_EQ(state_of(D::edit_transfer, r.product, 31), r.edit_host);
    EXPECT_EQ(state_of(D::edit_transfer, r.product, 41), r.edit_vnx);
    for (int id : {51, 52, 53, 54, 34, 35}) EXPECT_EQ(state_of(D::settings, r.product, id), r.set_pre_post) << id;
    EXPECT_EQ(state_of(D::settings, r.product, 22, &cleared), r.set_compress);
    EXPECT_EQ(cleared, r.set_compress == 'D');
    EXPECT_EQ(state_of(D::settings, r.product, 77), r.set_profile);
    EXPECT_EQ(state_of(D::settings, r.product, 4), r.set_profile);
    for (int id : {39, 56, 6}) EXPECT_EQ(state_of(D::settings, r.product, id), r.set_aws) << id;
    for (int id : {37, 55}) EXPECT_EQ(state_of(D::settings, r.product, id), r.set_processor) << id;
    for (int id : {31, 57}) EXPECT_EQ(state_of(D::settings, r.product, id), r.set_host) << id;
    for (int id : {40, 58}) EXPECT_EQ(state_of(D::settings, r.product, id), r.set_vnx) << id;
    for (int id : {31, 32, 35, 36, 41, 42, 45, 46}) {
      EXPECT_EQ(state_of(D::follow_up, r.product, id, &cleared), r.follow_local) << id;
      EXPECT_EQ(cleared, r.follow_local == 'D') << "disabled local commands are emptied";
    }
    // The remote commands of the follow-up dialog never depend on the product.
    for (int id : {33, 34, 37, 38}) EXPECT_EQ(state_of(D::follow_up, r.product, id), '?') << id;
    EXPECT_EQ(start_refused_by_command_file(r.product, true), r.dos);
    EXPECT_FALSE(start_refused_by_command_file(r.product, false));
  }
}

TEST(ProductTable, NamesStringsAndLookupWithoutRegardToCase) {
  for (int i = 0; i < kProductCount; ++i) {
    const ProductRow& r = kRows[i];
    EXPECT_EQ(static_cast<int>(r.product), i);
    EXPECT_STREQ(product_name(r.product), r.name);
    EXPECT_EQ(product_string_id(r.product), 10000u + 100u * static_cast<unsigned>(i));
    EXPECT_EQ(product_from_name(r.name), r.product);
    std::string lower = r.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(product_from_name(lower.c_str()), r.product);
  }
  for (const char* unknown : {"", "DURMEX", "DURMEX (KRV) ", "DURMEX (QUENDAL)", "LAN"})
    EXPECT_EQ(product_from_name(unknown), P::none) << unknown;
  EXPECT_EQ(product_from_name(nullptr), P::none);
  EXPECT_STREQ(product_name(P::none), "");
  EXPECT_EQ(product_string_id(P::none), 0u);
}

TEST(ProductTable, UnknownProductLeavesTheSettingsAloneAndOffersNoCompression) {
  EXPECT_TRUE(product_controls(ProductDialog::settings, P::none).empty());
  EXPECT_FALSE(start_refused_by_command_file(P::none, true));
  EXPECT_EQ(state_of(ProductDialog::edit_transfer, P::none, 22), 'D');
  EXPECT_EQ(state_of(ProductDialog::edit_transfer, P::none, 4), 'D');
  EXPECT_EQ(state_of(ProductDialog::edit_transfer, P::none, 41), 'H');
  EXPECT_EQ(state_of(ProductDialog::transfer_list, P::none, 52), 'Y');
  EXPECT_EQ(state_of(ProductDialog::follow_up, P::none, 31), 'Y');
}

}  // namespace
}  // namespace zent
