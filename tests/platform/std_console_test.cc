// The standard console seen from outside: a probe program reads stdin through
// it while the test owns the other end of the pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kProbe = KV_CONSOLE_PROBE;

// Runs the probe once per entry of `runs` (its arguments), all on the same
// stdin pipe fed with `input`; returns everything they wrote.
std::string RunProbes(const std::string& input, const std::vector<std::vector<std::string>>& runs,
                      const char* locale = "C") {
  int in[2], out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(in[1]);
  std::vector<std::string> env_strings = {std::string("LC_ALL=") + locale};
  std::vector<char*> envp = {env_strings[0].data(), nullptr};
  for (const auto& args : runs) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<char*> argv = {const_cast<char*>(kProbe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    EXPECT_EQ(posix_spawn(&pid, kProbe.c_str(), &fa, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  ::close(in[0]);
  ::close(out[1]);
  std::string output;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  return output;
}

TEST(StdConsoleTest, EchoesEachLineAndLeavesTheRestForTheNextProgram) {
  std::string out = RunProbes("eins\r\nzwei\ndrei\n", {{"1"}, {"2", "3"}, {"1"}});
  EXPECT_EQ(out,
            "eins\r\n[eins]\r\n"
            "zwe\r\n[zwe]\r\ndre\r\n[dre]\r\n"
            "[]\r\n<end>");
}

TEST(StdConsoleTest, ALastLineWithoutLineEndAndOverlongLines) {
  std::string long_line(100, 'x');
  EXPECT_EQ(RunProbes(long_line + "\nletzte", {{"3"}}),
            std::string(79, 'x') + "\r\n[" + std::string(79, 'x') +
                "]\r\nletzte\r\n[letzte]\r\n[]\r\n<end>");
}

TEST(StdConsoleTest, Utf8LocaleConvertsBothWays) {
  locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  freelocale(utf8);
  // Typed "Grüße" arrives as code page 437 and is written back as UTF-8.
  EXPECT_EQ(RunProbes("Gr\xC3\xBC\xC3\x9F"
                      "e\n",
                      {{"1"}}, "C.UTF-8"),
            "Gr\xC3\xBC\xC3\x9F"
            "e\r\n[Gr\xC3\xBC\xC3\x9F"
            "e]\r\n");
  // Under the C locale the bytes pass unchanged.
  EXPECT_EQ(RunProbes("\x81\n", {{"1"}}), "\x81\r\n[\x81]\r\n");
}

}  // namespace
