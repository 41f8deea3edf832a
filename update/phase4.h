// Phase 4 of the update: the document file follows the new index.
#ifndef KV_UPDATE_PHASE4_H_
#define KV_UPDATE_PHASE4_H_

#include "update/run_state.h"

namespace kv {

// Writes the heading; renames INV.KV0 to DUMMY2.KV0 and NEWINV.KV0 to
// INV.KV0; copies the texts of the run's new and changed documents from
// TERM.KV0 into their DOC.KV0 chains, frees the chains of removed ones and
// the number records of new documents deleted before they were indexed
// (DocumentStore); reports the three counts; then takes the run's entries out
// of the pending list. When no entry is left waiting, ACCESS.KV0 starts afresh
// (written complete as NEWACC.KV0 and renamed over it) and the run is all
// done; after the database header, TERM.KV0 and DUMMY1.KV0 are emptied (when
// texts were copied). When entries still wait, the last TERM.KV0 record stays
// as it is, so that the texts of the waiting entries are never overwritten
// by a later append.
//
// After an error nothing of the ACCESS header or the database header is
// written (the database header's offsets 0 and 2 keep their saved copies),
// so the run's entries wait for the next run, which does the work again; a
// failure while ACCESS.KV0 starts afresh leaves the present file as it was.
// Returns true when the error flag is clear.
bool RunPhase4(UpdateRun& run);

}  // namespace kv

#endif  // KV_UPDATE_PHASE4_H_
