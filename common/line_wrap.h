// Lines of our own programs' reports within the 80 columns of a terminal.
#ifndef KV_COMMON_LINE_WRAP_H_
#define KV_COMMON_LINE_WRAP_H_

#include <string>
#include <string_view>

namespace kv {

// What a character takes of a line: one byte of code page 437, or one UTF-8
// character (a lead byte and its continuation bytes).
enum class LineCode { kCp437, kUtf8 };

// The widest line our own reports write, so that it never fills the last
// column of an 80-column terminal.
inline constexpr size_t kReportWidth = 79;

// `line` (one line, without its line end) broken between words into lines
// of at most `width` characters, joined by `line_end`; the lines after the
// first are indented by two blanks. A word longer than a line stays whole.
std::string WrapWords(std::string_view line, LineCode code, std::string_view line_end,
                      size_t width = kReportWidth);

}  // namespace kv

#endif  // KV_COMMON_LINE_WRAP_H_
