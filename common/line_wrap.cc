/*
 * Breaks one report line greedily: it is split into words, and each word goes on the current
 * output line if it still fits.
 */
#include "common/line_wrap.h"

#include <vector>

namespace kv {
namespace {

size_t Width(std::string_view s, LineCode code) {
  if (code == LineCode::kCp437) return s.size();
  size_t n = 0;
  for (const char c : s) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so C3 A4 counts as one character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

std::string WrapWords(std::string_view line, LineCode code, std::string_view line_end,
                      size_t width) {
  constexpr std::string_view kIndent = "  ";
  // A line that fits keeps its runs of blanks; a wrapped one has them reduced to single blanks.
  if (Width(line, code) <= width) return std::string(line);
  std::vector<std::string_view> words;
  for (size_t at = 0; at < line.size();) {
    const size_t blank = line.find(' ', at);
    const size_t end = blank == std::string_view::npos ? line.size() : blank;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  std::string out;
  size_t used = 0;  // width of the current output line
  bool line_empty = true;
  for (const std::string_view word : words) {
    const size_t w = Width(word, code);
    // The 1 is the joining blank: with width 10 and used 6, a 4-character word makes 11 and moves
    // down.
    if (!line_empty && used + 1 + w > width) {
      out += line_end;
      out += kIndent;
      used = kIndent.size();
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++used;
    }
    out += word;
    used += w;
    line_empty = false;
  }
  return out;
}

}  // namespace kv
