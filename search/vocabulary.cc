#include "search/vocabulary.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace kv {

namespace {
constexpr char kSharpS = '\341';
}  // namespace

std::string FoldSharpS(std::string_view key) {
  std::string out;
  out.reserve(key.size() + 2);
  for (char c : key) {
    if (c == kSharpS) {
      out += "SS";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void Vocabulary::Add(std::string_view key, uint16_t count) {
  keys_.append(key);
  key_at_.push_back(static_cast<uint32_t>(keys_.size()));
  if (key.find(kSharpS) == std::string_view::npos) {
    folded_.append(key);
  } else {
    folded_ += FoldSharpS(key);
  }
  folded_at_.push_back(static_cast<uint32_t>(folded_.size()));
  counts_.push_back(count);
}

void Vocabulary::Finish() {
  // The words without ß are in folded order already when they were added
  // in index order; the few with ß are sorted and merged in. Stable, so
  // that a folded form shared by several words keeps index order.
  auto before = [&](uint32_t a, uint32_t b) { return Folded(a) < Folded(b); };
  std::vector<uint32_t> plain, sharp;
  plain.reserve(size());
  for (uint32_t i = 0; i < size(); ++i) {
    (Key(i).size() == Folded(i).size() ? plain : sharp).push_back(i);
  }
  if (!std::is_sorted(plain.begin(), plain.end(), before)) {
    std::stable_sort(plain.begin(), plain.end(), before);
  }
  std::stable_sort(sharp.begin(), sharp.end(), before);
  by_folded_.clear();
  by_folded_.reserve(size());
  std::merge(plain.begin(), plain.end(), sharp.begin(), sharp.end(), std::back_inserter(by_folded_),
             before);
}

bool Vocabulary::Load(const db::IndexFile& index) {
  db::IndexPosition pos;
  if (!db::IndexDescend(index, {}, pos)) return false;
  std::string last;
  bool have_last = false;
  while (!pos.at_end) {
    const LeafEntry e = pos.Entry();
    // A copy: the block under the entry changes with its continuations.
    const std::string key(reinterpret_cast<const char*>(e.key.data()), e.key.size());
    uint16_t count = 0;
    if (e.type == kEntryDocuments) {
      if (!db::IndexLastPortion(index, pos)) return false;
      count = pos.Entry().count;
    }
    // A word with a document and a synonym entry has two entries in a row.
    if (have_last && key == last) {
      if (count != 0) counts_.back() = count;
    } else {
      Add(key, count);
      last.assign(key);
      have_last = true;
    }
    if (!db::IndexAdvance(index, pos)) return false;
  }
  Finish();
  return true;
}

std::span<const uint32_t> Vocabulary::FoldedRange(std::string_view prefix) const {
  const auto begin =
      std::lower_bound(by_folded_.begin(), by_folded_.end(), prefix,
                       [&](uint32_t w, std::string_view p) { return Folded(w) < p; });
  auto end = begin;
  while (end != by_folded_.end() && Folded(*end).starts_with(prefix)) ++end;
  return {by_folded_.data() + (begin - by_folded_.begin()), static_cast<size_t>(end - begin)};
}

std::span<const uint32_t> Vocabulary::FoldedEqual(std::string_view folded) const {
  const auto range = std::equal_range(
      by_folded_.begin(), by_folded_.end(), folded, [&](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, uint32_t>) {
          return Folded(a) < b;
        } else {
          return a < Folded(b);
        }
      });
  return {by_folded_.data() + (range.first - by_folded_.begin()),
          static_cast<size_t>(range.second - range.first)};
}

unsigned Vocabulary::FoldedCount(std::string_view folded) const {
  unsigned n = 0;
  for (uint32_t w : FoldedEqual(folded)) n += Count(w);
  return n;
}

bool Vocabulary::ContainsFolded(std::string_view folded) const {
  return !FoldedEqual(folded).empty();
}

}  // namespace kv
