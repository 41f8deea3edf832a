/*
 * Picks the subcommand by its exact name and hands it the remaining arguments; what it returns
 * becomes the exit status. A missing or unknown name is reported through Say and ends with the
 * usage status before any disk is opened.
 */
#include "cli/cli_program.h"

#include "cli/cli_common.h"
#include "cli/disk_commands.h"
#include "cli/import_command.h"
#include "cli/query_command.h"
#include "cli/update_command.h"

namespace kv::cli {

int RunCli(const std::vector<std::string>& args) {
  if (args.empty()) {
    Say("es fehlt der Befehl: query, prepare, import, update oder stats");
    return kExitUsage;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "query") return RunQuery(rest);
  if (command == "prepare") return RunPrepare(rest);
  if (command == "import") return RunImport(rest);
  if (command == "update") return RunUpdate(rest);
  if (command == "stats") return RunStats(rest);
  Say("unbekannter Befehl: " + command);
  return kExitUsage;
}

}  // namespace kv::cli
