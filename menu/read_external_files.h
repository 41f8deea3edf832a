// LESE: documents from external text files into the database.
#ifndef KV_MENU_READ_EXTERNAL_FILES_H_
#define KV_MENU_READ_EXTERNAL_FILES_H_

#include <optional>
#include <string>
#include <string_view>

#include "menu/entry_files.h"

namespace kv::menu {

// The pattern LESE searches for. `typed` is the rest of the command line as
// typed, after the command word (letters as typed, blanks inside kept). A
// name in double quotes, or the whole rest, that names a file by its host
// name (platform FindByHostName: "urlaubsnotizen im sommer.txt", also in
// other letter case when only one file fits; with a drive prefix "B:")
// gives that file's system name with its drive. Otherwise the argument word
// `argument` as the command reader gave it, a pattern as before.
std::string LesePattern(std::string_view argument, std::string_view typed);

// The title a document read from `name14` gets when the file name is its
// title: for a file seen under an alias, its host name in the system's code
// page, cut to the 70 characters of a title; otherwise the 12 characters of
// the 8.3 name (name, point, extension, blank-padded).
std::string FileNameTitle(const std::string& name14);

// Reads every file matching `pattern` in directory order, leaving out the
// system's own files (IsSystemFile). Each file is taken in the system's form
// (SystemText: UTF-8 or Windows-1252 to code page 437, LF to CR LF line
// ends); a file with nothing but blanks and line ends gives no document. It
// holds one
// or more documents separated by the configured separator (an empty
// separator: the whole file is one document) and ends at the first 0x1A or at
// its end. Asks once whether the file name is to be every document's title.
// Each document is registered (pending "A", station row state 0) and written
// to TERM.KV0. Stops at a reported error or when the database is full. At a
// terminal, what was read stays on lines 21 to 24 afterwards: the documents,
// their files and numbers, and the files taken as Windows-1252 or as code
// page 437 and the blank ones left out.
void ReadExternalFiles(EntryFiles& files, std::string_view pattern);

}  // namespace kv::menu

#endif  // KV_MENU_READ_EXTERNAL_FILES_H_
