// The index update program: brings the index INV.KV0 of the current data
// disk up to date with the pending list of ACCESS.KV0, at most 128 entries
// per run, in four phases, and writes KV1.BAT: "KV0" to run again while
// entries wait, "KVMENY" "KV0" to go back to the menu when none is left.
#ifndef KV_UPDATE_UPDATE_PROGRAM_H_
#define KV_UPDATE_UPDATE_PROGRAM_H_

#include "update/run_state.h"

namespace kv {

// One run of the program (start, banner, phases, end). Returns the exit
// status: 0.
int RunUpdateProgram();

// The start of a run: clears the error flag, loads the configuration, sets
// the disk selection, opens ACCESS.KV0 and reads its header (errors are
// reported and leave the error flag set). The data disk is the configured
// one unless `drive` names another. False only when the configuration could
// not be loaded.
bool StartRun(UpdateRun& run, char drive = 0);

// The end of a run: closes ACCESS.KV0, writes phases_completed as the
// progress marker into DOC.KV0 (when it opens) and writes KV1.BAT.
void EndRun(UpdateRun& run);

// The phase sequence alone, on a started run: phase n runs only while the
// error flag is clear, and phases_completed counts those that ended cleanly.
void RunPhases(UpdateRun& run);

}  // namespace kv

#endif  // KV_UPDATE_UPDATE_PROGRAM_H_
