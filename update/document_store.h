// Taking a document's text from TERM.KV0 into its chain in DOC.KV0 (phase 4).
//
// The text keeps its document number: its first block is always DOC record
// d, the records of the old chain are reused in their order, and only when
// the new text is longer are free records taken from the free-record map,
// each searched from the record before it. Records of the old chain that the
// new text does not need are freed; a deleted document (no TERM text) frees
// its whole chain, record d included.
//
// Before anything is written the whole new text and the whole old chain are
// read and checked (chains that loop or leave the file are reported as
// damaged), and the extra records are taken. When the map has no record left
// for them, the records already taken are given back and nothing is written:
// the old text stays as it was, and the pending entry can be worked off by a
// later run once records are free.
//
// A failing file step leaves no record taken that no chain reaches: taken
// records not yet written go back to the map, and once the old chain's end is
// cut off its records are freed even when a step of that fails (the clean-up
// stops at its own first failure). A rerun that copies the text again then
// finds the same map and ends as a copy without the failure does.
#ifndef KV_UPDATE_DOCUMENT_STORE_H_
#define KV_UPDATE_DOCUMENT_STORE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/text_chain.h"
#include "platform/record_file.h"

namespace kv {

class DocumentStore {
 public:
  // `doc` and `term` are open; `doc_last` is the ACCESS header's last DOC.KV0
  // record, which taking records may raise (the caller stores it back).
  DocumentStore(RecordFile& doc, RecordFile& term, uint16_t& doc_last);

  // Copies the text whose first TERM.KV0 record is `first_term` (0: no text,
  // the document is removed) into the chain of `document`. False after a
  // reported error (error flag set).
  bool CopyText(uint16_t first_term, uint16_t document);

  // A new document deleted before it was indexed, and named by no other
  // pending entry: the record taken for its number when it was registered
  // goes back to the free-record map. A record that holds a text is left
  // alone, and so is one that has become its group's map block; freeing one
  // that is free already changes nothing. So a rerun after a run that
  // stopped finds the map as the first run left it. False after a reported
  // error (error flag set).
  bool ReleaseNumber(uint16_t document);

  // Reads and checks what CopyText(first_term, document) would read (the new
  // text and the old chain) and writes nothing: damage is reported (error
  // flag set), false. So a run can find the damage before it changes
  // anything.
  bool CheckCopy(uint16_t first_term, uint16_t document);

  // At least one TERM.KV0 record was copied.
  bool term_used() const { return term_used_; }

 private:
  bool ReadNewText(uint16_t first_term);
  bool ReadOldChain(uint16_t document, bool removing);
  bool TakeExtraRecords(db::Block& directory);
  // Frees again the records taken from the map for the targets from index
  // `from` on (stopping at the first failure).
  void GiveBack(db::Block& directory, size_t from);
  // After a failed step of freeing the old chain's records from index
  // `from` on: frees them (from the directory as it was before that step)
  // and writes the directory, stopping at the first failure.
  void FinishFreeing(db::Block& directory, size_t from, const db::Block& before);
  void Damaged();

  RecordFile& doc_;
  RecordFile& term_;
  uint16_t& doc_last_;
  bool term_used_ = false;

  db::ChainReader doc_chain_;
  db::ChainReader term_chain_;

  // Per copy.
  std::vector<db::Block> text_;      // the new text's blocks, in order
  std::vector<uint16_t> old_chain_;  // the old chain's records, d first
  std::vector<uint16_t> targets_;    // where the new blocks go
  std::vector<bool> from_map_;       // per extra target: taken from the map
};

}  // namespace kv

#endif  // KV_UPDATE_DOCUMENT_STORE_H_
