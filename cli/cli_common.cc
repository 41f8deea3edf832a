/*
 * Supplies the steps that command-line commands share: taking arguments apart, converting them to
 * code page 437, and opening a data disk. Next and Value draw from one position, so their order of
 * calls decides which word is an option and which its value. OpenDataDisk settles Disk().drive,
 * which PendingCount then reads.
 */
#include "cli/cli_common.h"

#include <cctype>
#include <cstdio>

#include "common/command.h"
#include "common/config.h"
#include "db/data_disk.h"
#include "db/database.h"
#include "platform/codepage.h"
#include "platform/record_file.h"

namespace kv::cli {

void Say(std::string_view line) {
  std::fprintf(stderr, "belmora: %.*s\n", static_cast<int>(line.size()), line.data());
}

std::string FromLocale(std::string_view argument) {
  return LocaleIsUtf8() ? Utf8ToCp437(argument) : std::string(argument);
}

bool HasControl(std::string_view text) {
  for (const char c : text) {
    // The cast keeps code page 437 letters from 0x80 up from comparing as negative and passing for
    // controls.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

std::optional<std::string> Arguments::Next() {
  if (next_ >= args_.size()) return std::nullopt;
  std::string arg = args_[next_++];
  if (!options_ended_ && arg == "--") {
    options_ended_ = true;
    // Recurses once at most: the flag is now set, so a second "--" comes back as an ordinary
    // argument.
    return Next();
  }
  return arg;
}

std::optional<std::string> Arguments::Value(std::string_view option) {
  if (next_ >= args_.size()) {
    Say(std::string(option) + " braucht einen Wert");
    return std::nullopt;
  }
  // Taken as it stands, so even "--" can be a value.
  return args_[next_++];
}

// Accepts "b" and "b:" alike as 'B'; an empty value or "Q" gives 0.
char DriveLetter(std::string_view value) {
  if (value.size() == 2 && value[1] == ':') value.remove_suffix(1);
  if (value.size() != 1) return 0;
  const char d = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  return d >= 'A' && d <= 'P' ? d : 0;
}

int OpenDataDisk(SessionGuard& guard, ScreenCapture& screen, char drive) {
  if (!guard.Claim(0)) {
    ReportLines(screen.Take());
    return kExitInUse;
  }
  if (!LoadConfiguration()) {
    Say("kein KVSYS.COM im Programmverzeichnis (belmora legt es beim ersten Start an)");
    return kExitUsage;
  }
  InitDiskSelection();
  // Drive 0 means none was named, and the selection made by InitDiskSelection stays.
  if (drive != 0) Disk().drive = drive;
  drive = Disk().drive;
  if (!Config().IsDataDisk(drive)) {
    Say(std::string("Laufwerk ") + drive +
        " ist nicht als Datenplatte angegeben (belmora install nennt die Datenplatten)");
    return kExitUsage;
  }
  if (!guard.Claim(drive)) {
    ReportLines(screen.Take());
    return kExitInUse;
  }
  screen.Take();
  return kExitDone;
}

std::string NotPreparedLine(char drive) {
  return std::string("Datenplatte ") + drive +
         " nicht vorbereitet: zuerst belmora prepare --drive " + drive + " TITEL";
}

// No value means the file or its header could not be read, which differs from a count of 0.
std::optional<uint16_t> PendingCount() {
  db::DataDisk disk(Disk().drive);
  if (!disk.Open(db::DiskFile::kAccess, db::DataDisk::Mode::kReadOnly).ok() ||
      !disk.ReadAccessHeader().ok()) {
    return std::nullopt;
  }
  return db::PendingCount(disk.access_header());
}

}  // namespace kv::cli
