// Shared pieces of the fuzz targets: a scratch program directory that every
// input starts from afresh, the splitting of one input into the files and the
// typed lines of a run, and a console fed with those lines.
//
// Every target's LLVMFuzzerTestOneInput runs the real code on what it is
// given. The program directory is created once per process (under $TMPDIR)
// and made the current directory; corpus and artifact paths given to the
// fuzzer must therefore be absolute.
#ifndef KV_TESTS_FUZZ_FUZZ_ENV_H_
#define KV_TESTS_FUZZ_FUZZ_ENV_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "platform/console.h"

namespace kv::fuzz {

// Separates the sections of an input: "\n@KV@\n".
inline constexpr std::string_view kSectionMark = "\n@KV@\n";

// The first `count` sections of the input (missing ones empty; the last one
// holds everything after the count-1-th mark).
std::vector<std::string_view> SplitSections(const uint8_t* data, size_t size, size_t count);

// Empties the scratch program directory (creating it and changing into it on
// the first call), creates the drive folder "A", writes KVSYS.COM and puts the
// run state back (ResetRunState, ClearFaults, the standard console).
// `config_bytes` empty: the delivered configuration; else these bytes as they
// stand (any length).
void FreshProgramDir(std::string_view config_bytes = {});

// Writes a host file relative to the program directory ("A/DOC.KV0").
void WriteHostFile(const std::string& relative, std::string_view bytes);
// Writes the file only when `bytes` is not empty (an empty section means the
// file is absent).
void WriteIfGiven(const std::string& relative, std::string_view bytes);

// The database files of drive A from five sections starting at `first`, in
// the order ACCESS.KV0, DOC.KV0, TERM.KV0, DUMMY1.KV0, INV.KV0 (an empty
// section leaves the file absent).
inline constexpr size_t kDatabaseSections = 5;
void WriteDatabase(const std::vector<std::string_view>& sections, size_t first);

// Arms host file faults from a section of three bytes per fault: the step
// kind (the first byte modulo the number of kinds), n (1..256: the n-th step
// of that kind from now on fails; from the low seven bits of the second byte
// and the top bit of the first), persistence (the top bit of the second
// byte) and, for a read, the code (end of file or read error by the third
// byte). Each kind fails with the code the host layer gives for it.
void ArmFaults(std::string_view section);

// The delivered configuration loaded into Config() (as a program's start-up
// would after reading KVSYS.COM) with the disk selection initialised.
void UseDefaultConfiguration();

// A fresh program directory with the delivered configuration, whose header
// skip count takes its two bytes from `header_skip` (as far as it goes), and
// the text file `host_name` (a path below the program directory) holding `text`.
void PrepareTextFile(const std::string& host_name, std::string_view text,
                     std::string_view header_skip);

// A console that reads `input` and keeps none of the output, so that a
// program that writes without end is caught by the time limit, not by the
// memory limit. With KVFUZZ_ECHO set in the environment the output goes to
// stderr (up to 1 MB).
class FuzzConsole : public Console {
 public:
  explicit FuzzConsole(std::string input) : inner_(std::move(input), true) {}
  void Write(std::string_view bytes) override;
  bool AtEndOfInput() const override { return inner_.AtEndOfInput(); }
  void Flush() override {}

 protected:
  std::string ReadConsoleLine(size_t max_chars, LineUse use) override {
    return inner_.ReadLine(max_chars, use);
  }

 private:
  StringConsole inner_;
  size_t written_ = 0;
};

// Installs a FuzzConsole for one scope and restores the standard one.
class ScopedConsole {
 public:
  explicit ScopedConsole(std::string_view input);
  ~ScopedConsole();
  ScopedConsole(const ScopedConsole&) = delete;
  ScopedConsole& operator=(const ScopedConsole&) = delete;

 private:
  FuzzConsole console_;
};

}  // namespace kv::fuzz

#endif  // KV_TESTS_FUZZ_FUZZ_ENV_H_
