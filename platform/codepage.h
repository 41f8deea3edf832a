// Code page 437 <-> UTF-8 (iconv).
#ifndef KV_PLATFORM_CODEPAGE_H_
#define KV_PLATFORM_CODEPAGE_H_

#include <string>
#include <string_view>

namespace kv {

// Bytes below 0x80 pass unchanged; 0x80..0xFF become their UTF-8 form.
std::string Cp437ToUtf8(std::string_view cp437);
// UTF-8 to code page 437; characters without a code page 437 form (and bytes
// that are not valid UTF-8) become "?". Bytes below 0x80 pass unchanged.
std::string Utf8ToCp437(std::string_view utf8);

// True when the process locale (after setlocale(LC_ALL, "")) uses UTF-8.
bool LocaleIsUtf8();

}  // namespace kv

#endif  // KV_PLATFORM_CODEPAGE_H_
