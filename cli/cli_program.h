// kvcli: the subcommands of belmora for scripts and other programs (query,
// prepare, import, update, stats), run in the program directory on the
// programs' own code.
#ifndef KV_CLI_CLI_PROGRAM_H_
#define KV_CLI_CLI_PROGRAM_H_

#include <string>
#include <vector>

namespace kv::cli {

// args[0] is the subcommand. Returns the exit status.
int RunCli(const std::vector<std::string>& args);

}  // namespace kv::cli

#endif  // KV_CLI_CLI_PROGRAM_H_
