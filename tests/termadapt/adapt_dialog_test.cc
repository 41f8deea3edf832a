// The dialog of kvadapt: drive question, the paged list, the choice and its
// confirmation, and the yes/no answers, compared byte for byte.
#include <string>

#include "tests/termadapt/adapt_fixture.h"

namespace kv::test {
namespace {

// With a single entry the drive answer is the only input needed: no heading, page or confirmation
// may appear in the output.
TEST_F(AdaptTest, OneTerminalIsTakenWithoutAQuestion) {
  WriteTerminals({NumberedTerminal(7)});
  // A longer file ends up as exactly the one configuration record.
  WriteFileBytes(dir_.Path("A/KVSYS.COM"), original_ + std::string(300, 'x'));

  EXPECT_EQ(Run("a\n"), kDriveQuestion + Echo("a"));
  EXPECT_EQ(rc_, 0);
  EXPECT_EQ(ConfigFile(), Adapted(NumberedTerminal(7)));
}

TEST_F(AdaptTest, DriveAnswersOtherThanOneLetterAToPAreRefused) {
  WriteTerminals({NumberedTerminal(1)});
  // Refused in turn are two letters, a letter after P, an empty line and a blank, each followed by
  // the drive question again. The lower-case p is accepted, shows up as P in the error message,
  // and the run ends with 1.
  std::string out = Run("AB\nQ\n\n \np\n");
  EXPECT_EQ(out, kDriveQuestion + Echo("AB") + kBadValue +     //
                     kDriveQuestion + Echo("Q") + kBadValue +  //
                     kDriveQuestion + Echo("") + kBadValue +   //
                     kDriveQuestion + Echo(" ") + kBadValue +  //
                     kDriveQuestion + Echo("p") +              // there is no drive P
                     "\aError when opening file P:KVSYS.COM. IORESULT = 255\r\n");
  EXPECT_EQ(rc_, 1);
  EXPECT_EQ(ConfigFile(), original_);
}

TEST_F(AdaptTest, TwentyTerminalsArePagedAndTheChoiceIsConfirmed) {
  WriteNumberedTerminals(20);
  // The first empty line turns to entries 16 to 20, and the second runs past the end and brings
  // kSorry. The n there starts the list again, 17 is chosen while only 1 to 15 are on screen, n
  // rejects it and restarts the list, and the second 17 is confirmed with y.
  std::string out = Run("a\n\n\nn\n17\nn\n17\ny\n");
  EXPECT_EQ(out, kDriveQuestion + Echo("a") +                                //
                     kHeading + PageLines(1, 15) + kPageEnd + Echo("") +     //
                     kSeparator + PageLines(16, 20) + kPageEnd + Echo("") +  //
                     kSorry + Echo("n") +                                    //
                     kHeading + PageLines(1, 15) + kPageEnd + Echo("17") +   //
                     Selected(17) + Echo("n") +                              //
                     kHeading + PageLines(1, 15) + kPageEnd + Echo("17") +   //
                     Selected(17) + Echo("y"));
  EXPECT_EQ(rc_, 0);
  EXPECT_EQ(ConfigFile(), Adapted(NumberedTerminal(17)));
}

TEST_F(AdaptTest, BadChoicesStartTheListAgain) {
  WriteNumberedTerminals(20);
  // Covers one below and one above the range 1 to 20, a letter after a digit, a number too long
  // for an integer type, a leading blank and a sign.
  for (std::string choice : {"0", "21", "1A", "999999999999999999999999", " 1", "-1"}) {
    SCOPED_TRACE(choice);
    std::string out = Run("a\n" + choice + "\n");  // the input ends at the second list
    EXPECT_EQ(out, kDriveQuestion + Echo("a") + kHeading + PageLines(1, 15) + kPageEnd +
                       Echo(choice) + kBadValue + kHeading + PageLines(1, 15) + kPageEnd);
    EXPECT_EQ(rc_, 1);
    EXPECT_EQ(ConfigFile(), original_);
  }
}

TEST_F(AdaptTest, LeadingZerosAndTheLastNumberAreValidChoices) {
  WriteNumberedTerminals(20);
  // 0020 counts as 20, the upper limit of the list, and can be chosen from the first page.
  std::string out = Run("a\n0020\ny\n");
  EXPECT_EQ(out, kDriveQuestion + Echo("a") + kHeading + PageLines(1, 15) + kPageEnd +
                     Echo("0020") + Selected(20) + Echo("y"));
  EXPECT_EQ(ConfigFile(), Adapted(NumberedTerminal(20)));
}

TEST_F(AdaptTest, YesNoAnswersOtherThanYOrNAreReadAgainWithoutTheQuestion) {
  WriteNumberedTerminals(2);
  // Only a single y or n counts, in either case, so "yes", an empty line and "j" are each refused.
  // Selected(2) is expected just once, since a refusal prints only kBadValue before the next
  // answer is read.
  std::string out = Run("a\n2\nyes\n\nj\nY\n");
  EXPECT_EQ(out, kDriveQuestion + Echo("a") + kHeading + PageLines(1, 2) + kPageEnd + Echo("2") +
                     Selected(2) + Echo("yes") + kBadValue + Echo("") + kBadValue + Echo("j") +
                     kBadValue + Echo("Y"));
  EXPECT_EQ(ConfigFile(), Adapted(NumberedTerminal(2)));
}

TEST_F(AdaptTest, ListWithTheEndMarkFirstIsEmpty) {
  WriteTerminals({});
  // With no entries even 1 is out of range, and an empty line leads straight to kSorry. Answering
  // n shows the empty list again; after "foo" is refused the input ends, so the run returns 1 and
  // the configuration stays as it was.
  std::string out = Run("a\n1\n\nn\n\nfoo\n");
  EXPECT_EQ(out, kDriveQuestion + Echo("a") +                               //
                     kHeading + kPageEnd + Echo("1") + kBadValue +          //
                     kHeading + kPageEnd + Echo("") + kSorry + Echo("n") +  //
                     kHeading + kPageEnd + Echo("") + kSorry + Echo("foo") + kBadValue);
  EXPECT_EQ(rc_, 1);
  EXPECT_EQ(ConfigFile(), original_);
}

}  // namespace
}  // namespace kv::test
