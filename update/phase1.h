// Phase 1 of an update run: the stop words, the synonym definitions and the
// words of the run's documents into the word file KEYWORDS.KV0.
//
// Takes the last (at most 128) entries of the pending list, newest first.
// For a new or changed document the words of its new text (in TERM.KV0) are
// recorded as added, for a changed or deleted one the words of its old text
// (its chain in DOC.KV0) as removed; a word of 2 to 10 characters gives one
// record per document and cancels when it is in both texts. The word file
// ends with the end record. On success the database header holds progress
// marker 1 and the remaining-entries flag, and the ACCESS header the number of
// entries left waiting.
#ifndef KV_UPDATE_PHASE1_H_
#define KV_UPDATE_PHASE1_H_

#include "update/run_state.h"

namespace kv {

// False when the phase stopped on an error (error flag set).
bool RunPhase1(UpdateRun& run);

}  // namespace kv

#endif  // KV_UPDATE_PHASE1_H_
