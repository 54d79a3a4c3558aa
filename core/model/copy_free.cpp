// Deep copy and free of construct lists, kind by kind, with their side records.
#include "core/model/copy_free.h"

#include "core/document/edition_hooks.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/platform/texts.h"

namespace zent {
namespace {

// Copies linked constructs with everything that hangs from them, and frees them along the same
// paths. copy_construct_list calls deep_copy_constructs, which creates a construct, links it in
// and lets copy_payload fill it: side record, text, then the child lists, which recurse into
// deep_copy_constructs. A step that fails leaves its partial result attached, so that one
// free_construct_list from the top releases it. Exhausted memory shows in the out_of_memory flag,
// an unreadable segment body in body_failed. The hooks kept here, null until installed, fetch a
// body from file and offer it back.
SegmentBodyAccess g_body_access = {nullptr, nullptr};

// Duplicates a text; false only when there was a text and it could not be copied.
bool dup_text(char** to, const char* from) {
  *to = nullptr;
  if (!from) return true;
  *to = pool_strdup(from);
  return *to != nullptr;
}

// The copy functions below count on fields they have not filled yet reading as null: when
// copy_vrk_command_payload fails on text1, its cleanup still hands text2 and operands to the free
// functions.
template <typename T>
T* alloc_record() {
  return static_cast<T*>(alloc_block(static_cast<std::uint32_t>(sizeof(T))));
}

// --- Kind 2 operand lists ------------------------------------------------------------------

void free_operands(VrkOperand* operand);

// Values and operands nest in each other, so this and free_operands recurse into one another.
// Siblings are handled by the loop, which ties the recursion depth to the nesting and not to the
// list length.
void free_values(VrkValue* value) {
  while (value) {
    VrkValue* next = value->next;
    free_block(value->text);
    free_operands(value->operands);
    free_block(value);
    value = next;
  }
}

void free_operands(VrkOperand* operand) {
  while (operand) {
    VrkOperand* next = operand->next;
    free_block(operand->text);
    free_values(operand->values);
    free_block(operand);
    operand = next;
  }
}

VrkOperand* copy_operands(const VrkOperand* operand, bool* ok);

// Copies a value list with the operand lists below it. `ok` is shared by the whole recursion: once
// a record or text fails at some depth, the loops on the way up stop too, and what was built so
// far is returned for the caller to free.
VrkValue* copy_values(const VrkValue* value, bool* ok) {
  VrkValue* first = nullptr;
  VrkValue** tail = &first;
  for (; value && *ok; value = value->next) {
    VrkValue* v = alloc_record<VrkValue>();
    if (!v) {
      *ok = false;
      break;
    }
    *tail = v;
    tail = &v->next;
    if (!dup_text(&v->text, value->text)) *ok = false;
    if (*ok) v->operands = copy_operands(value->operands, ok);
  }
  return first;
}

VrkOperand* copy_operands(const VrkOperand* operand, bool* ok) {
  VrkOperand* first = nullptr;
  VrkOperand** tail = &first;
  for (; operand && *ok; operand = operand->next) {
    VrkOperand* o = alloc_record<VrkOperand>();
    if (!o) {
      *ok = false;
      break;
    }
    *tail = o;
    tail = &o->next;
    o->value16 = operand->value16;
    o->value8 = operand->value8;
    if (!dup_text(&o->text, operand->text)) *ok = false;
    if (*ok) o->values = copy_values(operand->values, ok);
  }
  return first;
}

// Number of texts that a kind-12 subkind uses (see LumCondRecord).
int lum_cond_text_count(std::uint16_t subkind) {
  // Subkind 5 falls to the default and uses no text. Subkind 3 has the most, six, so texts[0] to
  // texts[5] are copied for it.
  switch (subkind) {
    case 1: case 2: case 6: return 1;
    case 3: return 6;
    case 4: return 3;
    default: return 0;
  }
}

// --- One construct's payload ---------------------------------------------------------------

// Copies the side record or the segment descriptor of `from` into `to`; false on failure.
bool copy_side_record(Construct* to, const Construct* from, std::uint16_t flags) {
  // A construct whose side record is null succeeds with nothing attached, while a record that
  // exists but could not be duplicated fails; the null test after the setter tells the two apart.
  switch (from->kind) {
    case KIND_PLACEHOLDER:
      set_placeholder_place(to, placeholder_owner_kind(from), placeholder_role(from));
      return true;
    case KIND_STATEMENT:
      for (int i = 0; i < 3; ++i) set_statement_word(to, i, statement_word(from, i));
      return true;
    case KIND_VRK_COMMAND:
      if (const VrkCommandRecord* r = vrk_command_record(from)) {
        set_vrk_command_record(to, copy_vrk_command_payload(r));
        return vrk_command_record(to) != nullptr;
      }
      return true;
    case KIND_LUM_COND:
      set_lum_cond_subkind(to, lum_cond_subkind(from));
      if (const LumCondRecord* r = lum_cond_record(from)) {
        set_lum_cond_record(to, copy_lum_cond_payload(r, lum_cond_subkind(from)));
        return lum_cond_record(to) != nullptr;
      }
      return true;
    case KIND_LUM_PROC:
      if (const LumProcOptions* r = lum_proc_options(from)) {
        set_lum_proc_options(to, copy_lum_proc_payload(r));
        return lum_proc_options(to) != nullptr;
      }
      return true;
    case KIND_VARIABLE:
      if (const VariableRecord* r = variable_record(from)) {
        set_variable_record(to, copy_variable_payload(r));
        return variable_record(to) != nullptr;
      }
      return true;
    case KIND_VARIANT:
      if (const VariantRecord* r = variant_record(from)) {
        set_variant_record(to, copy_variant_payload(r));
        return variant_record(to) != nullptr;
      }
      return true;
    case KIND_SEGMENT: {
      // Without COPY_KEEP_SEGMENT_IDS, or with no info on the source, the id passed is 0 and
      // create_segment_info draws a fresh one. With the flag, a source id of 7 stays 7, and the
      // factory raises its counter to 7 if it stood lower.
      const SegmentInfo* info = segment_info(from);
      std::uint32_t id =
          (flags & COPY_KEEP_SEGMENT_IDS) && info ? info->segment_id : 0;
      SegmentInfo* copy = create_segment_info(id);
      if (!copy) return false;
      set_segment_info(to, copy);
      // The new segment counts as resident from the start, even when the flags ask for no body:
      // its body is then an empty list and nothing has to be fetched from file.
      set_segment_flags(to, SEGMENT_BODY_LOADED);
      if (flags & COPY_KEEP_LINES) set_segment_number(to, segment_number(from));
      return true;
    }
    default:
      return true;
  }
}

// Copies the body of segment `from` into segment `to` when the flags ask for bodies, making
// it resident first when it lies on file. False when that failed or memory ran out.
bool copy_segment_body(Construct* to, const Construct* from, std::uint16_t flags,
                       int* body_failed) {
  if (!(flags & (COPY_SEGMENT_BODIES | COPY_FIRST_BODIES))) return true;
  // Loading attaches the body to the source itself, hence the cast. loaded_here remembers that
  // this call did it, so that a body which was resident beforehand is not offered for discarding.
  auto* source = const_cast<Construct*>(from);
  bool loaded_here = false;
  if (!(segment_flags(source) & SEGMENT_BODY_LOADED)) {
    if (!g_body_access.load_segment_body || !g_body_access.load_segment_body(source)) {
      *body_failed = 1;
      return false;
    }
    loaded_here = true;
  }
  const Construct* body = segment_body(source);
  // COPY_FIRST_BODIES is taken off for the level below. With flags 0x0C (COPY_RANGE and
  // COPY_FIRST_BODIES) the body is copied under 0x08, and a segment inside it finds neither body
  // flag and keeps an empty body. COPY_SEGMENT_BODIES stays set and so reaches deeper segments.
  Construct* copy = deep_copy_constructs(to, body, nullptr,
                                         static_cast<std::uint16_t>(flags & ~COPY_FIRST_BODIES),
                                         body_failed);
  set_child(copy, to, ROLE_BODY);
  if (loaded_here && g_body_access.discard_segment_body)
    g_body_access.discard_segment_body(source);
  // deep_copy_constructs returns a shortened list without saying so, which makes these two
  // indicators the real result.
  return !out_of_memory() && !*body_failed;
}

// Copies texts, side record and child lists of `from` into the new `to`; false when the copy
// must stop (memory ran out or a body could not be made resident).
bool copy_payload(Construct* to, const Construct* from, std::uint16_t flags, int* body_failed) {
  if (!copy_side_record(to, from, flags)) return false;
  if (const char* text = get_construct_text(from)) {
    char* copy = pool_strdup(text);
    if (!copy) return false;
    set_construct_text(to, copy);
  }
  KindSlots slots = kind_child_roles(from->kind);
  for (int i = 0; i < slots.count; ++i) {
    ChildRole role = slots.roles[i];
    if (from->kind == KIND_SEGMENT && role == ROLE_BODY) {
      if (!copy_segment_body(to, from, flags, body_failed)) return false;
      continue;
    }
    const Construct* list = get_child(from, role);
    Construct* copy = deep_copy_constructs(to, list, nullptr, flags, body_failed);
    set_child(copy, to, role);
    if (out_of_memory() || *body_failed) return false;
  }
  return true;
}

// Releases what hangs from `c` but not `c` itself, which free_construct_list does afterwards.
// Child lists go first, through that same function; the side record follows, its type being known
// from the kind.
void free_payload(WindowRef window, Construct* c) {
  KindSlots slots = kind_child_roles(c->kind);
  for (int i = 0; i < slots.count; ++i) {
    ChildRole role = slots.roles[i];
    if (c->kind == KIND_SEGMENT && role == ROLE_BODY && !segment_body_in_memory(c)) continue;
    free_construct_list(window, get_child(c, role));
  }
  free_block(get_construct_text(c));
  switch (c->kind) {
    case KIND_VRK_COMMAND:
      free_vrk_command_payload(vrk_command_record(c));
      break;
    case KIND_LUM_COND:
      free_lum_cond_payload(lum_cond_record(c));
      break;
    case KIND_LUM_PROC:
      // The edition hook answers 0 when it left the record alone; the record is then one
      // of ours (read or copied into the pool) and is freed here, so that nothing leaks.
      if (LumProcOptions* options = lum_proc_options(c)) {
        if (free_lum_proc_options(options) == 0) free_lum_proc_payload(options);
      }
      break;
    case KIND_VARIABLE:
      free_variable_payload(variable_record(c));
      break;
    case KIND_VARIANT:
      free_variant_payload(variant_record(c));
      break;
    case KIND_SEGMENT:
      if (SegmentInfo* info = segment_info(c)) {
        free_block(info->number_text);
        free_block(info);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void set_segment_body_access(const SegmentBodyAccess& access) { g_body_access = access; }

// --- Side records ----------------------------------------------------------------------------

LumProcOptions* copy_lum_proc_payload(const LumProcOptions* record) {
  if (!record) return nullptr;
  auto* copy = alloc_record<LumProcOptions>();
  if (!copy) return nullptr;
  *copy = *record;
  bool ok = true;
  // The struct assignment above also copied the original's text pointers. They must be cleared
  // before the first possible failure, or free_lum_proc_payload(copy) would release texts that the
  // original still owns.
  for (char*& text : copy->texts) text = nullptr;
  // dup_text stands left of && so that it runs for all nine texts even after one has failed, and
  // each of these slots ends up either null or owned by the copy.
  for (int i = 0; i < 9; ++i) ok = dup_text(&copy->texts[i], record->texts[i]) && ok;
  if (!ok) {
    free_lum_proc_payload(copy);
    return nullptr;
  }
  return copy;
}

void free_lum_proc_payload(LumProcOptions* record) {
  if (!record) return;
  for (char* text : record->texts) free_block(text);
  free_block(record);
}

VariableRecord* copy_variable_payload(const VariableRecord* record) {
  if (!record) return nullptr;
  auto* copy = alloc_record<VariableRecord>();
  if (!copy) return nullptr;
  copy->value = record->value;
  bool ok = dup_text(&copy->text1, record->text1);
  ok = dup_text(&copy->text2, record->text2) && ok;
  if (!ok) {
    free_variable_payload(copy);
    return nullptr;
  }
  return copy;
}

void free_variable_payload(VariableRecord* record) {
  if (!record) return;
  free_block(record->text1);
  free_block(record->text2);
  free_block(record);
}

VariantRecord* copy_variant_payload(const VariantRecord* record) {
  if (!record) return nullptr;
  auto* copy = alloc_record<VariantRecord>();
  if (!copy) return nullptr;
  bool ok = dup_text(&copy->text1, record->text1);
  ok = dup_text(&copy->text2, record->text2) && ok;
  if (!ok) {
    free_variant_payload(copy);
    return nullptr;
  }
  return copy;
}

void free_variant_payload(VariantRecord* record) {
  if (!record) return;
  free_block(record->text1);
  free_block(record->text2);
  free_block(record);
}

VrkCommandRecord* copy_vrk_command_payload(const VrkCommandRecord* record) {
  if (!record) return nullptr;
  auto* copy = alloc_record<VrkCommandRecord>();
  if (!copy) return nullptr;
  copy->type = record->type;
  copy->value8 = record->value8;
  bool ok = dup_text(&copy->text1, record->text1);
  if (record->type == 1 || record->type == 2) {
    if (ok && record->type == 2) ok = dup_text(&copy->text2, record->text2);
    if (ok) copy->operands = copy_operands(record->operands, &ok);
  } else {
    internal_error(IDS_INTERNAL_STRUCTURE_ERROR, 115);
  }
  if (!ok) {
    free_vrk_command_payload(copy);
    return nullptr;
  }
  return copy;
}

void free_vrk_command_payload(VrkCommandRecord* record) {
  if (!record) return;
  free_block(record->text1);
  free_block(record->text2);
  free_operands(record->operands);
  free_block(record);
}

LumCondRecord* copy_lum_cond_payload(const LumCondRecord* record, std::uint16_t subkind) {
  if (!record) return nullptr;
  auto* copy = alloc_record<LumCondRecord>();
  if (!copy) return nullptr;
  for (int i = 0; i < 3; ++i) copy->values[i] = record->values[i];
  copy_bytes(copy->bytes, record->bytes, sizeof copy->bytes);
  bool ok = true;
  // For subkind 4 this copies texts[0] to texts[2]. The slots past the count are not written here,
  // and free_lum_cond_payload, which does not know the subkind, goes over all of them.
  for (int i = 0; i < lum_cond_text_count(subkind); ++i)
    ok = dup_text(&copy->texts[i], record->texts[i]) && ok;
  if (!ok) {
    free_lum_cond_payload(copy);
    return nullptr;
  }
  return copy;
}

void free_lum_cond_payload(LumCondRecord* record) {
  if (!record) return;
  for (char* text : record->texts) free_block(text);
  free_block(record);
}

// --- Constructs --------------------------------------------------------------------------------

Construct* new_construct_like(const Construct* construct) {
  if (!construct) return nullptr;
  return alloc_construct(construct->kind);
}

// `last` is inclusive and compared by address; null, or a construct not in the list, copies to the
// end. The copy's first element points back to `owner`, but the owner's own child link is left to
// the caller.
Construct* deep_copy_constructs(Construct* owner, const Construct* first, const Construct* last,
                                std::uint16_t flags, int* body_failed) {
  int failed_here = 0;
  if (!body_failed) body_failed = &failed_here;
  Construct* result = nullptr;
  Construct* previous = nullptr;
  for (const Construct* e = first; e && (flags & (COPY_RANGE | COPY_ONE)); e = e->next) {
    Construct* k = new_construct_like(e);
    if (!k) break;
    if (previous) {
      previous->next = k;
      k->back = previous;
    } else {
      result = k;
      k->back = owner;
    }
    previous = k;
    if (flags & COPY_KEEP_LINES) k->line = e->line;
    // COPY_ONE is used up by the first element. With 0x10 alone the flags are now 0: the child
    // lists called for in copy_payload copy nothing, and the loop condition ends the walk after
    // this element.
    flags = static_cast<std::uint16_t>(flags & ~COPY_ONE);
    if (!copy_payload(k, e, flags, body_failed)) break;
    if (e == last) break;
  }
  return result;
}

Construct* copy_construct_list(Construct* owner, const Construct* first, const Construct* last,
                               std::uint16_t flags) {
  int body_failed = 0;
  Construct* copy = deep_copy_constructs(owner, first, last, flags, &body_failed);
  // Both signs of failure are needed, since `copy` is non-null for a partial list.
  // free_construct_list gives back the null that is returned.
  if (out_of_memory() || body_failed) return free_construct_list(nullptr, copy);
  return copy;
}

Construct* free_construct_list(WindowRef window, Construct* list) {
  while (list) {
    Construct* next = list->next;
    free_payload(window, list);
    fill_bytes(list, 0, sizeof(Construct));
    free_block(list);
    list = next;
  }
  return nullptr;
}

}  // namespace zent
