// Names of functions and classes taken from their header statements.
#include "core/model/header_name.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model/construct.h"
#include "core/platform/helpers.h"
#include "core/tests/tree_support.h"

namespace zent {
namespace {

// A function, class or other construct whose first list (the header list of the named
// kinds) holds one statement.
Construct* with_header(std::uint16_t kind, const char* header_text) {
  if (!header_text) return tree::make(kind);
  return tree::make(kind, {tree::statement(header_text)});
}

TEST(HeaderName, FromTheFirstHeaderStatement) {
  struct Case {
    std::uint16_t kind;
    const char* header;
    const char* name;  // null: no name at all
  };
  const Case cases[] = {
      {KIND_FUNCTION, "int main(int argc, char** argv)", "main"},
      {KIND_FUNCTION, "static void Counter::add(int n)", "add"},
      {KIND_CLASS, "class Counter : public Base", "Counter"},
      {KIND_CLASS, "struct Point", "Point"},
      {KIND_VR_FUNCTION, "PROC X", "PROC X"},          // always the whole header
      {KIND_FUNCTION, "no parenthesis here", "no parenthesis here"},
      {KIND_IF, "x", nullptr},                         // not a named kind
  };
  for (const Case& c : cases) {
    tree::TreeGuard tree(with_header(c.kind, c.header));
    char* name = extract_header_name(tree.root);
    if (!c.name) {
      EXPECT_EQ(name, nullptr) << c.header;
    } else {
      ASSERT_NE(name, nullptr) << c.header;
      EXPECT_STREQ(name, c.name) << c.header;
    }
    free_block(name);
  }
}

TEST(HeaderName, NullWithoutAHeaderStatement) {
  EXPECT_EQ(extract_header_name(nullptr), nullptr);
  tree::TreeGuard bare(with_header(KIND_FUNCTION, nullptr));
  EXPECT_EQ(extract_header_name(bare.root), nullptr);
}

}  // namespace
}  // namespace zent
