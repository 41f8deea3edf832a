#include "driver/editor_text.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

using namespace kv::driver;

TEST(EditorTextTest, ToTheEditorWithoutFillAndWithLfLineEnds) {
  EXPECT_EQ(TextForEditor("Gr\201\341e\r\nzwei\r\n\x1A\x1A\x1A"),
            "Gr\xC3\xBC\xC3\x9F"
            "e\nzwei\n");
  EXPECT_EQ(TextForEditor("a\x1A"
                          "b"),
            "a");  // the text ends at the first 0x1A
  EXPECT_EQ(TextForEditor("CR\ralone\nLF\r"), "CR\ralone\nLF\r");  // only pairs change
  EXPECT_EQ(TextForEditor(""), "");
}

TEST(EditorTextTest, BackWithCrLfFilledToWholeRecords) {
  size_t replaced = 0;
  std::string back = TextFromEditor("\xC3\xA4\xE2\x82\xAC\n", &replaced);  // a umlaut, euro sign
  ASSERT_EQ(back.size(), 128u);
  EXPECT_EQ(back.substr(0, 6), "\204EUR\r\n");
  EXPECT_EQ(back.find_first_not_of('\x1A', 6), std::string::npos);
  EXPECT_EQ(replaced, 1u);
  EXPECT_EQ(TextFromEditor("\nkept\r\nnew\n").substr(0, 13), "\r\nkept\r\nnew\r\n");
  EXPECT_EQ(TextFromEditor(std::string(128, 'x')).size(), 128u);         // whole record: no fill
  EXPECT_EQ(TextFromEditor(std::string(127, 'x') + "\n").size(), 256u);  // the CR makes 129
  EXPECT_EQ(TextFromEditor(""), "");
  // A text that went to the editor and came back unchanged is the text.
  const std::string text = "Titel\r\nZeile \204\r\n";
  EXPECT_EQ(TextFromEditor(TextForEditor(text)).substr(0, text.size()), text);
}

}  // namespace
}  // namespace kv::test
