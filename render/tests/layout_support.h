// Small tree builders and the keyword and prompt lists for the layout and keyword tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "core/model/construct.h"
#include "render/layout.h"

namespace zent {
namespace test {

// Builders on the program's allocator. None sets back links except `segment`, which sets
// those of its whole tree (callers that nest it set them again once the tree stands).

// A statement with a pool copy of the text (none for null) on the given line.
Construct* stmt(const char* text, std::uint16_t line = 0);
// A placeholder for the place (owner kind, role).
Construct* ph(std::uint16_t owner_kind, std::uint16_t role);
// A construct of the kind with the given child lists.
Construct* node(std::uint16_t kind, std::initializer_list<std::pair<std::uint16_t, Construct*>> lists = {});
// A segment with its body in memory, its back links set.
Construct* segment(Construct* title, Construct* body);

bool same(Extent a, Extent b);

// The keyword and prompt lists as start-up loads them, or none; the lists in force before
// are put back when it goes.
class StringLists {
 public:
  explicit StringLists(bool load = true);
  ~StringLists();
  StringLists(const StringLists&) = delete;
  StringLists& operator=(const StringLists&) = delete;

 private:
  char** keywords_;
  char** texts_;
  char** forms_;
};

}  // namespace test
}  // namespace zent
