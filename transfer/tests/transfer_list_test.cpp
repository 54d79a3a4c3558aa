// Transfer lists: what the two creators take from the options, freeing and copying chains (also long ones and when memory runs out), list lines and the contexts by owner window.
#include "transfer/transfer_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zent {
namespace {

// Each test gets its own options block with a different text in each string field, so a creator
// that mixes up two fields shows as a wrong string. The number of live entries is noted before the
// test and compared after it, so a test must free or remove whatever entries it creates.
class TransferListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count is a baseline and not an assumed zero, so entries left by an earlier test are not
    // charged to this one.
    alive_ = transfer_entries_alive();
    options_ = init_transfer_options();
    LockedBlock<TransferOptions> o(options_);
    ASSERT_TRUE(o);
    std::strcpy(o->partner, "HOSTA");
    std::strcpy(o->vnx_command, "vnx -net 4");
    std::strcpy(o->user_id, "MEIER");
    std::strcpy(o->account, "4711");
    std::strcpy(o->logon_password, "lpw");
    std::strcpy(o->file_password, "fpw");
    std::strcpy(o->profile, "PROF1");
    std::strcpy(o->remote_success_send, "rss");
    std::strcpy(o->remote_failure_send, "rfs");
    std::strcpy(o->local_success_send, "lss");
    std::strcpy(o->local_failure_send, "lfs");
    std::strcpy(o->remote_success_receive, "rsr");
    std::strcpy(o->remote_failure_receive, "rfr");
    std::strcpy(o->local_success_receive, "lsr");
    std::strcpy(o->local_failure_receive, "lfr");
    std::strcpy(o->pre_processing, "options pre");
    std::strcpy(o->post_processing, "options post");
    // A new options block has text, send and overwrite at 1. The zeros here therefore show whether
    // an entry follows the options or gets its value from the creator.
    o->text = 0;
    o->send = 0;  // receive
    o->overwrite = 0;
    o->compress = 1;
    o->use_profile = 1;
  }
  void TearDown() override {
    // Some tests end right after arming an allocation failure. Clearing comes first so that it
    // cannot reach the clean-up below or the SetUp of the next test.
    global_memory_clear_failures();
    global_free(options_);
    EXPECT_EQ(transfer_entries_alive(), alive_) << "entries left behind";
  }

  // Returns a copy, so the caller can compare fields without holding a lock. If the lock fails,
  // the test is marked as failed and goes on with an empty entry instead of reading through null.
  // The next field of the copy is still the handle of the real successor.
  static TransferEntry entry(GlobalHandle handle) {
    LockedBlock<TransferEntry> e(handle);
    EXPECT_TRUE(e);
    return e ? *e.get() : TransferEntry{};
  }

  // Checks the fields that both creators take from the options alike. The text and send flags, the
  // logon password and the profile are left out because the two creators treat them differently;
  // the tests check those themselves.
  static void expect_commands(const TransferEntry& e) {
    EXPECT_STREQ(e.host, "HOSTA");
    EXPECT_STREQ(e.vnx_command, "vnx -net 4");
    EXPECT_STREQ(e.user_id, "MEIER");
    EXPECT_STREQ(e.account, "4711");
    EXPECT_STREQ(e.file_password, "fpw");
    EXPECT_STREQ(e.remote_success_send, "rss");
    EXPECT_STREQ(e.remote_failure_send, "rfs");
    EXPECT_STREQ(e.local_success_send, "lss");
    EXPECT_STREQ(e.local_failure_send, "lfs");
    EXPECT_STREQ(e.remote_success_receive, "rsr");
    EXPECT_STREQ(e.remote_failure_receive, "rfr");
    EXPECT_STREQ(e.local_success_receive, "lsr");
    EXPECT_STREQ(e.local_failure_receive, "lfr");
    EXPECT_EQ(e.overwrite, 0);
    EXPECT_EQ(e.compress, 1);
    EXPECT_EQ(e.use_profile, 1);
  }

  GlobalHandle options_ = nullptr;
  std::size_t alive_ = 0;
};

// The nodes link to each other by address inside the vector's own buffer. Returning or moving the
// vector keeps that buffer, but a copy would still point into the old one, and the vector must
// outlive each use of the chain. With no files there is no first node whose address could be
// taken.
std::vector<TransferFileNode> nodes(const std::vector<std::pair<std::uint16_t, const char*>>& files) {
  std::vector<TransferFileNode> chain(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    chain[i].include = files[i].first;
    std::strcpy(chain[i].name, files[i].second);
    chain[i].next = i + 1 < files.size() ? &chain[i + 1] : nullptr;
  }
  return chain;
}

TEST_F(TransferListTest, AListEntryIsATextSendOfTheJobFile) {
  // Nodes two, four and five are included, so entry index and node index differ. SUB.DIR\NOEXT has
  // its only dot in the directory part and A.B.CPP has two dots in the name, the cases where a
  // simple search for a dot would cut at the wrong place.
  std::vector<TransferFileNode> chain =
      nodes({{0, "SKIP.C"}, {1, "MAIN.C"}, {0, "ALSO.C"}, {1, "SUB.DIR\\NOEXT"}, {1, "A.B.CPP"}});
  GlobalHandle list = create_list_of_transfers(options_, &chain[0], "C:\\WORK\\");
  ASSERT_EQ(count_transfers(list), 3u);
  struct Want {
    const char* local;
    const char* remote;
  };
  // The extension after the last dot of the file name becomes .JOB: A.B.CPP gives A.B.JOB. NOEXT
  // has none, so .JOB is appended and the dot in SUB.DIR stays. The remote name is the same name
  // without any directory.
  const Want want[] = {{"C:\\WORK\\MAIN.JOB", "MAIN.JOB"},
                       {"C:\\WORK\\SUB.DIR\\NOEXT.JOB", "NOEXT.JOB"},
                       {"C:\\WORK\\A.B.JOB", "A.B.JOB"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TransferEntry e = entry(transfer_at(list, i));
    EXPECT_STREQ(e.local_file, want[i].local);
    EXPECT_STREQ(e.remote_file, want[i].remote);
    EXPECT_EQ(e.text, 1);
    EXPECT_EQ(e.send, 1);  // whatever the options say
    // The list creator copies the logon password and the profile, while create_new_transfer leaves
    // both empty.
    EXPECT_STREQ(e.logon_password, "lpw");
    EXPECT_STREQ(e.profile, "PROF1");
    expect_commands(e);
  }
  EXPECT_EQ(free_list_of_transfers(list), nullptr);

  // With a remote name in the options, every entry takes it.
  std::strcpy(LockedBlock<TransferOptions>(options_)->remote_file, "HLQ.&NAME");
  // Starting at the second node makes MAIN.C the first entry, and the empty directory puts nothing
  // in front of its name.
  list = create_list_of_transfers(options_, &chain[1], "");
  EXPECT_STREQ(entry(list).remote_file, "HLQ.&NAME");
  EXPECT_STREQ(entry(list).local_file, "MAIN.JOB");
  free_list_of_transfers(list);
}

TEST_F(TransferListTest, NoIncludedNodeOrNoMemoryGivesNoList) {
  std::vector<TransferFileNode> none = nodes({{0, "A.C"}, {0, "B.C"}});
  // Nothing included and no chain at all give the same null handle, which is also what removing
  // the last entry of a list returns.
  EXPECT_EQ(create_list_of_transfers(options_, &none[0], "C:\\"), nullptr);
  EXPECT_EQ(create_list_of_transfers(options_, nullptr, "C:\\"), nullptr);

  std::vector<TransferFileNode> three = nodes({{1, "A.C"}, {1, "B.C"}, {1, "C.C"}});
  global_memory_fail_at(GLOBAL_OP_ALLOC, 1);
  EXPECT_EQ(create_list_of_transfers(options_, &three[0], "C:\\"), nullptr);
  // Memory that runs out at the third entry cuts the chain there.
  global_memory_fail_at(GLOBAL_OP_ALLOC, 3);
  // The failure is counted from the moment it is armed. Allocations one and two succeed and the
  // third fails, so the count of 2 also shows that an entry costs one allocation. The creator
  // keeps what it has built, whereas copy_transfer_list gives up the whole copy.
  GlobalHandle cut = create_list_of_transfers(options_, &three[0], "C:\\");
  global_memory_clear_failures();
  EXPECT_EQ(count_transfers(cut), 2u);
  free_list_of_transfers(cut);

  // Options that cannot be locked give one empty entry and no more.
  global_memory_fail_at(GLOBAL_OP_LOCK, 1);
  GlobalHandle empty = create_list_of_transfers(options_, &three[0], "C:\\");
  // Cleared before the checks, because entry() locks a block too.
  global_memory_clear_failures();
  ASSERT_EQ(count_transfers(empty), 1u);
  EXPECT_STREQ(entry(empty).local_file, "");
  free_list_of_transfers(empty);
}

TEST_F(TransferListTest, ANewTransferFollowsTheOptionsAndLeavesThePasswordsToThem) {
  // This creator takes text and send from the options, both 0 here, and uses the two names as they
  // are given, without a .JOB extension or a directory put in front.
  GlobalHandle one = create_new_transfer(options_, "C:\\SRC\\A.CPP", "A.CPP");
  const TransferEntry e = entry(one);
  EXPECT_EQ(e.send, 0);
  EXPECT_EQ(e.text, 0);
  // The options hold lpw and PROF1, yet neither reaches the entry. The use_profile flag is still
  // copied, as expect_commands checks.
  EXPECT_STREQ(e.logon_password, "");
  EXPECT_STREQ(e.profile, "");
  EXPECT_STREQ(e.local_file, "C:\\SRC\\A.CPP");
  EXPECT_STREQ(e.remote_file, "A.CPP");
  EXPECT_EQ(e.next, nullptr);
  expect_commands(e);
  free_list_of_transfers(one);

  // The same options through the list creator give a send.
  std::vector<TransferFileNode> chain = nodes({{1, "A.CPP"}});
  GlobalHandle listed = create_list_of_transfers(options_, &chain[0], "C:\\SRC\\");
  EXPECT_EQ(entry(listed).send, 1);
  free_list_of_transfers(listed);

  // Long texts are cut to their fields; no options give an empty transfer of the file.
  const std::string long_path = "C:\\" + std::string(400, 'p');
  // The temporary string lives until the end of the full expression, so its c_str() stays valid
  // for the whole call.
  GlobalHandle bare = create_new_transfer(nullptr, long_path.c_str(), std::string(80, 'r').c_str());
  // The path has 3 + 400 = 403 characters and 259 are kept; of the 80 characters of the remote
  // name 54 are kept. Both results are still terminated.
  EXPECT_EQ(std::strlen(entry(bare).local_file), 259u);
  EXPECT_EQ(std::string(entry(bare).remote_file), std::string(54, 'r'));
  EXPECT_STREQ(entry(bare).host, "");
  free_list_of_transfers(bare);
  GlobalHandle nothing = create_new_transfer(options_, nullptr, nullptr);
  EXPECT_STREQ(entry(nothing).local_file, "");
  free_list_of_transfers(nothing);

  global_memory_fail_at(GLOBAL_OP_ALLOC, 1);
  EXPECT_EQ(create_new_transfer(options_, "A", "B"), nullptr);
}

TEST_F(TransferListTest, CopiesOfLongChainsAreDeep) {
  // A copy or free that called itself once per entry would go 30000 calls deep on this chain,
  // which could exhaust the stack.
  const std::size_t n = 30000;
  std::vector<TransferFileNode> chain(n);
  for (std::size_t i = 0; i < n; ++i) {
    chain[i].include = 1;
    // The names run from F000000.C to F029999.C, so each position has its own name and a copy in
    // the wrong order is noticed.
    std::snprintf(chain[i].name, sizeof chain[i].name, "F%06zu.C", i);
    chain[i].next = i + 1 < n ? &chain[i + 1] : nullptr;
  }
  GlobalHandle list = create_list_of_transfers(options_, &chain[0], "D:\\");
  ASSERT_EQ(count_transfers(list), n);
  {
    LockedBlock<TransferEntry> first(list);
    // Only the first entry is marked. Index 0 is among the three compared below, so the check on
    // selected would catch a copied mark.
    first->selected = 1;
  }
  GlobalHandle copy = copy_transfer_list(list);
  ASSERT_EQ(count_transfers(copy), n);
  EXPECT_NE(copy, list);
  for (std::size_t i : {std::size_t{0}, n / 2, n - 1}) {
    const TransferEntry a = entry(transfer_at(list, i));
    const TransferEntry b = entry(transfer_at(copy, i));
    EXPECT_STREQ(a.local_file, b.local_file);
    EXPECT_STREQ(a.logon_password, b.logon_password);
    EXPECT_EQ(b.selected, 0);  // the selection is not copied
  }
  EXPECT_EQ(last_transfer(copy), transfer_at(copy, n - 1));
  // Both chains are freed in full. If the copy shared entries with the original, the second call
  // would meet blocks that are already gone.
  EXPECT_EQ(free_list_of_transfers(copy), nullptr);
  EXPECT_EQ(free_list_of_transfers(list), nullptr);
}

TEST_F(TransferListTest, ACopyThatRunsOutOfMemoryLeavesNothing) {
  std::vector<TransferFileNode> chain = nodes({{1, "A.C"}, {1, "B.C"}, {1, "C.C"}});
  GlobalHandle list = create_list_of_transfers(options_, &chain[0], "C:\\");
  // Three entries need three allocations, so the loop fails each in turn. At nth = 3 two entries
  // are already copied, and the copy has to free them itself; TearDown would count them otherwise.
  for (unsigned nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE(nth);
    global_memory_fail_at(GLOBAL_OP_ALLOC, nth);
    EXPECT_EQ(copy_transfer_list(list), nullptr);
    global_memory_clear_failures();
  }
  EXPECT_EQ(count_transfers(list), 3u);
  free_list_of_transfers(list);
}

TEST_F(TransferListTest, EntryCopyKeepsSelectionAndOptionallyTheLink) {
  TransferEntry source{};
  std::strcpy(source.local_file, "C:\\A.C");
  std::strcpy(source.profile, "P");
  source.text = 1;
  source.use_profile = 1;
  source.selected = 1;
  // The links in this test are plain addresses and not handles of entries. They are compared as
  // values, so the entry copy must not follow them.
  source.next = &source;
  TransferEntry target{};
  int marker = 0;
  target.next = &marker;
  target.selected = 0;
  // With true the target keeps its own link; with false, further down, it takes the link of the
  // source. The selection mark stays that of the target although the source has 1.
  copy_transfer_entry(&target, &source, true);
  EXPECT_STREQ(target.local_file, "C:\\A.C");
  EXPECT_STREQ(target.profile, "P");
  EXPECT_EQ(target.use_profile, 1);
  EXPECT_EQ(target.selected, 0);
  EXPECT_EQ(target.next, &marker);
  copy_transfer_entry(&target, &source, false);
  EXPECT_EQ(target.next, &source);
}

TEST_F(TransferListTest, AppendRemoveAndLines) {
  GlobalHandle a = create_new_transfer(nullptr, "C:\\DIR\\A.CPP", nullptr);
  GlobalHandle b = create_new_transfer(nullptr, "B.WDX", nullptr);
  GlobalHandle c = create_new_transfer(nullptr, "D:X.TXT", nullptr);
  // Appending to a null list makes the entry itself the head. The chain links the given blocks and
  // does not copy them, so a, b and c remain usable handles afterwards.
  GlobalHandle list = append_transfers(append_transfers(nullptr, a), b);
  list = append_transfers(list, c);
  ASSERT_EQ(count_transfers(list), 3u);
  LockedBlock<TransferEntry>(b)->send = 1;
  EXPECT_EQ(transfer_list_line(entry(a), "Send ", "Receive "), "Receive A.CPP");
  EXPECT_EQ(transfer_list_line(entry(b), "Send ", "Receive "), "Send B.WDX");
  // The drive colon ends the path part just as a backslash does, so D:X.TXT is listed as X.TXT.
  // The word in front comes from the caller, which allows any language.
  EXPECT_EQ(transfer_list_line(entry(c), "Senden ", "Empfangen "), "Empfangen X.TXT");
  // Removing also frees the entry: nothing frees a, b or c later, and TearDown would report them.
  // Removing the head returns its successor, and removing the last entry returns null, so the
  // result must replace the old list handle.
  list = remove_transfer(list, b);
  EXPECT_EQ(transfer_at(list, 1), c);
  list = remove_transfer(list, a);
  EXPECT_EQ(list, c);
  list = remove_transfer(list, c);
  EXPECT_EQ(list, nullptr);
}

TEST_F(TransferListTest, ContextsAreKeptPerOwnerWindow) {
  // The addresses of these variables serve as owner windows. They only need to differ from one
  // another, as no window function is called on them here.
  int window1 = 0, window2 = 0, window3 = 0;
  // Static, so that the lambda needs no capture and can be passed as a plain function pointer. It
  // keeps its value between repeated runs, hence the reset below.
  static int set_calls;
  set_calls = 0;
  auto set = [](std::uint32_t, std::uint16_t) { ++set_calls; };
  auto restore = [](std::uint16_t) {};
  GlobalHandle head = nullptr;
  head = open_transfer_context(head, &window1, nullptr, options_, "Title 1", "C:\\A.FT", "C:\\WORK",
                               set, restore, 1, nullptr, "");
  ASSERT_NE(head, nullptr);
  GlobalHandle first = head;
  int list_marker = 0;
  head = open_transfer_context(head, &window2, &list_marker, options_, nullptr, nullptr, nullptr,
                               nullptr, nullptr, 0, "own pre", "own post");
  head = open_transfer_context(head, &window3, nullptr, nullptr, "T3", nullptr, nullptr, nullptr,
                               nullptr, 0, nullptr, nullptr);
  // Further contexts join behind the head, so the handle of the chain does not change when owners
  // are added.
  EXPECT_EQ(head, first);
  {
    LockedBlock<TransferDialogContext> c1(find_transfer_context(head, &window1));
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->owner, &window1);
    EXPECT_STREQ(c1->title, "Title 1");
    EXPECT_STREQ(c1->list_file, "C:\\A.FT");
    EXPECT_STREQ(c1->working_directory, "C:\\WORK");
    // The first owner passed null for the text before and an empty string for the text after; both
    // fall back to the options. The second owner's own texts win over them.
    EXPECT_STREQ(c1->pre_processing, "options pre");
    EXPECT_STREQ(c1->post_processing, "options post");
    EXPECT_EQ(c1->hide_default_list_button, 1);
    // The context holds the same handle and not a copy. TearDown frees the options after the
    // contexts are closed, so they remain the caller's.
    EXPECT_EQ(c1->options, options_);
    ASSERT_NE(c1->set_help_context, nullptr);
    // The context is a TransferContext for the library's message boxes.
    const TransferContext* help = c1.get();
    help->set_help_context(1, 2);
    EXPECT_EQ(set_calls, 1);
    LockedBlock<TransferDialogContext> c2(find_transfer_context(head, &window2));
    ASSERT_TRUE(c2);
    EXPECT_EQ(c2->default_list, &list_marker);
    EXPECT_STREQ(c2->pre_processing, "own pre");
    EXPECT_STREQ(c2->post_processing, "own post");
    EXPECT_STREQ(c2->list_file, "");
    // A missing callback stays null in the context, so code that uses it must test it before the
    // call.
    EXPECT_EQ(c2->set_help_context, nullptr);
  }
  // Opening again for an owner updates its context in place.
  const GlobalHandle second = find_transfer_context(head, &window2);
  head = open_transfer_context(head, &window2, nullptr, options_, "again", nullptr, nullptr, nullptr,
                               nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(find_transfer_context(head, &window2), second);
  EXPECT_STREQ(LockedBlock<TransferDialogContext>(second)->title, "again");

  // Closing the middle, the head and the last one.
  head = close_transfer_context(head, &window2);
  EXPECT_EQ(find_transfer_context(head, &window2), nullptr);
  EXPECT_NE(find_transfer_context(head, &window3), nullptr);
  // This closes the context the chain handle refers to. The caller must go on with the returned
  // head, here the context of window3.
  head = close_transfer_context(head, &window1);
  EXPECT_EQ(head, find_transfer_context(head, &window3));
  head = close_transfer_context(head, &window2);  // not there: nothing changes
  EXPECT_NE(head, nullptr);
  head = close_transfer_context(head, &window3);
  EXPECT_EQ(head, nullptr);

  // No memory for a context: the chain stays as it was.
  global_memory_fail_at(GLOBAL_OP_ALLOC, 1);
  // The chain given here is empty, so an unchanged chain means a null result.
  EXPECT_EQ(open_transfer_context(nullptr, &window1, nullptr, options_, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, 0, nullptr, nullptr),
            nullptr);
}

}  // namespace
}  // namespace zent
