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

// The file of `drive` that a person names by its host name (a long name
// such as "urlaubsnotizen im sommer.txt"): the file whose host name is
// `typed` byte for byte, else the one file whose host name equals it when
// letters are compared without regard to case (ASCII letters and the UTF-8
// umlauts) and every run of blanks counts as one blank. Its system name
// ("URLAUB~1.TXT" or "NOTES.TXT"); nullopt when none fits or several do.
std::optional<std::string> FindByHostName(char drive, std::string_view typed);

// The host name of the file that `drive` shows as `system_name` ("NAME.EXT"
// as SearchDirectory gives it); nullopt when there is none.
std::optional<std::string> HostNameOf(char drive, std::string_view system_name);

// Size in bytes of the existing file `name`; nullopt when there is none.
// (No step of the fault seam: a look at the directory, like a search.)
std::optional<uint64_t> FileSizeOf(std::string_view name);

Result DeleteFile(std::string_view name);                       // 255 when missing or failing
Result RenameFile(std::string_view from, std::string_view to);  // 255 on failure; replaces `to`

}  // namespace kv

#endif  // KV_PLATFORM_DIRECTORY_H_
