/*
 * Forks a child that locks the folder and keeps the lock until the destructor tells it to exit,
 * with one pipe for the child's answer and one for that signal.
 */
#include "tests/support/held_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::test {

HeldFolder::HeldFolder(const std::string& path) {
  int ready[2], done[2];
  if (::pipe(ready) != 0) return;
  if (::pipe(done) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    // LOCK_NB makes the child answer 'n' at once if the folder is already locked, instead of
    // leaving the constructor waiting.
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char c;
    (void)!::read(done[0], &c, 1);
    _exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  done_ = done[1];
  char ok = 'n';
  held_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 'y';
  ::close(ready[0]);
}

HeldFolder::~HeldFolder() {
  // The child has its own copy of this write end, so closing ours would not end its read; the byte
  // does.
  if (done_ >= 0) {
    (void)!::write(done_, "x", 1);
    ::close(done_);
  }
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

}  // namespace kv::test
