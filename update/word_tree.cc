/*
 * Nets the words of two texts against each other: Insert searches the tree and cancels opposite
 * kinds, then Flush writes what is left. Reset must run between documents, since Flush keeps the
 * entries.
 */
#include "update/word_tree.h"

#include <cstring>

namespace kv {

namespace {

constexpr uint8_t kKindNone = 0x20;

int Compare(const std::array<uint8_t, kTreeWordChars>& a,
            const std::array<uint8_t, kTreeWordChars>& b) {
  return std::memcmp(a.data(), b.data(), kTreeWordChars);
}

}  // namespace

void WordTree::Reset() {
  Entry root;
  root.word.fill(0x20);
  root.word[0] = 'N';
  root.length = 1;
  root.kind = kKindNone;
  // Older entries need no clearing: the new root has zero links, so they are unreachable until
  // Insert overwrites them whole.
  entries_[1] = root;
  count_ = 1;
}

bool WordTree::Insert(std::span<const uint8_t> word, uint8_t kind) {
  Entry added;
  added.word.fill(0x20);
  const size_t n = word.size() < kTreeWordChars ? word.size() : kTreeWordChars;
  for (size_t i = 0; i < n; ++i) added.word[i] = word[i];
  added.length = static_cast<uint8_t>(n);
  added.kind = kind;

  size_t at = 1;
  for (;;) {
    Entry& entry = entries_[at];
    const int order = Compare(added.word, entry.word);
    if (order == 0) {
      // Blank is final: 'A', 'D', 'A' for one word ends blank, not 'A'.
      if ((kind == kKindAdded && entry.kind == kKindRemoved) ||
          (kind == kKindRemoved && entry.kind == kKindAdded)) {
        entry.kind = kKindNone;
      }
      return true;
    }
    uint16_t& link = order < 0 ? entry.smaller : entry.greater;
    // Link 0 means no child, as entry 0 is unused. Known words still match in a full table.
    if (link == 0) {
      if (count_ >= kMaxTreeEntries) return false;
      entries_[++count_] = added;
      link = static_cast<uint16_t>(count_);
      return true;
    }
    at = link;
  }
}

void WordTree::Flush(int16_t document, WordFile& words) const {
  for (size_t i = 1; i <= count_; ++i) {
    const Entry& entry = entries_[i];
    if (entry.kind == kKindNone) continue;
    words.Append(WordRecord::Make(std::span<const uint8_t>(entry.word).first(entry.length),
                                  document, entry.kind));
  }
}

}  // namespace kv
