#include "update/phase1.h"

#include <span>
#include <string>

#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/damage.h"
#include "db/database.h"
#include "db/free_map.h"
#include "db/pending_list.h"
#include "db/room.h"
#include "db/stop_words.h"
#include "db/tokenizer.h"
#include "update/document_store.h"
#include "update/synonyms.h"
#include "update/syntab_format.h"
#include "update/word_file.h"
#include "update/word_tree.h"

namespace kv {

namespace {

constexpr std::string_view kDocumentsProcessed = " Dokumente verarbeitet";

// The run's entries: the last ones of the pending list, newest first. The
// number left waiting goes to the ACCESS header. A list that reaches past
// the end of ACCESS.KV0, or an entry that cannot be one, is damage: nothing
// of the run is taken.
void CollectEntries(UpdateRun& run) {
  const uint16_t count = db::PendingCount(run.disk.access_header());
  run.entry_count = 0;
  if (count > 0 &&
      db::LocatePending(count).record >= run.disk.access().SizeInRecords().value_or(0)) {
    db::ReportDamagedFile(run.disk.access());
    return;
  }
  db::NewestFirst walk(run.disk.access(), count, kMaxRunEntries);
  db::PendingEntry entry;
  while (walk.Next(entry)) {
    if (!db::PlausiblePendingEntry(entry, walk.k(), run.disk.access_header())) {
      db::ReportDamagedFile(run.disk.access());
      run.entry_count = 0;
      return;
    }
    run.entries[run.entry_count++] = entry;
  }
  db::SetRemainingEntries(run.disk.access_header(), walk.left());
}

// The records an entry names must be its document's: the first block of a
// new or changed text in TERM.KV0 is block 1 of the document; DOC.KV0 record
// d holds block 1 of the document's indexed text when it is changed, and is
// free (or, after a run that stopped, already the new text's) when the
// document is new. Anything else is damage of the file. A deleted document's
// record may no longer be its own (a run that stopped took the text away,
// and the record may have gone to another text since): its words are then
// gone from the index too, and `old_text` is false.
bool CheckEntryRecords(const RunEntry& entry, db::DataDisk& disk, bool& old_text) {
  RecordFile& term = disk.term();
  RecordFile& doc = disk.doc();
  old_text = false;
  if (entry.status == db::kStatusDroppedNew) return true;
  const bool new_text = entry.status == db::kStatusNew || entry.status == db::kStatusChanged;
  db::Block block{};
  if (new_text) {
    if (!CheckReadWrite(term, term.Read(entry.term_record, block))) return false;
    const db::BlockHeader h = db::DecodeBlockHeader(block);
    if (h.sequence != 1 || h.owner != entry.document || h.type != db::kTypeText) {
      db::ReportDamagedFile(term);
      return false;
    }
  }
  if (!CheckReadWrite(doc, doc.Read(entry.document, block))) return false;
  const db::BlockHeader h = db::DecodeBlockHeader(block);
  const bool own_first = h.owner == entry.document && h.sequence == 1 && h.type == db::kTypeText;
  const bool free = h.owner == 0 && h.sequence == 0 && h.type == db::kTypeText;
  switch (entry.status) {
    case db::kStatusNew:
      if (own_first || free) return true;
      break;
    case db::kStatusChanged:
      old_text = true;
      if (own_first) return true;
      break;
    default:  // deleted
      old_text = own_first;
      return true;
  }
  db::ReportDamagedFile(doc);
  return false;
}

constexpr std::string_view kFullBefore = "Datenbank voll: es fehlen ";
constexpr std::string_view kFullAfter = " freie S\204tze in der Datei: ";
constexpr std::string_view kMakeRoom = "Dokumente l\224schen und nochmal \232berarbeiten";

// The run's texts find their DOC.KV0 records when phase 4 copies them.
// Otherwise the run stops here, before anything of the index or of the
// documents has changed, so that the search still works on the index as it
// stands (and LOESCHEN can make room).
bool RunTextsFit(UpdateRun& run) {
  RecordFile& doc = run.disk.doc();
  RecordFile& term = run.disk.term();
  uint32_t missing = 0;
  if (!db::RunRecordsMissing(db::RoomFiles{doc, term, run.disk.access()}, run.disk.access_header(),
                             std::span(run.entries.data(), run.entry_count), missing)) {
    return false;
  }
  if (missing == 0) return true;
  WriteLine();
  Write(kFullBefore);
  WriteNumber(static_cast<long>(missing));
  Write(kFullAfter);
  WriteLine(doc.name());
  WriteLine(kMakeRoom);
  ErrorPause();
  return false;
}

// The texts and chains phase 4 will copy are sound: damage there stops the
// run here, before anything of the index or of the documents has changed,
// so that the search still works on the index as it stands.
bool RunCopiesSound(UpdateRun& run) {
  uint16_t doc_last = db::DocLast(run.disk.access_header());  // not stored back
  DocumentStore store(run.disk.doc(), run.disk.term(), doc_last);
  for (size_t i = 0; i < run.entry_count; ++i) {
    const RunEntry& e = run.entries[i];
    const bool copied = e.status == db::kStatusNew || e.status == db::kStatusChanged;
    if (!copied && e.status != db::kStatusDeleted) continue;
    if (!store.CheckCopy(copied ? e.term_record : 0, e.document)) return false;
  }
  return true;
}

// Where the words of the texts go: stop words of a new text dropped, short
// words through the document's word table, long words (11 to 20 characters)
// straight to the word file. The words of a text that goes (a changed
// document's old text, a deleted document's) all go, stop words included:
// the text may have been indexed before they became stop words, and its
// postings must not outlive it. Removing a posting the index does not hold
// changes nothing.
class WordSink {
 public:
  WordSink(const StopWordTable& stop_words, WordTree& tree, WordFile& words)
      : stop_words_(stop_words), tree_(tree), words_(words) {}

  void Emit(std::span<const uint8_t> word, int16_t document, uint8_t kind) {
    if (word.size() <= 1 || document <= 0) return;
    if (word.size() <= kStopWordChars) {
      StopWord key;
      key.fill(kCharBlank);
      for (size_t i = 0; i < word.size(); ++i) key[i] = word[i];
      if (kind == kKindAdded && stop_words_.Contains(key)) return;
      if (tree_.Insert(word, kind)) return;
    }
    words_.Append(WordRecord::Make(word, document, kind));
  }

 private:
  const StopWordTable& stop_words_;
  WordTree& tree_;
  WordFile& words_;
};

void ProcessEntries(UpdateRun& run, const StopWordTable& stop_words, WordFile& words) {
  Tokenizer term_text(run.disk.term());
  Tokenizer doc_text(run.disk.doc());
  WordTree tree;
  WordSink sink(stop_words, tree, words);
  for (size_t i = 0; i < run.entry_count && !ErrorFlag(); ++i) {
    const RunEntry& entry = run.entries[i];
    tree.Reset();
    bool old_text = false;
    if (!CheckEntryRecords(entry, run.disk, old_text)) break;
    const auto document = static_cast<int16_t>(entry.document);
    const uint8_t status = entry.status;
    if (status == db::kStatusNew || status == db::kStatusChanged) {
      term_text.Extract(entry.term_record, [&](std::span<const uint8_t> word) {
        sink.Emit(word, document, kKindAdded);
      });
    }
    if (old_text) {
      doc_text.Extract(entry.document, [&](std::span<const uint8_t> word) {
        sink.Emit(word, document, kKindRemoved);
      });
    }
    tree.Flush(document, words);
    Write("-");
  }
}

}  // namespace

bool RunPhase1(UpdateRun& run) {
  using db::DiskFile;
  db::DataDisk& disk = run.disk;
  const std::string extension = Config().WorkExtension();
  db::Block& header = disk.doc_header();
  header.fill(0);
  WordFile words(run.Name(kKeywordsFile));
  StopWordTable stop_words;
  run.entry_count = 0;

  // Set-up; the first failure ends it, the end of the phase runs always.
  do {
    if (!db::Report(disk.Open(DiskFile::kDoc, db::DataDisk::Mode::kReadWrite)) ||
        !db::Report(disk.CheckWholeRecords(DiskFile::kDoc)) || !db::Report(disk.ReadDocHeader())) {
      break;
    }
    // The records in use lie in the file.
    if (db::DocLast(disk.access_header()) >= disk.doc().SizeInRecords().value_or(0)) {
      db::ReportDamagedFile(disk.access());
      break;
    }
    db::SetProgressMarker(header, 0);
    db::SetRemainingFlag(header, 0);
    stop_words.Read(run.Name("STOPWORD." + extension));
    if (ErrorFlag()) break;
    if (!words.Create()) break;
    ReadSynonyms(run.Name("SYNONYM." + extension), run.Name(kSyntabFile), words);
    if (ErrorFlag()) break;
    CollectEntries(run);
    if (ErrorFlag()) break;
    if (run.entry_count > 0) {
      if (!db::Report(disk.Open(DiskFile::kTerm, db::DataDisk::Mode::kReadWrite)) ||
          !db::Report(disk.CheckWholeRecords(DiskFile::kTerm))) {
        break;
      }
      if (db::TermLast(disk.access_header()) >= disk.term().SizeInRecords().value_or(0)) {
        db::ReportDamagedFile(disk.access());
        break;
      }
      // Phase 4 frees records through the map and copies the texts into
      // their chains: damage there stops the run here, with the index as it
      // stands.
      if (!db::MapBlocksSound(disk.doc()) || !RunCopiesSound(run) || !RunTextsFit(run)) {
        break;
      }
    }
    ProcessEntries(run, stop_words, words);
    if (ErrorFlag()) break;
    // What the run reads is sound: the files it replaces go.
    disk.Remove(DiskFile::kDummy1);
    disk.DropPreviousIndex();
  } while (false);

  // End of the phase.
  WriteLine();
  WriteNumber(static_cast<long>(run.entry_count));
  WriteLine(kDocumentsProcessed);
  if (db::RemainingEntries(disk.access_header()) == 0) {
    run.all_done = true;
  } else {
    db::SetRemainingFlag(header, 1);
  }
  if (!ErrorFlag()) {
    db::SetProgressMarker(header, 1);
    db::Report(disk.WriteDocHeader());
  }
  if (!ErrorFlag()) db::Report(disk.WriteAccessHeader());
  db::Report(disk.Close(DiskFile::kTerm));
  words.Append(WordRecord::End());
  words.Close();
  db::Report(disk.Close(DiskFile::kDoc));
  return !ErrorFlag();
}

}  // namespace kv
