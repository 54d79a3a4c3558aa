// Segment bodies on demand: full and skeleton loads from the segment file, discarding clean bodies that no window shows, modification marks, record offsets around a save, and the searches that walk across segments.
//
// A segment's body is in one of three states (SegmentFlags, core/model/construct.h): on file only
// (SEGMENT_BODY_ON_FILE), on file with its skeleton in memory (+ SEGMENT_SKELETON: only the
// segments, functions and classes, with their title and header lists in full), or loaded in
// full (SEGMENT_BODY_LOADED, + SEGMENT_CLEAN while it equals its record in the segment file).
// Code that walks into a body makes it resident first and offers it back afterwards.
//
// The rule about freed constructs. A load frees the skeleton it replaces, and a discard
// frees the non-structural constructs of the body it reduces. No pointer to a construct
// freed so may survive in a view, a selection, a pending range or an undo step. The body
// manager keeps the rule through the view ring (ViewRing below): before it frees a
// construct that the ring holds it tells the ring what takes its place (the matching
// segment, function or class of the new body, or nothing), and in debug builds it asserts
// that the ring has let go of everything it is about to free. Bodies themselves are moved,
// never freed, when a parent body is loaded: a construct inside a resident body stays valid.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"

namespace zent {

struct DocumentFile;
struct TextStream;

// --- The view ring --------------------------------------------------------------------------
// The diagram windows of the document form a ring; the window side installs this at start-up.
// Until then (and for a null member) there is no window: nothing is shown and nothing held.
//
// Contract for the implementer. Every member answers at once, shows no message, and never
// calls back into this module (no load, no discard, no search).
//   view_count, shown_segment: the windows of the ring, each with the segment it shows (null
//     while it shows none).
//   holds_construct: whether any window's shown segment, selection (first, last, anchor),
//     caret, the pending insertion and move ranges, or any undo step holds exactly this
//     pointer.
//   replace_construct: `old` is about to be freed. Every holder of `old` takes `replacement`
//     in its place (a construct of the same kind at the same place of a freshly loaded body),
//     or, when replacement is null, lets go of it: a window showing it shows the enclosing
//     segment, a selection or caret on it is cleared, a pending range on it is cancelled and
//     an undo step that refers to it is dropped with the steps before it. Afterwards
//     holds_construct(old) must be false.
//   keeps_segment: whether something besides the windows (the undo history) still needs the
//     body of this segment in memory, or with `or_nested` that of a segment inside it; such a
//     segment counts as shown.
struct ViewRing {
  int (*view_count)() = nullptr;
  Construct* (*shown_segment)(int index) = nullptr;
  bool (*keeps_segment)(const Construct* segment, bool or_nested) = nullptr;
  bool (*holds_construct)(const Construct* c) = nullptr;
  void (*replace_construct)(const Construct* old, Construct* replacement) = nullptr;
};
void set_view_ring(const ViewRing& ring);

// The first construct of the list (and of every list below it, bodies in memory included)
// that the view ring still holds; null when none. The debug check before every free.
const Construct* find_held_construct(const Construct* list);

// --- The segment file -------------------------------------------------------------------------
// What a body read needs from the documents. The documents install it at start-up; a null
// member falls back to what is said at it.
struct SegmentFileHost {
  // `segment_file` with its stream open; *opened := true when it was opened here. Null when
  // there is none or it cannot be opened. Fallback: `segment_file`'s stream when open, else
  // its path opened read-only with sharing allowed.
  TextStream* (*open_segment_file)(bool* opened) = nullptr;
  // Closes what open_segment_file opened; false when the close failed. Fallback: closes the
  // stream of `segment_file` and forgets it.
  bool (*close_segment_file)() = nullptr;
  // Completes a list read for the segment (it becomes the segment's body) and answers the
  // body, or frees it after a failed read (with the structural-error message) and answers
  // null. Fallback: the same without a message.
  Construct* (*finish_diagram_load)(DocumentFile* file, Construct* segment, Construct* list,
                                    WindowRef window) = nullptr;
  // Busy cursor on (true) and back (false) around a read.
  void (*show_busy_cursor)(bool busy) = nullptr;
};
void set_segment_file_host(const SegmentFileHost& host);

// Installs this module's loader and discarder into the element-stream writer and the list
// copier, which meet bodies that are not in memory. Called once at start-up (and by tests).
void install_segment_body_manager();
// Takes them out again (tests, exit).
void remove_segment_body_manager();

// --- Loading --------------------------------------------------------------------------------

// 1 when the segment's full body is resident (at once when it was loaded). 0 for null or a
// non-segment, a segment neither loaded nor on file, or a failed read; the segment is then
// as it was. Resident bodies of the skeleton it replaces are carried over with their edits.
int load_segment_body(Construct* segment);
// The same for a walk that carries down the dotted number of the segment around `segment`
// (null when none encloses it), so that numbering the loaded body walks back over nothing.
int load_segment_body_below(Construct* segment, const char* enclosing_number);

// 1 when at least its skeleton is resident; 0 on failure. A segment neither loaded nor on
// file is an internal error.
int load_segment_skeleton(Construct* segment);

// Reads the body of the record at record_offset of the segment file with the read flags and
// makes it the segment's body. The body, or null with `load_ok` clear.
Construct* read_segment_body(WindowRef window, std::uint32_t record_offset,
                             std::uint16_t read_flags, Construct* segment);

// Walks the new body and the old skeleton in step and moves the bodies of the skeleton's
// segments into the matching segments of the new body (loaded, on-file and skeleton bits
// taken over, and SEGMENT_LINES_INVALID when the old one had it; SEGMENT_CLEAN never).
// Holders in the view ring are pointed at the matching segments, functions and classes.
void carry_over_loaded_bodies(Construct* new_body, Construct* old_skeleton);

// --- Discarding -------------------------------------------------------------------------------

// Discards every discardable loaded body below the list; 1 when every loaded segment could
// be discarded. A segment is discarded only after everything inside it was.
int discard_clean_segments(Construct* list);

// Reduces a loaded, clean body that no window shows (nor a segment inside it) to its
// skeleton; 1 when done. A body without a record in the segment file is never discarded.
int discard_segment_body(Construct* segment);

// The skeleton of the list; everything else is freed. A loaded segment inside is reduced in
// turn when it is clean and has a record; a modified one keeps its body.
Construct* reduce_to_skeleton(Construct* list, Construct* owner);

// --- Modification and save --------------------------------------------------------------------

// Clears SEGMENT_CLEAN and the record fields (record offset, kept offset, source position and
// length) of the construct when it is a segment and include_it is set, and of every loaded
// segment enclosing it.
void mark_segments_modified(Construct* construct, bool include_it);
// The same for one segment alone, for a walk that carries the segments around it down.
void mark_segment_modified(Construct* segment);

// After a failed save: record offset := kept record offset for every segment in memory
// (skeletons included, since the writer moves the offsets of segments inside a copied
// record); a segment left without a record loses SEGMENT_CLEAN.
void rollback_segment_offsets(Construct* list);
// After a successful save: kept record offset := record offset, the same walk.
void commit_segment_offsets(Construct* list);

// --- Shown segments ------------------------------------------------------------------------------

// Whether a diagram window shows exactly this segment.
bool is_segment_shown(const Construct* segment);
// Whether a diagram window shows this segment or one nested in it.
bool is_segment_or_nested_shown(const Construct* segment);

// --- Searches ------------------------------------------------------------------------------------

// Results of the searches. A body that could not be made resident stops the search with
// SEARCH_FAILED: it is true as a condition, so that a caller that asks "is there one?" errs
// towards yes, but it is never SEARCH_FOUND and the result stays null.
enum SearchResult : int {
  SEARCH_NOT_FOUND = 0,
  SEARCH_FOUND = 1,
  SEARCH_FAILED = 2,
};

struct SearchQuery {
  Construct* first;              // first construct; the only segment entered without enter_segments
  Construct* end;                // the walk of every list stops after it (null: to the end)
  std::uint16_t discard_after;   // a body loaded by the search is offered back afterwards
  std::uint16_t enter_segments;  // the bodies of segments are searched
  std::uint16_t skeleton_only;   // unloaded bodies are searched through their skeletons
  std::uint16_t first_pass;      // a pass that does not enter segments runs first
  Construct* result;             // the construct found
};

// Searches the list for a construct whose kind is marked in `kind_filter_table`. A body that
// holds the result stays resident (it is not offered back), so the result stays valid.
int search_constructs(Construct* list, SearchQuery* query);

// search_constructs for one kind: entering every segment and loading full bodies (offered
// back with discard_after); through skeletons only, never discarding; or without entering
// segments other than first, offering back what it loaded. The result (or null) in *found.
int find_kind_in_tree(Construct* first, Construct* end, std::uint16_t kind, bool discard_after,
                      Construct** found = nullptr);
int find_kind_in_skeleton(Construct* first, Construct* end, std::uint16_t kind,
                          Construct** found = nullptr);
int find_kind_in_segment(Construct* first, Construct* end, std::uint16_t kind,
                         Construct** found = nullptr);

// 1 when any construct below carries a line other than 0 (a segment's own line is not
// looked at; a segment whose body cannot be read is skipped).
int has_line_numbers(Construct* list);

// 1 when first..last, or the body of a segment in it, holds a function at list level;
// SEARCH_FAILED when a body could not be read.
int range_contains_function(Construct* first, Construct* last);

struct SegmentLookup {
  std::uint32_t segment_id;
  Construct* result;
  std::uint16_t load_path;   // make the bodies of the segments on the way fully resident
  std::uint16_t load_found;  // make the found segment's body fully resident
  std::uint16_t found_here;  // internal: found directly in the list just searched
};

// SEARCH_FOUND with the segment in lookup->result; SEARCH_FAILED (result null) when a
// skeleton on the way could not be read; else SEARCH_NOT_FOUND. Id 0 names no segment.
int locate_segment_by_id(Construct* list, SegmentLookup* lookup);

// The segment with that id, searched through skeletons, or null.
Construct* find_segment_by_id(Construct* list, std::uint32_t segment_id);

}  // namespace zent
