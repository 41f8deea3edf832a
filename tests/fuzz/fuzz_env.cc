/*
 * Gives each fuzz input a clean start and turns its raw bytes into files, faults and typed lines.
 * A target splits its input, calls FreshProgramDir, then writes files and arms faults, and last
 * installs a ScopedConsole. That order matters, because FreshProgramDir empties the folder, clears
 * armed faults and puts the standard console back. The scratch path is kept for the whole process,
 * and the relative file names used here depend on it staying the current directory.
 */
#include "tests/fuzz/fuzz_env.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/command.h"
#include "common/default_config.h"
#include "common/error_flag.h"
#include "platform/fault.h"
#include "platform/host_path.h"
#include "platform/result.h"

namespace kv::fuzz {

namespace {

constexpr size_t kOutputLimit = 1 << 20;

// An empty string means that no scratch directory has been made yet.
std::string& ScratchDir() {
  static std::string dir;
  return dir;
}

// Changes to the root first, so that the process does not stand in the tree being removed.
void RemoveScratchDir() {
  if (ScratchDir().empty()) return;
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(ScratchDir(), ec);
}

void MakeScratchDir() {
  const char* tmp = ::getenv("TMPDIR");
  std::string buf = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kvfuzz.XXXXXX";
  if (::mkdtemp(buf.data()) == nullptr || ::chdir(buf.c_str()) != 0) {
    std::perror("kvfuzz: scratch directory");
    std::abort();
  }
  ScratchDir() = buf;
  // Registered after the path string is constructed, so at exit this handler runs before that
  // string is destroyed.
  std::atexit(RemoveScratchDir);
}

}  // namespace

// The sections are views into `data` and copy nothing. With count 3 and a single mark, two
// sections are found and the resize adds an empty third.
std::vector<std::string_view> SplitSections(const uint8_t* data, size_t size, size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> sections;
  while (sections.size() + 1 < count) {
    const size_t mark = rest.find(kSectionMark);
    if (mark == std::string_view::npos) break;
    sections.push_back(rest.substr(0, mark));
    rest.remove_prefix(mark + kSectionMark.size());
  }
  sections.push_back(rest);
  sections.resize(count);
  return sections;
}

void FreshProgramDir(std::string_view config_bytes) {
  if (ScratchDir().empty()) MakeScratchDir();
  SetConsole(nullptr);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
  ::mkdir("A", 0755);
  if (config_bytes.empty()) {
    const Configuration config = DefaultConfiguration();
    WriteHostFile(
        kConfigFileName,
        std::string_view(reinterpret_cast<const char*>(config.image.data()), config.image.size()));
  } else {
    WriteHostFile(kConfigFileName, config_bytes);
  }
  ResetRunState();
  ClearFaults();
  ReloadDriveMap();
}

void WriteHostFile(const std::string& relative, std::string_view bytes) {
  std::ofstream out(relative, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteIfGiven(const std::string& relative, std::string_view bytes) {
  if (!bytes.empty()) WriteHostFile(relative, bytes);
}

void WriteDatabase(const std::vector<std::string_view>& sections, size_t first) {
  static constexpr const char* kFiles[kDatabaseSections] = {
      "A/ACCESS.KV0", "A/DOC.KV0", "A/TERM.KV0", "A/DUMMY1.KV0", "A/INV.KV0"};
  for (size_t i = 0; i < kDatabaseSections && first + i < sections.size(); ++i) {
    WriteIfGiven(kFiles[i], sections[first + i]);
  }
}

void ArmFaults(std::string_view section) {
  const auto* p = reinterpret_cast<const uint8_t*>(section.data());
  // At most eight faults are taken, and one or two leftover bytes at the end are ignored.
  for (size_t at = 0; at + 3 <= section.size() && at < 3 * 8; at += 3) {
    const auto step = static_cast<FileStep>(p[at] % static_cast<uint8_t>(FileStep::kCount_));
    // First byte 0x80 and second byte 0x03 give 3 * 2 + 1 + 1 = 8; the largest value is 127 * 2 +
    // 1 + 1 = 256, and zero cannot occur.
    const uint32_t nth = (p[at + 1] & 0x7Fu) * 2u + 1u + (p[at] >> 7);
    const bool persistent = (p[at + 1] & 0x80u) != 0;
    Result code = kFailed;
    if (step == FileStep::kRead) code = (p[at + 2] & 1) != 0 ? kEndOfFile : kReadFailed;
    if (step == FileStep::kWrite) code = kWriteFailed;
    ArmFault(step, nth, code, persistent);
  }
}

void UseDefaultConfiguration() {
  Config() = DefaultConfiguration();
  InitDiskSelection();
}

void PrepareTextFile(const std::string& host_name, std::string_view text,
                     std::string_view header_skip) {
  FreshProgramDir();
  UseDefaultConfiguration();
  // Must follow UseDefaultConfiguration, which replaces the whole image. Only the configuration in
  // memory changes; the KVSYS.COM on disk keeps the delivered bytes.
  for (size_t i = 0; i < 2 && i < header_skip.size(); ++i) {
    Config().image[kHeaderSkipAt + i] = static_cast<uint8_t>(header_skip[i]);
  }
  WriteHostFile(host_name, text);
}

void FuzzConsole::Write(std::string_view bytes) {
  // Only the amount is kept: the targets look at no output. KVFUZZ_ECHO=1
  // shows it on stderr, to see what a seed makes a program do.
  static const bool echo = ::getenv("KVFUZZ_ECHO") != nullptr;
  // Tested before the count grows, so the write that crosses the limit is still echoed whole.
  if (echo && !bytes.empty() && written_ < kOutputLimit)
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  written_ += bytes.size();
  // Holding the count just above the limit's reach would echo forever; at the limit itself,
  // echoing stops and the sum cannot creep towards overflow.
  if (written_ > kOutputLimit) written_ = kOutputLimit;
}

ScopedConsole::ScopedConsole(std::string_view input) : console_(std::string(input)) {
  SetConsole(&console_);
}

ScopedConsole::~ScopedConsole() { SetConsole(nullptr); }

}  // namespace kv::fuzz
