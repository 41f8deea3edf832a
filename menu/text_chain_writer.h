// Writes a new document's text as a chain of blocks in TERM.KV0, taking each
// further block after the last TERM record in use. The menu copies the last
// block of the text and every block at a record that leaves 63 modulo 64 to
// DUMMY1.KV0; with the last block it writes the pending-entry record and the
// ACCESS header.
#ifndef KV_MENU_TEXT_CHAIN_WRITER_H_
#define KV_MENU_TEXT_CHAIN_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "db/database.h"
#include "menu/entry_files.h"

namespace kv::menu {

class TextChainWriter {
 public:
  // Needs TERM.KV0, DUMMY1.KV0 and ACCESS.KV0 open and the registration done.
  TextChainWriter(EntryFiles& files, uint16_t first_record, uint16_t owner);

  // Appends one text byte; a full block is written first (as not last).
  // False after a reported error.
  bool Append(uint8_t c);
  bool Append(std::string_view bytes);
  // Writes the block being filled as the last block of the text.
  bool Finish();

 private:
  bool WriteBlock(bool last);

  EntryFiles& files_;
  db::Block block_{};
  size_t fill_ = 0;
  uint16_t record_ = 0;
};

}  // namespace kv::menu

#endif  // KV_MENU_TEXT_CHAIN_WRITER_H_
