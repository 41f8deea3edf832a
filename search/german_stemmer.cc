/*
 * Measures how much of an index word its German stem covers, by passing the word to libstemmer and
 * counting the characters of what comes back.
 */
#include "search/german_stemmer.h"

#include <libstemmer.h>

#include <algorithm>
#include <string>

#include "common/stemmer_text.h"

namespace kv {

GermanStemmer::GermanStemmer() : stemmer_(sb_stemmer_new("german", "UTF_8")) {}

GermanStemmer::~GermanStemmer() {
  if (stemmer_ != nullptr) sb_stemmer_delete(stemmer_);
}

size_t GermanStemmer::StemLength(std::string_view word) {
  if (stemmer_ == nullptr || word.empty()) return word.size();
  const std::string text = KeyToStemmerWord(word);
  const sb_symbol* stem = sb_stemmer_stem(stemmer_, reinterpret_cast<const sb_symbol*>(text.data()),
                                          static_cast<int>(text.size()));
  if (stem == nullptr) return word.size();  // out of memory: the word as it is
  // The stem lies in the stemmer's own buffer, which the next call overwrites, so it is measured
  // at once. HAUSES gives haus, hence 4.
  const auto length = static_cast<size_t>(sb_stemmer_length(stemmer_));
  const std::string_view out(reinterpret_cast<const char*>(stem), length);
  return std::min(StemmerWordLength(out), word.size());
}

}  // namespace kv
