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
#include <string>
#include <vector>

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
