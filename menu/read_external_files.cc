#include "menu/read_external_files.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "menu/document_registration.h"
#include "menu/external_files.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/directory.h"

namespace kv::menu {
namespace {

constexpr uint8_t kProgressLine = 21;
// What one LESE did, shown from line 21 to the screen's last line 24.
constexpr uint8_t kSummaryLine = 21;
constexpr uint8_t kLastLine = 24;
constexpr size_t kTitleMax = 70;
constexpr size_t kLineMax = 79;

// What one LESE command has read, for the lines after it.
struct LeseReport {
  int files = 0;
  std::vector<uint16_t> numbers;
  std::vector<std::string> windows1252, cp437, blank;  // file names
};

bool AskFileNameAsTitle() {
  ClearLine(13);
  ClearLine(14);
  WriteLine(text::kFileNameAsTitle);
  EraseLineEnd();
  WriteLine();
  EraseLineEnd();
  const bool yes = AskYes();
  ClearLine(14);
  ClearLine(15);
  return yes;
}

// The length of the text the next document of `reader` gives, read ahead
// on a copy of the reader (the reader itself stays where it is).
uint64_t MeasureDocument(const ExternalReader& reader, size_t title_line) {
  ExternalReader ahead = reader;
  ahead.StartDocument();
  uint64_t bytes = Config().HeaderSkip() + title_line;
  for (uint16_t k = Config().HeaderSkip(); k > 0; --k) ahead.Next();
  do {
    ahead.Next();
    if (!ahead.end_of_document()) ++bytes;
  } while (!ahead.end_of_document());
  return bytes;
}

// One document of the file. False when reading is to stop (error or full).
// `title_line` is the file name's title line, or empty.
bool ReadDocument(EntryFiles& files, ExternalReader& reader, const std::string& title_line,
                  LeseReport& report) {
  NewDocument doc;
  if (RegisterDocument(files, db::kStationIdle, MeasureDocument(reader, title_line.size()), doc) !=
      Registered::kDone) {
    return false;
  }
  db::StationRow row = db::GetStationRow(files.disk.access_header(), Disk().station);
  row.document = 0;
  db::SetStationRow(files.disk.access_header(), Disk().station, row);

  db::TermChainWriter writer = files.NewTextWriter(doc.first_record, doc.number);
  reader.StartDocument();
  for (uint16_t k = Config().HeaderSkip(); k > 0; --k) {
    if (!writer.Append(reader.Next())) return false;
  }
  if (!writer.Append(title_line)) return false;
  do {
    const uint8_t c = reader.Next();
    if (!reader.end_of_document() && !writer.Append(c)) return false;
  } while (!reader.end_of_document());
  if (!writer.Finish([&] { return files.WriteRegistration(); })) return false;
  // What the line confirms is in the files before the line reaches the
  // screen (see ReadExternalFiles).
  report.numbers.push_back(doc.number);

  ClearLine(kProgressLine);
  Write(text::kDocument);
  WriteNumber(doc.number);
  WriteLine(text::kProcessed);
  return files.WriteRegistration();
}

// The 14-character name without its padding blanks ("A:X1.TXT").
std::string ShortName(const std::string& name14) {
  std::string out;
  for (const char c : name14) {
    if (c != ' ') out.push_back(c);
  }
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// False when reading is to stop.
bool ReadFile(EntryFiles& files, const std::string& name14, bool file_name_title,
              LeseReport& report) {
  CloseChecked(files.source);
  if (!CheckOpen(files.source, files.source.Open(name14, db::kWorkRecordSize))) return false;
  // The whole text is read first: a file that cannot be read to its end
  // gives no document.
  ExternalText text;
  if (!LoadExternalText(files.source, text)) {
    CloseChecked(files.source);
    return false;
  }
  ++report.files;
  if (text.source == TextSource::kWindows1252) report.windows1252.push_back(ShortName(name14));
  if (text.source == TextSource::kCp437) report.cp437.push_back(ShortName(name14));
  if (text.blank) report.blank.push_back(ShortName(name14));
  ExternalReader reader(text.text, Config().DocumentSeparator());
  ClearLine(kMessageLine);
  Write(text::kFile);
  Write(name14);
  WriteLine(text::kBeingRead);
  if (!files.OpenDoc() || !files.OpenTermAndDummy()) return false;
  const std::string title_line =
      file_name_title ? Config().LinePrefix() + FileNameTitle(name14) + "\r\n" : std::string();
  // The file's documents are one batch: their lines wait in the console
  // until all are read in, and the write-out before the lines show makes
  // the batch durable at once, the texts and the map, then the entries.
  // The file's name shows before (the batch before it is durable already).
  struct HeldLines {
    HeldLines() {
      TheConsole().Flush();
      TheConsole().Hold(true);
    }
    ~HeldLines() { Show(); }
    void Show() {
      TheConsole().Hold(false);
      TheConsole().Flush();
    }
  } held_lines;
  bool go_on = true;
  while (go_on && !text.blank && !reader.end_of_file() && !Cancelled()) {
    go_on = ReadDocument(files, reader, title_line, report);
  }
  ClearLine(kProgressLine);
  CloseChecked(files.source);
  held_lines.Show();
  return go_on && !ErrorFlag();
}

// "5-9", "5-7, 12, 20" for the numbers in the order read; cut with ", ..."
// to `room` characters.
std::string NumberRanges(std::vector<uint16_t> numbers, size_t room) {
  std::sort(numbers.begin(), numbers.end());
  std::string out;
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    std::string range = std::to_string(numbers[i]);
    if (j > i) {
      range += '-';
      range += std::to_string(numbers[j]);
    }
    std::string next = out.empty() ? std::string() : std::string(", ");
    next += range;
    if (out.size() + next.size() + (j + 1 < numbers.size() ? 5 : 0) > room) {
      out += ", ...";
      break;
    }
    out += next;
    i = j + 1;
  }
  return out;
}

// "<label>A:X.TXT, A:Y.TXT" within the line, " und 3 weitere" for the rest.
std::string NamedFiles(std::string_view label, const std::vector<std::string>& names) {
  auto others = [&](size_t from) {
    return from >= names.size() ? std::string()
                                : " und " + std::to_string(names.size() - from) + " weitere";
  };
  std::string line(label);
  for (size_t i = 0; i < names.size(); ++i) {
    std::string next = i == 0 ? std::string() : std::string(", ");
    next += names[i];
    if (i > 0 && line.size() + next.size() + others(i + 1).size() > kLineMax) {
      line += others(i);
      break;
    }
    line += next;
  }
  return line;
}

void ClearSummary() {
  for (uint8_t line = kSummaryLine; line <= kLastLine; ++line) ClearLine(line);
}

// "5 Dokumente aus 2 Dateien eingelesen, Nummern 5-9" and a line for each
// kind of file taken otherwise than as UTF-8 or ASCII.
void ShowSummary(const LeseReport& report) {
  const size_t n = report.numbers.size();
  std::string line = n == 0 ? std::string(text::kNoDocument) : std::to_string(n);
  if (n > 0) line += n == 1 ? text::kOneDocumentFrom : text::kDocumentsFrom;
  line += std::to_string(report.files);
  line += report.files == 1 ? text::kOneFileRead : text::kFilesRead;
  if (n > 0) {
    line += n == 1 ? text::kNumber : text::kNumbers;
    line += NumberRanges(report.numbers, kLineMax - line.size());
  }
  std::vector<std::string> lines = {line};
  if (!report.windows1252.empty())
    lines.push_back(NamedFiles(text::kReadAsWindows1252, report.windows1252));
  if (!report.cp437.empty()) lines.push_back(NamedFiles(text::kTakenAsCp437, report.cp437));
  if (!report.blank.empty()) lines.push_back(NamedFiles(text::kBlankSkipped, report.blank));
  uint8_t at = kSummaryLine;
  for (const std::string& l : lines) {
    ClearLine(at++);
    Write(l);
  }
}

}  // namespace

std::string LesePattern(std::string_view argument, std::string_view typed) {
  std::string_view name = typed;
  const bool quoted = !name.empty() && name.front() == '"';
  if (quoted) {
    name.remove_prefix(1);
    name = name.substr(0, name.find('"'));
  }
  char drive = Disk().drive;
  if (name.size() >= 2 && name[1] == ':') {
    const char letter = static_cast<char>(name[0] & ~0x20);
    if (letter < 'A' || letter > 'P') return std::string(argument);
    drive = letter;
    name.remove_prefix(2);
  }
  // Typed at a UTF-8 terminal the line is in the system's code page; the
  // host names are UTF-8 (a C locale passes the typed bytes as they came).
  std::optional<std::string> found = FindByHostName(drive, Cp437ToUtf8(name));
  if (!found) found = FindByHostName(drive, name);
  if (found) {
    std::string pattern(1, drive);
    pattern += ':';
    pattern += *found;
    return pattern;
  }
  if (quoted) return NormaliseCommand(name);
  return std::string(argument);
}

std::string FileNameTitle(const std::string& name14) {
  const std::string short_name = ShortName(name14);
  const std::optional<std::string> host =
      short_name.size() > 2 ? HostNameOf(name14[0], short_name.substr(2)) : std::nullopt;
  if (host) {
    std::string upper = *host;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A name that fits 8.3 is its own system name: the title stays the
    // directory's 12 characters.
    if (upper != short_name.substr(2)) {
      std::string title = Utf8ToCp437(*host);
      if (title.size() > kTitleMax) title.resize(kTitleMax);
      return title;
    }
  }
  return name14.substr(2);
}

void ReadExternalFiles(EntryFiles& files, std::string_view pattern) {
  // Each document's line confirms it: before lines reach the screen (at the
  // end of each file, or sooner when the console lets them go), the
  // documents read in so far are written to the files and made durable,
  // texts before the entries that register them; and once more at the end,
  // for the lines still held, which are shown later.
  struct WriteOutBeforeOutput {
    explicit WriteOutBeforeOutput(EntryFiles& files) : files(files) {
      SetBeforeOutput([&files] { WriteOut(files); });
    }
    ~WriteOutBeforeOutput() {
      SetBeforeOutput({});
      WriteOut(files);
    }
    // After a reported failure the documents registered before it are
    // written out all the same, silently, before lines confirm them.
    static void WriteOut(EntryFiles& files) {
      if (ErrorFlag()) {
        files.disk.WriteOut(false);
      } else {
        files.WriteOut(false);
      }
    }
    EntryFiles& files;
  } write_out_before_output(files);
  const bool at_terminal = TheConsole().IsTerminal();
  if (at_terminal) ClearSummary();
  LeseReport report;
  bool file_name_title = false;
  size_t match = 0;  // matching directory entries looked at
  for (size_t read = 0;; ++read) {
    ClearLine(kMessageLine);
    std::optional<std::string> name14;
    do {
      name14 = FindExternalFile(pattern, match++);
    } while (name14 && IsSystemFile(*name14));
    if (!name14) {
      if (read == 0) ShowMessage(text::kFileNotFound);
      break;
    }
    if (read == 0) file_name_title = AskFileNameAsTitle();
    if (Cancelled()) break;  // Ctrl-C: no (further) file is read
    if (!ReadFile(files, *name14, file_name_title, report)) break;
  }
  if (at_terminal && report.files > 0 && !ErrorFlag()) ShowSummary(report);
}

}  // namespace kv::menu
