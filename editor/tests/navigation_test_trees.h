// Small construct trees for the navigation and menu-state tests, built by hand so that each
// case names the constructs it moves between.
#pragma once

#include <initializer_list>
#include <utility>

#include "core/model/construct.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "editor/tests/view_support.h"
#include "render/tests/layout_support.h"

namespace zent {
namespace test {

using ChildLists = std::initializer_list<std::pair<std::uint16_t, Construct*>>;

inline Construct* statement(const char* text) { return new_statement(text); }

inline Construct* free_format(const char* text) {
  Construct* c = alloc_construct(KIND_FREE_FORMAT);
  if (c && text) set_construct_text(c, pool_strdup(text));
  return c;
}

// The placeholder of the list at (owner kind, role).
inline Construct* placeholder(std::uint16_t owner_kind, std::uint16_t role) {
  Construct* c = alloc_construct(KIND_PLACEHOLDER);
  if (c) set_placeholder_place(c, owner_kind, role);
  return c;
}

inline Construct* list(std::initializer_list<Construct*> elements) { return link_list(elements); }

// A segment with a title statement (none for null) and a body, back links set below it.
inline Construct* segment(const char* title, Construct* body) { return make_segment(title, body); }

// Frees a tree made here (its back links set first).
struct TreeOwner {
  Construct* top = nullptr;
  explicit TreeOwner(Construct* tree) : top(tree) {
    if (top) set_back_links(top, nullptr);
  }
  ~TreeOwner() { free_construct_list(nullptr, top); }
  TreeOwner(const TreeOwner&) = delete;
  TreeOwner& operator=(const TreeOwner&) = delete;
};

}  // namespace test
}  // namespace zent
