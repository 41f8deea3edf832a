// The German stemmer (libstemmer's Snowball algorithm for German) on index
// words.
#ifndef KV_SEARCH_GERMAN_STEMMER_H_
#define KV_SEARCH_GERMAN_STEMMER_H_

#include <cstddef>
#include <string_view>

struct sb_stemmer;

namespace kv {

class GermanStemmer {
 public:
  GermanStemmer();
  ~GermanStemmer();
  GermanStemmer(const GermanStemmer&) = delete;
  GermanStemmer& operator=(const GermanStemmer&) = delete;

  // The number of leading characters of `word` (code page 437 capitals, ß
  // already written SS) that form its stem. The algorithm only cuts endings
  // and at the end writes the umlauts as their base vowels, so its stem has
  // as many characters as the part of the word it kept; the umlauts of that
  // part are left to the caller. Without a stemmer the whole word.
  size_t StemLength(std::string_view word);

 private:
  sb_stemmer* stemmer_ = nullptr;
};

}  // namespace kv

#endif  // KV_SEARCH_GERMAN_STEMMER_H_
