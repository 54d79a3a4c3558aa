// The File menu's commands, the Open and Save as runs, the changed-on-disk checks and the
// document helpers they share.
#include "app/file_commands.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/dispatch.h"
#include "app/file_dialogs.h"
#include "app/file_prompts.h"
#include "app/frame_state.h"
#include "app/help_status.h"
#include "core/document/document.h"
#include "core/document/edition_hooks.h"
#include "core/document/file_sharing.h"
#include "core/formats/diagram_file.h"
#include "core/formats/text_stream.h"
#include "core/model/construct.h"
#include "core/model/factory.h"
#include "core/platform/codepage.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/undo.h"
#include "editor/view.h"
#include "editor/view_commands.h"
#include "render/colors.h"

namespace zent {

namespace {

FileCommandHost host;

constexpr unsigned kInsertDialogTitleId = 15;

// Whether an attached add-in sent the request being served.
bool sent_request() {
  return document_host().serving_sent_request && document_host().serving_sent_request();
}
void renew_titles() {
  if (host.renew_titles) host.renew_titles();
}
void arrow_cursor() {
  if (host.arrow_cursor) host.arrow_cursor();
}
void rebuild_recent_menu() {
  if (host.rebuild_recent_menu) host.rebuild_recent_menu();
}

int run_dialog(WindowRef owner, unsigned title_id, FileDialogRun* run) {
  return host.run_file_dialog ? host.run_file_dialog(owner, title_id, run) : 0;
}

// Names and patterns compare without regard to case, as the file system takes them.
bool same_text(const char* a, const char* b) {
  a = a ? a : "";
  b = b ? b : "";
  for (; *a && *b; ++a, ++b)
    if (ansi_upper_char(*a) != ansi_upper_char(*b)) return false;
  return *a == *b;
}

// The directory part of a path (up to its name, at least "C:\"), into `out`.
void directory_of(const char* path, char* out, std::size_t size) {
  out[0] = '\0';
  if (!path) return;
  const char* name = path + std::strlen(path);
  while (name > path && name[-1] != '\\' && name[-1] != '/' && name[-1] != ':') --name;
  std::size_t length = static_cast<std::size_t>(name - path);
  // "C:\" keeps its backslash; a deeper directory is named without it.
  if (length > 3 && (path[length - 1] == '\\' || path[length - 1] == '/')) --length;
  if (length >= size) return;
  std::memcpy(out, path, length);
  out[length] = '\0';
}

// The name of a path after its directory, without its extension.
std::string base_name(const char* path) {
  const char* name = path ? path : "";
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  std::string base = name;
  std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  return base;
}

// The dialog's directory at its end: what it says, else the process's current one.
void dialog_directory(const FileDialogRun& run, char* out, std::size_t size) {
  if (run.directory[0]) {
    copy_bounded(out, run.directory, size);
    return;
  }
  if (!get_current_dir(out, size)) out[0] = '\0';
}

void change_directory(const char* path) {
  if (!path || !*path) return;
  if (host.change_directory) {
    host.change_directory(path);
    return;
  }
  std::error_code ignored;
  std::filesystem::current_path(path, ignored);
}

// The Open pair and the one of the other pairs it equals.
enum class OpenPair { none, save, source, export_pair };

OpenPair matched_pair() {
  const FilePaths& p = *file_paths;
  OpenPair matched = OpenPair::none;
  auto equal = [&p](const char* dir, const char* pattern) {
    return same_text(p.open_dir, dir) && same_text(p.open_pattern, pattern);
  };
  // The last match counts.
  if (equal(p.source_dir, p.source_pattern)) matched = OpenPair::source;
  if (equal(p.export_dir, p.export_pattern)) matched = OpenPair::export_pair;
  if (equal(p.save_dir, p.save_pattern)) matched = OpenPair::save;
  return matched;
}

char* pair_dir(OpenPair pair) {
  FilePaths& p = *file_paths;
  switch (pair) {
    case OpenPair::save: return p.save_dir;
    case OpenPair::source: return p.source_dir;
    case OpenPair::export_pair: return p.export_dir;
    default: return nullptr;
  }
}

char* pair_pattern(OpenPair pair) {
  FilePaths& p = *file_paths;
  switch (pair) {
    case OpenPair::save: return p.save_pattern;
    case OpenPair::source: return p.source_pattern;
    case OpenPair::export_pair: return p.export_pattern;
    default: return nullptr;
  }
}

// Option o: its value names the Open directory and, with '*' or '?' in its name, the pattern;
// both go to the matched pair too. A pattern that does not fit keeps the old one.
void take_open_option(const char* target, OpenPair pair) {
  FilePaths& p = *file_paths;
  std::string value = target;
  std::size_t cut = value.find_last_of("\\:");
  std::size_t name_start = cut == std::string::npos ? 0 : cut + 1;
  std::string name = value.substr(name_start);
  if (name.find_first_of("*?") != std::string::npos) {
    if (name.size() < sizeof p.open_pattern) {
      copy_bounded(p.open_pattern, name.c_str(), sizeof p.open_pattern);
      ansi_upper(p.open_pattern);
      if (char* pattern = pair_pattern(pair)) copy_bounded(pattern, p.open_pattern, 13);
    }
    value.erase(name_start);
  }
  // A trailing backslash goes, unless it follows ':' or another backslash.
  if (value.size() > 1 && value.back() == '\\' && value[value.size() - 2] != ':' &&
      value[value.size() - 2] != '\\')
    value.pop_back();
  if (value.empty() || value.size() >= sizeof p.open_dir) return;
  copy_bounded(p.open_dir, value.c_str(), sizeof p.open_dir);
  normalize_path_case(p.open_dir);
  if (char* dir = pair_dir(pair)) copy_bounded(dir, p.open_dir, sizeof p.open_dir);
}

}  // namespace

bool wants_separate_instance(unsigned keys) {
  if (keys & HELD_KEY_CTRL) return true;
  return use_separate_window(keys, file_in_separate_window) && !is_document_empty();
}

namespace {

int new_command(WindowRef frame, unsigned code) {
  capture_modifier_keys(code == 1);
  if (wants_separate_instance(captured_modifier_keys()))
    return host.start_new_instance && host.start_new_instance(nullptr, false) ? 1 : 0;
  if (!may_replace_document(frame)) return 0;
  new_document(frame, nullptr);
  notify_file_changed(nullptr);
  end_embedding();
  return 1;
}

int open_command(WindowRef frame, unsigned code) {
  capture_modifier_keys(code == 1);
  bool separate = false;
  if (app_state && app_state->program_open_pending) {
    // Asked for by a finished program run: the choice taken when that program started.
    separate = app_state->program_ctrl_held ||
               (app_state->program_open_separate && !is_document_empty());
    app_state->program_open_pending = 0;
  } else {
    separate = wants_separate_instance(captured_modifier_keys());
  }
  if (!separate && !may_replace_document(frame)) return 0;
  return open_file_dialog(frame, separate);
}

int about_command(WindowRef frame) {
  // Measured first: the reserve given back for the box would count as free.
  std::uint32_t free_kb = host.free_memory_kb ? host.free_memory_kb() : 0;
  free_emergency_reserve();
  if (host.show_about_box) host.show_about_box(frame, free_kb);
  alloc_emergency_reserve();
  return 1;
}

// Saves the document under `name` (the status text meanwhile); on success it is unmodified,
// its undo history is gone and the name is the first of the Open recent list. A failed save
// keeps the history.
bool save_under(WindowRef frame, const char* name) {
  show_status_text(IDS_STATUS_SAVING_DIAGRAM);
  // What Undo may bring back lives in the old work file, which a save replaces: it is read in
  // first, so a save that fails part-way still leaves every step to be taken back (when it
  // cannot be read in, Undo is no longer offered).
  if (!hold_bodies_of_undo_steps()) clear_undo_history(frame);
  bool saved = save_document(frame, name, false) != 0;
  if (saved) {
    clear_undo_history(frame);
    set_document_modified(0, 0);
    last_write_ok = 1;
    if (document_host().push_recent_file) document_host().push_recent_file(0, current_file->path);
  }
  show_current_prompt();
  return saved;
}

}  // namespace

void set_file_command_host(const FileCommandHost& h) { host = h; }
const FileCommandHost& file_command_host() { return host; }

// --- Commands -------------------------------------------------------------------------------

int file_command(WindowRef frame, unsigned id, unsigned code) {
  switch (id) {
    case CMD_NEW:
      return new_command(frame, code);
    case CMD_OPEN:
      return open_command(frame, code);
    case CMD_SAVE:
      return save_current(frame, current_file);
    case CMD_SAVE_AS:
    case CMD_SAVE_AS_OTHER:
      return save_command(frame, nullptr);
    case CMD_PRINT:
      return host.print_command ? host.print_command(frame) : 0;
    case CMD_EXIT:
      if (host.close_frame) host.close_frame(frame);
      return 1;
    case CMD_ABOUT:
      return about_command(frame);
    default:
      return 0;
  }
}

int open_file_dialog(WindowRef frame, bool separate) {
  if (!file_paths) return 0;
  FilePaths& p = *file_paths;
  const OpenPair pair = matched_pair();
  const bool option_o = app_state && app_state->open_dialog_at_start;
  if (option_o && app_state->batch_target && *app_state->batch_target)
    take_open_option(app_state->batch_target, pair);

  char saved_dir[sizeof p.open_dir];
  char saved_pattern[sizeof p.open_pattern];
  copy_bounded(saved_dir, p.open_dir, sizeof saved_dir);
  copy_bounded(saved_pattern, p.open_pattern, sizeof saved_pattern);
  char custom_start[5] = "";
  copy_bounded(custom_start, p.custom_filter, sizeof custom_start);

  int result = 0;
  bool read_only = false;
  int filter_index = 0;
  for (;;) {
    FileDialogRun run = {};
    run.type = FILE_DIALOG_OPEN;
    copy_bounded(run.pattern, p.save_pattern, sizeof run.pattern);
    copy_bounded(run.index_pattern, p.open_pattern, sizeof run.index_pattern);
    copy_bounded(run.directory, p.open_dir, sizeof run.directory);
    run.flags = kOfnPathMustExist;
    run.read_only_checked = read_only;
    // A custom filter the user typed keeps the entry the dialog showed last.
    run.filter_index = std::strncmp(custom_start, p.custom_filter, 4) != 0 ? filter_index : 0;
    run.help_id = kOpenDialogHelpContext;
    if (!run_dialog(frame, IDS_OPEN_DIALOG_TITLE, &run)) {
      // Cancel: back to the directory and pattern the dialog started from, which an OK on a
      // file that did not open may have changed.
      copy_bounded(p.open_dir, saved_dir, sizeof p.open_dir);
      copy_bounded(p.open_pattern, saved_pattern, sizeof p.open_pattern);
      renew_titles();
      rebuild_recent_menu();
      break;
    }
    filter_index = run.filter_index;
    read_only = run.read_only_checked;
    // Document names are kept in one case form (as Save as keeps them).
    normalize_path_case(run.path);
    char dialog_dir[260];
    dialog_directory(run, dialog_dir, sizeof dialog_dir);
    take_pattern_from_name(p.open_pattern, sizeof p.open_pattern, run.path);
    // In the case form of the names the run gives back, so that messages name the chosen
    // file relative to it.
    if (dialog_dir[0]) {
      copy_bounded(p.open_dir, dialog_dir, sizeof p.open_dir);
      normalize_path_case(p.open_dir);
    }
    char chosen_dir[260];
    directory_of(run.path, chosen_dir, sizeof chosen_dir);
    const bool in_dialog_dir = same_text(chosen_dir, p.open_dir);
    if (!in_dialog_dir) {
      copy_bounded(p.open_dir, saved_dir, sizeof p.open_dir);
      copy_bounded(p.open_pattern, saved_pattern, sizeof p.open_pattern);
    }
    const bool protect = run.read_only_checked || !run.writable;
    if (separate && !option_o) {
      result = host.start_new_instance && host.start_new_instance(run.path, protect) ? 1 : 0;
      break;
    }
    EnsureFileInfo info = ENSURE_NOT_OPENED;
    if (ensure_file_exists(frame, run.path, true, &info) == 0) {
      open_document(frame, run.path, in_dialog_dir ? OPEN_REMEMBER_DIRECTORY : 0,
                    protect ? OPEN_READ_ONLY : 0);
      result = 1;
      break;
    }
    if (info == ENSURE_CREATED) {
      result = 1;
      break;
    }
    // Declined, in use or not opened: the dialog again.
  }
  if (result && !(separate && !option_o)) {
    notify_file_changed(nullptr);
    end_embedding();
    arrow_cursor();
  }
  if (app_state) app_state->open_dialog_at_start = 0;
  return result;
}

int save_current(WindowRef frame, DocumentFile* file) {
  return save_document_as(frame, file && file->path[0] ? file->path : nullptr);
}

int save_command(WindowRef frame, DocumentFile* file) {
  int saved = save_document_as(frame, file && file->path[0] ? file->path : nullptr);
  notify_file_changed(nullptr);
  return saved;
}

int save_document_as(WindowRef frame, const char* current_name) {
  if (!edition_command_filter(current_file, CMD_SAVE, 0)) return 0;
  // The name is copied: the save rewrites the record it may come from.
  char current[260] = "";
  if (current_name) copy_bounded(current, current_name, sizeof current);
  char name[260] = "";
  int saved = 0;
  if (choose_save_name(frame, current[0] ? current : nullptr, name, sizeof name) && name[0])
    saved = save_under(frame, name) ? 1 : 0;
  else
    rebuild_recent_menu();
  renew_titles();
  return saved;
}

int choose_save_name(WindowRef frame, const char* current_name, char* name, std::size_t size) {
  if (!name || size == 0) return 0;
  name[0] = '\0';
  if (current_name && *current_name) {
    if (check_write_protected_target(frame, current_name)) {
      // Another program's change is overwritten only when the user agrees.
      if (check_before_overwrite(frame) != BUTTON_YES) return 0;
      copy_bounded(name, current_name, size);
      return 1;
    }
    // A write-protected document is saved under another name only.
  }
  // Nobody could answer the dialog of a run without a person: nothing is saved.
  if (!file_paths || is_batch_run()) return 0;
  FilePaths& p = *file_paths;
  const char* document = current_file ? current_file->path : "";
  char proposed[260] = "";
  propose_target_name(proposed, sizeof proposed, 1, p.save_pattern, p.save_dir);
  free_emergency_reserve();
  int chosen = 0;
  for (;;) {
    FileDialogRun run = file_dialog_run(FILE_DIALOG_SAVE_AS, proposed, p.save_pattern, p.save_dir,
                                        kSaveDialogFlags, kSaveAsDialogHelpContext);
    if (!run_dialog(frame, IDS_SAVE_AS_DIALOG_TITLE, &run)) break;
    copy_bounded(proposed, run.path, sizeof proposed);
    if (!check_write_protected_target(frame, run.path)) continue;
    if (document[0] && is_same_file(run.path, document)) {
      int answer = check_before_overwrite(frame);
      if (answer == BUTTON_CANCEL) break;
      if (answer != BUTTON_YES) continue;
    }
    char dialog_dir[260];
    dialog_directory(run, dialog_dir, sizeof dialog_dir);
    char chosen_dir[260];
    directory_of(run.path, chosen_dir, sizeof chosen_dir);
    if (dialog_dir[0] && same_text(chosen_dir, dialog_dir)) {
      const bool open_follows =
          same_text(p.open_dir, p.save_dir) && same_text(p.open_pattern, p.save_pattern);
      take_pattern_from_name(p.save_pattern, sizeof p.save_pattern, run.path);
      copy_bounded(p.save_dir, dialog_dir, sizeof p.save_dir);
      normalize_path_case(p.save_dir);
      if (open_follows) {
        copy_bounded(p.open_dir, p.save_dir, sizeof p.open_dir);
        copy_bounded(p.open_pattern, p.save_pattern, sizeof p.open_pattern);
      }
    }
    if (std::strlen(run.path) >= size) break;
    copy_bounded(name, run.path, size);
    normalize_path_case(name);
    chosen = 1;
    break;
  }
  alloc_emergency_reserve();
  // Another name: the next export proposes a name of its own.
  if (chosen && export_file && !same_text(base_name(name).c_str(), base_name(document).c_str())) {
    if (export_file->stream) stream_close(export_file->stream);
    std::memset(export_file, 0, sizeof *export_file);
  }
  return chosen;
}

// --- Documents ------------------------------------------------------------------------------

namespace {

// The untitled diagram of the standard file becomes the document; the old one is gone.
void make_untitled_document(WindowRef window, const char* standard_name) {
  Construct* tree = load_standard_file(window, standard_name, IDS_STANDARD_NEW_FILE);
  if (!tree) tree = wrap_in_segment(nullptr, true);
  set_diagram_tree(window, tree);
  if (current_file) current_file->path[0] = '\0';
  renew_titles();
  arrow_cursor();
  if (document_host().refresh_views) document_host().refresh_views(window);
}

}  // namespace

void new_document(WindowRef window, const char* standard_name) {
  discard_document(window, false);
  make_untitled_document(window, standard_name);
}

void discard_document(WindowRef window, bool keep_views) {
  set_document_modified(0, 0);
  if (app_state) {
    app_state->not_generated = 0;
    app_state->not_exported = 0;
  }
  // The windows let go of the old tree and it is freed with them.
  close_diagram_views(diagram_root(), keep_views);
  close_document_files();
  if (document_host().busy_cursor) document_host().busy_cursor(true);
  short_info = static_cast<char*>(free_block(short_info));
  last_modification = static_cast<char*>(free_block(last_modification));
}

void close_document_files() {
  close_work_file();
  converted_file_name[0] = '\0';
  for (DocumentFile* file : {current_file, export_file}) {
    if (!file) continue;
    if (file->stream) stream_close(file->stream);
    std::memset(file, 0, sizeof *file);
  }
}

int open_command_line_file(WindowRef frame, const char* name) {
  int opened = 0;
  bool document_made = false;
  // The folders the settings or the system gave take the case form of document names, so
  // that messages and titles name the start-up file relative to them.
  if (file_paths) {
    normalize_path_case(file_paths->open_dir);
    normalize_path_case(file_paths->save_dir);
  }
  if (name && *name && has_memory_for_command(CMD_OPEN)) {
    char path[260] = "";
    if (std::strlen(name) >= sizeof path) {
      // Too long for a document's name: refused whole, never cut to another file's name.
      message_box(IDS_UNABLE_TO_OPEN, 0, 0, name);
    } else {
      copy_bounded(path, name, sizeof path);
      normalize_path_case(path);
      if (!add_default_extension(path, sizeof path, settings.default_extension) &&
          !file_name_extension(path)) {
        message_box(IDS_UNABLE_TO_OPEN, 0, 0, path);
      } else {
        EnsureFileInfo info = ENSURE_NOT_OPENED;
        if (is_unattended_run() || ensure_file_exists(frame, path, true, &info) == 0) {
          const bool read_only = app_state && (app_state->batch_print || app_state->read_only_start);
          opened = open_document(frame, path, 0, read_only ? OPEN_READ_ONLY : 0);
          document_made = true;  // a failed open leaves its own untitled diagram
        } else if (info == ENSURE_CREATED) {
          opened = 1;
          document_made = true;
        }
      }
    }
  }
  change_directory(open_directory());
  if (!document_made) new_document(frame, nullptr);
  return opened;
}

int ensure_file_exists(WindowRef frame, const char* name, bool ask, EnsureFileInfo* info) {
  EnsureFileInfo found = ENSURE_NOT_OPENED;
  int result = 1;
  if (name && *name) {
    TextStream* probe = stream_open(name, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_NONE, 0);
    const std::uint8_t error = last_stream_error;
    if (probe) {
      // The probe is closed at once: a handle left open would stand in the save's way.
      stream_close(probe);
      found = ENSURE_EXISTS;
      result = 0;
    } else if (error == DOS_ERROR_FILE_NOT_FOUND || error == DOS_ERROR_PATH_NOT_FOUND) {
      if (ask && !sent_request() &&
          show_file_message(IDS_FILE_DOES_NOT_EXIST, BOX_YES_NO | BOX_ICON_QUESTION, name) != BUTTON_YES) {
        found = ENSURE_DECLINED;
      } else {
        // An untitled diagram saved under the name creates the file.
        new_document(frame, nullptr);
        if (current_file && save_under(frame, name)) {
          found = ENSURE_CREATED;
          renew_titles();
        } else if (current_file) {
          // Not created: the diagram stays untitled rather than naming a missing file.
          current_file->path[0] = '\0';
        }
      }
    } else if (error == DOS_ERROR_SHARING_VIOLATION) {
      if (ask) show_file_message(IDS_FILE_ALREADY_IN_USE, 0, name);
      found = ENSURE_IN_USE;
    }
  }
  if (info) *info = found;
  return result;
}

// --- Changes on disk ------------------------------------------------------------------------

void check_changed_on_disk(WindowRef frame) {
  if (!current_file || !current_file->path[0] || !current_file->time_stamp) return;
  const std::uint32_t now = get_file_time(current_file->path);
  if (now == 0 || now == current_file->time_stamp) return;
  const bool modified = app_state && app_state->document_modified;
  int answer;
  if (sent_request()) {
    // Changes nobody was asked about are never thrown away.
    answer = modified ? BUTTON_NO : BUTTON_YES;
  } else {
    answer = show_file_message(modified ? IDS_FILE_CHANGED_DISCARD_RELOAD : IDS_FILE_CHANGED_RELOAD,
                               BOX_YES_NO | BOX_ICON_QUESTION, current_file->path);
  }
  current_file->time_stamp = now;
  if (answer == BUTTON_YES) reload_document(frame);
}

int check_before_overwrite(WindowRef frame) {
  (void)frame;
  if (!current_file || !current_file->path[0] || !current_file->time_stamp) return BUTTON_YES;
  const std::uint32_t now = get_file_time(current_file->path);
  if (now == 0 || now == current_file->time_stamp) return BUTTON_YES;
  int answer;
  if (sent_request()) {
    const bool modified = app_state && app_state->document_modified;
    answer = modified ? BUTTON_CANCEL : BUTTON_YES;
  } else {
    answer = show_file_message(IDS_FILE_CHANGED_OVERWRITE,
                               BOX_YES_NO_CANCEL | BOX_ICON_QUESTION, current_file->path);
  }
  // Declined: the stored time stays, so the next save asks again.
  if (answer == BUTTON_YES) current_file->time_stamp = now;
  return answer;
}

void reload_document(WindowRef frame) {
  if (!current_file || !current_file->path[0]) return;
  if (host.send_frame_command) host.send_frame_command(frame, CMD_ESCAPE);
  char path[260];
  copy_bounded(path, current_file->path, sizeof path);
  const std::uint16_t flags =
      current_file->write_protected ? (OPEN_READ_ONLY | OPEN_KEEP_VIEWS) : OPEN_KEEP_VIEWS;
  open_document(frame, path, 0, flags);
  arrow_cursor();
}

// --- Notices and helpers --------------------------------------------------------------------

void notify_file_changed(const char* path) {
  if (!host.notify_addin) return;
  host.notify_addin(path ? path : current_file ? current_file->path : "");
}

void end_embedding() {
  if (app_state) app_state->embedded_start = 0;
  renew_titles();
}

std::uint32_t get_file_time(const char* path) {
  return path && *path ? file_modification_time(path) : 0;
}

int is_document_empty() {
  for (Construct* segment = diagram_root(); segment; segment = segment->next)
    if (segment_has_content(segment)) return 0;
  if (current_file && current_file->path[0]) return 0;
  if (app_state && app_state->document_modified) return 0;
  return 1;
}

void format_file_name(char* buffer, std::size_t size, const char* path) {
  if (!buffer || size == 0) return;
  if (!path || !*path)
    copy_bounded(buffer, text(IDS_UNTITLED).c_str(), size);
  else
    copy_bounded(buffer, shown_path(path), size);
}

int show_file_message(std::uint16_t id, std::uint16_t style, const char* path) {
  char name[260];
  format_file_name(name, sizeof name, path);
  return message_box(id, style, 0, name);
}

// --- The documents' host ----------------------------------------------------------------------

int insert_file_dialog(WindowRef window, char* path) {
  if (!path) return 0;
  path[0] = '\0';
  if (!file_paths) return 0;
  FilePaths& p = *file_paths;
  FileDialogRun run = file_dialog_run(FILE_DIALOG_INSERT, nullptr, p.insert_pattern, p.insert_dir,
                                      kOfnPathMustExist | kOfnHideReadOnly, 0);
  if (!run_dialog(window, kInsertDialogTitleId, &run) || !run.path[0]) return 0;
  char dialog_dir[260];
  dialog_directory(run, dialog_dir, sizeof dialog_dir);
  if (dialog_dir[0]) copy_bounded(p.insert_dir, dialog_dir, sizeof p.insert_dir);
  take_pattern_from_name(p.insert_pattern, sizeof p.insert_pattern, run.path);
  copy_bounded(path, run.path, 260);
  return 1;
}

namespace {

// The documents call it after a failed open, which has discarded the old document already
// (keeping the windows a reload asked to keep).
void host_new_document(WindowRef window, const char* standard_name) {
  make_untitled_document(window, standard_name);
}

}  // namespace

void fill_file_command_document_host(DocumentHost* documents) {
  if (!documents) return;
  documents->discard_document = discard_document;
  documents->new_document = host_new_document;
  documents->insert_file_dialog = insert_file_dialog;
}

}  // namespace zent
