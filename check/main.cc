// kvcheck: checks the database on a data disk without changing it.
//
//   kvcheck [-s] X
//
// X is the drive letter (A..P) of the data disk, as the system's programs
// see it from the program directory (the current directory). Prints one line
// per problem, then a summary line. -s leaves out the comparison of the
// index with the words of the texts. Exit status: 0 no problem, 1 problems
// found, 2 nothing to check (no database, a file that cannot be read, wrong
// arguments).
#include <cctype>
#include <string_view>

#include "check/database_check.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  kv::check::CheckOptions options;
  char drive = 0;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-s") {
      options.texts = false;
    } else if (drive == 0 && (arg.size() == 1 || (arg.size() == 2 && arg[1] == ':')) &&
               std::toupper(static_cast<unsigned char>(arg[0])) >= 'A' &&
               std::toupper(static_cast<unsigned char>(arg[0])) <= 'P') {
      drive = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[0])));
    } else {
      usage = true;
    }
  }
  kv::Console& console = kv::TheConsole();
  if (usage || drive == 0) {
    console.Write("Aufruf: kvcheck [-s] LAUFWERK (A bis P)\r\n");
    console.Flush();
    return 2;
  }
  const kv::check::CheckReport report = kv::check::CheckDatabase(drive, options);
  console.Write(report.Text(drive));
  console.Flush();
  return report.ExitStatus();
}
