// Titles that Push down gives a segment from the function or class it holds.
#include "editor/segment_title.h"

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/header_name.h"
#include "core/platform/helpers.h"
#include "editor/range_edit.h"
#include "editor/undo.h"
#include "render/layout.h"

namespace zent {

// Titles a segment after the single function or class construct in its body. The name extracted
// from that construct becomes a new statement, which takes the place of the first title element,
// or is inserted if there is no title, and the layout is then invalidated. The statement belongs
// to this function until it is linked in.
bool title_segment_from_content(WindowRef window, Construct* segment, bool record_undo) {
  if (!segment || segment->kind != KIND_SEGMENT || !segment_body_in_memory(segment)) return false;
  Construct* body = segment_body(segment);
  // An empty body or a second construct gives no clear name.
  if (!body || body->next) return false;
  if (body->kind != KIND_FUNCTION && body->kind != KIND_CLASS && body->kind != KIND_VR_FUNCTION)
    return false;
  char* name = extract_header_name(body);
  if (!name) return false;
  Construct* statement = new_statement(name);
  // Freed before the test, so the failure path does not leak the name.
  free_block(name);
  if (!statement) return false;
  Construct* old_first = get_child(segment, ROLE_HEADER);
  bool replaced;
  if (old_first) {
    // Inside a command the old title goes into the command's undo group.
    replaced = replace_range_with_list(old_first, old_first, statement, record_undo) != 0;
  } else if (record_undo && running_undo_group()) {
    replaced = insert_range_recorded(ConstructRange{statement, statement, segment, ROLE_HEADER},
                                     statement, statement) != 0;
  } else {
    insert_range_at(ROLE_HEADER, segment, statement, statement, nullptr);
    // Success is judged by whether the statement is now the first title element.
    replaced = get_child(segment, ROLE_HEADER) == statement;
  }
  if (!replaced) {
    free_construct_list(window, statement);
    return false;
  }
  invalidate_segment_layout(segment);
  return true;
}

}  // namespace zent
