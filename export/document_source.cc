#include "export/document_source.h"

#include <algorithm>
#include <map>

#include "db/database.h"
#include "db/text_chain.h"
#include "platform/record_file.h"

namespace kv::exporter {
namespace {

std::string Code(Result r) { return " (Code " + std::to_string(r) + ")"; }

struct Current {
  uint16_t term_record = 0;
  bool deleted = false;
};

// The first pending entry of each document, as the search program finds it.
bool ReadPending(RecordFile& access, const db::AccessRecord& header,
                 std::map<uint16_t, Current>& out, std::string& error) {
  db::AccessRecord record{};
  uint32_t loaded = 0;
  for (uint32_t k = 1; k <= db::PendingCount(header); ++k) {
    const db::PendingLocation at = db::LocatePending(static_cast<uint16_t>(k));
    if (at.record != loaded) {
      if (const Result r = access.Read(at.record, record); r != kOk) {
        error = "kann " + access.name() + " nicht lesen" + Code(r);
        return false;
      }
      loaded = at.record;
    }
    const db::PendingEntry e = db::DecodePendingEntry(record, at.offset);
    const bool deleted = e.status == db::kStatusDeleted || e.status == db::kStatusDroppedNew;
    out.emplace(e.document, Current{e.term_record, deleted});
  }
  return true;
}

// The text of the chain whose first block, read already, lies at `record`,
// walked by the database layer's chain reader (which reports a failed read
// or a damaged chain itself).
bool ReadChain(RecordFile& file, uint16_t record, const db::Block& block, std::string& text,
               std::string& error) {
  db::ChainReader chain(file);
  chain.StartAt(record, block);
  text.clear();
  const db::Block* current = &block;
  for (;;) {
    const auto bytes = db::BlockText(*current);
    const auto end = std::find(bytes.begin(), bytes.end(), db::kTextEnd);
    text.append(bytes.begin(), end);
    if (end != bytes.end() || !chain.Next()) break;
    current = &chain.block();
  }
  if (chain.failed()) {
    error = file.name() + " ist nicht lesbar oder besch\u00e4digt";
    return false;
  }
  return true;
}

struct Database {
  RecordFile access, doc, term;
};

bool Open(RecordFile& file, const std::string& name, uint32_t size, std::string& error) {
  if (file.Open(name, size) == kOk) return true;
  error = "kann " + file.name() + " nicht \u00f6ffnen";
  return false;
}

}  // namespace

bool ReadDocuments(char drive, uint16_t from, uint16_t to, std::vector<StoredDocument>& out,
                   std::string& error) {
  Database db;
  const std::string prefix{drive, ':'};
  if (!Open(db.access, prefix + std::string(db::kAccessFile), db::kAccessRecordSize, error) ||
      !Open(db.doc, prefix + std::string(db::kDocFile), db::kBlockSize, error)) {
    return false;
  }
  db::AccessRecord header{};
  if (const Result r = db.access.Read(0, header); r != kOk) {
    error = "kann " + db.access.name() + " nicht lesen" + Code(r);
    return false;
  }
  std::map<uint16_t, Current> pending;
  if (!ReadPending(db.access, header, pending, error)) return false;
  const bool any_in_term = std::any_of(pending.begin(), pending.end(),
                                       [](const auto& p) { return p.second.term_record != 0; });
  if (any_in_term && !Open(db.term, prefix + std::string(db::kTermFile), db::kBlockSize, error)) {
    return false;
  }

  const uint16_t last = std::min<uint16_t>(to, db::DocLast(header));
  for (uint32_t n = std::max<uint16_t>(from, db::kFirstDocumentNumber); n <= last; ++n) {
    const uint16_t number = static_cast<uint16_t>(n);
    Current current;
    if (auto it = pending.find(number); it != pending.end()) current = it->second;
    if (current.deleted) continue;
    const bool in_term = current.term_record != 0;
    RecordFile& file = in_term ? db.term : db.doc;
    const uint16_t record = in_term ? current.term_record : number;
    db::Block block{};
    const Result r = file.Read(record, block);
    if (r == kEndOfFile) continue;
    if (r != kOk) {
      error = "kann " + file.name() + " nicht lesen" + Code(r);
      return false;
    }
    const db::BlockHeader h = db::DecodeBlockHeader(block);
    if (h.sequence != 1 || h.type != db::kTypeText || h.owner != number) continue;
    StoredDocument d;
    d.number = number;
    if (!ReadChain(file, record, block, d.text, error)) return false;
    out.push_back(std::move(d));
  }
  return true;
}

bool ReadSaveFile(const std::string& name, std::string& text, std::string& error) {
  RecordFile file;
  if (!Open(file, name, db::kWorkRecordSize, error)) return false;
  db::WorkRecord record;
  text.clear();
  for (uint32_t n = 0;; ++n) {
    const Result r = file.Read(n, record);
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
