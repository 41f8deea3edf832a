// belmora import: LESE without the dialog.
#ifndef KV_CLI_IMPORT_COMMAND_H_
#define KV_CLI_IMPORT_COMMAND_H_

#include <string>
#include <vector>

namespace kv::cli {

// import [--drive X] [--separator S] FILE...
//
// Reads each host file with LESE's own reading (UTF-8 or code page 437,
// line ends, the documents split at the separator: the configured one
// unless --separator names another, up to 6 characters; an empty one makes
// each file one document) and its checks (database full), the first line of
// each document its title. The new document numbers go to stdout, one a
// line. Exit status 0; 1 when a file cannot be read or the database is full
// (the documents registered before stay, each one whole, and their numbers
// are written; a file that cannot be read gives none); 2 for bad arguments
// or a disk not prepared; 3 when the system is in use; 130 after Ctrl-C,
// which stops LESE between two documents (those read stay). Every file is
// looked at before the first document is registered.
int RunImport(const std::vector<std::string>& args);

}  // namespace kv::cli

#endif  // KV_CLI_IMPORT_COMMAND_H_
