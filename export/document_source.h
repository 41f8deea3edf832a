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
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/data_disk.h"
#include "platform/record_file.h"

namespace kv::exporter {

struct StoredDocument {
  uint16_t number = 0;
  std::string text;  // code page 437, up to the first 0x1A
};

// A document whose text could not be read, and why.
struct SkippedDocument {
  uint16_t number = 0;
  std::string reason;  // UTF-8, "A:DOC.KV0 nicht lesbar oder beschädigt"
};

// The current texts of the documents of one data disk, one document at a
// time (the database files opened for reading only).
class DocumentReader {
 public:
  // Opens ACCESS.KV0 and DOC.KV0 of `drive` (and TERM.KV0 when a pending
  // text lies there) and reads the pending list. False with `error` set
  // when the database's own files cannot be read.
  bool Open(char drive, std::string& error);
  // The current text of document `number`. False with `reason` empty when
  // there is no such document; false with `reason` set (UTF-8) when its
  // chain breaks the block layout or cannot be read, or when it is waiting
  // and its text is not in TERM.KV0.
  bool Read(uint16_t number, std::string& text, std::string& reason);
  // As Read, but the text may end after the first line end that follows
  // its first `skip` bytes (enough for the title line): the rest of a
  // longer chain is not read.
  bool ReadTitle(uint16_t number, size_t skip, std::string& text, std::string& reason);
  // The last DOC.KV0 record in use: no document has a higher number.
  uint16_t last() const { return last_; }

 private:
  bool ReadText(uint16_t number, std::optional<size_t> title_after, std::string& text,
                std::string& reason);

  // ACCESS.KV0, DOC.KV0 and (when a pending text lies there) TERM.KV0,
  // opened for reading only.
  std::unique_ptr<db::DataDisk> disk_;
  uint16_t last_ = 0;
  std::map<uint16_t, uint16_t> in_term_;  // document -> first TERM.KV0 record
  std::set<uint16_t> deleted_;
};

// The documents numbered `from` to `to` that exist on `drive`, in number
// order. A document whose chain breaks the block layout or cannot be read,
// and a waiting one whose text is not in TERM.KV0, is left out and listed in
// `skipped`, so that the readable texts of a damaged disk can be rescued.
// False with `error` set when the database's own files (the ACCESS header,
// the pending list) cannot be read.
bool ReadDocuments(char drive, uint16_t from, uint16_t to, std::vector<StoredDocument>& out,
                   std::vector<SkippedDocument>& skipped, std::string& error);

// The text of the save file `name` ("X:SAVEnnnn.KV0"), up to its first 0x1A.
bool ReadSaveFile(const std::string& name, std::string& text, std::string& error);

}  // namespace kv::exporter

#endif  // KV_EXPORT_DOCUMENT_SOURCE_H_
