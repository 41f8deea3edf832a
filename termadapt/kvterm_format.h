// KVTERM.DAT: the list of predefined terminals of the terminal adaptation
// program. A file of 128-byte records in the program directory; record n
// (from 0) is terminal number n + 1 of the list.
//
//   Offset Size Field
//   0x00    32  terminal name, characters padded with blanks
//   0x20    16  clear-screen sequence  (to configuration offset 0x420)
//   0x30    16  erase-line sequence    (to 0x410)
//   0x40    16  cursor sequence        (to 0x400; placeholders ROW 0xFE, COL 0xFD,
//                                       ASCROW 0xFC, ASCCOL 0xFB)
//   0x50     1  cursor offset          (to 0x450)
//   0x51    16  init sequence          (to 0x440)
//   0x61    16  exit sequence          (to 0x430)
//   0x71     1  end mark: non-zero = this record ends the list and is not
//               itself a terminal (the generator writes 1)
//   0x72    14  unused (written as zeros)
//
// Each sequence slot holds up to 15 bytes followed by 0xFF, and 0xFF after
// it. The reader takes at most 128 terminals; a file without an end-mark
// record ends the list at its last record.
#ifndef KV_TERMADAPT_KVTERM_FORMAT_H_
#define KV_TERMADAPT_KVTERM_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/config.h"

namespace kv::term {

inline constexpr const char* kTerminalFileName = "KVTERM.DAT";
inline constexpr size_t kRecordSize = 128;
inline constexpr size_t kMaxTerminals = 128;

inline constexpr size_t kNameAt = 0x00;
inline constexpr size_t kNameSize = 32;
inline constexpr size_t kClearScreenAt = 0x20;
inline constexpr size_t kEraseLineAt = 0x30;
inline constexpr size_t kCursorAt = 0x40;
inline constexpr size_t kCursorOffsetAt = 0x50;
inline constexpr size_t kInitAt = 0x51;
inline constexpr size_t kExitAt = 0x61;
inline constexpr size_t kEndMarkAt = 0x71;
inline constexpr size_t kUnusedAt = 0x72;
inline constexpr size_t kUnusedSize = 14;

inline constexpr size_t kSlotSize = kSequenceSlot;          // 16
inline constexpr size_t kMaxSequenceBytes = kSlotSize - 1;  // 15, then the end mark

static_assert(kNameAt + kNameSize == kClearScreenAt);
static_assert(kClearScreenAt + kSlotSize == kEraseLineAt);
static_assert(kEraseLineAt + kSlotSize == kCursorAt);
static_assert(kCursorAt + kSlotSize == kCursorOffsetAt);
static_assert(kCursorOffsetAt + 1 == kInitAt);
static_assert(kInitAt + kSlotSize == kExitAt);
static_assert(kExitAt + kSlotSize == kEndMarkAt);
static_assert(kEndMarkAt + 1 == kUnusedAt);
static_assert(kUnusedAt + kUnusedSize == kRecordSize);

using Record = std::array<uint8_t, kRecordSize>;

// Where each sequence of a record goes in the configuration image.
struct SlotPlace {
  size_t record_at;
  Sequence sequence;
};
inline constexpr std::array<SlotPlace, 5> kSlotPlaces = {{
    {kClearScreenAt, Sequence::kClearScreen},
    {kEraseLineAt, Sequence::kEraseLine},
    {kCursorAt, Sequence::kCursor},
    {kInitAt, Sequence::kInit},
    {kExitAt, Sequence::kExit},
}};

inline constexpr size_t ConfigSlotAt(Sequence s) {
  return kSequencesAt + kSequenceSlot * static_cast<size_t>(s);
}

inline std::span<const uint8_t> Slot(const Record& r, size_t at) {
  return std::span<const uint8_t>(r).subspan(at, kSlotSize);
}
inline std::string_view Name(const Record& r) {
  return std::string_view(reinterpret_cast<const char*>(r.data()) + kNameAt, kNameSize);
}
inline uint8_t CursorOffset(const Record& r) { return r[kCursorOffsetAt]; }
inline bool IsEndMark(const Record& r) { return r[kEndMarkAt] != 0; }

// Copies a sequence slot so that the copy keeps the slot invariant whatever
// the source holds: the bytes up to the first 0xFF (at most 15 of them), then
// 0xFF to the end of the slot.
inline void CopySlot(std::span<const uint8_t> from, std::span<uint8_t> to) {
  size_t i = 0;
  for (; i < kMaxSequenceBytes && i < from.size() && from[i] != kSequenceEnd; ++i) to[i] = from[i];
  for (; i < kSlotSize; ++i) to[i] = kSequenceEnd;
}

}  // namespace kv::term

#endif  // KV_TERMADAPT_KVTERM_FORMAT_H_
