// Small tree builders and the keyword and prompt lists for the layout and keyword tests.
#include "render/tests/layout_support.h"

#include "core/platform/helpers.h"
#include "core/model/factory.h"
#include "core/model/work_buffers.h"
#include "render/keywords.h"

namespace zent {
namespace test {

Construct* stmt(const char* text, std::uint16_t line) {
  Construct* c = new_statement(text);
  // A failed allocation is passed on as null.
  if (c) c->line = line;
  return c;
}

Construct* ph(std::uint16_t owner_kind, std::uint16_t role) {
  Construct* c = alloc_construct(KIND_PLACEHOLDER);
  set_placeholder_place(c, owner_kind, role);
  return c;
}

Construct* node(std::uint16_t kind, std::initializer_list<std::pair<std::uint16_t, Construct*>> lists) {
  Construct* c = alloc_construct(kind);
  if (!c) return nullptr;
  // A null list is accepted, which lets callers leave out a branch. The role says which slot a
  // list goes to.
  for (const auto& [role, list] : lists) set_child(list, c, role);
  return c;
}

Construct* segment(Construct* title, Construct* body) {
  Construct* s = alloc_construct(KIND_SEGMENT);
  set_segment_info(s, static_cast<SegmentInfo*>(alloc_block(sizeof(SegmentInfo))));
  // Marks the body as present in memory.
  set_segment_flags(s, SEGMENT_BODY_LOADED);
  set_child(title, s, ROLE_HEADER);
  set_child(body, s, ROLE_BODY);
  // Comes after both children are attached, so that the links cover them too.
  set_back_links(s, nullptr);
  return s;
}

bool same(Extent a, Extent b) { return a.w == b.w && a.h == b.h; }

StringLists::StringLists(bool load)
    : keywords_(keyword_table), texts_(placeholder_texts), forms_(placeholder_forms) {
  // The initializers have saved the old pointers by now, so clearing the globals loses nothing and
  // frees nothing.
  keyword_table = placeholder_texts = placeholder_forms = nullptr;
  if (!load) return;
  keyword_table = load_string_list(kFirstKeywordId, kKeywordCount);
  placeholder_texts = load_string_list(kFirstPlaceholderTextId, kPlaceholderTextCount);
  placeholder_forms = static_cast<char**>(alloc_block(kPlaceholderTextCount * sizeof(char*)));
  // Each form is derived from the text of the same index, so the texts have to be loaded first.
  for (int i = 0; i < kPlaceholderTextCount; ++i) placeholder_forms[i] = make_placeholder_form(placeholder_texts[i]);
}

// Frees whatever the globals hold now, null lists included, then restores the saved pointers.
// Nested objects must therefore go in reverse order of creation.
StringLists::~StringLists() {
  free_string_list(keyword_table, kKeywordCount);
  free_string_list(placeholder_texts, kPlaceholderTextCount);
  free_string_list(placeholder_forms, kPlaceholderTextCount);
  keyword_table = keywords_;
  placeholder_texts = texts_;
  placeholder_forms = forms_;
}

}  // namespace test
}  // namespace zent
