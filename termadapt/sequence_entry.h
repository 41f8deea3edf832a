// Entering terminal sequences byte by byte.
//
// A byte is answered as a decimal number below 251, as "X" and two
// hexadecimal digits (any value; the answer line arrives in upper case, so x1b
// is X1B), or, in the cursor sequence only, as ROW, COL, ASCROW or ASCCOL for
// the placeholders. An empty answer means the user is ready. Anything else is
// a bad value and a new answer is read without repeating the question.
#ifndef KV_TERMADAPT_SEQUENCE_ENTRY_H_
#define KV_TERMADAPT_SEQUENCE_ENTRY_H_

#include <cstdint>
#include <span>

namespace kv::adapt {

enum class Entered { kByte, kReady, kInputEnded };

struct ByteEntry {
  Entered what = Entered::kReady;
  uint8_t value = 0;
};

// Reads answers until one is valid.
ByteEntry EnterByte(bool cursor_sequence);

// Fills the 16-byte slot with 0xFF and asks for up to 15 bytes, each with
// "Enter a byte value (or just RETURN, if ready): ". The sequence ends at an
// empty answer, after the 15th byte, or at a byte 0xFF (the end mark itself,
// which can only end a sequence), so the slot always keeps its end mark and
// only 0xFF after it. Returns false when the input ended.
bool EnterSequence(std::span<uint8_t> slot, bool cursor_sequence);

}  // namespace kv::adapt

#endif  // KV_TERMADAPT_SEQUENCE_ENTRY_H_
