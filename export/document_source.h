// The documents of a data disk and the texts of its save files, as kvexport
// reads them (code page 437 text up to its first 0x1A).
//
// A document's current text: when it has a pending entry in ACCESS.KV0 with a
// TERM.KV0 record (new or changed, not yet indexed), the chain from there in
// TERM.KV0; a document whose entry says deleted ("D", "I") has none;
// otherwise the chain that starts at DOC.KV0 record n, when that record is
// the first block of document n. Layouts in db/database.h.
#ifndef KV_EXPORT_DOCUMENT_SOURCE_H_
#define KV_EXPORT_DOCUMENT_SOURCE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/record_file.h"

namespace kv::exporter {

struct StoredDocument {
  uint16_t number = 0;
  std::string text;  // code page 437, up to the first 0x1A
};

// The current texts of the documents of one data disk, one document at a
// time (the database files opened for reading only).
class DocumentReader {
 public:
  // Opens ACCESS.KV0 and DOC.KV0 of `drive` (and TERM.KV0 when a pending
  // text lies there) and reads the pending list. False with `error` set.
  bool Open(char drive, std::string& error);
  // The current text of document `number`. False with `error` empty when
  // there is no such document, with `error` set when a file cannot be read
  // or holds a chain that breaks the block layout.
  bool Read(uint16_t number, std::string& text, std::string& error);
  // As Read, but the text may end after the first line end that follows
  // its first `skip` bytes (enough for the title line): the rest of a
  // longer chain is not read.
  bool ReadTitle(uint16_t number, size_t skip, std::string& text, std::string& error);
  // The last DOC.KV0 record in use: no document has a higher number.
  uint16_t last() const { return last_; }

 private:
  bool ReadText(uint16_t number, std::optional<size_t> title_after, std::string& text,
                std::string& error);

  RecordFile access_, doc_, term_;
  uint16_t last_ = 0;
  std::map<uint16_t, uint16_t> in_term_;  // document -> first TERM.KV0 record
  std::set<uint16_t> deleted_;
};

// The documents numbered `from` to `to` that exist on `drive`, in number
// order. False with `error` set when a database file cannot be read or holds
// a chain that breaks the block layout.
bool ReadDocuments(char drive, uint16_t from, uint16_t to, std::vector<StoredDocument>& out,
                   std::string& error);

// The text of the save file `name` ("X:SAVEnnnn.KV0"), up to its first 0x1A.
bool ReadSaveFile(const std::string& name, std::string& text, std::string& error);

}  // namespace kv::exporter

#endif  // KV_EXPORT_DOCUMENT_SOURCE_H_
