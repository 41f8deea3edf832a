// kvexport: the documents of a data disk out to the host as UTF-8 text.
#ifndef KV_EXPORT_EXPORT_PROGRAM_H_
#define KV_EXPORT_EXPORT_PROGRAM_H_

#include <string>
#include <vector>

namespace kv::exporter {

// The usage text of --help.
extern const char* const kUsage;

// Runs kvexport with the arguments after the program name, in the program
// directory. Returns the exit status: 0 done, 1 failure (reason on stderr),
// 2 wrong arguments (usage on stderr).
int RunExport(const std::vector<std::string>& args);

}  // namespace kv::exporter

#endif  // KV_EXPORT_EXPORT_PROGRAM_H_
