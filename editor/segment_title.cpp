// Titles that Push down gives a segment from the function or class it holds.
#include "editor/segment_title.h"

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/header_name.h"
#include "core/platform/helpers.h"
#include "render/layout.h"

namespace zent {

bool title_segment_from_content(WindowRef window, Construct* segment, bool) {
  if (!segment || segment->kind != KIND_SEGMENT || !segment_body_in_memory(segment)) return false;
  Construct* body = segment_body(segment);
  if (!body || body->next) return false;
  if (body->kind != KIND_FUNCTION && body->kind != KIND_CLASS && body->kind != KIND_VR_FUNCTION)
    return false;
  char* name = extract_header_name(body);
  if (!name) return false;
  Construct* statement = new_statement(name);
  free_block(name);
  if (!statement) return false;
  Construct* old_first = get_child(segment, ROLE_HEADER);
  if (old_first) {
    statement->next = old_first->next;
    old_first->next = nullptr;
  }
  set_child(statement, segment, ROLE_HEADER);
  set_back_links(statement, segment);
  free_construct_list(window, old_first);
  invalidate_segment_layout(segment);
  return true;
}

}  // namespace zent
