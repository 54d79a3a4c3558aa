// Language resources of the libraries: the main program's language code, localized string and dialog ids, and the small helpers the libraries share (filter strings, path parts, message-box composition).
//
// A library's text for message id n is its string n + code (44 English, 49 German), its
// dialog n is the resource n * 100 + code; whatever exists only in English is taken from
// the English id. The code comes from the first 16-bit word of the main program's RCDATA
// 1000 (its LanguageResource). This file is the portable logic; langres_win.h reaches the
// resources through the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zent {

constexpr std::uint16_t kLanguageEnglish = 44;
constexpr std::uint16_t kLanguageGerman = 49;
constexpr unsigned kLanguageResourceId = 1000;

// The code a LanguageResource's bytes give: 44 or 49; any other value, and a resource too
// short to hold a word, counts as English.
std::uint16_t language_code_of_resource(const void* data, std::size_t size);

// Loads a string of `module` by resource id into buf (size bytes with the NUL) and returns its
// length, 0 when there is none.
using ResourceStringLoader = int (*)(void* module, unsigned id, char* buf, int size);

// id + code, else id + 44: the localized string, with its length (0 and an empty buffer when
// neither exists). A code of 0 (no main program) loads the English text.
int load_localized_string_with(ResourceStringLoader load, void* module, unsigned id,
                               std::uint16_t code, char* buf, int size);

// One text of a library's own list in both languages; its string table holds it as id + 44
// (English) and id + 49 (German).
struct LibraryText {
  unsigned id;
  const char* english;
  const char* german;
};

// The text of the list with resource id `resource_id` (a message id + 44 or + 49); null when
// there is none. The native stand-in of a library's string table.
const char* library_text_resource(const LibraryText* texts, std::size_t count, unsigned resource_id);

// The dialog resource id of dialog n: n * 100 + code when `exists` says so, else n * 100 + 44.
using ResourceExists = bool (*)(void* module, unsigned id);
unsigned localized_dialog_id(ResourceExists exists, void* module, unsigned n, std::uint16_t code);

// A file-dialog filter: the text (at most 99 characters), NUL, the pattern, NUL, NUL, kept
// within `size` bytes (a pattern that does not fit is cut; the two final NULs always stand).
// Returns buf, or null when size is below 3.
char* build_filter_string(char* buf, std::size_t size, const char* text, const char* pattern);

// What follows a path's last '\' (or a drive's ':'); the whole path when it has neither.
const char* file_name_part(const char* path);

// The name after the path's directory when that directory equals `current_directory`
// (compared without regard to case, a trailing '\' of either ignored), else the whole path.
const char* shorten_to_current_directory(const char* path, const char* current_directory);

// The help procedures of a library's caller that its message boxes set around themselves.
struct TransferContext {
  void (*set_help_context)(std::uint32_t context_id, std::uint16_t flags) = nullptr;
  void (*restore_help_context)(std::uint16_t flags) = nullptr;
};

// Message-box style bits as the system defines them.
constexpr std::uint32_t kBoxOk = 0x0000;
constexpr std::uint32_t kBoxIconExclamation = 0x0030;
constexpr std::uint32_t kBoxSystemModal = 0x1000;
constexpr std::uint32_t kBoxTaskModal = 0x2000;
constexpr std::size_t kTransferMessageMax = 4096;

// The text of a transfer message box: first string, inserted text, second string (each
// skipped when empty or null), at most kTransferMessageMax characters.
std::string compose_transfer_message(const char* first, const char* inserted, const char* second);

// Type 0 is OK with the exclamation icon, task-modal; any other type becomes task-modal unless
// it is system-modal.
std::uint32_t transfer_message_box_style(std::uint32_t type);

// Runs `show` between the help-context calls of `context`: set (id, 6) and (10104, 1) before,
// restore (6) and (1) after, only when both procedures are set and the id is not 0.
template <typename Show>
int with_transfer_help_context(const TransferContext* context, std::uint16_t help_id, Show show) {
  const bool use = context && context->set_help_context && context->restore_help_context && help_id;
  if (use) {
    context->set_help_context(help_id, 6);
    context->set_help_context(10104, 1);
  }
  int result = show();
  if (use) {
    context->restore_help_context(6);
    context->restore_help_context(1);
  }
  return result;
}

}  // namespace zent
