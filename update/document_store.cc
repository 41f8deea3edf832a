#include "update/document_store.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/damage.h"
#include "db/free_map.h"

namespace kv {

namespace {

constexpr std::string_view kNoFreeRecord = "Datenbank voll: kein freier Satz in der Datei: ";

}  // namespace

DocumentStore::DocumentStore(RecordFile& doc, RecordFile& term, uint16_t& doc_last)
    : doc_(doc), term_(term), doc_last_(doc_last), doc_chain_(doc), term_chain_(term) {}

void DocumentStore::Damaged() { db::ReportDamagedFile(doc_); }

bool DocumentStore::ReadNewText(uint16_t first_term) {
  term_chain_.Start(first_term);
  term_used_ = term_used_ || first_term != 0;
  while (term_chain_.Next()) text_.push_back(term_chain_.block());
  return !term_chain_.failed();
}

bool DocumentStore::ReadOldChain(uint16_t document, bool removing) {
  // A pending entry never names document 0 (nor 1 to 4), nor one above the
  // last record in use: damage.
  if (document < db::kFirstDataRecord || document > doc_last_) {
    Damaged();
    return false;
  }
  doc_chain_.Start(document);
  while (doc_chain_.Next()) {
    // The chain stays among the records the map covers.
    const uint16_t old = doc_chain_.record();
    if (old > db::kMapCoverage) {
      Damaged();
      return false;
    }
    const db::BlockHeader h = db::DecodeBlockHeader(doc_chain_.block());
    if (old == document && h.owner != document) {
      // Record d holds no text of the document yet (a new document), or no
      // more (its removal was done by an earlier run that stopped later): it
      // is the document's own record, but nothing hangs on it and there is
      // nothing to free. A map block is never written over.
      if (h.type == db::kTypeMap && !removing) {
        Damaged();
        return false;
      }
      if (!removing) old_chain_.push_back(old);
      return true;
    }
    // A record that does not belong to the document ends its chain: it is
    // neither reused nor freed (a copy that stopped half-way leaves such a
    // link behind; the text is written anew all the same).
    if (h.owner != document) return true;
    // A record of the chain above the last record in use was taken by a run
    // that stopped before it could store the mark: it is in use.
    if (old > doc_last_) doc_last_ = old;
    old_chain_.push_back(old);
  }
  return !doc_chain_.failed();
}

void DocumentStore::GiveBack(db::Block& directory, size_t from) {
  for (size_t t = std::max(from, old_chain_.size()); t < targets_.size(); ++t) {
    if (!from_map_[t - old_chain_.size()]) continue;
    if (db::FreeRecord(doc_, directory, targets_[t]) != db::MapStatus::kOk) return;
  }
}

bool DocumentStore::TakeExtraRecords(db::Block& directory) {
  const uint16_t last_before = doc_last_;
  uint16_t from = targets_.back();
  while (targets_.size() < text_.size()) {
    uint16_t n = from;
    uint16_t last = doc_last_;
    const db::MapStatus status = db::TakeFreeRecord(doc_, directory, n, last);
    if (status != db::MapStatus::kOk) {
      // A take changes nothing when it fails, and giving back what was taken
      // leaves the map blocks and the directory as they were on disk.
      const bool reported = ErrorFlag();
      GiveBack(directory, 0);
      doc_last_ = last_before;
      if (status == db::MapStatus::kFull && !reported) {
        Write(kNoFreeRecord);
        WriteLine(doc_.name());
        ErrorPause();
      }
      return false;
    }
    from_map_.push_back(last == doc_last_);
    doc_last_ = last;
    targets_.push_back(n);
    from = n;
  }
  return true;
}

void DocumentStore::FinishFreeing(db::Block& directory, size_t from, const db::Block& before) {
  // The failed step may have changed the directory held here (a record
  // becoming its group's map block) without the map block being written:
  // the record is freed again from the directory as it was before.
  directory = before;
  for (size_t i = from; i < old_chain_.size(); ++i) {
    if (db::FreeRecord(doc_, directory, old_chain_[i]) != db::MapStatus::kOk) return;
  }
  db::WriteDirectory(doc_, directory);
}

bool DocumentStore::CheckCopy(uint16_t first_term, uint16_t document) {
  text_.clear();
  old_chain_.clear();
  return ReadNewText(first_term) && ReadOldChain(document, first_term == 0);
}

bool DocumentStore::CopyText(uint16_t first_term, uint16_t document) {
  text_.clear();
  old_chain_.clear();
  targets_.clear();
  from_map_.clear();
  db::Block directory{};
  if (db::ReadDirectory(doc_, directory) != db::MapStatus::kOk) return false;
  if (!ReadNewText(first_term) || !ReadOldChain(document, first_term == 0)) return false;

  const size_t reused = std::min(text_.size(), old_chain_.size());
  targets_.assign(old_chain_.begin(), old_chain_.begin() + static_cast<std::ptrdiff_t>(reused));
  if (text_.size() > reused && !TakeExtraRecords(directory)) return false;

  // The blocks go out in chain order, each naming the next target, so the
  // chain on disk always runs from record d through the blocks written so
  // far. Should a write fail, the taken records not yet written are not
  // reached by that chain: they go back to the map.
  for (size_t i = 0; i < text_.size(); ++i) {
    db::Block& block = text_[i];
    EncodeLE16(block, db::kSequenceAt, static_cast<uint16_t>(i + 1));
    EncodeLE16(block, db::kNextAt, i + 1 < text_.size() ? targets_[i + 1] : 0);
    EncodeLE16(block, db::kOwnerAt, document);
    if (!CheckReadWrite(doc_, doc_.Write(targets_[i], block))) {
      if (targets_.size() > old_chain_.size()) {
        GiveBack(directory, i);
        db::WriteDirectory(doc_, directory);
      }
      return false;
    }
  }
  // The old chain was longer than the new text, or the document is removed:
  // its end is cut off now, and its records are freed. Should a step fail,
  // the freeing is finished all the same, since no chain reaches these
  // records any more.
  for (size_t i = text_.size(); i < old_chain_.size(); ++i) {
    const db::Block before = directory;
    if (db::FreeRecord(doc_, directory, old_chain_[i]) == db::MapStatus::kError) {
      FinishFreeing(directory, i, before);
      return false;
    }
  }
  if (db::WriteDirectory(doc_, directory) != db::MapStatus::kOk) {
    // Once more: the directory may name a new map block.
    db::WriteDirectory(doc_, directory);
    return false;
  }
  return true;
}

bool DocumentStore::ReleaseNumber(uint16_t document) {
  if (document < db::kFirstDataRecord || document > doc_last_ || document > db::kMapCoverage) {
    Damaged();
    return false;
  }
  db::Block block{};
  if (!CheckReadWrite(doc_, doc_.Read(document, block))) return false;
  db::Block directory{};
  if (db::ReadDirectory(doc_, directory) != db::MapStatus::kOk) return false;
  const db::BlockHeader h = db::DecodeBlockHeader(block);
  const db::GroupEntry group = db::GetGroupEntry(directory, db::GroupOf(document));
  // A map block the directory does not name yet: a run that made the record
  // its group's map block stopped before the directory was written.
  const bool unnamed_map = h.type == db::kTypeMap && group.map_record == 0;
  if (h.owner != 0 || (h.type != db::kTypeText && !unnamed_map)) return true;
  if (db::FreeRecord(doc_, directory, document) != db::MapStatus::kOk) return false;
  return db::WriteDirectory(doc_, directory) == db::MapStatus::kOk;
}

}  // namespace kv
