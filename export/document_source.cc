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
               std::string& error, std::optional<size_t> title_after = std::nullopt) {
  if (title_after) {
    // The first block is often enough.
    const auto bytes = db::BlockText(block);
    const auto end = std::find(bytes.begin(), bytes.end(), db::kTextEnd);
    text.assign(bytes.begin(), end);
    if (end != bytes.end() ||
        text.find_first_of("\r\n", std::min(*title_after, text.size())) != std::string::npos) {
      return true;
    }
  }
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

bool Open(RecordFile& file, const std::string& name, uint32_t size, std::string& error) {
  if (file.OpenReadOnly(name, size) == kOk) return true;
  error = "kann " + file.name() + " nicht \u00f6ffnen";
  return false;
}

}  // namespace

bool DocumentReader::Open(char drive, std::string& error) {
  const std::string prefix{drive, ':'};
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
  return in_term_.empty() ||
         exporter::Open(term_, prefix + std::string(db::kTermFile), db::kBlockSize, error);
}

bool DocumentReader::Read(uint16_t number, std::string& text, std::string& error) {
  return ReadText(number, std::nullopt, text, error);
}

bool DocumentReader::ReadTitle(uint16_t number, size_t skip, std::string& text,
                               std::string& error) {
  return ReadText(number, skip, text, error);
}

bool DocumentReader::ReadText(uint16_t number, std::optional<size_t> title_after, std::string& text,
                              std::string& error) {
  error.clear();
  if (number < db::kFirstDocumentNumber || number > last_ || deleted_.contains(number)) {
    return false;
  }
  const auto term = in_term_.find(number);
  const bool in_term = term != in_term_.end();
  RecordFile& file = in_term ? term_ : doc_;
  const uint16_t record = in_term ? term->second : number;
  db::Block block{};
  const Result r = file.Read(record, block);
  if (r == kEndOfFile) return false;
  if (r != kOk) {
    error = "kann " + file.name() + " nicht lesen" + Code(r);
    return false;
  }
  const db::BlockHeader h = db::DecodeBlockHeader(block);
  if (h.sequence != 1 || h.type != db::kTypeText || h.owner != number) return false;
  return ReadChain(file, record, block, text, error, title_after);
}

bool ReadDocuments(char drive, uint16_t from, uint16_t to, std::vector<StoredDocument>& out,
                   std::string& error) {
  DocumentReader reader;
  if (!reader.Open(drive, error)) return false;
  const uint16_t last = std::min<uint16_t>(to, reader.last());
  for (uint32_t n = std::max<uint16_t>(from, db::kFirstDocumentNumber); n <= last; ++n) {
    StoredDocument d;
    d.number = static_cast<uint16_t>(n);
    if (reader.Read(d.number, d.text, error)) {
      out.push_back(std::move(d));
    } else if (!error.empty()) {
      return false;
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
