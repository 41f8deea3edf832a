#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CodePageTest, GermanLettersBothWays) {
  const std::string cp437 = "\204\224\201\216\231\232\341 ok\x1b[K";
  const std::string utf8 = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F ok\x1b[K";
  EXPECT_EQ(Cp437ToUtf8(cp437), utf8);
  EXPECT_EQ(Utf8ToCp437(utf8), cp437);
}

TEST(CodePageTest, EveryHighByteRoundTrips) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one)), one) << b;
  }
}

TEST(CodePageTest, UnknownOrBrokenUtf8BecomesQuestionMark) {
  EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC"), "?");  // euro sign: no code page 437 form
  EXPECT_EQ(Utf8ToCp437("a\xC3"), "a?");        // cut short
  EXPECT_EQ(Utf8ToCp437("\xC3(x"), "?(x");      // not a continuation byte
  EXPECT_EQ(Utf8ToCp437("\xFF\xFE"), "??");
}

}  // namespace
}  // namespace kv
