// The terminal adaptation killed, or its power cut, at every host change; the
// user then runs it again, and KVSYS.COM must be that of an adaptation
// without a crash, with no new configuration file left beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "termadapt/adapt_program.h"
#include "tests/support/crash_loop.h"
#include "tests/termadapt/adapt_fixture.h"

namespace kv::test {
namespace {

void Adapt() {
  static StringConsole console;
  console = StringConsole("a\n3\ny\n");
  SetConsole(&console);
  RunAdaptProgram();
}

TEST_F(AdaptTest, CrashAtEveryStepAndTheAdaptationAgain) {
  WriteNumberedTerminals(4);
  CrashLoop loop;
  loop.root = dir_.path();
  loop.session = Adapt;
  loop.next = Adapt;
  loop.compared = {"A/KVSYS.COM", "A/KVSYS.NEW"};
  const CrashLoopResult result = RunCrashLoop(loop);
  ReportCrashLoop("kvadapt", result);
  EXPECT_GT(result.steps, 0u);
  EXPECT_EQ(result.failures, std::vector<std::string>{});
  EXPECT_EQ(ConfigFile(), Adapted(NumberedTerminal(3)));
}

}  // namespace
}  // namespace kv::test
