// The error flag: one boolean per program run, false at start. Set by every
// file error report and by LoadConfiguration; every caller tests it after each
// step; at the end of a program it decides the way on.
#ifndef KV_COMMON_ERROR_FLAG_H_
#define KV_COMMON_ERROR_FLAG_H_

namespace kv {

namespace error_flag_internal {
extern bool g_error;
}  // namespace error_flag_internal

// Inline: the loops over records and entries test it at every step.
inline bool ErrorFlag() { return error_flag_internal::g_error; }
void SetErrorFlag();
// Only where a program's own design clears it again.
void ClearErrorFlag();

// The exit status of a program whose run returned `status`: one that ended
// with the error flag set says so to the driver (kErrorReportedExitStatus).
int ExitStatusAfterRun(int status);

// Puts every piece of program-wide state of the common library back to its
// start value (error flag, configuration, disk selection, Ctrl-C). For tests that run
// several programs in one process.
void ResetRunState();

}  // namespace kv

#endif  // KV_COMMON_ERROR_FLAG_H_
