// Transfer-list files on disk: lists read back as written with their passwords hidden, the older versions from hand-made files, refused files, files cut short, and saves that fail at every step.
#include "transfer/ft_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/tests/profile_support.h"
#include "transfer/transfer_list.h"

namespace zent {
namespace {

namespace fs = std::filesystem;
using testing_support::TempSettingsDir;

std::string fixture(const char* name) { return std::string(ZENT_TEST_DATA_DIR) + "/" + name; }

// A list of `n` transfers whose every text differs from the others'.
GlobalHandle sample_list(std::size_t n) {
  // Entries are numbered from 0 and the number goes into every text, so a mix-up between entries
  // shows when lists are compared. The caller owns the chain and must free it with
  // free_list_of_transfers, or the fixture's count of living entries fails the test.
  GlobalHandle head = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    GlobalHandle e = new_transfer_entry();
    {
      // The lock lasts only for this inner block, so the entry is unlocked again before
      // append_transfers gets its handle.
      LockedBlock<TransferEntry> t(e);
      const std::string k = std::to_string(i);
      std::snprintf(t->vnx_command, sizeof t->vnx_command, "vnx %s", k.c_str());
      std::snprintf(t->host, sizeof t->host, "HOST%s!21", k.c_str());
      std::snprintf(t->user_id, sizeof t->user_id, "USER%s", k.c_str());
      std::snprintf(t->account, sizeof t->account, "ACC%s", k.c_str());
      std::snprintf(t->logon_password, sizeof t->logon_password, "Logon%s.pw", k.c_str());
      std::snprintf(t->remote_file, sizeof t->remote_file, "HLQ.R%s", k.c_str());
      std::snprintf(t->file_password, sizeof t->file_password, "File%s.pw", k.c_str());
      std::snprintf(t->local_file, sizeof t->local_file, "C:\\WORK\\F%s.CPP", k.c_str());
      // The order is success then failure for sending, then the same for receiving. Each command
      // carries its place in the array, so two swapped commands in the file format would not
      // compare equal.
      char* commands[] = {t->remote_success_send, t->remote_failure_send, t->remote_success_receive,
                          t->remote_failure_receive};
      for (int c = 0; c < 4; ++c) std::snprintf(commands[c], kFtRemoteCommandSize, "remote %d of %s", c, k.c_str());
      char* locals[] = {t->local_success_send, t->local_failure_send, t->local_success_receive,
                        t->local_failure_receive};
      for (int c = 0; c < 4; ++c) std::snprintf(locals[c], kFtLocalCommandSize, "local %d of %s", c, k.c_str());
      std::snprintf(t->profile, sizeof t->profile, "Profile%s.secret", k.c_str());
      // The flags follow different patterns so that swapped ones are noticed. Entry 0 has only
      // overwrite and compress set, entry 1 has text, overwrite and use_profile, and entry 2 has
      // send and overwrite.
      t->text = static_cast<std::uint16_t>(i & 1);
      t->send = static_cast<std::uint16_t>((i >> 1) & 1);
      t->overwrite = 1;
      t->compress = static_cast<std::uint16_t>(i % 3 == 0);
      t->use_profile = static_cast<std::uint16_t>(i % 2);
    }
    head = append_transfers(head, e);
  }
  return head;
}

// Entries equal in everything a file keeps (not the selection, not the link).
void expect_same_lists(GlobalHandle a, GlobalHandle b) {
  // An ASSERT here leaves only this helper, not the test that called it. It keeps the loop from
  // asking for entries that one of the lists does not have.
  ASSERT_EQ(count_transfers(a), count_transfers(b));
  for (std::size_t i = 0; i < count_transfers(a); ++i) {
    SCOPED_TRACE(i);
    LockedBlock<TransferEntry> x(transfer_at(a, i));
    LockedBlock<TransferEntry> y(transfer_at(b, i));
    // This compares raw bytes, including those behind each text's NUL, so a reader that left
    // rubbish there would fail although the texts look equal. The string checks after it name the
    // secret that differs, which a memcmp result cannot do.
    EXPECT_EQ(std::memcmp(x.get(), y.get(), offsetof(TransferEntry, selected)), 0);
    EXPECT_STREQ(x->logon_password, y->logon_password);
    EXPECT_STREQ(x->file_password, y->file_password);
    EXPECT_STREQ(x->profile, y->profile);
  }
}

// The names of the files in a directory.
std::set<std::string> listing(const std::string& dir) {
  // A set makes the comparison independent of the order in which the directory gives its entries,
  // which is unspecified.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Feeds the reader from a string, so damaged and shortened files can be tried without touching the
// disk. At the end of the bytes read() returns 0; at_ never passes the size, so the subtraction in
// it cannot wrap. A string of 20 bytes comes out as 7, 7, 6 and then 0.
class MemorySource : public FtByteSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(void* buffer, std::size_t n) override {
    // Small pieces, so that reading across the reader's buffer is exercised too.
    n = std::min({n, bytes_.size() - at_, std::size_t{7}});
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// Counts the living transfer entries before each test and expects the same number afterwards, so
// every list a test builds or loads has to be freed. A test left early by an ASSERT may therefore
// report left-over entries as well.
class FtFileTest : public ::testing::Test {
 protected:
  void SetUp() override { alive_ = transfer_entries_alive(); }
  void TearDown() override {
    // The planned file failures and the rename step are set through free functions and outlive the
    // fixture object. Without this reset a test that stopped half-way would pass them on to the
    // next one.
    dos_file_clear_failures();
    set_ft_replace_step(nullptr);
    EXPECT_EQ(transfer_entries_alive(), alive_) << "entries left behind";
  }
  TempSettingsDir dir_;
  std::size_t alive_ = 0;
};

TEST_F(FtFileTest, AWrittenListReadsBackEqualWithoutPasswordsInClear) {
  GlobalHandle list = sample_list(5);
  const std::string path = dir_.path("LIST.FT");
  ASSERT_EQ(store_transfer_list_file(path.c_str(), list, "pre cmd", "post cmd"), kFtWriteOk);
  const std::string bytes = TempSettingsDir::read(path);
  // The literal is split because "\06" would be read as one octal escape. The length 9 is given
  // since the text holds NULs: 4 bytes of signature and 5 of version.
  EXPECT_EQ(bytes.substr(0, 9), std::string("FT \0" "6.01\0", 9));
  // These are the beginnings of the secrets sample_list makes, such as "Logon0.pw"; no other text
  // of the list contains them.
  for (const char* secret : {"Logon", "File0", "Profile"})
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
  // Pre-processing begins right after the 9 header bytes, so its NUL lies at 9 + 7 = 16.
  EXPECT_EQ(bytes.find('\0', 9), 9 + std::strlen("pre cmd"));
  EXPECT_EQ(bytes.back(), '\0');

  // Both buffers start with "x" so that a reader that leaves them alone is noticed. One size is
  // passed for the two of them, so they must be equally large.
  char pre[129] = "x", post[129] = "x";
  FtReadResult r = load_transfer_list_file(path.c_str(), pre, post, sizeof pre);
  ASSERT_EQ(r.status, kFtReadOk);
  EXPECT_STREQ(r.version, "6.01");
  EXPECT_STREQ(pre, "pre cmd");
  EXPECT_STREQ(post, "post cmd");
  expect_same_lists(list, r.first);
  free_list_of_transfers(r.first);

  // Pre- and post-processing are cut to the caller's buffers.
  char small_pre[4], small_post[4];
  // Four bytes hold three characters and the NUL. The five entries counted below show that the
  // reader still skips the whole string in the file, not just the part it kept.
  r = load_transfer_list_file(path.c_str(), small_pre, small_post, sizeof small_pre);
  EXPECT_STREQ(small_pre, "pre");
  EXPECT_STREQ(small_post, "pos");
  EXPECT_EQ(count_transfers(r.first), 5u);
  free_list_of_transfers(r.first);
  free_list_of_transfers(list);

  // Saving again over the list puts the new one in its place and leaves no other file.
  list = sample_list(1);
  ASSERT_EQ(store_transfer_list_file(path.c_str(), list, "", ""), kFtWriteOk);
  r = load_transfer_list_file(path.c_str(), nullptr, nullptr, 0);
  expect_same_lists(list, r.first);
  EXPECT_EQ(listing(dir_.dir()), std::set<std::string>{"LIST.FT"});
  free_list_of_transfers(r.first);
  free_list_of_transfers(list);
}

TEST_F(FtFileTest, PasswordsOfEveryCharacterFromBlankUpReadBackWhole) {
  std::string all;
  for (int c = 0x20; c <= 0xFF; ++c) all += static_cast<char>(c);
  // Each field takes what fits of the characters; together the entries hold them all.
  GlobalHandle list = nullptr;
  // The 224 characters are dealt out in pieces of one logon password each, with as many entries as
  // that takes. The file password and the profile start at the same character and take as much as
  // their own sizes allow.
  for (std::size_t at = 0; at < all.size(); at += kFtLogonPasswordSize - 1) {
    GlobalHandle e = new_transfer_entry();
    LockedBlock<TransferEntry> t(e);
    // strncpy adds no NUL when the piece fills the whole count, so the end of the text relies on
    // the last byte of a new entry being zero already.
    std::strncpy(t->logon_password, all.substr(at, kFtLogonPasswordSize - 1).c_str(), kFtLogonPasswordSize - 1);
    const std::string rest = all.substr(at % all.size());
    std::strncpy(t->file_password, rest.substr(0, kFtFilePasswordSize - 1).c_str(), kFtFilePasswordSize - 1);
    std::strncpy(t->profile, rest.substr(0, kFtProfileSize - 1).c_str(), kFtProfileSize - 1);
    list = append_transfers(list, e);
  }
  const std::string path = dir_.path("ALL.FT");
  ASSERT_EQ(store_transfer_list_file(path.c_str(), list, nullptr, nullptr), kFtWriteOk);
  FtReadResult r = load_transfer_list_file(path.c_str(), nullptr, nullptr, 0);
  ASSERT_EQ(r.status, kFtReadOk);
  expect_same_lists(list, r.first);
  std::string joined;
  // The temporary LockedBlock lives only until the end of its expression, so each entry is locked
  // just long enough to read one member.
  for (GlobalHandle e = r.first; e; e = LockedBlock<TransferEntry>(e)->next)
    joined += LockedBlock<TransferEntry>(e)->logon_password;
  // The pieces joined in list order must give all 224 characters again; a character that was lost,
  // changed or taken for an end would show here.
  EXPECT_EQ(joined, all);
  free_list_of_transfers(r.first);
  free_list_of_transfers(list);
}

TEST_F(FtFileTest, ASecretWithAControlCharacterIsNeverWritten) {
  const std::string path = dir_.path("KEEP.FT");
  dir_.write(path, "old bytes");
  // The plus turns each lambda into a plain function pointer, which gives the braced list one
  // common type. The test then runs once for each of the three secret fields.
  for (char* (*field)(TransferEntry*) :
       {+[](TransferEntry* e) { return e->logon_password; }, +[](TransferEntry* e) { return e->file_password; },
        +[](TransferEntry* e) { return e->profile; }}) {
    GlobalHandle list = sample_list(2);
    // 0x1F is the highest character below the blank. It goes into the second entry, so a check
    // that looked only at the first would miss it. The temporary lock holds until strcpy has
    // returned.
    std::strcpy(field(LockedBlock<TransferEntry>(transfer_at(list, 1)).get()), "ab\x1f");
    EXPECT_EQ(store_transfer_list_file(path.c_str(), list, "", ""), kFtWriteControlCharacter);
    // The refusal has to come before the existing file is touched, so its old content must still
    // be there.
    EXPECT_EQ(TempSettingsDir::read(path), "old bytes");
    free_list_of_transfers(list);
  }
  EXPECT_TRUE(is_scramblable_text("a b\xff"));
  EXPECT_FALSE(is_scramblable_text("a\tb"));
  EXPECT_EQ(listing(dir_.dir()), std::set<std::string>{"KEEP.FT"});
}

TEST_F(FtFileTest, AnEmptyListIsHeaderStringsAndTheEndByte) {
  const std::string path = dir_.path("EMPTY.FT");
  ASSERT_EQ(store_transfer_list_file(path.c_str(), nullptr, "A", "BC"), kFtWriteOk);
  // The 15 bytes are 4 for the signature, 5 for the version, 2 for "A", 3 for "BC" and the single
  // end byte that stands where an entry's marker would be.
  EXPECT_EQ(TempSettingsDir::read(path), std::string("FT \0" "6.01\0" "A\0" "BC\0" "\0", 15));
  char pre[129] = "", post[129] = "";
  FtReadResult r = load_transfer_list_file(path.c_str(), pre, post, sizeof pre);
  EXPECT_EQ(r.status, kFtReadOk);
  EXPECT_EQ(r.first, nullptr);
  EXPECT_STREQ(pre, "A");
  EXPECT_STREQ(post, "BC");
}

TEST_F(FtFileTest, OlderVersionsGiveTheirFields) {
  char pre[129] = "", post[129] = "";
  // 3.2: one local and one remote command of each kind, for both directions.
  FtReadResult r = load_transfer_list_file(fixture("v32.FT").c_str(), pre, post, sizeof pre);
  ASSERT_EQ(r.status, kFtReadOk);
  EXPECT_STREQ(r.version, "3.2");
  EXPECT_STREQ(pre, "PRE32");
  EXPECT_STREQ(post, "POST32");
  ASSERT_EQ(count_transfers(r.first), 1u);
  {
    LockedBlock<TransferEntry> e(r.first);
    EXPECT_STREQ(e->vnx_command, "");
    EXPECT_STREQ(e->host, "HOST32");
    EXPECT_STREQ(e->user_id, "USR");
    EXPECT_STREQ(e->account, "ACC");
    EXPECT_STREQ(e->logon_password, "pw");
    EXPECT_STREQ(e->remote_file, "REMOTE.FILE");
    EXPECT_STREQ(e->local_file, "C:\\SRC\\A.CPP");
    EXPECT_STREQ(e->local_success_send, "lsucc");
    // The file holds each command once, and the reader must copy it into both the send and the
    // receive field.
    EXPECT_STREQ(e->local_success_receive, "lsucc");
    EXPECT_STREQ(e->local_failure_send, "lfail");
    EXPECT_STREQ(e->local_failure_receive, "lfail");
    EXPECT_STREQ(e->remote_success_send, "rsucc");
    EXPECT_STREQ(e->remote_success_receive, "rsucc");
    EXPECT_STREQ(e->remote_failure_send, "rfail");
    EXPECT_STREQ(e->remote_failure_receive, "rfail");
    EXPECT_EQ(e->text, 1);
    EXPECT_EQ(e->send, 1);
    EXPECT_EQ(e->overwrite, 0);
    EXPECT_EQ(e->compress, 1);
    EXPECT_EQ(e->use_profile, 0);
  }
  free_list_of_transfers(r.first);

  // 5.0: every command of its own, no VNX net command.
  r = load_transfer_list_file(fixture("v50.FT").c_str(), pre, post, sizeof pre);
  ASSERT_EQ(r.status, kFtReadOk);
  EXPECT_STREQ(pre, "pre 5");
  ASSERT_EQ(count_transfers(r.first), 2u);
  {
    LockedBlock<TransferEntry> e(r.first);
    EXPECT_STREQ(e->vnx_command, "");
    EXPECT_STREQ(e->host, "HOST5");
    EXPECT_STREQ(e->local_success_send, "ls send");
    EXPECT_STREQ(e->local_failure_send, "lf send");
    EXPECT_STREQ(e->local_success_receive, "ls recv");
    EXPECT_STREQ(e->local_failure_receive, "lf recv");
    EXPECT_STREQ(e->remote_success_send, "rs send");
    EXPECT_STREQ(e->remote_failure_send, "rf send");
    EXPECT_STREQ(e->remote_success_receive, "rs recv");
    EXPECT_STREQ(e->remote_failure_receive, "rf recv");
    EXPECT_EQ(e->overwrite, 1);
    LockedBlock<TransferEntry> second(e->next);
    EXPECT_STREQ(second->remote_file, "R5.TWO");
    EXPECT_STREQ(second->file_password, "fp");
    EXPECT_STREQ(second->profile, "PROF");
    EXPECT_EQ(second->text, 0);
    EXPECT_EQ(second->send, 0);
    EXPECT_EQ(second->use_profile, 1);
  }
  free_list_of_transfers(r.first);

  // Below 3.2: no pre- and post-processing and no local commands.
  std::strcpy(pre, "untouched");
  r = load_transfer_list_file(fixture("v31.FT").c_str(), pre, post, sizeof pre);
  ASSERT_EQ(r.status, kFtReadOk);
  EXPECT_STREQ(pre, "untouched");
  {
    LockedBlock<TransferEntry> e(r.first);
    // The number of entries is not checked for this file, so this stops the test before a null
    // entry is used.
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->host, "HOST31");
    EXPECT_STREQ(e->local_file, "C:\\D.C");
    EXPECT_STREQ(e->local_success_send, "");
    EXPECT_STREQ(e->remote_success_send, "remote ok");
    EXPECT_STREQ(e->remote_success_receive, "remote ok");
    EXPECT_STREQ(e->remote_failure_receive, "remote bad");
    EXPECT_EQ(e->overwrite, 1);
  }
  free_list_of_transfers(r.first);
}

TEST_F(FtFileTest, RefusedFilesGiveNoEntries) {
  std::string good;
  GlobalHandle list = sample_list(2);
  ASSERT_EQ(format_transfer_list(list, "p", "q", &good), kFtWriteOk);
  free_list_of_transfers(list);
  // The first marker follows 9 header bytes, "p" with its NUL and "q" with its NUL, which makes
  // offset 13.
  const std::size_t first_marker = 9 + 2 + 2;
  ASSERT_EQ(static_cast<unsigned char>(good[first_marker]), 0xFF);
  // The next 0xFF is taken as the second entry's marker. That holds only while no stored byte of
  // the first entry is 0xFF, so keep this in mind when changing sample_list.
  const std::size_t second_marker = good.find('\xff', first_marker + 1);
  struct Case {
    const char* name;
    std::string bytes;
    FtReadStatus status;
    const char* version;
  };
  // A file refused at its signature reports an empty version, while one refused later reports the
  // version already read. In the case with a wrong byte between entries the first entry has been
  // read by then, so the reader must free it itself; the fixture's count would reveal it
  // otherwise.
  const Case cases[] = {
      {"other signature", "FX \0" + good.substr(4), kFtBadFormat, ""},
      {"signature without its NUL", "FT  " + good.substr(4), kFtBadFormat, ""},
      {"shorter than a signature", "FT", kFtBadFormat, ""},
      {"empty file", "", kFtBadFormat, ""},
      {"version 7.0", std::string("FT \0" "7.0\0\0", 9) + good.substr(9), kFtUnsupportedVersion, "7.0"},
      {"version 6.02", std::string("FT \0" "6.02\0", 9) + good.substr(9), kFtUnsupportedVersion, "6.02"},
      {"wrong byte before the first entry", good.substr(0, first_marker) + "\x01" + good.substr(first_marker + 1),
       kFtBadFormat, "6.01"},
      {"wrong byte between entries",
       good.substr(0, second_marker) + "\x7f" + good.substr(second_marker + 1), kFtBadFormat, "6.01"},
      {"header cut short", good.substr(0, 10), kFtBadFormat, "6.01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySource source(c.bytes);
    char pre[129] = "", post[129] = "";
    const FtReadResult r = read_transfer_list(source, pre, post, sizeof pre);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.first, nullptr);
    EXPECT_STREQ(r.version, c.version);
  }
  const std::string path = dir_.path("NOT THERE.FT");
  EXPECT_EQ(load_transfer_list_file(path.c_str(), nullptr, nullptr, 0).status, kFtCannotOpen);
  EXPECT_EQ(load_transfer_list_file(nullptr, nullptr, nullptr, 0).status, kFtCannotOpen);
}

// The version field always takes 5 bytes, so "5.0XY" is reported as "5.0X" and "pre" starts at
// offset 9 as usual. The last of the 10 bytes after it is the end byte, so there are no entries to
// free.
TEST_F(FtFileTest, AVersionWithoutItsNulEndsInsideItsField) {
  // Five version characters: the fifth is taken as the field's NUL, the strings follow.
  const std::string bytes = std::string("FT \0" "5.0XY", 9) + std::string("pre\0post\0\0", 10);
  MemorySource source(bytes);
  char pre[129] = "", post[129] = "";
  const FtReadResult r = read_transfer_list(source, pre, post, sizeof pre);
  EXPECT_EQ(r.status, kFtReadOk);
  EXPECT_STREQ(r.version, "5.0X");
  EXPECT_STREQ(pre, "pre");
  EXPECT_STREQ(post, "post");
}

// The hand-made 5.0 entry holds host "H", empty user and account, the logon password, empty remote
// file and file password, and local file "L". Nine NULs follow for eight empty commands and the
// profile, then five flags of two bytes each, low byte first, and the end byte.
TEST_F(FtFileTest, ASecretOfAForeignFileEndsAtAControlCharacterAndCanBeSavedAgain) {
  // Logon password stored as "oh", 0x01, "o": "pw", a control character, "p".
  const std::string bytes = std::string("FT \0" "5.0\0\0" "\0\0" "\xff" "H\0\0\0" "oh\x01o\0" "\0\0L\0", 25) +
                            std::string(9, '\0') + std::string("\1\0\1\0\1\0\1\0\0\0\0", 11);
  MemorySource source(bytes);
  const FtReadResult r = read_transfer_list(source, nullptr, nullptr, 0);
  ASSERT_EQ(r.status, kFtReadOk);
  ASSERT_EQ(count_transfers(r.first), 1u);
  EXPECT_STREQ(LockedBlock<TransferEntry>(r.first)->logon_password, "pw");
  // Only the kept text ends at the control character. The reader must still use up the stored
  // secret to its NUL, or the fields behind it would shift and this would not be "L".
  EXPECT_STREQ(LockedBlock<TransferEntry>(r.first)->local_file, "L");
  const std::string path = dir_.path("AGAIN.FT");
  EXPECT_EQ(store_transfer_list_file(path.c_str(), r.first, "", ""), kFtWriteOk);
  free_list_of_transfers(r.first);
}

TEST_F(FtFileTest, AnEntryCutOffByTheEndOfTheFileIsDropped) {
  std::string bytes;
  GlobalHandle list = sample_list(3);
  ASSERT_EQ(format_transfer_list(list, "p", "q", &bytes), kFtWriteOk);
  // Where each entry's last byte lies: just before the next marker or the end byte.
  std::vector<std::size_t> ends;
  for (std::size_t at = 13; at < bytes.size() - 1;) {
    const std::size_t next = bytes.find('\xff', at + 1);
    // Each value is a length rather than a position: entry i is complete once the file has at
    // least ends[i] bytes. An entry whose next marker lies at offset 300 fills bytes up to 299 and
    // so needs 300.
    ends.push_back(next == std::string::npos ? bytes.size() - 1 : next);
    at = next == std::string::npos ? bytes.size() : next;
  }
  ASSERT_EQ(ends.size(), 3u);
  // The shortest file tried has the header and both strings but neither a marker nor the end byte.
  // It still counts as read, with no entries. Every longer cut must give exactly the complete
  // entries and free the one that was broken off.
  for (std::size_t length = 13; length <= bytes.size(); ++length) {
    SCOPED_TRACE(length);
    MemorySource source(bytes.substr(0, length));
    const FtReadResult r = read_transfer_list(source, nullptr, nullptr, 0);
    ASSERT_EQ(r.status, kFtReadOk);
    std::size_t whole = 0;
    while (whole < ends.size() && ends[whole] <= length) ++whole;
    ASSERT_EQ(count_transfers(r.first), whole);
    for (std::size_t i = 0; i < whole; ++i) {
      LockedBlock<TransferEntry> got(transfer_at(r.first, i));
      LockedBlock<TransferEntry> want(transfer_at(list, i));
      EXPECT_EQ(std::memcmp(got.get(), want.get(), offsetof(TransferEntry, selected)), 0);
    }
    free_list_of_transfers(r.first);
  }
  free_list_of_transfers(list);
}

TEST_F(FtFileTest, ASaveThatFailsAtAnyStepLeavesTheOldFile) {
  // Long commands make the file several write calls long.
  GlobalHandle list = sample_list(40);
  for (GlobalHandle e = list; e; e = LockedBlock<TransferEntry>(e)->next) {
    LockedBlock<TransferEntry> t(e);
    // The last byte of the field is left alone, as it is the NUL that ends the text.
    std::memset(t->remote_success_send, 'c', kFtRemoteCommandSize - 1);
  }
  const std::string path = dir_.path("OLD LIST.FT");
  const std::string old = std::string("FT \0" "6.01\0" "old\0\0\0", 15);
  dir_.write(path, old);
  dos_file_clear_failures();
  // An undisturbed save comes first to learn how many write calls this list needs, so that each
  // one can be made to fail below. At least three are wanted, to have a first, a middle and a last
  // one.
  ASSERT_EQ(store_transfer_list_file(path.c_str(), list, "", ""), kFtWriteOk);
  const std::uint32_t writes = dos_file_call_count(DOS_OP_WRITE);
  ASSERT_GE(writes, 3u);
  dos_file_clear_failures();

  // These are static so that the rename lambda can use them without capturing anything.
  static int renames = 0;
  static int fail_rename = 0;
  // A step fails either a file operation or a rename. DOS_OP_COUNT means that no file operation is
  // to fail, and rename 0 that no rename is, because the count is already 1 at the first call.
  struct Step {
    std::string name;
    DosFileOp op;
    std::uint32_t nth;
    int rename;
    FtWriteStatus status;
  };
  std::vector<Step> steps = {{"create", DOS_OP_OPEN, 1, 0, kFtWriteCannotCreate},
                             {"close", DOS_OP_CLOSE, 1, 0, kFtWriteIncomplete},
                             {"moving the old file aside", DOS_OP_COUNT, 0, 1, kFtWriteCannotReplace},
                             {"renaming the new file", DOS_OP_COUNT, 0, 2, kFtWriteCannotReplace}};
  for (std::uint32_t n = 1; n <= writes; ++n)
    steps.push_back({"write " + std::to_string(n), DOS_OP_WRITE, n, 0, kFtWriteIncomplete});
  set_ft_replace_step([](const char* from, const char* to) {
    // Only the call with the chosen number is refused. Later ones go through to rename_file, so a
    // save whose second rename failed can still bring the old file back.
    return ++renames == fail_rename ? -1 : rename_file(from, to);
  });
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Each round starts from a fresh old file, so damage done in one step cannot hide or cause a
    // failure in the next. The file is written before the failure is armed, which keeps the fault
    // away from the set-up.
    dir_.write(path, old);
    dos_file_clear_failures();
    renames = 0;
    fail_rename = s.rename;
    if (s.op != DOS_OP_COUNT) dos_file_fail_at(s.op, s.nth, DOS_ERROR_DISK_FULL);
    EXPECT_EQ(store_transfer_list_file(path.c_str(), list, "pre", "post"), s.status);
    dos_file_clear_failures();
    EXPECT_EQ(TempSettingsDir::read(path), old);
    // Neither a half-written new file nor the old one under another name may stay behind.
    EXPECT_EQ(listing(dir_.dir()), std::set<std::string>{"OLD LIST.FT"});
  }
  // A folder that is not there: nothing is made.
  EXPECT_EQ(store_transfer_list_file(dir_.path("no such folder/X.FT").c_str(), list, "", ""),
            kFtWriteCannotCreate);
  EXPECT_EQ(store_transfer_list_file(nullptr, list, "", ""), kFtWriteCannotCreate);
  free_list_of_transfers(list);
}

TEST_F(FtFileTest, AReadOnlyListIsNotReplaced) {
  const std::string path = dir_.path("LOCKED.FT");
  dir_.write(path, "kept");
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Taking the permission away does not bind every user; an administrator on a POSIX system may
  // write all the same. The test proves nothing then, so it restores the permission and skips.
  if (file_access(path.c_str(), 2) == 0) {
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "this user may write read-only files";
  }
  GlobalHandle list = sample_list(1);
  // On POSIX systems a rename needs write permission for the folder, not for the file it replaces.
  // The save must therefore refuse a read-only list itself, before it makes any new file.
  EXPECT_EQ(store_transfer_list_file(path.c_str(), list, "", ""), kFtWriteCannotCreate);
  free_list_of_transfers(list);
  EXPECT_EQ(TempSettingsDir::read(path), "kept");
  EXPECT_EQ(listing(dir_.dir()), std::set<std::string>{"LOCKED.FT"});
  // The permission is given back so that clearing the temporary folder does not meet a read-only
  // file.
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

// Secrets are stored as texts ended by a NUL, so a character scrambled to NUL would cut the secret
// short when it is read. Because the routine undoes itself, saving and loading can use the same
// one. The casts to unsigned char are needed where char is signed, as 0x80 and above would compare
// as negative numbers.
TEST(FtScrambling, NoScrambledByteIsNulAndTheRoutineIsItsOwnInverse) {
  for (int c = 0x20; c <= 0xFF; ++c) {
    char text[2] = {static_cast<char>(c), '\0'};
    scramble_text(text);
    EXPECT_NE(text[0], '\0') << c;
    EXPECT_NE(static_cast<unsigned char>(text[0]), c) << c;
    scramble_text(text);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), c);
  }
}

}  // namespace
}  // namespace zent
