// A diagram window showing one segment of statements, for the tests of the text editors:
// the statements by their texts, the n-th of the body, and a selection with its text caret.
#pragma once

#include <initializer_list>

#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/view.h"

namespace zent {
namespace test {

class StatementWorld : public EditWorld {
 public:
  // A new statement holding a copy of `text` (none for null).
  static Construct* statement(const char* text) {
    Construct* s = create_construct(nullptr, FACTORY_STATEMENT);
    if (s && text) set_construct_text(s, pool_strdup(text));
    return s;
  }
  // Shows a segment whose body holds statements of these texts.
  void show_statements(std::initializer_list<const char*> texts) {
    Construct* list = nullptr;
    Construct* tail = nullptr;
    for (const char* t : texts) {
      Construct* s = statement(t);
      if (tail) {
        tail->next = s;
        s->back = tail;
      } else {
        list = s;
      }
      tail = s;
    }
    show(make_segment("top", list));
  }
  // The n-th construct (0-based) of the shown body.
  Construct* nth(int n) {
    Construct* c = segment_body(view->shown_segment);
    while (c && n-- > 0) c = c->next;
    return c;
  }
  // first..last (last null: first alone) selected with the text caret and anchor at `caret`.
  void select(Construct* first, Construct* last = nullptr, TextPosition caret = kNoTextPosition) {
    view->selection_first = first;
    view->selection_last = last ? last : first;
    view->anchor = view->caret = caret;
  }
};

}  // namespace test
}  // namespace zent
