#include "update/phase2.h"

#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "update/sort.h"

namespace kv {

bool RunPhase2(UpdateRun& run) {
  WriteLine();
  WriteLine("Phase 2");
  WordSort sort(run.disk.drive());
  const SortOutcome outcome = sort.Run();
  WriteLine();
  if (!ErrorFlag()) {
    const int16_t kept = static_cast<int16_t>(outcome.written - 1);
    if (kept < 0) {
      WriteLine("Mehr als 32767 W\224rter sortiert");
    } else {
      WriteNumber(kept);
      WriteLine(" W\224rter sortiert");
    }
  }
  // The run stops and the menu comes back: the report waits for RETURN, so
  // that it is read before the menu's screen takes its place.
  if (outcome.duplicate_synonym && !ErrorFlag()) ErrorPause();
  sort.CloseAndDeleteWorkFiles();
  return !ErrorFlag();
}

}  // namespace kv
