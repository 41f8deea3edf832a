// Wildcard patterns: "?" one character, "*" any sequence (shortest first),
// the whole key consumed; and the prefix before the first wildcard.
#include "search/wildcard.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kv::test {
namespace {

// "A*B*C" fits "AXBXXC" with "X" for the first star and "XX" for the second; "*A*A*A*B" fails
// however the stars divide its key, which has no B.
TEST(WildcardTest, PatternTable) {
  const struct {
    const char* pattern;
    const char* key;
    bool match;
  } cases[] = {
      {"HAUS?", "HAUSE", true},
      {"HAUS?", "HAUS", false},
      {"HAUS?", "HAUSER", false},
      {"HAUS*", "HAUS", true},
      {"HAUS*", "HAUSBOOT", true},
      {"HAUS*", "HAUT", false},
      {"*BOOT", "HAUSBOOT", true},
      {"*BOOT", "BOOT", true},
      {"*BOOT", "BOOTE", false},
      {"H*S*R", "HAUSER", true},
      {"*A*A*A*B", "AAAAAAAAAAAAAAAAAAAA", false},
      {"?", "", false},
      {"*", "", true},
      {"", "", true},
      {"A*B*C", "AXBXXC", true},
      {"A*B*C", "AXBXXCD", false},
      {"**", "XY", true},
  };
  for (const auto& c : cases) {
    // The length is taken up to the terminating zero, so the key "" becomes a span of size 0.
    const std::string_view key(c.key);
    EXPECT_EQ(WildcardMatch(c.pattern,
                            std::span(reinterpret_cast<const uint8_t*>(key.data()), key.size())),
              c.match)
        << c.pattern << " " << c.key;
  }
  // The result is the index of the first wildcard, 2 for the "?" here, or the pattern's full
  // length without one.
  EXPECT_EQ(PrefixLength("HA?S*"), 2u);
  EXPECT_EQ(PrefixLength("*X"), 0u);
  EXPECT_EQ(PrefixLength("HAUS"), 4u);
}

}  // namespace
}  // namespace kv::test
