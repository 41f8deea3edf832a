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

// The characters of the code page 437 bytes 0x80..0xFF. The code page is a
// fixed part of every stored file and screen text, so its table is held here
// instead of being built with iconv at each program start (that loads the
// conversion modules, and with them a second C library, for every run of a
// chain); the platform test compares it with iconv's IBM437.
constexpr std::array<uint16_t, 128> kHighCharacters = {{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
}};

// UTF-8 form of one code point below U+10000.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The byte of each code point that code page 437 has, built once.
const std::map<uint32_t, uint8_t>& FromCodePoint() {
  static const std::map<uint32_t, uint8_t> from = [] {
    std::map<uint32_t, uint8_t> m;
    for (size_t i = 0; i < kHighCharacters.size(); ++i) {
      m.emplace(kHighCharacters[i], static_cast<uint8_t>(0x80 + i));
    }
    return m;
  }();
  return from;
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
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) {
    const auto c = static_cast<unsigned char>(ch);
    AppendUtf8(out, c < 0x80 ? c : kHighCharacters[c - 0x80]);
  }
  return out;
}

std::string Utf8ToCp437(std::string_view utf8, size_t* replaced) {
  size_t count = 0;
  std::string out;
  if (IsAscii(utf8)) {
    out.assign(utf8);
  } else {
    const std::map<uint32_t, uint8_t>& from_code_point = FromCodePoint();
    out.reserve(utf8.size());
    ForEachCodePoint(utf8, [&](uint32_t cp) {
      if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return true;
      }
      if (cp != kBadByte) {
        auto it = from_code_point.find(cp);
        if (it != from_code_point.end()) {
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
  // Only the character type of the user's locale matters to the system (the
  // terminal's encoding and the line editor's characters); it is set up at
  // the first question, so that a run that converts no text loads nothing.
  static const bool set_up = setlocale(LC_CTYPE, "") != nullptr || true;
  (void)set_up;
  const char* cs = nl_langinfo(CODESET);
  return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

}  // namespace kv
