// Segment bodies on demand: loads, carry-over, discards, modification marks, offsets around a save and the cross-segment searches.
#include "core/formats/segment_bodies.h"

#include <cassert>
#include <cstring>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/platform/dos_file.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/formats/text_stream.h"
#include "core/model/tree_fixup.h"
#include "core/model/work_buffers.h"

namespace zent {
namespace {

// Keeps the contents of a diagram's segments out of memory until they are needed and moves each
// segment between an unread record, a reduced skeleton and a full body. A load detaches the old
// body, reads the record, completes the new list, moves nested bodies that were already resident
// into it and then frees the old one. Discarding goes the other way and refuses segments that are
// edited, shown or without a record. The searches load bodies or skeletons as they descend. These
// paths share the segment flags, the record offsets, the global load_ok and the callbacks of the
// view ring and file host.
constexpr std::uint16_t kInternalStructureError = 647;
constexpr std::uint16_t kSkeletonOfUnfiledSegment = 117;

// Read flags of the on-demand loads.
constexpr std::uint16_t kBodyReadFlags = READ_KEEP_LINES | READ_ON_DEMAND;  // 0x41
constexpr std::uint16_t kSkeletonReadFlags =
    READ_KEEP_LINES | READ_BODIES_NOW | READ_SKELETON | READ_ON_DEMAND;  // 0x63

// Any callback in these two records may be null, so each use tests its pointer first. A missing
// ring callback counts as nothing held or shown; a missing host callback selects the built-in file
// handling.
ViewRing g_ring;
SegmentFileHost g_host;

// Used while the work buffers (and with them `kind_filter_table`) do not exist.
std::uint16_t g_fallback_filter[kKindTableEntries];

// The choice is made anew at each call, so filling and testing the filter agree only while
// kind_filter_table does not change between them.
std::uint16_t* filter_table() { return kind_filter_table ? kind_filter_table : g_fallback_filter; }

bool kind_marked(std::uint16_t kind) {
  return kind < kKindTableEntries && filter_table()[kind] != 0;
}

// The table is shared, so a new finder overwrites the marks of the one before. A kind of 0 or
// beyond the table marks nothing.
void set_filter_to(std::uint16_t kind) {
  std::uint16_t* table = filter_table();
  for (int k = 1; k < kKindTableEntries; ++k) table[k] = 0;
  if (kind >= 1 && kind < kKindTableEntries) table[kind] = 1;
}

bool is_segment(const Construct* c) { return c && c->kind == KIND_SEGMENT; }

// The kinds that a skeleton keeps.
bool is_structural(std::uint16_t kind) {
  switch (kind) {
    case KIND_SEGMENT: case KIND_ACTION_BLOCK: case KIND_SECTION: case KIND_PARAGRAPH:
    case KIND_FUNCTION: case KIND_RIX_ACTION_BLOCK: case KIND_CLASS:
    case KIND_INTERNAL_PROCEDURE: case KIND_VR_FUNCTION:
      return true;
    default:
      return false;
  }
}

// Which lists of a structural kind other than a segment the skeleton keeps in full (the
// header or title lists); the others are reduced.
bool slot_kept_in_full(std::uint16_t kind, int slot) {
  return slot == 0 || (kind == KIND_CLASS && slot == 2);
}

// --- The view ring --------------------------------------------------------------------------

bool ring_holds(const Construct* c) { return g_ring.holds_construct && g_ring.holds_construct(c); }

// Hands what the ring holds of `old` over to its replacement (or makes the ring let go).
void hand_over(const Construct* old, Construct* replacement) {
  if (ring_holds(old) && g_ring.replace_construct) g_ring.replace_construct(old, replacement);
}

// Every construct of the list and below is about to be freed.
void release_holders(Construct* list) {
  // With no such callback nothing can be held, so the walk through the whole tree is skipped.
  if (!g_ring.holds_construct) return;
  for (Construct* e = list; e; e = e->next) {
    hand_over(e, nullptr);
    for_each_child_list(0, e, [](Construct* child) {
      release_holders(child);
      return 1;
    });
  }
}

// Frees a list that a load or a discard replaced, after the ring has let go of it.
void free_replaced_list(Construct* list) {
  // The holders must let go first: after the free, a view would still point at released
  // constructs, which the assertion below checks for.
  release_holders(list);
  assert(find_held_construct(list) == nullptr && "a freed construct is still held by a view");
  free_construct_list(nullptr, list);
}

// --- The segment file -------------------------------------------------------------------------

TextStream* open_segment_stream(bool* opened) {
  *opened = false;
  if (g_host.open_segment_file) return g_host.open_segment_file(opened);
  DocumentFile* file = segment_file;
  if (!file) return nullptr;
  // An already open stream is returned with `opened` still false, which tells the caller neither
  // to read the file header again nor to close the stream afterwards.
  if (file->stream) return file->stream;
  if (!file->path[0]) return nullptr;
  file->stream = stream_open(file->path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_NONE, 0);
  *opened = file->stream != nullptr;
  return file->stream;
}

bool close_segment_stream() {
  if (g_host.close_segment_file) return g_host.close_segment_file();
  DocumentFile* file = segment_file;
  if (!file || !file->stream) return true;
  int result = stream_close(file->stream);
  // The pointer is cleared even when closing failed, so a later call cannot close the same stream
  // twice and the next load opens the file afresh.
  file->stream = nullptr;
  return result == 0;
}

void close_segment_stream_hook() { close_segment_stream(); }

Construct* finish_load(DocumentFile* file, Construct* segment, Construct* list, WindowRef window) {
  if (g_host.finish_diagram_load) return g_host.finish_diagram_load(file, segment, list, window);
  // Only a list read without error and with memory left is completed and attached; otherwise the
  // list is freed here and the caller gets null. A host callback takes over this whole decision.
  if (load_ok && !out_of_memory()) return complete_loaded_tree(window, segment, list);
  free_construct_list(window, list);
  return nullptr;
}

void show_busy(bool busy) {
  if (g_host.show_busy_cursor) g_host.show_busy_cursor(busy);
}

WindowRef focus_window() {
  MessageBoxHost* host = message_box_host();
  return host ? host->focus_window() : nullptr;
}

// After a failed read: the segment gets back the body it had, and whatever the read left
// attached to it is freed.
void restore_body(Construct* segment, Construct* kept) {
  SegmentInfo* info = segment_info(segment);
  Construct* partial = info->body;
  info->body = kept;
  // The comparison keeps the body that was just put back from being freed when it is also what the
  // segment held.
  if (partial && partial != kept) free_construct_list(nullptr, partial);
}

// Reads a body or skeleton for the segment with the flags; true when it is resident.
bool make_resident(Construct* segment, std::uint16_t flags) {
  SegmentInfo* info = segment_info(segment);
  // The mark survives a load, so each later read of this segment asks for zero lines again.
  if (segment_flags(segment) & SEGMENT_LINES_INVALID) flags |= READ_ZERO_LINES;
  Construct* kept = info->body;
  // The old body is detached before the read, so whatever hangs on the segment after a failure
  // came from the read and can be freed. The returned pointer is not consulted, because null could
  // also mean an empty body; load_ok and out_of_memory decide.
  info->body = nullptr;
  read_segment_body(focus_window(), info->record_offset, flags, segment);
  if (!load_ok || out_of_memory()) {
    restore_body(segment, kept);
    return false;
  }
  // The completion made the list the segment's body; a body kept from before goes after its
  // resident bodies have moved over.
  if (kept) {
    carry_over_loaded_bodies(info->body, kept);
    free_replaced_list(kept);
  }
  return true;
}

// --- Carry-over -------------------------------------------------------------------------------

void take_over_body(Construct* fresh, Construct* old) {
  SegmentInfo* to = segment_info(fresh);
  SegmentInfo* from = segment_info(old);
  if (!to || !from) return;
  std::uint8_t old_flags = segment_flags(old);
  // A segment read at once already has its own body; only an on-file one takes the old.
  if (!segment_body_in_memory(fresh) && (segment_flags(fresh) & SEGMENT_BODY_ON_FILE)) {
    // The body is moved, not shared: with the old pointer cleared, freeing the old list leaves the
    // body alone. Its first element must point back to the new segment, as the back link of a list
    // head names the owner.
    to->body = from->body;
    from->body = nullptr;
    if (to->body) to->body->back = fresh;
    // Lines that were invalid in the old body are so in the new segment too.
    set_segment_flags(fresh, static_cast<std::uint8_t>((segment_flags(fresh) & 0xF8) |
                                                       (old_flags & 0x07) |
                                                       (old_flags & SEGMENT_LINES_INVALID)));
    // An edited body keeps its mark: it has no record of its own.
    if ((old_flags & SEGMENT_BODY_LOADED) && !(old_flags & SEGMENT_CLEAN)) {
      // The new segment came with the offset of the record on file, which lacks the edits. With 0
      // instead, body_discardable refuses the segment, so the edited body cannot be dropped and
      // replaced by the older record.
      to->record_offset = to->kept_record_offset = 0;
      to->source_position = to->source_length = 0;
    }
  }
  // Views are redirected even when the new segment kept its own body, since the old construct is
  // freed in either case.
  hand_over(old, fresh);
}

// Walks the new list with the cursor in the old skeleton; answers where the cursor stopped.
Construct* carry_list(Construct* list, Construct* cursor) {
  // Pairs two lists of different shape. If the new list is X containing segment A, then segment B,
  // with X not structural, the old skeleton is just A, B. X leaves the cursor at A, the recursion
  // pairs A with A and returns B, and the next element pairs with B.
  for (Construct* e = list; e && cursor; e = e->next) {
    if (e->kind == KIND_SEGMENT) {
      // Both readers keep every segment, so a segment of the new body always stands where
      // the cursor's segment stands.
      if (cursor->kind == KIND_SEGMENT) {
        take_over_body(e, cursor);
        cursor = cursor->next;
      }
      continue;
    }
    if (is_structural(e->kind)) {
      if (cursor->kind == e->kind) {
        // A structural construct keeps its own child lists in the skeleton, so each role is
        // matched with a cursor of its own and the position where that inner walk stopped is not
        // needed.
        KindSlots slots = kind_child_roles(e->kind);
        for (int i = 0; i < slots.count; ++i)
          carry_list(get_child(e, slots.roles[i]), get_child(cursor, slots.roles[i]));
        hand_over(cursor, e);
        cursor = cursor->next;
      }
      continue;
    }
    // The skeleton lifted the structural contents of this construct into the current list.
    for_each_child_list(0, e, [&cursor](Construct* child) {
      cursor = carry_list(child, cursor);
      return 1;
    });
  }
  return cursor;
}

// --- Discarding -------------------------------------------------------------------------------

bool body_discardable(const Construct* segment) {
  const SegmentInfo* info = segment_info(segment);
  std::uint8_t flags = segment_flags(segment);
  // All conditions serve one rule: a body may be dropped only if the same contents can be read
  // again, which takes a document file, a nonzero record offset and no edits since the read.
  return info && segment_file && (flags & SEGMENT_BODY_LOADED) && (flags & SEGMENT_CLEAN) &&
         info->record_offset != 0;
}

void mark_discarded(Construct* segment) {
  // The mask clears the loaded and clean marks. Afterwards load_segment_body reads the record
  // again, while load_segment_skeleton returns at once because the skeleton is already there. The
  // caller must have made sure that segment_info is not null.
  set_segment_flags(segment,
                    static_cast<std::uint8_t>((segment_flags(segment) & 0xEE) |
                                              SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON));
  segment_info(segment)->layout_valid = 0;
}

// Builds a doubly linked list in which the first element's back link names the owner and each
// later one its predecessor. Appending cuts the element's next link, so a caller walking the
// source list has to save that link beforehand.
struct ListBuilder {
  Construct* owner;
  Construct* head = nullptr;
  Construct* tail = nullptr;
  explicit ListBuilder(Construct* o) : owner(o) {}
  void append(Construct* c) {
    c->next = nullptr;
    if (tail) {
      tail->next = c;
      c->back = tail;
    } else {
      head = c;
      c->back = owner;
    }
    tail = c;
  }
};

void reduce_into(Construct* list, ListBuilder& out);

void keep_structural(Construct* c) {
  if (c->kind == KIND_SEGMENT) {
    // Only a clean body with a record can be read back; an edited one stays resident.
    if (body_discardable(c)) {
      SegmentInfo* info = segment_info(c);
      info->body = reduce_to_skeleton(info->body, c);
      mark_discarded(c);
    }
    // A segment that is edited, unfiled or not loaded is kept exactly as it is, and nothing below
    // it is visited. This is how edits in a nested segment survive when the enclosing body is
    // discarded.
    return;
  }
  KindSlots slots = kind_child_roles(c->kind);
  for (int i = 0; i < slots.count; ++i) {
    if (slot_kept_in_full(c->kind, i)) continue;
    Construct* child = get_child(c, slots.roles[i]);
    // The list is detached before it is reduced, because the reduction frees some of its elements
    // and relinks the others; the construct must not refer to it meanwhile.
    set_child(nullptr, c, slots.roles[i]);
    set_child(reduce_to_skeleton(child, c), c, slots.roles[i]);
  }
}

// Frees one construct whose lists have been taken away.
void free_one(Construct* c) {
  // Without this cut, freeing the construct would take the rest of its list along. The child lists
  // must already be detached for the same reason.
  c->next = nullptr;
  hand_over(c, nullptr);
  assert(!ring_holds(c) && "a freed construct is still held by a view");
  free_construct_list(nullptr, c);
}

void reduce_into(Construct* list, ListBuilder& out) {
  Construct* e = list;
  while (e) {
    // Saved first because both branches destroy the link: append overwrites it and free_one
    // releases the construct.
    Construct* next = e->next;
    if (is_structural(e->kind)) {
      keep_structural(e);
      out.append(e);
    } else {
      KindSlots slots = kind_child_roles(e->kind);
      // Structural contents of a dropped construct move up into the output at the place where it
      // stood, in role order. For X containing segment A, followed by segment B, the result is A,
      // B, the order that carry_list relies on when the full body returns.
      for (int i = 0; i < slots.count; ++i) {
        Construct* child = get_child(e, slots.roles[i]);
        set_child(nullptr, e, slots.roles[i]);
        reduce_into(child, out);
      }
      free_one(e);
    }
    e = next;
  }
}

// 1 when every loaded segment below could be discarded.
int discard_below(Construct* list) {
  // Works from the inside out and goes on after a refusal, so that as much as possible is
  // released. With two clean nested segments of which one is shown, the other is still discarded,
  // the shown one and the enclosing segment stay, and the result is 0.
  int all = 1;
  for (Construct* e = list; e; e = e->next) {
    if (e->kind == KIND_SEGMENT) {
      std::uint8_t flags = segment_flags(e);
      if (flags & SEGMENT_BODY_LOADED) {
        int inside = discard_below(segment_body(e));
        if (!(inside && (flags & SEGMENT_CLEAN) && !is_segment_shown(e) && discard_segment_body(e)))
          all = 0;
      } else if (segment_body_in_memory(e)) {
        // A skeleton may hold segments whose bodies were loaded on their own.
        if (!discard_below(segment_body(e))) all = 0;
      }
      continue;
    }
    for_each_child_list(0, e, [&all](Construct* child) {
      if (!discard_below(child)) all = 0;
      return 1;
    });
  }
  return all;
}

// --- Offsets ----------------------------------------------------------------------------------

void walk_offsets(Construct* list, bool commit) {
  // Commit makes the current offsets the ones to return to; rollback restores them. If a save gave
  // a new segment offset 4096 and its kept offset is 0, rollback sets 0 again and removes the
  // clean mark, since there is no record to reload from. Bodies not in memory are not entered.
  for (Construct* e = list; e; e = e->next) {
    if (e->kind == KIND_SEGMENT) {
      if (SegmentInfo* info = segment_info(e)) {
        if (commit) {
          info->kept_record_offset = info->record_offset;
        } else {
          info->record_offset = info->kept_record_offset;
          if (info->record_offset == 0)
            set_segment_flags(e, static_cast<std::uint8_t>(segment_flags(e) & ~SEGMENT_CLEAN));
        }
      }
      if (segment_body_in_memory(e)) walk_offsets(segment_body(e), commit);
      continue;
    }
    for_each_child_list(0, e, [commit](Construct* child) {
      walk_offsets(child, commit);
      return 1;
    });
  }
}

// --- Searches -----------------------------------------------------------------------------------

int search_list(Construct* list, SearchQuery* q, bool shallow);

int search_children(Construct* c, SearchQuery* q, bool shallow) {
  int result = SEARCH_NOT_FOUND;
  // Each list overwrites `result`, so the callback returns nonzero to end the walk at a find or a
  // failure; a later list without a match would otherwise hide it.
  for_each_child_list(1, c, [&](Construct* child) {
    result = search_list(child, q, shallow);
    return result != SEARCH_NOT_FOUND ? 1 : 0;
  });
  return result;
}

int search_body(Construct* segment, SearchQuery* q) {
  // Makes the body's top list run its own shallow pass before the segments nested in it are
  // entered.
  q->first_pass = 1;
  int result;
  if (segment_flags(segment) & SEGMENT_BODY_LOADED) {
    result = search_list(segment_body(segment), q, false);
  } else if (q->skeleton_only) {
    result = load_segment_skeleton(segment) ? search_list(segment_body(segment), q, false)
                                            : SEARCH_FAILED;
  } else if (load_segment_body(segment)) {
    result = search_list(segment_body(segment), q, false);
    // A found construct lives in this body: it stays resident so that the result does.
    if (q->discard_after && result != SEARCH_FOUND) discard_segment_body(segment);
  } else {
    result = SEARCH_FAILED;
  }
  // An empty body leaves the mark set, because search_list clears it only for a non-empty list.
  // Left standing, it would give the next list of the outer level an extra shallow pass.
  q->first_pass = 0;
  return result;
}

// `shallow`: the pass that enters no segment at all, so that a level is searched before the
// segments nested in it (the range's first segment is entered by the full pass only).
int search_list(Construct* list, SearchQuery* q, bool shallow) {
  // Example: a level holds segment S, whose body has a match, followed by a match M. The shallow
  // pass skips the body of S and answers M; only if it finds nothing does the full pass load S.
  // The mark is cleared first so that the child lists in the full pass do not each repeat this.
  if (list && q->first_pass && !shallow) {
    q->first_pass = 0;
    int result = search_list(list, q, true);
    if (result != SEARCH_NOT_FOUND) return result;
  }
  for (Construct* e = list; e; e = e->next) {
    // Tested before anything is entered, so a search for segments themselves answers without
    // loading the body of the one it finds.
    if (kind_marked(e->kind)) {
      q->result = e;
      return SEARCH_FOUND;
    }
    int result = SEARCH_NOT_FOUND;
    if (e->kind == KIND_SEGMENT) {
      result = search_list(get_child(e, ROLE_HEADER), q, shallow);
      // Without enter_segments only the segment that starts the range is opened; others contribute
      // just their header lists.
      if (result == SEARCH_NOT_FOUND && !shallow && (q->enter_segments || e == q->first))
        result = search_body(e, q);
    } else {
      result = search_children(e, q, shallow);
    }
    if (result != SEARCH_NOT_FOUND) return result;
    // The end is inclusive, as it is compared after its contents were searched. A null end runs to
    // the end of the list.
    if (e == q->end) break;
  }
  return SEARCH_NOT_FOUND;
}

// The query comes by value, so the caller's settings are completed in a copy. `found` may be null;
// otherwise it is set to null for both a miss and a failure, and only the returned code tells
// these apart.
int run_finder(Construct* first, Construct* end, std::uint16_t kind, SearchQuery q,
               Construct** found) {
  set_filter_to(kind);
  q.first = first;
  q.end = end;
  q.result = nullptr;
  int result = search_constructs(first, &q);
  if (found) *found = result == SEARCH_FOUND ? q.result : nullptr;
  return result;
}

// A segment with the id in the list or in the lists of its non-segment constructs, without
// entering segment bodies.
Construct* find_id_in_level(Construct* list, std::uint32_t id) {
  for (Construct* e = list; e; e = e->next) {
    if (e->kind == KIND_SEGMENT) {
      const SegmentInfo* info = segment_info(e);
      if (info && info->segment_id == id) return e;
      continue;
    }
    Construct* found = nullptr;
    for_each_child_list(1, e, [&](Construct* child) {
      found = find_id_in_level(child, id);
      return found ? 1 : 0;
    });
    if (found) return found;
  }
  return nullptr;
}

// Goes depth first in list order and loads a skeleton for each segment it has to pass through;
// these skeletons stay resident. A skeleton that cannot be read ends the search with
// SEARCH_FAILED, even if the segment sought stands further on.
int locate_in(Construct* list, SegmentLookup* lookup) {
  for (Construct* e = list; e; e = e->next) {
    if (e->kind != KIND_SEGMENT) {
      int result = SEARCH_NOT_FOUND;
      for_each_child_list(1, e, [&](Construct* child) {
        result = locate_in(child, lookup);
        return result != SEARCH_NOT_FOUND ? 1 : 0;
      });
      if (result != SEARCH_NOT_FOUND) return result;
      continue;
    }
    const SegmentInfo* info = segment_info(e);
    if (info && info->segment_id == lookup->segment_id) {
      lookup->found_here = 1;
      if (lookup->load_found && !load_segment_body(e)) return SEARCH_FAILED;
      lookup->result = e;
      return SEARCH_FOUND;
    }
    if (!load_segment_skeleton(e)) return SEARCH_FAILED;
    int result = locate_in(segment_body(e), lookup);
    if (result == SEARCH_NOT_FOUND) continue;
    if (result == SEARCH_FAILED) return result;
    if (lookup->load_path) {
      if (!load_segment_body(e)) {
        lookup->result = nullptr;
        return SEARCH_FAILED;
      }
      if (lookup->found_here) {
        // The construct found lay in the skeleton that the load has just freed.
        lookup->result = find_id_in_level(segment_body(e), lookup->segment_id);
        // Only the innermost enclosing segment needs the second lookup. When segments further out
        // are loaded, carry-over moves this loaded body as a whole into the new construct, so the
        // result inside it stays valid.
        lookup->found_here = 0;
        if (!lookup->result) return SEARCH_FAILED;
      }
    }
    return SEARCH_FOUND;
  }
  return SEARCH_NOT_FOUND;
}

int has_lines_in(Construct* list) {
  for (Construct* e = list; e; e = e->next) {
    if (e->kind == KIND_SEGMENT) {
      if (has_lines_in(get_child(e, ROLE_HEADER))) return 1;
      // A segment whose body cannot be loaded counts as having no lines, and the search goes on.
      if (!load_segment_body(e)) continue;
      int found = has_lines_in(segment_body(e));
      // This also drops a clean body that was resident before the call, unless it is shown, so
      // pointers into such a body must not be kept across this search. Edited bodies are refused
      // and stay.
      discard_segment_body(e);
      if (found) return 1;
      continue;
    }
    if (e->line != 0) return 1;
    int found = 0;
    for_each_child_list(1, e, [&found](Construct* child) {
      found = has_lines_in(child);
      return found;
    });
    if (found) return 1;
  }
  return 0;
}

}  // namespace

// --- Installation -------------------------------------------------------------------------------

void set_view_ring(const ViewRing& ring) { g_ring = ring; }

void set_segment_file_host(const SegmentFileHost& host) { g_host = host; }

// Registers with two separate receivers, the hook table and the access pair.
// remove_segment_body_manager has to clear both, or one of them would go on calling in here.
void install_segment_body_manager() {
  SegmentBodyHooks hooks;
  hooks.load_segment_body = load_segment_body;
  hooks.discard_segment_body = discard_segment_body;
  hooks.is_segment_or_nested_shown = is_segment_or_nested_shown;
  hooks.open_segment_file = open_segment_stream;
  hooks.close_segment_file = close_segment_stream_hook;
  set_segment_body_hooks(hooks);
  set_segment_body_access({load_segment_body, discard_segment_body});
}

void remove_segment_body_manager() {
  set_segment_body_hooks(SegmentBodyHooks{});
  set_segment_body_access({nullptr, nullptr});
}

const Construct* find_held_construct(const Construct* list) {
  if (!g_ring.holds_construct) return nullptr;
  for (const Construct* e = list; e; e = e->next) {
    if (g_ring.holds_construct(e)) return e;
    const Construct* found = nullptr;
    // The cast only satisfies the walker's parameter type; nothing in the tree is changed here.
    for_each_child_list(1, const_cast<Construct*>(e), [&found](Construct* child) {
      found = find_held_construct(child);
      return found ? 1 : 0;
    });
    if (found) return found;
  }
  return nullptr;
}

// --- Loading --------------------------------------------------------------------------------

namespace {

// load_segment_body; `known`: the walk gave the enclosing segment's number.
int load_body(Construct* segment, const char* enclosing_number, bool known) {
  if (!is_segment(segment) || !segment_info(segment)) return 0;
  std::uint8_t flags = segment_flags(segment);
  if (flags & SEGMENT_BODY_LOADED) return 1;
  // A segment without a body on file answers 0 silently, unlike load_segment_skeleton, which
  // reports an internal error for it.
  if (!(flags & SEGMENT_BODY_ON_FILE)) return 0;
  if (!make_resident(segment, kBodyReadFlags)) return 0;
  // Loaded and clean, no longer on file or a skeleton; SEGMENT_LINES_INVALID stays.
  set_segment_flags(segment, static_cast<std::uint8_t>((flags & 0xF9) | SEGMENT_BODY_LOADED |
                                                       SEGMENT_CLEAN));
  if (known)
    renumber_segment_below(segment, enclosing_number);
  else
    renumber_segment(segment);
  return 1;
}

}  // namespace

int load_segment_body(Construct* segment) { return load_body(segment, nullptr, false); }

int load_segment_body_below(Construct* segment, const char* enclosing_number) {
  return load_body(segment, enclosing_number, true);
}

int load_segment_skeleton(Construct* segment) {
  if (!is_segment(segment) || !segment_info(segment)) return 0;
  std::uint8_t flags = segment_flags(segment);
  if (flags & (SEGMENT_BODY_LOADED | SEGMENT_SKELETON)) return 1;
  if (!(flags & SEGMENT_BODY_ON_FILE)) {
    internal_error(kInternalStructureError, kSkeletonOfUnfiledSegment);
    return 0;
  }
  if (!make_resident(segment, kSkeletonReadFlags)) return 0;
  // The on-file mark is left in place, so the full body can still be loaded later over this
  // skeleton.
  set_segment_flags(segment, static_cast<std::uint8_t>(segment_flags(segment) | SEGMENT_SKELETON));
  renumber_segment(segment);
  return 1;
}

Construct* read_segment_body(WindowRef window, std::uint32_t record_offset,
                             std::uint16_t read_flags, Construct* segment) {
  // A read on demand is a load of its own: it shows at most one format message.
  load_ok = 1;
  format_error_reported = 0;
  bool opened = false;
  TextStream* stream = open_segment_stream(&opened);
  if (!stream) {
    load_ok = 0;
    return nullptr;
  }
  show_busy(true);
  DocumentFile* file = segment_file;
  Construct* body = nullptr;
  {
    FormatScope format;
    if (opened) {
      // A stream opened here starts at the file header, which must be read to learn the format.
      // For a stream that was already open, edition and version are copied from the document
      // record instead.
      if (!read_diagram_header(stream, file, true,
                               file ? file->source : std::uint16_t{DOC_SOURCE_FILE}))
        load_ok = 0;
    } else if (file) {
      std::memcpy(file_edition, file->edition, 4);
      std::memcpy(file_version, file->version, 4);
      file_edition[3] = file_version[3] = '\0';
    }
    file_format_subversion = file ? file->format_subversion : 0;

    Construct* list = nullptr;
    if (load_ok) {
      if (stream_failed(stream))
        load_ok = 0;
      else
        list = read_record_body(window, stream, record_offset, read_flags);
    }
    // Called even after a failed read, as this is where a partial list is freed.
    body = finish_load(file, segment, list, window);
  }
  if (opened) {
    // A failed close turns the load into a failure although the body may already be attached to
    // the segment. make_resident therefore checks load_ok afterwards and puts the former body
    // back.
    if (!close_segment_stream()) load_ok = 0;
  } else if (stream_failed(stream)) {
    load_ok = 0;
  }
  show_busy(false);
  return body;
}

void carry_over_loaded_bodies(Construct* new_body, Construct* old_skeleton) {
  carry_list(new_body, old_skeleton);
}

// --- Discarding -------------------------------------------------------------------------------

int discard_clean_segments(Construct* list) { return discard_below(list); }

int discard_segment_body(Construct* segment) {
  if (!is_segment(segment) || !body_discardable(segment)) return 0;
  if (is_segment_or_nested_shown(segment)) return 0;
  SegmentInfo* info = segment_info(segment);
  // The segment does not end up empty: structural constructs and edited nested segments remain
  // below it, and the next load carries those resident bodies over into the new body.
  info->body = reduce_to_skeleton(info->body, segment);
  mark_discarded(segment);
  return 1;
}

// Consumes the list: elements are either relinked under the owner or freed, so the old pointer
// must be replaced by the result. Null comes back when nothing structural was in it.
Construct* reduce_to_skeleton(Construct* list, Construct* owner) {
  ListBuilder out(owner);
  reduce_into(list, out);
  return out.head;
}

// --- Modification and save --------------------------------------------------------------------

void mark_segments_modified(Construct* construct, bool include_it) {
  if (!construct) return;
  Construct* segment =
      include_it && is_segment(construct) ? construct : get_enclosing_segment(construct);
  // Marks outward through each enclosing segment, so that none of them can be discarded and
  // reloaded from a record older than the change. Segments that are not loaded are passed over by
  // the call.
  for (; segment; segment = get_enclosing_segment(segment)) mark_segment_modified(segment);
}

void mark_segment_modified(Construct* segment) {
  if (!segment || !(segment_flags(segment) & SEGMENT_BODY_LOADED)) return;
  set_segment_flags(segment, static_cast<std::uint8_t>(segment_flags(segment) & ~SEGMENT_CLEAN));
  if (SegmentInfo* info = segment_info(segment)) {
    // Both offsets are cleared, as a rollback copies the kept one back and would otherwise revive
    // the record from before the edit.
    info->record_offset = info->kept_record_offset = 0;
    info->source_position = info->source_length = 0;
  }
}

void rollback_segment_offsets(Construct* list) { walk_offsets(list, false); }

void commit_segment_offsets(Construct* list) { walk_offsets(list, true); }

// --- Shown segments ------------------------------------------------------------------------------

bool is_segment_shown(const Construct* segment) {
  if (segment && g_ring.keeps_segment && g_ring.keeps_segment(segment, false)) return true;
  if (!segment || !g_ring.view_count || !g_ring.shown_segment) return false;
  int count = g_ring.view_count();
  for (int i = 0; i < count; ++i)
    if (g_ring.shown_segment(i) == segment) return true;
  return false;
}

bool is_segment_or_nested_shown(const Construct* segment) {
  if (segment && g_ring.keeps_segment && g_ring.keeps_segment(segment, true)) return true;
  if (!segment || !g_ring.view_count || !g_ring.shown_segment) return false;
  int count = g_ring.view_count();
  for (int i = 0; i < count; ++i) {
    const Construct* shown = g_ring.shown_segment(i);
    if (shown && segment_encloses(segment, shown)) return true;
  }
  return false;
}

// --- Searches ------------------------------------------------------------------------------------

int search_constructs(Construct* list, SearchQuery* query) {
  if (!query) return SEARCH_NOT_FOUND;
  return search_list(list, query, false);
}

int find_kind_in_tree(Construct* first, Construct* end, std::uint16_t kind, bool discard_after,
                      Construct** found) {
  SearchQuery q{};
  q.discard_after = discard_after ? 1 : 0;
  q.enter_segments = 1;
  q.first_pass = 1;
  return run_finder(first, end, kind, q, found);
}

int find_kind_in_skeleton(Construct* first, Construct* end, std::uint16_t kind,
                          Construct** found) {
  SearchQuery q{};
  q.enter_segments = 1;
  q.first_pass = 1;
  q.skeleton_only = 1;
  return run_finder(first, end, kind, q, found);
}

// enter_segments stays 0, so a nested segment is not opened unless it is `first` itself.
int find_kind_in_segment(Construct* first, Construct* end, std::uint16_t kind,
                         Construct** found) {
  SearchQuery q{};
  q.first_pass = 1;
  q.discard_after = 1;
  return run_finder(first, end, kind, q, found);
}

int has_line_numbers(Construct* list) { return has_lines_in(list); }

// Looks only at the elements of the range and at the top lists of segment bodies, not into child
// lists of other constructs. The answer is not a plain yes or no: a body that cannot be loaded
// gives SEARCH_FAILED. Bodies loaded here are discarded again, while those resident before are
// left alone.
int range_contains_function(Construct* first, Construct* last) {
  for (Construct* e = first; e; e = e->next) {
    if (e->kind == KIND_FUNCTION) return 1;
    if (e->kind == KIND_SEGMENT) {
      int result;
      if (segment_flags(e) & SEGMENT_BODY_LOADED) {
        result = range_contains_function(segment_body(e), nullptr);
      } else {
        if (!load_segment_body(e)) return SEARCH_FAILED;
        result = range_contains_function(segment_body(e), nullptr);
        discard_segment_body(e);
      }
      if (result) return result;
    }
    if (e == last) break;
  }
  return 0;
}

int locate_segment_by_id(Construct* list, SegmentLookup* lookup) {
  if (!lookup) return SEARCH_NOT_FOUND;
  lookup->result = nullptr;
  lookup->found_here = 0;
  // Zero is refused before the walk, so it cannot match a segment whose id is 0.
  if (lookup->segment_id == 0) return SEARCH_NOT_FOUND;
  return locate_in(list, lookup);
}

Construct* find_segment_by_id(Construct* list, std::uint32_t segment_id) {
  // With the load options at zero, only skeletons are read on the way. The segment returned may
  // thus lie in a skeleton and is freed when the body enclosing it is loaded later.
  SegmentLookup lookup{};
  lookup.segment_id = segment_id;
  return locate_segment_by_id(list, &lookup) == SEARCH_FOUND ? lookup.result : nullptr;
}

}  // namespace zent
