/*
 * Converts document texts between their stored form and files on the host. Escaping, splitting and
 * title cleaning work on code page 437 bytes, where each character is one byte, and the conversion
 * to UTF-8 comes last. For a file that LESE will read, AppendForLese builds the text first and
 * ToExactHostText then converts it, with the line end style that CrLfLineEnds allows.
 */
#include "export/host_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/codepage.h"

namespace kv::exporter {
namespace {

// Counted in code page 437 bytes, so an umlaut counts once though it takes two bytes in UTF-8.
constexpr size_t kTitleChars = 40;

// Code page 437 letters beyond ASCII: the accented letters 0x80..0xA5 and
// sharp s.
bool IsLetter(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0x80 && c <= 0xA5 && c != 0x9B && c != 0x9C && c != 0x9D && c != 0x9E &&
          c != 0x9F) ||
         c == 0xE1;
}

}  // namespace

std::string ToHostText(std::string_view cp437) {
  std::string lines;
  lines.reserve(cp437.size());
  for (size_t i = 0; i < cp437.size(); ++i) {
    if (cp437[i] == '\r') {
      lines.push_back('\n');
      // CR LF is one line end: without this skip "a\r\nb" would get an empty line in the middle.
      if (i + 1 < cp437.size() && cp437[i + 1] == '\n') ++i;
    } else {
      lines.push_back(cp437[i]);
    }
  }
  return Cp437ToUtf8(lines);
}

bool CrLfLineEnds(std::string_view cp437) {
  for (size_t i = 0; i < cp437.size(); ++i) {
    // A CR as the last byte counts as a lone one. A text without line ends passes.
    if (cp437[i] == '\r' && (i + 1 >= cp437.size() || cp437[i + 1] != '\n')) return false;
    if (cp437[i] == '\n' && (i == 0 || cp437[i - 1] != '\r')) return false;
  }
  return true;
}

std::string ToExactHostText(std::string_view cp437, bool lf_line_ends) {
  if (!lf_line_ends) return Cp437ToUtf8(cp437);
  std::string lines;
  lines.reserve(cp437.size());
  // Dropping every CR loses nothing only because the caller has found each one to be followed by
  // LF.
  for (const char c : cp437) {
    if (c != '\r') lines.push_back(c);
  }
  return Cp437ToUtf8(lines);
}

void AppendForLese(std::string& file, std::string_view cp437, std::string_view separator,
                   bool separator_follows) {
  if (separator.empty() || separator.find('\\') != std::string_view::npos) {
    file.append(cp437);
    if (separator_follows) file.append(separator);
    return;
  }
  // The file may already hold earlier documents; the backslash count below must not reach into
  // them.
  const size_t start = file.size();
  size_t i = 0;
  while (i < cp437.size()) {
    if (cp437[i] == '\\') {
      size_t end = i;
      while (end < cp437.size() && cp437[end] == '\\') ++end;
      const size_t run = end - i;
      // With the separator "##", one backslash before it (n = 1) becomes three. A run that no
      // separator follows is copied unchanged.
      if (cp437.substr(end).starts_with(separator)) {
        // 2n+1 backslashes: n of them, and the separator as text.
        file.append(2 * run + 1, '\\');
        file.append(separator);
        i = end + separator.size();
      } else {
        file.append(run, '\\');
        i = end;
      }
    } else if (cp437.substr(i).starts_with(separator)) {
      file.push_back('\\');
      file.append(separator);
      i += separator.size();
    } else {
      file.push_back(cp437[i++]);
    }
  }
  if (!separator_follows) return;
  // 2n backslashes (n at least 1) before the separator: the document ends
  // with n - 1 of them. Needed when the text ends in backslashes, and when
  // its end and the separator would hold a separator that starts earlier.
  size_t trailing = 0;
  while (file.size() - trailing > start && file[file.size() - 1 - trailing] == '\\') ++trailing;
  // With "##" and a text ending in "a#", tail is 1 and joined is "###". The separator is found at
  // 0, one byte too early, so two backslashes go between.
  const size_t tail = std::min(file.size() - start, separator.size() - 1);
  const std::string joined = file.substr(file.size() - tail) + std::string(separator);
  if (trailing > 0) {
    // One trailing backslash gets three more: four in all, so n = 2 and one is read back.
    file.append(trailing + 2, '\\');
  } else if (joined.find(separator) < tail) {
    file.append(2, '\\');
  }
  file.append(separator);
}

std::vector<std::string> SplitDocuments(std::string_view text, std::string_view separator) {
  std::vector<std::string> out;
  if (separator.empty()) {
    out.emplace_back(text);
    return out;
  }
  // A separator at the end yields a last, empty document: "a##" split at "##" gives "a" and "".
  for (;;) {
    const size_t at = text.find(separator);
    out.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return out;
    text.remove_prefix(at + separator.size());
  }
}

std::string DocumentFileName(unsigned number, std::string_view cp437_text, size_t header_skip,
                             std::string_view prefix) {
  // The min keeps substr from throwing when the text is shorter than the header.
  std::string_view title = cp437_text.substr(std::min(header_skip, cp437_text.size()));
  title = title.substr(0, title.find_first_of("\r\n"));
  if (!prefix.empty() && title.starts_with(prefix)) title.remove_prefix(prefix.size());

  std::string safe;  // code page 437
  // Leading characters other than letters and digits are dropped. "A / B." becomes "A_B." here and
  // loses its dot below.
  for (const char ch : title) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (safe.size() >= kTitleChars) break;
    if (IsLetter(c) || ((c == '-' || c == '.') && !safe.empty())) {
      safe.push_back(ch);
    } else if (!safe.empty() && safe.back() != '_') {
      safe.push_back('_');
    }
  }
  while (!safe.empty() && (safe.back() == '_' || safe.back() == '.')) safe.pop_back();

  char digits[8];
  std::snprintf(digits, sizeof digits, "%05u", number % 100000);
  std::string name = digits;
  if (!safe.empty()) {
    name.push_back('-');
    name.append(Cp437ToUtf8(safe));
  }
  name.append(".txt");
  return name;
}

}  // namespace kv::exporter
