/*
 * Finds where the current text of a document starts and reads its words from there. The
 * constructor walks the pending list once into a table by document number; Locate consults that
 * table and reads the first block, and Start hands the block to the tokenizer of the right file.
 * NextPlace follows whichever tokenizer Start or StartAt chose last.
 */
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
  if (ErrorFlag()) return;
  db::PendingWalk walk = session.disk.Pending(db::PendingWalk::Order::kOldestFirst);
  db::PendingEntry entry;
  while (walk.Next(entry)) {
    if (entry.document >= term_record_.size()) {
      term_record_.resize(entry.document + 1u, kNoEntry);
    }
    // The first entry of a document is the one the display takes.
    if (term_record_[entry.document] == kNoEntry) term_record_[entry.document] = entry.term_record;
  }
  // The loop ends alike at the end of the list and on a failure, so the failure is looked at here.
  CheckReadWrite(session.disk.access(), walk.failure());
}

bool DocumentTexts::Locate(uint16_t document, bool& in_term, uint16_t& record,
                           db::Block& first_block) {
  const uint32_t entry = document < term_record_.size() ? term_record_[document] : kNoEntry;
  // Without an entry, or with an entry of 0, document 12 is read from DOC.KV0 record 12; an entry
  // of 40 sends it to TERM.KV0 record 40.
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
