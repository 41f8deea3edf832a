// Explicit little- and big-endian 16-bit numbers on byte arrays.
#ifndef KV_COMMON_BYTES_H_
#define KV_COMMON_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace kv {

// Converts between 16-bit numbers and two adjacent bytes by shifting, so the result does not
// depend on the host's byte order: 0x1234 is stored as 34 12 by the LE form and 12 34 by BE. The
// index at + 1 must lie inside the span.
inline uint16_t DecodeLE16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline void EncodeLE16(std::span<uint8_t> b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline uint16_t DecodeBE16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}
inline void EncodeBE16(std::span<uint8_t> b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

}  // namespace kv

#endif  // KV_COMMON_BYTES_H_
