#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace kv::test {
namespace {

class DirectoryTest : public test::ProgramDirTest {
 protected:
  void SetUp() override {
    for (const char* name : {"brief2.txt", "BRIEF1.TXT", "BRIEF10.TXT", "NOTE", "a.b",
                             "waytoolongname.txt", "x.long", "has space.txt", "C:FOO.TXT"}) {
      test::WriteFileBytes(dir_.Path(std::string("A/") + name), "x");
    }
    ::mkdir(dir_.Path("A/SUBDIR.TXT").c_str(), 0755);  // folders are not files
  }
  std::vector<std::string> All(std::string_view name8, std::string_view ext3) {
    std::vector<std::string> out;
    for (size_t i = 0;; ++i) {
      auto found = SearchDirectory('A', name8, ext3, i);
      if (!found) break;
      out.push_back(*found);
    }
    return out;
  }
};

TEST_F(DirectoryTest, MatchesFieldsInNameOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(All("????????", "???"), (V{"A.B", "BRIEF1.TXT", "BRIEF10.TXT", "BRIEF2.TXT", "NOTE"}));
  EXPECT_EQ(All("BRIEF???", "TXT"), (V{"BRIEF1.TXT", "BRIEF10.TXT", "BRIEF2.TXT"}));
  EXPECT_EQ(All("BRIEF?  ", "TXT"), (V{"BRIEF1.TXT", "BRIEF2.TXT"}));  // blank = end of name
  EXPECT_EQ(All("brief1  ", "txt"), (V{"BRIEF1.TXT"}));
  EXPECT_EQ(All("NOTE    ", "   "), (V{"NOTE"}));
  EXPECT_EQ(All("NOTE    ", "???"), (V{"NOTE"}));
  EXPECT_EQ(All("????????", "   "), (V{"NOTE"}));
  EXPECT_EQ(All("NOPE    ", "???"), V{});
  // Patterns without "?" name one file, in whatever case the host has it.
  EXPECT_EQ(All("BRIEF2  ", "TXT"), (V{"BRIEF2.TXT"}));
  EXPECT_EQ(All("BRIEF1  ", "TXT"), (V{"BRIEF1.TXT"}));
  EXPECT_EQ(All("BRIEF1 X", "TXT"), V{});  // a blank ends the name: nothing may follow
  EXPECT_EQ(All("SUBDIR  ", "TXT"), V{});
}

TEST_F(DirectoryTest, AbsentDriveFindsNothing) {
  EXPECT_EQ(SearchDirectory('B', "????????", "???", 0), std::nullopt);
  EXPECT_EQ(SearchDirectory('Z', "????????", "???", 0), std::nullopt);
}

TEST_F(DirectoryTest, DeleteAndRename) {
  EXPECT_EQ(RenameFile("A:NOTE", "A:NOTE.OLD"), kOk);
  EXPECT_TRUE(test::FileExistsOnHost(dir_.Path("A/NOTE.OLD")));
  EXPECT_EQ(RenameFile("A:BRIEF1.TXT", "A:brief2.txt"), kOk);  // replaces the target
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/BRIEF1.TXT")));
  EXPECT_EQ(RenameFile("A:MISSING", "A:OTHER"), kFailed);
  EXPECT_EQ(DeleteFile("a:a.b"), kOk);
  EXPECT_FALSE(test::FileExistsOnHost(dir_.Path("A/a.b")));
  EXPECT_EQ(DeleteFile("A:A.B"), kFailed);
  EXPECT_EQ(DeleteFile("A:SUBDIR.TXT"), kFailed);
}

}  // namespace
}  // namespace kv::test
