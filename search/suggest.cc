/*
 * Fills one list of word numbers from three sources in turn. Each source passes through add_group,
 * which ranks, filters and caps its words, so the order of the calls decides which source wins the
 * places. EditDistance serves the last source, a scan over the whole vocabulary.
 */
#include "search/suggest.h"

#include <algorithm>
#include <array>
#include <string>

#include "db/index_format.h"

namespace kv {

unsigned EditDistance(std::string_view a, std::string_view b, unsigned limit) {
  if (a.size() > b.size()) std::swap(a, b);
  // Each byte of length difference costs one insertion: with limit 2, lengths 4 and 7 give 3 at
  // once.
  if (b.size() - a.size() > limit) return limit + 1;
  // One row of the distance table over b; keys have at most 20 characters,
  // longer words are cut to what the row holds.
  constexpr size_t kRow = kMaxKeyLength + 1;
  a = a.substr(0, kRow - 1);
  b = b.substr(0, kRow - 1);
  std::array<unsigned, kRow> row{};
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<unsigned>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value at j - 1, which row[j - 1] has already overwritten.
    unsigned diagonal = row[0];
    row[0] = static_cast<unsigned>(i);
    unsigned row_min = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      const unsigned above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0u : 1u)});
      diagonal = above;
      row_min = std::min(row_min, row[j]);
    }
    // The smallest value of a row never falls in later rows, so the result can no longer come
    // within the limit.
    if (row_min > limit) return limit + 1;
  }
  return std::min(row[b.size()], limit + 1);
}

std::vector<uint32_t> Suggestions(const Vocabulary& vocabulary, WordFamilies& families,
                                  std::string_view word) {
  std::vector<uint32_t> chosen;
  auto add_group = [&](std::vector<uint32_t> group) {
    std::stable_sort(group.begin(), group.end(), [&](uint32_t a, uint32_t b) {
      return vocabulary.Count(a) > vocabulary.Count(b);
    });
    for (uint32_t w : group) {
      if (chosen.size() == kMaxSuggestions) return;
      if (vocabulary.Count(w) == 0 || vocabulary.Key(w) == word) continue;
      if (std::find(chosen.begin(), chosen.end(), w) == chosen.end()) chosen.push_back(w);
    }
  };
  if (word.empty()) return chosen;

  std::vector<uint32_t> spelled;
  for (const std::string& spelling : Spellings(FoldSharpS(word))) {
    for (uint32_t w : vocabulary.FoldedEqual(spelling)) spelled.push_back(w);
  }
  // Ascending word numbers let the stable sort in add_group keep that order among equal counts.
  std::sort(spelled.begin(), spelled.end());
  add_group(std::move(spelled));
  add_group(families.Expand({std::string(word), FamilyForm::kFamily}));

  std::vector<uint32_t> near;
  // chosen does not grow inside this loop, so its size test only skips the scan when the list is
  // already full.
  for (uint32_t w = 0; w < vocabulary.size() && chosen.size() < kMaxSuggestions; ++w) {
    if (EditDistance(vocabulary.Key(w), word, kMaxEditDistance) <= kMaxEditDistance) {
      near.push_back(w);
    }
  }
  add_group(std::move(near));
  return chosen;
}

}  // namespace kv
