// belmora query: search steps run from the command line.
#ifndef KV_CLI_QUERY_COMMAND_H_
#define KV_CLI_QUERY_COMMAND_H_

#include <string>
#include <vector>

namespace kv::cli {

// query [--drive X] [--format text|tsv|json] [--text] STEP...
//
// Each STEP is a line of the search language (FINDEN, UND, NICHT, ODER with
// their arguments, in every form the search program knows), run in order by
// the search program's own command code on the data disk. The documents the
// last step selected go to stdout (cli/result_rows.h), the search's count
// line to stderr. Exit status 0 with a selection; 1 when a step selected
// nothing (its message on stderr, nothing on stdout); 2 for a bad step or
// argument or a disk that cannot be searched; 3 when the system is in use.
// No file of the program directory or the data disk is written: the result
// lists go to a scratch directory, and the database files are opened for
// reading only, so a read-only copy of a database can be searched.
int RunQuery(const std::vector<std::string>& args);

}  // namespace kv::cli

#endif  // KV_CLI_QUERY_COMMAND_H_
