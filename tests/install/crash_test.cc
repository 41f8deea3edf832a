// The installation killed, or its power cut, at every host change; the user
// then runs it again, and KVSYS.COM and KV.BAT must be those of an
// installation without a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/install_program.h"
#include "platform/console.h"
#include "tests/install/install_fixture.h"
#include "tests/support/crash_loop.h"

namespace kv::test {
namespace {

void Install() {
  static StringConsole console;
  console = StringConsole("ed\nAB\n");
  SetConsole(&console);
  RunInstallProgram();
}

TEST_F(InstallTest, CrashAtEveryStepAndTheInstallationAgain) {
  CrashLoop loop;
  loop.root = dir_.path();
  loop.session = Install;
  loop.next = Install;
  loop.compared = {"KVSYS.COM", "KV.BAT"};
  const CrashLoopResult result = RunCrashLoop(loop);
  ReportCrashLoop("kvinst", result);
  EXPECT_GT(result.steps, 0u);
  EXPECT_EQ(result.failures, std::vector<std::string>{});
  EXPECT_NE(ConfigFile(), original_);
}

}  // namespace
}  // namespace kv::test
