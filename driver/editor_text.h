// The work file around a word processor call under a UTF-8 locale.
//
// The system keeps text files in code page 437 with CR LF line ends and ends
// them with 0x1A; an editor on a UTF-8 host wants UTF-8 with LF line ends
// and no such fill. Before the call the file (when it exists) is cut at its
// first 0x1A, its CR LF pairs become LF and it is converted to UTF-8; after
// the call it is converted back (characters without a code page 437 form
// become "?"), every LF without a CR before it gets one, and its last
// 128-byte record is filled up with 0x1A.
// Under any other locale the driver leaves the file alone.
#ifndef KV_DRIVER_EDITOR_TEXT_H_
#define KV_DRIVER_EDITOR_TEXT_H_

#include <string>
#include <string_view>

namespace kv::driver {

// Code page 437 text as the editor gets it, and back.
std::string TextForEditor(std::string_view cp437);
std::string TextFromEditor(std::string_view utf8);

// Rewrites the file with the system name `name`; false when it exists but
// cannot be read or written (nothing is done when it does not exist).
bool ConvertForEditor(std::string_view name);
bool ConvertFromEditor(std::string_view name);

}  // namespace kv::driver

#endif  // KV_DRIVER_EDITOR_TEXT_H_
