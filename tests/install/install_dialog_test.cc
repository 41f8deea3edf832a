// The dialog of kvinst, compared byte for byte, and what it records.
#include <string>
#include <vector>

#include "tests/install/install_fixture.h"

namespace kv::test {
namespace {

// Reads the data disk flags back as letters: byte 0 of the field stands for A and byte 3 for D,
// and only bit 0 of each is tested. The result is in alphabetical order with no letter twice, so
// an answer of AAB reads back as AB. The loop goes on to P, one beyond the letters the dialog
// admits, so a flag set there would show in the comparison.
std::string DataDiskFlags(const std::string& config) {
  std::string letters;
  for (char d = 'A'; d <= 'P'; ++d) {
    if (config[kDataDiskFlagsAt + static_cast<size_t>(d - 'A')] & 1) letters += d;
  }
  return letters;
}

TEST_F(InstallTest, WholeDialogRecordsWordProcessorAndDisksAndWritesKvBat) {
  // The file keeps what lies beyond the configuration record.
  const std::string tail(200, 't');
  WriteFileBytes(dir_.Path("KVSYS.COM"), original_ + tail);

  EXPECT_EQ(Run("xe\nabd\n"), kBanner + kWordProcessorQuestion + Echo("xe") + "\r\n" +
                                  kDiskQuestion + Echo("abd") + "\r\n" + kDone);
  EXPECT_EQ(rc_, 0);
  std::string config = ConfigFile();
  ASSERT_EQ(config.size(), kConfigSize + tail.size());
  EXPECT_EQ(config.substr(kConfigSize), tail);
  // A length byte comes before the name, here 2 for the two letters, which are stored as capitals.
  // X is no hex digit, so the escape ends after 02.
  EXPECT_EQ(config.substr(kWordProcessorAt, 3), "\x02XE");
  EXPECT_EQ(DataDiskFlags(config), "ABD");
  EXPECT_EQ(config.substr(kDefaultDiskAt, 8), "DDDDDDDD");
  EXPECT_EQ(DriverBatch(), kDriverBatch);

  // Nothing else of the record changed.
  std::string expected = original_;
  // Three bytes are replaced, the length and the letters; whatever the field holds behind them
  // must stay as it was.
  expected.replace(kWordProcessorAt, 3, "\x02XE");
  // Offsets 1 and 3 are B and D. A gets no line because its flag is already set in the delivered
  // record.
  expected[kDataDiskFlagsAt + 1] = 1;
  expected[kDataDiskFlagsAt + 3] = 1;
  expected.replace(kDefaultDiskAt, 8, "DDDDDDDD");
  EXPECT_EQ(config.substr(0, kConfigSize), expected);
}

TEST_F(InstallTest, WordProcessorAnswersOfNoneOrMoreThanEightCharactersRingTheBell) {
  // Lengths 0, 9, 10 and 14 are refused and 6 is taken, the limits being 1 and 8. A refused answer
  // is followed by the bell alone, since the question brings its own line break.
  std::string out = Run("\n123456789\n1234567890\n12345678901234\nedit~1\na\n");
  EXPECT_EQ(out, kBanner + kWordProcessorQuestion + Echo("") + "\a" +          //
                     kWordProcessorQuestion + Echo("123456789") + "\a" +       //
                     kWordProcessorQuestion + Echo("1234567890") + "\a" +      //
                     kWordProcessorQuestion + Echo("12345678901234") + "\a" +  //
                     kWordProcessorQuestion + Echo("edit~1") + "\r\n" +        //
                     kDiskQuestion + Echo("a") + "\r\n" + kDone);
  // Only the letters are raised to capitals.
  EXPECT_EQ(ConfigFile().substr(kWordProcessorAt, 7),
            "\x06"
            "EDIT~1");
}

// At a terminal the dialog shows the word processor recorded so far and
// says why it asks a question again; piped (above) it keeps the bell alone.
TEST_F(InstallTest, AtATerminalTheDialogShowsTheCurrentCommandAndWhyItAsksAgain) {
  const std::string current = DefaultConfiguration().WordProcessor();
  ASSERT_FALSE(current.empty());
  const std::string out = Run("\n123456789\nxe\n\na b\nab\n", true);
  EXPECT_EQ(out, kBanner + "\r\nBisher eingetragen: " + current + kWordProcessorQuestion +
                     Echo("") + "\a" + "Kein Name eingegeben: der Name hat 1 bis 8 Zeichen.\r\n" +
                     kWordProcessorQuestion + Echo("123456789") + "\a" +
                     "Der Name ist zu lang: er hat h\224chstens 8 Zeichen.\r\n" +
                     kWordProcessorQuestion + Echo("xe") + "\r\n" +  //
                     kDiskQuestion + Echo("") + "\a" +
                     "Keine Platte eingegeben: mindestens ein Buchstabe von A bis O.\r\n" +
                     kDiskQuestion + Echo("a b") + "\a" +
                     "Nur die Buchstaben A bis O, ohne Leerzeichen, bezeichnen Platten.\r\n" +
                     kDiskQuestion + Echo("ab") + "\r\n" + kDone);
  EXPECT_EQ(ConfigFile().substr(kWordProcessorAt, 3), "\x02XE");
}

TEST_F(InstallTest, DiskAnswersWithOtherCharactersRingOnceForEachAndAreAskedAgain) {
  // The bells count the wrong characters: a1c? rings twice, for 1 and ?, and AP once, for P, which
  // lies beyond O. The answer of two blanks still rings only once.
  std::string out = Run("xe\nAP\nA B\n  \na1c?\np\nAAB\n");
  EXPECT_EQ(out, kBanner + kWordProcessorQuestion + Echo("xe") + "\r\n" +  //
                     kDiskQuestion + Echo("AP") + "\a" +                   //
                     kDiskQuestion + Echo("A B") + "\a" +                  //
                     kDiskQuestion + Echo("  ") + "\a" +                   //
                     kDiskQuestion + Echo("a1c?") + "\a\a" +               //
                     kDiskQuestion + Echo("p") + "\a" +                    //
                     kDiskQuestion + Echo("AAB") + "\r\n" + kDone);
  std::string config = ConfigFile();
  // Only the accepted AAB counts: the c of the refused a1c? has left no flag.
  EXPECT_EQ(DataDiskFlags(config), "AB");
  EXPECT_EQ(config.substr(kDefaultDiskAt, 8), "BBBBBBBB");
}

TEST_F(InstallTest, DiskAnswersSetTheirFlagsAndTheLastLetterIsTheDefault) {
  struct Case {
    std::string answers;
    std::string flags;
    char default_disk;
  };
  const std::vector<Case> cases = {
      {"abd\n", "ABD", 'D'},
      {"AAB\n", "AB", 'B'},
      {"AP\nB\n", "B", 'B'},                     // the refused answer leaves no flag behind
      {"ONMLKJIHGFEDCBA\n", "FGHIJKLMNO", 'F'},  // cut to 10 characters by the line input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    // Each case starts from the delivered record, in which A is flagged, so the answer B must also
    // clear a flag and not just set its own.
    WriteFileBytes(dir_.Path("KVSYS.COM"), original_);
    Run("ed\n" + c.answers);
    EXPECT_EQ(rc_, 0);
    std::string config = ConfigFile();
    EXPECT_EQ(DataDiskFlags(config), c.flags);
    // The default follows the typing order, not the alphabet: the cut answer runs from O down to
    // F, so F fills all eight bytes.
    EXPECT_EQ(config.substr(kDefaultDiskAt, 8), std::string(8, c.default_disk));
  }
}

TEST_F(InstallTest, InitSequenceComesFirstAndExitSequenceLastEvenAfterAnError) {
  Configuration c = DefaultConfiguration();
  const uint8_t init[] = {'<', 'I', '>'};
  const uint8_t exit[] = {'<', 'E', '>'};
  c.SetSequence(Sequence::kInit, init);
  c.SetSequence(Sequence::kExit, exit);
  WriteFileBytes(dir_.Path("KVSYS.COM"), ConfigBytes(c));
  EXPECT_EQ(Run("xe\nb\n"), "<I>" + kBanner + kWordProcessorQuestion + Echo("xe") + "\r\n" +
                                kDiskQuestion + Echo("b") + "\r\n" + kDone + "<E>");
  // The file still holds both sequences from above; with no input the dialog stops at the first
  // question, and the exit sequence must come even so.
  EXPECT_EQ(Run(""), "<I>" + kBanner + kWordProcessorQuestion + kNotDone + "<E>");
}

TEST_F(InstallTest, EndOfInputLeavesTheInstallationUndone) {
  for (std::string input : {"", "xe\n", "xe\nAP\n"}) {
    SCOPED_TRACE(input);
    std::string out = Run(input);
    EXPECT_EQ(out.substr(out.size() - kNotDone.size()), kNotDone);
    EXPECT_EQ(rc_, 1);
    // An accepted word processor name must not reach the file before the disks are answered as
    // well.
    EXPECT_EQ(ConfigFile(), original_);
    EXPECT_FALSE(HasDriverBatch());
  }
}

}  // namespace
}  // namespace kv::test
