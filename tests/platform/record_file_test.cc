#include "platform/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace kv::test {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

class RecordFileTest : public test::ProgramDirTest {};

std::vector<uint8_t> Filled(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

TEST_F(RecordFileTest, WrittenRecordsAreInTheFileAfterClose) {
  RecordFile f;
  ASSERT_EQ(f.Create("A:DOC.KV0", 4), kOk);
  for (uint32_t r = 0; r < 3; ++r)
    ASSERT_EQ(f.Write(r, Filled(4, static_cast<uint8_t>('a' + r))), kOk);
  EXPECT_EQ(f.SizeInRecords(), 3u);
  ASSERT_EQ(f.Close(), kOk);
  EXPECT_EQ(ReadFileBytes(dir_.Path("A/DOC.KV0")), "aaaabbbbcccc");
  EXPECT_EQ(f.Close(), kFailed);  // nothing open any more
}

TEST_F(RecordFileTest, ReadsPartialLastRecordWithFillAndEndOfFileBeyond) {
  WriteFileBytes(dir_.Path("A/TEXT.TXT"), std::string(130, 'x'));
  RecordFile f;
  ASSERT_EQ(f.Open("A:TEXT.TXT", 128), kOk);
  EXPECT_EQ(f.SizeInRecords(), 2u);
  std::array<uint8_t, 128> rec{};
  ASSERT_EQ(f.Read(1, rec), kOk);
  EXPECT_EQ(rec[0], 'x');
  EXPECT_EQ(rec[1], 'x');
  EXPECT_EQ(rec[2], 0x1A);
  EXPECT_EQ(rec[127], 0x1A);
  EXPECT_EQ(f.Read(2, rec), kEndOfFile);
  EXPECT_EQ(f.Read(1000000, rec), kEndOfFile);
}

TEST_F(RecordFileTest, WritePastEndLeavesZeroGapAndSurvivesWindowMoves) {
  RecordFile f;
  ASSERT_EQ(f.Create("A:BIG.KV0", 512), kOk);
  ASSERT_EQ(f.Write(300, Filled(512, 7)), kOk);  // far beyond one buffer window
  ASSERT_EQ(f.Write(1, Filled(512, 1)), kOk);
  std::array<uint8_t, 512> rec{};
  ASSERT_EQ(f.Read(0, rec), kOk);
  EXPECT_EQ(rec, (std::array<uint8_t, 512>{}));
  ASSERT_EQ(f.Read(300, rec), kOk);
  EXPECT_EQ(rec[511], 7);
  EXPECT_EQ(f.SizeInRecords(), 301u);
  ASSERT_EQ(f.Close(), kOk);
  std::string bytes = ReadFileBytes(dir_.Path("A/BIG.KV0"));
  ASSERT_EQ(bytes.size(), 301u * 512);
  EXPECT_EQ(bytes[512], 1);
  EXPECT_EQ(bytes[1024], 0);
  EXPECT_EQ(bytes[300 * 512], 7);
}

TEST_F(RecordFileTest, TwoHandlesOnOneFileSeeEachOthersWrites) {
  RecordFile a, b;
  ASSERT_EQ(a.Create("A:ACCESS.KV0", 256), kOk);
  ASSERT_EQ(a.Write(0, Filled(256, 0)), kOk);
  ASSERT_EQ(b.Open("a:access.kv0", 256), kOk);
  ASSERT_EQ(a.Write(0, Filled(256, 9)), kOk);
  std::array<uint8_t, 256> rec{};
  ASSERT_EQ(b.Read(0, rec), kOk);
  EXPECT_EQ(rec[100], 9);
  ASSERT_EQ(b.Write(1, Filled(256, 5)), kOk);
  EXPECT_EQ(a.SizeInRecords(), 2u);
  ASSERT_EQ(b.Close(), kOk);
  // The handle that closed first already put the shared writes into the file.
  EXPECT_EQ(ReadFileBytes(dir_.Path("A/ACCESS.KV0")).size(), 512u);
  ASSERT_EQ(a.Close(), kOk);
}

TEST_F(RecordFileTest, CreateReplacesAndEmptiesAFileOpenElsewhere) {
  RecordFile a, b;
  ASSERT_EQ(a.Create("A:TERM.KV0", 16), kOk);
  ASSERT_EQ(a.Write(3, Filled(16, 1)), kOk);
  ASSERT_EQ(b.Create("A:TERM.KV0", 16), kOk);
  EXPECT_EQ(a.SizeInRecords(), 0u);
  ASSERT_EQ(a.Close(), kOk);
  ASSERT_EQ(b.Close(), kOk);
  EXPECT_EQ(ReadFileBytes(dir_.Path("A/TERM.KV0")), "");
}

// A file made over an old one reads as new: empty at first, zeros in a gap
// (also on the host), and no old byte past the written ones once synced or
// closed; the old file's blocks are kept (the same inode).
TEST_F(RecordFileTest, CreateOverKeepsTheBlocksButNoneOfTheOldBytes) {
  const std::string path = dir_.Path("A/NEWINV.KV0");
  WriteFileBytes(path, std::string(400 * 512, '\xEE'));
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  RecordFile f;
  ASSERT_EQ(f.CreateOver("A:NEWINV.KV0", 512), kOk);
  std::array<uint8_t, 512> rec{};
  EXPECT_EQ(f.SizeInRecords(), 0u);
  EXPECT_EQ(f.Read(0, rec), kEndOfFile);
  ASSERT_EQ(f.Write(0, Filled(512, 1)), kOk);
  ASSERT_EQ(f.Write(300, Filled(512, 3)), kOk);  // a gap over old bytes
  ASSERT_EQ(f.Read(10, rec), kOk);
  EXPECT_EQ(rec, (std::array<uint8_t, 512>{}));
  ASSERT_EQ(f.Close(), kOk);
  std::string bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 301u * 512);
  EXPECT_EQ(bytes.find('\xEE'), std::string::npos);
  EXPECT_EQ(bytes.substr(0, 512), std::string(512, '\1'));
  EXPECT_EQ(bytes.substr(512, 299 * 512), std::string(299 * 512, '\0'));
  EXPECT_EQ(bytes.substr(300 * 512), std::string(512, '\3'));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  // Made over the longer file again and synced: cut at the sync already.
  ASSERT_EQ(f.CreateOver("A:NEWINV.KV0", 512), kOk);
  ASSERT_EQ(f.Write(0, Filled(512, 2)), kOk);
  ASSERT_EQ(f.Sync(), kOk);
  EXPECT_EQ(ReadFileBytes(path), std::string(512, '\2'));
  ASSERT_EQ(f.Close(), kOk);

  // Without an old file it is a plain create.
  ASSERT_EQ(f.CreateOver("A:FRESH.KV0", 512), kOk);
  ASSERT_EQ(f.Write(1, Filled(512, 4)), kOk);
  ASSERT_EQ(f.Close(), kOk);
  EXPECT_EQ(ReadFileBytes(dir_.Path("A/FRESH.KV0")),
            std::string(512, '\0') + std::string(512, '\4'));
}

TEST_F(RecordFileTest, ResultCodes) {
  RecordFile f;
  std::array<uint8_t, 4> rec{};
  EXPECT_EQ(f.Read(0, rec), kNotOpen);
  EXPECT_EQ(f.Write(0, rec), kNotOpen);
  EXPECT_EQ(f.Open("A:MISSING.KV0", 4), kFailed);
  EXPECT_EQ(f.Open("Q:X.KV0", 4), kFailed);       // no such drive letter
  EXPECT_EQ(f.Create("B:X.KV0", 4), kFailed);     // drive folder missing
  EXPECT_EQ(f.Create("A:../X.KV0", 4), kFailed);  // never outside the drive
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.SizeInRecords(), std::nullopt);
}

TEST_F(RecordFileTest, ReadOnlyFileOpensForReadingAndRefusesWrites) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  WriteFileBytes(dir_.Path("A/RO.KV0"), "abcd");
  ::chmod(dir_.Path("A/RO.KV0").c_str(), 0444);
  RecordFile f;
  ASSERT_EQ(f.Open("A:RO.KV0", 4), kOk);
  std::array<uint8_t, 4> rec{};
  EXPECT_EQ(f.Read(0, rec), kOk);
  EXPECT_EQ(f.Write(0, rec), kWriteFailed);
  EXPECT_EQ(f.Close(), kOk);
}

TEST_F(RecordFileTest, OpenReadOnlyReadsAndRefusesWritesOnAWritableFile) {
  WriteFileBytes(dir_.Path("A/DOC.KV0"), "aaaabbbbcc");
  RecordFile f;
  ASSERT_EQ(f.OpenReadOnly("A:DOC.KV0", 4), kOk);
  EXPECT_EQ(f.SizeInBytes(), 10u);
  EXPECT_EQ(f.SizeInRecords(), 3u);
  std::array<uint8_t, 4> rec{};
  ASSERT_EQ(f.Read(1, rec), kOk);
  EXPECT_EQ(rec[0], 'b');
  EXPECT_EQ(f.Write(0, Filled(4, 'z')), kWriteFailed);
  // A writable handle on the same file does not make this one writable.
  RecordFile g;
  ASSERT_EQ(g.Open("A:DOC.KV0", 4), kOk);
  EXPECT_EQ(f.Write(0, Filled(4, 'z')), kWriteFailed);
  ASSERT_EQ(f.Close(), kOk);
  ASSERT_EQ(g.Close(), kOk);
  EXPECT_EQ(ReadFileBytes(dir_.Path("A/DOC.KV0")), "aaaabbbbcc");
  EXPECT_EQ(f.OpenReadOnly("A:NONE.KV0", 4), kFailed);
}

TEST_F(RecordFileTest, DestructorWritesTheBuffer) {
  {
    RecordFile f;
    ASSERT_EQ(f.Create("A:D.KV0", 3), kOk);
    ASSERT_EQ(f.Write(0, std::vector<uint8_t>{'x', 'y', 'z'}), kOk);
  }
  EXPECT_EQ(ReadFileBytes(dir_.Path("A/D.KV0")), "xyz");
}

TEST_F(RecordFileTest, ShortWriteIsPaddedWithZeros) {
  RecordFile f;
  ASSERT_EQ(f.Create("A:P.KV0", 4), kOk);
  ASSERT_EQ(f.Write(0, std::vector<uint8_t>{'x'}), kOk);
  ASSERT_EQ(f.Close(), kOk);
  EXPECT_EQ(ReadFileBytes(dir_.Path("A/P.KV0")), std::string("x\0\0\0", 4));
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

TEST_F(RecordFileTest, AFileReplacedBehindAnOpenHandleIsNotConfusedWithIt) {
  RecordFile old_handle;
  ASSERT_EQ(old_handle.Create("A:W.TXT", 4), kOk);
  ASSERT_EQ(old_handle.Write(0, Filled(4, 'o')), kOk);
  // Another program (an editor) replaces the file under the same name.
  ASSERT_EQ(::unlink(dir_.Path("A/W.TXT").c_str()), 0);
  WriteFileBytes(dir_.Path("A/W.TXT"), "new!");
  RecordFile fresh;
  ASSERT_EQ(fresh.Open("A:W.TXT", 4), kOk);
  std::array<uint8_t, 4> rec{};
  ASSERT_EQ(fresh.Read(0, rec), kOk);
  EXPECT_EQ(std::string(rec.begin(), rec.end()), "new!");
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// Random record work on files larger than the buffer, with record sizes that
// do and do not divide its pages, against a plain byte model: every read
// sees the model, and the host file equals it after the close and after a
// reopen with other work in between.
TEST_F(RecordFileTest, RandomWorkOnALargeFileMatchesAByteModel) {
  for (uint32_t size : {24u, 512u, 1280u}) {
    SCOPED_TRACE(size);
    std::string model;
    uint32_t seed = 12345 + size;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    RecordFile f;
    ASSERT_EQ(f.Create("A:MODEL.KV0", size), kOk);
    const uint32_t span = (3u << 20) / size;  // about 3 MiB of records
    for (int step = 0; step < 6000; ++step) {
      uint32_t rec = next() % span;
      if (step % 3 == 0) rec = next() % 4;                  // a header record, again and again
      if (step > 3000 && step % 5 == 1) rec = step - 3000;  // a sequential run
      std::vector<uint8_t> got(size);
      if (next() % 2 == 0) {
        const uint8_t v = static_cast<uint8_t>(next());
        ASSERT_EQ(f.Write(rec, Filled(size, v)), kOk);
        const size_t end = size_t{rec + 1} * size;
        if (model.size() < end) model.resize(end, '\0');
        std::fill(model.begin() + static_cast<std::ptrdiff_t>(size_t{rec} * size),
                  model.begin() + static_cast<std::ptrdiff_t>(end), static_cast<char>(v));
      } else if (size_t{rec} * size < model.size()) {
        ASSERT_EQ(f.Read(rec, got), kOk);
        ASSERT_EQ(std::string(got.begin(), got.end()), model.substr(size_t{rec} * size, size))
            << "step " << step << " record " << rec;
      } else {
        ASSERT_EQ(f.Read(rec, got), kEndOfFile);
      }
    }
    ASSERT_EQ(f.Close(), kOk);
    ASSERT_EQ(ReadFileBytes(dir_.Path("A/MODEL.KV0")), model);
    // Reopened, a few records changed at both ends and read back.
    ASSERT_EQ(f.Open("A:MODEL.KV0", size), kOk);
    const uint32_t last = static_cast<uint32_t>(model.size() / size) - 1;
    for (uint32_t rec : {0u, last, 1u, last - 1}) {
      ASSERT_EQ(f.Write(rec, Filled(size, 0xEE)), kOk);
      std::fill_n(model.begin() + static_cast<std::ptrdiff_t>(size_t{rec} * size), size, '\xEE');
    }
    std::vector<uint8_t> got(size);
    ASSERT_EQ(f.Read(last, got), kOk);
    EXPECT_EQ(got, Filled(size, 0xEE));
    ASSERT_EQ(f.Close(), kOk);
    EXPECT_EQ(ReadFileBytes(dir_.Path("A/MODEL.KV0")), model);
  }
}

}  // namespace
}  // namespace kv::test
