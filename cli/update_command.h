// belmora update: the whole index update chain without the menu.
#ifndef KV_CLI_UPDATE_COMMAND_H_
#define KV_CLI_UPDATE_COMMAND_H_

#include <string>
#include <vector>

namespace kv::cli {

// update [--drive X]
//
// Runs the update program's runs one after the other, as the chain of
// KV1.BAT would, until no pending entry is left. At a terminal a progress
// line on stderr (documents done of those pending at the start, runs,
// elapsed time); at the end a summary line on stdout. Exit status 0 when
// nothing is left pending; 1 after a run that ended with an error report
// (its lines on stderr; the entries still waiting stay for the next
// update); 2 for bad arguments or a disk not prepared; 3 when the system is
// in use; 130 after Ctrl-C, which stops the chain between two runs (the run
// under way is finished, nothing is lost, the next update goes on).
int RunUpdate(const std::vector<std::string>& args);

}  // namespace kv::cli

#endif  // KV_CLI_UPDATE_COMMAND_H_
