// Construct factory: new constructs with their default children, placeholders and the
// rules for the lists that need them, the segment-id counter, the model-level insert of a
// range, segment numbering, wrapping a tree into a top segment and installing a tree.
//
// Every creation returns null when memory runs out; a construct whose children could not
// all be built is freed again rather than handed out half made (the out-of-memory flag of
// core/model/pool.h stays set, so the command fails as a whole).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/model/construct.h"
#include "core/platform/message_box.h"

namespace zent {

// --- Building blocks ------------------------------------------------------------------------
// Links the constructs into one list in the order given (null entries, which only a failed
// allocation leaves, are skipped). Returns the first.
Construct* link_list(std::initializer_list<Construct*> elements);

// A statement with a pool copy of the text (none for null); null when memory runs out.
Construct* new_statement(const char* text);

// --- Commands that create constructs ------------------------------------------------------
// The command ids of this edition's Insert menu, paste and insert file. `create_construct`
// also knows the ids of the other editions' constructs by number.
enum FactoryCommand : std::uint16_t {
  FACTORY_PASTE = 2630,
  FACTORY_PASTE_FREE_FORMAT = 2640,
  FACTORY_STATEMENT = 3000,
  FACTORY_SEGMENT = 3010,
  FACTORY_IF = 3100,
  FACTORY_WHILE = 3200,
  FACTORY_BLOCK = 3650,
  FACTORY_FOR = 3710,
  FACTORY_DO_WHILE = 3720,
  FACTORY_FUNCTION = 3740,
  FACTORY_BREAK = 3780,
  FACTORY_CONTINUE = 3790,
  FACTORY_SWITCH = 4400,
  FACTORY_CASE = 4500,
  FACTORY_DEFAULT = 4600,
  FACTORY_RETURN = 4700,
  FACTORY_CLASS = 4710,
  FACTORY_PRIVATE = 4720,
  FACTORY_PUBLIC = 4730,
  FACTORY_PROTECTED = 4740,
  FACTORY_ACTION_BLOCK = 5000,       // may insert the standard file instead
  FACTORY_INSERT_FILE = 5500,
  FACTORY_INSERT_RECENT_FIRST = 8400,
  FACTORY_INSERT_RECENT_LAST = 8408,
};

// The command that is waiting for a place while the standard file would be inserted; with
// it pending, command 5000 builds its construct instead of loading the file.
constexpr std::uint16_t kStandardFileBlockedCommand = 2495;
// Text id of the standard file's name ("stdab").
constexpr unsigned kStandardFileNameId = 901;

// --- Where the factory gets what lies outside the tree ------------------------------------
// Clipboard, documents and insertion mode install their functions here at start-up. A null
// member counts as "nothing there": no clipboard text, no standard file, no pending command,
// and for the insert-file commands a failed load.
struct FactorySources {
  // A pool string with the clipboard's text (CF_TEXT, else CF_OEMTEXT), or null.
  char* (*paste_clipboard_text)(WindowRef window);
  // Whether the private diagram format is on the clipboard.
  bool (*private_format_available)();
  // The construct list of the clipboard's diagram part, or null.
  Construct* (*get_clipboard_diagram)(WindowRef window);
  // The tree of the standard file (name, or null for the text `string_id`), or null.
  Construct* (*load_standard_file)(WindowRef window, const char* name, unsigned string_id);
  // The command waiting for a place in insertion mode, 0 when none.
  std::uint16_t (*pending_command)();
  // The Insert file dialog and its load; `failed` := 1 when the load failed.
  Construct* (*insert_file_command)(WindowRef window, int* failed);
  // Loads entry `command` - 8400 of the Insert recent list; `failed` as above.
  Construct* (*insert_recent_file)(WindowRef window, std::uint16_t command, int* failed);
};
void set_factory_sources(const FactorySources& sources);

// --- Creation -----------------------------------------------------------------------------

// A new construct for the command with its default children: line 0, no successor and no
// back link. Null for an unknown command, when memory runs out, for paste without a text
// on the clipboard, and for the kinds whose creation this edition leaves out (69, 70).
// The window owns any message box shown meanwhile.
Construct* create_construct(WindowRef window, std::uint16_t command_id);

// What an insert command inserts: command 2630 with the private format on the clipboard
// gives the clipboard's diagram part (failed = 0); 5500 and 8400 to 8408 load a file
// (failed = the load failed); any other command gives `create_construct` (failed = null
// result). `failed` may be null.
Construct* create_insert_content(WindowRef window, std::uint16_t command_id, int* failed);

// The command id that creates the kind (variant 2 matters only for kind 2); 0 when none.
std::uint16_t insert_command_for_kind(std::uint16_t kind, std::uint16_t variant);

// --- Placeholders -------------------------------------------------------------------------

// A placeholder for the owner's list at `role`: owner kind and role recorded, back link =
// owner (not yet linked into the owner's list). Null when memory runs out.
Construct* create_placeholder(Construct* owner, std::uint16_t role);

// When the element stands in the condition list of an and (9), or (10) or xor (62) that
// holds fewer than two elements: a new placeholder for that list; else null.
Construct* placeholder_for_short_condition(Construct* element);

// What the list at (owner, role) needs, as a chained range ready for `insert_range_at`:
// placeholders, or default constructs (the three branches of a switch). Empty (first null)
// when the list needs nothing or memory ran out. Usually anchor = owner and role = role;
// a condition list of 9, 10 or 62 that holds one element gets its second placeholder behind
// that element (anchor = the element, ROLE_NEXT). With ROLE_NEXT the owner is an element of
// a list and the range is `placeholder_for_short_condition` of it.
void make_placeholder_range(Construct* owner, std::uint16_t role, ConstructRange* out);

// The placeholder that an empty body of this segment needs: one for ROLE_CONDITION when the
// segment lies (at any depth) inside a condition list, else null (an empty segment body
// stays empty). It does not look at the segment's flags, so that the code that installs a
// freshly read body can ask before the segment counts as loaded; `make_placeholder_range`
// asks only for bodies in memory.
Construct* placeholder_for_segment_body(Construct* segment);

// --- The model-level insert -----------------------------------------------------------------

// Links first..last (a chained range; a null last means to the end of first's list) in at
// the place (role, anchor) and returns the root of the tree:
//   ROLE_ROOT: in front of the root list; first becomes the new root and is returned;
//   ROLE_NEXT: right behind the anchor;
//   another role: at the head of the anchor's list of that role.
// Nothing changes for a null first, a null anchor (other than at ROLE_ROOT) or a role that
// the anchor's kind does not have. Records no undo step.
Construct* insert_range_at(std::uint16_t role, Construct* anchor, Construct* last,
                           Construct* first, Construct* root);

// --- Segments -----------------------------------------------------------------------------

// The program-wide segment-id counter; it only grows while the program runs. Reading a
// diagram raises it to the largest id read; the diagram files store it.
extern std::uint32_t last_level_id;

// Takes the next segment id. The counter never yields 0 (no segment has id 0): after
// 0xFFFFFFFF it goes on at 1.
std::uint32_t next_segment_id();

// A new zeroed SegmentInfo with its id, or null. With id 0 the counter is incremented and
// its new value is the id; a larger id raises the counter to it.
SegmentInfo* create_segment_info(std::uint32_t segment_id);

// Numbers the segments of the list and of every list below it, per level, depth first:
// the segments directly inside one body get counter + 1, counter + 2 ... in list order, and
// the body of each segment in memory is numbered from 1 again. The cached number texts
// are refreshed. Returns the counter after the list.
std::uint16_t number_segments(Construct* list, std::uint16_t counter);

// For a segment: numbers the segments of its body (when in memory) and refreshes its own
// number text; for other constructs nothing.
void renumber_segment(Construct* construct);
// The same for a walk that carries down the dotted number of the segment around
// `construct` (null when none encloses it): nothing walks back over its siblings.
void renumber_segment_below(Construct* construct, const char* enclosing_number);

// A new segment (as command 3010) whose body is the list, its elements in their order.
// Without `keep_title` the title placeholder is freed, leaving an empty title. A null list
// gives the bare new segment. Null when memory runs out; the list is then unchanged.
Construct* wrap_in_segment(Construct* list, bool keep_title);

// When the tree is a single segment without successor whose body is in memory in full:
// its body (now without back link) and the segment freed; otherwise the tree unchanged.
Construct* unwrap_segment(Construct* tree);

// --- Installing a tree into the diagram windows --------------------------------------------
// The window side installs these; `set_diagram_tree` does nothing without them.
struct DiagramWindowHooks {
  // Whether any diagram window exists (the frame window is passed).
  bool (*has_diagram_window)(WindowRef window);
  // Clears the undo history.
  void (*clear_undo_history)();
  // Each window of the view ring, from the current one: shows the segment with the id it
  // remembers when the new tree has it (its body and the bodies on the path loaded), else
  // the top segment with its selection cleared.
  void (*show_tree_in_views)(WindowRef window, Construct* top_segment);
  // Brings the command states in line with the new tree.
  void (*update_command_states)(WindowRef window);
};
void set_diagram_window_hooks(const DiagramWindowHooks& hooks);

// Makes a freshly read tree the document's diagram: clears the undo history, wraps the tree
// into a top segment unless it is a single segment without successor, numbers the top
// segment 1 and renumbers it, shows it in the windows and updates the command states.
// Returns the (possibly wrapped) tree; without a window or without any diagram window the
// tree is returned unchanged.
Construct* set_diagram_tree(WindowRef window, Construct* tree);

}  // namespace zent
