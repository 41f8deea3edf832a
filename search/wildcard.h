// Wildcard patterns of search arguments: "?" matches exactly one character,
// "*" any sequence of characters (also an empty one, the shortest tried
// first), every other character only the same byte; the whole key must be
// consumed.
#ifndef KV_SEARCH_WILDCARD_H_
#define KV_SEARCH_WILDCARD_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kv {

inline constexpr char kWildMany = '*';
inline constexpr char kWildOne = '?';

bool WildcardMatch(std::string_view pattern, std::span<const uint8_t> key);

// The number of characters before the first "*" or "?" (the whole length when
// there is none).
size_t PrefixLength(std::string_view pattern);

}  // namespace kv

#endif  // KV_SEARCH_WILDCARD_H_
