// Comparing fixed-size words of mapped characters as unsigned bytes, a
// machine word at a time: the order of the index keys, of the sort and of the
// word table of one document.
#ifndef KV_UPDATE_KEY_ORDER_H_
#define KV_UPDATE_KEY_ORDER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kv {

// `n` (2, 4 or 8) bytes from `p` on as one number whose order is that of
// the bytes as unsigned characters, the first one highest.
template <size_t n>
inline uint64_t OrderChunk(const uint8_t* p) {
  static_assert(n == 2 || n == 4 || n == 8);
  if constexpr (n == 8) {
    uint64_t v = 0;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
  } else if constexpr (n == 4) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
  } else {
    return (uint64_t{p[0]} << 8) | p[1];
  }
}

// <0, 0, >0 as the `n` bytes at `a` and `b` compare as unsigned characters.
template <size_t n>
inline int CompareChars(const uint8_t* a, const uint8_t* b) {
  for (size_t at = 0; at + 8 <= n; at += 8) {
    const uint64_t x = OrderChunk<8>(a + at);
    const uint64_t y = OrderChunk<8>(b + at);
    if (x != y) return x < y ? -1 : 1;
  }
  if constexpr (n % 8 != 0) {
    const uint64_t x = OrderChunk<n % 8>(a + n - n % 8);
    const uint64_t y = OrderChunk<n % 8>(b + n - n % 8);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace kv

#endif  // KV_UPDATE_KEY_ORDER_H_
