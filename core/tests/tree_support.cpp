// Test fixtures: builder, printer and guards for construct trees (see tree_support.h).
#include "core/tests/tree_support.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"

namespace zent {
namespace tree {
namespace {

// Cuts `prefix` off when the name starts with it and returns any other name whole: "KIND_IF" with
// "KIND_" gives "IF".
std::string short_name(const char* name, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  return std::strncmp(name, prefix, n) == 0 ? std::string(name + n) : std::string(name);
}

// The failure path of `make`: the caller has already built these lists and holds no other pointer
// to them, so they are freed here instead of leaking.
void free_lists(std::initializer_list<Construct*> lists) {
  for (Construct* list : lists) free_tree(list);
}

// Appends to one shared string and calls itself for each child list; the separator depends on `e
// != list`, so every nested list starts without a comma.
void describe_into(std::string& out, const Construct* list) {
  for (const Construct* e = list; e; e = e->next) {
    if (e != list) out += ", ";
    out += short_name(construct_kind_name(e->kind), "KIND_");
    if (const char* text = get_construct_text(e)) {
      out += '"';
      out += text;
      out += '"';
    }
    if (e->kind == KIND_SEGMENT) out += "#" + std::to_string(segment_number(e));
    if (e->kind == KIND_PLACEHOLDER) {
      out += "(" + short_name(construct_kind_name(placeholder_owner_kind(e)), "KIND_") + ", " +
             short_name(child_role_name(placeholder_role(e)), "ROLE_") + ")";
    }
    KindSlots slots = kind_child_roles(e->kind);
    // A kind without slots ends after its text, with no empty braces.
    if (slots.count == 0) continue;
    out += '{';
    for (int i = 0; i < slots.count; ++i) {
      ChildRole role = slots.roles[i];
      if (i) out += ' ';
      out += short_name(child_role_name(role), "ROLE_") + ":";
      if (e->kind == KIND_SEGMENT && role == ROLE_BODY && !segment_body_in_memory(e)) {
        out += "<on file>";
        continue;
      }
      out += '[';
      describe_into(out, get_child(e, role));
      out += ']';
    }
    out += '}';
  }
}

}  // namespace

Construct* make(std::uint16_t kind) {
  Construct* c = alloc_construct(kind);
  if (!c || kind != KIND_SEGMENT) return c;
  auto* info = static_cast<SegmentInfo*>(alloc_block(sizeof(SegmentInfo)));
  if (!info) {
    // Nothing hangs on the construct yet, so releasing its own block is enough.
    free_block(c);
    return nullptr;
  }
  set_segment_info(c, info);
  set_segment_flags(c, SEGMENT_BODY_LOADED);
  return c;
}

Construct* make(std::uint16_t kind, std::initializer_list<Construct*> lists) {
  Construct* c = make(kind);
  if (!c) {
    free_lists(lists);
    return nullptr;
  }
  KindSlots slots = kind_child_roles(kind);
  int i = 0;
  for (Construct* list : lists) {
    // A null entry still uses up its slot, so in `{c, nullptr, e}` for an IF the list `e` lands in
    // ELSE, not in THEN.
    if (i < slots.count)
      set_child(list, c, slots.roles[i]);
    else
      free_tree(list);
    ++i;
  }
  return c;
}

Construct* make_with_header_text(std::uint16_t kind, const char* header_text,
                                 std::initializer_list<Construct*> lists) {
  Construct* c = make(kind, lists);
  if (c && header_text) set_header_text(c, pool_strdup(header_text));
  return c;
}

Construct* statement(const char* text) { return new_statement(text); }

Construct* placeholder(std::uint16_t owner_kind, std::uint16_t role) {
  Construct* c = alloc_construct(KIND_PLACEHOLDER);
  set_placeholder_place(c, owner_kind, role);
  return c;
}

Construct* chain(std::initializer_list<Construct*> elements) { return link_list(elements); }

Construct* segment(std::uint16_t number, Construct* title, Construct* body, std::uint8_t flags,
                   std::uint32_t id) {
  Construct* s = make(KIND_SEGMENT, {title, body});
  // `make` has already freed title and body when it fails.
  if (!s) return nullptr;
  set_segment_number(s, number);
  // The caller's flags go in after the lists, because `make` needs the loaded flag while the body
  // is being set. A segment on file is therefore built with a null body and marked here.
  set_segment_flags(s, flags);
  segment_info(s)->segment_id = id;
  return s;
}

Construct* with(Construct* owner, std::uint16_t role, Construct* list) {
  // The old list is freed before its slot is overwritten, so `list` must not be part of it.
  free_construct_list(nullptr, get_child(owner, role));
  set_child(list, owner, role);
  return owner;
}

Construct* with_text(Construct* owner, std::uint16_t role, const char* text) {
  return with(owner, role, statement(text));
}

Owned::~Owned() { free_construct_list(nullptr, root); }

// Walks siblings in a loop and recurses into child lists, so the stack depth follows the nesting
// and not the length of a list.
void free_tree(Construct* list) {
  while (list) {
    Construct* next = list->next;
    KindSlots slots = kind_child_roles(list->kind);
    for (int i = 0; i < slots.count; ++i) {
      // A body that is not in memory has no list to walk, so its slot is left alone.
      if (list->kind == KIND_SEGMENT && slots.roles[i] == ROLE_BODY &&
          !segment_body_in_memory(list))
        continue;
      free_tree(get_child(list, slots.roles[i]));
    }
    free_block(get_construct_text(list));
    if (SegmentInfo* info = segment_info(list)) {
      free_block(info->number_text);
      free_block(info);
    }
    // Wiping must come after the next link, the lists, the text and the SegmentInfo have been
    // read, since all are reached through this construct.
    std::memset(static_cast<void*>(list), 0, sizeof(Construct));
    free_block(list);
    list = next;
  }
}

std::string describe(const Construct* list) {
  std::string out;
  describe_into(out, list);
  return out;
}

PoolBalance::PoolBalance() : live_allocations_before_(pool_live_allocations()) {}

// Locals die in reverse order, so guards declared after this object have freed their trees before
// the counts are compared.
PoolBalance::~PoolBalance() {
  EXPECT_EQ(pool_live_allocations(), live_allocations_before_)
      << "the test left pool chunks or global blocks behind";
}

}  // namespace tree
}  // namespace zent
