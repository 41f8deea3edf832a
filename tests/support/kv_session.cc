/*
 * Runs the built programs through the shell, or a program function inside the test process, and
 * hands back what they wrote. PrepareKvSessions has to come before KvSession, which relies on its
 * KV.BAT and its editor link. Input and output pass through files in the program directory, so
 * each run replaces those of the one before.
 */
#include "tests/support/kv_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "common/error_flag.h"
#include "platform/console.h"

namespace kv::test {

void PrepareKvSessions(const TempProgramDir& dir, const std::string& bin) {
  ::mkdir(dir.Path("path").c_str(), 0755);
  EXPECT_EQ(::symlink((bin + "/kvfakeedit").c_str(), dir.Path("path/editor").c_str()), 0);
  WriteFileBytes(dir.Path("KV.BAT"), "KVMENY\r\nKV0\r\n");
}

std::string KvSession(const TempProgramDir& dir, const std::string& bin, const std::string& input,
                      const std::string& edited) {
  WriteFileBytes(dir.Path("input"), input);
  WriteFileBytes(dir.Path("edited"), edited);
  // The private folder comes first on PATH so that `editor` resolves to the scripted one. Error
  // output is merged into the returned text.
  const std::string command = "cd '" + dir.path() + "' && PATH='" + dir.Path("path") +
                              ":/usr/bin:/bin' KVFAKE_TEXT_FILE='" + dir.Path("edited") +
                              "' LC_ALL=C '" + bin + "/kv' <input >output 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return ReadFileBytes(dir.Path("output"));
}

std::pair<int, std::string> Kvcheck(const TempProgramDir& dir, const std::string& bin,
                                    const std::string& args, const std::string& locale) {
  const std::string command = "cd '" + dir.path() + "' && LC_ALL=" + locale + " '" + bin +
                              "/kvcheck' " + args + " >check.out 2>&1";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(dir.Path("check.out"))};
}

std::string RunHere(int (*program)(), const std::string& input) {
  StringConsole console(input);
  SetConsole(&console);
  ResetRunState();
  program();
  // Detaches the local console before it is destroyed; its collected output can still be read.
  SetConsole(nullptr);
  return console.output();
}

}  // namespace kv::test
