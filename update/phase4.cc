#include "update/phase4.h"

#include <string>
#include <vector>

#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "common/screen.h"
#include "db/database.h"
#include "db/pending_list.h"
#include "platform/directory.h"
#include "platform/durability.h"
#include "update/document_store.h"

namespace kv {

namespace {

// A failed rename: the open error's text with the name, and the pause.
void RenameFailed(const std::string& name) {
  Write(msg::kOpenError);
  WriteLine(name);
  ErrorPause();
}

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
  const uint16_t count = db::PendingCount(run.access_header);
  db::NewestFirst walk(run.access, count, count);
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
  db::NewestFirst walk(run.access, db::PendingCount(run.access_header), kMaxRunEntries);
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

// INV.KV0 becomes DUMMY2.KV0 and NEWINV.KV0 becomes INV.KV0. When the second
// rename fails, the previous index gets its name back, so that a rerun merges
// into it rather than into no index at all. The new index is made durable
// before it takes the name, and the names are made durable after.
void ReplaceIndex(UpdateRun& run) {
  const std::string index_name = run.Name(db::kIndexFile);
  const std::string new_name = run.Name(db::kNewIndexFile);
  const std::string previous_name = run.Name(db::kDummy2File);
  {
    RecordFile new_index;
    OpenRead512(new_index, new_name);
    if (ErrorFlag()) return;
    CheckReadWrite(new_index, new_index.Sync());
    CloseChecked(new_index);
    if (ErrorFlag()) return;
  }
  const bool had_index = FileExists(index_name);
  if (had_index && RenameFile(index_name, previous_name) != kOk) {
    RenameFailed(index_name);
    return;
  }
  if (RenameFile(new_name, index_name) != kOk) {
    RenameFailed(new_name);
    if (had_index) RenameFile(previous_name, index_name);
    return;
  }
  CheckReadWrite(index_name, SyncFolderOf(index_name));
}

// ACCESS.KV0 starts afresh with the emptied header as its only record. The
// new file is written complete under a name of its own and then renamed over
// ACCESS.KV0, so that whichever step fails, ACCESS.KV0 is whole: either the
// present file, whose entries a rerun works off again, or the new one. After
// a failure the new file is removed again.
void StartAccessAfresh(UpdateRun& run) {
  const std::string access_name = run.Name(db::kAccessFile);
  const std::string fresh_name = run.Name(db::kNewAccessFile);
  RecordFile fresh;
  Create512(fresh, fresh_name);
  if (!ErrorFlag()) CheckReadWrite(fresh, fresh.Write(0, run.access_header));
  if (!ErrorFlag()) CheckReadWrite(fresh, fresh.Sync());
  if (!ErrorFlag()) CloseChecked(fresh);
  if (!ErrorFlag()) CloseChecked(run.access);
  if (!ErrorFlag() && RenameFile(fresh_name, access_name) != kOk) RenameFailed(fresh_name);
  if (!ErrorFlag()) CheckReadWrite(access_name, SyncFolderOf(access_name));
  if (ErrorFlag()) {
    if (fresh.IsOpen()) fresh.Close();  // the failure is reported already
    DeleteFile(fresh_name);
    return;
  }
  run.all_done = true;
}

// TERM.KV0 and DUMMY1.KV0 start afresh (records 0..4 zero), each created in
// place of the old file.
void EmptyTermFiles(UpdateRun& run) {
  for (const std::string& name : {run.Name(db::kTermFile), run.Name(db::kDummy1File)}) {
    RecordFile file;
    Create256(file, name);
    CloseChecked(file);
    if (ErrorFlag()) break;
  }
}

// The end of the pending list: the run's entries go, and the ACCESS header
// is written. While entries wait, only the entry count changes and the header
// is written in place. With none left the header is emptied and ACCESS.KV0
// starts afresh with it. Returns true when ACCESS.KV0 was to start afresh.
bool WorkOffPendingList(UpdateRun& run) {
  bool fresh = false;
  if (db::PendingCount(run.access_header) > 0) {
    const uint16_t waiting = db::RemainingEntries(run.access_header);
    db::SetPendingCount(run.access_header, waiting);
    // While entries wait the last TERM record stays: the waiting texts lie
    // below it.
    if (waiting == 0) {
      db::SetTermLast(run.access_header, db::kFirstDataRecord - 1);
      fresh = true;
    }
  }
  if (fresh) {
    StartAccessAfresh(run);
  } else {
    if (CheckReadWrite(run.access, run.access.Write(0, run.access_header))) {
      CheckReadWrite(run.access, run.access.Sync());
    }
  }
  return fresh;
}

// The last step of the commit: the count to commit is cleared, since the
// database header holds it now. (Should this write be lost, the next start
// writes the same count into the database header once more.)
void ClearCountToCommit(UpdateRun& run) {
  const std::string access_name = run.Name(db::kAccessFile);
  db::SetCountToCommit(run.access_header, std::nullopt);
  if (!run.access.IsOpen()) OpenRead512(run.access, access_name);
  if (!ErrorFlag()) CheckReadWrite(run.access, run.access.Write(0, run.access_header));
}

// TERM.KV0 is not the five empty records it should be although no entry is
// pending and its last record is 4: a run that started the pending list
// afresh stopped before it had emptied the text files.
bool TermLeftOver(UpdateRun& run) {
  if (db::PendingCount(run.access_header) != 0 ||
      db::TermLast(run.access_header) != db::kFirstDataRecord - 1) {
    return false;
  }
  RecordFile term;
  if (term.Open(run.Name(db::kTermFile), db::kBlockSize) != kOk) return false;
  const auto records = term.SizeInRecords();
  return records && *records != db::kFirstDataRecord;
}

}  // namespace

bool RunPhase4(UpdateRun& run) {
  WriteLine();
  WriteLine("Phase 4");
  const std::string doc_name = run.Name(db::kDocFile);
  const std::string term_name = run.Name(db::kTermFile);
  RecordFile doc;
  RecordFile term;
  db::Block header{};
  bool term_used = false;

  do {
    OpenRead256(doc, doc_name);
    if (ErrorFlag()) break;
    // The texts, chains and the free-record map of the run reach DOC.KV0 as
    // one (see RecordFile::HoldWrites): a rerun finds them as they were
    // before the run or as the run left them, never a mix.
    doc.HoldWrites();
    if (!CheckReadWrite(doc, doc.Read(db::kHeaderRecord, header))) break;
    if (db::PendingCount(run.access_header) > 0) {
      OpenRead256(term, term_name);
      if (ErrorFlag()) break;
      const db::Block zero{};
      if (!CheckReadWrite(term, term.Write(0, zero))) break;
    }
    // The new index goes in before the texts move: should a text step fail,
    // the run's entries wait with the index already covering them, and a
    // rerun (which reads the changed documents' present texts again) puts
    // back the same index instead of keeping words of replaced texts.
    ReplaceIndex(run);
    uint16_t doc_last = db::DocLast(run.access_header);
    DocumentStore store(doc, term, doc_last);
    Counts counts;
    if (!ErrorFlag()) counts = ProcessEntries(run, store);
    db::SetDocLast(run.access_header, doc_last);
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
    db::SetIndexedMax(header, db::DocLast(run.access_header));
    db::SetIndexedMaxCopy(header, db::IndexedMax(header));
    db::SetUpdateFieldCopy(header, db::UpdateField(header));
  }
  CloseChecked(term);
  const bool term_left_over = !ErrorFlag() && TermLeftOver(run);
  // The commit, in the order a kill or a power cut may cut it off: the texts
  // and the free-record map reach the disk before the ACCESS header takes the
  // run's entries off the pending list; that header carries the new number
  // of documents, which then goes into the database header (the next start
  // finishes this, should the run stop before); the text files are emptied
  // last, once no entry refers to their texts any more.
  bool fresh_start = false;
  if (!ErrorFlag()) CheckReadWrite(doc, doc.Sync());
  if (!ErrorFlag()) {
    db::SetCountToCommit(run.access_header, db::SearchableCount(header));
    fresh_start = WorkOffPendingList(run);
  }
  if (!ErrorFlag() && CheckReadWrite(doc, doc.Write(db::kHeaderRecord, header))) {
    CheckReadWrite(doc, doc.Sync());
  }
  if (!ErrorFlag()) ClearCountToCommit(run);
  CloseChecked(doc);
  if (!ErrorFlag() && ((fresh_start && term_used) || term_left_over)) EmptyTermFiles(run);
  return !ErrorFlag();
}

}  // namespace kv
