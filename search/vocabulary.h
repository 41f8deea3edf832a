// The vocabulary of INV.KV0 in memory: every key of the index once, in index
// order, with its number of documents and its folded form (ß written SS),
// and the order of the folded forms for lookups by folded prefix. Read once
// per run of the search program, at the first search that needs it; the
// index does not change while the program runs.
#ifndef KV_SEARCH_VOCABULARY_H_
#define KV_SEARCH_VOCABULARY_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/index_reader.h"

namespace kv {

// ß (code page 437 byte 0xE1) as SS: the spelling the word families compare.
std::string FoldSharpS(std::string_view key);

class Vocabulary {
 public:
  // Reads every leaf entry of the index. False after a reported error.
  bool Load(const db::IndexFile& index);

  size_t size() const { return counts_.size(); }
  // Word `i` (0 = first in index order).
  std::string_view Key(size_t i) const { return Slice(keys_, key_at_, i); }
  std::string_view Folded(size_t i) const { return Slice(folded_, folded_at_, i); }
  // Its documents (the count of its document entry's last portion); 0 for a
  // word that has a synonym entry only.
  uint16_t Count(size_t i) const { return counts_[i]; }

  // The words whose folded form begins with `prefix`, in folded order.
  std::span<const uint32_t> FoldedRange(std::string_view prefix) const;
  // True when some word's folded form is `folded`.
  bool ContainsFolded(std::string_view folded) const;
  // The documents of the words whose folded form is `folded`, added up.
  unsigned FoldedCount(std::string_view folded) const;
  // The words whose folded form is `folded`.
  std::span<const uint32_t> FoldedEqual(std::string_view folded) const;

  // Adds a word at the end of the index order (Load and tests); Finish sorts
  // the folded order after the last one.
  void Add(std::string_view key, uint16_t count);
  void Finish();

 private:
  static std::string_view Slice(const std::string& text, const std::vector<uint32_t>& at,
                                size_t i) {
    return std::string_view(text).substr(at[i], at[i + 1] - at[i]);
  }

  std::string keys_, folded_;
  std::vector<uint32_t> key_at_{0}, folded_at_{0};  // offsets; entry i + 1 ends word i
  std::vector<uint16_t> counts_;
  std::vector<uint32_t> by_folded_;  // word numbers in folded order
};

}  // namespace kv

#endif  // KV_SEARCH_VOCABULARY_H_
