// The stop-word table: words that are never put into the index.
//
// The user keeps them in "<d>:STOPWORD.<ext>". Every maximal run of word
// characters (class 10) of that file is one stop word, kept in its mapped
// form, blank-padded to 10 characters. At most 127 are kept; longer words and
// words beyond the 127th are reported and dropped.
#ifndef KV_DB_STOP_WORDS_H_
#define KV_DB_STOP_WORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "common/config.h"

namespace kv {

inline constexpr size_t kStopWordChars = 10;
inline constexpr size_t kMaxStopWords = 127;

using StopWord = std::array<uint8_t, kStopWordChars>;

class StopWordTable {
 public:
  // Reads the stop-word file `name` (missing file: no stop words) and writes
  // the report lines. A failed open or close is reported by the file checks.
  void Read(std::string_view name);

  // A word of the file that is not kept: longer than 10 characters, beyond
  // the 127th, or both. `word` is its first 10 characters.
  using Dropped = std::function<void(const std::array<uint8_t, kStopWordChars>& word, bool too_long,
                                     bool too_many)>;
  // Reads the file as Read() does, with the tables of `config`, and writes
  // nothing: each dropped word goes to `dropped` (when given). False when
  // the file exists but cannot be opened (reported by CheckOpen).
  bool Load(std::string_view name, const Configuration& config = Config(),
            const Dropped& dropped = nullptr);

  // True when the table holds `word` (its first 10 characters, blank-padded).
  bool Contains(std::span<const uint8_t, kStopWordChars> word) const;

  size_t count() const { return count_; }
  const StopWord& entry(size_t i) const { return entries_[i]; }  // i from 1

 private:
  void Sort();

  // Entries 1..count_; slot 128 holds a word read beyond the 127th until it
  // is dropped.
  std::array<StopWord, kMaxStopWords + 2> entries_{};
  size_t count_ = 0;
};

// Unsigned byte comparison of two 10-byte words: <0, 0, >0.
int CompareStopWords(std::span<const uint8_t, kStopWordChars> a,
                     std::span<const uint8_t, kStopWordChars> b);

}  // namespace kv

#endif  // KV_DB_STOP_WORDS_H_
