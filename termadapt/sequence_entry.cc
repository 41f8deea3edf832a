/*
 * Turns typed answers into the bytes of a terminal sequence. EnterSequence asks for each byte
 * through EnterByte, which keeps reading until ParseByte accepts an answer, the answer is empty or
 * the input ends.
 */
#include "termadapt/sequence_entry.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/config.h"
#include "termadapt/adapt_console.h"
#include "termadapt/kvterm_format.h"

namespace kv::adapt {
namespace {

constexpr unsigned kDecimalLimit = 251;  // decimal answers stay below the placeholders
// Lies above the decimal limit, so a number cut off here is still refused.
constexpr unsigned kStopReading = 300;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte an answer stands for; nullopt for a bad value. `answer` is not empty.
std::optional<uint8_t> ParseByte(std::string_view answer, bool cursor_sequence) {
  // Tried before the decimal form. X1B gives 16 * 1 + 11 = 27; in the cursor sequence XFE has the
  // same effect as ROW.
  if (answer.size() == 3 && answer[0] == 'X') {
    int high = HexValue(answer[1]);
    int low = HexValue(answer[2]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<uint8_t>(16 * high + low);
  }
  if (cursor_sequence) {
    if (answer == "ROW") return kPlaceRow;
    if (answer == "COL") return kPlaceCol;
    if (answer == "ASCROW") return kPlaceAscRow;
    if (answer == "ASCCOL") return kPlaceAscCol;
  }
  unsigned value = 0;
  for (char c : answer) {
    // Stops before the value can overflow: 99999 is left at 999 and then refused by the limit.
    if (value >= kStopReading) break;
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value >= kDecimalLimit) return std::nullopt;
  return static_cast<uint8_t>(value);
}

}  // namespace

ByteEntry EnterByte(bool cursor_sequence) {
  for (;;) {
    std::optional<std::string> answer = ReadAnswer();
    if (!answer) return {Entered::kInputEnded, 0};
    if (answer->empty()) return {Entered::kReady, 0};
    std::optional<uint8_t> value = ParseByte(*answer, cursor_sequence);
    if (value) return {Entered::kByte, *value};
    ReportBadValue();
  }
}

bool EnterSequence(std::span<uint8_t> slot, bool cursor_sequence) {
  // Filling first means that the slot is properly ended wherever the loop stops, also when the
  // input ends.
  for (uint8_t& b : slot) b = kSequenceEnd;
  for (size_t pos = 0; pos < term::kMaxSequenceBytes && pos < slot.size(); ++pos) {
    Text("Enter a byte value (or just RETURN, if ready): ");
    ByteEntry e = EnterByte(cursor_sequence);
    if (e.what == Entered::kInputEnded) return false;
    // A 0xFF is not stored, since the rest of the slot holds it already.
    if (e.what == Entered::kReady || e.value == kSequenceEnd) return true;
    slot[pos] = e.value;
  }
  return true;
}

}  // namespace kv::adapt
