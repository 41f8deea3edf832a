#include "update/phase4.h"

#include <string>
#include <vector>

#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/database.h"
#include "db/pending_list.h"
#include "update/document_store.h"

namespace kv {

namespace {

struct Counts {
  long changed = 0;
  long added = 0;
  long removed = 0;
};

// The documents that exactly one entry of the whole pending list names,
// when the run has an entry "I" (a new document deleted before it was
// indexed); empty otherwise. Only such a document's number record is given
// back: an entry beside it would still give the document a text.
std::vector<bool> NamedOnce(UpdateRun& run) {
  bool dropped = false;
  for (size_t i = 0; i < run.entry_count; ++i) {
    dropped = dropped || run.entries[i].status == db::kStatusDroppedNew;
  }
  if (!dropped) return {};
  std::vector<uint8_t> named(size_t{db::kMapCoverage} + 1, 0);
  const uint16_t count = db::PendingCount(run.disk.access_header());
  db::NewestFirst walk(run.disk.access(), count, count);
  db::PendingEntry entry;
  while (walk.Next(entry)) {
    if (entry.document < named.size() && named[entry.document] < 2) ++named[entry.document];
  }
  std::vector<bool> once(named.size(), false);
  for (size_t d = 0; d < named.size(); ++d) once[d] = named[d] == 1;
  return once;
}

// Works off the run's entries: the last (at most 128) of the pending list.
Counts ProcessEntries(UpdateRun& run, DocumentStore& store) {
  Counts counts;
  const std::vector<bool> named_once = NamedOnce(run);
  if (ErrorFlag()) return counts;
  db::NewestFirst walk(run.disk.access(), db::PendingCount(run.disk.access_header()),
                       kMaxRunEntries);
  db::PendingEntry entry;
  while (!ErrorFlag() && walk.Next(entry)) {
    switch (entry.status) {
      case db::kStatusNew:
        ++counts.added;
        store.CopyText(entry.term_record, entry.document);
        break;
      case db::kStatusChanged:
        ++counts.changed;
        store.CopyText(entry.term_record, entry.document);
        break;
      case db::kStatusDeleted:
        ++counts.removed;
        store.CopyText(0, entry.document);
        break;
      case db::kStatusDroppedNew:
        if (entry.document < named_once.size() && named_once[entry.document]) {
          store.ReleaseNumber(entry.document);
        }
        break;
      default:
        break;
    }
  }
  return counts;
}

// The end of the pending list: the run's entries go. While entries wait,
// only the entry count changes and the header is written in place; the last
// TERM record stays, since the waiting texts lie below it. With none left
// the header is emptied and ACCESS.KV0 starts afresh with it: true.
bool WorkOffPendingList(db::AccessRecord& header) {
  if (db::PendingCount(header) == 0) return false;
  const uint16_t waiting = db::RemainingEntries(header);
  db::SetPendingCount(header, waiting);
  if (waiting != 0) return false;
  db::SetTermLast(header, db::kFirstDataRecord - 1);
  return true;
}

// TERM.KV0 is not the five empty records it should be although no entry is
// pending and its last record is 4: a run that started the pending list
// afresh stopped before it had emptied the text files.
bool TermLeftOver(db::DataDisk& disk) {
  if (db::PendingCount(disk.access_header()) != 0 ||
      db::TermLast(disk.access_header()) != db::kFirstDataRecord - 1) {
    return false;
  }
  if (!disk.Open(db::DiskFile::kTerm, db::DataDisk::Mode::kReadWrite).ok()) return false;
  const auto records = disk.term().SizeInRecords();
  disk.Close(db::DiskFile::kTerm);  // only read: nothing to tell
  return records && *records != db::kFirstDataRecord;
}

// TERM.KV0 and DUMMY1.KV0 start afresh (records 0..4 zero), each created in
// place of the old file.
void EmptyTermFiles(db::DataDisk& disk) {
  for (const db::DiskFile f : {db::DiskFile::kTerm, db::DiskFile::kDummy1}) {
    db::Report(disk.Open(f, db::DataDisk::Mode::kCreate));
    db::Report(disk.Close(f));
    if (ErrorFlag()) break;
  }
}

}  // namespace

bool RunPhase4(UpdateRun& run) {
  using db::DiskFile;
  WriteLine();
  WriteLine("Phase 4");
  db::DataDisk& disk = run.disk;
  db::Block& header = disk.doc_header();
  header.fill(0);
  bool term_used = false;

  do {
    if (!db::Report(disk.OpenHeldDoc()) || !db::Report(disk.ReadDocHeader())) break;
    if (db::PendingCount(disk.access_header()) > 0) {
      if (!db::Report(disk.Open(DiskFile::kTerm, db::DataDisk::Mode::kReadWrite))) break;
      const db::Block zero{};
      if (!CheckReadWrite(disk.term(), disk.term().Write(0, zero))) break;
    }
    // The new index goes in before the texts move: should a text step fail,
    // the run's entries wait with the index already covering them, and a
    // rerun (which reads the changed documents' present texts again) puts
    // back the same index instead of keeping words of replaced texts.
    db::Report(disk.InstallNewIndex());
    uint16_t doc_last = db::DocLast(disk.access_header());
    DocumentStore store(disk.doc(), disk.term(), doc_last);
    Counts counts;
    if (!ErrorFlag()) counts = ProcessEntries(run, store);
    db::SetDocLast(disk.access_header(), doc_last);
    term_used = store.term_used();
    if (!ErrorFlag()) {
      db::SetSearchableCount(header, static_cast<uint16_t>(db::SearchableCount(header) +
                                                           counts.added - counts.removed));
    }
    WriteNumber(counts.changed);
    WriteLine(" ver\204nderte Dokumente verarbeitet");
    WriteNumber(counts.added);
    WriteLine(" neue Dokumente verarbeitet");
    WriteNumber(counts.removed);
    WriteLine(" Dokumente entfernt");
  } while (false);

  // End of the phase.
  if (ErrorFlag()) {
    db::SetIndexedMax(header, db::IndexedMaxCopy(header));
    db::SetUpdateField(header, db::UpdateFieldCopy(header));
  } else {
    db::SetIndexedMax(header, db::DocLast(disk.access_header()));
    db::SetIndexedMaxCopy(header, db::IndexedMax(header));
    db::SetUpdateFieldCopy(header, db::UpdateField(header));
  }
  db::Report(disk.Close(DiskFile::kTerm));
  const bool term_left_over = !ErrorFlag() && TermLeftOver(disk);
  // The commit (DataDisk::CommitUpdate): the texts and the free-record map,
  // then the ACCESS header that takes the run's entries off the pending
  // list, then the database header; the text files are emptied last, once
  // no entry refers to their texts any more.
  bool fresh_start = false;
  if (!ErrorFlag()) {
    fresh_start = WorkOffPendingList(disk.access_header());
    if (db::Report(disk.CommitUpdate(db::SearchableCount(header), fresh_start)) && fresh_start) {
      run.all_done = true;
    }
  }
  db::Report(disk.Close(DiskFile::kDoc));
  if (!ErrorFlag() && ((fresh_start && term_used) || term_left_over)) EmptyTermFiles(disk);
  return !ErrorFlag();
}

}  // namespace kv
