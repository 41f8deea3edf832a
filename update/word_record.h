// The word record: one word of one document (or of one synonym group), the
// record of KEYWORDS.KV0 and of the sort work files QJSORT1.KV0..QJSORT4.KV0.
//
//   OFFSET SIZE DESCRIPTION
//   0      1    word length, 0 to 20
//   1      20   the word's mapped characters, padded with blanks (0x20)
//   21     2    document number, 16-bit little-endian, signed; a negative
//               value is minus the SYNTAB.KV0 record of a synonym group's
//               main word
//   23     1    kind: 'A' added, 'D' removed, 'M' main word of a synonym
//               group, 'S' member of a synonym group
//
// Every word file is closed by the end record: length 0, twenty bytes 0xFF,
// document number 0, kind 0xFF.
#ifndef KV_UPDATE_WORD_RECORD_H_
#define KV_UPDATE_WORD_RECORD_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "common/bytes.h"
#include "db/tokenizer.h"

namespace kv {

inline constexpr uint32_t kWordRecordSize = 24;
inline constexpr size_t kWordLengthAt = 0;
inline constexpr size_t kWordCharsAt = 1;
inline constexpr size_t kWordDocumentAt = 21;
inline constexpr size_t kWordKindAt = 23;
static_assert(kWordCharsAt + kMaxWordChars == kWordDocumentAt);
static_assert(kWordKindAt + 1 == kWordRecordSize);

inline constexpr uint8_t kKindAdded = 'A';
inline constexpr uint8_t kKindRemoved = 'D';
inline constexpr uint8_t kKindMainWord = 'M';
inline constexpr uint8_t kKindMember = 'S';

inline constexpr const char* kKeywordsFile = "KEYWORDS.KV0";

// Orders two runs of 20 word characters as unsigned bytes, as memcmp()
// does, inline and in three big-endian steps: the merge and the sort
// compare keys millions of times in a chain of runs.
inline int CompareWordChars(const uint8_t* a, const uint8_t* b) {
  static_assert(kMaxWordChars == 20);
  const auto be64 = [](const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
  };
  const auto be32 = [](const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
  };
  uint64_t x = be64(a), y = be64(b);
  if (x == y) {
    x = be64(a + 8);
    y = be64(b + 8);
    if (x == y) {
      x = be32(a + 16);
      y = be32(b + 16);
    }
  }
  return x == y ? 0 : (x < y ? -1 : 1);
}

struct WordRecord {
  std::array<uint8_t, kWordRecordSize> bytes{};

  uint8_t length() const { return bytes[kWordLengthAt]; }
  // The 20 blank-padded characters.
  std::span<const uint8_t, kMaxWordChars> chars() const {
    return std::span<const uint8_t, kMaxWordChars>(bytes.data() + kWordCharsAt, kMaxWordChars);
  }
  int16_t document() const { return static_cast<int16_t>(DecodeLE16(bytes, kWordDocumentAt)); }
  uint8_t kind() const { return bytes[kWordKindAt]; }

  bool operator==(const WordRecord&) const = default;

  // A record for `word` (cut to 20 characters, blank-padded).
  static WordRecord Make(std::span<const uint8_t> word, int16_t document, uint8_t kind) {
    WordRecord r;
    const size_t n = word.size() < kMaxWordChars ? word.size() : kMaxWordChars;
    r.bytes[kWordLengthAt] = static_cast<uint8_t>(n);
    std::fill_n(r.bytes.begin() + kWordCharsAt, kMaxWordChars, uint8_t{0x20});
    std::copy_n(word.begin(), n, r.bytes.begin() + kWordCharsAt);
    EncodeLE16(r.bytes, kWordDocumentAt, static_cast<uint16_t>(document));
    r.bytes[kWordKindAt] = kind;
    return r;
  }
  static WordRecord Make(std::string_view word, int16_t document, uint8_t kind) {
    return Make(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(word.data()), word.size()),
        document, kind);
  }

  // Length 0, twenty bytes 0xFF, document number 0, kind 0xFF.
  static WordRecord End() {
    WordRecord r;
    for (size_t i = 0; i < kMaxWordChars; ++i) r.bytes[kWordCharsAt + i] = 0xFF;
    r.bytes[kWordKindAt] = 0xFF;
    return r;
  }
  bool IsEnd() const {
    // The kind byte tells most records apart at once.
    if (bytes[kWordKindAt] != 0xFF || bytes[kWordLengthAt] != 0 || document() != 0) return false;
    for (size_t i = 0; i < kMaxWordChars; ++i) {
      if (bytes[kWordCharsAt + i] != 0xFF) return false;
    }
    return true;
  }
};

}  // namespace kv

#endif  // KV_UPDATE_WORD_RECORD_H_
