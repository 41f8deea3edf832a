// Screen output: terminal sequences, cursor, banner, plain text.
//
// Everything goes to TheConsole() as code page 437 bytes; lines end with CR LF.
#ifndef KV_COMMON_SCREEN_H_
#define KV_COMMON_SCREEN_H_

#include <cstdint>
#include <string_view>

#include "common/config.h"

namespace kv {

void Write(std::string_view bytes);
void WriteChar(uint8_t c);
void WriteLine(std::string_view bytes = {});  // bytes, then CR LF
void Bell();                                   // byte 7
// Decimal number, right-aligned in `width` columns (no padding when shorter).
void WriteNumber(long n, int width = 0);

void SendSequence(Sequence s);
void ClearScreen();
void EraseLineEnd();
void StartTerminal();
void EndTerminal();
// Cursor sequence with ROW/COL as bytes (row/column + offset, mod 256) and
// ASCROW/ASCCOL as two digits of row/column + offset. (With offset 0 the
// ASCII forms carry no offset; ANSI terminals count from 1 and use offset 1.)
void SetCursor(uint8_t row, uint8_t column);
void ClearLine(uint8_t row);  // SetCursor(row, 0), EraseLineEnd
void WriteTwoDigits(unsigned n);

// ClearScreen, then line 1 = title + subtitle, line 2 = 22 + len(subtitle)
// dashes, then an empty line. `title` is msg::kBannerTitle except for the
// installation program.
void ShowBanner(std::string_view subtitle, std::string_view title);
void ShowBanner(std::string_view subtitle);

// "Datenplatte: X. Befehl eingeben: " (no line end).
void WritePrompt();

}  // namespace kv

#endif  // KV_COMMON_SCREEN_H_
