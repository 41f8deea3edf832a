#include "tests/support/crash_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace kv::test {

int RunInChild(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    body();
    // The normal end of a program: what is still buffered is flushed at exit.
    std::exit(0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kv::test
