#include "update/phase1.h"

#include <string>

#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/database.h"
#include "db/pending_list.h"
#include "db/stop_words.h"
#include "db/tokenizer.h"
#include "platform/directory.h"
#include "update/synonyms.h"
#include "update/syntab_format.h"
#include "update/word_file.h"
#include "update/word_tree.h"

namespace kv {

namespace {

constexpr std::string_view kDocumentsProcessed = " Dokumente verarbeitet";

// The run's entries: the last ones of the pending list, newest first. The
// number left waiting goes to the ACCESS header.
void CollectEntries(UpdateRun& run) {
  db::NewestFirst walk(run.access, run.Name(db::kAccessFile), db::PendingCount(run.access_header),
                       kMaxRunEntries);
  run.entry_count = 0;
  db::PendingEntry entry;
  while (walk.Next(entry)) run.entries[run.entry_count++] = entry;
  db::SetRemainingEntries(run.access_header, walk.left());
  run.entries_collected = true;
}

// Where the words of the texts go: stop words dropped, short words through
// the document's word table, long words (11 to 20 characters) straight to
// the word file.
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
      if (stop_words_.Contains(key)) return;
      if (tree_.Insert(word, kind)) return;
    }
    words_.Append(WordRecord::Make(word, document, kind));
  }

 private:
  const StopWordTable& stop_words_;
  WordTree& tree_;
  WordFile& words_;
};

void ProcessEntries(UpdateRun& run, const StopWordTable& stop_words, WordFile& words,
                    RecordFile& term, RecordFile& doc) {
  Tokenizer term_text(term, run.Name(db::kTermFile));
  Tokenizer doc_text(doc, run.Name(db::kDocFile));
  WordTree tree;
  WordSink sink(stop_words, tree, words);
  for (size_t i = 0; i < run.entry_count && !ErrorFlag(); ++i) {
    const RunEntry& entry = run.entries[i];
    tree.Reset();
    if (entry.document != 0) {
      const auto document = static_cast<int16_t>(entry.document);
      const uint8_t status = entry.status;
      if (status == db::kStatusNew || status == db::kStatusChanged) {
        term_text.Extract(entry.term_record, [&](std::span<const uint8_t> word) {
          sink.Emit(word, document, kKindAdded);
        });
      }
      if (status == db::kStatusChanged || status == db::kStatusDeleted) {
        doc_text.Extract(entry.document, [&](std::span<const uint8_t> word) {
          sink.Emit(word, document, kKindRemoved);
        });
      }
      tree.Flush(document, words);
    }
    Write("-");
  }
}

// DUMMY2.KV0 holds the index before the last run's. It goes, unless the
// last run could neither install its new index nor put this one back (two
// renames failed): then INV.KV0 is missing although the database has been
// indexed, and this file is the index to merge into, so it becomes INV.KV0
// again. Otherwise the run would build an index of its own entries alone.
void KeepOrDropPreviousIndex(UpdateRun& run) {
  const std::string previous_name = run.Name(db::kDummy2File);
  const std::string index_name = run.Name(db::kIndexFile);
  if (!FileExists(index_name) && FileExists(previous_name)) {
    RecordFile doc;
    db::Block header{};
    const bool indexed = doc.Open(run.Name(db::kDocFile), db::kBlockSize) == kOk &&
                         doc.Read(db::kHeaderRecord, header) == kOk && db::IndexedMax(header) > 0;
    doc.Close();
    if (indexed && RenameFile(previous_name, index_name) == kOk) return;
  }
  DeleteFile(previous_name);
}

}  // namespace

bool RunPhase1(UpdateRun& run) {
  const std::string doc_name = run.Name(db::kDocFile);
  const std::string term_name = run.Name(db::kTermFile);
  const std::string extension = Config().WorkExtension();
  RecordFile doc;
  RecordFile term;
  db::Block header{};
  WordFile words(run.Name(kKeywordsFile));
  StopWordTable stop_words;
  run.entry_count = 0;
  run.entries_collected = false;

  // Set-up; the first failure ends it, the end of the phase runs always.
  do {
    DeleteFile(run.Name(db::kDummy1File));
    KeepOrDropPreviousIndex(run);
    OpenRead256(doc, doc_name);
    if (ErrorFlag()) break;
    if (!CheckReadWrite(doc_name, doc.Read(db::kHeaderRecord, header))) break;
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
      OpenRead256(term, term_name);
      if (ErrorFlag()) break;
    }
    ProcessEntries(run, stop_words, words, term, doc);
  } while (false);

  // End of the phase.
  WriteLine();
  WriteNumber(static_cast<long>(run.entry_count));
  WriteLine(kDocumentsProcessed);
  if (db::RemainingEntries(run.access_header) == 0) {
    run.all_done = true;
  } else {
    db::SetRemainingFlag(header, 1);
  }
  if (!ErrorFlag()) {
    db::SetProgressMarker(header, 1);
    CheckReadWrite(doc_name, doc.Write(db::kHeaderRecord, header));
  }
  if (!ErrorFlag()) {
    CheckReadWrite(run.Name(db::kAccessFile), run.access.Write(0, run.access_header));
  }
  CloseChecked(term, term_name);
  words.Append(WordRecord::End());
  words.Close();
  CloseChecked(doc, doc_name);
  return !ErrorFlag();
}

}  // namespace kv
