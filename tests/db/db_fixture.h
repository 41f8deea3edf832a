// A small fixture for tests of the database files: the shared fresh program
// directory (tests/support), a string console, and raw record helpers.
#ifndef KV_TESTS_DB_DB_FIXTURE_H_
#define KV_TESTS_DB_DB_FIXTURE_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/error_flag.h"
#include "db/database.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/record_file.h"
#include "tests/support/test_env.h"

namespace kv::test {

class DbDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetConsole(&console_);
    // The files of one layer's operation, laid out alone: no whole database.
    dir_.SkipDatabaseCheck("files of the database layer laid out alone");
  }
  void TearDown() override { kv::SetConsole(nullptr); }

  std::string HostFile(const std::string& drive_file) const { return dir_.Path("A/" + drive_file); }
  std::string ReadHost(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool HostExists(const std::string& drive_file) const {
    return std::filesystem::exists(dir_.Path("A/" + drive_file));
  }

  // Record `r` of a drive A file read straight from the host file.
  template <size_t N>
  std::array<uint8_t, N> Record(const std::string& drive_file, uint32_t r) const {
    std::array<uint8_t, N> out{};
    std::string all = ReadHost(HostFile(drive_file));
    for (size_t i = 0; i < N && r * N + i < all.size(); ++i) {
      out[i] = static_cast<uint8_t>(all[r * N + i]);
    }
    return out;
  }
  db::Block HostBlock(const std::string& f, uint32_t r) const { return Record<256>(f, r); }
  db::AccessRecord Access(uint32_t r) const { return Record<512>("ACCESS.KV0", r); }

  void WriteRecord(const std::string& drive_file, uint32_t size, uint32_t r,
                   std::span<const uint8_t> bytes) {
    kv::RecordFile f;
    if (f.Open("A:" + drive_file, size) != kv::kOk) {
      ASSERT_EQ(f.Create("A:" + drive_file, size), kv::kOk);
    }
    ASSERT_EQ(f.Write(r, bytes), kv::kOk);
    ASSERT_EQ(f.Close(), kv::kOk);
  }

  TempProgramDir dir_;
  kv::StringConsole console_;
};

}  // namespace kv::test

#endif  // KV_TESTS_DB_DB_FIXTURE_H_
