// The names under which the system sees the files of a host folder.
//
// A file is a regular file that is not a symbolic link. One whose host name
// fits 8.3 is seen under that name in capitals (of several spellings of one
// name, one entry). One whose name does not fit (urlaubsnotizen.txt, "my
// notes.txt", a name with a colon or with a byte above 0x7F, as the UTF-8
// of "über.txt") is seen under a short alias of the usual
// form URLAUB~1.TXT: the first six characters of the name before its last
// point that are ASCII letters or digits (the others left out), in
// capitals, "~" and a number, then the point and the first three such
// characters after it. A name with nothing left before the point takes
// "DATEI".
// The number is the lowest from 1 up that no other name of the folder has:
// the long names are numbered in their byte order, so the same folder
// contents always give the same aliases, and an alias never equals a real
// 8.3 name of the folder. From 10 on the six characters shrink to keep the
// alias within eight (URLAU~10). Names the host keeps out of sight are not
// seen: hidden files (.name, as an editor's swap file), backups (name~) and
// autosaves (#name#), so that LESE *.TXT does not read an old copy of the
// work file.
#ifndef KV_PLATFORM_FOLDER_NAMES_H_
#define KV_PLATFORM_FOLDER_NAMES_H_

#include <string>
#include <vector>

namespace kv {

struct FolderName {
  std::string name;  // "BASE.EXT" or "BASE", capitals
  std::string host;  // the host entry's name in the folder
};

// The files of `folder`, ordered by name (valid until the next call).
const std::vector<FolderName>& FolderNames(const std::string& folder);

}  // namespace kv

#endif  // KV_PLATFORM_FOLDER_NAMES_H_
