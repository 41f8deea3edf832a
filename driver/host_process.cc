#include "driver/host_process.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>

#include "driver/batch_line.h"
#include "platform/interrupt.h"

extern char** environ;

namespace kv::driver {
namespace {

// The settings as kv found them, and as the session keeps them (the same
// with NOFLSH: a Ctrl-C or Ctrl-\ typed while no line is edited, which
// the programs ignore, must not throw away the screen output and typed keys
// the terminal still holds).
struct termios g_found;
struct termios g_saved;
bool g_have_saved = false;

void OnTerminate(int sig) {
  if (g_have_saved) ::tcsetattr(0, TCSANOW, &g_found);
  static const char kLineEnd[] = "\r\n";
  (void)!::write(1, kLineEnd, 2);
  _exit(128 + sig);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::string> SearchPath(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (IsExecutableFile(name)) return name;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t pos = 0;
  while (pos <= dirs.size()) {
    size_t end = dirs.find(':', pos);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry means the current directory.
    std::string candidate =
        (end > pos ? dirs.substr(pos, end - pos) : std::string(".")) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    pos = end + 1;
  }
  return std::nullopt;
}

// What the child of a vfork needs, made by the driver beforehand: of the
// driver's memory the child writes only `*exec_error` (and errno).
struct ChildStart {
  const char* path = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  bool int_default = false;   // SIGINT to its default, else it stays ignored
  bool quit_default = false;  // the same for SIGQUIT
  const int* not_for_child = nullptr;
  size_t not_for_child_count = 0;
  struct sigaction defaults = {};
  sigset_t mask;  // the program's signal mask: none blocked
  volatile int* exec_error = nullptr;
};

// The child's part, in a frame of its own below the driver's (whose stack
// it shares): SIGINT and SIGQUIT as the start asks; handlers of the
// driver's own would end at the execve, but a signal that arrives before it
// must not run them in the child. Ends in the program or in _exit.
[[noreturn]] __attribute__((noinline)) void ExecChild(const ChildStart& start) {
  if (start.int_default) ::sigaction(SIGINT, &start.defaults, nullptr);
  if (start.quit_default) ::sigaction(SIGQUIT, &start.defaults, nullptr);
  for (int sig : {SIGHUP, SIGTERM}) {
    struct sigaction seen;
    if (::sigaction(sig, nullptr, &seen) == 0 && seen.sa_handler != SIG_IGN &&
        seen.sa_handler != SIG_DFL) {
      ::sigaction(sig, &start.defaults, nullptr);
    }
  }
  for (size_t i = 0; i < start.not_for_child_count; ++i) ::close(start.not_for_child[i]);
  ::sigprocmask(SIG_SETMASK, &start.mask, nullptr);
  ::execve(start.path, start.argv, start.envp);
  *start.exec_error = errno;
  _exit(127);
}

}  // namespace

std::string OwnFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::optional<std::string> FindInFolder(const std::string& folder, std::string_view upper_name) {
  const std::string lower = Lower(upper_name);
  if (IsExecutableFile(folder + "/" + lower)) return folder + "/" + lower;
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (UpperAscii(e->d_name) == upper_name) found.push_back(e->d_name);
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  for (const std::string& name : found) {
    if (IsExecutableFile(folder + "/" + name)) return folder + "/" + name;
  }
  return std::nullopt;
}

std::optional<std::string> FindCommand(std::string_view name) {
  if (auto lower = SearchPath(Lower(name))) return lower;
  return SearchPath(std::string(name));
}

ExitInfo RunAndWait(const std::string& path, const std::vector<std::string>& args,
                    ChildSignals signals, const std::vector<int>& not_for_child,
                    const ExtraEnvironment& extra_env) {
  ExitInfo info;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  for (const std::string& e : extra_env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  struct sigaction ignore = {}, old_int = {}, old_quit = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);

  // The program is started with vfork: the child runs on the driver's
  // memory, the driver stopped meanwhile, until its execve, so a start maps
  // and copies nothing (a chain of update runs is one start per run). All
  // signals stay blocked until the child has set back the driver's
  // handlers, so none of them runs in the child.
  ChildStart start;
  start.path = path.c_str();
  start.argv = argv.data();
  start.envp = envp.data();
  start.not_for_child = not_for_child.data();
  start.not_for_child_count = not_for_child.size();
  // What is not set back to the default stays ignored, as the driver has it
  // while the child runs (an ignored signal stays ignored across exec).
  start.int_default = signals != ChildSignals::kIgnored;
  start.quit_default = signals == ChildSignals::kDefault;
  start.defaults.sa_handler = SIG_DFL;
  sigemptyset(&start.defaults.sa_mask);
  sigemptyset(&start.mask);
  sigset_t all, before;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, &before);
  volatile int exec_error = 0;
  start.exec_error = &exec_error;
  const pid_t pid = ::vfork();
  if (pid == 0) ExecChild(start);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  if (pid > 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) break;
    }
    info.started = exec_error == 0;  // a failed execve ends the child at once
    if (WIFSIGNALED(status)) {
      info.signal = WTERMSIG(status);
      info.interrupted = info.signal == SIGINT || info.signal == SIGQUIT;
    } else if (WIFEXITED(status)) {
      info.status = WEXITSTATUS(status);
    }
  }
  RestoreTerminal();
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  return info;
}

void GuardTerminal() {
  if (::isatty(0) == 1 && ::tcgetattr(0, &g_found) == 0) {
    g_have_saved = true;
    g_saved = g_found;
    g_saved.c_lflag |= NOFLSH;
    ::tcsetattr(0, TCSANOW, &g_saved);
  }
  struct sigaction sa = {};
  sa.sa_handler = OnTerminate;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTERM, &sa, nullptr);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGQUIT, &ignore, nullptr);
  // Ctrl-C between two programs only raises a flag, which the chain clears
  // before each program.
  CatchInterrupts();
}

void RestoreTerminal() {
  if (g_have_saved) ::tcsetattr(0, TCSANOW, &g_saved);
}

void LeaveTerminal() {
  if (g_have_saved) ::tcsetattr(0, TCSANOW, &g_found);
}

}  // namespace kv::driver
