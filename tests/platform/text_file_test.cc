/*
 * Sends bytes through TextWriter and TextReader and checks that they come back unchanged, also
 * from a file another handle still holds open. ReadAll collects until Next answers anything but
 * kOk, so an error ends it just as the end of the file does.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fault.h"
#include "platform/record_file.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

class TextFileTest : public test::ProgramDirTest {};

std::string ReadAll(TextReader& r) {
  std::string out;
  uint8_t b;
  while (r.Next(b) == kOk) out.push_back(static_cast<char>(b));
  return out;
}

TEST_F(TextFileTest, WriterThenReaderSeeEveryByte) {
  std::string text;
  // The values run from 0 to 250, so 0x1A occurs too and must not end the reading.
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<char>(i % 251));
  TextWriter w;
  ASSERT_EQ(w.Create("A:T.TXT"), kOk);
  ASSERT_EQ(w.Write(text.substr(0, 1000)), kOk);
  ASSERT_EQ(w.Write(text.substr(1000)), kOk);
  ASSERT_EQ(w.Close(), kOk);
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/T.TXT")), text);
  TextReader r;
  ASSERT_EQ(r.Open("a:t.txt"), kOk);
  EXPECT_EQ(ReadAll(r), text);
  uint8_t b;
  EXPECT_EQ(r.Next(b), kEndOfFile);
  EXPECT_EQ(r.Close(), kOk);
  EXPECT_EQ(r.Open("A:NONE.TXT"), kFailed);
}

TEST_F(TextFileTest, ReaderSeesUnclosedRecordWritesAndHonoursFaults) {
  RecordFile f;
  ASSERT_EQ(f.Create("A:R.KV0", 4), kOk);
  ASSERT_EQ(f.Write(0, std::vector<uint8_t>{'a', 'b', 'c', 'd'}), kOk);
  TextReader r;
  ASSERT_EQ(r.Open("A:R.KV0"), kOk);
  ArmFault(FileStep::kRead, 1, 9);
  uint8_t b;
  // The first read fails with 9; the next one starts at the first byte again, so nothing is lost.
  EXPECT_EQ(r.Next(b), 9);
  EXPECT_EQ(ReadAll(r), "abcd");
}

}  // namespace
}  // namespace kv::test
