/*
 * Edits the current station's row in the ACCESS header by reading the header, changing the row and
 * writing it back. Both entry points first check that ACCESS.KV0 is prepared, then hand a shared
 * helper a lambda that alters the row; the helper opens and closes the file itself.
 */
#include "menu/station_row.h"

#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "db/data_disk.h"
#include "db/database.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"

namespace kv::menu {
namespace {

// Reads the ACCESS header, lets `change` edit station row 0, writes it back.
template <typename Change>
bool UpdateStationRow(Change change) {
  using db::DiskFile;
  db::DataDisk disk(Disk().drive);
  db::Report(disk.Open(DiskFile::kAccess, db::DataDisk::Mode::kReadWrite));
  if (ErrorFlag()) return false;
  // A failure in either step skips the edit and the write, but the file is still closed below.
  if (db::Report(disk.ReadAccessHeader()) && db::Report(disk.FinishUpdateCommit())) {
    db::AccessRecord& header = disk.access_header();
    db::StationRow row = db::GetStationRow(header, Disk().station);
    change(row);
    db::SetStationRow(header, Disk().station, row);
    db::Report(disk.WriteAccessHeader());
  }
  db::Report(disk.Close(DiskFile::kAccess));
  return !ErrorFlag();
}

}  // namespace

bool ClearStationRowAtStart() {
  if (!db::DiskPrepared(DbName(db::kAccessFile))) return false;
  bool was_writing = false;
  const bool ok = UpdateStationRow([&](db::StationRow& row) {
    // Taken before the reset on the next line, which would wipe the state.
    was_writing = row.state == db::kStationNewDocument;
    row = db::StationRow{};
  });
  return ok && was_writing;
}

void MarkStationRowListEdit() {
  if (!db::DiskPrepared(DbName(db::kAccessFile))) {
    ShowMessage(text::kNotPrepared);
    return;
  }
  UpdateStationRow([](db::StationRow& row) { row.state = db::kStationListEdit; });
}

}  // namespace kv::menu
