// Construct tree model: construct texts, the undo swaps, joining, identifier
// comparison and segment display names.
#include "core/model/construct.h"

#include "core/document/edition_hooks.h"
#include "core/platform/helpers.h"
#include "core/platform/texts.h"

#include <cstdio>
#include <cstring>

namespace zent {
namespace {

// String resources of the segment names.
constexpr unsigned kTextSegmentPrefix = 25;  // "Segment "
constexpr unsigned kTextTopSegment = 26;     // "Top"
constexpr char kShortSegmentPrefix[] = "\xA7";  // the ANSI section sign

// A KIND_LUM_COND keeps its own text only with subkind 7; has_composed_text takes the other
// subkinds, so no construct falls under both.
bool is_text_kind(const Construct* c) {
  return c && (c->kind == KIND_STATEMENT || c->kind == KIND_FREE_FORMAT ||
               (c->kind == KIND_LUM_COND && lum_cond_subkind(c) == 7));
}

bool ends_with_crlf(const char* s, std::size_t n) {
  return n >= 2 && s[n - 2] == '\r' && s[n - 1] == '\n';
}

// The terminating zero is in the set, so a scan that stops on this test cannot run past the end of
// the string.
bool ends_identifier(char ch) {
  switch (ch) {
    case '\0': case '\t': case '\n': case '\r': case ' ':
    case '(': case ')': case ',': case '.': case ';': return true;
    default: return false;
  }
}

const char* skip_white(const char* s) {
  while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') ++s;
  return s;
}

// The buffer must hold kSegmentNameSize bytes and already be terminated within them, or `room`
// would wrap around. Text that does not fit is cut, and the result is always terminated.
void append_to_name(char* buffer, const char* text) {
  std::size_t used = std::strlen(buffer);
  std::size_t room = kSegmentNameSize - 1 - used;
  std::size_t n = std::strlen(text);
  if (n > room) n = room;
  std::memcpy(buffer + used, text, n);
  buffer[used + n] = '\0';
}

}  // namespace

// Decides for which kinds payload.text is read or written as a header; the getter and setter below
// both depend on this list.
bool has_header_text(const Construct* c) {
  if (!c) return false;
  switch (c->kind) {
    case KIND_IF: case KIND_WHILE: case KIND_CYCLE: case KIND_ON_CONDITION:
    case KIND_ON_CONDITION_BRANCH: case KIND_BLOCK: case KIND_ON_SELECTOR:
    case KIND_ON_SELECTOR_BRANCH: case KIND_BEGIN_BLOCK: case KIND_RIX_ACTION_BLOCK:
    case KIND_RIX_FOR: case KIND_RIX_WHILE: case KIND_RIX_REPEAT: case KIND_RIX_IF:
    case KIND_IF_CMD_ERROR: case KIND_IF_BLOCK_ERROR: case KIND_THRU: case KIND_ASM_CYCLE:
    case KIND_ASM_CASE: case KIND_ASM_EXIT: return true;
    default: return false;
  }
}

char* get_header_text(const Construct* c) { return has_header_text(c) ? c->payload.text : nullptr; }

// Overwrites the pointer without freeing the old text, so a caller that still needs it must fetch
// it first, as swap_construct_text does.
void set_header_text(Construct* c, char* text) {
  if (has_header_text(c)) c->payload.text = text;
}

char* get_construct_text(const Construct* c) {
  return is_text_kind(c) || has_header_text(c) ? c->payload.text : nullptr;
}

void set_construct_text(Construct* c, char* text) {
  if (is_text_kind(c) || has_header_text(c)) c->payload.text = text;
}

bool has_composed_text(const Construct* c) {
  if (!c) return false;
  switch (c->kind) {
    case KIND_VRK_COMMAND: case KIND_LUM_PROC: case KIND_VARIABLE: case KIND_PROGRAM_CALL:
    case KIND_RESOURCE: case KIND_VARIANT: return true;
    case KIND_LUM_COND: return lum_cond_subkind(c) != 7;
    default: return false;
  }
}

// Returns either a composed block that the caller must give back, or the pointer stored in the
// construct. Pair it with release_construct_text, which tells the two apart.
char* acquire_construct_text(Construct* c, int part) {
  if (has_composed_text(c)) return host_construct_text(c, static_cast<std::uint16_t>(part));
  return get_construct_text(c);
}

// Decides by the kind of the construct, not by the pointer, so kind and subkind must not change
// between acquire and release. A stored text is left alone because the construct still uses it.
void release_construct_text(const Construct* c, char* text) {
  if (text && has_composed_text(c)) free_block(text);
}

// Hands the old pointer out instead of freeing it, so a second call with that pointer restores the
// first state. For a construct without stored text nothing is set and the old text is null.
void swap_construct_text(char* text, Construct* c, TextSwap* out) {
  char* previous = get_construct_text(c);
  set_construct_text(c, text);
  if (out) *out = TextSwap{c, previous};
}

// The record must be of the type that belongs to the kind of the construct, since the casts check
// nothing. Other kinds keep their payload and report a null previous record.
void swap_construct_payload(void* record, Construct* c, PayloadSwap* out) {
  void* previous = nullptr;
  if (c && c->kind == KIND_LUM_PROC) {
    previous = lum_proc_options(c);
    set_lum_proc_options(c, static_cast<LumProcOptions*>(record));
  } else if (c && c->kind == KIND_VARIABLE) {
    previous = variable_record(c);
    set_variable_record(c, static_cast<VariableRecord*>(record));
  }
  if (out) *out = PayloadSwap{c, previous};
}

// Elements without stored text are skipped. "a", "b\r\n" and "c" give "a\r\nb\r\nc": a break is
// added only where the text so far does not already end in one.
char* join_range_texts(char* buffer, const Construct* first, const Construct* last) {
  if (!buffer) return buffer;
  buffer[0] = '\0';
  bool have_text = false;
  for (const Construct* e = first; e; e = e->next) {
    if (const char* text = get_construct_text(e)) {
      if (have_text && !ends_with_crlf(buffer, std::strlen(buffer)))
        append_with_ellipsis_30000(buffer, "\r\n");
      append_with_ellipsis_30000(buffer, text);
      have_text = true;
    }
    if (e == last) break;
  }
  return buffer;
}

// Returns 0 for a match and 1 otherwise, so it gives no sort order. Leading white space is
// skipped, case matters, and text after the identifier is ignored: " abc(x" matches "abc;", but
// "abc" does not match "abcd".
int compare_identifiers(const char* a, const char* b) {
  if (!a || !b) return 1;
  a = skip_white(a);
  b = skip_white(b);
  if (ends_identifier(*a)) return 1;  // no identifier at all matches nothing
  // Testing only `a` for the end is enough: while the characters are equal, `b` is not at its end
  // either.
  while (!ends_identifier(*a) && *a == *b) {
    ++a;
    ++b;
  }
  return ends_identifier(*a) && ends_identifier(*b) ? 0 : 1;
}

// --- Segment names -------------------------------------------------------------------------

char* format_segment_number(char* buffer, const Construct* segment) {
  if (!buffer) return buffer;
  buffer[0] = '\0';
  if (!segment || segment->kind != KIND_SEGMENT) return buffer;
  const Construct* s = segment;
  // Climbs from the segment towards the top and puts each number in front of those already
  // written. The third segment inside the second one below the top writes ".3", then "2" before
  // it, giving "2.3". The top segment adds nothing, so its own number is empty.
  for (const Construct* up = get_enclosing_segment(s); up; s = up, up = get_enclosing_segment(s)) {
    char part[16];
    bool below_top = get_enclosing_segment(up) == nullptr;
    std::snprintf(part, sizeof part, below_top ? "%d" : ".%d", segment_number(s));
    std::size_t n = std::strlen(part);
    std::size_t used = std::strlen(buffer);
    if (used + n > kSegmentNameSize - 1) break;
    // The regions overlap, hence memmove; the extra byte carries the terminator along.
    std::memmove(buffer + n, buffer, used + 1);
    std::memcpy(buffer, part, n);
    if (used + n > 254) break;
  }
  return buffer;
}

// Saves the climb when the enclosing number is known: "2" and segment number 3 give "2.3", and an
// empty one means directly below the top. It must be the current number of the real enclosing
// segment and must not share the buffer, which is cleared first.
char* format_segment_number_below(char* buffer, const Construct* segment, const char* enclosing_number) {
  if (!buffer) return buffer;
  buffer[0] = '\0';
  if (!segment || segment->kind != KIND_SEGMENT || !enclosing_number) return buffer;
  // A number that format_segment_number would have to cut short (or an enclosing one it
  // may have cut) is left to it: below this length both give the whole dotted number.
  constexpr std::size_t kWholeNumberLength = 240;
  const std::size_t used = std::strlen(enclosing_number);
  char part[16];
  std::snprintf(part, sizeof part, used == 0 ? "%d" : ".%d", segment_number(segment));
  if (used + std::strlen(part) > kWholeNumberLength) return format_segment_number(buffer, segment);
  std::memcpy(buffer, enclosing_number, used);
  std::strcpy(buffer + used, part);
  return buffer;
}

namespace {

// Returns 1 if the cached text was replaced and 0 if it was already right. `number` must not point
// into the cached text, which is freed before the copy is made.
int cache_segment_number_text(SegmentInfo* info, const char* number) {
  if (info->number_text && std::strcmp(info->number_text, number) == 0) return 0;
  free_block(info->number_text);
  info->number_text = pool_strdup(number);
  return 1;
}

}  // namespace

// The caller vouches for `enclosing_number`, so on a walk down the tree the enclosing segment has
// to be renumbered first.
int update_segment_number_text_below(Construct* segment, const char* enclosing_number) {
  SegmentInfo* info = segment_info(segment);
  if (!info) return 0;
  char number[kSegmentNameSize];
  return cache_segment_number_text(info, format_segment_number_below(number, segment, enclosing_number));
}

int update_segment_number_text(Construct* segment) {
  SegmentInfo* info = segment_info(segment);
  if (!info) return 0;
  char number[kSegmentNameSize];
  return cache_segment_number_text(info, format_segment_number(number, segment));
}

// Fills the cache on first use and afterwards trusts it. After segments move, the update functions
// must run, or the old number is shown.
char* append_segment_number(char* buffer, Construct* segment) {
  if (!buffer) return buffer;
  SegmentInfo* info = segment_info(segment);
  if (!info) return buffer;
  if (!info->number_text) update_segment_number_text(segment);
  if (info->number_text) {
    append_to_name(buffer, info->number_text);
  } else {  // no memory for the cache: the number itself
    char number[kSegmentNameSize];
    append_to_name(buffer, format_segment_number(number, segment));
  }
  return buffer;
}

char* get_segment_name(char* buffer, bool long_form, Construct* segment) {
  if (!buffer) return buffer;
  buffer[0] = '\0';
  if (!segment || segment->kind != KIND_SEGMENT) return buffer;
  // The top segment has no number, so it gets a fixed name in both forms.
  if (!get_enclosing_segment(segment)) {
    load_text(kTextTopSegment, buffer, static_cast<int>(kSegmentNameSize));
    return buffer;
  }
  if (long_form)
    load_text(kTextSegmentPrefix, buffer, static_cast<int>(kSegmentNameSize));
  else
    append_to_name(buffer, kShortSegmentPrefix);
  return append_segment_number(buffer, segment);
}

char* get_segment_label(char* buffer, bool long_form, Construct* segment) {
  return get_segment_name(buffer, long_form, segment);
}

}  // namespace zent
