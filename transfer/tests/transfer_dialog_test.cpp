// Rules of the transfer dialogs: buttons by selection, list lines, the working list's edits, the add/modify record with wildcards, follow-up commands, the settings record with its Cancel, and the start seam.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "transfer/ft_entries.h"
#include "transfer/settings_dialog.h"
#include "transfer/transfer_dialog.h"

namespace zent {
namespace {

// An options block as the program holds it, freed with its test.
struct Options {
  // The handle is declared before the pointer because members are initialised in this order and
  // the lock needs the handle.
  GlobalHandle handle = init_transfer_options();
  TransferOptions* p = static_cast<TransferOptions*>(global_lock(handle));
  // The block is unlocked before it is freed, the reverse of how it was had.
  ~Options() {
    global_unlock(handle);
    global_free(handle);
  }
  TransferOptions* get() const { return p; }
  TransferOptions* operator->() const { return p; }
  TransferOptions& operator*() const { return *p; }
};

// Makes one entry in front of `next`. Nested calls therefore build a chain from its end, and
// freeing the returned head frees what hangs behind it.
GlobalHandle entry(const char* local, std::uint16_t send, GlobalHandle next = nullptr) {
  GlobalHandle h = new_transfer_entry();
  LockedBlock<TransferEntry> e(h);
  if (!e) return h;
  std::strcpy(e->local_file, local);
  e->send = send;
  e->next = next;
  return h;
}

// A chain of three sends, owned by the test.
struct Chain {
  // A test that removes entries must store the returned head here, since the destructor frees
  // whatever chain this names.
  GlobalHandle head;
  Chain() { head = entry("C:\\SRC\\A.CPP", 1, entry("C:\\SRC\\B.CPP", 0, entry("C:\\C.H", 1))); }
  ~Chain() { free_list_of_transfers(head); }
  // The lines show a direction prefix and the bare file name: a send of C:\SRC\A.CPP reads "Send
  // A.CPP".
  std::vector<std::string> lines() const { return transfer_list_lines(head, "Send ", "Receive "); }
};

TEST(TransferListDialog, ButtonsFollowTheSelection) {
  // Two lines with two selected allow Remove but not Modify, which needs exactly one. Without a
  // transfer system, the row with `false`, the list cannot be started although it has lines. The
  // default button is 3 with nothing selected and 10 otherwise.
  struct Case {
    std::size_t lines, selected;
    bool system;
    bool start_list, remove, modify;
    int default_button;
  } cases[] = {
      {0, 0, true, false, false, false, 3},  {2, 0, true, true, false, false, 3},
      {2, 1, true, true, true, true, 10},    {2, 2, true, true, true, false, 10},
      {2, 2, false, false, true, false, 10}, {3, 3, true, true, true, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines, " << c.selected << " selected");
    const ListButtons b = list_buttons(c.lines, c.selected, c.system);
    EXPECT_EQ(b.start_list, c.start_list);
    // The table has no columns of its own for these: saving goes with starting the list, and
    // starting the selection and changing direction go with Remove.
    EXPECT_EQ(b.save_list, c.start_list);
    EXPECT_EQ(b.remove, c.remove);
    EXPECT_EQ(b.start_selected, c.remove);
    EXPECT_EQ(b.change_direction, c.remove);
    EXPECT_EQ(b.modify, c.modify);
    EXPECT_EQ(b.default_button, c.default_button);
  }
}

TEST(TransferListDialog, LinesDeleteAndChangeDirection) {
  Chain chain;
  EXPECT_EQ(chain.lines(), (std::vector<std::string>{"Send A.CPP", "Receive B.CPP", "Send C.H"}));
  // Positions count from 0, so the first two entries turn and C.H keeps its direction.
  change_direction_at(chain.head, {0, 1});
  EXPECT_EQ(chain.lines(), (std::vector<std::string>{"Receive A.CPP", "Send B.CPP", "Send C.H"}));
  // Position 2 is named twice and still removes one entry: of A, B and C only B is left. The old
  // head is among the removed, so the returned head must replace it.
  chain.head = remove_transfers_at(chain.head, {0, 2, 2});
  EXPECT_EQ(chain.lines(), (std::vector<std::string>{"Send B.CPP"}));
  // A position past the end is ignored, and the one remaining entry stays.
  chain.head = remove_transfers_at(chain.head, {5});
  EXPECT_EQ(count_transfers(chain.head), 1u);
  // Removing the last entry gives a null head, which is how an empty list is written.
  chain.head = remove_transfers_at(chain.head, {0});
  EXPECT_EQ(chain.head, nullptr);
}

TEST(TransferListDialog, SelectedFlagsAndTheDefaultLogonField) {
  Chain chain;
  // Fewer flags than entries are allowed: the third entry has no flag and counts as not selected.
  mark_selected(chain.head, {false, true});
  std::vector<int> flags;
  for (std::size_t i = 0; i < 3; ++i) {
    LockedBlock<TransferEntry> e(transfer_at(chain.head, i));
    flags.push_back(e->selected);
  }
  EXPECT_EQ(flags, (std::vector<int>{0, 1, 0}));

  Options o;
  std::strcpy(o->logon_password, "pw");
  std::strcpy(o->profile, "PROF");
  // The flag use_profile decides which field the dialog asks for: label 700 with the password
  // while it is 0, label 600 with the profile once it is 1.
  EXPECT_EQ(default_logon_field(*o).label_id, 700u);
  EXPECT_EQ(default_logon_field(*o).limit, 19);
  EXPECT_EQ(default_logon_text(*o), "pw");
  // The limit of 19 counts characters without the terminator, so the text is cut right after
  // "a-password-longer-t". The profile is not touched, since one call writes one of the two
  // fields.
  take_default_logon(o.get(), "a-password-longer-than-nineteen");
  EXPECT_STREQ(o->logon_password, "a-password-longer-t");
  EXPECT_STREQ(o->profile, "PROF");
  o->use_profile = 1;
  EXPECT_EQ(default_logon_field(*o).label_id, 600u);
  EXPECT_EQ(default_logon_field(*o).limit, 67);
  take_default_logon(o.get(), "OTHER");
  EXPECT_STREQ(o->profile, "OTHER");
  EXPECT_STREQ(o->logon_password, "a-password-longer-t");
}

TEST(TransferListDialog, WorkingListAppendsBehindItsKeptTail) {
  GlobalHandle head = nullptr;
  // The list gets the address of the head and not its value, because the first append has to fill
  // in a head that is still null.
  WorkingList list(&head);
  EXPECT_EQ(list.append(entry("A.C", 1)), 1u);
  // A chain may be appended as a whole. The result counts its two entries and the tail moves to
  // C.C, otherwise D.C would cut C.C off.
  EXPECT_EQ(list.append(entry("B.C", 1, entry("C.C", 1))), 2u);
  // Appending null adds nothing and must leave the tail usable, which the next append shows.
  EXPECT_EQ(list.append(nullptr), 0u);
  EXPECT_EQ(list.append(entry("D.C", 0)), 1u);
  EXPECT_EQ(transfer_list_lines(head, "S ", "R "),
            (std::vector<std::string>{"S A.C", "S B.C", "S C.C", "R D.C"}));
  // The entries are freed through the head, which by now reaches all four of them.
  free_list_of_transfers(head);
}

TEST(TransferEditDialog, OpensWithTheEntryOrTheOptionsDefaults) {
  Options o;
  std::strcpy(o->transfer_system, "LAN (EXCELAN)");
  std::strcpy(o->partner, "HOST1");
  std::strcpy(o->remote_file, "%LOCNAME%.SRC");
  std::strcpy(o->local_file, "C:\\WORK\\X.C");
  o->send = 0;
  // With no entry, the record is filled from the options. The directory is compared without regard
  // to case: C:\WORK\X.C lies in "C:\Work" and shrinks to X.C, while the record keeps the
  // directory in lower case.
  TransferEditRecord fresh = edit_record_begin(nullptr, *o, "C:\\Work");
  EXPECT_STREQ(fresh.host, "HOST1");
  EXPECT_STREQ(fresh.remote_file, "%LOCNAME%.SRC");
  EXPECT_STREQ(fresh.local_file, "X.C") << "a file of the working directory is shown by its name";
  EXPECT_STREQ(fresh.directory, "c:\\work");
  EXPECT_EQ(fresh.send, 0);
  EXPECT_EQ(fresh.compress, 0) << "LAN (EXCELAN) offers no compression";

  // The product has to be one that offers compression, so that the entry's own 1 can reach the
  // dialog.
  std::strcpy(o->transfer_system, "DURMEX (KRV)");
  GlobalHandle h = entry("D:\\OTHER\\Y.CPP", 1);
  {
    LockedBlock<TransferEntry> e(h);
    ASSERT_TRUE(e);
    std::strcpy(e->host, "H2");
    e->compress = 1;
    e->use_profile = 1;
    std::strcpy(e->profile, "P1");
  }
  {
    LockedBlock<TransferEntry> e(h);
    // With an entry, its values win over the options: the host is H2 and not HOST1. Its file lies
    // outside the working directory and so keeps its full path.
    TransferEditRecord shown = edit_record_begin(e.get(), *o, "C:\\Work");
    EXPECT_STREQ(shown.host, "H2");
    EXPECT_STREQ(shown.local_file, "D:\\OTHER\\Y.CPP");
    EXPECT_EQ(shown.compress, 1);
    EXPECT_EQ(shown.use_profile, 1);
    EXPECT_STREQ(shown.profile, "P1");
  }
  // The locks above end with their scopes, so the entry is no longer locked when it is freed.
  free_list_of_transfers(h);
}

TEST(TransferEditDialog, LocalPathWildcardsAndSecrets) {
  TransferEditRecord r{};
  std::strcpy(r.directory, "c:\\work");
  // The directory is put in front of a bare name only. A typed backslash or drive is enough to
  // leave the text as it is, so even SUB\A.CPP and D:A.CPP come back unchanged.
  struct Case {
    const char* typed;
    const char* path;
  } cases[] = {{"A.CPP", "c:\\work\\A.CPP"}, {"SUB\\A.CPP", "SUB\\A.CPP"}, {"D:A.CPP", "D:A.CPP"},
               {"C:\\X\\*.C", "C:\\X\\*.C"}};
  for (const Case& c : cases) {
    std::strcpy(r.local_file, c.typed);
    EXPECT_EQ(edit_local_path(r), c.path) << c.typed;
  }
  // A root already ends in a backslash, and a second one must not be added.
  std::strcpy(r.directory, "c:\\");
  std::strcpy(r.local_file, "A.CPP");
  EXPECT_EQ(edit_local_path(r), "c:\\A.CPP");

  EXPECT_TRUE(has_wildcard("*.CPP"));
  EXPECT_TRUE(has_wildcard("A?.C"));
  EXPECT_FALSE(has_wildcard("A.C"));
  // Case does not count and the pattern must cover the whole name, so P*G.C refuses PROG.CC. A
  // question mark stands for exactly one character, which is why A?.C refuses A.C, while *.* takes
  // README although it has no dot.
  struct Match {
    const char* pattern;
    const char* name;
    bool matches;
  } matches[] = {{"*.CPP", "a.cpp", true}, {"*.CPP", "A.C", false}, {"A?.C", "AB.C", true},
                 {"A?.C", "A.C", false},   {"*.*", "README", true},  {"*", "x.y", true},
                 {"P*G.C", "PROG.C", true}, {"P*G.C", "PROG.CC", false}, {"*AB*", "XXABYY", true}};
  for (const Match& m : matches) EXPECT_EQ(wildcard_matches(m.pattern, m.name), m.matches) << m.pattern << " " << m.name;

  // A blank may be stored in a secret, a tab may not. One bad field of the record is enough to
  // refuse it.
  std::strcpy(r.logon_password, "ok pass");
  EXPECT_TRUE(edit_record_secrets_storable(r));
  std::strcpy(r.file_password, "bad\tpw");
  EXPECT_FALSE(edit_record_secrets_storable(r));
}

TEST(TransferEditDialog, WildcardAddGivesOneTransferPerFileWithItsName) {
  Options o;
  // This entry is the one the add dialog edits. It carries the follow-up commands already entered,
  // which each of the new transfers has to receive.
  GlobalHandle under_edit = create_new_transfer(o.handle, nullptr, nullptr);
  {
    LockedBlock<TransferEntry> e(under_edit);
    ASSERT_TRUE(e);
    std::strcpy(e->remote_success_send, "REMOTE OK");
    std::strcpy(e->local_failure_receive, "echo failed");
  }
  TransferEditRecord r{};
  std::strcpy(r.host, "HOST");
  std::strcpy(r.user_id, "U1");
  r.send = 1;
  r.text = 1;
  GlobalHandle chain;
  {
    LockedBlock<TransferEntry> commands(under_edit);
    // The commands are read from the locked entry while the chain is made. The lock ends with this
    // scope, before finish_add works on the same handle.
    chain = make_wildcard_transfers(r, "c:\\src", {"A.CPP", "B.CPP", "C.CPP"}, *commands.get());
  }
  // The entry under edit takes the place of the first file and the others follow it, so three
  // files give three entries and not four. From here on the chain hangs on this handle and is
  // freed with it.
  ASSERT_TRUE(finish_add(under_edit, r, "c:\\src\\*.CPP", chain));
  ASSERT_EQ(count_transfers(under_edit), 3u);
  const char* names[] = {"A.CPP", "B.CPP", "C.CPP"};
  for (std::size_t i = 0; i < 3; ++i) {
    LockedBlock<TransferEntry> e(transfer_at(under_edit, i));
    // The record's remote name is empty, so each transfer takes the name of its own file.
    EXPECT_STREQ(e->remote_file, names[i]);
    EXPECT_EQ(std::string(e->local_file), std::string("c:\\src\\") + names[i]);
    EXPECT_STREQ(e->host, "HOST");
    EXPECT_STREQ(e->remote_success_send, "REMOTE OK");
    EXPECT_STREQ(e->local_failure_receive, "echo failed");
  }
  free_list_of_transfers(under_edit);

  // With a remote name typed, every transfer takes it.
  std::strcpy(r.remote_file, "SAME.SRC");
  TransferEntry none{};
  GlobalHandle named = make_wildcard_transfers(r, "c:\\src\\", {"A.CPP", "B.CPP"}, none);
  for (std::size_t i = 0; i < 2; ++i) {
    LockedBlock<TransferEntry> e(transfer_at(named, i));
    EXPECT_STREQ(e->remote_file, "SAME.SRC");
  }
  free_list_of_transfers(named);
  // A pattern that met no file gives null and not an entry without a name.
  EXPECT_EQ(make_wildcard_transfers(r, "c:\\src", {}, none), nullptr);
}

TEST(TransferEditDialog, AWildcardAddOutOfMemoryLeavesNothing) {
  TransferEditRecord r{};
  TransferEntry none{};
  // The count is compared with its value at the start, so entries that live elsewhere do not
  // disturb the test.
  const std::size_t alive = transfer_entries_alive();
  for (std::uint32_t nth = 1; nth <= 3; ++nth) {
    // Three files need three blocks. When the third is refused, two entries already exist and have
    // to be given back; a partial chain is not an allowed result.
    global_memory_fail_at(GLOBAL_OP_ALLOC, nth);
    EXPECT_EQ(make_wildcard_transfers(r, "c:\\", {"A", "B", "C"}, none), nullptr) << nth;
    // The failure is cleared before anything else runs, so that it cannot strike a later
    // allocation.
    global_memory_clear_failures();
    EXPECT_EQ(transfer_entries_alive(), alive) << nth;
  }
  // A block that is had but cannot be locked is given back too.
  for (std::uint32_t nth = 1; nth <= 3; ++nth) {
    global_memory_fail_at(GLOBAL_OP_LOCK, nth);
    EXPECT_EQ(make_wildcard_transfers(r, "c:\\", {"A", "B", "C"}, none), nullptr) << nth;
    global_memory_clear_failures();
    EXPECT_EQ(transfer_entries_alive(), alive) << nth;
  }
}

TEST(TransferEditDialog, SingleAddAndModifyKeepCommandsAndLink) {
  Options o;
  GlobalHandle second = entry("C:\\NEXT.C", 1);
  // The entry has a successor, so that a modification which loses the link would be noticed.
  GlobalHandle h = entry("C:\\OLD.C", 1, second);
  {
    LockedBlock<TransferEntry> e(h);
    ASSERT_TRUE(e);
    std::strcpy(e->local_success_send, "copy a b");
    e->selected = 1;
  }
  TransferEditRecord r{};
  std::strcpy(r.host, "NEWHOST");
  r.send = 0;
  {
    LockedBlock<TransferEntry> e(h);
    // The record replaces what the dialog edits. The selection is cleared, but the follow-up
    // commands and the link belong to the entry and stay.
    finish_modify(e.get(), r, "c:\\work\\NEW.C");
    EXPECT_STREQ(e->host, "NEWHOST");
    EXPECT_STREQ(e->local_file, "c:\\work\\NEW.C");
    EXPECT_STREQ(e->remote_file, "NEW.C") << "an empty remote name takes the file's name";
    EXPECT_EQ(e->send, 0);
    EXPECT_EQ(e->selected, 0);
    EXPECT_STREQ(e->local_success_send, "copy a b");
    EXPECT_EQ(e->next, second);
  }
  free_list_of_transfers(h);

  GlobalHandle added = create_new_transfer(o.handle, nullptr, nullptr);
  std::strcpy(r.remote_file, "R.SRC");
  // A null chain means a single file: the entry itself takes the record and the path, and its link
  // stays null.
  ASSERT_TRUE(finish_add(added, r, "c:\\x\\ONE.C", nullptr));
  {
    LockedBlock<TransferEntry> e(added);
    EXPECT_STREQ(e->remote_file, "R.SRC");
    EXPECT_STREQ(e->local_file, "c:\\x\\ONE.C");
    EXPECT_EQ(e->next, nullptr);
  }
  free_list_of_transfers(added);
}

TEST(FollowUpDialog, CommandsByEditWithTheirLimitsAndTorvanWithoutLocalOnes) {
  Options o;
  std::strcpy(o->local_success_send, "ls");
  std::strcpy(o->remote_failure_send, "rfs");
  std::strcpy(o->local_failure_receive, "lfr");
  std::strcpy(o->remote_success_receive, "rsr");
  // The texts are held by index: 0, 1, 4 and 5 are the local commands, 2, 3, 6 and 7 the remote
  // ones. Sending has the first four and receiving the last four, with success before failure in
  // each pair.
  FollowUpRecord f = follow_up_from(*o);
  EXPECT_STREQ(f.text[0], "ls");
  EXPECT_STREQ(f.text[3], "rfs");
  EXPECT_STREQ(f.text[5], "lfr");
  EXPECT_STREQ(f.text[6], "rsr");
  // Local commands take 128 characters and remote ones 250, for sending and receiving alike.
  EXPECT_EQ(follow_up_limit(0), 128);
  EXPECT_EQ(follow_up_limit(2), 250);
  EXPECT_EQ(follow_up_limit(4), 128);
  EXPECT_EQ(follow_up_limit(7), 250);

  std::string long_remote(300, 'r');
  // The text is exactly as long as the limit, so the entry's field must have room for 250
  // characters and the terminator.
  std::strcpy(f.text[2], long_remote.substr(0, 250).c_str());
  TransferEntry e{};
  follow_up_to(f, &e);
  EXPECT_EQ(std::strlen(e.remote_success_send), 250u);
  EXPECT_STREQ(e.local_failure_receive, "lfr");
  EXPECT_STREQ(follow_up_from(e).text[6], "rsr");

  // Choosing TORVAN empties the local commands in the record, while the remote ones stay as they
  // were.
  follow_up_for_product(&f, TransferProduct::torvan);
  for (int i : {0, 1, 4, 5}) EXPECT_STREQ(f.text[i], "") << i;
  EXPECT_STREQ(f.text[3], "rfs");
  EXPECT_STREQ(f.text[6], "rsr");
}

TEST(SettingsDialog, CancelAfterPostprocessingLeavesTheOptionsAndOkTakesAll) {
  Options o;
  std::strcpy(o->transfer_system, "DURMEX (KRV)");
  std::strcpy(o->remote_success_send, "old");
  // A plain copy of the whole block, so that the comparison below covers each field and not just
  // the edited ones.
  const TransferOptions before = *o;

  // The user picks another product and edits the follow-up commands, then cancels.
  SettingsRecord r = settings_record_begin(*o);
  EXPECT_STREQ(r.product, "DURMEX (KRV)");
  settings_choose_product(&r, TransferProduct::torvan);
  std::strcpy(r.commands.text[2], "new remote");
  std::strcpy(r.partner, "NEWHOST");
  EXPECT_EQ(std::memcmp(&before, &*o, sizeof before), 0) << "nothing reaches the options before OK";

  ASSERT_EQ(check_settings_record(r), SettingsCheck::ok);
  apply_settings_record(r, o.get());
  EXPECT_STREQ(o->transfer_system, "TORVAN-WIN 481x (CO&KOM)");
  EXPECT_STREQ(o->remote_success_send, "new remote");
  EXPECT_STREQ(o->partner, "NEWHOST");
}

TEST(SettingsDialog, ProductChoiceChecksAndUnknownProducts) {
  Options o;
  std::strcpy(o->transfer_system, "NO SUCH PRODUCT");
  o->use_profile = 1;
  // A product name that is not in the table becomes an empty one and the check reports it. The
  // other settings are kept as long as no product is chosen.
  SettingsRecord r = settings_record_begin(*o);
  EXPECT_STREQ(r.product, "");
  EXPECT_EQ(check_settings_record(r), SettingsCheck::no_product);
  EXPECT_EQ(r.compress, 1);

  // Choosing a product drops what it cannot do: FTOS loses compression but keeps the profile, LAN
  // (EXCELAN) loses the profile too.
  settings_choose_product(&r, TransferProduct::ftos);
  EXPECT_EQ(r.compress, 0);
  EXPECT_EQ(r.use_profile, 1) << "FTOS keeps identification by profile";
  settings_choose_product(&r, TransferProduct::lan_excelan);
  EXPECT_EQ(r.use_profile, 0);
  EXPECT_EQ(check_settings_record(r), SettingsCheck::ok);

  // A product that shows the AWS directory needs one, so the record fails the check until the
  // field is filled.
  settings_choose_product(&r, TransferProduct::log_ft_tcp);
  EXPECT_EQ(check_settings_record(r), SettingsCheck::aws_directory_missing);
  std::strcpy(r.aws_directory, "C:\\AWS");
  EXPECT_EQ(check_settings_record(r), SettingsCheck::ok);

  // Texts longer than the options' fields are cut to them.
  std::memset(r.processor, 'P', sizeof r.processor - 1);
  apply_settings_record(r, o.get());
  EXPECT_STREQ(o->processor_name, "PPPPPPPP");
  EXPECT_STREQ(o->aws_directory, "C:\\AWS");
}

TEST(SettingsDialog, DirectoryChooserPaths) {
  // A trailing backslash goes before the chooser starts and the file name goes from what it
  // returns. A root is the exception: "C:" without its backslash would mean the current directory
  // of the drive.
  struct Case {
    const char* in;
    const char* start;
    const char* chosen;  // what the chooser returns for a file in `start`
    const char* result;
  } cases[] = {
      {"C:\\FT\\", "C:\\FT", "C:\\FT\\Junk", "C:\\FT"},
      {"C:\\", "C:\\", "C:\\Junk", "C:\\"},
      {"D:\\A\\B", "D:\\A\\B", "D:\\A\\B\\Junk", "D:\\A\\B"},
      {"", "", "Junk", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooser_start_directory(c.in), c.start) << c.in;
    EXPECT_EQ(chooser_result_directory(c.chosen), c.result) << c.chosen;
  }
}

// What the driver got of the last start.
struct SeenStart {
  // Texts are copied into strings, since the pointers and blocks handed to the driver need not
  // last beyond the call.
  int calls = 0;
  std::size_t entries = 0, selected = 0;
  std::uint16_t all = 0;
  std::string caption, pre_processing, post_processing, first_local;
};
SeenStart g_seen_start;

// Stands in for the real driver. The result of `all` plus 40 lets the test see that the flag
// arrived and that the return value came back: 0 gives 40 and 1 gives 41.
std::uint16_t recording_driver(void*, GlobalHandle first, GlobalHandle, const char* caption, TransferDialogContext*,
                               std::uint16_t all, const char* pre, const char* post) {
  SeenStart& s = g_seen_start;
  ++s.calls;
  // The counts start again with each call while `calls` goes on adding up, so they describe the
  // last start.
  s.entries = s.selected = 0;
  s.all = all;
  s.caption = caption ? caption : "";
  s.pre_processing = pre ? pre : "";
  s.post_processing = post ? post : "";
  // The chain keeps its entries locked as long as it lives, so the entry pointers are good
  // throughout the loop.
  const LockedChain chain(first);
  for (const TransferEntry* e : chain.entries()) {
    if (s.entries++ == 0) s.first_local = e->local_file;
    if (e->selected) ++s.selected;
  }
  return static_cast<std::uint16_t>(all + 40);
}

TEST(StartFileTransfer, TheCallGoesAsItIsToTheInstalledDriver) {
  g_seen_start = SeenStart{};
  Chain chain;
  mark_selected(chain.head, {true, false, true});
  // Without a driver the start does nothing and gives 0, and the recorder stays at no calls.
  set_start_file_transfer_driver(nullptr);
  EXPECT_EQ(start_file_transfer(nullptr, chain.head, nullptr, "Title", nullptr, 0, "pre", "post"), 0);
  EXPECT_EQ(g_seen_start.calls, 0);

  set_start_file_transfer_driver(recording_driver);
  EXPECT_EQ(start_file_transfer(nullptr, chain.head, nullptr, "Title", nullptr, 0, "pre", "post"), 40);
  EXPECT_EQ(g_seen_start.calls, 1);
  EXPECT_EQ(g_seen_start.entries, 3u);
  EXPECT_EQ(g_seen_start.selected, 2u);
  EXPECT_EQ(g_seen_start.all, 0);
  EXPECT_EQ(g_seen_start.caption, "Title");
  EXPECT_EQ(g_seen_start.pre_processing, "pre");
  EXPECT_EQ(g_seen_start.post_processing, "post");
  EXPECT_EQ(g_seen_start.first_local, "C:\\SRC\\A.CPP");
  EXPECT_EQ(start_file_transfer(nullptr, chain.head, nullptr, nullptr, nullptr, 1, nullptr, nullptr), 41);
  EXPECT_EQ(g_seen_start.calls, 2);
  EXPECT_EQ(g_seen_start.caption, "");
  // The driver is kept between calls, so it is taken out again for the tests that follow.
  set_start_file_transfer_driver(nullptr);
}

}  // namespace
}  // namespace zent
