#include "search/change.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "common/screen.h"
#include "db/database.h"
#include "db/room.h"
#include "db/text_chain.h"
#include "platform/durability.h"
#include "platform/text_file.h"
#include "search/display.h"
#include "search/result_list.h"
#include "search/session.h"

namespace kv {
namespace {

constexpr std::string_view kDocument = "Dokument ";
constexpr std::string_view kDeleted = " gel\224scht";
constexpr std::string_view kReallyDelete = "Wollen Sie Dokumente wirklich l\224schen? ";
constexpr std::string_view kNotDeleted = "L\224schung nicht durchgef\201hrt";
constexpr std::string_view kNotTakenBack =
    "Der ge\204nderte Text konnte nicht \201bernommen werden";

constexpr uint8_t kStation = 0;

bool ReadAccessHeader(SearchSession& session) {
  return CheckReadWrite(session.disk.access(),
                        session.disk.access().Read(0, session.disk.access_header()));
}

bool WriteAccessHeader(SearchSession& session) {
  return CheckReadWrite(session.disk.access(),
                        session.disk.access().Write(0, session.disk.access_header()));
}

// Writes the text of `document` into the work file: the text bytes of every
// block up to its first 0x1A, in 128-byte records, the last one filled up
// with 0x1A (none added when the text ends on a record boundary).
void WriteWorkFile(SearchSession& session, const FetchedDocument& document) {
  RecordFile work;
  if (!CheckOpen(work, work.Create(session.work_name, db::kWorkRecordSize))) return;
  db::WorkRecord out;
  out.fill(db::kTextEnd);
  size_t fill = 0;
  uint32_t record = 0;
  TextChain chain(session, document);
  bool ok = true;
  for (;;) {
    const auto text = chain.text();
    const auto end = std::find(text.begin(), text.end(), db::kTextEnd);
    for (auto it = text.begin(); ok && it != end; ++it) {
      out[fill++] = *it;
      if (fill == out.size()) {
        ok = CheckReadWrite(work, work.Write(record++, out));
        out.fill(db::kTextEnd);
        fill = 0;
      }
    }
    if (!ok || !chain.Next()) break;
  }
  if (ok && !ErrorFlag() && fill > 0) CheckReadWrite(work, work.Write(record, out));
  if (!ErrorFlag()) CheckReadWrite(work, work.Sync());
  CloseChecked(work);
}

void DeleteDocument(SearchSession& session, uint16_t document) {
  if (!ReadAccessHeader(session)) return;
  PendingSlot slot;
  if (!LookUpPending(session, document, slot)) return;
  UpdatePendingEntry(session, slot,
                     slot.status == db::kStatusNew ? db::kStatusDroppedNew : db::kStatusDeleted);
  if (ErrorFlag()) return;
  Write(kDocument);
  WriteNumber(document);
  WriteLine(kDeleted);
}

// The changed text of `document` in the work file fits in DOC.KV0 beside
// the other waiting texts. Otherwise says so and answers false. False also
// after a reported error.
bool ChangedTextFits(SearchSession& session, uint16_t document) {
  TextReader work;
  if (!CheckOpen(work, work.Open(session.work_name))) return false;
  uint64_t bytes = 0;
  for (;;) {
    uint8_t byte = 0;
    const Result r = work.Next(byte);
    if (r == kEndOfFile) break;
    if (!CheckReadWrite(work, r)) break;
    if (byte == db::kTextEnd) break;
    ++bytes;
  }
  CheckClose(work, work.Close());
  if (ErrorFlag()) return false;
  bool fits = false;
  uint64_t fitting = 0;
  if (!db::TextFits(db::RoomFiles{session.disk.doc(), session.disk.term(), session.disk.access()},
                    session.disk.access_header(), document, bytes, fits, fitting)) {
    return false;
  }
  if (fits) return true;
  Write(msg::kNoRoomFor);
  WriteNumber(static_cast<long>(fitting));
  WriteLine(msg::kNoRoomUnit);
  WriteLine(kNotTakenBack);
  return false;
}

// The block being filled during the copy back.
db::Block NewTextBlock(uint16_t sequence, uint16_t document) {
  db::Block block;
  block.fill(db::kTextEnd);
  db::EncodeBlockHeader(block, db::BlockHeader{sequence, db::kTypeText, 0,
                                               static_cast<uint16_t>(db::kTextCapacity), document});
  return block;
}

}  // namespace

void UpdatePendingEntry(SearchSession& session, PendingSlot& slot, uint8_t status) {
  slot.status = status;
  db::EncodePendingEntry(
      slot.list_record, slot.offset,
      db::PendingEntry{slot.document, slot.term_record, slot.serial, status, db::kPendingMarker});
  if (!CheckReadWrite(session.disk.access(),
                      session.disk.access().Write(slot.record, slot.list_record))) {
    return;
  }
  if (slot.is_new) {
    db::SetPendingCount(session.disk.access_header(), slot.serial);
    slot.is_new = false;
  }
  WriteAccessHeader(session);
}

uint16_t CommandChange(SearchSession& session) {
  const FetchedDocument document = FetchDocument(session);
  if (!document.found || !ReadAccessHeader(session)) {
    session.command.code = kCodeIgnored;
    return 0;
  }
  for (uint8_t station = 0; station < db::kStations; ++station) {
    if (db::GetStationRow(session.disk.access_header(), station).document == document.number) {
      Write(kDocument);
      WriteNumber(document.number);
      WriteLine();
      session.command.code = kCodeIgnored;
      return 0;
    }
  }
  db::SetStationRow(session.disk.access_header(), kStation,
                    db::StationRow{document.number, 0, db::kStationChangedDocument});
  if (!WriteAccessHeader(session)) return 0;
  WriteWorkFile(session, document);
  // The station row and the work file are durable before the word
  // processor gets the text.
  if (!ErrorFlag()) CheckReadWrite(session.disk.access(), session.disk.access().Sync());
  if (!ErrorFlag()) CheckReadWrite(session.work_name, SyncFolderOf(session.work_name));
  return ErrorFlag() ? 0 : document.number;
}

void CommandDelete(SearchSession& session) {
  Write(kReallyDelete);
  if (!AskYesNo()) {
    WriteLine(kNotDeleted);
    return;
  }
  if (session.command.code == kCodeDeleteNumber) {
    const FetchedDocument document = FetchDocument(session);
    if (document.found) DeleteDocument(session, document.number);
  } else if (CursorRewind(session)) {
    do {
      DeleteDocument(session, session.cursor.document);
    } while (!ErrorFlag() && CursorNext(session));
  }
  // The deletions shown are durable.
  if (!ErrorFlag()) CheckReadWrite(session.disk.access(), session.disk.access().Sync());
}

void CopyBackWorkFile(SearchSession& session) {
  if (!ReadAccessHeader(session)) return;
  if (!FileExists(session.work_name)) return;
  db::StationRow row = db::GetStationRow(session.disk.access_header(), kStation);
  // The main menu clears its row whenever it starts: a row without a document
  // out for change leaves nothing to take the text back to.
  if (row.document < db::kFirstDocumentNumber ||
      row.document > db::DocLast(session.disk.access_header()) ||
      row.state != db::kStationChangedDocument) {
    WriteLine(kNotTakenBack);
    return;
  }

  if (!ChangedTextFits(session, row.document)) {
    if (ErrorFlag()) return;
    // Nothing is taken over: the document keeps its text, the changed one
    // stays in the work file, and the document may be changed again.
    row.document = 0;
    db::SetStationRow(session.disk.access_header(), kStation, row);
    WriteAccessHeader(session);
    return;
  }

  TextReader work;
  if (!CheckOpen(work, work.Open(session.work_name))) return;
  // The text goes into TERM.KV0 from the record after the last one in use,
  // its last block also into DUMMY1.KV0; the records are taken on a copy of
  // the header, which the entry takes over once the text is durable.
  db::AccessRecord header = session.disk.access_header();
  bool ok = true;
  const std::optional<uint16_t> first = db::TakeTermRecord(header);
  if (!first) {
    CheckReadWrite(session.disk.term(), kWriteFailed);  // TERM.KV0 out of record numbers
    ok = false;
  }
  if (ok) {
    db::TermChainWriter writer(db::TermFiles{session.disk.term(), session.disk.dummy1(), header},
                               *first, NewTextBlock(1, row.document), db::DummyCopy::kLastBlock,
                               false);
    for (;;) {
      uint8_t byte = 0;
      const Result r = work.Next(byte);
      if (r == kEndOfFile) break;
      if (!CheckReadWrite(work, r)) {
        ok = false;
        break;
      }
      if (byte == db::kTextEnd) break;
      if (!writer.Append(byte)) {
        ok = false;
        break;
      }
    }
    ok = ok && writer.Finish(nullptr);
  }
  // The text is on the disk before the entry that points to it.
  if (ok) {
    ok = CheckReadWrite(session.disk.term(), session.disk.term().Sync()) &&
         CheckReadWrite(session.disk.dummy1(), session.disk.dummy1().Sync());
  }
  CheckClose(work, work.Close());
  if (!ok || ErrorFlag()) return;

  PendingSlot slot;
  if (!LookUpPending(session, row.document, slot)) return;
  db::SetTermLast(session.disk.access_header(), db::TermLast(header));
  row.document = 0;
  db::SetStationRow(session.disk.access_header(), kStation, row);
  slot.term_record = *first;
  UpdatePendingEntry(session, slot,
                     slot.status == db::kStatusNew || slot.status == db::kStatusDroppedNew
                         ? db::kStatusNew
                         : db::kStatusChanged);
  if (!ErrorFlag()) CheckReadWrite(session.disk.access(), session.disk.access().Sync());
}

}  // namespace kv
