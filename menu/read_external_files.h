// LESE: documents from external text files into the database.
#ifndef KV_MENU_READ_EXTERNAL_FILES_H_
#define KV_MENU_READ_EXTERNAL_FILES_H_

#include <string_view>

#include "menu/entry_files.h"

namespace kv::menu {

// Reads every file matching `pattern` in directory order, leaving out the
// system's own files (IsSystemFile). Each file is taken in the system's form
// (SystemText: UTF-8 to code page 437, LF to CR LF line ends). It holds one
// or more documents separated by the configured separator (an empty
// separator: the whole file is one document) and ends at the first 0x1A or at
// its end. Asks once whether the file name is to be every document's title.
// Each document is registered (pending "A", station row state 0) and written
// to TERM.KV0. Stops at a reported error or when the database is full.
void ReadExternalFiles(EntryFiles& files, std::string_view pattern);

}  // namespace kv::menu

#endif  // KV_MENU_READ_EXTERNAL_FILES_H_
