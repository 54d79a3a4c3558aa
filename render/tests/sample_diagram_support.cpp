// Test fixture: the sample diagram with every construct kind of this edition, and the editor buffers.
#include "render/tests/sample_diagram_support.h"

#include <initializer_list>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/model/work_buffers.h"
#include "render/keywords.h"

namespace zent {
namespace test {

namespace {

// Builds one diagram tree through the program's factory and then replaces chosen child lists with
// its own constructs. Each construct comes from make or text and is hung into its owner by put,
// innermost parts first, until function and class go under the top segment. Only then are back
// links, segment numbers and source lines set, since they depend on the finished tree. The named
// members point into that tree; the top segment alone is used to free it.
Construct* make(std::uint16_t command) { return create_construct(nullptr, command); }

// The literal is copied into the pool because the construct's text is later freed with it. A null
// text leaves the statement as the factory made it.
Construct* text(const char* t) {
  Construct* c = make(FACTORY_STATEMENT);
  if (c && t) set_construct_text(c, pool_strdup(t));
  return c;
}

// Replaces the list at `role` (what the factory put there is freed) by the elements given.
void put(Construct* owner, std::uint16_t role, std::initializer_list<Construct*> elements) {
  if (!owner) return;
  Construct* old = get_child(owner, role);
  // The slot is emptied before the old list is freed, so the owner never points at freed
  // constructs.
  set_child(nullptr, owner, role);
  free_construct_list(nullptr, old);
  set_child(link_list(elements), owner, role);
}

void number_lines(Construct* top) {
  std::uint16_t line = 0;
  for (Construct* c : constructs_in_document_order(top)) c->line = ++line;
}

// Siblings are walked in a loop and children by recursion, which puts a construct before its
// children and those before its next sibling.
void collect(Construct* list, std::vector<Construct*>* out) {
  for (Construct* c = list; c; c = c->next) {
    out->push_back(c);
    for_each_child_slot(1, c, [out](Construct* head, ChildRole) {
      collect(head, out);
      return 0;
    });
  }
}

}  // namespace

EditorBuffers::EditorBuffers() {
  // Comes first because allocating the buffers also reaches the keyword code.
  install_keyword_support();
  ok_ = alloc_editor_buffers() == 1;
}

EditorBuffers::~EditorBuffers() { free_editor_buffers(); }

SampleDiagram::SampleDiagram() {
  top = make(FACTORY_SEGMENT);
  title = text("Sample diagram");
  put(top, ROLE_HEADER, {title});

  function = make(FACTORY_FUNCTION);
  put(function, ROLE_HEADER, {text("int main(void)")});

  two_lines = text("int i = 0;\r\nint n = 3;");

  if_construct = make(FACTORY_IF);
  if_condition = text("i < n");
  put(if_construct, ROLE_CONDITION, {if_condition});
  put(if_construct, ROLE_THEN, {text("i++;")});
  // Not replaced by put, so this is still the placeholder from the factory.
  else_placeholder = get_child(if_construct, ROLE_ELSE);

  while_construct = make(FACTORY_WHILE);
  set_header_text(while_construct, pool_strdup("count down\r\nto zero"));
  put(while_construct, ROLE_CONDITION, {text("i > 0")});
  while_body = text("i--;");
  put(while_construct, ROLE_BODY, {while_body, make(FACTORY_BREAK)});

  for_construct = make(FACTORY_FOR);
  put(for_construct, ROLE_HEADER, {text("i = 0; i < n; i++")});
  put(for_construct, ROLE_BODY, {make(FACTORY_CONTINUE)});

  do_while = make(FACTORY_DO_WHILE);
  put(do_while, ROLE_BODY, {text("n--;")});
  do_condition = get_child(do_while, ROLE_CONDITION);

  switch_construct = make(FACTORY_SWITCH);
  put(switch_construct, ROLE_HEADER, {text("n")});
  // The factory supplies two cases and a default as one linked list. Only the first case is filled
  // in; the second keeps its placeholder value and its break.
  first_case = get_child(switch_construct, ROLE_BRANCHES);
  second_case = first_case ? first_case->next : nullptr;
  default_branch = second_case ? second_case->next : nullptr;
  put(first_case, ROLE_HEADER, {text("1")});
  put(first_case, ROLE_BRANCH_BODY, {text("n = 2;"), make(FACTORY_BREAK)});

  block = make(FACTORY_BLOCK);
  put(block, ROLE_HEADER, {text("block title")});
  empty_statement = make(FACTORY_STATEMENT);
  put(block, ROLE_BODY, {empty_statement});

  refinement = make(FACTORY_SEGMENT);
  put(refinement, ROLE_HEADER, {text("refined part")});
  put(refinement, ROLE_BODY, {text("n = 0;")});

  return_construct = make(FACTORY_RETURN);
  put(return_construct, ROLE_HEADER, {text("n")});

  put(function, ROLE_BODY,
      {two_lines, if_construct, while_construct, for_construct, do_while, switch_construct, block, refinement,
       return_construct});

  class_construct = make(FACTORY_CLASS);
  put(class_construct, ROLE_HEADER, {text("class Sample")});
  public_section = make(FACTORY_PUBLIC);
  // The access sections are siblings of the declarations they govern, not their parents.
  put(class_construct, ROLE_BODY,
      {public_section, text("int a;"), make(FACTORY_PRIVATE), text("int b;"), make(FACTORY_PROTECTED),
       text("int c;")});

  put(top, ROLE_BODY, {function, class_construct});
  set_back_links(top, nullptr);
  set_segment_number(top, 1);
  renumber_segment(top);
  // Must come last: a construct added later would have no line.
  number_lines(top);
}

SampleDiagram::~SampleDiagram() { free_construct_list(nullptr, top); }

std::vector<Construct*> constructs_in_document_order(Construct* top) {
  std::vector<Construct*> out;
  if (!top) return out;
  out.push_back(top);
  // Only the children of top are followed; a successor of top itself is left out.
  for_each_child_slot(1, top, [&out](Construct* head, ChildRole) {
    collect(head, &out);
    return 0;
  });
  return out;
}

}  // namespace test
}  // namespace zent
