// Defining the sequences by hand, byte by byte.
#include <string>
#include <vector>

#include "tests/termadapt/adapt_fixture.h"

namespace kv::test {
namespace {

// Scripts the manual definition dialog of kvadapt and checks what it prints and what it leaves in
// A:KVSYS.COM. The constants are the screen texts, joined below in the order of the dialog: clear,
// erase, offset, cursor, init, exit. ManualTest supplies the answers that lead to the first of
// these questions, with the matching screen output. The first test compares the complete dialog
// and the file; the other two look at the exit code and the file alone.
const std::string kIntro = kSeparator +
                           "We will now ask you to specify all the necessary\r\n"
                           "control characters for the screen handling.\r\n"
                           "\r\n"
                           "What we need is code sequences for the following:\r\n"
                           "- Cursor Home + Erase Screen\r\n"
                           "- Erase Rest of Line\r\n"
                           "- Set Cursor\r\n"
                           "- Any special sequence for initializing the screen\r\n"
                           "- Any special sequence before terminating\r\n"
                           "\r\n"
                           "For each of the sequences, specify one byte at a time.\r\n"
                           "Each byte may be entered in either decimal or hexadecimal\r\n"
                           "form. Hexadecimal values must be given as a lower or upper\r\n"
                           "case X, followed by two hexadecimal digits, e.g. x1b\r\n"
                           "\r\n"
                           "After the last byte of a sequence, end the sequence with\r\n"
                           "an extra RETURN.\r\n";
const std::string kClearIntro =
    kSeparator + "First, please give the codes for 'Cursor Home and Erase Screen'.\r\n";
const std::string kEraseIntro = kSeparator + "Now, please, the codes for 'Erase Rest of Line'.\r\n";
// This text holds its own question, so the offset is asked without kAsk and takes one number, not
// a sequence ended by an extra RETURN.
const std::string kOffsetIntro =
    kSeparator +
    "Now, we would like the codes for 'Set Cursor'.\r\n"
    "This is a little more complicated.\r\n"
    "\r\n"
    "1. Offset value:\r\n"
    "   For many terminals, there is a value that should be added\r\n"
    "   to the desired row and column values in the sequence.\r\n"
    "\r\n"
    "   If this is true for your terminal, please enter this offset\r\n"
    "   value, otherwise just press RETURN: ";
const std::string kCursorIntro =
    "\r\n"
    "2. Code sequence for setting the cursor\r\n"
    "   Enter the code sequence for 'Set Cursor'.\r\n"
    "   In the positions where the row and column values are to be\r\n"
    "   inserted, type the words ROW and COL, respectively.\r\n"
    "   If these values are to be inserted in ASCII form, type\r\n"
    "   ASCROW and ASCCOL, instead.\r\n";
const std::string kInitIntro =
    "\r\n"
    "If there are any control characters that you want to send\r\n"
    "to the terminal in order to initialize it, you can define\r\n"
    "these now.\r\n";
const std::string kExitIntro =
    "\r\n"
    "Lastly, enter any codes for sending to the terminal at\r\n"
    "termination of a Korvex session.\r\n";
const std::string kAsk = "Enter a byte value (or just RETURN, if ready): ";

// One question with its answers: the bad ones are read again without the
// question; the last answer is the accepted one.
std::string Asked(const std::vector<std::string>& answers) {
  // The list {"251", "x5b"} gives kAsk, the echo of 251, kBadValue and the echo of x5b: the
  // question stands once, however many answers are refused.
  std::string s = kAsk;
  for (size_t i = 0; i < answers.size(); ++i) {
    s += Echo(answers[i]);
    if (i + 1 < answers.size()) s += kBadValue;
  }
  return s;
}

class ManualTest : public AdaptTest {
 protected:
  // The base class must still run, since it puts the original KVSYS.COM on drive A.
  void SetUp() override {
    AdaptTest::SetUp();
    WriteTerminals({});  // so an empty choice leads straight to the question
  }
  // Three answers: the drive, an empty terminal choice, and yes to defining the codes manually.
  static std::string ToManual() { return "a\n\ny\n"; }
  // Screen counterpart of ToManual; change both together. No terminal lines stand between kHeading
  // and kPageEnd because the table is empty.
  static std::string ManualStart() {
    return kDriveQuestion + Echo("a") + kHeading + kPageEnd + Echo("") + kSorry + Echo("y") +
           kIntro;
  }
};

TEST_F(ManualTest, WholeDefinitionWithEveryKindOfByteAnswer) {
  // Each part of this input has its counterpart in expected, in the same order. An empty line ends
  // a sequence that is neither full nor ended by xff.
  std::string input = ToManual() +
                      // clear screen: hexadecimal either case, decimal
                      "x1b\nX5B\n72\n\n"
                      // erase line: the refused answers, then ESC [ K
                      "27\n251\n300\n1000\nxG1\nROW\nX1\n27 \nx5b\n75\n\n"
                      // offset: no placeholder words here
                      "ROW\n1\n"
                      // cursor: ESC [ ASCROW ; ASCCOL H
                      "x1b\n91\nASCROW\n59\nascCol\n72\n\n"
                      // init: 15 bytes end the sequence without a 16th question
                      "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n"
                      // exit: xFE is sent as it is outside the cursor sequence; xFF ends it
                      "xfe\nxff\n";
  // Fifteen questions and no Asked({""}) after them: a sixteenth question would show up as a
  // difference in the output.
  std::string init_asked;
  for (int i = 1; i <= 15; ++i) init_asked += Asked({std::to_string(i)});
  // Of the eight answers after 27, seven are refused: decimal 251, two numbers beyond a byte, a
  // bad hexadecimal digit, a placeholder word outside the cursor sequence, a single hexadecimal
  // digit and a trailing blank.
  std::string expected = ManualStart() +  //
                         kClearIntro + Asked({"x1b"}) + Asked({"X5B"}) + Asked({"72"}) +
                         Asked({""}) +  //
                         kEraseIntro + Asked({"27"}) +
                         Asked({"251", "300", "1000", "xG1", "ROW", "X1", "27 ", "x5b"}) +
                         Asked({"75"}) + Asked({""}) +                         //
                         kOffsetIntro + Echo("ROW") + kBadValue + Echo("1") +  //
                         kCursorIntro + Asked({"x1b"}) + Asked({"91"}) + Asked({"ASCROW"}) +
                         Asked({"59"}) + Asked({"ascCol"}) + Asked({"72"}) + Asked({""}) +  //
                         kInitIntro + init_asked +                                          //
                         kExitIntro + Asked({"xfe"}) + Asked({"xff"});
  EXPECT_EQ(Run(input), expected);
  EXPECT_EQ(rc_, 0);

  term::TerminalEntry t;
  t.clear_screen = {0x1B, '[', 'H'};
  t.erase_line = {0x1B, '[', 'K'};
  // Each placeholder word becomes one byte, and ascCol counts the same as ASCCOL.
  t.cursor = {0x1B, '[', kPlaceAscRow, ';', kPlaceAscCol, 'H'};
  t.cursor_offset = 1;
  t.init = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  t.exit = {0xFE};
  EXPECT_EQ(ConfigFile(), Adapted(t));
  EXPECT_EQ(ConfigFile().size(), kConfigSize);
}

TEST_F(ManualTest, EmptyAnswersGiveEmptySequencesAndOffsetZero) {
  // Six RETURNs, one each for clear, erase, offset, cursor, init and exit.
  Run(ToManual() + "\n\n\n\n\n\n");
  EXPECT_EQ(rc_, 0);
  EXPECT_EQ(ConfigFile(), Adapted(term::TerminalEntry{}));
}

TEST_F(ManualTest, EndOfInputInTheMiddleWritesNothing) {
  // The input stops after 27, inside the erase sequence. The clear sequence is complete by then,
  // yet it must not reach the file either: the new settings go in together or not at all.
  Run(ToManual() + "x1b\n\n27\n");
  EXPECT_EQ(rc_, 1);
  EXPECT_EQ(ConfigFile(), original_);
}

}  // namespace
}  // namespace kv::test
