/*
 * Feeds scripted input to a StringConsole and checks the lines returned, the echo collected and
 * its use as the program-wide console.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

TEST(StringConsoleTest, ReadsLinesCutsEchoesAndEnds) {
  StringConsole c("first\r\nsecond line\n\nlast");
  EXPECT_EQ(c.ReadLine(79), "first");
  EXPECT_EQ(c.ReadLine(6), "second");  // the rest of the line is dropped
  EXPECT_EQ(c.ReadLine(79), "");
  EXPECT_FALSE(c.AtEndOfInput());
  EXPECT_EQ(c.ReadLine(79), "last");
  // Input ending without a line break still yields its last line; the end shows only once a read
  // finds nothing.
  EXPECT_FALSE(c.AtEndOfInput());
  EXPECT_EQ(c.ReadLine(79), "");
  EXPECT_TRUE(c.AtEndOfInput());
  EXPECT_EQ(c.output(), "first\r\nsecond\r\n\r\nlast\r\n");
}

TEST(StringConsoleTest, WithoutEchoAndInstalled) {
  StringConsole c("x\n", /*echo=*/false);
  SetConsole(&c);
  TheConsole().Write("ab");
  EXPECT_EQ(TheConsole().ReadLine(79), "x");
  // c is local, so it must be uninstalled before the test returns.
  SetConsole(nullptr);
  EXPECT_EQ(c.output(), "ab");
  EXPECT_NE(&TheConsole(), &c);
}

}  // namespace
}  // namespace kv::test
