// A small fixture for tests of the database files: a fresh program directory
// with drive A, a string console, reset run state, and raw record helpers.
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

namespace kv::test {

class DbDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvdbtest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::filesystem::create_directory(dir_ / "A");
    kv::ResetRunState();
    kv::ClearFaults();
    kv::SetConsole(&console_);
  }
  void TearDown() override {
    kv::ClearFaults();
    kv::SetConsole(nullptr);
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  std::string HostFile(const std::string& drive_file) const {
    return (dir_ / "A" / drive_file).string();
  }
  std::string ReadHost(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool HostExists(const std::string& drive_file) const {
    return std::filesystem::exists(dir_ / "A" / drive_file);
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

  std::filesystem::path dir_;
  std::filesystem::path old_;
  kv::StringConsole console_;
};

}  // namespace kv::test

#endif  // KV_TESTS_DB_DB_FIXTURE_H_
