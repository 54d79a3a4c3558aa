// The installed seam for starting outside programs.
#include "app/child_process.h"

namespace zent {

namespace {
ChildProcess installed;
}

void set_child_process(const ChildProcess& seam) { installed = seam; }
const ChildProcess& child_process() { return installed; }

}  // namespace zent
