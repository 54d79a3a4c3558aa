// Transfer lists: the two creators, freeing and copying chains, list-box lines, and the dialog contexts by owner window.
#include "transfer/transfer_list.h"

#include <cstring>
#include <new>

#include "core/platform/helpers.h"
#include "transfer/transfer_chain.h"

namespace zent {
namespace {

using LockedEntry = LockedBlock<TransferEntry>;

// Rises in new_transfer_entry and falls in free_transfer_entry, so both creators and the list copy
// are counted; dialog contexts are allocated apart from it.
std::size_t g_entries_alive = 0;
using LockedContext = LockedBlock<TransferDialogContext>;

// The field's size is deduced from the array, so a caller cannot pass a wrong one; a null text
// empties the field.
template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
  copy_bounded(field, text ? text : "", N);
}

// The follow-up commands, from the options' defaults.
void copy_commands(TransferEntry* e, const TransferOptions& o) {
  set_text(e->remote_success_send, o.remote_success_send);
  set_text(e->remote_failure_send, o.remote_failure_send);
  set_text(e->local_success_send, o.local_success_send);
  set_text(e->local_failure_send, o.local_failure_send);
  set_text(e->remote_success_receive, o.remote_success_receive);
  set_text(e->remote_failure_receive, o.remote_failure_receive);
  set_text(e->local_success_receive, o.local_success_receive);
  set_text(e->local_failure_receive, o.local_failure_receive);
}

// What both creators take from the options: host, VNX net command, user, account, file
// password, the eight commands, overwrite, compress and use profile.
void copy_common_defaults(TransferEntry* e, const TransferOptions& o) {
  // Logon password, profile, remote file, type and direction are left out here because the two
  // creators treat them differently.
  set_text(e->host, o.partner);
  set_text(e->vnx_command, o.vnx_command);
  set_text(e->user_id, o.user_id);
  set_text(e->account, o.account);
  set_text(e->file_password, o.file_password);
  copy_commands(e, o);
  e->overwrite = o.overwrite;
  e->compress = o.compress;
  e->use_profile = o.use_profile;
}

// The job file of a listed file: directory and name with the extension JOB.
std::string job_file_name(const char* directory, const char* name) {
  // No separator is put between the two parts, so the directory must bring its own trailing
  // backslash.
  std::string path = std::string(directory ? directory : "") + name;
  const std::size_t slash = path.rfind('\\');
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    path.erase(dot + 1);
  else
    path += '.';
  return path + "JOB";
}

void set_next(GlobalHandle entry, GlobalHandle next) { link_transfer_in_chain(entry, next); }

GlobalHandle next_of(GlobalHandle entry) { return next_transfer_in_chain(entry); }

// The context is locked just for this read. One that cannot be locked gives null, which ends a
// walk as the end of the chain does.
GlobalHandle next_context_of(GlobalHandle context) {
  LockedContext c(context);
  return c ? c->next : nullptr;
}

}  // namespace

GlobalHandle new_transfer_entry() {
  GlobalHandle entry = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, sizeof(TransferEntry));
  if (entry) ++g_entries_alive;
  return entry;
}

void free_transfer_entry(GlobalHandle entry) {
  // A null result from global_free means the block is gone, so a failed free leaves the count as
  // it was. A null entry is ignored, which lets error paths pass one in.
  if (entry && !global_free(entry)) --g_entries_alive;
}

std::size_t transfer_entries_alive() { return g_entries_alive; }

GlobalHandle create_list_of_transfers(GlobalHandle options, const TransferFileNode* first,
                                      const char* directory) {
  GlobalHandle head = nullptr;
  GlobalHandle tail = nullptr;
  for (const TransferFileNode* node = first; node; node = node->next) {
    if (!node->include) continue;
    GlobalHandle entry = new_transfer_entry();
    if (!entry) break;
    // The entry joins the chain before it is filled, so whichever break follows, the returned head
    // still reaches it and the caller can free it.
    if (tail)
      set_next(tail, entry);
    else
      head = entry;
    tail = entry;
    LockedBlock<TransferOptions> o(options);
    LockedEntry e(entry);
    // Leaving here keeps the zeroed entry as the last one of the chain.
    if (!o || !e) break;
    const std::string local = job_file_name(directory, node->name);
    set_text(e->local_file, local.c_str());
    copy_common_defaults(e.get(), *o.get());
    set_text(e->logon_password, o->logon_password);
    set_text(e->profile, o->profile);
    // Must follow the copy into local_file, since the fallback name is taken from that field. With
    // no remote name in the options, C:\in\a.JOB gives a.JOB.
    set_text(e->remote_file, o->remote_file[0] ? o->remote_file : file_name_part(e->local_file));
    e->text = 1;
    e->send = 1;
  }
  return head;
}

GlobalHandle create_new_transfer(GlobalHandle options, const char* local_file,
                                 const char* default_remote) {
  GlobalHandle entry = new_transfer_entry();
  if (!entry) return nullptr;
  LockedEntry e(entry);
  // The caller still receives the entry, zeroed, and has to free it.
  if (!e) return entry;
  LockedBlock<TransferOptions> o(options);
  const char* remote = default_remote;
  // Without lockable options the entry keeps zero flags and empty texts, and just the two file
  // names below are set.
  if (o) {
    copy_common_defaults(e.get(), *o.get());
    e->text = o->text;
    e->send = o->send;
    // A remote name in the options wins over the caller's default.
    if (o->remote_file[0]) remote = o->remote_file;
  }
  set_text(e->remote_file, remote);
  set_text(e->local_file, local_file);
  return entry;
}

GlobalHandle free_list_of_transfers(GlobalHandle first) {
  free_transfer_chain(first, free_transfer_entry);
  return nullptr;
}

void copy_transfer_entry(TransferEntry* target, const TransferEntry* source, bool keep_next) {
  if (!target || !source || target == source) return;
  // Link and selected flag are saved first and written back after the block copy, so the result
  // does not depend on what the copy does to them. Without keep_next both entries point to the
  // same successor, and the caller must see that it is not freed through both chains.
  const GlobalHandle next = target->next;
  const std::uint16_t selected = target->selected;
  // Every text and the five flags lie before `selected`; the layout is this library's own.
  std::memcpy(target, source, offsetof(TransferEntry, selected));
  target->selected = selected;
  target->next = keep_next ? next : source->next;
}

GlobalHandle copy_transfer_list(GlobalHandle first) {
  GlobalHandle head = nullptr;
  GlobalHandle tail = nullptr;
  for (GlobalHandle from = first; from; from = next_of(from)) {
    GlobalHandle copy = new_transfer_entry();
    LockedEntry source(from);
    // Either failure gives up the whole copy: the unlinked entry is freed by itself, then the part
    // already chained, and the null from free_list_of_transfers is returned.
    if (!copy || !source) {
      free_transfer_entry(copy);
      return free_list_of_transfers(head);
    }
    {
      LockedEntry target(copy);
      if (!target) {
        free_transfer_entry(copy);
        return free_list_of_transfers(head);
      }
      // The selected flag is not copied, so each copied entry starts with the 0 of its zeroed
      // block.
      copy_transfer_entry(target.get(), source.get(), true);
      // The copy must not lead into the source chain; its link is set when the next copy is made.
      target->next = nullptr;
    }
    if (tail)
      set_next(tail, copy);
    else
      head = copy;
    tail = copy;
  }
  return head;
}

GlobalHandle last_transfer(GlobalHandle first) { return last_transfer_in_chain(first); }

GlobalHandle append_transfers(GlobalHandle first, GlobalHandle rest) {
  return append_transfer_chain(first, rest);
}

std::size_t count_transfers(GlobalHandle first) {
  std::size_t n = 0;
  for (GlobalHandle e = first; e; e = next_of(e)) ++n;
  return n;
}

GlobalHandle transfer_at(GlobalHandle first, std::size_t index) {
  GlobalHandle e = first;
  // Index 0 returns the head; in a chain of three, index 2 takes two steps to the last entry and
  // index 3 ends at null.
  for (; e && index; --index) e = next_of(e);
  return e;
}

// An entry that is not in the chain is neither unlinked nor freed, and the head comes back
// unchanged.
GlobalHandle remove_transfer(GlobalHandle first, GlobalHandle entry) {
  if (!entry) return first;
  GlobalHandle previous = nullptr;
  for (GlobalHandle e = first; e; previous = e, e = next_of(e)) {
    if (e != entry) continue;
    // The link is stored in the entry itself, so it has to be read before the entry is freed.
    GlobalHandle next = next_of(e);
    if (previous)
      set_next(previous, next);
    else
      first = next;
    free_transfer_entry(e);
    break;
  }
  return first;
}

std::string transfer_list_line(const TransferEntry& entry, const char* send_word,
                               const char* receive_word) {
  const char* word = entry.send ? send_word : receive_word;
  std::string line = word ? word : "";
  // The bounded length keeps the read inside the field even when the text fills it without a
  // terminator.
  const std::string local(entry.local_file, strnlen(entry.local_file, sizeof entry.local_file));
  // Nothing is put between word and name, so a wanted space must be part of the word.
  return line + file_name_part(local.c_str());
}

GlobalHandle open_transfer_context(GlobalHandle head, void* owner, GlobalHandle list,
                                   GlobalHandle options, const char* title,
                                   const char* list_file, const char* working_directory,
                                   HelpSetContextProc set_context,
                                   HelpRestoreContextProc restore_context,
                                   std::uint16_t hide_default_list_button,
                                   const char* pre_processing, const char* post_processing) {
  // A second call for the same owner reuses its context: the fields set below are overwritten,
  // while the working list, entry under edit, chosen file and change flags stay.
  GlobalHandle context = find_transfer_context(head, owner);
  if (!context) {
    context = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, sizeof(TransferDialogContext));
    void* place = context ? global_lock(context) : nullptr;
    if (!place) {
      if (context) global_free(context);
      return head;
    }
    // Constructs the object in the raw block before later locks treat it as a
    // TransferDialogContext.
    new (place) TransferDialogContext();
    global_unlock(context);
    if (!head) {
      head = context;
    } else {
      GlobalHandle last = head;
      for (GlobalHandle c = head; c; c = next_context_of(c)) last = c;
      LockedContext l(last);
      if (!l) {
        // Nothing links to the new block yet, so it is freed here and the chain stays as it was.
        global_free(context);
        return head;
      }
      l->next = context;
    }
  }
  LockedContext c(context);
  if (!c) return head;
  c->owner = owner;
  // Options, list and title are kept as handles and a pointer, not copied, so they must stay valid
  // while the context uses them. The file, directory and command texts are copied.
  c->options = options;
  c->default_list = list;
  c->title = title;
  set_text(c->list_file, list_file);
  set_text(c->working_directory, working_directory);
  c->set_help_context = set_context;
  c->restore_help_context = restore_context;
  c->hide_default_list_button = hide_default_list_button;
  LockedBlock<TransferOptions> o(options);
  // An empty argument counts as not given: "" with "prep.bat" in the options stores "prep.bat". If
  // the options cannot be locked either, the command is empty.
  const char* pre = pre_processing && pre_processing[0] ? pre_processing
                    : o                                ? o->pre_processing
                                                       : "";
  const char* post = post_processing && post_processing[0] ? post_processing
                     : o                                  ? o->post_processing
                                                          : "";
  set_text(c->pre_processing, pre);
  set_text(c->post_processing, post);
  return head;
}

GlobalHandle find_transfer_context(GlobalHandle head, void* owner) {
  for (GlobalHandle c = head; c; c = next_context_of(c)) {
    LockedContext context(c);
    // The handle is returned with this lock released, so the caller locks the context again to use
    // it.
    if (context && context->owner == owner) return c;
  }
  return nullptr;
}

// Frees the context block alone; the lists, options and chosen file whose handles it holds must be
// released elsewhere. An owner without a context leaves the chain unchanged.
GlobalHandle close_transfer_context(GlobalHandle head, void* owner) {
  GlobalHandle previous = nullptr;
  for (GlobalHandle c = head; c; previous = c, c = next_context_of(c)) {
    GlobalHandle next;
    {
      // This scope ends the lock before the block is unlinked and freed, with the successor
      // already saved.
      LockedContext context(c);
      if (!context || context->owner != owner) continue;
      next = context->next;
    }
    if (previous) {
      LockedContext p(previous);
      if (p) p->next = next;
    } else {
      head = next;
    }
    global_free(c);
    break;
  }
  return head;
}

// Returned by reference so that callers can store back the head that opening or closing a context
// gives them.
GlobalHandle& transfer_context_chain() {
  static GlobalHandle head = nullptr;
  return head;
}

}  // namespace zent
