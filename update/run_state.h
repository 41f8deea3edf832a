// The state one run of the index update program shares between its phases.
//
// A run is started by RunUpdateProgram(), which fills the start-up part
// (configuration loaded, ACCESS.KV0 open and its header read) and then calls
// the phases in order while the error flag is clear. The phases read and
// change this state; the end of the program writes the progress marker from
// phases_completed and chooses the next program from all_done.
#ifndef KV_UPDATE_RUN_STATE_H_
#define KV_UPDATE_RUN_STATE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/command.h"
#include "db/data_disk.h"
#include "db/database.h"
#include "platform/record_file.h"

namespace kv {

// A run takes at most this many pending entries, the last ones of the list.
inline constexpr size_t kMaxRunEntries = 128;

// One pending entry as the run took it from the pending list (document,
// term_record, serial, status).
using RunEntry = db::PendingEntry;

struct UpdateRun {
  // The run's data disk ('A'..'P') and its files, which the phases open and
  // close through it: ACCESS.KV0 is opened at start and kept open until the
  // end of the run (phase 4 may replace it by NEWACC.KV0 and re-open it),
  // its header read at start; phases 1 and 4 change it and write it back.
  // Phase 3 builds NEWINV.KV0, which phase 4 installs as INV.KV0; phases 1
  // and 4 read and write DOC.KV0 and TERM.KV0 and the DOC header, which the
  // end of the run marks with the progress.
  db::DataDisk disk{'A'};

  // Number of phases that ended without error (0..4): the progress marker the
  // end of the program writes.
  int phases_completed = 0;
  // No pending entry waits after this run: set by phase 1 or phase 4, never
  // cleared during the run. Set -> back to the menu; clear -> run again.
  bool all_done = false;

  // The run's entries, newest first (entries[0] is the last entry of the
  // pending list), and their number.
  std::array<RunEntry, kMaxRunEntries> entries{};
  size_t entry_count = 0;

  // The name of one of the run's own files on the data disk (the work files,
  // the stop words and synonyms), e.g. Name("KEYWORDS.KV0") = "A:KEYWORDS.KV0".
  std::string Name(std::string_view fixed) const { return DriveName(disk.drive(), fixed); }
};

}  // namespace kv

#endif  // KV_UPDATE_RUN_STATE_H_
