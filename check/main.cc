// kvcheck: checks the database on a data disk without changing it.
//
//   kvcheck [-s] X
//
// X is the drive letter (A..P) of the data disk, as the system's programs
// see it from the program directory (the current directory). Prints one line
// per problem, then a summary line, and after problems two lines on what to
// do. The lines are in the terminal's encoding: UTF-8 with LF line ends
// under a UTF-8 locale, otherwise the system's code page 437 with CR LF. -s leaves out the
// comparison of the index with the words of the texts. Exit status: 0 no problem, 1 problems found,
// 2 nothing to check (no database, a file that cannot be read, wrong arguments, or a session at
// work on the disk: its files may be changing, so the check would not tell the truth; the system's
// in-use line says where).
#include <cctype>
#include <string>
#include <string_view>

#include "check/database_check.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/session_lock.h"

namespace {

// The report's CR LF line ends as LF under a UTF-8 locale (the console turns
// the code page 437 letters into UTF-8 there).
std::string ForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const bool utf8 = kv::LocaleIsUtf8();
  for (size_t i = 0; i < text.size(); ++i) {
    if (utf8 && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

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
    console.Write(ForTerminal("Aufruf: kvcheck [-s] LAUFWERK (A bis P)\r\n"));
    console.Flush();
    return 2;
  }
  kv::SessionGuard session;
  if (!session.Claim(drive)) {
    console.Flush();
    return 2;
  }
  const kv::check::CheckReport report = kv::check::CheckDatabase(drive, options);
  console.Write(ForTerminal(report.Text(drive)));
  console.Flush();
  return report.ExitStatus();
}
