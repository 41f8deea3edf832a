/*
 * Splits batch text into command words and arguments, and tests a word against a fixed list of
 * program names. ParseBatch() keeps the word as written, while the comparison in IsSystemProgram()
 * is exact, so a word must go through UpperAscii() in between.
 */
#include "driver/batch_line.h"

#include <array>

namespace kv::driver {

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::vector<BatchLine> ParseBatch(std::string_view text) {
  size_t eof = text.find('\x1A');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<BatchLine> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Only one byte is stepped over, so CR LF leaves an empty line between the two, which the
    // blank test below drops.
    pos = end + 1;
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    size_t blank = line.find_first_of(" \t");
    BatchLine out;
    out.word = std::string(line.substr(0, blank));
    if (blank != std::string_view::npos) {
      std::string_view arg = line.substr(blank);
      size_t a = arg.find_first_not_of(" \t");
      size_t b = arg.find_last_not_of(" \t");
      // Blanks inside the argument stay; when only blanks follow the word, the argument is left
      // empty.
      if (a != std::string_view::npos) out.argument = std::string(arg.substr(a, b - a + 1));
    }
    lines.push_back(std::move(out));
  }
  return lines;
}

bool IsSystemProgram(std::string_view upper_word) {
  static constexpr std::array<std::string_view, 6> kPrograms = {"KVMENY", "KVNEW",  "KVUPD",
                                                                "KVMAIN", "KVINST", "KVADAPT"};
  for (std::string_view p : kPrograms) {
    if (p == upper_word) return true;
  }
  return false;
}

}  // namespace kv::driver
