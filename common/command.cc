/*
 * Turns typed lines into commands and builds file names for the selected disk. A command passes
 * from ReadLine through NormaliseCommand, and its words can then be looked up with MatchKeyword.
 * Both the normalisation and InitDiskSelection read the configuration, so it has to be loaded
 * first: in an all-zero one each letter has class 0 and is dropped.
 */
#include "common/command.h"

#include "common/config.h"
#include "common/messages.h"
#include "platform/console.h"
#include "platform/interrupt.h"

namespace kv {

std::string ReadLine(size_t maximum, LineUse use) {
  // The console always gets the full limit; a smaller maximum cuts afterwards, and blanks are
  // trimmed last because the cut can expose new ones.
  std::string line = TheConsole().ReadLine(kMaxTypedChars, use);
  if (line.size() > maximum) line.resize(maximum);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string NormaliseCommand(std::string_view line) {
  const Configuration& config = Config();
  std::string out;
  out.reserve(line.size());
  // Starting with a blank makes leading blanks vanish. Dropped characters leave this unchanged, so
  // blanks on both sides of one still merge.
  char last = ' ';
  for (char ch : line) {
    uint8_t c = static_cast<uint8_t>(ch);
    // "~" stands in the short aliases of long host names (URLAUB~1.TXT).
    if ((c >= '0' && c <= '9') || c == '*' || c == '?' || c == '~') {
      out.push_back(ch);
    } else if (c == ' ') {
      if (last == ' ') continue;
      out.push_back(ch);
    } else {
      uint8_t cls = config.CharClass(c);
      if (cls != kClassConnector && cls != kClassNumberSeparator && cls != kClassWord) continue;
      out.push_back(static_cast<char>(config.MappedChar(c)));
    }
    last = out.back();
  }
  return out;
}

std::string ReadCommand(LineUse use) { return NormaliseCommand(ReadLine(80, use)); }

int MatchKeyword(std::string_view line, std::string_view table) {
  std::string_view word = line.substr(0, line.find(' '));
  int count = 0;
  int last = -1;
  int number = 0;
  size_t pos = 0;
  while (pos < table.size()) {
    size_t end = table.find('$', pos);
    if (end == std::string_view::npos) end = table.size();
    std::string_view entry = table.substr(pos, end - pos);
    if (entry.empty()) break;  // the empty entry ends the table
    ++number;
    // An empty word is a prefix of every entry. With "JA$NEIN$$", "J" gives 1, "JAX" gives -1 and
    // an empty line matches both entries and gives 0, so IsYes takes it as no.
    if (word.size() <= entry.size() && entry.substr(0, word.size()) == word) {
      ++count;
      last = number;
    }
    pos = end + 1;
  }
  if (count == 0) return -1;
  if (count == 1) return last;
  return 0;
}

bool IsYes(std::string_view answer) { return MatchKeyword(answer, msg::kYesNoTable) == 1; }

bool InputEnded() { return TheConsole().AtEndOfInput(); }

bool Cancelled() { return Interrupted(); }

DiskSelection& Disk() {
  static DiskSelection disk;
  return disk;
}

void InitDiskSelection() {
  DiskSelection& d = Disk();
  d.station = 0;
  d.drive = Config().DefaultDisk();
  d.station_digit = '0';
}

std::string DriveName(char drive, std::string_view fixed) {
  std::string name(1, drive);
  name += ':';
  name += fixed;
  return name;
}

std::string DbName(std::string_view fixed) { return DriveName(Disk().drive, fixed); }

std::string WorkFileName() {
  return DbName(std::string("WORK") + Disk().station_digit + "." + Config().WorkExtension());
}

}  // namespace kv
