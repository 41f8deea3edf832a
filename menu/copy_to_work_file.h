// KOPIE's first half: an indexed document's text out of DOC.KV0 into the
// work file, for the word processor.
#ifndef KV_MENU_COPY_TO_WORK_FILE_H_
#define KV_MENU_COPY_TO_WORK_FILE_H_

#include <optional>
#include <string_view>

#include "menu/entry_files.h"

namespace kv::menu {

// The source number of KOPIE: digits only, a further digit taken only while
// the value is below 3276 (so at most 32759). nullopt otherwise.
std::optional<uint16_t> ParseDocumentNumber(std::string_view argument);

enum class Copied { kDone, kNotFound, kError };

// Needs DOC.KV0 open with its header. Document n must be 5..highest indexed
// number and its record must be a first block (sequence 1). Creates the work
// file and copies the chain's text into 128-byte records up to and with the
// first 0x1A. A chain that leaves the file's used records or loops is
// reported as damage. `text_bytes` is the length of the text copied (without
// the 0x1A).
Copied CopyDocumentToWorkFile(EntryFiles& files, uint16_t n, uint64_t& text_bytes);

}  // namespace kv::menu

#endif  // KV_MENU_COPY_TO_WORK_FILE_H_
