// The work file around a word processor call under a UTF-8 locale.
//
// The system keeps text files in code page 437 with CR LF line ends and ends
// them with 0x1A; an editor on a UTF-8 host wants UTF-8 with LF line ends
// and no such fill. Before the call the file (when it exists) is cut at its
// first 0x1A, its CR LF pairs become LF and it is converted to UTF-8; after
// the call it is converted back (characters without a code page 437 form
// become their usual transliteration, "?" where there is none), every LF
// without a CR before it gets one, and its last 128-byte record is filled up
// with 0x1A.
// Under any other locale the file goes to the editor as it is and comes back
// as it is, unless the editor wrote it as UTF-8 (it is valid UTF-8 and holds a
// character beyond ASCII, which code page 437 text with umlauts never is):
// then it is taken back as under a UTF-8 locale.
// How many characters were replaced is said in one line; at a terminal the
// line waits for RETURN, so that the next program's screen does not wipe it
// out unread. With piped input it does not wait (and reads nothing), so a
// scripted session reads the same lines whether or not characters were
// replaced.
#ifndef KV_DRIVER_EDITOR_TEXT_H_
#define KV_DRIVER_EDITOR_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::driver {

// Code page 437 text as the editor gets it, and back.
std::string TextForEditor(std::string_view cp437);
// `replaced`, when given, counts the characters without a code page 437 form.
std::string TextFromEditor(std::string_view utf8, size_t* replaced = nullptr);

// Rewrites the file with the system name `name`; false when it exists but
// cannot be read or written (nothing is done when it does not exist).
bool ConvertForEditor(std::string_view name);
// `utf8_locale`: the process locale is a UTF-8 one. `replaced` is set to the
// number of characters replaced (0 when the file was left alone).
bool TakeBackFromEditor(std::string_view name, bool utf8_locale, size_t& replaced);

// The line about `replaced` characters (nothing for 0), and at a terminal the
// wait for RETURN, which Ctrl-C ends as RETURN does.
void ReportReplaced(size_t replaced);

}  // namespace kv::driver

#endif  // KV_DRIVER_EDITOR_TEXT_H_
