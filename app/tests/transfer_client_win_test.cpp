// The settings hooks of the file-transfer client over the real ZENT-FTL.DLL: the options load from a settings file into the program's block and save back only through a library that answered its version, and a save the library refuses counts as a failed write.
#include "app/transfer_client_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/startup_win.h"
#include "app/tests/gui_support.h"
#include "core/settings/settings.h"

namespace zent {
namespace {

using OptionsInitProc = HGLOBAL(WINAPI*)(HWND, const char*, const char*);

class TransferSettingsHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_hooks_ = settings_hooks();
    set_settings_hooks({});
    install_transfer_settings_hooks();
    library_ = LoadLibraryW((gui::bin_folder() + L"ZENT-FTL.DLL").c_str());
    ASSERT_NE(library_, nullptr);
    auto init = reinterpret_cast<OptionsInitProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(library_, "init_filetransfer")));
    ASSERT_NE(init, nullptr);
    transfer_library = library_;
    transfer_library_unusable = false;
    transfer_options = init(nullptr, "zuzared", nullptr);
    ASSERT_NE(transfer_options, nullptr);
  }
  void TearDown() override {
    if (transfer_options) GlobalFree(static_cast<HGLOBAL>(transfer_options));
    transfer_options = nullptr;
    transfer_library = nullptr;
    transfer_library_unusable = false;
    if (library_) FreeLibrary(library_);
    set_settings_hooks(saved_hooks_);
  }
  std::string path(const wchar_t* name) const { return gui::narrow(dir_.at(name)); }
  int load(const std::string& file) {
    const SettingsHooks& h = settings_hooks();
    if (!h.load_transfer_options) return 0;
    h.load_transfer_options(nullptr, "Settings", file.c_str());
    return 1;
  }
  int save(const std::string& file) {
    const SettingsHooks& h = settings_hooks();
    return h.save_transfer_options ? h.save_transfer_options(nullptr, "Settings", file.c_str()) : -1;
  }

  SettingsHooks saved_hooks_;
  HMODULE library_ = nullptr;
  gui::TempFolder dir_{L"zent-transfer-hooks-"};
};

TEST_F(TransferSettingsHooks, LoadedOptionsAreSavedBack) {
  const std::string in = path(L"IN.INI"), out = path(L"OUT.INI");
  ASSERT_TRUE(gui::write_file(gui::widen(in), "[Settings]\r\nFileTransfer=DFT\r\nFtPartnerName=HOSTA\r\n"
                                              "FtTransferAdmission=U1,A1\r\n"));
  ASSERT_EQ(load(in), 1);
  EXPECT_EQ(save(out), 1);
  EXPECT_EQ(gui::profile_value(gui::widen(out), "Settings", "FileTransfer"), "DFT");
  EXPECT_EQ(gui::profile_value(gui::widen(out), "Settings", "FtPartnerName"), "HOSTA");
  EXPECT_EQ(gui::profile_value(gui::widen(out), "Settings", "FtTransferAdmission"), "U1,A1");
}

// Options without a product (nothing loaded into the fresh block): the library writes no
// product and answers 0, which the settings count as a failed write.
TEST_F(TransferSettingsHooks, ASaveTheLibraryRefusesCountsAsFailed) {
  EXPECT_EQ(save(path(L"OUT.INI")), 0);
}

// A library that did not answer its version (or none at all) is never asked: the options
// stay as they are and saving writes nothing and succeeds.
TEST_F(TransferSettingsHooks, WithoutAUsableLibraryNothingIsReadOrWritten) {
  const std::string in = path(L"IN.INI"), out = path(L"OUT.INI");
  ASSERT_TRUE(gui::write_file(gui::widen(in), "[Settings]\r\nFileTransfer=DFT\r\nFtPartnerName=HOSTA\r\n"));
  struct Case {
    const char* what;
    bool loaded, unusable;
  };
  for (const Case& c : {Case{"wrong version", true, true}, Case{"not loaded", false, false}}) {
    SCOPED_TRACE(c.what);
    transfer_library = c.loaded ? library_ : nullptr;
    transfer_library_unusable = c.unusable;
    void* before = transfer_options;
    load(in);
    EXPECT_EQ(transfer_options, before);
    EXPECT_EQ(save(out), 1);
    EXPECT_FALSE(gui::file_exists(gui::widen(out)));
  }
  // The same block, once the library counts as usable, has loaded nothing: it saves no product.
  transfer_library = library_;
  transfer_library_unusable = false;
  EXPECT_EQ(save(out), 0);
}

}  // namespace
}  // namespace zent
