// Shared helpers for the tests: a fresh program directory per test and whole
// file reads and writes on host paths.
#ifndef KV_TESTS_SUPPORT_TEST_ENV_H_
#define KV_TESTS_SUPPORT_TEST_ENV_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/config.h"

namespace kv::test {

// A fresh temporary program directory for one test. The constructor creates
// it, makes it the current directory, creates the drive folder "A", writes
// KVSYS.COM (the delivered configuration, or `config` when given) and resets
// the run state (kv::ResetRunState, kv::ClearFaults, kv::ReloadDriveMap); it
// also turns the fsync system calls off (KV_NOFSYNC=1, unless set already).
// The destructor returns to the previous directory, puts the standard console
// back and removes the folder with everything in it.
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

 private:
  void Init(const Configuration& config);
  std::string path_;
  std::string old_cwd_;
};

// A GoogleTest fixture owning a TempProgramDir.
class ProgramDirTest : public ::testing::Test {
 protected:
  TempProgramDir dir_;
};

// Whole contents of a host file ("" when it cannot be read; see FileExistsOnHost).
std::string ReadFileBytes(const std::string& host_path);
// Writes (replacing) a host file; creates no folders.
void WriteFileBytes(const std::string& host_path, std::string_view bytes);
bool FileExistsOnHost(const std::string& host_path);

// The configuration image as the bytes of KVSYS.COM.
std::string ConfigBytes(const Configuration& config);

}  // namespace kv::test

#endif  // KV_TESTS_SUPPORT_TEST_ENV_H_
