// Test fixture: a sample diagram that holds every construct kind of this edition, and the editor buffers that painting needs.
//
// The diagram is built with the program's factory (`create_construct`), so every list has
// what a user's diagram has: placeholders where nothing was filled in, the default
// branches of a switch, the breaks of its cases.
//
//   segment "Sample diagram"                    (top segment, number 1)
//     function "int main(void)"
//       statement "int i = 0;" / "int n = 3;"    (two lines)
//       if (i < n)  then "i++;"  else <placeholder>
//       while (i > 0)  with header text "count down" / "to zero"; body "i--;", break
//       for (i = 0; i < n; i++)  body continue
//       do "n--;" while (<expression>)
//       switch (n)  case 1: "n = 2;", break   case <value>: break   default: break
//       block /* block title */  body <statement>   (an empty statement)
//       segment "refined part" (a refinement; its body "n = 0;")
//       return n
//     class "class Sample"  public: "int a;"  private: "int b;"  protected: "int c;"
//                           trailing <declarations>
//
// Every construct gets a source line (1, 2, ... in document order), so number boxes show
// when line numbers are on.
#pragma once

#include <vector>

#include "core/model/construct.h"

namespace zent {
namespace test {

// The work buffers and string lists that start-up allocates (the text work buffer, the
// keyword and prompt lists, and through the keyword code the keyword-extent tables),
// released at the end of the scope.
class EditorBuffers {
 public:
  EditorBuffers();
  ~EditorBuffers();
  EditorBuffers(const EditorBuffers&) = delete;
  EditorBuffers& operator=(const EditorBuffers&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

struct SampleDiagram {
  Construct* top = nullptr;  // null when memory ran out
  Construct* title = nullptr;
  Construct* function = nullptr;
  Construct* two_lines = nullptr;
  Construct* if_construct = nullptr;
  Construct* if_condition = nullptr;
  Construct* else_placeholder = nullptr;
  Construct* while_construct = nullptr;
  Construct* while_body = nullptr;
  Construct* for_construct = nullptr;
  Construct* do_while = nullptr;
  Construct* do_condition = nullptr;
  Construct* switch_construct = nullptr;
  Construct* first_case = nullptr;
  Construct* second_case = nullptr;
  Construct* default_branch = nullptr;
  Construct* block = nullptr;
  Construct* empty_statement = nullptr;
  Construct* refinement = nullptr;
  Construct* return_construct = nullptr;
  Construct* class_construct = nullptr;
  Construct* public_section = nullptr;

  SampleDiagram();
  ~SampleDiagram();  // frees the tree
  SampleDiagram(const SampleDiagram&) = delete;
  SampleDiagram& operator=(const SampleDiagram&) = delete;
};

// Every construct below `top` in document order: a construct, then its child lists in
// slot order (a segment's title before its body; bodies only when in memory), then its
// successor. `top` itself comes first.
std::vector<Construct*> constructs_in_document_order(Construct* top);

}  // namespace test
}  // namespace zent
