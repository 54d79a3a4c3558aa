// Fix-up of a freshly read tree: back links, missing placeholders and normalised text lists.
#include "core/model/tree_fixup.h"

#include <cstring>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"

namespace zent {
namespace {

bool is_operand_list_kind(std::uint16_t kind) {
  return kind == KIND_AND || kind == KIND_OR || kind == KIND_XOR;
}

// Elements whose whole content is their text (or nothing): these may be joined into the
// statement in front of them. Anything else carries structure that a join would lose.
bool is_joinable(const Construct* c) {
  return c->kind == KIND_STATEMENT || c->kind == KIND_FREE_FORMAT ||
         c->kind == KIND_PLACEHOLDER;
}

bool has_no_text(const Construct* c) {
  const char* text = get_construct_text(c);
  return !text || !*text;
}

bool ends_with_crlf(const char* text, std::size_t n) {
  return n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n';
}

// Whether the list that `c` heads is one whose statements are joined.
bool heads_joined_list(const Construct* c) {
  std::uint16_t role = 0;
  Construct* owner = get_owner(c, &role);
  return owner && is_text_role(role) && !is_operand_list_kind(owner->kind);
}

// Joins into statement `head` the texts of the joinable elements behind it and frees those
// elements; see `normalize_loaded_list`. Returns true when the join stopped because the next
// text would not have fitted (that element then starts a join of its own when it is a
// statement).
bool join_following_texts(Construct* head) {
  // Measure first: which elements go in, and how long the text becomes.
  const char* own = get_construct_text(head);
  std::size_t total = safe_strlen(own);
  bool crlf_at_end = ends_with_crlf(own, total);
  Construct* last_joined = nullptr;
  bool stopped_by_limit = false;
  for (Construct* e = head->next; e && is_joinable(e); e = e->next) {
    const char* text = get_construct_text(e);
    std::size_t n = safe_strlen(text);
    if (n) {
      std::size_t separator = total && !crlf_at_end ? 2 : 0;
      if (total + separator + n > kMaxTreeTextLength) {
        stopped_by_limit = true;
        break;
      }
      total += separator + n;
      crlf_at_end = ends_with_crlf(text, n);
    }
    last_joined = e;
  }
  if (!last_joined) return stopped_by_limit;

  char* joined = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(total + 1)));
  if (!joined) return false;  // out of memory: the list stays as it was read
  std::size_t length = 0;
  auto append = [&](const char* text) {
    std::size_t n = safe_strlen(text);
    if (!n) return;
    if (length && !ends_with_crlf(joined, length)) {
      joined[length++] = '\r';
      joined[length++] = '\n';
    }
    std::memcpy(joined + length, text, n);
    length += n;
  };
  append(own);
  for (Construct* e = head->next;; e = e->next) {
    append(get_construct_text(e));
    if (e == last_joined) break;
  }
  joined[length] = '\0';

  Construct* followers = head->next;
  Construct* after = last_joined->next;
  head->next = after;
  if (after) after->back = head;
  last_joined->next = nullptr;
  followers->back = nullptr;
  free_construct_list(nullptr, followers);

  free_block(get_construct_text(head));
  set_construct_text(head, joined);
  return stopped_by_limit;
}

// A statement without text at a text place becomes the placeholder of that place.
void statement_to_placeholder(Construct* c) {
  std::uint16_t role = 0;
  Construct* owner = get_owner_across_segments(c, &role);
  if (!owner || !is_text_role(role)) return;
  free_block(get_construct_text(c));
  c->payload = ConstructPayload{};
  c->kind = KIND_PLACEHOLDER;
  set_placeholder_place(c, owner->kind, role);
}

void refresh_placeholder_place(Construct* c) {
  std::uint16_t role = 0;
  Construct* owner = get_owner_across_segments(c, &role);
  if (owner) set_placeholder_place(c, owner->kind, role);
}

}  // namespace

Construct* add_missing_placeholders(Construct* root, Construct* list, Construct* owner,
                                    std::uint16_t role) {
  ConstructRange range;
  make_placeholder_range(owner, role, &range);
  if (range.first) {
    root = insert_range_at(range.role, range.anchor, range.last, range.first, root);
    // The list was empty, or is a short operand list whose element is visited below.
    if (!list) return root;
  }
  for (Construct* e = list; e; e = e->next) {
    for_each_child_slot(0, e, [&](Construct* child, ChildRole child_role) {
      root = add_missing_placeholders(root, child, e, child_role);
      return 1;
    });
  }
  return root;
}

Construct* normalize_loaded_list(Construct* list, Construct* root) {
  if (!list) return root;
  if (!list->next) {
    if (Construct* placeholder = placeholder_for_short_condition(list))
      root = insert_range_at(ROLE_NEXT, list, placeholder, placeholder, root);
  }
  bool join = heads_joined_list(list);
  for (Construct* e = list; e; e = e->next) {
    if (join && e->kind == KIND_STATEMENT)
      join = join_following_texts(e);
    else
      join = false;
    if (e->kind == KIND_STATEMENT && has_no_text(e)) statement_to_placeholder(e);
    if (e->kind == KIND_PLACEHOLDER) refresh_placeholder_place(e);
    for_each_child_list(0, e, [&root](Construct* child) {
      root = normalize_loaded_list(child, root);
      return 1;
    });
  }
  return root;
}

Construct* complete_loaded_tree(WindowRef window, Construct* segment, Construct* list) {
  (void)window;
  if (segment && segment->kind != KIND_SEGMENT) segment = nullptr;
  if (segment) {
    if (!list) list = placeholder_for_segment_body(segment);
    set_child(list, segment, ROLE_BODY);
  }
  set_back_links(list, segment);
  add_missing_placeholders(list, list, nullptr, 0);
  normalize_loaded_list(list, list);
  return segment ? segment_body(segment) : list;
}

}  // namespace zent
