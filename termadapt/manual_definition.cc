/*
 * Asks the user for a terminal's control sequences and writes each one straight into its slot of
 * the configuration image. EnterSequence does the work for the five sequences, while the cursor
 * offset is a single byte read with EnterByte. Nothing is rolled back: if the input ends midway,
 * the steps already taken have changed the image, so a caller that gets false must not treat it as
 * a complete definition.
 */
#include "termadapt/manual_definition.h"

#include <string_view>

#include "common/config.h"
#include "termadapt/adapt_console.h"
#include "termadapt/kvterm_format.h"
#include "termadapt/sequence_entry.h"

namespace kv::adapt {
namespace {

void Lines(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) Line(l);
}

// The span is a view, so what EnterSequence stores lands in the image itself. The image must reach
// past the slot, since subspan does not check its bounds.
std::span<uint8_t> SlotOf(std::span<uint8_t> image, Sequence s) {
  return image.subspan(term::ConfigSlotAt(s), kSequenceSlot);
}

}  // namespace

bool DefineManually(std::span<uint8_t> image) {
  ScreenSeparator();
  Lines({"We will now ask you to specify all the necessary",
         "control characters for the screen handling.", "",
         "What we need is code sequences for the following:", "- Cursor Home + Erase Screen",
         "- Erase Rest of Line", "- Set Cursor",
         "- Any special sequence for initializing the screen",
         "- Any special sequence before terminating", "",
         "For each of the sequences, specify one byte at a time.",
         "Each byte may be entered in either decimal or hexadecimal",
         "form. Hexadecimal values must be given as a lower or upper",
         "case X, followed by two hexadecimal digits, e.g. x1b", "",
         "After the last byte of a sequence, end the sequence with", "an extra RETURN."});

  ScreenSeparator();
  Line("First, please give the codes for 'Cursor Home and Erase Screen'.");
  if (!EnterSequence(SlotOf(image, Sequence::kClearScreen), false)) return false;

  ScreenSeparator();
  Line("Now, please, the codes for 'Erase Rest of Line'.");
  if (!EnterSequence(SlotOf(image, Sequence::kEraseLine), false)) return false;

  ScreenSeparator();
  Lines({"Now, we would like the codes for 'Set Cursor'.", "This is a little more complicated.", "",
         "1. Offset value:", "   For many terminals, there is a value that should be added",
         "   to the desired row and column values in the sequence.", "",
         "   If this is true for your terminal, please enter this offset"});
  Text("   value, otherwise just press RETURN: ");
  // Cleared before the question, so that a bare RETURN leaves no offset whatever the image held
  // before. The name means the place in the configuration image here, not the record offset of the
  // same name in kv::term.
  image[kCursorOffsetAt] = 0;
  ByteEntry offset = EnterByte(false);
  if (offset.what == Entered::kInputEnded) return false;
  if (offset.what == Entered::kByte) image[kCursorOffsetAt] = offset.value;
  Lines({"", "2. Code sequence for setting the cursor",
         "   Enter the code sequence for 'Set Cursor'.",
         "   In the positions where the row and column values are to be",
         "   inserted, type the words ROW and COL, respectively.",
         "   If these values are to be inserted in ASCII form, type",
         "   ASCROW and ASCCOL, instead."});
  // The one call that passes true: ROW, COL, ASCROW and ASCCOL are bad values in the other
  // sequences.
  if (!EnterSequence(SlotOf(image, Sequence::kCursor), true)) return false;

  Lines({"", "If there are any control characters that you want to send",
         "to the terminal in order to initialize it, you can define", "these now."});
  // A RETURN at the first byte leaves the slot all 0xFF, which is how a terminal without an init
  // sequence is defined.
  if (!EnterSequence(SlotOf(image, Sequence::kInit), false)) return false;

  Lines({"", "Lastly, enter any codes for sending to the terminal at",
         "termination of a Korvex session."});
  return EnterSequence(SlotOf(image, Sequence::kExit), false);
}

}  // namespace kv::adapt
