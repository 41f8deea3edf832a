/*
 * Reserves what a new document needs: room in DOC.KV0, a pending entry, a first TERM.KV0 record
 * and a document number. The work is done on local copies of the header and the pending record,
 * which replace the dialog's copies once all steps have succeeded. The free-record directory is
 * the exception, as it is written back at once. The caller must later write the registration, and
 * must do so before registering another document, because the header is read from the file again
 * each time.
 */
#include "menu/document_registration.h"

#include <string>

#include "common/command.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "db/free_map.h"
#include "db/pending_list.h"
#include "db/room.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"

namespace kv::menu {

Registered RegisterDocument(EntryFiles& files, uint8_t state, uint64_t text_bytes,
                            NewDocument& out) {
  if (!files.OpenAccess()) return Registered::kError;
  // Read afresh; the dialog's copy takes it over once the document is registered.
  db::AccessRecord header{};
  if (!CheckReadWrite(files.disk.access(), files.disk.access().Read(0, header))) {
    return Registered::kError;
  }

  // The number record and every further block of the text, after what the
  // waiting texts will take.
  if (!files.room) {
    int64_t room = 0;
    if (!db::RoomForNewText(db::RoomFiles{files.disk.doc(), files.disk.term(), files.disk.access()},
                            header, 0, room)) {
      return Registered::kError;
    }
    files.room = room;
  }
  const uint32_t blocks = db::BlocksForText(text_bytes);
  // An exact fit is accepted: with 4 records left, a text of 4 blocks passes and one of 5 is
  // refused.
  if (*files.room < static_cast<int64_t>(blocks)) {
    ShowMessage(std::string(msg::kNoRoomFor) + std::to_string(db::TextBytesIn(*files.room)) +
                std::string(msg::kNoRoomUnit));
    return Registered::kFull;
  }

  const uint16_t k = db::PendingCount(header);
  // The new entry gets number k + 1, which would wrap to 0 in 16 bits here.
  if (k == 0xFFFF) {
    ShowMessage(text::kDatabaseFull);
    return Registered::kFull;
  }
  const db::PendingLocation slot = db::LocatePending(static_cast<uint16_t>(k + 1));
  db::AccessRecord pending{};
  // The entry may share its record with earlier ones, so the record is loaded and later just one
  // slot in it is filled.
  if (!db::Report(files.disk.LoadAppendRecord(static_cast<uint16_t>(k + 1), pending))) {
    return Registered::kError;
  }

  // This changes the local header alone, so a refusal further down gives the record back simply by
  // dropping the copy.
  const std::optional<uint16_t> first = db::TakeTermRecord(header);
  if (!first) {
    ShowMessage(text::kDatabaseFull);
    return Registered::kFull;
  }

  db::Block directory{};
  if (db::ReadDirectory(files.disk.doc(), directory) != db::MapStatus::kOk) {
    return Registered::kError;
  }
  // Goes in as the place where the search starts and comes out as the number taken. In the same
  // way, last goes in as the header's value and is stored back there below.
  uint16_t number = db::kFirstDocumentNumber;
  uint16_t last = db::DocLast(header);
  switch (
      db::TakeFreeRecord(files.disk.doc(), directory, number, last, db::kHighestDocumentNumber)) {
    case db::MapStatus::kOk:
      break;
    case db::MapStatus::kFull:
      ShowMessage(text::kDatabaseFull);
      return Registered::kFull;
    default:
      return Registered::kError;
  }
  if (db::WriteDirectory(files.disk.doc(), directory) != db::MapStatus::kOk) {
    return Registered::kError;
  }

  db::SetPendingCount(header, static_cast<uint16_t>(k + 1));
  db::SetDocLast(header, last);
  db::SetStationRow(header, Disk().station, db::StationRow{number, *first, state});
  db::EncodePendingEntry(pending, slot.offset,
                         db::PendingEntry{number, *first, static_cast<uint16_t>(k + 1),
                                          db::kStatusNew, db::kPendingMarker});
  // From here on nothing can fail. The room is lowered here too, so a refused document costs none.
  files.disk.access_header() = header;
  files.pending = pending;
  files.pending_record = slot.record;
  *files.room -= blocks;
  out = NewDocument{number, *first};
  return Registered::kDone;
}

}  // namespace kv::menu
