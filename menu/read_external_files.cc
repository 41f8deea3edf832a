#include "menu/read_external_files.h"

#include <optional>
#include <string>

#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "menu/document_registration.h"
#include "menu/external_files.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"

namespace kv::menu {
namespace {

constexpr uint8_t kProgressLine = 21;
// Documents read in at most before their bytes are written to the files
// (they are written sooner whenever the screen is about to show lines).
constexpr int kDocumentsPerWriteOut = 512;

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
bool ReadDocument(EntryFiles& files, ExternalReader& reader, const std::string& name14,
                  bool file_name_title) {
  const std::string title_line =
      file_name_title ? Config().LinePrefix() + name14.substr(2) + "\r\n" : std::string();
  NewDocument doc;
  if (RegisterDocument(files, db::kStationIdle, MeasureDocument(reader, title_line.size()), doc) !=
      Registered::kDone) {
    return false;
  }
  db::StationRow row = db::GetStationRow(files.access_header, Disk().station);
  row.document = 0;
  db::SetStationRow(files.access_header, Disk().station, row);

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
  // screen (see ReadExternalFiles; durable at the end of the dialog).
  if (++files.unwritten_documents >= kDocumentsPerWriteOut && !files.WriteOut(false)) return false;

  ClearLine(kProgressLine);
  Write(text::kDocument);
  WriteNumber(doc.number);
  WriteLine(text::kProcessed);
  return files.WriteRegistration();
}

// False when reading is to stop.
bool ReadFile(EntryFiles& files, const std::string& name14, bool file_name_title) {
  CloseChecked(files.source);
  if (!CheckOpen(files.source, files.source.Open(name14, db::kWorkRecordSize))) return false;
  // The whole text is read first: a file that cannot be read to its end
  // gives no document.
  std::string text;
  if (!LoadExternalText(files.source, text)) {
    CloseChecked(files.source);
    return false;
  }
  ExternalReader reader(text, Config().DocumentSeparator());
  ClearLine(kMessageLine);
  Write(text::kFile);
  Write(name14);
  WriteLine(text::kBeingRead);
  if (!files.OpenDoc() || !files.OpenTermAndDummy()) return false;
  bool go_on = true;
  while (go_on && !reader.end_of_file() && !Cancelled()) {
    go_on = ReadDocument(files, reader, name14, file_name_title);
  }
  ClearLine(kProgressLine);
  CloseChecked(files.source);
  return go_on && !ErrorFlag();
}

}  // namespace

void ReadExternalFiles(EntryFiles& files, std::string_view pattern) {
  // Each document's line confirms it: before lines reach the screen, the
  // documents read in so far are written to the files, texts before the
  // entries that register them; and once more at the end, for the lines
  // still held, which are shown later.
  struct WriteOutBeforeOutput {
    explicit WriteOutBeforeOutput(EntryFiles& files) : files(files) {
      SetBeforeOutput([&files] { WriteOut(files); });
    }
    ~WriteOutBeforeOutput() {
      SetBeforeOutput({});
      WriteOut(files);
    }
    static void WriteOut(EntryFiles& files) {
      if (!ErrorFlag()) files.WriteOut(false);
    }
    EntryFiles& files;
  } write_out_before_output(files);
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
      return;
    }
    if (read == 0) file_name_title = AskFileNameAsTitle();
    if (Cancelled()) return;  // Ctrl-C: no (further) file is read
    if (!ReadFile(files, *name14, file_name_title)) return;
  }
}

}  // namespace kv::menu
