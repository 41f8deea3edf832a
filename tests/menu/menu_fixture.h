// Fixture for whole runs of the main menu program: a program directory with
// drive A and a configuration whose terminal sequences are short visible
// marks, so that a screen transcript can be read:
//   cursor to row r, column c  "[rr,cc]"     erase to end of line  "~"
//   clear screen               "#"           init "<I>", exit "<X>"
#ifndef KV_TESTS_MENU_MENU_FIXTURE_H_
#define KV_TESTS_MENU_MENU_FIXTURE_H_

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "db/database.h"
#include "menu/help_texts.h"
#include "platform/console.h"
#include "tests/support/test_env.h"

namespace kv::test {

Configuration MarkedConfiguration();

// Screen pieces in the marked configuration.
std::string Cur(int row, int col);
std::string Clr(int row);                    // Cur(row, 0) + "~"
std::string Prompt(char drive = 'A');        // Clr(18) + "Datenplatte: A. Befehl eingeben: "
std::string Message(std::string_view text);  // Clr(20) + bell + text
std::string Help(const menu::HelpBlock& block);
std::string MenuScreen();

class MenuTest : public ::testing::Test {
 protected:
  MenuTest();
  explicit MenuTest(const Configuration& config);

  // Runs kvmeny on `input` (lines ended by "\n"); returns the screen output.
  std::string RunMenu(std::string_view input);
  std::string RunCopy(std::string_view input = "");

  // The files of a freshly prepared database on drive A, written directly.
  void MakePreparedDisk(std::string_view title = "");
  // Adds document `n` to DOC.KV0 as indexed text (blocks at n, n+1, ...),
  // and raises the highest indexed number and the last DOC record.
  void AddIndexedDocument(uint16_t n, std::string_view text);

  std::string Host(std::string_view drive_a_file) const {
    return dir_.Path(std::string("A/") + std::string(drive_a_file));
  }
  std::string FileBytes(std::string_view drive_a_file) const {
    return kv::test::ReadFileBytes(Host(drive_a_file));
  }
  bool Exists(std::string_view drive_a_file) const {
    return kv::test::FileExistsOnHost(Host(drive_a_file));
  }
  std::string Batch() const { return kv::test::ReadFileBytes(dir_.Path("KV0.BAT")); }

  db::Block Block(std::string_view file, uint32_t r) const;
  db::AccessRecord Access(uint32_t r) const;
  void PutBlock(std::string_view file, uint32_t r, const db::Block& b);
  void PutAccess(uint32_t r, const db::AccessRecord& a);

  // A text block as the programs write it.
  static db::Block TextBlock(uint16_t seq, uint16_t next, uint16_t owner, std::string_view text);

  kv::test::TempProgramDir dir_;
  StringConsole console_;
  // RunMenu's console counts as a terminal (the lines for a person).
  bool at_terminal_ = false;
};

}  // namespace kv::test

#endif  // KV_TESTS_MENU_MENU_FIXTURE_H_
