/*
 * Keeps one bit per document, with the highest page touched as an upper bound for walking the set
 * bits. Clearing bits never lowers that bound, which is harmless because the walk skips zero
 * bytes; only Clear takes it back to 0.
 */
#include "search/bitmap.h"

#include <algorithm>

namespace kv {

void DocumentBitmap::Clear() {
  bits_.fill(0);
  highest_page_ = 0;
}

bool DocumentBitmap::Set(uint32_t d) {
  if (d >= kDocuments) return false;
  // Document 300 is bit 4 of byte 37, in page 1.
  bits_[d / 8] = static_cast<uint8_t>(bits_[d / 8] | (1u << (d % 8)));
  highest_page_ = std::max(highest_page_, d / kBitsPerPage);
  return true;
}

bool DocumentBitmap::Reset(uint32_t d) {
  if (d >= kDocuments) return false;
  bits_[d / 8] = static_cast<uint8_t>(bits_[d / 8] & ~(1u << (d % 8)));
  highest_page_ = std::max(highest_page_, d / kBitsPerPage);
  return true;
}

bool DocumentBitmap::Test(uint32_t d) const {
  return d < kDocuments && (bits_[d / 8] & (1u << (d % 8))) != 0;
}

void DocumentBitmap::ClearRange(uint32_t first, uint32_t last) {
  last = std::min(last, kDocuments - 1);
  if (first > last) return;
  // Partial first byte, whole bytes between, partial last byte.
  while (first <= last && first % 8 != 0) {
    bits_[first / 8] = static_cast<uint8_t>(bits_[first / 8] & ~(1u << (first % 8)));
    ++first;
  }
  // Here first is a multiple of 8. For 5..20, bits 5 to 7 go singly, byte 1 at once, then 16 to 20
  // singly.
  while (first + 7 <= last) {
    bits_[first / 8] = 0;
    first += 8;
  }
  while (first <= last) {
    bits_[first / 8] = static_cast<uint8_t>(bits_[first / 8] & ~(1u << (first % 8)));
    ++first;
  }
}

}  // namespace kv
