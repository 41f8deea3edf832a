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

#include "common/default_config.h"
#include "common/error_flag.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/host_path.h"

namespace kv::test {

TempProgramDir::TempProgramDir() { Init(DefaultConfiguration()); }
TempProgramDir::TempProgramDir(const Configuration& config) { Init(config); }

void TempProgramDir::Init(const Configuration& config) {
  // The tests need no fsync system calls: what a power cut would keep is
  // modelled by the fault seam, which takes the commit points as they are
  // (see platform/fault.h). A test that sets the variable itself keeps it.
  ::setenv("KV_NOFSYNC", "1", /*overwrite=*/0);
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) != nullptr) old_cwd_ = cwd;
  std::string base = std::filesystem::temp_directory_path().string() + "/kvtest.XXXXXX";
  std::string buf = base;
  char* made = ::mkdtemp(buf.data());
  if (made == nullptr) {
    ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
    return;
  }
  path_ = made;
  if (::chdir(path_.c_str()) != 0) ADD_FAILURE() << "chdir failed";
  ::mkdir("A", 0755);
  WriteFileBytes(path_ + "/KVSYS.COM", ConfigBytes(config));
  ResetRunState();
  ClearFaults();
  ReloadDriveMap();
}

TempProgramDir::~TempProgramDir() {
  SetConsole(nullptr);
  ClearFaults();
  if (!old_cwd_.empty() && ::chdir(old_cwd_.c_str()) != 0) {
    ADD_FAILURE() << "cannot return to " << old_cwd_;
  }
  if (!path_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
}

std::string TempProgramDir::Path(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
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

std::string ConfigBytes(const Configuration& config) {
  return std::string(reinterpret_cast<const char*>(config.image.data()), config.image.size());
}

}  // namespace kv::test
