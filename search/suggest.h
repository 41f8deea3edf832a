// "Did you mean": the index words a user may have meant by a word that is
// not in the index.
#ifndef KV_SEARCH_SUGGEST_H_
#define KV_SEARCH_SUGGEST_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "search/vocabulary.h"
#include "search/word_family.h"

namespace kv {

inline constexpr size_t kMaxSuggestions = 5;
inline constexpr unsigned kMaxEditDistance = 2;

// The edit distance (insertions, deletions, replacements of one byte) of
// `a` and `b` when it is at most `limit`, otherwise limit + 1.
unsigned EditDistance(std::string_view a, std::string_view b, unsigned limit);

// Up to five words with documents, as word numbers: first the word in
// another spelling (STRASSE: STRAßE; MUELLER: MÜLLER), then its family, then
// the words within an edit distance of 2; within each group the words with
// the most documents first (index order among equals).
std::vector<uint32_t> Suggestions(const Vocabulary& vocabulary, WordFamilies& families,
                                  std::string_view word);

}  // namespace kv

#endif  // KV_SEARCH_SUGGEST_H_
