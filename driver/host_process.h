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

// Runs `path` with `args` (args[0] is the name it sees) and waits for it. The
// child shares stdin, stdout and stderr and gets the default handling of
// SIGINT and SIGQUIT; the driver itself ignores them while the child runs.
// The terminal settings of stdin are restored afterwards. The descriptors
// `not_for_child` are closed in the child.
ExitInfo RunAndWait(const std::string& path, const std::vector<std::string>& args,
                    const std::vector<int>& not_for_child = {});

// Saves the terminal settings of stdin (when it is a terminal) and makes
// SIGQUIT and SIGTERM on the driver itself restore them before it ends;
// Ctrl-C on the driver is caught (platform/interrupt.h). While a program
// runs, the driver ignores both; the program gets them.
void GuardTerminal();
void RestoreTerminal();

}  // namespace kv::driver

#endif  // KV_DRIVER_HOST_PROCESS_H_
