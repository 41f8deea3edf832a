// belmora prepare and belmora stats: the menu's VORbereitung and PLATTE
// without the menu.
#ifndef KV_CLI_DISK_COMMANDS_H_
#define KV_CLI_DISK_COMMANDS_H_

#include <string>
#include <vector>

namespace kv::cli {

// prepare [--drive X] [--force] TITLE: an empty database with the title on
// the data disk, by the menu's own preparation; a disk that holds a
// database only with --force (it is destroyed). Exit status 0 done, 1 after
// a file error, 2 for bad arguments or a disk that holds a database, 3 in
// use.
int RunPrepare(const std::vector<std::string>& args);

// stats [--drive X] [--format text|json]: the figures of PLATTE (disk,
// title, searchable documents, size in characters, documents waiting for
// the update), as its lines in UTF-8 or as one JSON object. Exit status 0,
// 1 after a file error, 2 for bad arguments or a disk not prepared, 3 in
// use.
int RunStats(const std::vector<std::string>& args);

}  // namespace kv::cli

#endif  // KV_CLI_DISK_COMMANDS_H_
