// The word table of one document: the distinct words of 2 to 10 characters
// of its new and old text, with what happened to each.
//
// A binary search tree of at most 255 entries in a fixed array. Entry 1, the
// root, is the fixed word "N" (kind blank), so that the tree starts split in
// the middle of the alphabet. A word met in the new text gets kind 'A', in
// the old text 'D'; met in both it gets kind blank (no change).
#ifndef KV_UPDATE_WORD_TREE_H_
#define KV_UPDATE_WORD_TREE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "update/word_file.h"

namespace kv {

inline constexpr size_t kTreeWordChars = 10;
inline constexpr size_t kMaxTreeEntries = 255;

class WordTree {
 public:
  WordTree() { Reset(); }

  // Back to the root entry alone.
  void Reset();
  // Adds `word` (1 to 10 characters) with `kind` ('A' or 'D'). False when
  // the word is new and the table is full (the caller writes its record).
  bool Insert(std::span<const uint8_t> word, uint8_t kind);
  // One word record for every entry whose kind is not blank, in table order.
  void Flush(int16_t document, WordFile& words) const;

  size_t count() const { return count_; }

 private:
  struct Entry {
    std::array<uint8_t, kTreeWordChars> word{};
    uint8_t length = 0;
    uint8_t kind = 0x20;
    uint16_t greater = 0;
    uint16_t smaller = 0;
  };
  std::array<Entry, kMaxTreeEntries + 1> entries_{};  // entries 1..count_
  size_t count_ = 0;
};

}  // namespace kv

#endif  // KV_UPDATE_WORD_TREE_H_
