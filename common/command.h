// Command input, normalisation, keyword matching, disk selection.
#ifndef KV_COMMON_COMMAND_H_
#define KV_COMMON_COMMAND_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace kv {

inline constexpr size_t kMaxTypedChars = 79;

// One console line: at most 79 typed characters, cut to `maximum`, trailing
// blanks removed.
// An answer (LineUse::kAnswer) unless told otherwise.
std::string ReadLine(size_t maximum, LineUse use = LineUse::kAnswer);

// ReadLine(80), then normalised: digits, "*", "?" and "~" kept; a blank kept only
// after a kept non-blank; other characters replaced by their mapped character
// when their class is 1, 2 or 10, else dropped.
// A command typed at a prompt is read with LineUse::kCommand (history,
// Ctrl-C clears the line); the answer to a question with kAnswer.
std::string ReadCommand(LineUse use = LineUse::kAnswer);
// The normalisation alone (for tests and for callers with a line in hand).
std::string NormaliseCommand(std::string_view line);

// Matches the first word of `line` (up to its first blank) against a
// "$"-separated keyword table ended by "$$". Returns the number (from 1) of
// the single entry of which the word is a prefix, 0 when several match, -1
// when none does.
int MatchKeyword(std::string_view line, std::string_view table);

// True only when `answer` matches entry 1 of "JA$NEIN$$".
bool IsYes(std::string_view answer);

// True once the console's input has ended; programs then leave their loops
// and dialogs as their end command would.
bool InputEnded();

// True after Ctrl-C, until the next command prompt: the running listing,
// question or dialog stops, and the program returns to its prompt. Every
// answer read meanwhile is the empty line.
bool Cancelled();

struct DiskSelection {
  uint8_t station = 0;
  char drive = 0;  // current data disk letter
  char station_digit = '0';
};
DiskSelection& Disk();
// station 0, drive = the configuration's default data disk, digit "0".
void InitDiskSelection();

// "<drive>:<fixed>", the one form of a file name on a drive, e.g.
// DriveName('A', "DOC.KV0") = "A:DOC.KV0".
std::string DriveName(char drive, std::string_view fixed);
// DriveName() on the selected data disk, e.g. DbName("ACCESS.KV0") = "A:ACCESS.KV0".
std::string DbName(std::string_view fixed);
// "<drive>:WORK<digit>.<extension>".
std::string WorkFileName();

}  // namespace kv

#endif  // KV_COMMON_COMMAND_H_
