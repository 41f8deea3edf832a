#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host_path.h"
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
  // Names that do not fit 8.3 are seen under their short aliases.
  EXPECT_EQ(All("????????", "???"),
            (V{"A.B", "BRIEF1.TXT", "BRIEF10.TXT", "BRIEF2.TXT", "CFOO~1.TXT", "HASSPA~1.TXT",
               "NOTE", "WAYTOO~1.TXT", "X~1.LON"}));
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

// Long names under their aliases: numbered in the byte order of the long
// names that share six characters and an extension, past a real name of the
// same form; the same aliases for the same folder; a link, a hidden file, a
// backup or an autosave takes no number. An alias opens its file, and nothing else.
TEST_F(DirectoryTest, ShortAliasesOfLongNames) {
  ::mkdir(dir_.Path("B").c_str(), 0755);
  for (const char* name : {"urlaubsnotizen.txt", "urlaub_mallorca.txt", "URLAUB~1.TXT",
                           ".urlaub.txt.swp", "urlaub.txt~", "#urlaub.txt#", "urlaubsbilder.jpeg",
                           "\xC3\xBC"
                           "ber.txt",
                           "()()()()().txt"}) {
    test::WriteFileBytes(dir_.Path(std::string("B/") + name), name);
  }
  ASSERT_EQ(::symlink(dir_.Path("A/NOTE").c_str(), dir_.Path("B/urlaub_alink.txt").c_str()), 0);
  auto all = [this] {
    std::vector<std::string> out;
    for (size_t i = 0; auto found = SearchDirectory('B', "????????", "???", i); ++i) {
      out.push_back(*found);
    }
    return out;
  };
  using V = std::vector<std::string>;
  const V expected = {"BER~1.TXT",    "DATEI~1.TXT",  "URLAUB~1.JPE",
                      "URLAUB~1.TXT", "URLAUB~2.TXT", "URLAUB~3.TXT"};
  EXPECT_EQ(all(), expected);
  EXPECT_EQ(all(), expected);
  const struct {
    const char* name;
    const char* host;
  } cases[] = {
      {"B:URLAUB~1.TXT", "B/URLAUB~1.TXT"},
      {"B:URLAUB~2.TXT", "B/urlaub_mallorca.txt"},
      {"b:urlaub~3.txt", "B/urlaubsnotizen.txt"},
      {"B:URLAUB~1.JPE", "B/urlaubsbilder.jpeg"},
      {"B:BER~1.TXT",
       "B/\xC3\xBC"
       "ber.txt"},
      {"B:DATEI~1.TXT", "B/()()()()().txt"},
      {"B:URLAUB~4.TXT", "B/URLAUB~4.TXT"},  // a new file
  };
  for (const auto& c : cases) EXPECT_EQ(HostPath(c.name), c.host) << c.name;
  EXPECT_EQ(All("URLAUB~?", "TXT"), V{});  // drive A has none
  // From 10 on the alias keeps fewer characters of the name.
  for (int i = 0; i < 11; ++i) {
    test::WriteFileBytes(dir_.Path("B/longname" + std::to_string(10 + i) + ".txt"), "x");
  }
  EXPECT_EQ(SearchDirectory('B', "LONGNA~9", "TXT", 0), "LONGNA~9.TXT");
  EXPECT_EQ(SearchDirectory('B', "LONGN~1?", "TXT", 1), "LONGN~11.TXT");
  EXPECT_EQ(HostPath("B:LONGN~11.TXT"), "B/longname20.txt");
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
