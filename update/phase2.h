// Phase 2 of the update: sorting the word file.
#ifndef KV_UPDATE_PHASE2_H_
#define KV_UPDATE_PHASE2_H_

#include "update/run_state.h"

namespace kv {

// Writes the heading, sorts KEYWORDS.KV0 in place (see WordSort), reports the
// number of word records kept, and sets the error flag when a word is in more
// than one synonym group. Returns true when the error flag is clear.
bool RunPhase2(UpdateRun& run);

}  // namespace kv

#endif  // KV_UPDATE_PHASE2_H_
