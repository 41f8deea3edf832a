// Code page 437 <-> UTF-8 (iconv).
#ifndef KV_PLATFORM_CODEPAGE_H_
#define KV_PLATFORM_CODEPAGE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// Bytes below 0x80 pass unchanged; 0x80..0xFF become their UTF-8 form.
std::string Cp437ToUtf8(std::string_view cp437);

// UTF-8 to code page 437. Bytes below 0x80 pass unchanged. A character
// without a code page 437 form becomes its usual transliteration (the euro
// sign EUR, the German quotation marks ", the dashes -, the ellipsis ...),
// "?" when it has none; a byte that is not part of valid UTF-8 becomes "?".
// The transliteration is the C library's (iconv //TRANSLIT in the C.UTF-8
// locale, whatever the process locale is), except for a few characters whose
// usual form differs from it (see kOwnForms in codepage.cc). When `replaced`
// is given, it is set to the number of characters and bytes so replaced.
std::string Utf8ToCp437(std::string_view utf8, size_t* replaced = nullptr);

// Windows-1252 to code page 437, by way of UTF-8 (iconv): the characters
// that code page 437 has become its bytes, the others as Utf8ToCp437 does;
// a byte that Windows-1252 leaves undefined becomes "?". `replaced` as there.
std::string Windows1252ToCp437(std::string_view bytes, size_t* replaced = nullptr);

// True when every byte of `bytes` is defined in Windows-1252 (all but 0x81,
// 0x8D, 0x8F, 0x90 and 0x9D).
bool FitsWindows1252(std::string_view bytes);

// True when `bytes` is valid UTF-8 and holds at least one character beyond
// ASCII. Code page 437 text with umlauts never is: its letters 0x80..0xA5
// stand alone where UTF-8 allows such bytes only after a lead byte.
bool IsUtf8Text(std::string_view bytes);

// True when the user's locale (LC_ALL, LC_CTYPE, LANG) uses UTF-8. The first
// call sets up the character type of that locale for the process.
bool LocaleIsUtf8();

}  // namespace kv

#endif  // KV_PLATFORM_CODEPAGE_H_
