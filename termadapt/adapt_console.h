// The terminal adaptation program's own console dialog: plain lines, its
// answer line, the yes/no answer and the bad value report. The program cannot
// rely on any terminal sequence (it is the one that defines them), so it sends
// none: screens are separated by empty lines only.
#ifndef KV_TERMADAPT_ADAPT_CONSOLE_H_
#define KV_TERMADAPT_ADAPT_CONSOLE_H_

#include <optional>
#include <string>
#include <string_view>

namespace kv::adapt {

void Text(std::string_view bytes);       // as it stands, no line end
void Line(std::string_view bytes = {});  // then CR LF
void EmptyLines(int n);                  // n line ends
inline void ScreenSeparator() { EmptyLines(4); }
void BellChar();  // byte 7

// One console line (at most 79 typed characters, kept as typed, blanks
// included), with every lower-case letter raised to upper case. nullopt once
// the input has ended: the dialog is then abandoned.
std::optional<std::string> ReadAnswer();

// An empty line, the bell and "Bad value. Try again!".
void ReportBadValue();

// Reads answers until one is "Y" (true) or "N" (false); every other answer is
// a bad value and is read again without repeating the question. nullopt once
// the input has ended.
std::optional<bool> ReadYesNo();

}  // namespace kv::adapt

#endif  // KV_TERMADAPT_ADAPT_CONSOLE_H_
