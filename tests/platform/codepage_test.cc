#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace kv::test {
namespace {

TEST(CodePageTest, GermanLettersBothWays) {
  const std::string cp437 = "\204\224\201\216\231\232\341 ok\x1b[K";
  const std::string utf8 = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F ok\x1b[K";
  EXPECT_EQ(Cp437ToUtf8(cp437), utf8);
  EXPECT_EQ(Utf8ToCp437(utf8), cp437);
}

// Every byte gives the character the C library's IBM437 gives it, and comes
// back from it.
TEST(CodePageTest, EveryHighByteIsTheCLibrarysAndRoundTrips) {
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string one(1, static_cast<char>(b));
    char out[8];
    char* inp = one.data();
    size_t in_left = 1;
    char* outp = out;
    size_t out_left = sizeof out;
    ASSERT_NE(iconv(cd, &inp, &in_left, &outp, &out_left), static_cast<size_t>(-1)) << b;
    EXPECT_EQ(Cp437ToUtf8(one), std::string(out, static_cast<size_t>(outp - out))) << b;
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one)), one) << b;
  }
  iconv_close(cd);
}

// Characters without a code page 437 form: their usual plain-text form, "?"
// only where there is none; broken UTF-8 gives one "?" per bad byte. The
// count tells how many were replaced.
TEST(CodePageTest, CharactersWithoutACodePage437Form) {
  struct Case {
    const char* utf8;
    const char* cp437;
    size_t replaced;
  } cases[] = {
      {"\xE2\x82\xAC 5", "EUR 5", 1},  // euro sign
      {"\xE2\x80\x9E"
       "ja\xE2\x80\x9C",
       "\"ja\"", 2},  // German quotation marks
      {"\xE2\x80\x9A"
       "a\xE2\x80\x98",
       "'a'", 2},  // and the single ones
      {"a\xE2\x80\x93"
       "b\xE2\x80\x94"
       "c",
       "a-b--c", 2},                                  // en and em dash
      {"\xE2\x80\xA6", "...", 1},                     // ellipsis
      {"Tren\xC2\xADnung", "Trennung", 1},            // soft hyphen: nothing
      {"\xC5\x93\xC2\xA0\xC3\xA4", "oe\xFF\x84", 1},  // oe; no-break space, a umlaut kept
      {"\xC4\x8D", "c", 1},      // c caron, from the C.UTF-8 tables whatever the locale
      {"\xE4\xB8\xAD", "?", 1},  // no transliteration
      {"a\xC3", "a?", 1},        // cut short
      {"\xC3(x", "?(x", 1},      // not a continuation byte
      {"\xFF\xFE", "??", 2},
      {"\xC0\xAF\xED\xA0\x80", "?????", 5},  // overlong form, surrogate
      {"plain", "plain", 0},
  };
  for (const Case& c : cases) {
    size_t replaced = 99;
    EXPECT_EQ(Utf8ToCp437(c.utf8, &replaced), c.cp437) << c.utf8;
    EXPECT_EQ(replaced, c.replaced) << c.utf8;
  }
}

TEST(CodePageTest, Utf8TextIsValidUtf8BeyondAscii) {
  EXPECT_TRUE(
      IsUtf8Text("Gr\xC3\xBC\xC3\x9F"
                 "e \xE2\x82\xAC\n"));
  EXPECT_FALSE(IsUtf8Text("plain ASCII\r\n"));
  EXPECT_FALSE(IsUtf8Text("Gr\201\341e\r\n"));         // code page 437 umlauts
  EXPECT_FALSE(IsUtf8Text("\xC3\xBC ok, then \xC3"));  // cut short at the end
  EXPECT_FALSE(IsUtf8Text("\xC0\xAF"));
  EXPECT_FALSE(IsUtf8Text(""));
}

}  // namespace
}  // namespace kv::test
