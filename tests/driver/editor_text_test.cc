#include "driver/editor_text.h"

#include <gtest/gtest.h>

namespace kv::driver {
namespace {

TEST(EditorTextTest, ToTheEditorWithoutFill) {
  EXPECT_EQ(TextForEditor("Gr\201\341e\r\n\x1A\x1A\x1A"),
            "Gr\xC3\xBC\xC3\x9F"
            "e\r\n");
  EXPECT_EQ(TextForEditor("a\x1A"
                          "b"),
            "a");  // the text ends at the first 0x1A
  EXPECT_EQ(TextForEditor(""), "");
}

TEST(EditorTextTest, BackFilledToWholeRecords) {
  std::string back = TextFromEditor("\xC3\xA4\xE2\x82\xAC\n");  // a umlaut, euro sign
  ASSERT_EQ(back.size(), 128u);
  EXPECT_EQ(back.substr(0, 3), "\204?\n");
  EXPECT_EQ(back.find_first_not_of('\x1A', 3), std::string::npos);
  EXPECT_EQ(TextFromEditor(std::string(128, 'x')).size(), 128u);  // whole record: no fill
  EXPECT_EQ(TextFromEditor(std::string(129, 'x')).size(), 256u);
  EXPECT_EQ(TextFromEditor(""), "");
}

}  // namespace
}  // namespace kv::driver
