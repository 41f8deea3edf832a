#include "platform/codepage.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace kv {
namespace {

// Marks a byte that is not part of valid UTF-8 in what Decode returns.
constexpr uint32_t kBadByte = 0xFFFFFFFF;

// Calls `f` with each code point of `utf8` in order (iconv's UTF-8 decoder,
// which refuses overlong forms, surrogates and values beyond U+10FFFF); every
// byte that is not part of a valid sequence gives one kBadByte. Stops early
// when `f` returns false.
template <typename F>
void ForEachCodePoint(std::string_view utf8, F f) {
  static const iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char c : utf8) {
      if (!f((c & 0x80) == 0 ? static_cast<uint8_t>(c) : kBadByte)) return;
    }
    return;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  std::array<char, 4096> buffer;
  while (in_left > 0) {
    char* outp = buffer.data();
    size_t out_left = buffer.size();
    const size_t r = iconv(cd, &in, &in_left, &outp, &out_left);
    const int error = errno;
    for (const char* p = buffer.data(); p + 4 <= outp; p += 4) {
      const auto* u = reinterpret_cast<const unsigned char*>(p);
      if (!f(uint32_t{u[0]} | uint32_t{u[1]} << 8 | uint32_t{u[2]} << 16 | uint32_t{u[3]} << 24)) {
        return;
      }
    }
    if (r == static_cast<size_t>(-1) && error != E2BIG) {
      // An invalid or cut-short sequence: its first byte is bad, decoding
      // goes on after it.
      if (!f(kBadByte)) return;
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// UTF-8 forms of the code page 437 bytes 0x80..0xFF, built once with iconv,
// and the reverse map from code point to byte.
struct Tables {
  std::array<std::string, 128> utf8;
  std::map<uint32_t, uint8_t> from_code_point;
};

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
      if (out != "?") {
        ForEachCodePoint(out, [&](uint32_t cp) {
          t.from_code_point.emplace(cp, static_cast<uint8_t>(b));
          return false;  // the first is the character
        });
      }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return t;
  }();
  return tables;
}

// Characters whose usual form in plain text differs from the C library's
// transliteration: the German low quotation marks (the library gives ",," and
// ","), the soft hyphen (an invisible break point that must not split a
// word; the library gives "-"), and the prime marks (the library has none).
struct OwnForm {
  uint32_t code_point;
  const char* form;
};
constexpr std::array<OwnForm, 5> kOwnForms = {{
    {0x201E, "\""},  // DOUBLE LOW-9 QUOTATION MARK
    {0x201A, "'"},   // SINGLE LOW-9 QUOTATION MARK
    {0x00AD, ""},    // SOFT HYPHEN
    {0x2032, "'"},   // PRIME
    {0x2033, "\""},  // DOUBLE PRIME
}};

// The transliteration of one character without a code page 437 form: iconv's
// //TRANSLIT, whose tables come from the LC_CTYPE locale, so the conversion
// runs in C.UTF-8 (when the host has it) and gives the same forms under any
// process locale. "?" when it has none. Remembered per character.
std::string Transliterate(uint32_t cp) {
  for (const OwnForm& f : kOwnForms) {
    if (f.code_point == cp) return f.form;
  }
  static std::map<uint32_t, std::string> known;
  if (auto it = known.find(cp); it != known.end()) return it->second;

  static const iconv_t cd = iconv_open("IBM437//TRANSLIT", "UTF-32LE");
  static const locale_t translit_locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return l != nullptr ? l : newlocale(LC_CTYPE_MASK, "C.utf8", nullptr);
  }();
  std::string form = "?";
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    const locale_t previous = translit_locale != nullptr ? uselocale(translit_locale) : nullptr;
    std::array<char, 4> in = {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8 & 0xFF),
                              static_cast<char>(cp >> 16 & 0xFF), static_cast<char>(cp >> 24)};
    std::array<char, 256> buffer;
    char* inp = in.data();
    size_t in_left = in.size();
    char* outp = buffer.data();
    size_t out_left = buffer.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd, &inp, &in_left, &outp, &out_left);
    if (r != static_cast<size_t>(-1) && in_left == 0 &&
        iconv(cd, nullptr, nullptr, &outp, &out_left) != static_cast<size_t>(-1)) {
      form.assign(buffer.data(), static_cast<size_t>(outp - buffer.data()));
    }
    if (previous != nullptr) uselocale(previous);
  }
  known.emplace(cp, form);
  return form;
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

std::string Utf8ToCp437(std::string_view utf8, size_t* replaced) {
  size_t count = 0;
  std::string out;
  if (IsAscii(utf8)) {
    out.assign(utf8);
  } else {
    const Tables& t = GetTables();
    out.reserve(utf8.size());
    ForEachCodePoint(utf8, [&](uint32_t cp) {
      if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return true;
      }
      if (cp != kBadByte) {
        auto it = t.from_code_point.find(cp);
        if (it != t.from_code_point.end()) {
          out.push_back(static_cast<char>(it->second));
          return true;
        }
      }
      ++count;
      out += cp == kBadByte ? std::string("?") : Transliterate(cp);
      return true;
    });
  }
  if (replaced != nullptr) *replaced = count;
  return out;
}

bool FitsWindows1252(std::string_view bytes) {
  return std::none_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<uint8_t>(c);
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
  });
}

std::string Windows1252ToCp437(std::string_view bytes, size_t* replaced) {
  if (IsAscii(bytes)) {
    if (replaced != nullptr) *replaced = 0;
    return std::string(bytes);
  }
  static const iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
  std::string utf8;
  utf8.reserve(bytes.size() + bytes.size() / 4);
  // One byte at a time: a byte iconv refuses (undefined in the code page)
  // becomes "?" and the rest goes on.
  for (const char c : bytes) {
    if ((c & 0x80) == 0 || cd == reinterpret_cast<iconv_t>(-1)) {
      utf8.push_back((c & 0x80) == 0 ? c : '?');
      continue;
    }
    char in[1] = {c};
    char buf[8];
    char* inp = in;
    size_t in_left = 1;
    char* outp = buf;
    size_t out_left = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &in_left, &outp, &out_left) == static_cast<size_t>(-1) || in_left != 0) {
      utf8.push_back('?');
    } else {
      utf8.append(buf, static_cast<size_t>(outp - buf));
    }
  }
  return Utf8ToCp437(utf8, replaced);
}

bool IsUtf8Text(std::string_view bytes) {
  if (IsAscii(bytes)) return false;
  bool valid = true;
  ForEachCodePoint(bytes, [&](uint32_t cp) { return valid = cp != kBadByte; });
  return valid;
}

bool LocaleIsUtf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

}  // namespace kv
