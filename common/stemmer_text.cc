#include "common/stemmer_text.h"

#include <array>
#include <cstdint>

#include "platform/codepage.h"

namespace kv {
namespace {

// The code page 437 letters that have a capital form, as (small, capital).
constexpr std::array<std::pair<uint8_t, uint8_t>, 8> kCasePairs = {{
    {0x84, 0x8E},  // ä Ä
    {0x94, 0x99},  // ö Ö
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x86, 0x8F},  // å Å
    {0x91, 0x92},  // æ Æ
    {0x87, 0x80},  // ç Ç
    {0xA4, 0xA5},  // ñ Ñ
}};

struct CaseTables {
  std::array<uint8_t, 256> lower{};
  std::array<uint8_t, 256> upper{};
  std::array<std::string, 256> lower_utf8;  // each byte, made small, in UTF-8
};

const CaseTables& Tables() {
  static const CaseTables tables = [] {
    CaseTables t;
    for (int b = 0; b < 256; ++b) {
      t.lower[b] = t.upper[b] = static_cast<uint8_t>(b);
    }
    for (int b = 'A'; b <= 'Z'; ++b) {
      t.lower[b] = static_cast<uint8_t>(b - 'A' + 'a');
      t.upper[b - 'A' + 'a'] = static_cast<uint8_t>(b);
    }
    for (const auto& [small, capital] : kCasePairs) {
      t.lower[capital] = small;
      t.upper[small] = capital;
    }
    for (int b = 0; b < 256; ++b) {
      t.lower_utf8[b] = Cp437ToUtf8(std::string(1, static_cast<char>(t.lower[b])));
    }
    return t;
  }();
  return tables;
}

}  // namespace

std::string KeyToStemmerWord(std::string_view key) {
  const CaseTables& t = Tables();
  std::string out;
  out.reserve(key.size() + 4);
  for (char c : key) out += t.lower_utf8[static_cast<uint8_t>(c)];
  return out;
}

std::string StemmerWordToKey(std::string_view utf8) {
  const CaseTables& t = Tables();
  std::string out = Utf8ToCp437(utf8);
  for (char& c : out) c = static_cast<char>(t.upper[static_cast<uint8_t>(c)]);
  return out;
}

size_t StemmerWordLength(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) {
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace kv
