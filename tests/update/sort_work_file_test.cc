// The work file of the sort: the same steps on a file in memory and on one
// on the disk give the same results and the same records; the one in memory
// takes no host file step and leaves nothing on the disk.
#include "update/sort_work_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fault.h"
#include "tests/support/test_env.h"
#include "update/word_record.h"

namespace kv::test {
namespace {

class SortWorkFileTest : public test::ProgramDirTest {};

// Runs one sequence of steps and notes every result and every record read.
std::vector<std::string> Steps(SortWorkFile& f) {
  std::vector<std::string> log;
  auto note = [&](const char* what, Result r) { log.push_back(what + std::to_string(r)); };
  auto read = [&](uint32_t n) {
    WordRecord r = WordRecord::Make("X", 99, 'Q');
    const Result code = f.Read(n, r);
    log.push_back("read " + std::to_string(n) + " " + std::to_string(code) + " " +
                  std::string(r.bytes.begin(), r.bytes.end()));
  };
  note("open before create ", f.Open());
  note("close unopened ", f.Close());
  note("create ", f.Create());
  for (uint32_t n = 0; n < 700; ++n) {
    note("write ", f.Write(n, WordRecord::Make("W" + std::to_string(n), 5, kKindAdded)));
  }
  note("write past the end ", f.Write(703, WordRecord::End()));  // a gap of three
  read(0);
  read(699);
  read(701);  // in the gap: zeros
  read(703);
  read(704);  // past the end
  log.push_back("size " + std::to_string(f.SizeInRecords().value_or(0)));
  note("close ", f.Close());
  note("open ", f.Open());
  read(5);
  note("rewrite ", f.Write(5, WordRecord::Make("NEU", 7, kKindRemoved)));
  read(5);
  note("create anew ", f.Create());
  read(0);
  note("write ", f.Write(0, WordRecord::Make("EINS", 1, kKindAdded)));
  note("close ", f.Close());
  note("create over ", f.CreateOver());
  read(0);
  note("write ", f.Write(0, WordRecord::Make("ZWEI", 2, kKindAdded)));
  note("close ", f.Close());
  note("open ", f.Open());
  read(0);
  read(1);
  note("close ", f.Close());
  note("delete ", f.Delete());
  note("open after delete ", f.Open());
  note("delete again ", f.Delete());
  return log;
}

TEST_F(SortWorkFileTest, InMemoryBehavesAsOnTheDisk) {
  SortWorkFile disk("A:QJSORT1.KV0");
  ClearFaults();
  const std::vector<std::string> want = Steps(disk);
  EXPECT_GT(StepCount(FileStep::kWrite), 0u);

  for (uint32_t room : {0u, 10u, 2000u}) {
    SortWorkFile memory("A:QJSORT2.KV0");
    memory.KeepInMemory(room);
    ClearFaults();
    EXPECT_EQ(Steps(memory), want) << room;
    for (size_t k = 0; k < static_cast<size_t>(FileStep::kCount_); ++k) {
      // Only the two deletes of a host file that may have been left.
      const uint32_t expected = static_cast<FileStep>(k) == FileStep::kDelete ? 2 : 0;
      EXPECT_EQ(StepCount(static_cast<FileStep>(k)), expected) << k;
    }
    EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/QJSORT2.KV0")));
  }
}

// A host file that a run ended before its end left is deleted also when
// the file is kept in memory, and never read.
TEST_F(SortWorkFileTest, DeleteInMemoryRemovesALeftHostFile) {
  test::WriteFileBytes(dir_.Path("A/QJSORT3.KV0"), std::string(48, 'x'));
  SortWorkFile f("A:QJSORT3.KV0");
  f.KeepInMemory(4);
  EXPECT_EQ(f.Open(), kFailed);
  ASSERT_EQ(f.Create(), kOk);
  WordRecord r;
  EXPECT_EQ(f.Read(0, r), kEndOfFile);
  ASSERT_EQ(f.Close(), kOk);
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/QJSORT3.KV0")), std::string(48, 'x'));
  EXPECT_EQ(f.Delete(), kOk);
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/QJSORT3.KV0")));
}

}  // namespace
}  // namespace kv::test
