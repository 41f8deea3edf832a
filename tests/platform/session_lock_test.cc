#include "platform/session_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/fault.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

class SessionLockTest : public test::ProgramDirTest {
 protected:
  void TearDown() override { ReleaseFolderLocks(); }
};

// A descriptor of the folder that holds no lock (one left open by whatever
// started the program) does not pass for the session's lock while another
// process holds it; once that process has ended, the lock is there to take.
TEST_F(SessionLockTest, OnlyAHeldLockCounts) {
  const int stale = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(stale, 0);
  int to_child[2], to_parent[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(to_parent), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
    const char ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    (void)!::write(to_parent[1], &ok, 1);
    char c;
    (void)!::read(to_child[0], &c, 1);
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(to_parent[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_FALSE(LockDriveFolder(0));
  EXPECT_EQ(InUseLine(0).rfind("Das System wird schon benutzt: Programmverzeichnis /", 0), 0u);
  (void)!::write(to_child[1], "x", 1);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(LockDriveFolder(0));
  for (int fd : {stale, to_child[0], to_child[1], to_parent[0], to_parent[1]}) ::close(fd);
}

// The program directory as a drive of its own is the same folder: this
// process holds it once. An absent drive has nothing to lock.
TEST_F(SessionLockTest, OneFolderUnderTwoNamesIsOneLock) {
  test::WriteFileBytes(dir_.Path("KVDRIVES.MAP"), "P=.\n");
  EXPECT_TRUE(LockDriveFolder(0));
  EXPECT_TRUE(LockDriveFolder('P'));
  EXPECT_TRUE(LockDriveFolder('A'));
  EXPECT_TRUE(LockDriveFolder('B'));
}

// A folder that cannot be locked for another reason than another holder (a
// file system without locks) refuses the session as well, with a line of
// its own; the guard never goes on without its lock.
TEST_F(SessionLockTest, AFolderThatCannotBeLockedRefusesTheSession) {
  const struct {
    int error;
    const char* line;
  } cases[] = {
      {ENOLCK, "Das System kann nicht gesperrt werden: Programmverzeichnis /"},
      {EINVAL, "Das System kann nicht gesperrt werden: Programmverzeichnis /"},
      {EWOULDBLOCK, "Das System wird schon benutzt: Programmverzeichnis /"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ArmLockFailure(c.error);
    EXPECT_FALSE(LockDriveFolder(0));
    EXPECT_EQ(RefusalLine(0).rfind(c.line, 0), 0u) << RefusalLine(0);
    StringConsole console;
    SetConsole(&console);
    {
      SessionGuard guard;
      EXPECT_FALSE(guard.Claim(0));
    }
    SetConsole(nullptr);
    EXPECT_EQ(console.output(), RefusalLine(0) + "\r\n");
    ClearFaults();
    EXPECT_TRUE(LockDriveFolder(0));
    ReleaseFolderLocks();
  }
}

}  // namespace
}  // namespace kv::test
