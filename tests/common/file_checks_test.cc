/*
 * Checks what a file step leaves behind when it succeeds or fails: the German report, the pause
 * for RETURN and the global error flag; then the lookup of files by 8.3 patterns. A scripted
 * console answers the pauses, and its whole output is compared with the expected text. Failures
 * come from codes passed in, missing files or armed faults. Drive A: is the subdirectory A of the
 * test directory, so A:DOC.KV0 is A/DOC.KV0 there.
 */
#include "common/file_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "common/config.h"
#include "common/error_flag.h"
#include "common/messages.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/text_file.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

// An octal escape ends after three digits, so the c after \201 stays a letter; \x81c would take it
// in as a hex digit.
const std::string kPause = "Notieren Sie die Fehlermeldung\r\nund dr\201cken Sie RETURN";

class FileChecksTest : public test::ProgramDirTest {
 protected:
  void SetUp() override { SetConsole(&console_); }
  // A report line followed by the pause and the echoed answer line.
  static std::string Report(std::string_view message, std::string_view name, std::string_view code,
                            std::string_view answer = "") {
    return std::string(message) + std::string(name) + std::string(code) + "\r\n" + kPause +
           std::string(answer) + "\r\n";
  }
  // Each pause uses up one input line. Tests that need more answers, or answers with text, assign
  // a new console to this member, which keeps the address given to SetConsole.
  StringConsole console_{"\n\n\n\n"};
};

// Code 1 (end of file) passes the open check but not the read/write check, and code 3 passes the
// close check; 255 is reported by all three.
TEST_F(FileChecksTest, ChecksReportOnlyTheirFailureCodes) {
  struct Case {
    int check;  // 0 open, 1 close, 2 read/write
    Result code;
    bool reports;
    std::string_view message;
  };
  const Case cases[] = {
      {0, kOk, false, ""},
      {0, kEndOfFile, false, ""},
      {0, kFailed, true, msg::kOpenError},
      {1, kOk, false, ""},
      {1, 3, false, ""},
      {1, kFailed, true, msg::kCloseError},
      {2, kOk, false, ""},
      {2, kEndOfFile, true, msg::kReadWriteError},
      {2, kFailed, true, msg::kReadWriteError},
  };
  for (const Case& c : cases) {
    ResetRunState();
    console_ = StringConsole("\n");
    bool ok = true;
    if (c.check == 0) ok = CheckOpen("A:ACCESS.KV0", c.code);
    if (c.check == 1) CheckClose("A:ACCESS.KV0", c.code);
    if (c.check == 2) ok = CheckReadWrite("A:ACCESS.KV0", c.code);
    // Codes are right-aligned in four columns: 255 gets one leading blank, 1 gets three.
    const std::string code = c.code == kFailed ? " 255" : "   " + std::to_string(c.code);
    EXPECT_EQ(console_.output(), c.reports ? Report(c.message, "A:ACCESS.KV0", code) : "")
        << c.check << "/" << int(c.code);
    EXPECT_EQ(ErrorFlag(), c.reports);
    if (c.check != 1) {
      EXPECT_EQ(ok, !c.reports);
    }
  }
}

TEST_F(FileChecksTest, TwoReportsWaitForTheirOwnReturn) {
  console_ = StringConsole("one\ntwo\n");
  CheckReadWrite("A:DOC.KV0", kEndOfFile);
  CheckOpen("A:TERM.KV0", kFailed);
  EXPECT_EQ(console_.output(), Report(msg::kReadWriteError, "A:DOC.KV0", "   1", "one") +
                                   Report(msg::kOpenError, "A:TERM.KV0", " 255", "two"));
}

TEST_F(FileChecksTest, OpenReadOfAMissingFileReports255) {
  RecordFile f;
  OpenRead256(f, "A:ACCESS.KV0");
  EXPECT_EQ(console_.output(), Report(msg::kOpenError, "A:ACCESS.KV0", " 255"));
  EXPECT_TRUE(ErrorFlag());
}

TEST_F(FileChecksTest, Create256WritesFiveZeroRecordsAndStopsAtTheFirstFailure) {
  RecordFile f;
  Create256(f, "A:DOC.KV0");
  CloseChecked(f);
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/DOC.KV0")), std::string(5 * 256, '\0'));
  EXPECT_FALSE(ErrorFlag());

  ClearFaults();
  // The fault persists, so attempts at the fourth and fifth record would fail too and raise the
  // count; exactly 3 shows that the loop stopped.
  ArmFault(FileStep::kWrite, 3, kWriteFailed, /*persistent=*/true);  // the disk fills up
  Create256(f, "A:DOC.KV0");
  EXPECT_EQ(StepCount(FileStep::kWrite), 3u);
  EXPECT_EQ(console_.output(), Report(msg::kReadWriteError, "A:DOC.KV0", "   3"));

  // A real full disk: the failing write is named as such, the next report is not.
  ClearFaults();
  console_ = StringConsole("\n\n");
  ArmDiskFull(3);
  Create256(f, "A:DOC.KV0");
  CheckReadWrite("A:DOC.KV0", kEndOfFile);
  EXPECT_EQ(console_.output(),
            "Schreib/Lesefehler auf Datei: A:DOC.KV0   3\r\n"
            "Der Datentr\204ger ist voll\r\n" +
                kPause + "\r\n" + Report(msg::kReadWriteError, "A:DOC.KV0", "   1"));
}

TEST_F(FileChecksTest, Create512ZeroedReportsAFailedCreationTwice) {
  RecordFile f;
  Create512Zeroed(f, "A:TERM.KV0");
  CloseChecked(f);
  EXPECT_EQ(test::ReadFileBytes(dir_.Path("A/TERM.KV0")), std::string(512, '\0'));
  EXPECT_EQ(console_.output(), "");
  // The creation goes on after the failed open, so the write to the unopened file adds a second
  // report, with code 4.
  Create512Zeroed(f, "B:TERM.KV0");  // no drive B
  EXPECT_EQ(console_.output(), Report(msg::kOpenError, "B:TERM.KV0", " 255") +
                                   Report(msg::kReadWriteError, "B:TERM.KV0", "   4"));
}

TEST_F(FileChecksTest, ReportsAboutAFileShowTheNameItWasOpenedWith) {
  console_ = StringConsole("\n\n\n\n\n");
  RecordFile f;
  CheckOpen(f, f.Open("A:ACCESS.KV0", 256));  // missing
  Create256(f, "A:DOC.KV0");
  // The name must travel with the handle: both later reports about moved still say A:DOC.KV0.
  RecordFile moved = std::move(f);
  CheckReadWrite(moved, kEndOfFile);
  CloseChecked(moved);
  CheckClose(moved, moved.Close());  // nothing open any more: the name stays
  TextReader reader;
  CheckOpen(reader, reader.Open("A:BRIEF.TXT"));
  TextWriter writer;
  CheckOpen(writer, writer.Create("A:OUT.TXT"));
  CheckReadWrite(writer, kWriteFailed);
  EXPECT_EQ(console_.output(), Report(msg::kOpenError, "A:ACCESS.KV0", " 255") +
                                   Report(msg::kReadWriteError, "A:DOC.KV0", "   1") +
                                   Report(msg::kCloseError, "A:DOC.KV0", " 255") +
                                   Report(msg::kOpenError, "A:BRIEF.TXT", " 255") +
                                   Report(msg::kReadWriteError, "A:OUT.TXT", "   3"));
}

TEST_F(FileChecksTest, FileExistsWithPatterns) {
  test::WriteFileBytes(dir_.Path("A/brief12.txt"), "x");
  test::WriteFileBytes(dir_.Path("NOTES"), "x");
  struct Case {
    const char* name;
    bool exists;
  };
  // Case is ignored, and a ? also matches the blank after a short name: B plus seven ? finds the
  // seven letters of BRIEF12. A pattern without an extension asks for an empty one, so A:* misses
  // brief12.txt while A:*.* finds it. The ../ case finds nothing although the directory above A
  // holds NOTES.
  const Case cases[] = {
      {"A:*.TXT", true},       {"A:BRIEF*.TXT", true},  {"A:BRIEF12.TXT", true},
      {"A:brief12.txt", true}, {"A:B???????.T*", true}, {"A:BRIEF1.TXT", false},
      {"A:*.DOC", false},      {"A:*", false},          {"A:*.*", true},
      {"NOTES", true},         {"KVSYS.COM", true},     {"B:*.*", false},
      {"AB:*.*", false},       {"A:../*.*", false},     {"A:TOOLONGNAME.TXT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
  EXPECT_EQ(console_.output(), "");
}

// Order ignores case as well: by plain bytes a.txt would come after C.TXT, yet it is number 0 and
// is returned in capitals with its drive. An index past the last match gives nullopt.
TEST_F(FileChecksTest, FindMatchingFileCountsFromZeroInNameOrder) {
  for (const char* n : {"A/C.TXT", "A/a.txt", "A/B.TXT"}) test::WriteFileBytes(dir_.Path(n), "");
  EXPECT_EQ(FindMatchingFile("*.TXT", 'A', 0), "A:A.TXT");
  EXPECT_EQ(FindMatchingFile("*.TXT", 'A', 2), "A:C.TXT");
  EXPECT_EQ(FindMatchingFile("*.TXT", 'A', 3), std::nullopt);
  auto p = ParseFilePattern("B:BRIEF*.T*", 'A');
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->drive, 'B');
  EXPECT_EQ(p->name8, "BRIEF???");
  EXPECT_EQ(p->ext3, "T??");
  EXPECT_FALSE(ParseFilePattern("AB:X", 'A').has_value());
}

}  // namespace
}  // namespace kv::test
