// The whole entry round trip through the driver: menu, SCHREIB, the word
// processor on the work file, kvnew, and the menu back in the entry dialog.
// Runs the built programs (kv, kvmeny, kvnew and the scripted word processor
// kvfakeedit, all beside this test) in a fresh program directory.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "common/default_config.h"
#include "db/database.h"
#include "tests/menu/menu_fixture.h"

namespace kv::test {
namespace {

class RoundTripTest : public MenuTest {
 protected:
  RoundTripTest() : MenuTest(DefaultConfiguration()) {}
};

TEST_F(RoundTripTest, SchreibThroughTheDriverAndTheWordProcessor) {
  const std::string bin = OwnFolder();
  for (const char* program : {"kv", "kvmeny", "kvnew", "kvfakeedit"}) {
    if (::access((bin + "/" + program).c_str(), X_OK) != 0) {
      GTEST_SKIP() << program << " is not built beside the tests";
    }
  }
  // The configured word processor EDITOR is found as "editor" on PATH.
  ::mkdir(dir_.Path("path").c_str(), 0755);
  ASSERT_EQ(::symlink((bin + "/kvfakeedit").c_str(), dir_.Path("path/editor").c_str()), 0);
  kv::test::WriteFileBytes(dir_.Path("text"), "Hallo Welt\r\nzweite Zeile\r\n");
  kv::test::WriteFileBytes(dir_.Path("KV.BAT"), "KVMENY\r\nKV0\r\n");
  kv::test::WriteFileBytes(dir_.Path("input"), "VOR\nBriefe\nE\nS\nMein Brief\n\nB\nB\n");

  const std::string command = "cd '" + dir_.path() + "' && PATH='" + dir_.Path("path") +
                              ":/usr/bin:/bin' KVFAKE_TEXT_FILE='" + dir_.Path("text") +
                              "' KVFAKE_LOG='" + dir_.Path("log") + "' LC_ALL=C '" + bin +
                              "/kv' <input >output 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << kv::test::ReadFileBytes(dir_.Path("output"));

  const std::string out = kv::test::ReadFileBytes(dir_.Path("output"));
  const size_t copied = out.find("Dokument wird in die Datenbank kopiert. Bitte warten ...\r\n");
  ASSERT_NE(copied, std::string::npos) << out;
  // Back in the entry dialog without the menu screen in between.
  const size_t dialog = out.find("SCHREIBe ein neues Dokument mit dem Textsystem", copied);
  EXPECT_NE(dialog, std::string::npos);
  EXPECT_EQ(out.substr(copied, dialog - copied).find("INFOrmations-Abfrage"), std::string::npos);
  EXPECT_EQ(kv::test::ReadFileBytes(dir_.Path("log")), "A/WORK0.TXT\n");

  EXPECT_EQ(Block("TERM.KV0", 5),
            TextBlock(1, 0, 5, "Mein Brief\r\nHallo Welt\r\nzweite Zeile\r\n"));
  EXPECT_EQ(Block("DUMMY1.KV0", 5), Block("TERM.KV0", 5));
  const db::AccessRecord header = Access(0);
  EXPECT_EQ(db::PendingCount(header), 1);
  EXPECT_EQ(db::TermLast(header), 5);
  EXPECT_EQ(db::GetStationRow(header, 0), db::StationRow{});
  EXPECT_EQ(Batch(), "");
}

}  // namespace
}  // namespace kv::test
