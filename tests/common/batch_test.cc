/*
 * Checks the exact bytes of the batch files that chain the programs together: KV0.BAT chosen by a
 * menu code, KV1.BAT by a return code, and KV.BAT, written without a code. The writers take the
 * word processor, the work file extension and the drive from global state, so the fixture fills
 * the configuration and the disk selection before a test writes anything.
 */
#include "common/batch.h"

#include <gtest/gtest.h>

#include <string>

#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/messages.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

class BatchTest : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    SetConsole(&console_);
    ASSERT_TRUE(LoadConfiguration());
    // Must follow the loading, since the drive is taken from the configuration.
    InitDiskSelection();
  }
  std::string Bat(const char* name) { return test::ReadFileBytes(dir_.Path(name)); }
  // Empty lines to answer the request for RETURN that ends an error report.
  StringConsole console_{"\n\n"};
};

TEST_F(BatchTest, MenuBatchForEveryCase) {
  const std::pair<int, std::string> cases[] = {
      {0, ""},
      {1, "EDITOR A:WORK0.TXT\r\nKVNEW\r\nKV\r\n"},
      {2, "EDITOR A:SYNONYM.TXT\r\nKV\r\n"},
      {3, "EDITOR A:STOPWORD.TXT\r\nKV\r\n"},
      {4, "KVUPD\r\nKV1\r\n"},
      {5, "KVMAIN\r\nKV1\r\n"},
      {6, ""},
      {-1, ""},
  };
  // The codes share one directory, so the empty result for 6 also shows that the lines written for
  // 5 are gone.
  for (const auto& [code, lines] : cases) {
    WriteMenuBatch(code);
    EXPECT_EQ(Bat("KV0.BAT"), lines) << code;
  }
  EXPECT_EQ(console_.output(), "");
}

TEST_F(BatchTest, WordProcessorDriveAndExtensionComeFromTheConfiguration) {
  Config().SetString(kWordProcessorAt, 8, "XE");
  Config().SetString(kWorkExtensionAt, 3, "DOC");
  // Changed after InitDiskSelection and still used: the drive is looked up at the time of writing.
  Disk().drive = 'B';
  WriteMenuBatch(1);
  EXPECT_EQ(Bat("KV0.BAT"), "XE B:WORK0.DOC\r\nKVNEW\r\nKV\r\n");
  WriteReturnBatch(7);
  EXPECT_EQ(Bat("KV1.BAT"), "XE B:WORK0.DOC\r\nKV0\r\n");
}

TEST_F(BatchTest, ReturnAndDriverBatches) {
  const std::pair<int, std::string> cases[] = {
      {0, "KV0\r\n"},
      {1, "KVMENY\r\nKV0\r\n"},
      {6, "KVMENY\r\nKV0\r\n"},
      {7, "EDITOR A:WORK0.TXT\r\nKV0\r\n"},
      {2, ""},
      {5, ""},
  };
  for (const auto& [code, lines] : cases) {
    WriteReturnBatch(code);
    EXPECT_EQ(Bat("KV1.BAT"), lines) << code;
  }
  WriteDriverBatch();
  EXPECT_EQ(Bat("KV.BAT"), "KVMENY\r\nKV0\r\n");
}

TEST_F(BatchTest, ErrorFlagEmptiesOnlyTheMenuBatch) {
  SetErrorFlag();
  WriteMenuBatch(4);
  // Without the flag, code 4 gives KVUPD and KV1.
  EXPECT_EQ(Bat("KV0.BAT"), "");
  WriteReturnBatch(6);
  EXPECT_EQ(Bat("KV1.BAT"), "KVMENY\r\nKV0\r\n");
}

TEST_F(BatchTest, FailedCreateWritesNothingAndFailedCloseIsReported) {
  test::WriteFileBytes(dir_.Path("KV0.BAT"), "OLD\r\n");
  ArmFault(FileStep::kCreate, 1, kFailed);
  WriteMenuBatch(4);
  // The failed create leaves the old content in place.
  EXPECT_EQ(Bat("KV0.BAT"), "OLD\r\n");
  EXPECT_EQ(console_.output(), std::string(msg::kOpenError) +
                                   "KV0.BAT 255\r\nNotieren Sie die Fehlermeldung\r\n"
                                   "und dr\201cken Sie RETURN\r\n");
  console_.ClearOutput();
  ArmFault(FileStep::kClose, 1, kFailed);
  WriteDriverBatch();
  // The 12 covers "KV.BAT" (6), a blank, "255" (3) and CR LF; later output is not compared.
  EXPECT_EQ(console_.output().substr(0, msg::kCloseError.size() + 12),
            std::string(msg::kCloseError) + "KV.BAT 255\r\n");
  // The lines were already written when the close failed.
  EXPECT_EQ(Bat("KV.BAT"), "KVMENY\r\nKV0\r\n");
}

}  // namespace
}  // namespace kv::test
