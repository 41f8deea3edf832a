// Stand-ins for the phases whose own files are not in the build yet: each
// reports success without doing anything.
#include "update/run_state.h"

namespace kv {

__attribute__((weak)) bool RunPhase4(UpdateRun&) { return true; }

}  // namespace kv
