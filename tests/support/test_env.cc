/*
 * Gives each test its own program directory and checks the database left in it. Init enters the
 * directory and resets the global run state; the destructor runs the check, goes back and deletes
 * the folder. current_dir points to the innermost live TempProgramDir and outer_ to the one before
 * it, so objects may nest if they end in reverse order. The free functions pass a test's wishes to
 * the current object, and CheckDatabaseNow uses them up.
 */
#include "tests/support/test_env.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "check/database_check.h"
#include "common/default_config.h"
#include "common/error_flag.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/host_path.h"

namespace kv::test {

namespace {

TempProgramDir* current_dir = nullptr;

}  // namespace

void SkipCurrentDatabaseCheck(std::string_view why) {
  // Without a live TempProgramDir the call has no effect.
  if (current_dir != nullptr) current_dir->SkipDatabaseCheck(why);
}

void ExpectCurrentDatabaseProblems(std::vector<std::string> parts) {
  if (current_dir != nullptr) current_dir->ExpectDatabaseProblems(std::move(parts));
}

void MarkDatabaseCrafted() {
  if (current_dir != nullptr) current_dir->CheckStructureOnly();
}

TempProgramDir::TempProgramDir() { Init(DefaultConfiguration()); }
TempProgramDir::TempProgramDir(const Configuration& config) { Init(config); }

void TempProgramDir::Init(const Configuration& config) {
  // The tests need no fsync system calls: what a power cut would keep is
  // modelled by the fault seam, which takes the commit points as they are
  // (see platform/fault.h). A test that sets the variable itself keeps it.
  ::setenv("KV_NOFSYNC", "1", /*overwrite=*/0);
  char cwd[PATH_MAX];
  // If this fails, old_cwd_ stays empty and the destructor neither checks the database nor changes
  // directory.
  if (::getcwd(cwd, sizeof cwd) != nullptr) old_cwd_ = cwd;
  std::string base = std::filesystem::temp_directory_path().string() + "/kvtest.XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable buffer.
  std::string buf = base;
  char* made = ::mkdtemp(buf.data());
  if (made == nullptr) {
    ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
    return;
  }
  path_ = made;
  outer_ = current_dir;
  current_dir = this;
  // Has to come before the drive folder is made, because that path is relative.
  if (::chdir(path_.c_str()) != 0) ADD_FAILURE() << "chdir failed";
  ::mkdir("A", 0755);
  WriteFileBytes(path_ + "/KVSYS.COM", ConfigBytes(config));
  ResetRunState();
  ClearFaults();
  ReloadDriveMap();
}

void TempProgramDir::ExpectDatabaseProblems(std::vector<std::string> parts) {
  expected_problems_ = std::move(parts);
}

void TempProgramDir::SkipDatabaseCheck(std::string_view why) {
  (void)why;
  skip_check_ = true;
}

void TempProgramDir::CheckDatabaseNow() {
  // The settings are copied and cleared before the first return, so even a skipped check uses them
  // up and a later one starts from the defaults.
  const bool skip = skip_check_;
  const bool structure_only = structure_only_;
  structure_only_ = false;
  const bool stop_words_changed = stop_words_changed_;
  stop_words_changed_ = false;
  std::vector<std::string> expected = std::move(expected_problems_);
  expected_problems_.clear();
  skip_check_ = false;
  if (skip || path_.empty()) return;
  // A disk without one of the two is no database (a test of what the
  // programs do without it).
  if (!FileExistsOnHost(Path("A/ACCESS.KV0")) || !FileExistsOnHost(Path("A/DOC.KV0"))) {
    // Expected problems cannot be reported without a database, so this counts as a failure rather
    // than a silent pass.
    if (!expected.empty()) ADD_FAILURE() << "no database on drive A to check";
    return;
  }
  // Faults that the test set up must not disturb the check's own file access.
  ClearFaults();
  check::CheckOptions options;
  options.agreement = !structure_only;
  options.stop_words_as_indexed = !stop_words_changed;
  const check::CheckReport report = check::CheckDatabase('A', options);
  std::vector<bool> matched(expected.size(), false);
  std::string unexpected;
  for (const check::Problem& p : report.problems) {
    const std::string line = p.Line();
    bool known = false;
    // The search goes on after a hit: one line may satisfy several parts, and one part several
    // lines. The parts "A:DOC.KV0" and "Satz 17" are both matched by the line "A:DOC.KV0 Satz 17:
    // liegt in den Ketten".
    for (size_t i = 0; i < expected.size(); ++i) {
      if (line.find(expected[i]) != std::string::npos) {
        matched[i] = true;
        known = true;
      }
    }
    if (!known) unexpected += line + "\n";
  }
  // An expected problem does not excuse this outcome.
  if (report.outcome == check::Outcome::kCannotCheck) {
    ADD_FAILURE() << "the database on drive A cannot be checked: " << report.failure;
  }
  if (!unexpected.empty()) {
    ADD_FAILURE() << "the database check reports on drive A:\n" << unexpected;
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!matched[i]) ADD_FAILURE() << "the database check does not report: " << expected[i];
  }
}

TempProgramDir::~TempProgramDir() {
  SetConsole(nullptr);
  ClearFaults();
  // Runs while the directory is still the current one and its files still exist.
  if (!old_cwd_.empty()) CheckDatabaseNow();
  // An object whose mkdtemp failed never became current, so the pointer is left alone then.
  if (current_dir == this) current_dir = outer_;
  if (!old_cwd_.empty() && ::chdir(old_cwd_.c_str()) != 0) {
    ADD_FAILURE() << "cannot return to " << old_cwd_;
  }
  if (!path_.empty()) {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
}

std::string TempProgramDir::Path(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

std::string OwnFolder() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the length comes from n. "/x/bin/tests" is then cut at
  // its last slash to "/x/bin".
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

std::string ReadFileBytes(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileBytes(const std::string& host_path, std::string_view bytes) {
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << host_path;
}

bool FileExistsOnHost(const std::string& host_path) {
  struct stat st;
  return ::stat(host_path.c_str(), &st) == 0;
}

std::string Echo(std::string_view typed) { return std::string(typed) + "\r\n"; }

std::string ConfigBytes(const Configuration& config) {
  return std::string(reinterpret_cast<const char*>(config.image.data()), config.image.size());
}

}  // namespace kv::test
