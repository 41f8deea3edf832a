// Sessions of the built programs for tests: the driver kv with piped input
// and the scripted word processor, kvcheck, and a program run in the test's
// own process.
#ifndef KV_TESTS_SUPPORT_KV_SESSION_H_
#define KV_TESTS_SUPPORT_KV_SESSION_H_

#include <string>
#include <utility>

#include "tests/support/test_env.h"

namespace kv::test {

// Makes the program directory of `dir` ready for KvSession: KV.BAT, and the
// scripted word processor of `bin` (kvfakeedit) as `editor` on a PATH of
// its own.
void PrepareKvSessions(const TempProgramDir& dir, const std::string& bin);

// One session of `bin`/kv in `dir` on `input` (LC_ALL=C); the word processor
// writes `edited` into the file it is given. Returns what the session wrote.
std::string KvSession(const TempProgramDir& dir, const std::string& bin, const std::string& input,
                      const std::string& edited = "");

// `bin`/kvcheck with `args` in `dir`, under LC_ALL=`locale`: its exit status
// (-1 when it did not exit) and what it printed.
std::pair<int, std::string> Kvcheck(const TempProgramDir& dir, const std::string& bin,
                                    const std::string& args = "A", const std::string& locale = "C");

// Runs `program` (RunUpdateProgram, RunSearchProgram, ...) in this process
// with a console that reads `input`; returns what it wrote.
std::string RunHere(int (*program)(), const std::string& input);

}  // namespace kv::test

#endif  // KV_TESTS_SUPPORT_KV_SESSION_H_
