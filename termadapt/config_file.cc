/*
 * Asks for a drive, loads that drive's configuration record into the caller's image and later
 * replaces the file with the changed image. The name ReadConfig returns is the one WriteConfig
 * expects, as its first two characters give the drive. Each file step's result passes through
 * Failed, which reports an error at once, so callers only have to stop.
 */
#include "termadapt/config_file.h"

#include <string_view>

#include "platform/directory.h"
#include "platform/durability.h"
#include "platform/record_file.h"
#include "platform/result.h"
#include "termadapt/adapt_console.h"

namespace kv::adapt {
namespace {

constexpr char kFirstDrive = 'A';
constexpr char kLastDrive = 'P';

// Reports a failed step on the configuration file; true when `code` is a failure.
bool Failed(std::string_view step, const std::string& name, Result code) {
  if (code == kOk) return false;
  BellChar();
  Line("Error when " + std::string(step) + " file " + name +
       ". IORESULT = " + std::to_string(code));
  return true;
}

}  // namespace

std::optional<char> AskDrive() {
  for (;;) {
    ScreenSeparator();
    Line("On which logical disk is the Korvex copy, that");
    Line("you want to adapt?");
    Line();
    Text("Enter the letter of the disk (A,B,...,P) : ");
    std::optional<std::string> answer = ReadAnswer();
    if (!answer) return std::nullopt;
    // The size is tested first, so an empty answer is never indexed and "AB" is refused; "b"
    // passes, since ReadAnswer has raised it to "B".
    if (answer->size() == 1 && (*answer)[0] >= kFirstDrive && (*answer)[0] <= kLastDrive) {
      return (*answer)[0];
    }
    ReportBadValue();
  }
}

std::optional<std::string> ReadConfig(char drive, ConfigImage& image) {
  std::string name = std::string(1, drive) + ":" + kConfigFileName;

  RecordFile file;
  if (Failed("opening", name, file.Open(name, kConfigSize))) return std::nullopt;
  bool ok = !Failed("reading", name, file.Read(0, image));
  // Close stands before "&& ok" so that it also runs after a failed read.
  ok = !Failed("closing", name, file.Close()) && ok;
  if (!ok) return std::nullopt;
  return name;
}

bool WriteConfig(const std::string& name, const ConfigImage& image) {
  // "B:KVSYS.COM" gives "B:KVSYS.NEW": the new file lies on the same drive, so the rename need not
  // move data between disks. Reports still name the configuration file.
  std::string fresh = name.substr(0, 2) + "KVSYS.NEW";
  RecordFile file;
  if (Failed("reopening", name, file.Create(fresh, kConfigSize))) return false;
  bool ok = !Failed("writing", name, file.Write(0, image));
  // The new file is durable before it takes the name, and the name after.
  if (ok) ok = !Failed("writing", name, file.Sync());
  // The file is closed even after a failed write, and before the rename or the delete below.
  ok = !Failed("reclosing", name, file.Close()) && ok;
  if (ok) ok = !Failed("reclosing", name, RenameFile(fresh, name));
  if (ok) ok = !Failed("writing", name, SyncFolderOf(name));
  if (!ok) DeleteFile(fresh);
  return ok;
}

}  // namespace kv::adapt
