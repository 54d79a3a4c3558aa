// Splitting a path into its parts.
#include "core/platform/path_parts.h"

namespace zent {

// Cuts the path front to back: drive, directory through the last separator, then the last
// component at its last dot. C:\A\B.TXT gives "C:", "\A\", "B" and ".TXT"; a component .cfg gives
// an empty name and extension ".cfg".
PathParts split_path(const std::string& path) {
  PathParts parts;
  std::size_t at = 0;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    at = 2;
  }
  const std::size_t slash = path.find_last_of("\\/");
  std::size_t name_start = at;
  if (slash != std::string::npos && slash >= at) {
    parts.dir = path.substr(at, slash + 1 - at);
    name_start = slash + 1;
  }
  const std::string file = path.substr(name_start);
  const std::size_t dot = file.find_last_of('.');
  parts.name = dot == std::string::npos ? file : file.substr(0, dot);
  parts.ext = dot == std::string::npos ? std::string() : file.substr(dot);
  return parts;
}

}  // namespace zent
