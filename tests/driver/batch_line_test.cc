/*
 * Checks how batch text is split into command words and arguments, and which words count as system
 * programs.
 */
#include "driver/batch_line.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

using namespace kv::driver;

TEST(BatchLineTest, SplitsLinesIntoWordAndArgument) {
  // Four commands result: the empty line gives no entry, and the lone CR after KV ends a line just
  // as CR LF does.
  auto lines =
      ParseBatch("EDITOR A:WORK0.TXT\r\n\r\n  kvnew  \nKV\rKV1 extra  words \x1AKVMENY\r\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].word, "EDITOR");
  EXPECT_EQ(lines[0].argument, "A:WORK0.TXT");
  EXPECT_EQ(lines[1].word, "kvnew");
  EXPECT_EQ(lines[1].argument, "");
  EXPECT_EQ(lines[2].word, "KV");
  EXPECT_EQ(lines[3].argument, "extra  words");  // 0x1A ends the file
  EXPECT_TRUE(ParseBatch("").empty());
  EXPECT_TRUE(ParseBatch(" \r\n\t\r\n").empty());
}

TEST(BatchLineTest, SystemPrograms) {
  for (const char* p : {"KVMENY", "KVNEW", "KVUPD", "KVMAIN", "KVINST", "KVADAPT"}) {
    EXPECT_TRUE(IsSystemProgram(p)) << p;
  }
  // The match is exact: neither lower case nor a known name with a letter added passes.
  for (const char* p : {"KV", "KV0", "EDITOR", "kvmeny", "KVMENYX"})
    EXPECT_FALSE(IsSystemProgram(p));
}

}  // namespace
}  // namespace kv::test
