#include "menu/station_row.h"

#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "db/database.h"
#include "db/update_commit.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"

namespace kv::menu {
namespace {

// Reads the ACCESS header, lets `change` edit station row 0, writes it back.
template <typename Change>
bool UpdateStationRow(Change change) {
  const std::string name = DbName(db::kAccessFile);
  RecordFile access;
  OpenRead512(access, name);
  if (ErrorFlag()) return false;
  db::AccessRecord header{};
  if (CheckReadWrite(access, access.Read(0, header)) &&
      db::FinishUpdateCommit(Disk().drive, access, header)) {
    db::StationRow row = db::GetStationRow(header, Disk().station);
    change(row);
    db::SetStationRow(header, Disk().station, row);
    CheckReadWrite(access, access.Write(0, header));
  }
  CloseChecked(access);
  return !ErrorFlag();
}

}  // namespace

bool ClearStationRowAtStart() {
  if (!db::DiskPrepared(DbName(db::kAccessFile))) return false;
  bool was_writing = false;
  const bool ok = UpdateStationRow([&](db::StationRow& row) {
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
