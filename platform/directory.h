// Directory operations: search, delete, rename.
#ifndef KV_PLATFORM_DIRECTORY_H_
#define KV_PLATFORM_DIRECTORY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kv {

// Searches the folder of `drive` (0 = program directory) for the index-th
// (from 0) file whose name matches the 8-character name field and the
// 3-character extension field, both blank-padded, "?" matching any character
// (a blank in the field matches only the end of the name part). Files are
// seen under their names of platform/folder_names.h (8.3 names in capitals,
// short aliases of long names; no links) and taken in that order. Returns
// the name "NAME.EXT" (or "NAME").
std::optional<std::string> SearchDirectory(char drive, std::string_view name8,
                                           std::string_view ext3, size_t index);

// Size in bytes of the existing file `name`; nullopt when there is none.
// (No step of the fault seam: a look at the directory, like a search.)
std::optional<uint64_t> FileSizeOf(std::string_view name);

Result DeleteFile(std::string_view name);                       // 255 when missing or failing
Result RenameFile(std::string_view from, std::string_view to);  // 255 on failure; replaces `to`

}  // namespace kv

#endif  // KV_PLATFORM_DIRECTORY_H_
