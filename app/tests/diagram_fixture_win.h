// Diagram files for the program tests, made from a construct tree: segments with titles,
// and the tree written as the program's own diagram file.
// Windows only: included by the *_win_test.cpp files of app/tests.
#pragma once

#include <string>

#include "app/tests/gui_support.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/text_stream.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/dos_file.h"

namespace zent {
namespace gui {

// A segment titled `title` around `body`; null when it cannot be made.
inline Construct* titled_segment(const char* title, Construct* body) {
  Construct* segment = wrap_in_segment(body, false);
  if (!segment) return nullptr;
  Construct* old = get_child(segment, ROLE_HEADER);
  set_child(new_statement(title), segment, ROLE_HEADER);
  free_construct_list(nullptr, old);
  return segment;
}

// Writes the diagram whose top segment is `top` (null: nothing is written) as a diagram file
// at `path`, then frees the tree. True when the file was written completely.
inline bool write_diagram_fixture(const std::wstring& path, Construct* top) {
  if (!top) return false;
  set_back_links(top, nullptr);
  TextStream* s = stream_open(narrow(path).c_str(), nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
  bool ok = s != nullptr;
  if (s) {
    write_ok = 1;
    write_diagram_header(s, 0, "JAV");
    write_tree_chunk(nullptr, top, nullptr, s, TREE_WRITE_FOREIGN_STREAM);
    ok = write_ok == 1 && stream_close(s) == 0;
  }
  free_construct_list(nullptr, top);
  return ok;
}

}  // namespace gui
}  // namespace zent
