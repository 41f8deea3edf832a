/*
 * Keeps one process-wide error boolean and folds it into the exit status.
 */
#include "common/error_flag.h"

#include "common/command.h"
#include "common/config.h"
#include "platform/interrupt.h"
#include "platform/session_note.h"

namespace kv {
namespace error_flag_internal {
bool g_error = false;
}  // namespace error_flag_internal

using error_flag_internal::g_error;

void SetErrorFlag() { g_error = true; }
void ClearErrorFlag() { g_error = false; }

int ExitStatusAfterRun(int status) {
  // A non-zero status passes through unchanged, so the flag never hides a more specific status
  // from the run.
  return status == 0 && g_error ? kErrorReportedExitStatus : status;
}

void ResetRunState() {
  g_error = false;
  Config().image.fill(0);
  Disk() = DiskSelection{};
  ClearInterrupt();
}

}  // namespace kv
