// One session at a time: the real kv and programs on one program directory,
// and on two program directories that share a data disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

extern char** environ;

namespace kv::test {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kBin = KV_BIN_DIR;

// A program started in `dir` with pipes for stdin and for stdout and stderr,
// in a process group of its own.
class Running {
 public:
  Running(const std::string& program, const std::string& dir, const std::string& path_dirs = "") {
    std::vector<std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string v = *e;
      const std::string key = v.substr(0, v.find('='));
      if (key != "LC_ALL" && key != "LANG" && key != "PATH") vars.push_back(v);
    }
    vars.push_back("LC_ALL=C");
    const char* path = std::getenv("PATH");
    vars.push_back("PATH=" + path_dirs + (path_dirs.empty() ? "" : ":") + (path ? path : ""));
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &fa, &attr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~Running() {
    if (in_ >= 0) ::close(in_);
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }
  // Reads the output until it holds `marker` (or ends); returns all of it.
  std::string ReadUntil(const std::string& marker) {
    char buf[4096];
    while (output_.find(marker) == std::string::npos) {
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) break;
      output_.append(buf, static_cast<size_t>(n));
    }
    return output_;
  }
  // Types `input` (a program that has ended reads none of it).
  void Type(const std::string& input) {
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    (void)!::write(in_, input.data(), input.size());
    ::sigaction(SIGPIPE, &old, nullptr);
  }
  // Types `input`, closes stdin, and waits for the end: the exit status.
  int Finish(const std::string& input) {
    Type(input);
    ::close(in_);
    in_ = -1;
    ReadUntil(std::string(1, '\0'));  // to the end of the output
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Kills the whole process group (kv and the program it runs).
  void Kill() {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    ReadUntil(std::string(1, '\0'));
  }
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string output_;
};

// Every file below `dir` with its bytes and its modification time.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat st;
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files[e.path().string()] = std::to_string(st.st_mtim.tv_sec) + "." +
                               std::to_string(st.st_mtim.tv_nsec) + ":" +
                               ReadFileBytes(e.path().string());
  }
  return files;
}

std::string Real(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) != nullptr ? buf : path;
}

class OneSessionTest : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    for (const char* p : {"kvmeny", "kvnew", "kvupd", "kvmain", "kvinst", "kvadapt"}) {
      if (::access((kBin + "/" + p).c_str(), X_OK) != 0) GTEST_SKIP() << p << " is not built";
    }
    WriteFileBytes(dir_.Path("KV.BAT"), "KVMENY\r\nKV0\r\n");
  }
  // A second program directory beside the first, with its configuration.
  std::string OtherProgramDir(const std::string& name) {
    const std::string dir = dir_.Path(name);
    ::mkdir(dir.c_str(), 0755);
    ::mkdir((dir + "/A").c_str(), 0755);
    WriteFileBytes(dir + "/KVSYS.COM", ReadFileBytes(dir_.Path("KVSYS.COM")));
    WriteFileBytes(dir + "/KV.BAT", "KVMENY\r\nKV0\r\n");
    return dir;
  }
  static const char* MenuPrompt() { return "Befehl eingeben: "; }
};

TEST_F(OneSessionTest, ASecondStartOnTheSameProgramDirectoryIsRefused) {
  Running first(kBin + "/kv", dir_.path());
  ASSERT_NE(first.ReadUntil(MenuPrompt()).find(MenuPrompt()), std::string::npos);
  const auto before = Snapshot(dir_.path());
  const std::string line =
      "Das System wird schon benutzt: Programmverzeichnis " + Real(dir_.path()) + "\r\n";
  // kv, and each program started on its own.
  for (const char* p : {"kv", "kvmeny", "kvnew", "kvupd", "kvmain", "kvinst", "kvadapt"}) {
    Running second(kBin + "/" + p, dir_.path());
    EXPECT_EQ(second.Finish("B\nX\n"), 3) << p;
    EXPECT_EQ(second.output(), line) << p;
    EXPECT_EQ(Snapshot(dir_.path()), before) << p;
  }
  EXPECT_EQ(first.Finish("B\n"), 0);
}

// The second program directory maps drive A to the first one's. While the
// first session is away in the word processor (between its programs), the
// second one's menu finds the data disk in use.
TEST_F(OneSessionTest, TwoProgramDirectoriesThatShareADataDisk) {
  const std::string two = OtherProgramDir("two");
  WriteFileBytes(two + "/KVDRIVES.MAP", "A=" + dir_.Path("A") + "\n");
  const std::string bin = dir_.Path("bin");
  ::mkdir(bin.c_str(), 0755);
  // The stand-in counts the folders it holds open: kv gives it none of the
  // session's, so an editor left running cannot keep the session.
  WriteFileBytes(bin + "/waiter",
                 "#!/bin/sh\nn=0; for f in /proc/$$/fd/*; do [ -d \"$f\" ] && n=$((n+1)); done\n"
                 "echo waiting with $n folders; read line\n");
  ::chmod((bin + "/waiter").c_str(), 0755);
  WriteFileBytes(dir_.Path("KV.BAT"), "KVMENY\r\nWAITER\r\n");
  Running first(kBin + "/kv", dir_.path(), bin);
  ASSERT_NE(first.ReadUntil(MenuPrompt()).find(MenuPrompt()), std::string::npos);
  first.Type("B\n");
  ASSERT_NE(first.ReadUntil("folders").find("waiting with 0 folders"), std::string::npos);
  const auto before = Snapshot(dir_.path());
  for (const char* p : {"kv", "kvmeny", "kvmain"}) {
    Running second(kBin + "/" + p, two);
    EXPECT_EQ(second.Finish("B\n"), 3) << p;
    EXPECT_EQ(second.output(),
              "Das System wird schon benutzt: Datenplatte A: " + Real(dir_.Path("A")) + "\r\n")
        << p;
    EXPECT_EQ(Snapshot(dir_.path()), before) << p;
  }
  EXPECT_EQ(first.Finish("\n"), 0);
  // With the first session ended, the second one works.
  Running again(kBin + "/kv", two);
  EXPECT_EQ(again.Finish("B\n"), 0);
  EXPECT_NE(again.output().find(MenuPrompt()), std::string::npos);
}

// A session killed in the middle (kv and the menu it runs) leaves no lock.
TEST_F(OneSessionTest, AKilledSessionDoesNotBlockTheNext) {
  {
    Running first(kBin + "/kv", dir_.path());
    ASSERT_NE(first.ReadUntil(MenuPrompt()).find(MenuPrompt()), std::string::npos);
    first.Kill();
  }
  // The kernel lets go of the locks as the processes end.
  for (int i = 0; i < 500; ++i) {
    const int fd = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    if (free) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Running next(kBin + "/kv", dir_.path());
  EXPECT_EQ(next.Finish("B\n"), 0);
  EXPECT_NE(next.output().find(MenuPrompt()), std::string::npos);
}

}  // namespace
}  // namespace kv::test
