/*
 * Turns text, numbers and terminal actions into bytes for the console. Plain text goes through the
 * console's Write, while configured sequences go through WriteControl. Since control bytes are
 * sent apart from text, SendSequence and SetCursor report the resulting column with MarkCursor.
 */
#include "common/screen.h"

#include <string>

#include "common/command.h"
#include "common/messages.h"
#include "platform/console.h"

namespace kv {

void Write(std::string_view bytes) { TheConsole().Write(bytes); }

void WriteChar(uint8_t c) {
  char ch = static_cast<char>(c);
  TheConsole().Write(std::string_view(&ch, 1));
}

void WriteLine(std::string_view bytes) {
  TheConsole().Write(bytes);
  TheConsole().Write("\r\n");
}

void Bell() { WriteChar(7); }

void WriteNumber(long n, int width) {
  std::string s = std::to_string(n);
  // The sign of width is tested first, because a negative width cast to size_t would become huge.
  if (width > 0 && s.size() < static_cast<size_t>(width)) {
    s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  }
  Write(s);
}

void SendSequence(Sequence s) {
  std::string out;
  for (uint8_t b : Config().SequenceSlot(s)) {
    // The slot holds bytes up to kSequenceEnd; whatever follows the marker is not sent.
    if (b == kSequenceEnd) break;
    out.push_back(static_cast<char>(b));
  }
  TheConsole().WriteControl(out);
  if (s == Sequence::kClearScreen) TheConsole().MarkCursor(0);
}

void ClearScreen() { SendSequence(Sequence::kClearScreen); }
void EraseLineEnd() { SendSequence(Sequence::kEraseLine); }
void StartTerminal() { SendSequence(Sequence::kInit); }
void EndTerminal() { SendSequence(Sequence::kExit); }

void SetCursor(uint8_t row, uint8_t column) {
  const uint8_t offset = Config().CursorOffset();
  const uint8_t r = static_cast<uint8_t>(row + offset);
  const uint8_t c = static_cast<uint8_t>(column + offset);
  std::string out;
  for (uint8_t b : Config().SequenceSlot(Sequence::kCursor)) {
    if (b == kSequenceEnd) break;
    switch (b) {
      case kPlaceRow:
        out.push_back(static_cast<char>(r));
        break;
      case kPlaceCol:
        out.push_back(static_cast<char>(c));
        break;
      case kPlaceAscRow:
        // Two decimal digits: row 4 with offset 1 is sent as "05".
        out.push_back(static_cast<char>('0' + r / 10));
        out.push_back(static_cast<char>('0' + r % 10));
        break;
      case kPlaceAscCol:
        out.push_back(static_cast<char>('0' + c / 10));
        out.push_back(static_cast<char>('0' + c % 10));
        break;
      default:
        out.push_back(static_cast<char>(b));
    }
  }
  TheConsole().WriteControl(out);
  // The console is given the caller's column, without the offset that only the terminal's own
  // counting needs.
  TheConsole().MarkCursor(column);
}

void ClearLine(uint8_t row) {
  SetCursor(row, 0);
  EraseLineEnd();
}

void WriteTwoDigits(unsigned n) {
  // Gives two digits for 0 to 99, with a leading zero: 7 is written as "07".
  WriteChar(static_cast<uint8_t>('0' + n / 10));
  WriteChar(static_cast<uint8_t>('0' + n % 10));
}

void ShowBanner(std::string_view subtitle, std::string_view title) {
  ClearScreen();
  Write(title);
  WriteLine(subtitle);
  // The rule's length comes from kBannerDashes, not from the title passed in: a 24-character
  // subtitle gives 22 + 24 = 46 dashes.
  WriteLine(std::string(msg::kBannerDashes.size() + subtitle.size(), '-'));
  WriteLine();
}

void ShowBanner(std::string_view subtitle) { ShowBanner(subtitle, msg::kBannerTitle); }

void WritePrompt() {
  Write(msg::kDataDisk);
  WriteChar(static_cast<uint8_t>(Disk().drive));
  Write(msg::kPromptSeparator);
  Write(msg::kEnterCommand);
}

}  // namespace kv
