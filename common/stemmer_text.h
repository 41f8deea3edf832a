// Index words and the words of the German stemmer.
//
// An index word is written in code page 437 capitals (the character table's
// mapped letters: A..Z, Ä Ö Ü É Å Æ Ç Ñ, and the letters without a capital
// form such as ß or à as they are). The stemmer (libstemmer's German
// algorithm) takes and gives lower-case UTF-8. This is the one place where
// words pass between the two.
#ifndef KV_COMMON_STEMMER_TEXT_H_
#define KV_COMMON_STEMMER_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// The index word `key` in lower-case UTF-8, as the stemmer takes it.
std::string KeyToStemmerWord(std::string_view key);

// A word of the stemmer (lower-case UTF-8) in code page 437 capitals; a
// character without a code page 437 form becomes "?".
std::string StemmerWordToKey(std::string_view utf8);

// The number of characters of valid UTF-8 text (continuation bytes are not
// counted), which is its length as an index word.
size_t StemmerWordLength(std::string_view utf8);

}  // namespace kv

#endif  // KV_COMMON_STEMMER_TEXT_H_
