// Shared helpers for the tests: a fresh program directory per test and whole
// file reads and writes on host paths.
#ifndef KV_TESTS_SUPPORT_TEST_ENV_H_
#define KV_TESTS_SUPPORT_TEST_ENV_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"

namespace kv::test {

// A fresh temporary program directory for one test. The constructor creates
// it, makes it the current directory, creates the drive folder "A", writes
// KVSYS.COM (the delivered configuration, or `config` when given) and resets
// the run state (kv::ResetRunState, kv::ClearFaults, kv::ReloadDriveMap); it
// also turns the fsync system calls off (KV_NOFSYNC=1, unless set already).
// The destructor checks the database that the test leaves on drive A (when
// ACCESS.KV0 and DOC.KV0 are there) with the database check and fails the
// test on any problem it reports beyond those the test expects; then it
// returns to the previous directory, puts the standard console back and
// removes the folder with everything in it.
class TempProgramDir {
 public:
  TempProgramDir();
  explicit TempProgramDir(const Configuration& config);
  ~TempProgramDir();
  TempProgramDir(const TempProgramDir&) = delete;
  TempProgramDir& operator=(const TempProgramDir&) = delete;

  // Absolute host path of the program directory.
  const std::string& path() const { return path_; }
  // Absolute host path of `relative` inside the program directory.
  std::string Path(std::string_view relative) const;

  // A test that damages the database on purpose names the problems the
  // check must report at the end: each is a part of one report line
  // ("A:DOC.KV0 Satz 17: liegt in den Ketten"), and every line must match one.
  void ExpectDatabaseProblems(std::vector<std::string> parts);
  // The database left is no whole database of the system (a test that builds
  // only the files it reads): it is not checked. `why` says what it lacks.
  void SkipDatabaseCheck(std::string_view why);
  // Its files were laid out apart from each other (texts without an index,
  // an index naming documents that have none): each file's structure is
  // checked, not their agreement (check::CheckOptions::agreement).
  void CheckStructureOnly() { structure_only_ = true; }
  // The stop words were changed after texts had been indexed: the texts are
  // compared with the index as kvcheck does it, allowing for the stop words
  // they were indexed with. (Otherwise the stop words as they are now must
  // be those of every text: check::CheckOptions::stop_words_as_indexed.)
  void StopWordsChanged() { stop_words_changed_ = true; }
  // Checks the database on drive A now, as the destructor does, and forgets
  // the expectations (for a test that goes on with another database).
  void CheckDatabaseNow();

 private:
  void Init(const Configuration& config);
  std::string path_;
  std::string old_cwd_;
  std::vector<std::string> expected_problems_;
  bool skip_check_ = false;
  bool structure_only_ = false;
  bool stop_words_changed_ = false;
  TempProgramDir* outer_ = nullptr;
};

// Helpers that write database files the way no program of the system does
// (a text in DOC.KV0 that no update has indexed, a crafted index) call this:
// the database of the current TempProgramDir is then checked for the
// structure of each file only (CheckStructureOnly).
void MarkDatabaseCrafted();
// SkipDatabaseCheck of the current TempProgramDir, for a test whose fixture
// owns it.
void SkipCurrentDatabaseCheck(std::string_view why);
// ExpectDatabaseProblems of the current TempProgramDir.
void ExpectCurrentDatabaseProblems(std::vector<std::string> parts);

// A GoogleTest fixture owning a TempProgramDir.
class ProgramDirTest : public ::testing::Test {
 protected:
  TempProgramDir dir_;
};

// Whole contents of a host file ("" when it cannot be read; see FileExistsOnHost).
std::string ReadFileBytes(const std::string& host_path);

// The folder of the running test binary, where the programs are built beside
// it ("" when it cannot be told).
std::string OwnFolder();
// Writes (replacing) a host file; creates no folders.
void WriteFileBytes(const std::string& host_path, std::string_view bytes);
bool FileExistsOnHost(const std::string& host_path);

// What the console writes back for a typed line when stdin is not a
// terminal: the line and CR LF.
std::string Echo(std::string_view typed);

// The configuration image as the bytes of KVSYS.COM.
std::string ConfigBytes(const Configuration& config);

}  // namespace kv::test

#endif  // KV_TESTS_SUPPORT_TEST_ENV_H_
