/*
 * Passes dialog output straight to the shared console and builds the answer loops on one reader,
 * ReadAnswer, whose nullopt ReadYesNo hands on to its caller.
 */
#include "termadapt/adapt_console.h"

#include "platform/console.h"

namespace kv::adapt {
namespace {
constexpr size_t kMaxTypedChars = 79;
}  // namespace

void Text(std::string_view bytes) { TheConsole().Write(bytes); }

void Line(std::string_view bytes) {
  TheConsole().Write(bytes);
  TheConsole().Write("\r\n");
}

void EmptyLines(int n) {
  for (int i = 0; i < n; ++i) TheConsole().Write("\r\n");
}

void BellChar() { TheConsole().Write("\a"); }

std::optional<std::string> ReadAnswer() {
  std::string line = TheConsole().ReadLine(kMaxTypedChars);
  // An empty line is an answer like any other; only together with the end of input does it end the
  // dialog.
  if (line.empty() && TheConsole().AtEndOfInput()) return std::nullopt;
  for (char& c : line) {
    // Only a to z change: 'y' (121) less 32 gives 'Y' (89), so callers compare with capitals
    // alone.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return line;
}

void ReportBadValue() {
  Line();
  BellChar();
  Line("Bad value. Try again!");
}

std::optional<bool> ReadYesNo() {
  for (;;) {
    std::optional<std::string> answer = ReadAnswer();
    if (!answer) return std::nullopt;
    if (*answer == "Y") return true;
    if (*answer == "N") return false;
    ReportBadValue();
  }
}

}  // namespace kv::adapt
