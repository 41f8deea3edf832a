// Phase 3 of the update: the new index.
#ifndef KV_UPDATE_PHASE3_H_
#define KV_UPDATE_PHASE3_H_

#include "update/run_state.h"

namespace kv {

// Writes the heading and builds NEWINV.KV0 from INV.KV0 (when it exists), the
// sorted KEYWORDS.KV0 and SYNTAB.KV0 (see MergeIndex). While it works, record
// 0 of NEWINV.KV0 is the unfinished-index header; on success it is the root's
// copy. KEYWORDS.KV0 and SYNTAB.KV0 are deleted in any case; INV.KV0 is never
// changed. Returns true when the error flag is clear.
bool RunPhase3(UpdateRun& run);

}  // namespace kv

#endif  // KV_UPDATE_PHASE3_H_
