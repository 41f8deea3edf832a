#include "search/wildcard.h"

namespace kv {

// Walks pattern and key together; on a mismatch after a "*" the "*" takes one
// more key character and the walk resumes behind it. This tries the shortest
// sequence first and needs no recursion, so no pattern makes it slow.
bool WildcardMatch(std::string_view pattern, std::span<const uint8_t> key) {
  size_t p = 0, k = 0;
  size_t star = std::string_view::npos, star_key = 0;
  while (k < key.size()) {
    if (p < pattern.size() && pattern[p] == kWildMany) {
      star = p++;
      star_key = k;
    } else if (p < pattern.size() &&
               (pattern[p] == kWildOne || static_cast<uint8_t>(pattern[p]) == key[k])) {
      ++p;
      ++k;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      k = ++star_key;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == kWildMany) ++p;
  return p == pattern.size();
}

size_t PrefixLength(std::string_view pattern) {
  const size_t at = pattern.find_first_of("*?");
  return at == std::string_view::npos ? pattern.size() : at;
}

}  // namespace kv
