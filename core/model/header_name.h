// The name of a function or class construct, taken from its header statement.
#pragma once

namespace zent {

struct Construct;

// A new pool string with the name in the first header statement of a function (kind 48)
// or class (kind 65), found as the source scanner finds names; the whole header text when
// no name is found, and always for kind 77. Null when the first header element is not a
// statement, for other kinds, or when memory runs out.
char* extract_header_name(const Construct* construct);

}  // namespace zent
