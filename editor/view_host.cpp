// The frame's seam of the diagram windows.
#include "editor/view_host.h"

namespace zent {

namespace {
ViewHost g_host;
}

void set_view_host(const ViewHost& host) { g_host = host; }
const ViewHost& view_host() { return g_host; }

}  // namespace zent
