/*
 * Reads document texts out of a drive's database files, and the text of a save file, opening them
 * all read-only. DocumentReader::Open must succeed first: it takes the last document number from
 * the access file and sorts the pending entries into deleted documents and documents whose text
 * waits in the term file. Each later read uses these tables to choose file and record, checks the
 * first block there and then follows the chain. A false return with an empty reason means there is
 * no such document; with a reason, its text could not be read.
 */
#include "export/document_source.h"

#include <algorithm>
#include <map>

#include "common/error_flag.h"
#include "db/database.h"
#include "db/pending_list.h"
#include "db/text_chain.h"
#include "platform/console.h"
#include "platform/record_file.h"

namespace kv::exporter {
namespace {

std::string Code(Result r) { return " (Code " + std::to_string(r) + ")"; }

// While it lives, what the database layer's reports write goes nowhere and
// their pause for RETURN is answered at once: kvexport names a document it
// leaves out in a line of its own.
class QuietReports : public Console {
 public:
  // previous_ is bound before SetConsole replaces the console, so the destructor puts back the one
  // that was in force.
  QuietReports() : previous_(TheConsole()) { SetConsole(this); }
  ~QuietReports() override { SetConsole(&previous_); }
  QuietReports(const QuietReports&) = delete;
  QuietReports& operator=(const QuietReports&) = delete;
  void Write(std::string_view) override {}
  bool AtEndOfInput() const override { return false; }
  void Flush() override {}

 protected:
  // An empty line is what RETURN alone gives; with AtEndOfInput false, a pause takes it as an
  // answer and not as the end of input.
  std::string ReadConsoleLine(size_t, LineUse) override { return {}; }

 private:
  Console& previous_;
};

// A term_record of 0 names no record in the term file; Open then leaves the document to be read
// from the document file.
struct Current {
  uint16_t term_record = 0;
  bool deleted = false;
};

// The first pending entry of each document, as the search program finds it.
bool ReadPending(RecordFile& access, const db::AccessRecord& header,
                 std::map<uint16_t, Current>& out, std::string& error) {
  db::PendingWalk walk(access, db::PendingCount(header), db::PendingWalk::Order::kOldestFirst);
  db::PendingEntry e;
  while (walk.Next(e)) {
    const bool deleted = e.status == db::kStatusDeleted || e.status == db::kStatusDroppedNew;
    // emplace leaves an existing key alone, so the walk order decides: if document 7 has entries
    // with term records 12 and then 30, 12 stays.
    out.emplace(e.document, Current{e.term_record, deleted});
  }
  // Next returns false at the end of the list and on a failed read alike; only failure() tells
  // them apart.
  if (walk.failure() != kOk) {
    error = "kann " + access.name() + " nicht lesen" + Code(walk.failure());
    return false;
  }
  return true;
}

// The text of the chain whose first block, read already, lies at `record`,
// walked by the database layer's chain reader. False with `reason` set for a
// failed read or a damaged chain.
bool ReadChain(RecordFile& file, uint16_t record, const db::Block& block, std::string& text,
               std::string& reason, std::optional<size_t> title_after) {
  if (title_after) {
    // The first block is often enough.
    const auto bytes = db::BlockText(block);
    const auto end = std::find(bytes.begin(), bytes.end(), db::kTextEnd);
    text.assign(bytes.begin(), end);
    // A line break before title_after does not count: with 10, a CR at offset 4 reads on, one at
    // offset 40 ends here. Otherwise the walk below starts over from the first block.
    if (end != bytes.end() ||
        text.find_first_of("\r\n", std::min(*title_after, text.size())) != std::string::npos) {
      return true;
    }
  }
  const QuietReports quiet;
  db::ChainReader chain(file);
  chain.StartAt(record, block);
  text.clear();
  const db::Block* current = &block;
  for (;;) {
    const auto bytes = db::BlockText(*current);
    const auto end = std::find(bytes.begin(), bytes.end(), db::kTextEnd);
    text.append(bytes.begin(), end);
    // The end mark is tested before Next, so blocks linked behind it are not read and damage there
    // goes unnoticed.
    if (end != bytes.end() || !chain.Next()) break;
    current = &chain.block();
  }
  if (chain.failed()) {
    // The failure goes on in reason alone; the flag is cleared so that it does not outlast this
    // document. text keeps what was read before the failure.
    ClearErrorFlag();
    reason = file.name() + " nicht lesbar oder besch\u00e4digt";
    return false;
  }
  return true;
}

bool Open(RecordFile& file, const std::string& name, uint32_t size, std::string& error) {
  if (file.OpenReadOnly(name, size) == kOk) return true;
  error = "kann " + file.name() + " nicht \u00f6ffnen";
  return false;
}

}  // namespace

bool DocumentReader::Open(char drive, std::string& error) {
  const std::string prefix{drive, ':'};
  // Qualified because a plain Open inside the class would find the member function.
  if (!exporter::Open(access_, prefix + std::string(db::kAccessFile), db::kAccessRecordSize,
                      error) ||
      !exporter::Open(doc_, prefix + std::string(db::kDocFile), db::kBlockSize, error)) {
    return false;
  }
  db::AccessRecord header{};
  if (const Result r = access_.Read(0, header); r != kOk) {
    error = "kann " + access_.name() + " nicht lesen" + Code(r);
    return false;
  }
  last_ = db::DocLast(header);
  std::map<uint16_t, Current> pending;
  if (!ReadPending(access_, header, pending, error)) return false;
  for (const auto& [number, current] : pending) {
    if (current.deleted) {
      deleted_.insert(number);
    } else if (current.term_record != 0) {
      in_term_.emplace(number, current.term_record);
    }
  }
  // The term file is opened only when a pending entry points into it. ReadText uses term_ only for
  // numbers in in_term_, so it never reads it unopened.
  return in_term_.empty() ||
         exporter::Open(term_, prefix + std::string(db::kTermFile), db::kBlockSize, error);
}

bool DocumentReader::Read(uint16_t number, std::string& text, std::string& reason) {
  return ReadText(number, std::nullopt, text, reason);
}

// On success text may hold just the first block, enough to contain a line end at or after offset
// skip; don't take it for the whole document.
bool DocumentReader::ReadTitle(uint16_t number, size_t skip, std::string& text,
                               std::string& reason) {
  return ReadText(number, skip, text, reason);
}

bool DocumentReader::ReadText(uint16_t number, std::optional<size_t> title_after, std::string& text,
                              std::string& reason) {
  reason.clear();
  if (number < db::kFirstDocumentNumber || number > last_ || deleted_.contains(number)) {
    return false;
  }
  const auto term = in_term_.find(number);
  const bool in_term = term != in_term_.end();
  RecordFile& file = in_term ? term_ : doc_;
  // In the document file a text starts at the record with its own number, in the term file where
  // the entry says: document 7 is read from record 7, or from record 12 if its entry names 12.
  const uint16_t record = in_term ? term->second : number;
  db::Block block{};
  const Result r = file.Read(record, block);
  const db::BlockHeader h = db::DecodeBlockHeader(block);
  const bool head = r == kOk && h.sequence == 1 && h.type == db::kTypeText && h.owner == number;
  if (!head) {
    // A DOC.KV0 record that is no document's first block is free or part
    // of another text; a waiting text must be where its entry says.
    if (in_term) {
      reason = r == kOk || r == kEndOfFile ? "kein Text in " + file.name()
                                           : "kann " + file.name() + " nicht lesen" + Code(r);
    } else if (r != kOk && r != kEndOfFile) {
      reason = "kann " + file.name() + " nicht lesen" + Code(r);
    }
    return false;
  }
  return ReadChain(file, record, block, text, reason, title_after);
}

// Returns false only when the reader cannot be opened; a document that cannot be read goes into
// skipped and the loop continues.
bool ReadDocuments(char drive, uint16_t from, uint16_t to, std::vector<StoredDocument>& out,
                   std::vector<SkippedDocument>& skipped, std::string& error) {
  DocumentReader reader;
  if (!reader.Open(drive, error)) return false;
  const uint16_t last = std::min<uint16_t>(to, reader.last());
  std::string reason;
  // n is wider than the document numbers: with last at 65535, a 16-bit counter would wrap to 0 and
  // the loop would not end.
  for (uint32_t n = std::max<uint16_t>(from, db::kFirstDocumentNumber); n <= last; ++n) {
    StoredDocument d;
    d.number = static_cast<uint16_t>(n);
    if (reader.Read(d.number, d.text, reason)) {
      out.push_back(std::move(d));
    } else if (!reason.empty()) {
      // reason may be moved from, since ReadText clears it at the start of each call.
      skipped.push_back({d.number, std::move(reason)});
    }
  }
  return true;
}

bool ReadSaveFile(const std::string& name, std::string& text, std::string& error) {
  RecordFile file;
  if (!exporter::Open(file, name, db::kWorkRecordSize, error)) return false;
  db::WorkRecord record;
  text.clear();
  for (uint32_t n = 0;; ++n) {
    const Result r = file.Read(n, record);
    // A file without an end mark is accepted, and its text then runs to the last record.
    if (r == kEndOfFile) return true;
    if (r != kOk) {
      error = "kann " + file.name() + " nicht lesen" + Code(r);
      return false;
    }
    const auto end = std::find(record.begin(), record.end(), db::kTextEnd);
    text.append(record.begin(), end);
    if (end != record.end()) return true;
  }
}

}  // namespace kv::exporter
