// The Transfer command's rules: which steps bring the files up to date, its question, the default list and the hand-over to the file-transfer library.
#include "app/transfer_client.h"

#include <cstring>

#include "app/app_state.h"
#include "app/frame_state.h"
#include "core/document/document.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "transfer/transfer_chain.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_records.h"

namespace zent {

namespace {

bool has_name(const DocumentFile* file) { return file && file->path[0]; }

// The path's file name: behind its last '\' (or ':' of a bare drive).
std::string file_name_of(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Runs the steps in their order; the first that fails stops the rest.
bool run_update_steps(TransferClientPlatform& platform, unsigned steps) {
  if ((steps & TRANSFER_STEP_EXPORT) && !platform.export_file()) return false;
  if ((steps & TRANSFER_STEP_SAVE) && !platform.save()) return false;
  return true;
}

// The default list as the library's entries: whatever "create_list_of_transfers" gives for
// the directory, then one entry per file made by "create_new_transfer".
GlobalHandle build_default_list(TransferClientPlatform& platform, GlobalHandle options,
                                const DefaultTransferList& plan, bool can_create) {
  bool found = false;
  GlobalHandle first = platform.create_list_of_transfers(options, plan.directory.c_str(), &found);
  if (!found) first = nullptr;
  if (!can_create) return first;
  for (const DefaultTransferEntry& e : plan.entries) {
    GlobalHandle entry = platform.create_new_transfer(options, e.local_file.c_str(), e.name.c_str());
    if (entry) first = append_default_entry(first, entry);
  }
  return first;
}

}  // namespace

unsigned transfer_update_steps(const TransferDocumentState& state) {
  unsigned steps = 0;
  if (state.not_exported && state.has_export_name) steps |= TRANSFER_STEP_EXPORT;
  if (state.modified && state.has_current_name) steps |= TRANSFER_STEP_SAVE;
  return steps;
}

std::string transfer_step_words(unsigned steps) {
  struct Word {
    unsigned step;
    unsigned text_id;
  };
  static const Word words[] = {{TRANSFER_STEP_EXPORT, IDS_TRANSFER_STEP_EXPORT},
                               {TRANSFER_STEP_SAVE, IDS_TRANSFER_STEP_SAVE}};
  std::string joined;
  for (const Word& w : words) {
    if (!(steps & w.step)) continue;
    if (!joined.empty()) joined += '/';
    joined += text(w.text_id);
  }
  return joined;
}

DefaultTransferList default_transfer_list(const char* current_path, const char* export_path) {
  DefaultTransferList list;
  const std::string current = current_path ? current_path : "";
  const std::string exported = export_path ? export_path : "";
  const std::size_t slash = current.rfind('\\');
  if (slash != std::string::npos) list.directory = current.substr(0, slash + 1);
  if (!current.empty()) {
    list.entries.push_back({current, file_name_of(current)});
    char list_file[kPathBufferSize] = "";
    if (replace_extension(list_file, current.c_str(), kTransferListExtension, sizeof list_file)) {
      list.has_list_file = true;
      list.list_file = list_file;
    }
  }
  if (!exported.empty()) list.entries.push_back({exported, file_name_of(exported)});
  return list;
}

TransferDocumentState current_transfer_document_state() {
  TransferDocumentState state;
  if (app_state) {
    state.not_exported = app_state->not_exported != 0;
    state.modified = app_state->document_modified != 0;
  }
  state.has_export_name = has_name(export_file);
  state.has_current_name = has_name(current_file);
  return state;
}

GlobalHandle append_default_entry(GlobalHandle first, GlobalHandle entry) {
  if (!entry) return first;
  {
    LockedBlock<TransferEntry> made(entry);
    if (!made) {
      global_free(entry);
      return first;
    }
    made->text = 1;
    made->send = 1;
    made->next = nullptr;
  }
  if (!first) return entry;
  // The walk ends at the last entry, or at one that cannot be locked: the new entry cannot
  // be linked behind that one and is freed rather than lost.
  LockedBlock<TransferEntry> last(last_transfer_in_chain(first));
  if (!last) {
    global_free(entry);
    return first;
  }
  last->next = entry;
  return first;
}

int transfer_command(TransferClientPlatform& platform, GlobalHandle options) {
  if (!platform.library_loaded()) return 0;
  const bool can_create = platform.has_create_new_transfer();

  const unsigned steps = transfer_update_steps(current_transfer_document_state());
  if (steps) {
    const int answer = platform.ask(transfer_step_words(steps));
    if (answer == BUTTON_YES) {
      if (!run_update_steps(platform, steps)) return 0;
    } else if (answer != BUTTON_NO) {
      return 0;  // Cancel, or a box that could not be shown
    }
  }

  // The names as they are now: an export or save under Yes may have just made them.
  const DefaultTransferList plan = default_transfer_list(current_file ? current_file->path : nullptr,
                                                         export_file ? export_file->path : nullptr);
  GlobalHandle first = build_default_list(platform, options, plan, can_create);

  const int drive = platform.current_drive();
  const bool shown = platform.run_transfer_dialog(
      first, options, plan.has_list_file ? plan.list_file.c_str() : nullptr, open_directory());
  // Without the dialog nobody took the list over.
  if (!shown) free_transfer_chain(first, global_free);
  if (drive > 0) platform.set_current_drive(drive);

  // The library may have received into the document's own file.
  return platform.post_or_defer_change_check();
}

}  // namespace zent
