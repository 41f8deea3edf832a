// Runs the kv executable on chains of stand-in programs (small shell scripts
// placed beside a copy of kv) and, when they are built, on the real programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/default_config.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace kv::test {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kBin = KV_BIN_DIR;

struct RunResult {
  std::string output;
  int status = -1;
};

enum class Input { kPipe, kFile };

// Runs `program` in the current directory with `input` on stdin and the
// environment `env` added; collects stdout and stderr.
RunResult RunProgram(const std::string& program, const std::string& input,
                     const std::map<std::string, std::string>& env, Input kind = Input::kPipe,
                     const std::vector<std::string>& args = {}) {
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    std::string key = v.substr(0, v.find('='));
    if (env.count(key) == 0 && key != "LC_ALL" && key != "LANG") vars.push_back(v);
  }
  if (env.count("LC_ALL") == 0) vars.push_back("LC_ALL=C");
  for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);

  int in[2], out[2];
  EXPECT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  std::string input_file;
  if (kind == Input::kPipe) {
    EXPECT_EQ(::pipe(in), 0);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
  } else {
    input_file = "stdin.txt";
    WriteFileBytes(input_file, input);
    posix_spawn_file_actions_addopen(&fa, 0, input_file.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  RunResult r;
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  if (kind == Input::kPipe) {
    ::close(in[0]);
    // kv may end without reading its input (a missing batch file): the
    // write then fails with EPIPE instead of killing the test.
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    if (rc == 0) (void)!::write(in[1], input.data(), input.size());
    ::sigaction(SIGPIPE, &old, nullptr);
    ::close(in[1]);
  }
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    ::close(out[0]);
    return r;
  }
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

void WriteScript(const std::string& path, const std::string& body) {
  WriteFileBytes(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

// A program directory with a private bin folder: a copy of kv, stand-ins for
// the programs, and "kvfake" (the scripted word processor) on PATH.
class DriverChainTest : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    bin_ = dir_.Path("bin");
    ::mkdir(bin_.c_str(), 0755);
    WriteFileBytes(bin_ + "/kv", ReadFileBytes(kBin + "/kv"));
    ::chmod((bin_ + "/kv").c_str(), 0755);
    ASSERT_EQ(::symlink((kBin + "/kvfakeedit").c_str(), (bin_ + "/kvfake").c_str()), 0);
    // Each stand-in reads one line (byte by byte, as the programs do) and
    // writes the batch file prepared for that answer, or the default one.
    const std::string reader =
        "if read -r line || [ -n \"$line\" ]; then echo \"$0 read $line\"; else echo \"$0 end of "
        "input\"; line=EOF; fi\n";
    WriteScript(bin_ + "/kvmeny", reader +
                                      "if [ -f menu_$line ]; then cp menu_$line KV0.BAT; "
                                      "else : > KV0.BAT; fi\n");
    WriteScript(bin_ + "/KVMain", reader +
                                      "if [ -f main_$line ]; then cp main_$line KV1.BAT; "
                                      "else printf 'KVMENY\\r\\nKV0\\r\\n' > KV1.BAT; fi\n");
    WriteScript(bin_ + "/kvnew", "echo \"kvnew copies: $(cat A/WORK0.TXT)\"\n");
    WriteScript(bin_ + "/kvupd", "echo kvupd; printf 'KVMENY\\r\\nKV0\\r\\n' > KV1.BAT\n");
    WriteFileBytes("KV.BAT", "KVMENY\r\nKV0\r\n");
    WriteFileBytes("menu_E", "kvfake A:WORK0.TXT\r\nKVNEW\r\nKV\r\n");
    WriteFileBytes("menu_S", "KVMAIN\r\nKV1\r\n");
    WriteFileBytes("menu_U", "KVUPD\r\nKV1\r\n");
    env_ = {{"PATH", bin_ + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")}};
  }
  RunResult Kv(const std::string& input, Input kind = Input::kPipe) {
    return RunProgram(bin_ + "/kv", input, env_, kind);
  }
  std::string bin_;
  std::map<std::string, std::string> env_;
};

TEST_F(DriverChainTest, ChainWithTheScriptedWordProcessor) {
  env_["KVFAKE_TEXT"] = "Titel\r\nText";
  env_["KVFAKE_LOG"] = dir_.Path("edits.log");
  RunResult r = Kv("E\nX\n");
  EXPECT_EQ(r.status, 0);
  const std::string menu = bin_ + "/kvmeny";
  EXPECT_EQ(r.output, menu + " read E\nkvnew copies: Titel\r\nText\n" + menu + " read X\n");
  EXPECT_EQ(ReadFileBytes(dir_.Path("edits.log")), "A/WORK0.TXT\n");
  EXPECT_EQ(ReadFileBytes(dir_.Path("KV0.BAT")), "");
}

TEST_F(DriverChainTest, ProgramsOfAChainShareOneInputStream) {
  WriteFileBytes("main_F", "KVMENY\r\nKV0\r\n");
  for (Input kind : {Input::kPipe, Input::kFile}) {
    RunResult r = Kv("S\nF\nU\nX\n", kind);
    EXPECT_EQ(r.status, 0);
    const std::string menu = bin_ + "/kvmeny", main = bin_ + "/KVMain";
    EXPECT_EQ(r.output, menu + " read S\n" + main + " read F\n" + menu + " read U\nkvupd\n" + menu +
                            " read X\n")
        << (kind == Input::kPipe ? "pipe" : "file");
  }
}

TEST_F(DriverChainTest, EndOfInputStopsTheChain) {
  for (Input kind : {Input::kPipe, Input::kFile}) {
    // The search would start next, but the input has ended.
    RunResult r = Kv("S\n", kind);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, bin_ + "/kvmeny read S\n");
    // The update needs no input and still runs; the menu after it does not.
    r = Kv("U\n", kind);
    EXPECT_EQ(r.output, bin_ + "/kvmeny read U\nkvupd\n");
  }
  // A last line without its line end is still a line.
  RunResult r = Kv("S\nF");
  EXPECT_EQ(r.output, bin_ + "/kvmeny read S\n" + bin_ + "/KVMain read F\n");
}

TEST_F(DriverChainTest, MissingWordProcessorIsReportedAndTheChainGoesOn) {
  WriteFileBytes("menu_E", "NOSUCHED A:WORK0.TXT\r\nKVNEW\r\nKV\r\n");
  WriteFileBytes(dir_.Path("A/WORK0.TXT"), "old");
  RunResult r = Kv("E\nX\n");
  EXPECT_EQ(r.status, 0);
  const std::string menu = bin_ + "/kvmeny";
  EXPECT_EQ(r.output,
            menu +
                " read E\nkv: Textverarbeitung \"NOSUCHED\" nicht gefunden (eine andere: belmora "
                "install)\r\nkvnew copies: old\n" +
                menu + " read X\n");
}

TEST_F(DriverChainTest, MissingProgramOrBatchFileStopsTheChain) {
  ::unlink((bin_ + "/kvupd").c_str());
  RunResult r = Kv("U\nX\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, bin_ + "/kvmeny read U\nkv: Programm nicht gefunden: KVUPD\r\n");
  ::unlink("KV.BAT");
  r = Kv("X\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "kv: Kein KV.BAT in diesem Verzeichnis. kv startet im Programmverzeichnis,\r\n"
            "kv: das KVSYS.COM, KVTERM.DAT und KV.BAT (von KVINST) enth\204lt;\r\n"
            "kv: tools/start legt eines an (run/).\r\n");
}

// An executable file the system cannot start (no program, no "#!" line).
TEST_F(DriverChainTest, AProgramThatCannotStartStopsTheChain) {
  WriteFileBytes(bin_ + "/kvupd", std::string("\0\1 no program", 13));
  ::chmod((bin_ + "/kvupd").c_str(), 0755);
  RunResult r = Kv("U\nX\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, bin_ + "/kvmeny read U\nkv: KVUPD kann nicht gestartet werden\r\n");
}

// Ctrl-C and Ctrl-\ end no program of the session: the programs start with
// both ignored (a shell script cannot even take them back), except that
// Ctrl-C ends the update, after which the menu comes and is told so.
TEST_F(DriverChainTest, CtrlCAndCtrlBackslashEndNoProgramOfTheSession) {
  const std::string signals = "kill -INT $$; kill -QUIT $$; ";
  WriteScript(bin_ + "/kvnew", signals + "echo kvnew goes on\n");
  const std::string menu_reader =
      "echo \"kvmeny ${KV_UPDATE_INTERRUPTED:-}\"; read -r line || line=EOF; "
      "if [ -f menu_$line ]; then cp menu_$line KV0.BAT; else : > KV0.BAT; fi\n";
  WriteScript(bin_ + "/kvmeny", signals + menu_reader);
  WriteScript(bin_ + "/kvupd", "kill -QUIT $$; echo kvupd; kill -INT $$; echo not here\n");
  // The word processor has the default handling; its end by Ctrl-C is no
  // end of the chain.
  ::unlink((bin_ + "/kvfake").c_str());
  WriteScript(bin_ + "/kvfake", "kill -INT $$\n");
  RunResult r = Kv("U\nE\nX\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "kvmeny \nkvupd\nkvmeny 1\nkvnew goes on\nkvmeny \n");
}

TEST_F(DriverChainTest, BatchFilesThatOnlyHandOverAreStopped) {
  WriteFileBytes("KV.BAT", "KV0\r\n");
  WriteFileBytes("KV0.BAT", "kv\r\n");
  RunResult r = Kv("");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("ohne etwas zu starten: "), std::string::npos);
}

TEST_F(DriverChainTest, UnderUtf8TheEditorGetsUtf8AndTheFileComesBackInCodePage437) {
  locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  freelocale(utf8);
  env_["LC_ALL"] = "C.UTF-8";
  env_["KVFAKE_TEXT"] = "\xC3\xBC\xE2\x82\xAC";  // u umlaut, euro sign
  env_["KVFAKE_APPEND"] = "1";
  WriteFileBytes(dir_.Path("A/WORK0.TXT"), "\204\r\n\x1A\x1A");
  RunResult r = Kv("E\nX\n");
  EXPECT_EQ(r.status, 0);
  std::string text = ReadFileBytes(dir_.Path("A/WORK0.TXT"));
  ASSERT_EQ(text.size(), 128u);
  EXPECT_EQ(text.substr(0, 7), "\204\r\n\201EUR");
  EXPECT_EQ(text.find_first_not_of('\x1A', 7), std::string::npos);
  EXPECT_NE(r.output.find("1 Zeichen ohne Entsprechung im Zeichensatz wurde ersetzt.\r\n"),
            std::string::npos);
}

TEST_F(DriverChainTest, UnderTheCLocaleTheFileIsLeftAlone) {
  env_["KVFAKE_TEXT"] = "\xC3\xBC";
  env_["KVFAKE_APPEND"] = "1";
  WriteFileBytes(dir_.Path("A/WORK0.TXT"), "\204\x1A");
  Kv("E\nX\n");
  EXPECT_EQ(ReadFileBytes(dir_.Path("A/WORK0.TXT")), "\204\x1A\xC3\xBC");
}

// The real menu program, when it is built: KV.BAT from kvmkconf, BEENDEN, and
// the chain ends with an empty KV0.BAT.
TEST(DriverRealProgramsTest, MenuEndsTheWork) {
  if (::access((kBin + "/kvmeny").c_str(), X_OK) != 0) GTEST_SKIP() << "kvmeny is not built";
  test::TempProgramDir dir;
  ASSERT_EQ(RunProgram(kBin + "/kvmkconf", "", {}, Input::kPipe, {"--kv-bat"}).status, 0);
  EXPECT_EQ(ReadFileBytes(dir.Path("KVSYS.COM")), test::ConfigBytes(DefaultConfiguration()));
  EXPECT_EQ(ReadFileBytes(dir.Path("KV.BAT")), "KVMENY\r\nKV0\r\n");
  RunResult r = RunProgram(kBin + "/kv", "B\n", {});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("Belmora"), std::string::npos);
  EXPECT_TRUE(test::FileExistsOnHost(dir.Path("KV0.BAT")));
  EXPECT_EQ(ReadFileBytes(dir.Path("KV0.BAT")), "");
}

// A new document written in the word processor on a UTF-8 host, with the
// euro sign and German quotation marks, under LC_ALL=C: kv takes the file
// back in code page 437 with the usual forms of those characters, says how
// many it replaced (without waiting, input being piped), and the document
// copy stores that text.
TEST(DriverRealProgramsTest, EditorRoundTripTransliteratesAndCounts) {
  if (::access((kBin + "/kvmeny").c_str(), X_OK) != 0) GTEST_SKIP() << "kvmeny is not built";
  test::TempProgramDir dir;
  ASSERT_EQ(RunProgram(kBin + "/kvmkconf", "", {}, Input::kPipe, {"--kv-bat"}).status, 0);
  const std::string bin = dir.Path("bin");
  ::mkdir(bin.c_str(), 0755);
  ASSERT_EQ(::symlink((kBin + "/kvfakeedit").c_str(), (bin + "/editor").c_str()), 0);
  const std::map<std::string, std::string> env = {
      {"PATH", bin + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")},
      {"KVFAKE_TEXT", "Preis 5 \xE2\x82\xAC, \xE2\x80\x9Egut\xE2\x80\x9C, K\xC3\xA4se\n"}};
  RunResult r = RunProgram(kBin + "/kv", "VOR\nTest\nE\nS\nAngebot\n\nB\nB\n", env);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("\r\n3 Zeichen ohne Entsprechung im Zeichensatz wurden ersetzt.\r\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("RETURN dr\201cken\x1B"), std::string::npos);  // no wait when piped
  const std::string term = ReadFileBytes(dir.Path("A/TERM.KV0"));
  EXPECT_NE(term.find("Angebot\r\nPreis 5 EUR, \"gut\", K\204se\r\n\x1A"), std::string::npos);
}

// The README's start command on a fresh program directory: the delivered
// installation, and the main menu of it.
TEST(DriverRealProgramsTest, StartScriptLandsInTheMainMenu) {
  if (::access((kBin + "/kvmeny").c_str(), X_OK) != 0) GTEST_SKIP() << "kvmeny is not built";
  test::TempProgramDir dir;
  const std::string run = dir.Path("run");
  RunResult r = RunProgram("/bin/bash", "B\n",
                           {{"KV_BUILD_DIR", kBin.substr(0, kBin.rfind('/'))},
                            {"KV_RUN_DIR", run},
                            {"KV_NO_BUILD", "1"}},
                           Input::kPipe, {KV_SOURCE_DIR "/tools/start"});
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string menu_start = "\x1B[H\x1B[2JBelmora                                       \r\n";
  EXPECT_EQ(r.output.substr(0, menu_start.size()), menu_start);
  EXPECT_NE(r.output.find("Datenplatte: A. Befehl eingeben: B\r\n"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(run + "/KVSYS.COM"), test::ConfigBytes(DefaultConfiguration()));
  EXPECT_EQ(ReadFileBytes(run + "/KV.BAT"), "KVMENY\r\nKV0\r\n");
  EXPECT_EQ(ReadFileBytes(run + "/KV0.BAT"), "");
  EXPECT_EQ(ReadFileBytes(run + "/KVTERM.DAT"), ReadFileBytes(kBin + "/KVTERM.DAT"));
  struct stat st;
  EXPECT_TRUE(::stat((run + "/A").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

}  // namespace
}  // namespace kv::test
