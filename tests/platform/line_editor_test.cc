// The console at a terminal: the probe runs on a pseudo terminal and gets
// keys as a terminal sends them; what it read comes back as "[line]".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

const std::string kProbe = KV_CONSOLE_PROBE;
const std::string kUp = "\x1b[A", kLeft = "\x1b[D", kRight = "\x1b[C";
const std::string kHome = "\x1b[H", kEnd = "\x1b[F", kDelete = "\x1b[3~";

struct PtyRun {
  std::string output;
  int status = 0;
};

// The terminal's settings as its program set them (seen from the master).
bool LineMode(int master) {
  struct termios t;
  return ::tcgetattr(master, &t) != 0 || (t.c_lflag & ICANON) != 0;
}

// Runs the probe with `args` (LINES MAX FLAGS, FLAGS with "p") on a pseudo
// terminal; each chunk of `keys` is typed once the next prompt is there. On
// a terminal of type "dumb" (no line editor, the terminal stays in line
// mode) all keys are typed at the first prompt.
PtyRun RunOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& keys,
                     const char* locale = "C.UTF-8", const char* term = "xterm",
                     bool ctrl_c_ignored = false) {
  const bool line_editor = std::string(term) != "dumb";
  PtyRun run;
  int master = -1;
  struct winsize ws = {25, 80, 0, 0};
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    ::setenv("TERM", term, 1);
    ::setenv("LC_ALL", locale, 1);
    if (ctrl_c_ignored) ::signal(SIGINT, SIG_IGN);
    std::vector<char*> argv = {const_cast<char*>(kProbe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(kProbe.c_str(), argv.data());
    _exit(127);
  }
  EXPECT_GT(pid, 0);
  size_t typed = 0, prompts_seen = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "probe did not finish; output so far: " << run.output;
      ::kill(pid, SIGKILL);
      break;
    }
    struct pollfd p = {master, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char buf[4096];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;  // the probe has ended
      run.output.append(buf, static_cast<size_t>(n));
    }
    // The editor writes the prompt again from the line start; the keys are
    // typed once it has also taken the terminal out of line mode.
    size_t at = 0, count = 0;
    while ((at = run.output.find("\r> ", at)) != std::string::npos) ++count, at += 3;
    if (!line_editor && typed == 0 && run.output.find("> ") != std::string::npos) {
      for (const std::string& k : keys) (void)!::write(master, k.data(), k.size());
      typed = keys.size();
    }
    if (line_editor && count > prompts_seen && typed < keys.size() && !LineMode(master)) {
      prompts_seen = count;
      (void)!::write(master, keys[typed].data(), keys[typed].size());
      ++typed;
    }
  }
  ::waitpid(pid, &run.status, 0);
  ::close(master);
  return run;
}

// A line the probe wrote back (the terminal turns its LF into CR LF).
bool Has(const PtyRun& run, const std::string& text) {
  return run.output.find(text + "\r\r\n") != std::string::npos;
}

class LineEditorTest : public kv::test::ProgramDirTest {};

TEST_F(LineEditorTest, EditingKeysWorkWithinTheLine) {
  struct Case {
    std::string keys, read;
  };
  const std::vector<Case> cases = {
      {"abc" + kLeft + kLeft + "X\r", "[aXbc]"},
      {"mn" + kHome + "Z" + kEnd + "Y\r", "[ZmnY]"},
      {"abc" + kHome + kDelete + kRight + "\x7f" + "d\r", "[dc]"},  // Delete, Backspace
      {"abc\x08\r", "[ab]"},
      // Keys the editor does not know: their whole sequence is dropped.
      {"a\x1b[5~\x1b[1;5C\x1bOP\x1b"
       "xb\x0c\r",
       "[ab]"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e\r",
       "[Gr\xC3\xBC\xC3\x9F"
       "e]"},
      // Keys beyond the 79th character are refused.
      {std::string(100, 'x') + kLeft + kLeft + "y\r", "[" + std::string(79, 'x') + "]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    PtyRun run = RunOnTerminal({"1", "79", "p"}, {c.keys});
    EXPECT_TRUE(Has(run, c.read)) << run.output;
    EXPECT_EQ(run.output.find('\x1b' + std::string("[") + "5~"), std::string::npos);
  }
}

// Without the line editor (TERM=dumb) the terminal passes the keys'
// sequences on in the line: they are dropped, so that up and RETURN is no
// command "A" and left arrows add nothing to a search word.
TEST_F(LineEditorTest, KeySequencesReachNoLineWithoutTheEditor) {
  PtyRun run = RunOnTerminal({"4", "79", "cp"},
                             {"f stra\xC3\x9F"
                              "e" +
                                  kLeft + kLeft + "\r",
                              kUp + "\r",
                              "a\x1b[15~\x1bOP\x1b"
                              "xb\r",
                              "\x1b[1;5Cz\r"},
                             "C.UTF-8", "dumb");
  EXPECT_TRUE(Has(run,
                  "[f stra\xC3\x9F"
                  "e]"))
      << run.output;
  EXPECT_TRUE(Has(run, "[]")) << run.output;
  EXPECT_TRUE(Has(run, "[ab]")) << run.output;
  EXPECT_TRUE(Has(run, "[z]")) << run.output;
}

TEST_F(LineEditorTest, CommandLinesAreKeptInTheSharedHistoryAnswersAreNot) {
  PtyRun first = RunOnTerminal({"3", "79", "cp"}, {"eins\r", "zwei\r", kUp + kUp + "!\r"});
  EXPECT_TRUE(Has(first, "[eins!]")) << first.output;
  // A later program finds the lines in the history file.
  PtyRun second = RunOnTerminal({"1", "79", "cp"}, {kUp + "\r"});
  EXPECT_TRUE(Has(second, "[eins!]")) << second.output;
  // An answer neither comes from nor goes into the history.
  PtyRun answer = RunOnTerminal({"1", "79", "p"}, {kUp + "ja\r"});
  EXPECT_TRUE(Has(answer, "[ja]")) << answer.output;
  PtyRun after = RunOnTerminal({"1", "79", "cp"}, {kUp + "\r"});
  EXPECT_TRUE(Has(after, "[eins!]")) << after.output;
}

TEST_F(LineEditorTest, CtrlCClearsACommandLineCancelsAnAnswerOrInterrupts) {
  PtyRun command = RunOnTerminal({"1", "79", "cip"}, {"abc\x03"
                                                      "d\r"});
  EXPECT_TRUE(Has(command, "[d]")) << command.output;
  // After Ctrl-C, up begins again with the newest command line.
  PtyRun again =
      RunOnTerminal({"3", "79", "cip"}, {"eins\r", "zwei\r", kUp + kUp + "\x03" + kUp + "\r"});
  const size_t first = again.output.find("[zwei]\r\r\n");
  EXPECT_NE(first, std::string::npos) << again.output;
  EXPECT_NE(again.output.find("[zwei]\r\r\n", first + 1), std::string::npos) << again.output;
  PtyRun answer = RunOnTerminal({"2", "79", "ip"}, {"abc\x03", "e\r"});
  EXPECT_TRUE(Has(answer, "<interrupted>")) << answer.output;
  EXPECT_TRUE(Has(answer, "[e]")) << answer.output;
  // Not caught: the program ends as by SIGINT; ignored (as the session
  // starts its programs), it clears the line.
  PtyRun died = RunOnTerminal({"1", "79", "p"}, {"abc\x03"});
  EXPECT_TRUE(WIFSIGNALED(died.status) && WTERMSIG(died.status) == SIGINT) << died.output;
  PtyRun ignored = RunOnTerminal({"1", "79", "p"},
                                 {"abc\x03"
                                  "d\r"},
                                 "C.UTF-8", "xterm", true);
  EXPECT_TRUE(Has(ignored, "[d]")) << ignored.output;
}

// Keys that are no editing key reach none of the editor's own commands: a
// control key does nothing (Ctrl-R would open a search, Ctrl-V quote, Ctrl-W
// and Ctrl-Y cut and paste); a byte from 0x80 up is a character of the
// locale's set or is refused (in the C locale every one: Meta-X, D8, would
// open the editor's command prompt).
TEST_F(LineEditorTest, KeysOutsideTheEditingKeysReachNoCommandOfTheEditor) {
  struct Case {
    const char* locale;
    std::string keys, read;
  };
  const std::vector<Case> cases = {
      {"C", "a\xd8'\r", "[a']"},
      {"C", "a\x84\x9a\xe1\xff" + std::string("b\r"), "[ab]"},
      {"C.UTF-8", "a\xd8'\r", "[a']"},
      // U+00D8 (O, in code page 437 without the stroke) and U+00FC
      {"C.UTF-8", "\xc3\x98\xc3\xbc\r", "[O\xc3\xbc]"},
      {"C.UTF-8", "a\xc2\x98\xc2\x88" + std::string("b\r"), "[ab]"},  // C1 controls
      {"C.UTF-8", "ab\x12x\x16\x01\x17\x19\x1c\x1a\x14\x0b\x15\x18\x07\x0f\r", "[abx]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.read);
    PtyRun run = RunOnTerminal({"1", "79", "cip"}, {c.keys}, c.locale);
    EXPECT_TRUE(Has(run, c.read)) << run.output;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
  }
}

}  // namespace
