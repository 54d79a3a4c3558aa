// Rules of the transfer-list, add/modify and follow-up dialogs over plain records and the working list.
#include "transfer/transfer_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/platform/helpers.h"
#include "transfer/ft_file.h"
#include "transfer/langres.h"

namespace zent {
namespace {

// Visits every entry of a chain in order with its position; stops when `visit` says false.
template <typename Visit>
void for_each_transfer(GlobalHandle first, Visit visit) {
  std::size_t i = 0;
  for (GlobalHandle h = first; h;) {
    LockedBlock<TransferEntry> e(h);
    if (!e) break;
    // The link is read before the visitor runs, so a visitor that changes the entry's link cannot
    // send the walk elsewhere. The entry stays locked for the whole visit.
    GlobalHandle next = e->next;
    if (!visit(i++, *e.get())) break;
    h = next;
  }
}

// Turns a list of positions into flags that a single walk of the chain can test. The mask ends at
// the highest position, so callers must compare their index with its size first: {4, 1, 1} gives
// five flags with 1 and 4 set, and an empty list gives an empty mask.
std::vector<bool> position_mask(const std::vector<std::size_t>& positions) {
  std::size_t size = 0;
  for (std::size_t p : positions) size = std::max(size, p + 1);
  std::vector<bool> mask(size, false);
  for (std::size_t p : positions) mask[p] = true;
  return mask;
}

bool wildcard_match_at(const char* p, const char* n) {
  // Iterative match with one backtrack point for the last '*': linear in practice.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      // A later '*' replaces the earlier backtrack point. What stood between the two has already
      // matched at its earliest place, so the earlier one need not be tried again.
      star = p++;
      resume = n;
    } else if (*p == '?' ||
               std::toupper(static_cast<unsigned char>(*p)) == std::toupper(static_cast<unsigned char>(*n))) {
      ++p;
      ++n;
    } else if (star) {
      // On a mismatch the last '*' takes in one more character and matching restarts right behind
      // it. With "*b" against "abb", the star first takes "a", the first "b" matches, the pattern
      // then ends too early, and the retry with "ab" taken in succeeds.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // "name.*" and "*.*" also match a name without an extension.
  if (p[0] == '.' && p[1] == '*') {
    // The name is used up here, so a remaining ".*" may stand for nothing: "readme" against "*.*"
    // arrives with ".*" left over and matches, while a leftover ".txt" still fails below.
    p += 2;
    while (*p == '*') ++p;
  }
  return *p == '\0';
}

}  // namespace

// --- Transfer-list dialog ---------------------------------------------------------------------

ListButtons list_buttons(std::size_t lines, std::size_t selected, bool system_set) {
  ListButtons b{};
  b.start_list = b.save_list = lines > 0 && system_set;
  b.remove = b.start_selected = b.change_direction = selected > 0;
  b.modify = selected == 1;
  b.default_button = selected > 0 ? list_ctl::start_selected : list_ctl::start_list;
  return b;
}

DefaultLogonField default_logon_field(const TransferOptions& options) {
  // Each limit is the field size less one, which leaves room for the terminating null when the
  // edit is filled to its limit.
  if (options.use_profile) return {true, kFtProfileSize - 1, 600};
  return {false, kFtLogonPasswordSize - 1, 700};
}

std::string default_logon_text(const TransferOptions& options) {
  return options.use_profile ? options.profile : options.logon_password;
}

void take_default_logon(TransferOptions* options, const char* text) {
  if (!options) return;
  if (options->use_profile)
    put_text(options->profile, text);
  else
    put_text(options->logon_password, text);
}

std::vector<std::string> transfer_list_lines(GlobalHandle first, const char* send_word,
                                             const char* receive_word) {
  std::vector<std::string> lines;
  for_each_transfer(first, [&](std::size_t, const TransferEntry& e) {
    lines.push_back(transfer_list_line(e, send_word, receive_word));
    return true;
  });
  return lines;
}

GlobalHandle remove_transfers_at(GlobalHandle first, const std::vector<std::size_t>& positions) {
  // Positions count from the chain as it was on entry. The index below advances over removed
  // entries too, so removals do not shift the positions that follow.
  const std::vector<bool> mask = position_mask(positions);
  GlobalHandle head = first;
  GlobalHandle kept_tail = nullptr;  // last entry that stays
  std::size_t i = 0;
  for (GlobalHandle h = first; h; ++i) {
    GlobalHandle next;
    {
      // The lock lives in its own scope so that it is released before the entry is freed below. An
      // entry that cannot be locked ends the pass, and removals made up to then stand.
      LockedBlock<TransferEntry> e(h);
      if (!e) break;
      next = e->next;
    }
    if (i < mask.size() && mask[i]) {
      // The predecessor is relinked at each removal, not at the end, so a run of removed entries
      // is skipped one by one. For A, B, C with positions {0, 2}, the head moves to B, and B then
      // takes C's null link.
      if (kept_tail) {
        LockedBlock<TransferEntry> t(kept_tail);
        if (t) t->next = next;
      } else {
        head = next;
      }
      free_transfer_entry(h);
    } else {
      kept_tail = h;
    }
    h = next;
  }
  return head;
}

void change_direction_at(GlobalHandle first, const std::vector<std::size_t>& positions) {
  const std::vector<bool> mask = position_mask(positions);
  for_each_transfer(first, [&](std::size_t i, TransferEntry& e) {
    // Past the highest wanted position nothing can change any more, so the walk ends early; an
    // empty mask ends it at the first entry.
    if (i >= mask.size()) return false;
    if (mask[i]) e.send = e.send ? 0 : 1;
    return true;
  });
}

void mark_selected(GlobalHandle first, const std::vector<bool>& selected) {
  for_each_transfer(first, [&](std::size_t i, TransferEntry& e) {
    // Flags are written for unselected entries as well, so marks from an earlier selection do not
    // survive.
    e.selected = i < selected.size() && selected[i] ? 1 : 0;
    return true;
  });
}

std::size_t WorkingList::append(GlobalHandle chain) {
  if (!chain) return 0;
  // The tail is looked up when it is not known yet, on the first append or after reset(). Code
  // that removes entries or replaces the head must call reset() first, or the kept handle may name
  // a freed block.
  if (!tail_) tail_ = last_transfer(*head_);
  if (tail_) {
    LockedBlock<TransferEntry> t(tail_);
    // Nothing has been linked at this point, so the chain is not part of the list when this
    // returns.
    if (!t) return 0;
    t->next = chain;
  } else {
    *head_ = chain;
  }
  // One walk over the added chain both counts it and finds the new tail, so the next append need
  // not walk the list again.
  std::size_t n = 0;
  GlobalHandle last = chain;
  for (GlobalHandle h = chain; h; ++n) {
    last = h;
    LockedBlock<TransferEntry> e(h);
    if (!e) break;
    h = e->next;
  }
  tail_ = last;
  return n;
}

// --- Add/modify dialog ------------------------------------------------------------------------

std::string directory_label(const char* directory) {
  std::string dir = directory ? directory : "";
  // The cast to unsigned char matters for characters above 127: where char is signed they would be
  // negative, which std::tolower does not accept.
  for (char& c : dir) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return dir;
}

namespace {
// The fields that entries, options and the dialog's record name alike, copied from `from` to
// `to` (any of the three either way).
template <typename To, typename From>
void copy_shared_fields(To& to, const From& from) {
  // Each text is cut to the destination's field by put_text, which takes the size from the array
  // type. Host, remote file and local file are left to the callers, as they come from differently
  // named fields or need extra work.
  put_text(to.vnx_command, from.vnx_command);
  put_text(to.user_id, from.user_id);
  put_text(to.account, from.account);
  put_text(to.logon_password, from.logon_password);
  put_text(to.file_password, from.file_password);
  put_text(to.profile, from.profile);
  to.overwrite = from.overwrite;
  to.compress = from.compress;
  to.text = from.text;
  to.send = from.send;
  to.use_profile = from.use_profile;
}
}  // namespace

TransferEditRecord edit_record_begin(const TransferEntry* entry, const TransferOptions& options,
                                     const char* directory) {
  TransferEditRecord r{};
  // The label holds the lower-case form, while the shortening of the local file below works with
  // the directory as it was passed.
  put_text(r.directory, directory_label(directory).c_str());
  const char* dir = directory ? directory : "";
  if (entry) {
    copy_shared_fields(r, *entry);
    put_text(r.host, entry->host);
    put_text(r.remote_file, entry->remote_file);
    put_text(r.local_file, shorten_to_current_directory(entry->local_file, dir));
  } else {
    copy_shared_fields(r, options);
    put_text(r.host, options.partner);
    put_text(r.remote_file, options.remote_file);
    put_text(r.local_file, shorten_to_current_directory(options.local_file, dir));
  }
  // This runs after both branches, so it overrides an entry's own compression setting too. The
  // product comes from the options, not from the entry.
  if (!product_is_full(product_from_name(options.transfer_system))) r.compress = 0;
  return r;
}

std::string edit_local_path(const TransferEditRecord& record) {
  const char* name = record.local_file;
  // A drive or a backslash anywhere in the edit makes it a path of its own: "sub\a.txt" is
  // returned unchanged and not placed under the label's directory.
  if (std::strchr(name, ':') || std::strchr(name, '\\')) return name;
  std::string path = record.directory;
  // The separator is added just where it is missing: "c:\data" with "a.txt" gives "c:\data\a.txt",
  // and "c:\" keeps its single backslash. An empty directory leaves the bare name.
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + name;
}

bool has_wildcard(const char* name) { return name && std::strpbrk(name, "*?") != nullptr; }

bool wildcard_matches(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  return wildcard_match_at(pattern, name);
}

bool edit_record_secrets_storable(const TransferEditRecord& record) {
  return is_scramblable_text(record.logon_password) && is_scramblable_text(record.file_password) &&
         is_scramblable_text(record.profile);
}

void fill_transfer_from_record(const TransferEditRecord& r, const std::string& local_path,
                               const char* default_remote, const TransferEntry& commands,
                               TransferEntry* t) {
  if (!t) return;
  // The final assignment overwrites the whole entry, link included, so the link is saved here and
  // put into the new value.
  const GlobalHandle next = t->next;
  TransferEntry filled{};
  copy_transfer_entry(&filled, &commands, true);  // the eight commands, with the rest replaced below
  copy_shared_fields(filled, r);
  put_text(filled.host, r.host);
  put_text(filled.remote_file, r.remote_file[0] ? r.remote_file : default_remote);
  put_text(filled.local_file, local_path.c_str());
  filled.selected = 0;
  filled.next = next;
  *t = filled;
}

GlobalHandle make_wildcard_transfers(const TransferEditRecord& record, const std::string& directory,
                                     const std::vector<std::string>& names,
                                     const TransferEntry& commands) {
  // Entries are linked in the order of the names, and the head is set once, by the first. Until
  // the function returns, the chain belongs to it, so a failure frees what was built.
  GlobalHandle head = nullptr, tail = nullptr;
  std::string dir = directory;
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  for (const std::string& name : names) {
    GlobalHandle h = new_transfer_entry();
    LockedBlock<TransferEntry> e(h);
    if (!e) {
      free_transfer_entry(h);
      free_list_of_transfers(head);
      return nullptr;
    }
    fill_transfer_from_record(record, dir + name, name.c_str(), commands, e.get());
    // Filling keeps whatever link the target had, so the new entry's link is set to null
    // explicitly to end the chain here.
    e->next = nullptr;
    if (tail) {
      LockedBlock<TransferEntry> t(tail);
      if (!t) {
        free_transfer_entry(h);
        free_list_of_transfers(head);
        return nullptr;
      }
      t->next = h;
    } else {
      head = h;
    }
    tail = h;
  }
  return head;
}

bool finish_add(GlobalHandle entry_under_edit, const TransferEditRecord& record,
                const std::string& local_path, GlobalHandle wildcard_chain) {
  LockedBlock<TransferEntry> target(entry_under_edit);
  if (!target) {
    // The chain is consumed on failure as well as on success, so the caller must not use or free
    // its handle after the call.
    free_list_of_transfers(wildcard_chain);
    return false;
  }
  if (!wildcard_chain) {
    // The entry supplies its own follow-up commands. They are taken from a copy, which keeps the
    // source apart from the entry being overwritten.
    const TransferEntry commands = *target.get();
    fill_transfer_from_record(record, local_path, file_name_part(local_path.c_str()), commands, target.get());
    return true;
  }
  // The first new transfer goes into the entry under edit, the others stay linked behind it.
  GlobalHandle rest;
  {
    LockedBlock<TransferEntry> first(wildcard_chain);
    if (!first) {
      free_list_of_transfers(wildcard_chain);
      return false;
    }
    copy_transfer_entry(target.get(), first.get(), false);
    target->selected = 0;
    rest = first->next;
    // The first block is cut off from the others, since its contents now live in the entry under
    // edit and the free below must take this block alone. For new transfers a, b and c, the entry
    // becomes a, the block that held a is freed, and b and c remain in `rest`.
    first->next = nullptr;
  }
  free_list_of_transfers(wildcard_chain);
  // Here `rest` replaces the link the entry had, whereas the single-file path above keeps it.
  target->next = rest;
  return true;
}

void finish_modify(TransferEntry* entry, const TransferEditRecord& record, const std::string& local_path) {
  if (!entry) return;
  const TransferEntry commands = *entry;
  fill_transfer_from_record(record, local_path, file_name_part(local_path.c_str()), commands, entry);
}

// --- Follow-up processing dialog --------------------------------------------------------------

namespace {
// The fields behind edits 31 to 38, the same in entries and options.
template <typename Record, typename Visit>
void visit_commands(Record& r, Visit visit) {
  // The index is the offset from edit 31 and must agree with follow_up_limit() and the rows of
  // FollowUpRecord. The size passed along is that of the field itself, terminator included.
  visit(0, r.local_success_send, kFtLocalCommandSize);
  visit(1, r.local_failure_send, kFtLocalCommandSize);
  visit(2, r.remote_success_send, kFtRemoteCommandSize);
  visit(3, r.remote_failure_send, kFtRemoteCommandSize);
  visit(4, r.local_success_receive, kFtLocalCommandSize);
  visit(5, r.local_failure_receive, kFtLocalCommandSize);
  visit(6, r.remote_success_receive, kFtRemoteCommandSize);
  visit(7, r.remote_failure_receive, kFtRemoteCommandSize);
}

template <typename Record>
FollowUpRecord commands_of(const Record& source) {
  FollowUpRecord f{};
  visit_commands(source, [&](int i, const char* field, unsigned) {
    // Rows of the record are wide enough for a remote command, so local ones are bounded by their
    // own limit: index 0 copies into at most 129 bytes, 128 characters and the null.
    copy_bounded(f.text[i], field, static_cast<std::size_t>(follow_up_limit(i)) + 1);
  });
  return f;
}

template <typename Record>
void commands_into(const FollowUpRecord& f, Record* target) {
  // The bound here is the target field's size, so an overlong local text in the record is cut and
  // cannot run into the next field.
  visit_commands(*target, [&](int i, char* field, unsigned size) { copy_bounded(field, f.text[i], size); });
}
}  // namespace

int follow_up_limit(int index) {
  // Local commands come in pairs, 0 and 1 for sending, 4 and 5 for receiving. Any other index gets
  // the remote limit.
  const bool local = index == 0 || index == 1 || index == 4 || index == 5;
  return local ? kFtLocalCommandSize - 1 : kFtRemoteCommandSize - 1;
}

FollowUpRecord follow_up_from(const TransferEntry& entry) { return commands_of(entry); }
FollowUpRecord follow_up_from(const TransferOptions& options) { return commands_of(options); }
void follow_up_to(const FollowUpRecord& record, TransferEntry* entry) {
  if (entry) commands_into(record, entry);
}
void follow_up_to(const FollowUpRecord& record, TransferOptions* options) {
  if (options) commands_into(record, options);
}

void follow_up_for_product(FollowUpRecord* record, TransferProduct product) {
  if (!record) return;
  for (const ProductControl& c : product_controls(ProductDialog::follow_up, product)) {
    // Control numbers become row indexes, so edit 36 is row 5. The range test below skips controls
    // of the dialog that are not command edits.
    const int index = c.id - kFollowUpFirstEdit;
    if (c.cleared && index >= 0 && index < 8) record->text[index][0] = '\0';
  }
}

// --- The start of a transfer run --------------------------------------------------------------

namespace {
StartFileTransferProc g_start_driver = nullptr;
}  // namespace

// Replaces the driver for later calls; passing null takes it out again, and start_file_transfer()
// then answers 0.
void set_start_file_transfer_driver(StartFileTransferProc driver) { g_start_driver = driver; }

std::uint16_t start_file_transfer(void* owner, GlobalHandle first, GlobalHandle options,
                                  const char* caption, TransferDialogContext* context,
                                  std::uint16_t all, const char* pre_processing,
                                  const char* post_processing) {
  if (!g_start_driver) return 0;
  return g_start_driver(owner, first, options, caption, context, all, pre_processing, post_processing);
}

}  // namespace zent
