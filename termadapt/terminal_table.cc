/*
 * Parses the readable terminal table and encodes the result as the bytes of KVTERM.DAT.
 * ParseTerminalTable reads line by line, filling the entry opened by the latest "terminal" line,
 * and stops at the first fault with an error and no terminals. EncodeTerminalFile then turns each
 * entry into one fixed-size record and adds the end mark. The encoding step does not check lengths
 * again, so it relies on the limits the parser enforces.
 */
#include "termadapt/terminal_table.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace kv::term {
namespace {

// The position of a name is its byte value, so the order must not change: ESC stands at index 27,
// which is 0x1B.
constexpr std::array<std::string_view, 32> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// The tokens are views into the caller's text and must not outlive it. Runs of blanks produce no
// empty tokens.
std::vector<std::string_view> SplitBlanks(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return is stripped at the end only, which lets a table with CR LF line ends parse
  // like one with LF.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// At most three digits are taken, so the value stays below 1000 and cannot overflow. "255" passes
// with a maximum of 255, while "256" and "0255" are refused.
std::optional<int> Number(std::string_view s, int max) {
  if (s.empty() || s.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > max) return std::nullopt;
  return v;
}

// Parses a sequence; on failure returns nullopt and sets `why`.
std::optional<Bytes> ParseSequence(std::string_view text, bool cursor, std::string& why) {
  Bytes out;
  for (std::string_view tok : SplitBlanks(text)) {
    // Names are matched before plain text, and only as whole tokens: "ESC [K" gives 1B 5B 4B,
    // while "ESC[K" would be sent as five printable characters.
    auto control = std::find(kControlNames.begin(), kControlNames.end(), tok);
    if (control != kControlNames.end()) {
      out.push_back(static_cast<uint8_t>(control - kControlNames.begin()));
    } else if (tok == "DEL") {
      out.push_back(0x7F);
    } else if (tok == "SP") {
      out.push_back(' ');
    } else if (tok == "ROW" || tok == "COL" || tok == "ASCROW" || tok == "ASCCOL") {
      if (!cursor) {
        why = "placeholder " + std::string(tok) + " outside the cursor sequence";
        return std::nullopt;
      }
      out.push_back(tok == "ROW"      ? kPlaceRow
                    : tok == "COL"    ? kPlaceCol
                    : tok == "ASCROW" ? kPlaceAscRow
                                      : kPlaceAscCol);
    } else if (tok.size() == 3 && tok[0] == 'x' && HexDigit(tok[1]) >= 0 && HexDigit(tok[2]) >= 0) {
      uint8_t b = static_cast<uint8_t>(HexDigit(tok[1]) * 16 + HexDigit(tok[2]));
      // The placeholders are the byte values from 0xFB to 0xFE, so xFB is refused in the cursor
      // sequence but is an ordinary byte elsewhere. 0xFF would cut any sequence short.
      if (b == kSequenceEnd || (cursor && b >= kPlaceAscCol)) {
        why = "byte " + std::string(tok) + " would act as a placeholder or end mark";
        return std::nullopt;
      }
      out.push_back(b);
    } else {
      // A token such as "x1" is not a full hexadecimal form and ends up here as two plain
      // characters.
      for (char c : tok) {
        if (c < 0x21 || c > 0x7E) {
          why = "unprintable character in token " + std::string(tok);
          return std::nullopt;
        }
        out.push_back(static_cast<uint8_t>(c));
      }
    }
  }
  // Counts bytes, not tokens, and leaves room for the end mark in the 16-byte slot.
  if (out.size() > kMaxSequenceBytes) {
    why = "sequence longer than 15 bytes";
    return std::nullopt;
  }
  return out;
}

// Reads the form with octal escapes: \033[H gives 1B 5B 48. A blank or any other unprintable
// character must be escaped, or the whole text is refused.
std::optional<Bytes> ParseExpectedBytes(std::string_view text) {
  Bytes out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      int v = 0;
      for (size_t k = 1; k <= 3; ++k) {
        if (i + k >= text.size()) return std::nullopt;
        char d = text[i + k];
        if (d < '0' || d > '7') return std::nullopt;
        v = v * 8 + (d - '0');
      }
      // Three octal digits reach 511, so \377 is the highest value that fits a byte and \400 is
      // refused.
      if (v > 255) return std::nullopt;
      out.push_back(static_cast<uint8_t>(v));
      // Skips the three digits; the loop's own step moves past the backslash.
      i += 3;
    } else if (c > 0x20 && c < 0x7F) {
      out.push_back(static_cast<uint8_t>(c));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Expects at most 15 bytes, as ParseSequence ensures; with 16 the slot would have no end mark. An
// empty sequence gives a slot of 0xFF only.
void PutSlot(Record& r, size_t at, const Bytes& seq) {
  for (size_t i = 0; i < kSlotSize; ++i) r[at + i] = i < seq.size() ? seq[i] : kSequenceEnd;
}

}  // namespace

TableParse ParseTerminalTable(std::string_view text) {
  TableParse result;
  TerminalEntry* current = nullptr;
  int line_no = 0;
  // Clears the terminals, so a failed parse never hands out a partial list. That also invalidates
  // current, so each use must return at once.
  auto fail = [&](const std::string& what) {
    result.error = "line " + std::to_string(line_no) + ": " + what;
    result.terminals.clear();
    return result;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(pos, end - pos));
    // Without a final newline, end is the text size and pos goes one past it, which ends the loop.
    pos = end + 1;
    // Counted before blank lines and comments are skipped, so that the number in an error matches
    // the line in an editor.
    ++line_no;
    if (line.empty() || line.front() == '#') continue;

    size_t blank = line.find_first_of(" \t");
    std::string_view key = line.substr(0, blank);
    std::string_view value =
        blank == std::string_view::npos ? std::string_view() : Trim(line.substr(blank));

    if (key == "terminal") {
      if (value.empty() || value.size() > kNameSize)
        return fail("name must have 1 to 32 characters");
      if (result.terminals.size() >= kMaxTerminals) return fail("more than 128 terminals");
      result.terminals.emplace_back();
      // Growing the vector may move its entries, so the pointer is taken anew after each addition.
      current = &result.terminals.back();
      current->name = std::string(value);
      continue;
    }
    if (current == nullptr) return fail("\"" + std::string(key) + "\" before the first terminal");

    std::string why;
    if (key == "terminfo") {
      current->terminfo = std::string(value);
    } else if (key == "clear" || key == "erase" || key == "cursor" || key == "init" ||
               key == "exit") {
      std::optional<Bytes> seq = ParseSequence(value, key == "cursor", why);
      if (!seq) return fail(why);
      Bytes& into = key == "clear"    ? current->clear_screen
                    : key == "erase"  ? current->erase_line
                    : key == "cursor" ? current->cursor
                    : key == "init"   ? current->init
                                      : current->exit;
      // A field given twice in a block keeps its last value, whereas "expect" lines add up.
      into = std::move(*seq);
    } else if (key == "offset") {
      std::optional<int> v = Number(value, 255);
      if (!v) return fail("offset must be a number from 0 to 255");
      current->cursor_offset = static_cast<uint8_t>(*v);
    } else if (key == "expect") {
      std::vector<std::string_view> parts = SplitBlanks(value);
      Expectation e;
      // Index of the bytes among the parts: 1 after "clear" or "el", 3 after "cup" with its row
      // and column.
      size_t bytes_at = 1;
      if (parts.size() == 2 && (parts[0] == "clear" || parts[0] == "el")) {
        e.capability = std::string(parts[0]);
      } else if (parts.size() == 4 && parts[0] == "cup") {
        std::optional<int> r = Number(parts[1], 255);
        std::optional<int> c = Number(parts[2], 255);
        if (!r || !c) return fail("bad cursor position");
        e.capability = "cup";
        e.row = *r;
        e.column = *c;
        bytes_at = 3;
      } else {
        return fail("expect needs clear, el or cup ROW COL, then the bytes");
      }
      std::optional<Bytes> bytes = ParseExpectedBytes(parts[bytes_at]);
      if (!bytes) return fail("bad expected bytes");
      e.bytes = std::move(*bytes);
      current->expectations.push_back(std::move(e));
    } else {
      return fail("unknown field \"" + std::string(key) + "\"");
    }
  }
  return result;
}

Record EncodeTerminal(const TerminalEntry& t) {
  // Starts as zeros, which is what the unused tail of the record must hold.
  Record r{};
  for (size_t i = 0; i < kNameSize; ++i) {
    r[kNameAt + i] = i < t.name.size() ? static_cast<uint8_t>(t.name[i]) : ' ';
  }
  PutSlot(r, kClearScreenAt, t.clear_screen);
  PutSlot(r, kEraseLineAt, t.erase_line);
  PutSlot(r, kCursorAt, t.cursor);
  r[kCursorOffsetAt] = t.cursor_offset;
  PutSlot(r, kInitAt, t.init);
  PutSlot(r, kExitAt, t.exit);
  r[kEndMarkAt] = 0;
  return r;
}

Record EndMarkRecord() {
  // An empty entry gives a blank name and empty sequences, so that only the end mark sets this
  // record apart.
  Record r = EncodeTerminal(TerminalEntry{});
  r[kEndMarkAt] = 1;
  return r;
}

Bytes EncodeTerminalFile(const std::vector<TerminalEntry>& terminals) {
  Bytes out;
  for (const TerminalEntry& t : terminals) {
    Record r = EncodeTerminal(t);
    out.insert(out.end(), r.begin(), r.end());
  }
  // Always written, even for an empty table: three terminals give 4 * 128 = 512 bytes, none gives
  // 128.
  Record end = EndMarkRecord();
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

}  // namespace kv::term
