// The current text of a document as the search reads it for phrases, marks
// and context lines: the TERM.KV0 chain that the document's pending entry
// names (a new or changed text the index update has not yet taken in), else
// its DOC.KV0 chain from record n, as ZEIGEN shows it. The pending list is
// read once, and the words come from the indexer's own tokenizer, so that
// what is found and marked is cut as the index cut it.
#ifndef KV_SEARCH_DOCUMENT_TEXT_H_
#define KV_SEARCH_DOCUMENT_TEXT_H_

#include <cstdint>
#include <vector>

#include "db/database.h"
#include "db/tokenizer.h"
#include "search/session.h"

namespace kv {

class DocumentTexts {
 public:
  // Reads the pending list (reported errors set the error flag).
  explicit DocumentTexts(SearchSession& session);

  // Starts the words of `document`'s text; false when it has no text with
  // a valid first block (nothing reported) or after a reported read error.
  bool Start(uint16_t document);
  // Where the text of `document` starts: in TERM.KV0 or DOC.KV0, from
  // `record`, with `first_block` read. False as Start.
  bool Locate(uint16_t document, bool& in_term, uint16_t& record, db::Block& first_block);
  // Starts the words of a text whose first block, from record `record` of
  // DOC.KV0 or TERM.KV0, the caller has read.
  void StartAt(bool in_term, uint16_t record, const db::Block& first_block);
  // The next word of the started text; false at its end.
  bool NextPlace(TextPlace& place) { return current_->NextPlace(place); }

 private:
  SearchSession& session_;
  // By document: the first TERM.KV0 record its pending entry names (0: the
  // text is in DOC.KV0), 0x10000 for a document without entry.
  std::vector<uint32_t> term_record_;
  Tokenizer doc_words_;
  Tokenizer term_words_;
  Tokenizer* current_;
};

}  // namespace kv

#endif  // KV_SEARCH_DOCUMENT_TEXT_H_
