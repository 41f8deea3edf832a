#include "platform/codepage.h"

#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <cstring>
#include <map>

namespace kv {
namespace {

// UTF-8 forms of the code page 437 bytes 0x80..0xFF, built once with iconv,
// and the reverse map from code point to byte.
struct Tables {
  std::array<std::string, 128> utf8;
  std::map<uint32_t, uint8_t> from_code_point;
};

uint32_t DecodeOne(const std::string& s) {
  if (s.empty()) return 0;
  unsigned char c0 = static_cast<unsigned char>(s[0]);
  if (c0 < 0x80) return c0;
  int extra = c0 >= 0xF0 ? 3 : c0 >= 0xE0 ? 2 : 1;
  uint32_t cp = c0 & (0x3F >> extra);
  for (int i = 1; i <= extra && i < static_cast<int>(s.size()); ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  return cp;
}

const Tables& GetTables() {
  static const Tables tables = [] {
    Tables t;
    iconv_t cd = iconv_open("UTF-8", "IBM437");
    for (int b = 0x80; b <= 0xFF; ++b) {
      std::string out = "?";
      if (cd != reinterpret_cast<iconv_t>(-1)) {
        char in[1] = {static_cast<char>(b)};
        char buf[8];
        char* inp = in;
        size_t inleft = 1;
        char* outp = buf;
        size_t outleft = sizeof buf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1) && inleft == 0) {
          out.assign(buf, static_cast<size_t>(outp - buf));
        }
      }
      t.utf8[static_cast<size_t>(b - 0x80)] = out;
      if (out != "?") t.from_code_point.emplace(DecodeOne(out), static_cast<uint8_t>(b));
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return t;
  }();
  return tables;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view cp437) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out += t.utf8[c - 0x80];
    }
  }
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    uint32_t cp = c & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!valid) {
      out.push_back('?');
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    auto it = t.from_code_point.find(cp);
    out.push_back(it == t.from_code_point.end() ? '?' : static_cast<char>(it->second));
  }
  return out;
}

bool LocaleIsUtf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

}  // namespace kv
