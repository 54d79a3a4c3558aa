// The editor's work buffers and string tables.
#include "core/model/work_buffers.h"

#include <string>

#include "core/platform/codepage.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/platform/texts.h"

namespace zent {

// Owns one process-wide set of work memory: text buffers, kind tables and string lists, reached
// through global pointers that stay null until the set is allocated. alloc_editor_buffers builds
// the set in a fixed order and then runs the registered clients. free_editor_buffers undoes it in
// reverse by client and also serves as the cleanup of a half-built set. g_allocated ties the two
// together, so a repeated call of either has no effect.
char* text_work_buffer = nullptr;
char* undo_menu_text = nullptr;
std::uint16_t* kind_filter_table = nullptr;
std::uint16_t* insertable_kinds = nullptr;
std::uint16_t* insert_availability_table = nullptr;
char** keyword_table = nullptr;
char** placeholder_texts = nullptr;
char** placeholder_forms = nullptr;
char** registration_strings = nullptr;

namespace {

// Bounds the distinct clients: a ninth registration is refused.
constexpr int kMaxClients = 8;
EditorBufferClient g_clients[kMaxClients] = {};
int g_client_count = 0;
bool g_allocated = false;

// A client's identity is its pair of function pointers; sharing just one of them does not make two
// clients equal.
bool same_client(const EditorBufferClient& a, const EditorBufferClient& b) {
  return a.alloc == b.alloc && a.release == b.release;
}

std::uint16_t* alloc_kind_table() {
  return static_cast<std::uint16_t*>(alloc_block(kKindTableEntries * sizeof(std::uint16_t)));
}

// Null `texts` means the prompts could not be loaded, so there is nothing to derive the forms
// from.
char** make_placeholder_forms(char** texts) {
  if (!texts) return nullptr;
  auto** forms = static_cast<char**>(alloc_block(kPlaceholderTextCount * sizeof(char*)));
  if (!forms) return nullptr;
  for (int i = 0; i < kPlaceholderTextCount; ++i) {
    forms[i] = make_placeholder_form(texts[i]);
    if (!forms[i]) return free_string_list(forms, kPlaceholderTextCount);
  }
  return forms;
}

}  // namespace

char** load_string_list(unsigned first_id, int count) {
  if (count <= 0) return nullptr;
  auto** list = static_cast<char**>(alloc_block(static_cast<std::uint32_t>(count) * sizeof(char*)));
  if (!list) return nullptr;
  for (int i = 0; i < count; ++i) {
    std::string value = text(first_id + static_cast<unsigned>(i));
    list[i] = pool_strdup(value.c_str());
    // Slots not reached yet are still null because pool blocks come zero-filled, so the whole
    // array can be passed for freeing.
    if (!list[i]) return free_string_list(list, count);
  }
  return list;
}

char** free_string_list(char** list, int count) {
  if (!list) return nullptr;
  for (int i = 0; i < count; ++i) free_block(list[i]);
  free_block(list);
  return nullptr;
}

char* make_placeholder_form(const char* text) {
  std::size_t n = safe_strlen(text);
  // A null entry means failure to make_placeholder_forms, so a prompt without text still needs a
  // real string.
  if (n == 0) return pool_strdup("");
  // Three extra bytes hold the two brackets and the terminator: a text of 4 characters takes 7
  // bytes, with '>' at index 5 and NUL at index 6.
  char* form = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(n + 3)));
  if (!form) return nullptr;
  form[0] = '<';
  copy_bytes(form + 1, text, n);
  form[n + 1] = '>';
  form[n + 2] = '\0';
  // Must follow the terminator, since ansi_lower runs until it meets NUL.
  ansi_lower(form);
  return form;
}

bool add_editor_buffer_client(const EditorBufferClient& client) {
  for (int i = 0; i < g_client_count; ++i)
    if (same_client(g_clients[i], client)) return true;
  // Checked after the duplicate search, so registering a known client again succeeds even when the
  // list is full.
  if (g_client_count == kMaxClients) return false;
  g_clients[g_client_count++] = client;
  return true;
}

void remove_editor_buffer_client(const EditorBufferClient& client) {
  for (int i = 0; i < g_client_count; ++i) {
    if (!same_client(g_clients[i], client)) continue;
    // Closing the gap keeps registration order, on which allocation and release order depend. A
    // client removed while the set exists is no longer released by free_editor_buffers.
    for (int j = i + 1; j < g_client_count; ++j) g_clients[j - 1] = g_clients[j];
    --g_client_count;
    return;
  }
}

int alloc_editor_buffers() {
  if (g_allocated) return 1;
  if (!alloc_emergency_reserve()) return 0;
  // Set before the first buffer is requested, because free_editor_buffers returns at once without
  // it and a failure below could not be cleaned up.
  g_allocated = true;
  text_work_buffer = static_cast<char*>(alloc_block(kTextWorkBufferSize));
  undo_menu_text = static_cast<char*>(alloc_block(kUndoMenuTextSize));
  kind_filter_table = alloc_kind_table();
  insertable_kinds = alloc_kind_table();
  insert_availability_table = alloc_kind_table();
  keyword_table = load_string_list(kFirstKeywordId, kKeywordCount);
  placeholder_texts = load_string_list(kFirstPlaceholderTextId, kPlaceholderTextCount);
  placeholder_forms = make_placeholder_forms(placeholder_texts);
  registration_strings = load_string_list(kFirstRegistrationStringId, kRegistrationStringCount);
  // The sticky flag stands in for a null check after each allocation above.
  bool ok = !out_of_memory();
  for (int i = 0; ok && i < g_client_count; ++i)
    if (g_clients[i].alloc && !g_clients[i].alloc()) ok = false;
  // The flag is read again because a client may have exhausted memory and still reported success.
  if (!ok || out_of_memory()) {
    free_editor_buffers();
    return 0;
  }
  return 1;
}

void free_editor_buffers() {
  if (!g_allocated) return;
  // Last registered goes first, while the shared buffers still exist. After a failed start this
  // also reaches clients whose alloc never ran.
  for (int i = g_client_count - 1; i >= 0; --i)
    if (g_clients[i].release) g_clients[i].release();
  text_work_buffer = static_cast<char*>(free_block(text_work_buffer));
  undo_menu_text = static_cast<char*>(free_block(undo_menu_text));
  kind_filter_table = static_cast<std::uint16_t*>(free_block(kind_filter_table));
  insertable_kinds = static_cast<std::uint16_t*>(free_block(insertable_kinds));
  insert_availability_table = static_cast<std::uint16_t*>(free_block(insert_availability_table));
  keyword_table = free_string_list(keyword_table, kKeywordCount);
  placeholder_texts = free_string_list(placeholder_texts, kPlaceholderTextCount);
  placeholder_forms = free_string_list(placeholder_forms, kPlaceholderTextCount);
  registration_strings = free_string_list(registration_strings, kRegistrationStringCount);
  free_emergency_reserve();
  g_allocated = false;
}

}  // namespace zent
