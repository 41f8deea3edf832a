// Report lines broken between words within the terminal's width.
#include "common/line_wrap.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::test {
namespace {

// A line may fill the width exactly: "eins zwei" has 9 characters. The indent counts too, so "
// drei vier" with 11 breaks again at 9. A word longer than the width is not split but gets its own
// line. Six characters in 11 UTF-8 bytes still fit a width of 6.
TEST(LineWrapTest, BreaksBetweenWordsAndIndentsTheRest) {
  const struct {
    std::string line;
    LineCode code;
    size_t width;
    std::string wrapped;
  } cases[] = {
      {"kurz genug", LineCode::kCp437, 10, "kurz genug"},
      {"eins zwei drei", LineCode::kCp437, 9, "eins zwei\r\n  drei"},
      {"eins zwei drei vier", LineCode::kCp437, 9, "eins zwei\r\n  drei\r\n  vier"},
      {"ein Wortungeheuer da", LineCode::kCp437, 8, "ein\r\n  Wortungeheuer\r\n  da"},
      // UTF-8 counts characters, code page 437 bytes.
      {"\xC3\xA4\xC3\xA4\xC3\xA4 \xC3\xB6\xC3\xB6", LineCode::kUtf8, 6,
       "\xC3\xA4\xC3\xA4\xC3\xA4 \xC3\xB6\xC3\xB6"},
      {"\204\204\204 \224\224", LineCode::kCp437, 5, "\204\204\204\r\n  \224\224"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapWords(c.line, c.code, "\r\n", c.width), c.wrapped) << c.line;
  }
}

}  // namespace
}  // namespace kv::test
