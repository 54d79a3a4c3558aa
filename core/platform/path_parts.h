// A path taken apart into drive, directory, name and extension, as placeholders and
// settings give the parts.
#pragma once

#include <string>

namespace zent {

// Drive with its colon ("C:"), directory with its leading and trailing separator, name
// without extension, extension with its dot. A part the path does not have is empty; the
// extension is what follows the last dot of the last component.
struct PathParts {
  std::string drive, dir, name, ext;
};

PathParts split_path(const std::string& path);

}  // namespace zent
