// The readable table of predefined terminals (termadapt/terminals.txt) from
// which the build generates KVTERM.DAT.
//
// The table is a list of blocks, one per terminal, in list order:
//
//   terminal <name, at most 32 characters>
//   terminfo <terminfo entry the sequences were taken from>
//   clear    <sequence>        cursor home and erase the screen
//   erase    <sequence>        erase to the end of the line
//   cursor   <sequence>        may hold ROW, COL, ASCROW, ASCCOL
//   offset   <0..255>          added to row and column
//   init     <sequence>        may be left empty or omitted
//   exit     <sequence>        may be left empty or omitted
//   expect clear <bytes>       what the terminfo entry sends (tput output),
//   expect el <bytes>          recorded when the block was written; the tests
//   expect cup R C <bytes>     compare the generated sequences against them
//
// A sequence is a list of tokens separated by blanks, each one of
//   - a control character name: NUL SOH STX ETX EOT ENQ ACK BEL BS HT LF VT FF
//     CR SO SI DLE DC1 DC2 DC3 DC4 NAK SYN ETB CAN EM SUB ESC FS GS RS US DEL,
//     or SP for a blank;
//   - in the cursor sequence only, ROW, COL (one byte: value + offset) and
//     ASCROW, ASCCOL (two decimal digits of value + offset);
//   - x followed by two hexadecimal digits, one byte of that value;
//   - any other run of printable characters, sent as they stand.
// A sequence holds at most 15 bytes. Expected bytes are written without
// blanks: printable characters as they stand, every other byte (and the
// backslash) as a backslash and three octal digits.
//
// Lines that are empty or start with "#" are ignored.
#ifndef KV_TERMADAPT_TERMINAL_TABLE_H_
#define KV_TERMADAPT_TERMINAL_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "termadapt/kvterm_format.h"

namespace kv::term {

using Bytes = std::vector<uint8_t>;

// One "expect" line: capability "clear", "el" or "cup" (with row, column).
struct Expectation {
  std::string capability;
  int row = 0;
  int column = 0;
  Bytes bytes;
};

struct TerminalEntry {
  std::string name;
  std::string terminfo;
  Bytes clear_screen;
  Bytes erase_line;
  Bytes cursor;
  uint8_t cursor_offset = 0;
  Bytes init;
  Bytes exit;
  std::vector<Expectation> expectations;
};

struct TableParse {
  std::vector<TerminalEntry> terminals;
  std::string error;  // empty when the table is sound; else "line N: what"
};

TableParse ParseTerminalTable(std::string_view text);

// The KVTERM.DAT record of a terminal, and the record that ends the list.
Record EncodeTerminal(const TerminalEntry& t);
Record EndMarkRecord();

// The bytes of a whole KVTERM.DAT for the table: the terminals, then the end mark.
Bytes EncodeTerminalFile(const std::vector<TerminalEntry>& terminals);

}  // namespace kv::term

#endif  // KV_TERMADAPT_TERMINAL_TABLE_H_
