// ACCESS.KV0: the header against the files, the station rows and the pending
// entries.
#include <algorithm>
#include <string>
#include <vector>

#include "check/checker.h"
#include "common/bytes.h"
#include "db/pending_list.h"

namespace kv::check {

namespace {

std::string Number(uint32_t n) { return std::to_string(n); }

bool KnownStatus(uint8_t status) {
  return status == db::kStatusNew || status == db::kStatusChanged || status == db::kStatusDeleted ||
         status == db::kStatusDroppedNew;
}

// Printable ASCII comes back in quotes and any other value as its decimal number, so a report line
// stays readable: 0x55 gives "U", 0xE1 gives Byte 225.
std::string Letter(uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return "\"" + std::string(1, static_cast<char>(c)) + "\"";
  return "Byte " + Number(c);
}

}  // namespace

void Checker::CheckAccessHeader() {
  const uint16_t count = db::PendingCount(access_header());
  const uint16_t term_last = db::TermLast(access_header());
  const uint16_t doc_last = db::DocLast(access_header());
  const uint16_t waiting = db::RemainingEntries(access_header());
  // Rounded up, so a partly filled last list record counts as a whole one, and an empty list needs
  // none. The test below adds one for the header in record 0.
  const uint32_t list_records = (count + db::kPendingPerRecord - 1) / db::kPendingPerRecord;
  if (access_.size() < list_records + 1) {
    Report(db::DiskFile::kAccess, 0,
           Number(count) + " Eintr\204ge in der Liste, die Datei hat aber nur " +
               Number(static_cast<uint32_t>(access_.size() - 1)) + " Listens\204tze");
  }
  if (waiting > count) {
    Report(db::DiskFile::kAccess, 0,
           Number(waiting) + " wartende Eintr\204ge, aber nur " + Number(count) + " in der Liste");
  }
  // 4 passes although data records start at 5: it then names no data record at all. The comparison
  // with the file's size is made only when TERM.KV0 is open, as Run has already reported a missing
  // one. A last record of 9 needs 10 records in the file, because they count from 0.
  if (term_last < db::kFirstDataRecord - 1) {
    Report(db::DiskFile::kAccess, 0, "letzter TERM-Satz " + Number(term_last) + " liegt unter 4");
  } else if (disk_.term().IsOpen() && term_records_ < uint32_t{term_last} + 1) {
    Report(db::DiskFile::kAccess, 0,
           "letzter TERM-Satz " + Number(term_last) + ", TERM.KV0 hat aber nur " +
               Number(term_records_) + " S\204tze");
  }
  if (doc_last < db::kFirstDataRecord - 1) {
    Report(db::DiskFile::kAccess, 0, "letzter DOC-Satz " + Number(doc_last) + " liegt unter 4");
  } else if (doc_.size() < uint32_t{doc_last} + 1) {
    // (Records past the last one are what an entry cut off by a kill or a
    // power cut left there: free, the next entry writes over them; see
    // CheckPlacement.)
    Report(db::DiskFile::kAccess, 0,
           "letzter DOC-Satz " + Number(doc_last) + ", DOC.KV0 hat aber nur " +
               Number(static_cast<uint32_t>(doc_.size())) + " S\204tze");
  }
}

// Document 0 in a row means none. The state and the document number are tested apart from each
// other, so one row can give two problems: state 0 with document 3 is reported both as idle with a
// document and as out of range.
void Checker::CheckStationRows() {
  const uint16_t doc_last = db::DocLast(access_header());
  for (uint8_t s = 0; s < db::kStations; ++s) {
    const db::StationRow row = db::GetStationRow(access_header(), s);
    const std::string station = "Station " + Number(s) + ": ";
    if (row.state > db::kStationListEdit) {
      Report(db::DiskFile::kAccess, 0, station + "unbekannter Zustand " + Number(row.state));
    } else if (row.state == db::kStationIdle && row.document != 0) {
      Report(db::DiskFile::kAccess, 0,
             station + "Zustand 0, aber Dokument " + Number(row.document) + " eingetragen");
    }
    if (row.document != 0 && (row.document < db::kFirstDocumentNumber || row.document > doc_last)) {
      Report(db::DiskFile::kAccess, 0,
             station + "Dokument " + Number(row.document) + " liegt nicht zwischen 5 und " +
                 Number(doc_last));
    }
  }
}

void Checker::CheckPendingEntries() {
  // One flag per DOC.KV0 record, set by CheckPendingEntry for new documents and read later by
  // CheckPlacement under the record number. It needs its full size even when the list is empty.
  reserved_.assign(doc_.size(), false);
  // A list record past the file's end ends the walk (reported with the
  // header), also the partial one a cut file ends with.
  db::PendingWalk walk = disk_.Pending(db::PendingWalk::Order::kOldestFirst);
  db::PendingEntry e;
  while (walk.Next(e) && walk.loaded() < access_.size()) {
    const uint16_t k = walk.k();
    const db::PendingLocation at = walk.location();
    pending_.push_back(e);
    // The count taken before the checks shows afterwards whether they found a reason, so the
    // general refusal below is added only when nothing more exact was reported for the entry.
    const size_t before = problems_.size();
    CheckPendingEntry(static_cast<uint16_t>(k), e);
    // The update takes an entry only when the pending list's own rule holds;
    // the checks above say why it refuses one, and none may let it pass.
    if (!db::PlausiblePendingEntry(e, static_cast<uint16_t>(k), access_header()) &&
        problems_.size() == before) {
      Report(db::DiskFile::kAccess, at.record,
             "Eintrag " + Number(k) + ": wird von der \232berarbeitung abgewiesen");
    }
  }
  // Reaching the end of the file does not stop the check. Any other failure goes to Fail, after
  // which Run leaves out the later parts. The record named is that of the entry after the last one
  // delivered, hence k + 1.
  if (walk.failure() != kOk && walk.failure() != kEndOfFile) {
    const uint32_t record = db::LocatePending(static_cast<uint16_t>(walk.k() + 1)).record;
    Fail(Name(db::DiskFile::kAccess) + " Satz " + Number(record) + ": kann nicht gelesen werden");
  }
}

void Checker::CheckPendingEntry(uint16_t k, const db::PendingEntry& e) {
  const uint16_t doc_last = db::DocLast(access_header());
  const db::PendingLocation at = db::LocatePending(k);
  const std::string entry = "Eintrag " + Number(k) + ": ";
  auto report = [&](const std::string& text) {
    Report(db::DiskFile::kAccess, at.record, entry + text);
  };
  if (e.serial != k) report("laufende Nummer " + Number(e.serial) + " statt " + Number(k));
  if (e.marker != db::kPendingMarker) report("Kennung " + Letter(e.marker) + " statt \"U\"");
  // The status decides whether the document should have a text already, so nothing further can be
  // tested without a known one. A wrong serial number or marker does not stop the checks.
  if (!KnownStatus(e.status)) {
    report("unbekannter Status " + Letter(e.status));
    return;
  }
  // The message names the smaller of the two upper limits: with a last DOC record of 40, document
  // 41 is reported as not between 5 and 40.
  if (e.document < db::kFirstDocumentNumber || e.document > doc_last ||
      e.document > db::kHighestDocumentNumber) {
    report("Dokument " + Number(e.document) + " liegt nicht zwischen 5 und " +
           Number(std::min<uint32_t>(doc_last, db::kHighestDocumentNumber)));
    return;
  }
  const bool has_text = IsDocument(e.document);
  const bool is_new = e.status == db::kStatusNew || e.status == db::kStatusDroppedNew;
  // A new document's number is also the record of its first block, so no text may start there yet.
  // The size test guards the index, because the last DOC record in the header can lie past the end
  // of a short file.
  if (is_new) {
    if (has_text) {
      report("neues Dokument " + Number(e.document) + " hat schon einen Text in DOC.KV0");
    } else if (e.document < reserved_.size()) {
      reserved_[e.document] = true;
    }
  } else if (!has_text) {
    report("Dokument " + Number(e.document) + " hat keinen Text in DOC.KV0 (Satz " +
           Number(e.document) + " ist nicht sein erster Block)");
  }
  if (e.status == db::kStatusNew || e.status == db::kStatusChanged) CheckTermChain(k, e);
}

// The new text of a pending entry: a chain of TERM.KV0 blocks between record
// 5 and the last TERM record, owned by the document, numbered from 1.
void Checker::CheckTermChain(uint16_t k, const db::PendingEntry& e) {
  const uint16_t term_last = db::TermLast(access_header());
  const db::PendingLocation at = db::LocatePending(k);
  const std::string entry = "Eintrag " + Number(k) + ": ";
  if (!disk_.term().IsOpen()) return;  // reported with the file
  // A record has to pass three limits: the first data record, the last one the header names and
  // the size of the file. The loop below follows only records that passed, which keeps the index
  // into visited in range.
  auto outside = [&](uint32_t r) {
    return r < db::kFirstDataRecord || r > term_last || r >= term_records_;
  };
  if (e.term_record == 0 || outside(e.term_record)) {
    Report(db::DiskFile::kAccess, at.record,
           entry + "Text beginnt in TERM-Satz " + Number(e.term_record) +
               ", au\341erhalb von 5 bis " + Number(term_last));
    return;
  }
  std::vector<bool> visited(uint32_t{term_last} + 1, false);
  uint32_t record = e.term_record;
  uint16_t sequence = 1;
  db::Block block{};
  while (record != 0) {
    // Each round marks one more record, so a chain that loops is sure to end here: for 7, 9, 7 the
    // third round finds 7 marked, before its block is read again.
    if (visited[record]) {
      Report(db::DiskFile::kTerm, record,
             "die Kette von Dokument " + Number(e.document) + " (Eintrag " + Number(k) +
                 ") l\204uft im Kreis");
      return;
    }
    visited[record] = true;
    if (disk_.term().Read(record, block) != kOk) {
      Fail(Name(db::DiskFile::kTerm) + " Satz " + Number(record) + ": kann nicht gelesen werden");
      return;
    }
    const db::BlockHeader h = db::DecodeBlockHeader(block);
    // The walk ends at the first block that does not fit, since its link need not belong to this
    // document's text.
    if (h.owner != e.document || h.sequence != sequence || h.type != db::kTypeText) {
      Report(db::DiskFile::kTerm, record,
             "Block " + Number(sequence) + " des Textes von Dokument " + Number(e.document) +
                 " (Eintrag " + Number(k) + ") tr\204gt Dokument " + Number(h.owner) + ", Folge " +
                 Number(h.sequence));
      return;
    }
    if (h.next != 0 && outside(h.next)) {
      Report(db::DiskFile::kTerm, record,
             "Text von Dokument " + Number(e.document) + " (Eintrag " + Number(k) +
                 ") geht weiter in Satz " + Number(h.next) + ", au\341erhalb von 5 bis " +
                 Number(term_last));
      return;
    }
    record = h.next;
    ++sequence;
  }
}

}  // namespace kv::check
