// Random construct trees and their serialisation, for the tests of editing: build a diagram
// the way a user's looks (every list filled as the factory fills it), walk it, write it as
// element-stream bytes for exact comparison, and describe it readably for messages.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/model/construct.h"
#include "editor/tests/view_support.h"
#include "editor/undo.h"

namespace zent {
namespace test {

// A new construct of one of this edition's insert commands with its default children
// (statements get a text); null when memory ran out.
Construct* make_random_construct(std::mt19937& rng, int depth_left);
// A top segment (id, title statement) whose body holds about `size` constructs nested up to
// `depth` levels: statements, if, while, for, do-while, switch, block, break, return and
// refinements (nested segments with bodies of their own).
Construct* build_random_tree(std::mt19937& rng, int size, int depth);

// Every construct of the tree in document order: all lists, loaded segment bodies too.
std::vector<Construct*> all_constructs(Construct* root);
// The constructs of one sibling list from `c` on, at most `count` of them: the end of a
// range that starts at c.
Construct* nth_sibling(Construct* c, int count);

// The tree as the element stream writes it (every element, text and list), for exact
// comparison. Empty when the write failed.
std::string serialise_tree(Construct* root);
// One line per construct: depth, kind, role in its owner, text.
std::string describe_tree(Construct* root);

// Empty when every segment in the tree has its body in memory and every body hangs from its
// segment (reachable through the segment), else what is wrong.
std::string check_segment_bodies(Construct* root);
// Empty when every child list holds what it needs (nothing that `make_placeholder_range`
// would add), else which list lacks it.
std::string check_lists_filled(Construct* root);
// Empty when the back links are consistent, the segment bodies reachable and every list
// filled.
std::string check_tree(Construct* root);

// One diagram window (a fake one) showing a tree, with the undo history and pending ranges
// cleared at both ends and the tree freed at the end. The out-of-memory flag and an armed
// failure injection are put back too.
class EditWorld {
 public:
  EditWorld();
  ~EditWorld();
  EditWorld(const EditWorld&) = delete;
  EditWorld& operator=(const EditWorld&) = delete;

  // Makes `top` the diagram (the previous one freed) and shows it in the window.
  void show(Construct* top);
  Construct* top() const { return diagram_root(); }

  // A command group of `command` in the window.
  UndoGroup* begin(std::uint16_t command);
  // The pending range first..last (owned: not in the tree) dropped at (anchor, role) by
  // `command` as insertion-point picking does; the group is aborted when the drop is
  // refused. True when dropped (the group then is committed).
  bool drop(std::uint16_t command, Construct* first, Construct* last, Construct* anchor,
            std::uint16_t role, bool owned);
  // A Move of first..last to (anchor, role) as one command.
  bool move(Construct* first, Construct* last, Construct* anchor, std::uint16_t role);
  // Delete of first..last as one command.
  bool remove(Construct* first, Construct* last);
  // Enclose of the selection first..last in the construct of `insert_command` at `role`.
  Construct* enclose(Construct* first, Construct* last, std::uint16_t insert_command,
                     std::uint16_t role);
  // Undo as the command does.
  bool undo();

  ViewState state;
  ViewWindow* view = nullptr;
  // Messages shown through the message box (text of each).
  std::vector<std::string> messages;

 private:
  struct Sink;
  Sink* sink_;
  std::uint16_t saved_queue_flag_;
};

}  // namespace test
}  // namespace zent
