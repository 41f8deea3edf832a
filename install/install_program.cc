#include "install/install_program.h"

#include "common/batch.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "common/screen.h"
#include "install/install_dialog.h"
#include "platform/console.h"
#include "platform/host_path.h"
#include "platform/record_file.h"
#include "platform/session_lock.h"

namespace kv {
namespace {

// Every admitted data disk gets its folder, so that VOR finds the drive.
void MakeDataDiskFolders() {
  for (char drive = 'A'; drive <= 'P'; ++drive) {
    if (Config().IsDataDisk(drive)) MakeDriveFolder(drive);
  }
}

// Writes the configuration back as record 0 of the existing KVSYS.COM; the
// rest of the file stays as it is.
void WriteConfigRecord() {
  RecordFile file;
  if (!CheckOpen(file, file.Open(kConfigFileName, kConfigSize))) return;
  if (CheckReadWrite(file, file.Write(0, Config().image))) {
    CheckReadWrite(file, file.Sync());  // durable before KV.BAT relies on it
  }
  CheckClose(file, file.Close());
}

}  // namespace

int RunInstallProgram() {
  SessionGuard session;
  if (!session.Claim(0)) return kInUseExitStatus;
  ClearErrorFlag();
  const bool loaded = LoadConfiguration();
  if (loaded) {
    StartTerminal();
    ShowBanner("  Installation", msg::kInstallBannerTitle);
  }
  if (!ErrorFlag()) {
    // End of input leaves the installation undone, like an error.
    if (!install::AskWordProcessor() || !install::AskDataDisks()) {
      SetErrorFlag();
    } else {
      WriteConfigRecord();
      if (!ErrorFlag()) MakeDataDiskFolders();
    }
  }
  if (!ErrorFlag()) WriteDriverBatch();
  WriteLine(ErrorFlag() ? "Installation nicht durchgefuehrt" : "Installation beendet");
  if (loaded) EndTerminal();
  TheConsole().Flush();
  return ErrorFlag() ? 1 : 0;
}

}  // namespace kv
