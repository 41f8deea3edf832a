/*
 * Checks that an armed fault makes the chosen step of one kind report a given code, and that the
 * file calls hand this code to their caller. The first test steps the counters by hand; the second
 * arms each kind just before a real file call and then checks what that call left behind.
 */
#include "platform/fault.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/directory.h"
#include "platform/record_file.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

class FaultTest : public test::ProgramDirTest {};

TEST_F(FaultTest, NthStepFailsOnceOrForGood) {
  // Armed for the second write with code 7, three writes give none, 7, none; the failing one
  // counts too, so the total is 3.
  ArmFault(FileStep::kWrite, 2, 7);
  EXPECT_EQ(TakeFault(FileStep::kWrite), std::nullopt);
  EXPECT_EQ(TakeFault(FileStep::kRead), std::nullopt);  // other kinds count apart
  EXPECT_EQ(TakeFault(FileStep::kWrite), 7);
  EXPECT_EQ(TakeFault(FileStep::kWrite), std::nullopt);
  EXPECT_EQ(StepCount(FileStep::kWrite), 3u);

  ArmFault(FileStep::kRead, 1, 9, /*persistent=*/true);
  EXPECT_EQ(TakeFault(FileStep::kRead), 9);
  EXPECT_EQ(TakeFault(FileStep::kRead), 9);
  ClearFaults();
  EXPECT_EQ(TakeFault(FileStep::kRead), std::nullopt);
  // Clearing also reset the counts, so only the read just taken is counted.
  EXPECT_EQ(StepCount(FileStep::kRead), 1u);
  EXPECT_EQ(StepCount(FileStep::kWrite), 0u);
}

// Each kind of host step returns the armed code and does nothing.
TEST_F(FaultTest, EveryStepKindHonoursTheSeam) {
  std::array<uint8_t, 8> rec{};
  RecordFile f;
  ArmFault(FileStep::kCreate, 1, 255);
  EXPECT_EQ(f.Create("A:X.KV0", 8), 255);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/X.KV0")));

  // The fault was spent on the refused create, so the same call now succeeds.
  ASSERT_EQ(f.Create("A:X.KV0", 8), kOk);
  ArmFault(FileStep::kWrite, 1, 61);
  EXPECT_EQ(f.Write(0, rec), 61);
  EXPECT_EQ(f.SizeInRecords(), 0u);
  ASSERT_EQ(f.Write(0, rec), kOk);
  ArmFault(FileStep::kRead, 1, 62);
  EXPECT_EQ(f.Read(0, rec), 62);
  ArmFault(FileStep::kClose, 1, 255);
  EXPECT_EQ(f.Close(), 255);
  EXPECT_FALSE(f.IsOpen());  // the handle is released all the same

  // The file still exists here, so its absence cannot cause the failure.
  ArmFault(FileStep::kOpen, 1, 255);
  EXPECT_EQ(f.Open("A:X.KV0", 8), 255);
  ArmFault(FileStep::kRename, 1, 255);
  EXPECT_EQ(RenameFile("A:X.KV0", "A:Y.KV0"), 255);
  EXPECT_TRUE(test::FileExistsOnHost(dir_.Path("A/X.KV0")));
  ArmFault(FileStep::kDelete, 1, 255);
  EXPECT_EQ(DeleteFile("A:X.KV0"), 255);
  EXPECT_TRUE(test::FileExistsOnHost(dir_.Path("A/X.KV0")));
  EXPECT_EQ(StepCount(FileStep::kDelete), 1u);
}

}  // namespace
}  // namespace kv::test
