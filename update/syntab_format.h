// SYNTAB.KV0, the synonym table: the groups of the synonym file, carried
// from phase 1 to phase 3 of an update run (deleted at the end of phase 3).
//
// 32-byte records numbered from 1 (record 0 is not used). Groups follow one
// another in the order of the file: the main word's record, then the records
// of its members in the order of the definition. Numbers are little-endian.
//
//   OFFSET SIZE DESCRIPTION
//   0      1    word length, 2 to 20
//   1      20   the word's mapped characters, padded with blanks
//   21     2    record number of the group's main word (the main word's own
//               record holds its own number)
//   23     1    'M' main word, 'S' member
//   24     2    main word: number of members; member: its place, 1 to n
//   26     6    not used (written as zeros)
#ifndef KV_UPDATE_SYNTAB_FORMAT_H_
#define KV_UPDATE_SYNTAB_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/bytes.h"

namespace kv {

inline constexpr const char* kSyntabFile = "SYNTAB.KV0";
inline constexpr uint32_t kSyntabRecordSize = 32;
inline constexpr size_t kSynLengthAt = 0;
inline constexpr size_t kSynCharsAt = 1;
inline constexpr size_t kSynChars = 20;
inline constexpr size_t kSynMainAt = 21;
inline constexpr size_t kSynKindAt = 23;
inline constexpr size_t kSynCountAt = 24;
inline constexpr size_t kSynUnusedAt = 26;
static_assert(kSynCharsAt + kSynChars == kSynMainAt);
static_assert(kSynUnusedAt + 6 == kSyntabRecordSize);

inline constexpr uint8_t kSynMain = 'M';
inline constexpr uint8_t kSynMember = 'S';
inline constexpr uint8_t kSynMinLength = 2;

struct SyntabRecord {
  std::array<uint8_t, kSyntabRecordSize> bytes{};

  // Word length as stored; readers use word() which keeps it within 20.
  uint8_t length() const { return bytes[kSynLengthAt]; }
  std::span<const uint8_t> word() const {
    const size_t n = length() < kSynChars ? length() : kSynChars;
    return std::span<const uint8_t>(bytes).subspan(kSynCharsAt, n);
  }
  uint16_t main_record() const { return DecodeLE16(bytes, kSynMainAt); }
  uint8_t kind() const { return bytes[kSynKindAt]; }
  // Members of a main word, or the place of a member.
  uint16_t count() const { return DecodeLE16(bytes, kSynCountAt); }

  void set_word(std::span<const uint8_t> word) {
    const size_t n = word.size() < kSynChars ? word.size() : kSynChars;
    bytes[kSynLengthAt] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < kSynChars; ++i) bytes[kSynCharsAt + i] = i < n ? word[i] : 0x20;
  }
  void set_main_record(uint16_t r) { EncodeLE16(bytes, kSynMainAt, r); }
  void set_kind(uint8_t k) { bytes[kSynKindAt] = k; }
  void set_count(uint16_t c) { EncodeLE16(bytes, kSynCountAt, c); }
};

}  // namespace kv

#endif  // KV_UPDATE_SYNTAB_FORMAT_H_
