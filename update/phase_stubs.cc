// Stand-ins for phases 2 to 4 until their own files are in the build: each
// reports success without doing anything.
#include "update/run_state.h"

namespace kv {

__attribute__((weak)) bool RunPhase2(UpdateRun&) { return true; }
__attribute__((weak)) bool RunPhase3(UpdateRun&) { return true; }
__attribute__((weak)) bool RunPhase4(UpdateRun&) { return true; }

}  // namespace kv
