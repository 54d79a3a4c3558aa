// The editor's work buffers and string tables, allocated once at start-up and freed at exit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zent {

constexpr std::size_t kTextWorkBufferSize = 30000;
constexpr std::size_t kUndoMenuTextSize = 80;
constexpr int kKindTableEntries = 78;  // indexed by ConstructKind (1..77 used)

constexpr unsigned kFirstKeywordId = 1500;
constexpr int kKeywordCount = 79;
constexpr unsigned kFirstPlaceholderTextId = 1700;
constexpr int kPlaceholderTextCount = 34;
constexpr unsigned kFirstRegistrationStringId = 1800;
constexpr int kRegistrationStringCount = 31;

// Texts while measuring, painting and joining (30000 bytes).
extern char* text_work_buffer;
// The text of the Undo menu item (80 bytes).
extern char* undo_menu_text;
// The kind filter of the tree searches, and the two availability tables of the Insert menu.
extern std::uint16_t* kind_filter_table;
extern std::uint16_t* insertable_kinds;
extern std::uint16_t* insert_availability_table;
// String lists: keyword i is text 1500 + i, prompt i text 1700 + i, registration string i
// text 1800 + i; the forms are the prompts as "<prompt>" in lower case.
extern char** keyword_table;
extern char** placeholder_texts;
extern char** placeholder_forms;
extern char** registration_strings;

// --- String lists ---------------------------------------------------------------------------

// An array of `count` pool strings holding texts first_id, first_id + 1, ...; a missing text
// becomes an empty string. Null when memory runs out (nothing of it is left then).
char** load_string_list(unsigned first_id, int count);
// Frees the strings and the array; always null.
char** free_string_list(char** list, int count);

// A new pool string: "<" + text + ">" in the system's lower case; an empty (or null) text
// gives an empty string, not "<>". Null when memory runs out.
char* make_placeholder_form(const char* text);

// --- The buffer set -------------------------------------------------------------------------

// Records that other parts of the program keep in the set (the search state, the print job,
// the per-device keyword extents, the add-in's special lines) are made and released by their
// owners through these calls, registered before start-up allocates the set. `alloc` returns
// 1 on success; `release` must accept being called when `alloc` did not run or failed.
struct EditorBufferClient {
  int (*alloc)();
  void (*release)();
};
// Registers a client (the same one twice counts once). False when the list is full.
bool add_editor_buffer_client(const EditorBufferClient& client);
void remove_editor_buffer_client(const EditorBufferClient& client);

// Allocates the whole set: the emergency reserve, the buffers, kind tables and string lists
// above, then every client's records. 1 on success (also when the set exists already); 0
// when the reserve could not be had or memory ran out, and then nothing of the set is kept.
int alloc_editor_buffers();
// Frees all of the set, clients' records included. Safe to call more than once.
void free_editor_buffers();

}  // namespace zent
