// What the driver tells the next program of a session beyond the batch
// files: an environment entry set for that one program start.
//
// KV_UPDATE_INTERRUPTED=1: the update program was ended by Ctrl-C; the menu
// that follows says so on its message line.
//
// The other way, a program's exit status: kErrorReportedExitStatus when it
// reported an error (its error flag was set at its end). kv ends with it when
// the chain ended right after such a program, and the launcher then points
// to the checker.
#ifndef KV_PLATFORM_SESSION_NOTE_H_
#define KV_PLATFORM_SESSION_NOTE_H_

namespace kv {

inline constexpr const char* kUpdateInterruptedEntry = "KV_UPDATE_INTERRUPTED=1";
inline constexpr int kErrorReportedExitStatus = 4;

// This program start follows an update ended by Ctrl-C.
bool FollowsInterruptedUpdate();

}  // namespace kv

#endif  // KV_PLATFORM_SESSION_NOTE_H_
