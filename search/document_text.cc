#include "search/document_text.h"

#include "common/error_flag.h"
#include "common/file_checks.h"

namespace kv {

namespace {
constexpr uint32_t kNoEntry = 0x10000;
}  // namespace

DocumentTexts::DocumentTexts(SearchSession& session)
    : session_(session),
      doc_words_(session.disk.doc()),
      term_words_(session.disk.term()),
      current_(&doc_words_) {
  const uint16_t count = db::PendingCount(session.disk.access_header());
  db::AccessRecord record{};
  uint32_t loaded = 0;
  for (uint32_t k = 1; k <= count && !ErrorFlag(); ++k) {
    const db::PendingLocation at = db::LocatePending(static_cast<uint16_t>(k));
    if (at.record != loaded) {
      if (!CheckReadWrite(session.disk.access(), session.disk.access().Read(at.record, record)))
        return;
      loaded = at.record;
    }
    const db::PendingEntry entry = db::DecodePendingEntry(record, at.offset);
    if (entry.document >= term_record_.size()) {
      term_record_.resize(entry.document + 1u, kNoEntry);
    }
    // The first entry of a document is the one the display takes.
    if (term_record_[entry.document] == kNoEntry) term_record_[entry.document] = entry.term_record;
  }
}

bool DocumentTexts::Locate(uint16_t document, bool& in_term, uint16_t& record,
                           db::Block& first_block) {
  const uint32_t entry = document < term_record_.size() ? term_record_[document] : kNoEntry;
  in_term = entry != kNoEntry && entry != 0;
  record = in_term ? static_cast<uint16_t>(entry) : document;
  RecordFile& file = in_term ? session_.disk.term() : session_.disk.doc();
  if (!CheckReadWrite(file, file.Read(record, first_block))) return false;
  return db::DecodeBlockHeader(first_block).sequence == 1;
}

bool DocumentTexts::Start(uint16_t document) {
  bool in_term = false;
  uint16_t record = 0;
  db::Block block{};
  if (!Locate(document, in_term, record, block)) return false;
  StartAt(in_term, record, block);
  return true;
}

void DocumentTexts::StartAt(bool in_term, uint16_t record, const db::Block& first_block) {
  current_ = in_term ? &term_words_ : &doc_words_;
  current_->StartAt(record, first_block);
}

}  // namespace kv
