// One session at a time: exclusive locks on the program directory and on
// the data disks a session works on.
//
// A lock is flock(LOCK_EX) on the folder itself (its real folder, wherever a
// link or the drive map leads), so two program directories that share a
// data disk through their drive maps lock the same thing, no lock file
// appears in any folder, and the kernel lets go of the lock when the process
// holding it dies: a killed session never blocks the next.
//
// The driver kv locks the program directory for its whole run and opens the
// folders of the drives present at its start; the system programs it starts
// inherit those descriptors (nothing else tells them). A program locks a
// folder through an inherited descriptor of that folder, so that a lock it
// takes on a data disk stays with the driver's session after the program
// has ended, and its lock on the program directory is the driver's own. A
// program started on its own has no such descriptor and locks the folder
// itself, for its run. Whether a lock is really held is always asked of
// the kernel, so an inherited descriptor that is no lock of this session
// cannot pass for one.
#ifndef KV_PLATFORM_SESSION_LOCK_H_
#define KV_PLATFORM_SESSION_LOCK_H_

#include <string>
#include <vector>

namespace kv {

// Exit status of a program (and of kv) that found the system in use.
inline constexpr int kInUseExitStatus = 3;

// Holds the lock on the folder of `drive` (0 = the program directory) for
// this process. True when it is held (also when this process holds it
// already, or the drive is absent: there is nothing to guard); false when
// another session holds it, or when the folder cannot be locked at all (a
// file system without locks): a session that cannot be guarded does not
// start. RefusalLine says which.
bool LockDriveFolder(char drive);

// Lets go of the locks this process took itself; those held through the
// driver's descriptors stay with its session. For the end of a program run.
void ReleaseFolderLocks();

// For the driver, after it has locked the program directory: opens the
// folder of every present drive and leaves its descriptors, and that of the
// lock, open across the start of programs. Returns all of them, so that
// the driver can close them for programs that are not the system's own.
std::vector<int> ShareFoldersWithPrograms();

// The one line that says the system is in use, and where: the drive
// (0 = the program directory) and the host folder.
std::string InUseLine(char drive);

// The one line that says the folder of `drive` cannot be locked (its file
// system has no locks), and where.
std::string NoLockLine(char drive);

// The line for the last refusal of LockDriveFolder(drive): InUseLine or
// NoLockLine.
std::string RefusalLine(char drive);

// The locks of one program run. Claim locks the folder of a drive
// (0 = the program directory) or, when it cannot, writes RefusalLine to the
// console and returns false: the program then ends at once with
// kInUseExitStatus, before it has written anything. The guard's
// end lets go of the locks the run took itself.
class SessionGuard {
 public:
  SessionGuard() = default;
  ~SessionGuard() { ReleaseFolderLocks(); }
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;
  bool Claim(char drive);
};

}  // namespace kv

#endif  // KV_PLATFORM_SESSION_LOCK_H_
