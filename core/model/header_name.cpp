// The name of a function or class construct, taken from its header statement.
#include "core/model/header_name.h"

#include <cstring>

#include "core/model/construct.h"
#include "core/platform/helpers.h"
#include "core/source/source_scanner.h"

namespace zent {

// Reads the text of the construct's header statement, lets the scanner for its kind locate the
// name, and returns a separate pool copy.
char* extract_header_name(const Construct* construct) {
  if (!construct) return nullptr;
  const std::uint16_t kind = construct->kind;
  if (kind != KIND_FUNCTION && kind != KIND_CLASS && kind != KIND_VR_FUNCTION) return nullptr;
  const Construct* header = get_child(construct, ROLE_HEADER);
  if (!header || header->kind != KIND_STATEMENT) return nullptr;
  const char* text = get_construct_text(header);
  if (!text) return nullptr;

  // Length 0 stands for no name; KIND_VR_FUNCTION runs neither scanner, so it keeps this 0.
  std::size_t offset = 0;
  std::size_t length = 0;
  if (kind == KIND_FUNCTION) length = find_function_name(text, &offset);
  if (kind == KIND_CLASS) length = find_class_name(text, &offset);
  // A span reaching past the terminator also takes this fallback.
  if (length == 0 || offset + length > std::strlen(text)) return pool_strdup(text);

  // For "int f()", offset 4 and length 1 give "f".
  return pool_strndup(text + offset, length);
}

}  // namespace zent
