// Starting host programs for the driver: finding them, running them with the
// shared stdin, and keeping the terminal usable around them.
#ifndef KV_DRIVER_HOST_PROCESS_H_
#define KV_DRIVER_HOST_PROCESS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::driver {

// Folder of the running kv executable.
std::string OwnFolder();

// The executable in `folder` whose name equals `upper_name` without regard to
// case (an exact lower-case name first).
std::optional<std::string> FindInFolder(const std::string& folder, std::string_view upper_name);

// A command as the word processor line names it: the lower-case name on PATH
// first, then the name as written (on PATH, or as a path when it holds "/").
std::optional<std::string> FindCommand(std::string_view name);

struct ExitInfo {
  bool started = false;
  bool interrupted = false;  // ended by SIGINT or SIGQUIT
  int signal = 0;            // the signal that ended it, 0 if it exited
  int status = 0;            // its exit status
};

// How a started program meets Ctrl-C (SIGINT) and Ctrl-\ (SIGQUIT).
enum class ChildSignals {
  // Both ignored from the start: a program of the system that reads the
  // console sets its own handling of Ctrl-C first thing, so a Ctrl-C in the
  // instant it starts or ends is lost, never the end of the program.
  kIgnored,
  // Ctrl-C ends the program as a kill would (the update, which recovers
  // from a kill wherever it comes); Ctrl-\ is ignored.
  kCtrlCEnds,
  // The default handling of both (the word processor, a program of its own).
  kDefault,
};

// Extra environment entries ("NAME=value") for one program start.
using ExtraEnvironment = std::vector<std::string>;

// Runs `path` with `args` (args[0] is the name it sees) and waits for it. The
// child shares stdin, stdout and stderr and meets SIGINT and SIGQUIT as
// `signals` says; the driver itself ignores them while the child runs.
// The terminal settings of stdin are restored afterwards. The descriptors
// `not_for_child` are closed in the child.
ExitInfo RunAndWait(const std::string& path, const std::vector<std::string>& args,
                    ChildSignals signals, const std::vector<int>& not_for_child = {},
                    const ExtraEnvironment& extra_env = {});

// Saves the terminal settings of stdin (when it is a terminal) and makes
// SIGTERM on the driver itself restore them before it ends. Ctrl-\ is
// ignored; Ctrl-C on the driver is caught (platform/interrupt.h): at the
// driver's own waits it counts as RETURN, between two programs it does
// nothing. While a program runs, the driver ignores both.
// The session keeps the terminal with NOFLSH (RestoreTerminal puts that
// back after each program); LeaveTerminal puts the settings back as kv
// found them.
void GuardTerminal();
void RestoreTerminal();
void LeaveTerminal();

}  // namespace kv::driver

#endif  // KV_DRIVER_HOST_PROCESS_H_
