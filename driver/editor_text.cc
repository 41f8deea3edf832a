#include "driver/editor_text.h"

#include <unistd.h>

#include <optional>

#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/text_file.h"

namespace kv::driver {
namespace {

constexpr size_t kTextRecord = 128;
constexpr char kTextEnd = '\x1A';
constexpr size_t kMaxWaitLine = 79;

enum class Read { kOk, kMissing, kFailed };

Read ReadWhole(std::string_view name, std::string& out) {
  TextReader reader;
  if (reader.Open(name) != kOk) return Read::kMissing;
  uint8_t b;
  Result r;
  while ((r = reader.Next(b)) == kOk) out.push_back(static_cast<char>(b));
  reader.Close();
  return r == kEndOfFile ? Read::kOk : Read::kFailed;
}

bool WriteWhole(std::string_view name, std::string_view bytes) {
  TextWriter writer;
  if (writer.Create(name) != kOk) return false;
  bool ok = writer.Write(bytes) == kOk;
  return writer.Close() == kOk && ok;
}

// The line after the word processor: "3 Zeichen ohne Entsprechung im
// Zeichensatz wurden ersetzt." (code page 437).
std::string ReplacedLine(size_t replaced) {
  return std::to_string(replaced) + " Zeichen ohne Entsprechung im Zeichensatz " +
         (replaced == 1 ? "wurde" : "wurden") + " ersetzt.";
}

}  // namespace

std::string TextForEditor(std::string_view cp437) {
  const std::string_view text = cp437.substr(0, cp437.find(kTextEnd));
  // The host's editors end lines with LF alone.
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines.push_back(text[i]);
  }
  return Cp437ToUtf8(lines);
}

std::string TextFromEditor(std::string_view utf8, size_t* replaced) {
  const std::string converted = Utf8ToCp437(utf8, replaced);
  // Back to the system's CR LF line ends; a CR LF the editor kept stays.
  std::string text;
  text.reserve(converted.size() + converted.size() / 16 + kTextRecord);
  for (size_t i = 0; i < converted.size(); ++i) {
    if (converted[i] == '\n' && (i == 0 || converted[i - 1] != '\r')) text.push_back('\r');
    text.push_back(converted[i]);
  }
  if (text.size() % kTextRecord != 0)
    text.append(kTextRecord - text.size() % kTextRecord, kTextEnd);
  return text;
}

bool ConvertForEditor(std::string_view name) {
  std::string text;
  switch (ReadWhole(name, text)) {
    case Read::kMissing:
      return true;
    case Read::kFailed:
      return false;
    case Read::kOk:
      break;
  }
  return WriteWhole(name, TextForEditor(text));
}

bool TakeBackFromEditor(std::string_view name, bool utf8_locale, size_t& replaced) {
  replaced = 0;
  std::string text;
  switch (ReadWhole(name, text)) {
    case Read::kMissing:
      return true;
    case Read::kFailed:
      return false;
    case Read::kOk:
      break;
  }
  if (!utf8_locale && !IsUtf8Text(text)) return true;
  return WriteWhole(name, TextFromEditor(text, &replaced));
}

void ReportReplaced(size_t replaced) {
  if (replaced == 0) return;
  Console& console = TheConsole();
  if (::isatty(0) != 1) {
    console.Write(ReplacedLine(replaced) + "\r\n");
    console.Flush();
    return;
  }
  console.Write(ReplacedLine(replaced) + " RETURN dr\201cken");
  (void)console.ReadLine(kMaxWaitLine);
  // Ctrl-C here counts as RETURN: the programs that come next take the text
  // just saved into the database (the document copy, the search's copy back
  // after VERaendern); a chain stopped here would lose it.
  ClearInterrupt();
}

}  // namespace kv::driver
