// Documents: the descriptors, the kind of a file, the load dispatcher, open, the embedded load, insert, standard files and the work file.
#include "core/document/document.h"

#include <cstring>
#include <string>

#include "core/platform/codepage.h"
#include "core/model/copy_free.h"
#include "core/platform/dos_file.h"
#include "core/document/document_internal.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/platform/profile.h"
#include "core/formats/segment_bodies.h"
#include "core/settings/settings.h"
#include "core/source/source_parser.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"
#include "core/model/tree_fixup.h"

namespace zent {

using namespace document_detail;

// These four point into g_block: they are null until alloc_document_files has run and again after
// free_document_files, so the code below tests them before use.
DocumentFile* current_file = nullptr;
DocumentFile* generate_file = nullptr;
DocumentFile* work_file = nullptr;
DocumentFile* export_file = nullptr;
// Filled by open_document after a FILE_KIND_VRX_BINARY file has loaded; that branch leaves
// current_file without a path.
char converted_file_name[260] = "";
std::uint16_t last_write_ok = 0;

namespace {

DocumentFile* g_block = nullptr;  // the four records, in this order

// The first three characters of two version texts, compared as text ("2.5" < "3.0").
int compare_version_text(const char* a, const char* b) { return std::strncmp(a, b, 3); }

// The edition code of string `id` padded to three characters, then its NUL.
void padded_code_of_text(unsigned id, char out[4]) {
  // A shorter code is filled up with spaces: "AB" becomes 'A', 'B', ' ', NUL, so out holds four
  // defined bytes for memcmp.
  char code[8] = "";
  load_text(id, code, sizeof code);
  std::size_t i = 0;
  for (; i < 3 && code[i]; ++i) out[i] = code[i];
  for (; i < 3; ++i) out[i] = ' ';
  out[3] = '\0';
}

// Compares four bytes, so the fourth byte read from the file must be NUL as well.
bool same_code(const char first[4], unsigned id) {
  char code[4];
  padded_code_of_text(id, code);
  return std::memcmp(first, code, 4) == 0;
}

// A separator at the end of a directory, of the kind the directory already uses.
void end_with_separator(char* dir, std::size_t size) {
  // An empty directory stays empty; adding a separator would turn "here" into the root.
  std::size_t n = std::strlen(dir);
  if (n == 0 || is_separator(dir[n - 1])) return;
  // "/tmp/x" gets a slash; "C:\x", a mixed path and a path with no separator at all get a
  // backslash.
  const bool slashes = std::strchr(dir, '/') && !std::strchr(dir, '\\');
  append_bounded(dir, slashes ? "/" : "\\", size);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Host-edition files from before 3.0 begin with their version ("2.5" and a NUL).
bool is_version_first_header(const char first[4]) {
  return is_digit(first[0]) && first[1] == '.' && is_digit(first[2]) && first[3] == '\0';
}

void unlock_stream(DocumentFile* file) {
  if (file && file->stream && file->stream->locked) stream_lock(file->stream, STREAM_UNLOCK);
}

}  // namespace

// --- Descriptors ---------------------------------------------------------------------------------

int alloc_document_files() {
  // A second call keeps the existing records, since the globals and any open streams still refer
  // to them.
  if (g_block) return 1;
  g_block = static_cast<DocumentFile*>(alloc_block(4 * sizeof(DocumentFile)));
  if (!g_block) return 0;
  current_file = &g_block[0];
  generate_file = &g_block[1];
  work_file = &g_block[2];
  export_file = &g_block[3];
  // Segment bodies are looked up through segment_file, which normally rests on the work file
  // record and is moved only for the length of a load.
  segment_file = work_file;
  return 1;
}

void free_document_files() {
  if (!g_block) return;
  // Must come before the block is freed: the path of the file to delete is stored in the work_file
  // record.
  close_work_file();
  for (int i = 0; i < 4; ++i) close_stream(&g_block[i]);
  free_block(g_block);
  g_block = nullptr;
  current_file = generate_file = work_file = export_file = nullptr;
  // segment_file may point into the freed block, so it is cleared with the others.
  segment_file = nullptr;
  remember_document_tree(nullptr);
}

void install_document_hooks() {
  SegmentFileHost host;
  host.open_segment_file = open_segment_file;
  host.close_segment_file = close_segment_file;
  host.finish_diagram_load = finish_diagram_load;
  host.show_busy_cursor = busy;
  set_segment_file_host(host);
}

namespace {

// A cancelled dialog is no failed load: load_ok is set first, and only a load clears it.
Construct* insert_file_source(WindowRef window, int* failed) {
  if (failed) *failed = 0;
  load_ok = 1;
  Construct* tree = insert_file_command(window);
  if (failed && !tree && !load_ok) *failed = 1;
  return tree;
}

// Unlike a cancelled dialog, a missing callback or an empty path counts as a failure here. The
// command number becomes a list index: FACTORY_INSERT_RECENT_FIRST gives 0, the next command gives
// 1.
Construct* insert_recent_source(WindowRef window, std::uint16_t command, int* failed) {
  if (failed) *failed = 0;
  char path[260] = "";
  const DocumentHost& host = document_host();
  if (!host.insert_recent_path ||
      !host.insert_recent_path(command - FACTORY_INSERT_RECENT_FIRST, path, sizeof path) ||
      !path[0]) {
    if (failed) *failed = 1;
    return nullptr;
  }
  // load_ok needs no preset, because load_file_tree clears it first and only a successful load
  // sets it.
  Construct* tree = insert_file(window, path);
  if (failed && !load_ok) *failed = 1;
  return tree;
}

// A name that does not fit is refused, not cut, since a cut name would denote another file. A name
// of 12 characters needs a size of at least 13 for its NUL.
bool parse_temp_name(char* buffer, std::size_t size) {
  char name[260] = "";
  if (!make_temp_file_name(name) || std::strlen(name) >= size) return false;
  copy_bounded(buffer, name, size);
  return true;
}

// load_work_file may have moved the file into the work_file record. Then close_work_file has to
// remove it, so that the stream and the record go too; any other path is simply deleted.
void parse_close_work_file(const char* path) {
  if (work_file && path && is_same_file(work_file->path, path))
    close_work_file();
  else if (path)
    delete_path(path);
}

}  // namespace

// Sets only these four callbacks; other fields of the host keep what the caller put there.
void fill_document_parse_host(SourceParseHost* host) {
  if (!host) return;
  host->make_temp_file_name = parse_temp_name;
  host->load_work_file = load_work_file;
  host->close_work_file = parse_close_work_file;
  host->current_command = running_command;
}

void fill_document_factory_sources(FactorySources* sources) {
  if (!sources) return;
  sources->load_standard_file = load_standard_file;
  sources->insert_file_command = insert_file_source;
  sources->insert_recent_file = insert_recent_source;
}

// --- Kind of a file ------------------------------------------------------------------------------

FileKind detect_file_kind(TextStream* stream) {
  // Without a stream nothing can be recognised, and source text is the answer for whatever is not
  // recognised.
  if (!stream) return FILE_KIND_SOURCE;
  char first[4] = {};
  // A file shorter than four bytes fails every test that depends on the code and can only end as
  // interchange or source text.
  bool four = stream_seek(stream, 0) == 0 && stream_read(stream, first, 4) == 4;
  FileKind kind = FILE_KIND_SOURCE;
  // The whole 4-byte code, its NUL included: a source text may well begin with "JAV".
  if (four && same_code(first, IDS_EDITION_CODE)) {
    kind = FILE_KIND_BINARY;
  } else if (four && (same_code(first, IDS_EDITION_VR) || same_code(first, IDS_EDITION_VRX) ||
                      is_version_first_header(first))) {
    kind = FILE_KIND_VRX_BINARY;
  } else {
    char head[65] = {};
    int n = stream_seek(stream, 0) == 0 ? stream_read(stream, head, 64) : 0;
    // A failed read counts as an empty head, which also keeps the index of the NUL below in range.
    if (n < 0) n = 0;
    head[n] = '\0';
    std::string keyword = text(IDS_WDX_KEYWORD_ZENTAVIR);
    std::size_t k = keyword.size();
    // The keyword must open the file and be followed directly by '=', ':' or ';', so a source that
    // merely starts with the same word stays source. n > k guarantees that head[k] was really
    // read: a keyword of 8 characters needs at least 9 bytes.
    if (k > 0 && static_cast<std::size_t>(n) > k && std::memcmp(head, keyword.data(), k) == 0 &&
        (head[k] == '=' || head[k] == ':' || head[k] == ';'))
      kind = FILE_KIND_WDX;
    else if (four && first[3] == '\0' && is_edition_code(first))
      kind = FILE_KIND_BINARY;
  }
  // Detection leaves the stream at its start, where the loader chosen from the kind begins to
  // read.
  stream_seek(stream, 0);
  return kind;
}

// Returns 1 when the load may go on and 0 when the user declined. Kinds that need no conversion
// return 1 without a question.
int confirm_conversion(DocumentFile* file, std::uint16_t purpose) {
  if (!file) return 0;
  unsigned key = 0;
  unsigned id = 0;
  bool with_path = true;
  if (file->kind == FILE_KIND_VRX_BINARY) {
    key = IDS_KEY_SUPPRESS_VRX_CONV_MSG;
    // The purpose is tested before the source, so the source of the data picks the text only when
    // something other than a document is being opened.
    if (purpose == LOAD_OPEN) {
      id = IDS_CONVERT_VRX_OPEN;
    } else if (file->source == DOC_SOURCE_CLIPBOARD) {
      id = IDS_CONVERT_VRX_CLIPBOARD;
      with_path = false;
    } else if (file->source == DOC_SOURCE_EMBEDDED) {
      id = IDS_CONVERT_VRX_EMBEDDED;
      with_path = false;
    } else {
      id = IDS_CONVERT_VRX_FILE;
    }
  } else if (file->kind == FILE_KIND_WDX) {
    key = IDS_KEY_SUPPRESS_WDX_CONV_MSG;
    id = purpose == LOAD_OPEN ? IDS_CONVERT_WDX_OPEN : IDS_CONVERT_WDX_FILE;
  } else {
    return 1;
  }
  // The settings entry belonging to this kind suppresses the question, which then counts as
  // answered with OK.
  if (read_profile_bool(key, IDS_SECTION_SETTINGS, settings_file_name, 0)) return 1;
  // While a sent request is being served no box is opened, and the conversion goes ahead.
  if (serving_sent_request()) return 1;
  const std::uint16_t style = BOX_OK_CANCEL | BOX_ICON_EXCLAMATION;
  // Clipboard and embedded data have no path to show, so their texts are called without the
  // argument.
  int answer = with_path
                   ? message_box(static_cast<std::uint16_t>(id), style, 0, shown_path(file->path))
                   : message_box(static_cast<std::uint16_t>(id), style, 0);
  return answer == BUTTON_OK ? 1 : 0;
}

// --- Loading -------------------------------------------------------------------------------------

Construct* finish_diagram_load(DocumentFile* file, Construct* segment, Construct* list,
                               WindowRef window) {
  // Reaching this point with load_ok set is not enough: memory may have run out while the reader
  // still returned a partial list.
  if (load_ok && !out_of_memory()) return complete_loaded_tree(window, segment, list);
  // At most one box appears per load: a reader that has already reported the error sets
  // format_error_reported. Lack of memory is not presented as a structural error.
  if (!format_error_reported && !out_of_memory()) {
    std::uint16_t source = file ? file->source : std::uint16_t{DOC_SOURCE_FILE};
    if (source == DOC_SOURCE_CLIPBOARD)
      message_box(IDS_STRUCTURAL_ERROR_CLIPBOARD, 0, 0);
    else if (source == DOC_SOURCE_EMBEDDED)
      message_box(IDS_STRUCTURAL_ERROR_EMBEDDED, 0, 0);
    else
      message_box(IDS_STRUCTURAL_ERROR_FILE, 0, 0, shown_path(file ? file->path : ""));
    format_error_reported = 1;
  }
  // Only list is released; segment, when one was passed, is not touched on this path.
  free_construct_list(window, list);
  return nullptr;
}

Construct* read_binary_diagram(WindowRef window, DocumentFile* file, std::uint16_t flags) {
  // Both flags are set before reading because the outcome is passed back through them, and values
  // left by an earlier load would otherwise decide this one.
  load_ok = 1;
  format_error_reported = 0;
  Construct* list = read_diagram_file(window, file, flags);
  // A failing flush makes the whole read fail even if a list came back. It has to run before
  // finish_diagram_load, which decides by load_ok.
  if (file && file->stream && stream_flush(file->stream, false) != 0) load_ok = 0;
  return finish_diagram_load(file, nullptr, list, window);
}

// The outcome is load_ok, not the returned pointer: inserting an empty source gives null with
// load_ok still set. On failure the tree has been freed and null is returned.
Construct* load_by_file_kind(WindowRef window, DocumentFile* file, std::uint16_t flags,
                             std::uint16_t purpose) {
  if (!file) {
    load_ok = 0;
    return nullptr;
  }
  file->kind = detect_file_kind(file->stream);
  Construct* tree = nullptr;
  switch (file->kind) {
    case FILE_KIND_WDX:
      if (confirm_conversion(file, purpose)) {
        load_ok = 1;
        const DocumentHost& host = document_host();
        tree = host.read_interchange_file ? host.read_interchange_file(purpose, window, flags, file)
                                          : nullptr;
        if (!tree) load_ok = 0;
      } else {
        // Declining the conversion is treated as a failed load, so callers need only one test.
        load_ok = 0;
      }
      break;
    case FILE_KIND_VRX_BINARY:
      if (confirm_conversion(file, purpose))
        tree = read_binary_diagram(window, file, flags | kReadConvertFlags);
      else
        load_ok = 0;
      break;
    case FILE_KIND_SOURCE:
      // Clipboard and embedded data are never parsed as source text; when unrecognised they go to
      // the binary reader, which reports the error.
      if (purpose != LOAD_CLIPBOARD && purpose != LOAD_EMBEDDED) {
        load_ok = 1;
        tree = parse_source_file(purpose, flags, file, window);
        // An inserted file may hold nothing; a document always has its top segment.
        if (!tree && purpose == LOAD_OPEN) load_ok = 0;
        break;
      }
      tree = read_binary_diagram(window, file, flags);
      break;
    default:
      tree = read_binary_diagram(window, file, flags);
      break;
  }
  // Either condition can arise although the reader returned a tree, and such a tree may be
  // incomplete.
  if (out_of_memory() || full_disk_drive) load_ok = 0;
  unlock_stream(file);

  // "3.0" with subversion 6 passes; "3.0" with subversion 5 and "2.5" with any subversion do not.
  const bool current_format =
      compare_version_text(file->version, "3.0") >= 0 && file->format_subversion > 5;
  if (load_ok &&
      (purpose == LOAD_INSERT || purpose == LOAD_STANDARD_FILE || purpose == LOAD_CLIPBOARD)) {
    std::uint16_t command = running_command();
    // Of these purposes an insert is always unwrapped, a standard file only for the two block
    // commands, and clipboard contents keep their segment. Files that fail the version test are
    // left as they were read.
    if (current_format && (purpose == LOAD_INSERT ||
                           (purpose == LOAD_STANDARD_FILE &&
                            (command == kActionBlockCommand || command == kStandardBlockCommand))))
      tree = unwrap_segment(tree);
  }

  if (load_ok && (purpose == LOAD_OPEN || purpose == LOAD_EMBEDDED)) {
    // The reverse of current_format, limited to binary kinds: "2.5", or "3.0" with subversion 5,
    // gets a new segment around its list, so that the document has a top segment.
    if (file->kind != FILE_KIND_SOURCE && file->kind != FILE_KIND_WDX &&
        (compare_version_text(file->version, "3.0") < 0 || file->format_subversion < 6)) {
      Construct* wrapped = wrap_in_segment(tree, true);
      if (wrapped)
        tree = wrapped;
      else
        load_ok = 0;
    }
    // The bodies of a binary diagram stay on file. They are copied into a private work
    // file now, so that the segment file is never the user's file, which the next save
    // renames or replaces.
    if (load_ok && file->kind == FILE_KIND_BINARY) {
      // While the work file is written, the bodies still have to be read from the opened file.
      segment_file = file;
      if (!write_work_file(window, tree, 0)) load_ok = 0;
      // file is a descriptor the caller frees after this call, so segment_file may not stay on it,
      // whether or not the write succeeded.
      if (segment_file == file) segment_file = work_file;
    }
    if (load_ok) {
      // The tree becomes the document only after every step that can fail, so a failed load never
      // leaves a freed tree installed.
      tree = set_diagram_tree(window, tree);
      remember_document_tree(tree);
    }
  }

  if (!load_ok) tree = free_construct_list(window, tree);
  // Repeated for all paths, for the same reason: the caller is about to free the descriptor.
  if (segment_file == file) segment_file = work_file;
  report_memory();
  return tree;
}

Construct* load_file_tree(WindowRef window, const char* path, std::uint16_t flags,
                          std::uint16_t purpose) {
  // Cleared first, so that a missing descriptor or a file that cannot be opened reads as a failed
  // load.
  load_ok = 0;
  DocumentFile* file = new_descriptor();
  if (!file) return nullptr;
  Construct* tree = nullptr;
  if (open_document_file(window, file, path, 1)) {
    tree = load_by_file_kind(window, file, flags, purpose);
    if (purpose == LOAD_INSERT && load_ok && file_paths)
      file_paths->insert_filter_index = file->kind;
  }
  free_descriptor(file);
  return tree;
}

// Takes over the file at path: on return it has either been deleted or belongs to the work_file
// record. The caller must not use or delete it on its own afterwards, except through
// parse_close_work_file, which handles both cases.
Construct* load_work_file(WindowRef window, const char* path, std::uint16_t flags) {
  load_ok = 0;
  if (!path || !*path) return nullptr;
  DocumentFile* file = new_descriptor();
  if (!file) {
    delete_path(path);
    return nullptr;
  }
  copy_bounded(file->path, path, sizeof file->path);
  file->stream = stream_open(path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_NONE, 0);
  Construct* tree = nullptr;
  if (file->stream) {
    // Segment bodies read while the tree is completed come from this file.
    DocumentFile* previous = segment_file;
    segment_file = file;
    tree = read_binary_diagram(window, file, flags | READ_NO_HEADER_VALUES);
    // Restored whatever the result, since file is freed or moved below.
    segment_file = previous;
  }
  // With READ_BODIES_NOW the tree holds its bodies and the file is no longer needed. Otherwise it
  // must outlive this call, which takes a work_file record to keep it in.
  if ((flags & READ_BODIES_NOW) || !load_ok || !work_file) {
    free_descriptor(file);
    delete_path(path);
    if (!load_ok) tree = free_construct_list(window, tree);
    return tree;
  }
  // The old work file has to go before the record is overwritten, because its stream and path are
  // known only there.
  close_work_file();
  *work_file = *file;
  // The stream now belongs to work_file; the descriptor freed below must not keep a second pointer
  // to it.
  file->stream = nullptr;
  segment_file = work_file;
  free_descriptor(file);
  return tree;
}

// --- Open and the embedded load ------------------------------------------------------------------

int open_document(WindowRef window, const char* path, std::uint16_t options, std::uint16_t flags) {
  // The old document is gone before the new file is even opened, which is why a failure ends in
  // new_document and not in the former diagram.
  discard_document(window, (flags & OPEN_KEEP_VIEWS) != 0);
  load_ok = 0;
  // Stays empty for the converted kinds below, so a converted diagram has no file of its own. Only
  // the default branch fills current_file.
  if (current_file) current_file->path[0] = '\0';
  DocumentFile* file = new_descriptor();
  Construct* tree = nullptr;
  if (file && open_document_file(window, file, path, (flags & OPEN_READ_ONLY) ? 1 : 0)) {
    show_status(kOpeningStatusId);
    tree = load_by_file_kind(window, file, READ_KEEP_LINES, LOAD_OPEN);
    restore_status();
  }
  bool loaded = file && load_ok;
  if (loaded) {
    // The kind decides which record remembers the file: converted_file_name for the older binary,
    // export_file for an interchange file, current_file for the rest.
    switch (file->kind) {
      case FILE_KIND_VRX_BINARY:
        close_stream(file);
        file->write_protected = 0;
        copy_bounded(converted_file_name, file->path, sizeof converted_file_name);
        break;
      case FILE_KIND_WDX:
        close_stream(file);
        file->write_protected = 0;
        if (export_file) {
          *export_file = *file;
          // The name is built from the export directory and pattern, keeping only the base name of
          // the opened file. Without this flag the opened path itself remains the export path.
          if (flags & OPEN_AS_EXPORT_FILE) {
            if (file_paths)
              make_export_file_name(export_file->path, file_paths->export_dir,
                                    file_paths->export_pattern);
          } else if ((options & OPEN_REMEMBER_DIRECTORY) && file_paths) {
            copy_bounded(file_paths->export_pattern, file_paths->open_pattern,
                         sizeof file_paths->export_pattern);
            copy_bounded(file_paths->export_dir, file_paths->open_dir,
                         sizeof file_paths->export_dir);
          }
        }
        break;
      default:
        // After loading, the stream is kept only to hold a lock: the file must be writable,
        // is_lock_required must ask for it and OPEN_CLOSE_AFTER_LOAD must be absent. It is then
        // reopened; in the other cases it is closed.
        if (file->stream && !file->released_to_editor) {
          if ((flags & OPEN_CLOSE_AFTER_LOAD) || file->write_protected)
            close_stream(file);
          else if (is_lock_required(file->path))
            reopen_document_file(0, file);
          else
            close_stream(file);
        }
        if (current_file) {
          *current_file = *file;
          // current_file owns the stream from here on, so the temporary descriptor gives up its
          // pointer before it is freed.
          file->stream = nullptr;
          current_file->time_stamp = file_modification_time(current_file->path);
          if (segment_file == file) segment_file = current_file;
        }
        if ((options & OPEN_REMEMBER_DIRECTORY) && file_paths) {
          copy_bounded(file_paths->save_dir, file_paths->open_dir, sizeof file_paths->save_dir);
          copy_bounded(file_paths->save_pattern, file_paths->open_pattern,
                       sizeof file_paths->save_pattern);
        }
        break;
    }
  } else {
    tree = free_construct_list(window, tree);
  }
  // The path enters list 0 after a failed load too; insert_file uses list 1.
  if (!(flags & OPEN_AS_EXPORT_FILE)) push_recent_file(0, path);
  free_descriptor(file);

  if (loaded) {
    document_changed(window);
    refresh_views(window);
    return 1;
  }
  new_document(window);
  return 0;
}

int load_embedded_diagram(WindowRef window, GlobalHandle block, bool drop_title) {
  discard_document(window, false);
  load_ok = 0;
  if (current_file) current_file->path[0] = '\0';
  DocumentFile* file = new_descriptor();
  Construct* tree = nullptr;
  if (file) {
    file->source = DOC_SOURCE_EMBEDDED;
    file->stream = stream_open_memory(block, 0, 0, 0);
    if (file->stream) {
      show_status(kOpeningStatusId);
      tree = load_by_file_kind(window, file, READ_KEEP_LINES, LOAD_EMBEDDED);
      restore_status();
    } else {
      load_ok = 0;
      message_box(IDS_NOT_DIAGRAM_EMBEDDED, 0, 0);
    }
  }
  bool loaded = file && load_ok;
  if (loaded && drop_title && tree && tree->kind == KIND_SEGMENT) {
    Construct* title = get_child(tree, ROLE_HEADER);
    // The title is detached before it is freed, otherwise the segment would keep a pointer to
    // released constructs.
    set_child(nullptr, tree, ROLE_HEADER);
    free_construct_list(window, title);
  }
  close_stream(file);
  if (loaded && current_file) {
    *current_file = *file;
    // The record keeps kind, version and source of the embedded data, but neither stream nor path,
    // as there is no file on disk behind it.
    current_file->stream = nullptr;
    current_file->path[0] = '\0';
  }
  free_descriptor(file);
  busy(false);
  // The former document was discarded at the start, and unlike open_document no new one is started
  // here.
  if (!loaded) return 0;
  document_changed(window);
  refresh_views(window);
  return 1;
}

// --- Insert and standard files -------------------------------------------------------------------

Construct* insert_file(WindowRef window, const char* path) {
  show_status(kLoadingFileStatusId);
  Construct* tree = load_file_tree(window, path, kReadForInsertFlags, LOAD_INSERT);
  push_recent_file(1, path);
  restore_status();
  return tree;
}

Construct* insert_file_command(WindowRef window) {
  const DocumentHost& host = document_host();
  char path[260] = "";
  if (!host.insert_file_dialog || !host.insert_file_dialog(window, path) || !path[0]) {
    // A cancelled dialog returns null without touching load_ok, which lets insert_file_source tell
    // it from a failed load.
    if (host.rebuild_insert_recent_menu) host.rebuild_insert_recent_menu();
    return nullptr;
  }
  Construct* tree = insert_file(window, path);
  if (load_ok && file_paths) {
    // "*." and the chosen file's extension, upper-cased.
    const char* name = path + directory_length(path);
    // The search starts after the directory part, so a dot in a directory name is not taken for an
    // extension. "notes.wdx" gives "*.WDX"; a name without a dot gives "*.".
    const char* dot = std::strrchr(name, '.');
    char pattern[sizeof file_paths->insert_pattern] = "*.";
    if (dot) append_bounded(pattern, dot + 1, sizeof pattern);
    ansi_upper(pattern);
    copy_bounded(file_paths->insert_pattern, pattern, sizeof file_paths->insert_pattern);
  }
  return tree;
}

// A missing name or file gives null with load_ok still set, so it does not count as a failed load;
// an error while reading the file clears load_ok. With a null name, the file name comes from the
// string resource plus the default extension.
Construct* load_standard_file(WindowRef window, const char* name, unsigned string_id) {
  load_ok = 1;
  char file[256] = "";
  if (name) {
    copy_bounded(file, name, sizeof file);
  } else {
    copy_bounded(file, text(string_id).c_str(), sizeof file);
    append_bounded(file, settings.default_extension, sizeof file);
  }
  if (!file[0]) return nullptr;

  char path[260] = "";
  bool qualified = false;
  for (const char* p = file; *p; ++p)
    if (*p == ':' || is_separator(*p)) qualified = true;
  // A name with a drive or directory is used as it stands. A bare name is looked for in the insert
  // directory, else in the directory from the settings, else in the current one; the first that is
  // not empty wins.
  if (qualified) {
    copy_bounded(path, file, sizeof path);
  } else {
    char dir[260] = "";
    if (file_paths) copy_bounded(dir, file_paths->insert_dir, sizeof dir);
    if (!dir[0]) {
      char setting[260] = "";
      read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_FILE_PATH, "", setting, sizeof setting,
                          settings_file_name);
      // Only the directory part of the setting is taken, so a file name or pattern at its end is
      // dropped.
      std::size_t n = directory_length(setting);
      if (n > 0) {
        std::memcpy(dir, setting, n);
        dir[n] = '\0';
      }
    }
    if (!dir[0]) get_current_dir(dir, sizeof dir);
    end_with_separator(dir, sizeof dir);
    copy_bounded(path, dir, sizeof path);
    append_bounded(path, file, sizeof path);
    const DocumentHost& host = document_host();
    char program_dir[260] = "";
    // The program directory is tried only when the file is missing from the directory chosen
    // above.
    if (!file_exists(path) && host.program_directory &&
        host.program_directory(program_dir, sizeof program_dir) && program_dir[0]) {
      copy_bounded(path, program_dir, sizeof path);
      append_bounded(path, file, sizeof path);
    }
  }
  normalize_path_case(path);
  // Opened only to learn whether the file exists. load_file_tree would clear load_ok for a missing
  // file, so the test has to come first.
  int handle = dos_open(path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_NONE);
  if (handle < 0) return nullptr;
  dos_close(handle);
  show_status(kLoadingStandardStatusId);
  Construct* tree = load_file_tree(window, path, kReadForInsertFlags, LOAD_STANDARD_FILE);
  restore_status();
  return tree;
}

// --- The work file -------------------------------------------------------------------------------

TextStream* open_segment_file(bool* opened) {
  // The flag becomes true only if this call opened the stream, so a caller can tell whether
  // closing it is its own task or the stream was already in use.
  bool local = false;
  bool* flag = opened ? opened : &local;
  *flag = false;
  DocumentFile* file = segment_file;
  if (!file) return nullptr;
  if (file->stream) return file->stream;
  if (!file->path[0]) return nullptr;
  // A scratch descriptor is opened and only its stream is taken over, so that opening cannot alter
  // the path, version or other fields of the segment file's record.
  DocumentFile probe = {};
  if (!open_document_file(nullptr, &probe, file->path, 1)) return nullptr;
  file->stream = probe.stream;
  *flag = true;
  return file->stream;
}

bool close_segment_file() {
  DocumentFile* file = segment_file;
  // Nothing open counts as success; only a failing close gives false.
  if (!file || !file->stream) return true;
  return close_stream(file) == 0;
}

void set_work_file(const char* path, const char* edition, const char* version,
                   std::uint16_t format_subversion) {
  // This deletes the former work file and zeroes its record, so path, edition and version must not
  // point into work_file itself. The stream stays null afterwards and open_segment_file opens the
  // file when a body is needed.
  close_work_file();
  if (!work_file) return;
  copy_bounded(work_file->path, path, sizeof work_file->path);
  copy_bounded(work_file->edition, edition, sizeof work_file->edition);
  copy_bounded(work_file->version, version, sizeof work_file->version);
  work_file->format_subversion = format_subversion;
  segment_file = work_file;
}

void close_work_file() {
  if (work_file) {
    // The work file is private to the program: whoever points at it, it goes now.
    close_stream(work_file);
    // The path test matters because the record is empty until a work file exists and after each
    // close; repeated calls therefore do nothing more.
    if (work_file->path[0]) delete_path(work_file->path);
    std::memset(work_file, 0, sizeof *work_file);
  }
  // Also drops any temporary setting of segment_file; a caller that needs another file must set it
  // after this call.
  segment_file = work_file;
}

// --- Small helpers -------------------------------------------------------------------------------

void make_export_file_name(char* destination, const char* directory, const char* pattern) {
  // destination is both input and output and must have room for 260 characters. "c:\src\main.wdx"
  // with directory "d:\out" and pattern "*.c" becomes "d:\out\main.c".
  if (!destination) return;
  const char* name = destination + directory_length(destination);
  char base[260] = "";
  copy_bounded(base, name, sizeof base);
  // Only the last extension is removed: "a.b.c" keeps "a.b". If the pattern has no extension, the
  // result has none beyond that.
  if (char* dot = std::strrchr(base, '.')) *dot = '\0';

  char result[260] = "";
  if (directory && *directory) {
    copy_bounded(result, directory, sizeof result);
    end_with_separator(result, sizeof result);
  }
  append_bounded(result, base, sizeof result);
  if (pattern) {
    const char* pattern_name = pattern + directory_length(pattern);
    if (const char* dot = std::strrchr(pattern_name, '.'))
      append_bounded(result, dot, sizeof result);
  }
  // name points into destination, so the result is built in a separate buffer and copied back
  // last.
  copy_bounded(destination, result, 260);
}

int generate_command(WindowRef, std::uint16_t command_id) {
  const DocumentHost& host = document_host();
  if (host.set_current_command) host.set_current_command(command_id);
  // Cleared before the callback, so the result is nonzero only if something run by set_mode_prompt
  // sets it.
  last_write_ok = 0;
  if (host.set_mode_prompt) host.set_mode_prompt(0);
  return last_write_ok;
}

// Compares resolved names without regard to case, not the files themselves. A null path equals
// nothing, not even another null.
int is_same_file(const char* path1, const char* path2) {
  if (!path1 || !path2) return 0;
  char a[260];
  char b[260];
  resolve_full_path(path1, a);
  resolve_full_path(path2, b);
  ansi_upper(a);
  ansi_upper(b);
  return std::strcmp(a, b) == 0 ? 1 : 0;
}

}  // namespace zent
