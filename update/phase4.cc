#include "update/phase4.h"

#include <string>

#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "common/screen.h"
#include "menu/database.h"
#include "platform/directory.h"
#include "update/document_store.h"

namespace kv {

namespace {

constexpr const char* kNewIndexFile = "NEWINV.KV0";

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

// Works off the run's entries: the last (at most 128) of the pending list.
Counts ProcessEntries(UpdateRun& run, DocumentStore& store) {
  Counts counts;
  const std::string access_name = run.Name(db::kAccessFile);
  const long count = db::PendingCount(run.access_header);
  db::AccessRecord record{};
  uint32_t loaded = 0;  // record 0 is the header, never a list record
  for (long n = count; !ErrorFlag() && n > 0 && n > count - static_cast<long>(kMaxRunEntries);) {
    const db::PendingLocation at = db::LocatePending(static_cast<uint16_t>(n));
    if (at.record != loaded) {
      if (!CheckReadWrite(access_name, run.access.Read(at.record, record))) break;
      loaded = at.record;
    }
    const db::PendingEntry entry = db::DecodePendingEntry(record, at.offset);
    --n;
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
      default:
        break;
    }
  }
  return counts;
}

// INV.KV0 becomes DUMMY2.KV0 and NEWINV.KV0 becomes INV.KV0. When the second
// rename fails, the previous index gets its name back, so that a rerun merges
// into it rather than into no index at all.
void ReplaceIndex(UpdateRun& run) {
  const std::string index_name = run.Name(db::kIndexFile);
  const std::string new_name = run.Name(kNewIndexFile);
  const std::string previous_name = run.Name(db::kDummy2File);
  const bool had_index = FileExists(index_name);
  if (had_index && RenameFile(index_name, previous_name) != kOk) {
    RenameFailed(index_name);
    return;
  }
  if (RenameFile(new_name, index_name) != kOk) {
    RenameFailed(new_name);
    if (had_index) RenameFile(previous_name, index_name);
  }
}

// The end of the pending list: the run's entries go. With none left the
// control file, TERM.KV0 and DUMMY1.KV0 start afresh: the emptied header is
// first written into the present ACCESS.KV0, so that a failure while the
// files are created anew never loses waiting entries nor leaves them without
// their file; each file is then created anew in place of the old one.
// Returns true when it has written the ACCESS header itself.
bool TrimPendingList(UpdateRun& run, bool term_used) {
  const uint16_t waiting = db::RemainingEntries(run.access_header);
  db::SetPendingCount(run.access_header, waiting);
  if (waiting > 0) return false;  // the last TERM record stays: the waiting texts lie below it
  db::SetTermLast(run.access_header, db::kFirstDataRecord - 1);
  const std::string access_name = run.Name(db::kAccessFile);
  if (!CheckReadWrite(access_name, run.access.Write(0, run.access_header))) return true;
  run.all_done = true;
  CloseChecked(run.access, access_name);
  if (ErrorFlag()) return true;
  Create512(run.access, access_name);
  if (!ErrorFlag()) CheckReadWrite(access_name, run.access.Write(0, run.access_header));
  if (ErrorFlag() || !term_used) return true;
  for (const std::string& name : {run.Name(db::kTermFile), run.Name(db::kDummy1File)}) {
    RecordFile file;
    Create256(file, name);
    CloseChecked(file, name);
    if (ErrorFlag()) break;
  }
  return true;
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
    if (!CheckReadWrite(doc_name, doc.Read(db::kHeaderRecord, header))) break;
    if (db::PendingCount(run.access_header) > 0) {
      OpenRead256(term, term_name);
      if (ErrorFlag()) break;
      const db::Block zero{};
      if (!CheckReadWrite(term_name, term.Write(0, zero))) break;
    }
    // The new index goes in before the texts move: should a text step fail,
    // the run's entries wait with the index already covering them, and a
    // rerun (which reads the changed documents' present texts again) puts
    // back the same index instead of keeping words of replaced texts.
    ReplaceIndex(run);
    uint16_t doc_last = db::DocLast(run.access_header);
    DocumentStore store(doc, doc_name, term, term_name, doc_last);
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
  if (term.IsOpen()) CloseChecked(term, term_name);
  bool header_written = false;
  if (!ErrorFlag() && db::PendingCount(run.access_header) > 0) {
    header_written = TrimPendingList(run, term_used);
  }
  if (!ErrorFlag() && !header_written) {
    CheckReadWrite(run.Name(db::kAccessFile), run.access.Write(0, run.access_header));
  }
  if (!ErrorFlag()) CheckReadWrite(doc_name, doc.Write(db::kHeaderRecord, header));
  if (doc.IsOpen()) CloseChecked(doc, doc_name);
  return !ErrorFlag();
}

}  // namespace kv
