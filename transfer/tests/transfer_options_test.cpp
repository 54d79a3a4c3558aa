// Transfer options: the new block's defaults, every key rule on real settings files, the older command keys, and what a save writes (never a password or profile).
#include "transfer/transfer_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "core/platform/profile.h"
#include "core/tests/profile_support.h"

namespace zent {
namespace {

using testing_support::TempSettingsDir;

constexpr const char* kSection = "Settings";

// A test starts without an options block. The first load() creates one and later calls reuse it,
// so a test can see whether values of an earlier load linger. Each load() also writes a new
// settings file and leaves its path in path_, where value() and the saves then work.
class TransferOptionsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (options_) global_free(options_);
  }

  // Options loaded from a settings file holding `lines` in the section.
  TransferOptions load(const std::string& lines) {
    // A new file for each call keeps keys of an earlier case out of the next one.
    path_ = dir_.fresh_path();
    dir_.write(path_, std::string("[") + kSection + "]\r\n" + lines);
    if (!options_) options_ = init_transfer_options();
    // The load returns the handle it was given. The last two arguments end up in ctl3d_flag and
    // ctl3d_library and have no key in the file.
    EXPECT_EQ(process_load_transfer_options(options_, kSection, path_.c_str(), 1, &marker_),
              options_);
    return copy();
  }

  // Returns the options by value, so that the checks need no lock and a later load does not change
  // what they compare.
  TransferOptions copy() {
    LockedBlock<TransferOptions> o(options_);
    return *o.get();
  }

  // The default "<absent>" tells a missing key from an empty one. Reading strips a pair of
  // surrounding quotes, so checks on the quotes themselves must search the raw file.
  std::string value(const char* key) {
    char buf[512] = "";
    profile_get_string(kSection, key, "<absent>", buf, sizeof buf, path_.c_str());
    return buf;
  }

  TempSettingsDir dir_;
  std::string path_;
  GlobalHandle options_ = nullptr;
  int marker_ = 0;
};

TEST_F(TransferOptionsTest, ANewBlockSendsTextOverwritesAndCompresses) {
  options_ = init_transfer_options();
  ASSERT_NE(options_, nullptr);
  const TransferOptions o = copy();
  EXPECT_EQ(o.text, 1);
  EXPECT_EQ(o.send, 1);
  EXPECT_EQ(o.overwrite, 1);
  EXPECT_EQ(o.compress, 1);
  EXPECT_EQ(o.use_profile, 0);
  // The product name and the wait are still empty in a new block. Their defaults come with the
  // load, which turns an empty section into "DURMEX (KRV)" and 5000 ms.
  EXPECT_STREQ(o.transfer_system, "");
  EXPECT_EQ(o.ftos_wait_ms, 0u);
  EXPECT_GE(global_size(options_), sizeof(TransferOptions));

  global_memory_fail_at(GLOBAL_OP_ALLOC, 1);
  EXPECT_EQ(init_transfer_options(), nullptr);
  // Cleared here, because the TearDown of this fixture does not do it and the failure could reach
  // a later test.
  global_memory_clear_failures();
}

TEST_F(TransferOptionsTest, KeysAreReadByTheirRules) {
  struct Case {
    const char* name;
    std::string lines;
    std::function<void(const TransferOptions&)> check;
  };
  // Each case runs on a new block, so a field whose key is missing shows the default and not the
  // value of the case before.
  const Case cases[] = {
      {"empty section: the defaults", "",
       [](const TransferOptions& o) {
         EXPECT_STREQ(o.transfer_system, "DURMEX (KRV)");
         // The default name has exactly 8 characters, the most this field keeps, as the cut of
         // WORKSTATION7 to WORKSTAT shows.
         EXPECT_STREQ(o.processor_name, "PCSYSTEM");
         EXPECT_EQ(o.ftos_wait_ms, 5000u);
         EXPECT_EQ(o.text, 1);
         EXPECT_EQ(o.send, 1);
         EXPECT_EQ(o.overwrite, 1);
         EXPECT_EQ(o.compress, 1);
         EXPECT_EQ(o.show_iconic, 1);
         EXPECT_EQ(o.use_profile, 0);
         EXPECT_EQ(o.ctl3d_flag, 1);
       }},
      {"older product name", "FileTransfer=DURMEX (QUENDAL)\r\n",
       [](const TransferOptions& o) { EXPECT_STREQ(o.transfer_system, "DURMEX (KRV)"); }},
      {"quoted product name", "FileTransfer='FTOS (CCOM)'\r\n",
       [](const TransferOptions& o) { EXPECT_STREQ(o.transfer_system, "FTOS (CCOM)"); }},
      {"product name cut to 49", "FileTransfer=" + std::string(70, 'P') + "\r\n",
       [](const TransferOptions& o) { EXPECT_EQ(std::string(o.transfer_system), std::string(49, 'P')); }},
      {"processor name cut to 8", "FtProcessorName=WORKSTATION7\r\n",
       [](const TransferOptions& o) { EXPECT_STREQ(o.processor_name, "WORKSTAT"); }},
      {"\"Binary\" is not \"binary\"", "FtFileType=Binary\r\n",
       [](const TransferOptions& o) { EXPECT_EQ(o.text, 1); }},
      {"binary", "FtFileType=binary\r\n", [](const TransferOptions& o) { EXPECT_EQ(o.text, 0); }},
      {"receive", "FtDirection=receive\r\n", [](const TransferOptions& o) { EXPECT_EQ(o.send, 0); }},
      {"\"Receive\" is not \"receive\"", "FtDirection=Receive\r\n",
       [](const TransferOptions& o) { EXPECT_EQ(o.send, 1); }},
      {"overwrite \"true\"", "FtOverwrite=true\r\nFtCompress=no\r\n",
       [](const TransferOptions& o) {
         EXPECT_EQ(o.overwrite, 1);
         EXPECT_EQ(o.compress, 0);
       }},
      {"overwrite \"1\"", "FtOverwrite=1\r\nFtCompress=0\r\n",
       [](const TransferOptions& o) {
         EXPECT_EQ(o.overwrite, 1);
         EXPECT_EQ(o.compress, 0);
       }},
      {"\"on\" is false", "FtOverwrite=on\r\nFtShowIconic=on\r\n",
       [](const TransferOptions& o) {
         // Only yes, true and 1 count as true. A word such as "on" is a value nevertheless, so it
         // gives 0 and does not fall back to the default of 1.
         EXPECT_EQ(o.overwrite, 0);
         EXPECT_EQ(o.show_iconic, 0);
       }},
      {"an empty value keeps the default", "FtOverwrite=\r\nFtCompress=  \r\n",
       [](const TransferOptions& o) {
         // Two blanks count as empty as well. An empty value leaves the default alone, unlike an
         // unknown word, which switches the setting off.
         EXPECT_EQ(o.overwrite, 1);
         EXPECT_EQ(o.compress, 1);
       }},
      {"YES in any case", "FtCompress=yEs\r\nFtShowIconic=TRUE\r\n",
       [](const TransferOptions& o) {
         EXPECT_EQ(o.compress, 1);
         EXPECT_EQ(o.show_iconic, 1);
       }},
      {"quoted command", "FtLocalSuccessProcessingSend='copy a b'\r\nFtPreProcessing='net use x:'\r\n",
       [](const TransferOptions& o) {
         // The quotes around a command belong to the file and not to the field; the load removes
         // them and a save puts them back.
         EXPECT_STREQ(o.local_success_send, "copy a b");
         EXPECT_STREQ(o.pre_processing, "net use x:");
       }},
      {"wait seconds", "FtFTOSWaitTime=12\r\n",
       [](const TransferOptions& o) { EXPECT_EQ(o.ftos_wait_ms, 12000u); }},
      {"negative wait", "FtFTOSWaitTime=-3\r\n",
       [](const TransferOptions& o) { EXPECT_EQ(o.ftos_wait_ms, 0u); }},
      {"wait that does not fit saturates", "FtFTOSWaitTime=99999999999999999999\r\n",
       [](const TransferOptions& o) { EXPECT_EQ(o.ftos_wait_ms, 0xFFFFFFFFu); }},
      {"the record lengths and directories", 
       "FtWFTRecSize=1234567\r\nFtWFTRecForm=VB\r\nFtAWSDir=C:\\AWS\r\nFtFileDirectory=D:\\LISTS\r\n"
       "FtCommand=FTX\r\nFtVNXCommand='vnx -q'\r\nFtDirectory=C:\\WFT\r\nFtPartnerName=HOST1\r\n"
       "FtRemoteFileName=" + std::string(60, 'R') + "\r\n",
       [](const TransferOptions& o) {
         // Values that are too long are cut and not refused: 1234567 keeps five characters and VB
         // keeps one.
         EXPECT_STREQ(o.wft_record_size, "12345");
         EXPECT_STREQ(o.wft_record_format, "V");
         EXPECT_STREQ(o.aws_directory, "C:\\AWS");
         EXPECT_STREQ(o.ft_file_directory, "D:\\LISTS");
         EXPECT_STREQ(o.dos_command, "FTX");
         EXPECT_STREQ(o.vnx_command, "vnx -q");
         EXPECT_STREQ(o.product_directory, "C:\\WFT");
         EXPECT_STREQ(o.partner, "HOST1");
         // Of the 60 characters 54 stay, the same length that a remote name has in a transfer
         // entry.
         EXPECT_EQ(std::string(o.remote_file), std::string(54, 'R'));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    global_free(options_);
    // Without the null, load() would take the freed handle for a block in use and would not create
    // a new one.
    options_ = nullptr;
    c.check(load(c.lines));
  }
}

TEST_F(TransferOptionsTest, AdmissionGivesUserAccountOrProfile) {
  // One admission text and the three results expected from it. The text is split at commas into
  // user and account, and a third part is ignored.
  struct Case {
    const char* value;
    const char* user;
    const char* account;
    std::uint16_t use_profile;
  };
  // VELD in capitals as the first part selects the profile and leaves user and account empty, even
  // if an account follows. In small letters it is an ordinary user id. User and account are cut to
  // 8 characters each, so 0123456789 becomes 01234567.
  const Case cases[] = {
      {"MEIER,4711", "MEIER", "4711", 0},
      {",4711", "", "4711", 0},
      {",4711,junk", "", "4711", 0},
      {"MEIER", "MEIER", "", 0},
      {"MEIER,4711,junk", "MEIER", "4711", 0},
      {"VELD", "", "", 1},
      {"VELD,4711", "", "", 1},
      {"veld", "veld", "", 0},
      {"", "", "", 0},
      {"ABCDEFGHIJK,0123456789", "ABCDEFGH", "01234567", 0},
      {",0123456789", "", "01234567", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The results start with values that no case expects, so the test notices if the parser leaves
    // one of them unwritten.
    char user[kFtUserIdSize] = "x";
    char account[kFtAccountSize] = "x";
    std::uint16_t profile = 7;
    parse_transfer_admission(c.value, user, account, &profile);
    EXPECT_STREQ(user, c.user);
    EXPECT_STREQ(account, c.account);
    EXPECT_EQ(profile, c.use_profile);

    // The same through a settings file, where the old use-profile state must not stay.
    const TransferOptions o = load(std::string("FtTransferAdmission=") + c.value + "\r\n");
    EXPECT_STREQ(o.user_id, c.user);
    EXPECT_STREQ(o.account, c.account);
    // All cases share one options block. The case "veld" comes right after "VELD,4711", so
    // use_profile has to go from 1 back to 0 in the same block.
    EXPECT_EQ(o.use_profile, c.use_profile);
  }
}

TEST_F(TransferOptionsTest, OlderCommandKeysServeBothDirections) {
  // The offsets let one loop check the eight command fields in four pairs without naming each of
  // them.
  struct Keys {
    const char* older;
    const char* send;
    const char* receive;
    std::size_t send_offset, receive_offset;
  };
  const Keys keys[] = {
      {"FtLocalSuccessProcessing", "FtLocalSuccessProcessingSend", "FtLocalSuccessProcessingReceive",
       offsetof(TransferOptions, local_success_send), offsetof(TransferOptions, local_success_receive)},
      {"FtLocalFailureProcessing", "FtLocalFailureProcessingSend", "FtLocalFailureProcessingReceive",
       offsetof(TransferOptions, local_failure_send), offsetof(TransferOptions, local_failure_receive)},
      {"FtRemoteSuccessProcessing", "FtRemoteSuccessProcessingSend",
       "FtRemoteSuccessProcessingReceive", offsetof(TransferOptions, remote_success_send),
       offsetof(TransferOptions, remote_success_receive)},
      {"FtRemoteFailureProcessing", "FtRemoteFailureProcessingSend",
       "FtRemoteFailureProcessingReceive", offsetof(TransferOptions, remote_failure_send),
       offsetof(TransferOptions, remote_failure_receive)},
  };
  // Reads the text that starts at the given byte offset of the options. This works only for
  // offsets of zero-terminated character arrays, which all eight fields are.
  auto at = [](const TransferOptions& o, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(&o) + offset);
  };
  for (const Keys& k : keys) {
    SCOPED_TRACE(k.older);
    // Only the older key: the same command for send and receive.
    TransferOptions o = load(std::string(k.older) + "=notify all\r\nFileTransfer=DFT\r\n");
    EXPECT_EQ(at(o, k.send_offset), "notify all");
    EXPECT_EQ(at(o, k.receive_offset), "notify all");
    // A newer key wins over the older one for its direction only.
    o = load(std::string(k.older) + "=old\r\n" + k.receive + "='new'\r\n");
    // Only the receive key exists in its newer form, so send still falls back to the older key.
    EXPECT_EQ(at(o, k.send_offset), "old");
    EXPECT_EQ(at(o, k.receive_offset), "new");

    // The next save deletes the older key and writes both newer ones.
    o = load(std::string(k.older) + "=notify all\r\nFileTransfer=DFT\r\n");
    // The load just before made a new file that has only the older key. What value() finds under
    // the newer names must therefore come from this save.
    ASSERT_NE(process_save_transfer_options(options_, kSection, path_.c_str()), 0);
    EXPECT_EQ(value(k.older), "<absent>");
    EXPECT_EQ(value(k.send), "notify all");
    EXPECT_EQ(value(k.receive), "notify all");
    // Searched in the raw file, because value() would return the command without its quotes.
    EXPECT_NE(TempSettingsDir::read(path_).find(std::string(k.send) + "='notify all'"),
              std::string::npos);
  }
}

TEST_F(TransferOptionsTest, SaveWritesItsKeysAndNoSecret) {
  // These keys are in the file before the first save, so the test can see whether saving writes
  // them a second time.
  load("FtDirectory=C:\\WFT\r\nFtFTOSWaitTime=9\r\nFtShowIconic=no\r\nFtCommand=FTX\r\n"
       "FtWFTRecSize=80\r\nFtWFTRecForm=F\r\n");
  // Both passes save to the same file. In the second one the admission MEIER,4711 is already there
  // and has to be replaced by VELD.
  for (std::uint16_t use_profile : {0, 1}) {
    SCOPED_TRACE(use_profile);
    {
      LockedBlock<TransferOptions> o(options_);
      std::strcpy(o->transfer_system, "WFT QLT (INTRA-SYS)");
      std::strcpy(o->user_id, "MEIER");
      std::strcpy(o->account, "4711");
      // The secrets are texts that occur nowhere else, so a plain search of the file is enough to
      // show that none was written.
      std::strcpy(o->logon_password, "Lp-secret9");
      std::strcpy(o->file_password, "Fp-secret8");
      std::strcpy(o->profile, "Prof-secret7");
      o->use_profile = use_profile;
      o->text = 0;
      o->send = 0;
      o->overwrite = 0;
      o->compress = 1;
      std::strcpy(o->local_success_send, "copy a b");
      // This command has its quotes already. The save must not add a second pair, which the raw
      // search below checks up to the line end.
      std::strcpy(o->remote_failure_receive, "'already quoted'");
      std::strcpy(o->post_processing, "del *.tmp");
      // With its quotes this value is 257 characters long. The buffers for writing and reading
      // back must hold the quotes in addition to the 255 characters, or the comparison after the
      // reload fails.
      std::strcpy(o->vnx_command, std::string(255, 'v').c_str());
      // A line break in a command cannot add lines to the settings file.
      std::strcpy(o->pre_processing, "echo\r\n[Other]\r\nInjected=1");
    }
    // The inner block has ended by now and given up its lock on the options before the save uses
    // them.
    ASSERT_NE(process_save_transfer_options(options_, kSection, path_.c_str()), 0);
    const std::string file = TempSettingsDir::read(path_);
    for (const char* secret : {"Lp-secret9", "Fp-secret8", "Prof-secret7"})
      EXPECT_EQ(file.find(secret), std::string::npos) << secret << " in\n" << file;
    EXPECT_EQ(file.find("Injected"), std::string::npos) << file;
    EXPECT_EQ(value("FileTransfer"), "WFT QLT (INTRA-SYS)");
    EXPECT_NE(file.find("FileTransfer='WFT QLT (INTRA-SYS)'"), std::string::npos);
    // With use_profile set the file gets the word VELD in place of user and account. The text of
    // the profile itself is not saved.
    EXPECT_EQ(value("FtTransferAdmission"), use_profile ? "VELD" : "MEIER,4711");
    EXPECT_NE(file.find("FtLocalSuccessProcessingSend='copy a b'"), std::string::npos) << file;
    EXPECT_NE(file.find("FtRemoteFailureProcessingReceive='already quoted'\r\n"), std::string::npos)
        << file;
    // Written in small letters, because the load compares exactly: "Binary" would be read as text
    // and "Receive" as send.
    EXPECT_EQ(value("FtFileType"), "binary");
    EXPECT_EQ(value("FtDirection"), "receive");
    EXPECT_EQ(value("FtOverwrite"), "no");
    EXPECT_EQ(value("FtCompress"), "yes");
    // The keys set by hand are read, never written.
    for (const char* by_hand : {"FtDirectory", "FtFTOSWaitTime", "FtShowIconic", "FtCommand",
                                "FtWFTRecSize", "FtWFTRecForm"})
      EXPECT_EQ(file.find(std::string(by_hand) + "="), file.rfind(std::string(by_hand) + "="))
          << by_hand;

    // What was saved reads back as it was.
    GlobalHandle again = init_transfer_options();
    // A new block is used, so the values compared below come from the file or the defaults and not
    // from the block that was saved.
    process_load_transfer_options(again, kSection, path_.c_str(), 0, nullptr);
    {
      LockedBlock<TransferOptions> a(again);
      LockedBlock<TransferOptions> o(options_);
      EXPECT_STREQ(a->transfer_system, o->transfer_system);
      EXPECT_EQ(a->use_profile, use_profile);
      // In the profile pass the file holds no user id, so the field is empty after the reload
      // although the saved block had one.
      EXPECT_STREQ(a->user_id, use_profile ? "" : "MEIER");
      EXPECT_STREQ(a->local_success_send, "copy a b");
      // The text was saved as 'already quoted' and comes back without quotes, so a command that
      // brings its own quotes does not return character for character.
      EXPECT_STREQ(a->remote_failure_receive, "already quoted");
      EXPECT_STREQ(a->vnx_command, o->vnx_command);
      // The command is cut at its first line break, so only "echo" is left of the three lines.
      EXPECT_STREQ(a->pre_processing, "echo");
      EXPECT_EQ(a->text, 0);
      EXPECT_EQ(a->send, 0);
      EXPECT_EQ(a->overwrite, 0);
      EXPECT_STREQ(a->logon_password, "");
      // Empty in the second pass too: use_profile returns as 1, but the profile has to be supplied
      // again after a load.
      EXPECT_STREQ(a->profile, "");
    }
    // This block is not in options_, so TearDown would not free it.
    global_free(again);
  }
}

TEST_F(TransferOptionsTest, NothingIsReadOrWrittenWithoutBlockOrPath) {
  load("FileTransfer=DFT\r\n");
  const std::string before = TempSettingsDir::read(path_);
  LockedBlock<TransferOptions>(options_)->transfer_system[0] = '\0';
  // An empty product name writes no FileTransfer key, and the result says so.
  EXPECT_EQ(process_save_transfer_options(options_, kSection, path_.c_str()), 0);
  // The earlier product name stays in the file. A result of 0 therefore means that a key was not
  // written, not that the file lost it.
  EXPECT_EQ(value("FileTransfer"), "DFT");

  // This path has not been written yet. The last check of the group relies on that to show that
  // the calls without a block create no file.
  const std::string other = dir_.fresh_path();
  EXPECT_EQ(process_save_transfer_options(nullptr, kSection, other.c_str()), 0);
  // The load returns the handle it was given, here null.
  EXPECT_EQ(process_load_transfer_options(nullptr, kSection, other.c_str(), 0, nullptr), nullptr);
  EXPECT_EQ(process_save_transfer_options(options_, kSection, nullptr), 0);
  EXPECT_EQ(process_save_transfer_options(options_, kSection, ""), 0);
  EXPECT_FALSE(TempSettingsDir::exists(other));

  // A block that cannot be locked is left as it is.
  global_memory_fail_at(GLOBAL_OP_LOCK, 1);
  // The result is the block's own handle even though nothing was loaded, so a caller cannot tell a
  // failed lock from a load by it.
  EXPECT_EQ(process_load_transfer_options(options_, kSection, path_.c_str(), 0, nullptr), options_);
  global_memory_clear_failures();
  // The file still says DFT. The empty name shows that the load did not reach the block.
  EXPECT_STREQ(copy().transfer_system, "");
}

TEST(TransferOptionRules, BooleanWaitAndQuoting) {
  // The fallback counts only for null and for an empty text. Most cases with a value expect the
  // opposite of their fallback, so returning it by mistake would fail.
  struct Bool {
    const char* value;
    std::uint16_t fallback, expected;
  };
  // The whole text has to match: "yes and more text past nineteen" begins with yes and is still
  // false.
  for (const Bool& b : {Bool{nullptr, 1, 1}, Bool{"", 0, 0}, Bool{"yes", 0, 1}, Bool{"1", 0, 1},
                        Bool{"True", 0, 1}, Bool{"on", 1, 0}, Bool{"no", 1, 0},
                        Bool{"yes and more text past nineteen", 1, 0}}) {
    EXPECT_EQ(read_bool_setting(b.value, b.fallback), b.expected) << (b.value ? b.value : "null");
  }
  struct Wait {
    const char* value;
    std::uint32_t ms;
  };
  // Leading blanks and a plus sign are accepted and reading stops at the first other character, so
  // "  +7x" gives 7000. 4294967 seconds make 4294967000 ms, which still fits 32 bits. One second
  // more would give 4294968000, above 4294967295, so the largest value is returned instead of a
  // wrapped one.
  for (const Wait& w : {Wait{"5", 5000}, Wait{"  +7x", 7000}, Wait{"-1", 0}, Wait{"x", 0},
                        Wait{"4294967", 4294967000u}, Wait{"4294968", 0xFFFFFFFFu}, Wait{"", 0}}) {
    EXPECT_EQ(parse_ftos_wait_time(w.value), w.ms) << w.value;
  }
  char out[16];
  quote_command_setting("copy a b", out, sizeof out);
  EXPECT_STREQ(out, "'copy a b'");
  // An opening quote alone marks the text as quoted, so it is copied as it is and no closing quote
  // is added.
  quote_command_setting("'copy a b", out, sizeof out);
  EXPECT_STREQ(out, "'copy a b");
  // An empty command still gets its two quotes.
  quote_command_setting("", out, sizeof out);
  EXPECT_STREQ(out, "''");
}

TEST(TransferOptionRules, CommandFilesLieInTheTemporaryDirectory) {
  char first[64], second[64];
  // The name after the last backslash is replaced and the directory is kept. Only the letters a to
  // z are raised, so the ö in Jörg stays as it is.
  ASSERT_TRUE(make_command_file_paths("C:\\Users\\Jörg\\Temp\\FT1A2B.tmp", first, second, sizeof first));
  EXPECT_STREQ(first, "C:\\USERS\\JöRG\\TEMP\\~FT.BAT");
  EXPECT_STREQ(second, "C:\\USERS\\JöRG\\TEMP\\~FT1.BAT");
  // The directory alone has 3 + 60 + 1 = 64 characters, which already fills the buffer without the
  // file name or the terminator. The function reports this with false and does not hand back a
  // shortened path as a success.
  EXPECT_FALSE(make_command_file_paths(("C:\\" + std::string(60, 'd') + "\\x.tmp").c_str(), first,
                                       second, sizeof first));
}

}  // namespace
}  // namespace zent
