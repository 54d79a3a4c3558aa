// Win32 side of the program's file-transfer client: the library's exports bound by name when a command needs them, the Transfer and File transfer settings commands, and the options' settings hooks.
#include "app/transfer_client_win.h"

#include <direct.h>

#include <string>

#include "app/export_command.h"
#include "app/file_commands.h"
#include "app/frame_helpers.h"
#include "app/frame_helpers_win.h"
#include "app/frame_win.h"
#include "app/help_status_win.h"
#include "app/startup_win.h"
#include "app/transfer_client.h"
#include "core/document/document.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "transfer/transfer_records.h"

namespace zent {

namespace {

// The library's exports as this program calls them.
using CreateListProc = HGLOBAL(WINAPI*)(HGLOBAL options, const TransferFileNode* first,
                                        const char* directory);
using CreateTransferProc = HGLOBAL(WINAPI*)(HGLOBAL options, const char* local_file,
                                            const char* default_remote);
using TransferDialogProc = WORD(WINAPI*)(HWND owner, HGLOBAL first, HGLOBAL options,
                                         const char* title, const char* list_file,
                                         const char* working_directory,
                                         HpmSetContextProc set_context,
                                         HpmRestoreContextProc restore_context,
                                         HpmEnableModelessProc enable_modeless,
                                         WORD hide_default_list_button,
                                         const char* pre_processing, const char* post_processing);
using SettingsDialogProc = WORD(WINAPI*)(HWND owner, HGLOBAL options, const char* title,
                                         HpmSetContextProc set_context,
                                         HpmRestoreContextProc restore_context,
                                         HpmEnableModelessProc enable_modeless, WORD hide_flag);
using LoadOptionsProc = HGLOBAL(WINAPI*)(HWND frame, HGLOBAL options, const char* section,
                                         const char* file, WORD ctl3d_flag, HINSTANCE ctl3d);
using SaveOptionsProc = WORD(WINAPI*)(HWND frame, HGLOBAL options, const char* section,
                                      const char* file);

// An export of the loaded transfer library, looked up now (null: no library or no export).
template <typename Proc>
Proc transfer_export(const char* name) {
  // Proc alone fixes the signature and nothing checks it against the export, so each alias above
  // must match the library's function exactly.
  return library_entry<Proc>(transfer_library, name);
}

// The options may only be loaded and saved through a library that answered the version.
bool transfer_library_usable() { return transfer_library && !transfer_library_unusable; }

// Carries the steps of one Transfer command to Win32 and to the library. The frame serves as owner
// of the boxes and dialogs, and each export is looked up by the method that needs it, so a missing
// one costs only its own step.
class WinTransferPlatform : public TransferClientPlatform {
 public:
  explicit WinTransferPlatform(HWND frame) : frame_(frame) {}

  // Only the handle counts here; the settings hooks below also refuse a library marked unusable.
  bool library_loaded() override { return transfer_library != nullptr; }
  int ask(const std::string& words) override {
    return message_box(IDS_TRANSFER_QUESTION, BOX_YES_NO_CANCEL | BOX_ICON_QUESTION, 0,
                       words.c_str());
  }
  int export_file() override { return run_export(frame_, kExportCommand); }
  int save() override { return save_current(frame_, current_file); }

  GlobalHandle create_list_of_transfers(GlobalHandle options, const char* directory,
                                        bool* found) override {
    // Null comes back both for a missing export and for a library that made no list, so *found is
    // what tells the two apart.
    auto create = transfer_export<CreateListProc>("create_list_of_transfers");
    *found = create != nullptr;
    // The null node list leaves the directory as the only source named to the library.
    return create ? create(static_cast<HGLOBAL>(options), nullptr, directory) : nullptr;
  }
  // Must run before create_new_transfer: it looks the export up and keeps the pointer that the
  // later call uses. Without it create_new_transfer answers null even if the library has the
  // export.
  bool has_create_new_transfer() override {
    create_transfer_ = transfer_export<CreateTransferProc>("create_new_transfer");
    return create_transfer_ != nullptr;
  }
  GlobalHandle create_new_transfer(GlobalHandle options, const char* local_file,
                                   const char* name) override {
    return create_transfer_ ? create_transfer_(static_cast<HGLOBAL>(options), local_file, name)
                            : nullptr;
  }
  bool run_transfer_dialog(GlobalHandle first, GlobalHandle options, const char* list_file,
                           const char* working_directory) override {
    auto transfer = transfer_export<TransferDialogProc>("Transferieren");
    // False means only that the export is missing. The dialog's own result is dropped, so true
    // says that it ran, not that anything was transferred.
    if (!transfer) return false;
    // Held in a local so that the pointer from c_str() stays valid for the whole run of the
    // dialog.
    const std::string title = text(IDS_PROGRAM_TITLE);
    transfer(frame_, static_cast<HGLOBAL>(first), static_cast<HGLOBAL>(options), title.c_str(),
             list_file, working_directory, EXHPMSETCONTEXT, EXHPMRESTORECONTEXT,
             EXENABLEMODELESSWINDOWS, 0, nullptr, nullptr);
    return true;
  }

  // The C runtime counts drives from 1, so 3 is C:. _chdrive takes the same numbers, and a value
  // read here can be handed back to set_current_drive unchanged.
  int current_drive() override { return _getdrive(); }
  void set_current_drive(int drive) override { _chdrive(drive); }

  // The zent:: is needed: unqualified, the name would find this member, which takes no argument,
  // and not the function that takes the frame.
  int post_or_defer_change_check() override { return zent::post_or_defer_change_check(frame_); }

 private:
  HWND frame_;
  // Null until has_create_new_transfer has found the export.
  CreateTransferProc create_transfer_ = nullptr;
};

// Runs as a settings hook. When the library is unusable or lacks the export, transfer_options
// keeps the handle it had.
void load_transfer_options(void* frame, const char* section, const char* file) {
  if (!transfer_library_usable()) return;
  auto load = transfer_export<LoadOptionsProc>("process_load_transfer_options");
  if (!load) return;
  HGLOBAL loaded = load(static_cast<HWND>(frame), static_cast<HGLOBAL>(transfer_options), section,
                        file, ctl3d_enabled, static_cast<HINSTANCE>(ctl3d_library));
  // A library that gives nothing back keeps the block the program holds: dropping it would
  // lose it without a free.
  if (loaded) transfer_options = loaded;
}

// Answers 1 when there is no usable library or export, so that having nothing to save is not taken
// for a failed write; only a 0 from the library itself gives 0.
int save_transfer_options(void* frame, const char* section, const char* file) {
  if (!transfer_library_usable()) return 1;
  auto save = transfer_export<SaveOptionsProc>("process_save_transfer_options");
  if (!save) return 1;
  // Reduces the library's WORD to 1 or 0: an answer of 5 becomes 1.
  return save(static_cast<HWND>(frame), static_cast<HGLOBAL>(transfer_options), section, file) ? 1
                                                                                               : 0;
}

}  // namespace

int transfer_command(HWND frame, void* options) {
  // The platform lives for this one command, so no looked-up pointer outlasts it. Its type also
  // selects the overload in app/transfer_client.h, so the next call does not recurse.
  WinTransferPlatform platform(frame);
  return transfer_command(platform, options);
}

int transfer_settings_command(HWND frame) {
  auto dialog = transfer_export<SettingsDialogProc>("set_default_transfer_options");
  // A missing library or export gives the same 0 as a dialog that changed nothing.
  if (!dialog) return 0;
  const std::string title = text(IDS_PROGRAM_TITLE);
  // The dialog gives back only a WORD, so the handle in transfer_options stays the same across the
  // call, unlike in load_transfer_options.
  const WORD changed = dialog(frame, static_cast<HGLOBAL>(transfer_options), title.c_str(),
                              EXHPMSETCONTEXT, EXHPMRESTORECONTEXT, EXENABLEMODELESSWINDOWS, 0);
  if (!changed) return 0;
  settings.settings_changed = 1;
  return 1;
}

void install_transfer_settings_hooks() {
  // Starts from a copy of the hooks in force and replaces two members, so the others survive. A
  // later set_settings_hooks with a freshly built record would drop these two again.
  SettingsHooks hooks = settings_hooks();
  hooks.load_transfer_options = load_transfer_options;
  hooks.save_transfer_options = save_transfer_options;
  set_settings_hooks(hooks);
}

}  // namespace zent
