/*
 * Switches the current data disk in steps that can each stop the change: the letter, its
 * admission, the folder lock, then the configuration file. The drive in memory changes last, so a
 * refusal or an error leaves the session on its old disk.
 */
#include "menu/disk_selection.h"

#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"
#include "platform/session_lock.h"

namespace kv::menu {

void SelectDisk(std::string_view argument) {
  if (argument.size() != 1 || argument[0] < 'A' || argument[0] > 'P') {
    ShowMessage(msg::kUnknownValue);
    return;
  }
  const char drive = argument[0];
  if (!Config().IsDataDisk(drive)) {
    ShowMessage(text::kNotADataDisk);
    return;
  }
  // Another session may be working on that disk.
  if (!LockDriveFolder(drive)) {
    ShowMessage(RefusalLine(drive));
    return;
  }

  RecordFile file;
  if (!CheckOpen(file, file.Open(kConfigFileName, kConfigSize))) return;
  // The record is read afresh so that just the default-disk byte changes and the remaining bytes
  // go back as the file holds them.
  if (CheckReadWrite(file, file.Read(0, Config().image))) {
    Config().image[kDefaultDiskAt] = static_cast<uint8_t>(drive);
    if (CheckReadWrite(file, file.Write(0, Config().image))) {
      CheckReadWrite(file, file.Sync());
    }
  }
  CheckClose(file, file.Close());
  if (!ErrorFlag()) Disk().drive = drive;
}

}  // namespace kv::menu
