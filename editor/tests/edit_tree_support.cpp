// Random construct trees and their serialisation for the editing tests.
#include "editor/tests/edit_tree_support.h"

#include <cstring>

#include "core/formats/element_stream.h"
#include "core/formats/text_stream.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "editor/selection.h"
#include "core/platform/global_memory.h"

namespace zent {
namespace test {

namespace {

// FACTORY_STATEMENT fills three of the six entries, so half of the leaves are statements. The draw
// uses the fixed range 0 to 5, which must follow the table's size.
const std::uint16_t kLeafCommands[] = {FACTORY_STATEMENT, FACTORY_STATEMENT, FACTORY_STATEMENT,
                                       FACTORY_BREAK, FACTORY_RETURN, FACTORY_CONTINUE};
// Drawn with the fixed range 0 to 6, which must follow the table's size.
const std::uint16_t kCompoundCommands[] = {FACTORY_IF,    FACTORY_WHILE,  FACTORY_FOR,
                                           FACTORY_DO_WHILE, FACTORY_SWITCH, FACTORY_BLOCK,
                                           FACTORY_SEGMENT};

// Gives every statement of the run its own text (s1; then s2; and so on), so that swapped or lost
// statements show up in the serialised tree.
int g_text_counter = 0;

// Fills the first placeholder list of `c` that is a body (not a condition or header) with a
// few random constructs.
void fill_bodies(std::mt19937& rng, Construct* c, int depth_left) {
  // The callback returns 1 to go on to the next slot.
  for_each_child_slot(0, c, [&](Construct* list, ChildRole role) {
    if (role == ROLE_CONDITION || role == ROLE_HEADER) return 1;
    if (role == ROLE_BRANCHES) {
      // Branches are containers, so their own bodies are filled with the same depth; only the
      // constructs put into a body use up a level.
      for (Construct* b = list; b; b = b->next) fill_bodies(rng, b, depth_left);
      return 1;
    }
    // A list that already holds something real is kept, except in a segment, where the new
    // constructs are added to it.
    if (list && list->kind != KIND_PLACEHOLDER && c->kind != KIND_SEGMENT) return 1;
    int n = std::uniform_int_distribution<int>(1, 3)(rng);
    Construct* first = nullptr;
    Construct* end = nullptr;
    for (int i = 0; i < n; ++i) {
      Construct* e = make_random_construct(rng, depth_left - 1);
      if (!e) break;
      if (!first) first = e; else end->next = e;
      end = e;
    }
    // When nothing could be made, the placeholder stays where it is.
    if (!first) return 1;
    if (list && list->kind == KIND_PLACEHOLDER) {
      // The rest of the list becomes the child first, and then the placeholder is cut off from it.
      // Without clearing next, freeing the placeholder would free the constructs behind it too.
      set_child(list->next, c, role);
      list->next = nullptr;
      free_construct_list(nullptr, list);
    }
    insert_range_at(role, c, end, first, nullptr);
    return 1;
  });
}

}  // namespace

// At depth 0 the result is always a leaf; above that, one draw in three still gives a leaf. Each
// body is filled with depth less one, so depth 2 gives at most two nested levels of compound
// constructs. Null means that the construct could not be made.
Construct* make_random_construct(std::mt19937& rng, int depth_left) {
  std::uint16_t command;
  if (depth_left <= 0 || std::uniform_int_distribution<int>(0, 2)(rng) == 0)
    command = kLeafCommands[std::uniform_int_distribution<int>(0, 5)(rng)];
  else
    command = kCompoundCommands[std::uniform_int_distribution<int>(0, 6)(rng)];
  Construct* c;
  if (command == FACTORY_STATEMENT) {
    char text[32];
    std::snprintf(text, sizeof text, "s%d;", ++g_text_counter);
    c = new_statement(text);
  } else {
    c = create_construct(nullptr, command);
  }
  if (!c) return nullptr;
  if (depth_left > 0 && command != FACTORY_STATEMENT) fill_bodies(rng, c, depth_left);
  // The lists were chained through next alone, so the back links are set for the whole construct
  // here, with none for its root.
  set_back_links(c, nullptr);
  return c;
}

// Chains up to size random constructs as siblings and wraps them in a segment numbered 1. A failed
// allocation only makes the chain shorter; if the segment itself cannot be made, the chain is
// freed.
Construct* build_random_tree(std::mt19937& rng, int size, int depth) {
  Construct* first = nullptr;
  Construct* end = nullptr;
  for (int i = 0; i < size; ++i) {
    Construct* e = make_random_construct(rng, depth);
    if (!e) break;
    if (!first) first = e; else end->next = e;
    end = e;
  }
  Construct* top = wrap_in_segment(first, true);
  if (!top) return free_construct_list(nullptr, first);
  set_segment_number(top, 1);
  set_back_links(top, nullptr);
  return top;
}

namespace {

// Pre-order walk: a construct, then its children, then its next sibling. Callers rely on the root
// coming first.
void collect(Construct* list, std::vector<Construct*>& out) {
  for (Construct* c = list; c; c = c->next) {
    out.push_back(c);
    for_each_child_list(0, c, [&](Construct* child) {
      collect(child, out);
      return 1;
    });
  }
}

void describe(Construct* list, int depth, std::string& out) {
  for (Construct* c = list; c; c = c->next) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += construct_kind_name(c->kind);
    out += ' ';
    out += child_role_name(role_in_owner(c));
    if (const char* t = get_construct_text(c)) {
      out += " \"";
      out += t;
      out += '"';
    }
    out += '\n';
    for_each_child_list(0, c, [&](Construct* child) {
      describe(child, depth + 1, out);
      return 1;
    });
  }
}

}  // namespace

std::vector<Construct*> all_constructs(Construct* root) {
  std::vector<Construct*> out;
  collect(root, out);
  return out;
}

// The count includes c itself: 1 returns c and 3 the second one after it. The walk stops at the
// end of the list.
Construct* nth_sibling(Construct* c, int count) {
  Construct* end = c;
  for (int i = 1; end && end->next && i < count; ++i) end = end->next;
  return end;
}

// Writes the tree into a memory stream and returns the bytes, so that two trees can be compared as
// strings. The writer works through global flags, which are saved first and put back afterwards.
// An empty string means that the stream could not be opened or the writing failed.
std::string serialise_tree(Construct* root) {
  GlobalHandle block = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, 16);
  TextStream* stream = block ? stream_open_memory(block, 0, MEMORY_STREAM_RAW, 0) : nullptr;
  std::string bytes;
  if (stream) {
    std::uint8_t saved_flags = tree_writer_flags;
    std::uint16_t saved_ok = write_ok;
    tree_writer_flags = TREE_WRITE_FOREIGN_STREAM;
    write_ok = 1;
    write_tree_list(nullptr, root, nullptr, stream);
    // The block is read directly below, so buffered output has to reach it first.
    stream_flush(stream, true);
    if (write_ok) bytes.assign(reinterpret_cast<const char*>(stream->block), stream->used);
    tree_writer_flags = saved_flags;
    write_ok = saved_ok;
    // The handle is read back from the stream before it is closed, so that the block the stream
    // ended up with is the one freed.
    block = stream->global_handle;
    stream_close(stream);
  }
  global_free(block);
  return bytes;
}

std::string describe_tree(Construct* root) {
  std::string out;
  describe(root, 0, out);
  return out;
}

std::string check_segment_bodies(Construct* root) {
  for (Construct* c : all_constructs(root)) {
    if (c->kind != KIND_SEGMENT) continue;
    if (!segment_body_in_memory(c)) return "a segment's body is not in memory";
    Construct* body = segment_body(c);
    // An empty body passes here; the first construct of any other body must have the segment as
    // its back link.
    if (body && body->back != c) return "a segment's body does not hang from it";
  }
  return {};
}

// Asks make_placeholder_range for each slot what it would have to be given. Any answer means that
// the slot lacks something it needs.
std::string check_lists_filled(Construct* root) {
  for (Construct* c : all_constructs(root)) {
    std::string missing;
    for_each_child_slot(0, c, [&](Construct*, ChildRole role) {
      ConstructRange needed{};
      make_placeholder_range(c, role, &needed);
      if (needed.first) {
        missing = std::string("a list lacks what it needs: ") + construct_kind_name(c->kind) +
                  " " + child_role_name(role);
        // The range was made only to ask the question and is in no tree, so it is freed; returning
        // 0 then ends the walk over this construct's slots.
        free_construct_list(nullptr, needed.first);
        return 0;
      }
      return 1;
    });
    if (!missing.empty()) return missing;
  }
  return {};
}

// Returns the first problem found, or an empty string for a sound tree. The back links are checked
// before the segment bodies and the child lists.
std::string check_tree(Construct* root) {
  if (root && root->back) return "the root has a back link";
  if (!back_links_consistent(root, nullptr)) return "back links are inconsistent";
  std::string bodies = check_segment_bodies(root);
  if (!bodies.empty()) return bodies;
  return check_lists_filled(root);
}

}  // namespace test
}  // namespace zent

#include "core/model/pool.h"
#include "core/platform/message_box.h"
#include "editor/mouse_modes.h"
#include "editor/range_edit.h"

namespace zent {
namespace test {

// Stands in for the message box: it stores each text in the world's messages and answers OK at
// once, so no test waits for a user.
struct EditWorld::Sink : FramelessMessageBoxHost {
  explicit Sink(std::vector<std::string>* out) : out(out) {}
  int show_box(const char* text, const char*, std::uint16_t) override {
    out->push_back(text ? text : "");
    return BUTTON_OK;
  }
  std::vector<std::string>* out;
};

// Much of the editor's state is global, so the world resets the pool, the undo history and the
// mouse mode before it adds its view. The queue flag is saved for the destructor.
EditWorld::EditWorld() : sink_(new Sink(&messages)) {
  pool_fail_after(-1);
  clear_out_of_memory();
  clear_undo_history(nullptr);
  current_mouse_mode = MOUSE_MODE_NORMAL;
  set_message_box_host(sink_);
  saved_queue_flag_ = startup_queue_active;
  startup_queue_active = 0;  // boxes are shown (to the sink), not queued as during start-up
  view = state.add_view(1);
}

EditWorld::~EditWorld() {
  pool_fail_after(-1);
  clear_out_of_memory();
  current_mouse_mode = MOUSE_MODE_NORMAL;
  clear_undo_history(nullptr);
  // The root is remembered before it is unset. Every view in the ring lets go of its segment and
  // selection before the tree is freed, so that none keeps a pointer into it.
  Construct* root = diagram_root();
  for (ViewWindow* v = view_ring(); v;) {
    v->shown_segment = nullptr;
    clear_view_selection(v);
    v = v->next == view_ring() ? nullptr : v->next;
  }
  set_diagram_root(nullptr);
  free_construct_list(nullptr, root);
  // The host must be unset before the sink is deleted, or it would point to a dead object.
  set_message_box_host(nullptr);
  startup_queue_active = saved_queue_flag_;
  delete sink_;
}

// Takes over the tree: the next show or the destructor frees it. History, shown segment and
// selection go first because they may refer to the old tree. Null leaves an empty diagram.
void EditWorld::show(Construct* top) {
  clear_undo_history(nullptr);
  Construct* old = diagram_root();
  view->shown_segment = nullptr;
  clear_view_selection(view);
  set_diagram_root(top);
  free_construct_list(nullptr, old);
  if (top) set_view_segment(view, top, VIEW_SEGMENT_CLEAR_SELECTION);
}

UndoGroup* EditWorld::begin(std::uint16_t command) {
  return begin_command_group(nullptr, view, current_undo_group, command);
}

// Joins a command group that is already running, as when move calls it, and opens one otherwise.
// An owned range is freed here if no group can be opened. A refused insertion aborts the group.
bool EditWorld::drop(std::uint16_t command, Construct* first, Construct* last,
                     Construct* anchor, std::uint16_t role, bool owned) {
  if (!running_undo_group() && !begin(command)) {
    if (owned) free_construct_list(nullptr, first);
    return false;
  }
  // For a move the pending range was already set by move(), together with its source, so it is
  // left alone.
  if (!move_source_range.first || command != 2360) set_pending_insert(first, last, owned);
  insert_target_range.anchor = anchor;
  insert_target_range.role = role;
  if (insert_pending_range(nullptr, command, view, nullptr)) return true;
  abort_command_group(nullptr, view, current_undo_group);
  return false;
}

bool EditWorld::move(Construct* first, Construct* last, Construct* anchor, std::uint16_t role) {
  if (!begin(2360)) return false;
  move_source_range = range_place(first, last);
  // The constructs still belong to the tree, so they are not passed as owned.
  set_pending_insert(first, last, false);
  return drop(2360, first, last, anchor, role, false);
}

bool EditWorld::remove(Construct* first, Construct* last) {
  if (!begin(2365)) return false;
  if (delete_range(view, first, last)) {
    // The selection is emptied inside the group, so that it does not keep pointing at the deleted
    // range and the undo covers it too.
    select_range_undoable(view, nullptr, nullptr, nullptr, nullptr);
    end_command_group(nullptr, view);
    return true;
  }
  abort_command_group(nullptr, view, current_undo_group);
  return false;
}

Construct* EditWorld::enclose(Construct* first, Construct* last, std::uint16_t insert_command,
                              std::uint16_t role) {
  if (!begin(2461)) return nullptr;
  // enclose_selection takes its range from the view's selection, not from arguments.
  set_view_selection(view, first, last);
  Construct* made = enclose_selection(nullptr, insert_command, role);
  if (made)
    end_command_group(nullptr, view);
  else
    abort_command_group(nullptr, view, current_undo_group);
  return made;
}

// One call undoes the last command; calling it again straight away redoes it.
bool EditWorld::undo() { return undo_command(nullptr, view) == 1; }

}  // namespace test
}  // namespace zent
