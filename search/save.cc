#include "search/save.h"

#include <optional>
#include <string>

#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/database.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "platform/durability.h"
#include "platform/host_path.h"
#include "search/display.h"
#include "search/result_list.h"
#include "search/session.h"

namespace kv {
namespace {

constexpr std::string_view kAskNumber =
    "Nummer der gew\201nschten Speicherdatei (0-9999) eingeben: ";
constexpr std::string_view kWrongNumber = "Falsche Nummer";
constexpr std::string_view kExistsExtend = " existiert. Soll sie erweitert werden?";
constexpr std::string_view kExistsReplace = " enth\204lt alte Daten. Soll sie gel\224scht werden?";
constexpr std::string_view kOtherNumber = "Andere Nummer w\204hlen";
constexpr std::string_view kSizeError = "ERROR WHEN COMPUTING FILE SIZE";
constexpr std::string_view kAskSeparate1 = "Sollen die Dokumente durch ";
constexpr std::string_view kAskSeparate2 = " getrennt werden?";
constexpr std::string_view kAskSkipTitles = "Sollen die Dokumententitel \201bersprungen werden?";
constexpr std::string_view kAskTitlesOnly = "Sollen nur die Dokumententitel gespeichert werden?";
constexpr std::string_view kAskLeading1 =
    "Wollen Sie einen Text eingeben, der vor den anderen in der";
constexpr std::string_view kAskLeading2 = "Speicherdatei als weiteres Dokument angelegt wird?";
constexpr std::string_view kLeadingHelp1 =
    "Gew\201nschten Text eingeben. Verwenden Sie beliebig viele Zeilen.";
constexpr std::string_view kLeadingHelp2 =
    "Eine Zeile, die mit drei Punkten beginnt, wird als Ende betrachtet";
constexpr std::string_view kEndOfLeadingText = "...";
// At a terminal, after the save: "3 Dokumente in A:SAVE0012.KV0 gespeichert
// (A/SAVE0012.KV0)", "angef\201gt" for a file extended.
constexpr std::string_view kOneDocumentIn = " Dokument in ";
constexpr std::string_view kDocumentsIn = " Dokumente in ";
constexpr std::string_view kSavedNew = " gespeichert";
constexpr std::string_view kSavedAppended = " angef\201gt";
constexpr size_t kLineMax = 79;

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr size_t kRecordSize = db::kWorkRecordSize;  // save files have 128-byte records

// "<drive>:SAVEnnnn.KV<digit>" for a reply of digits, the last four giving
// the number and every further (leading) one "0"; nullopt otherwise.
std::optional<std::string> SaveFileName(std::string_view reply) {
  std::string digits = "0000";
  size_t place = digits.size();
  for (size_t i = reply.size(); i-- > 0;) {
    const char c = reply[i];
    if (c < '0' || c > '9') return std::nullopt;
    if (place > 0) {
      digits[--place] = c;
    } else if (c != '0') {
      return std::nullopt;
    }
  }
  return std::string(1, Disk().drive) + ":SAVE" + digits + ".KV" + Disk().station_digit;
}

// The save file and its writer: 128-byte records, each written when full,
// the last one completed with 0x1A at the close.
class SaveWriter {
 public:
  SaveWriter() : cr_only_(Config().SaveLineEndCrOnly()) {}

  // Asks for the number until a file is open. False when none was opened
  // (end of input, or a reported error).
  bool Open() {
    for (;;) {
      WriteLine();
      Write(kAskNumber);
      const std::string reply = ReadCommand();
      if (Cancelled()) return false;
      const std::optional<std::string> name = SaveFileName(reply);
      if (!name) {
        WriteLine(kWrongNumber);
        if (InputEnded()) return false;
        continue;
      }
      name_ = *name;
      if (!FileExists(name_)) return Create();
      WriteLine();
      Write(name_);
      WriteLine(kExistsExtend);
      if (AskYesNo()) return Extend();
      if (Cancelled()) return false;
      WriteLine();
      Write(name_);
      WriteLine(kExistsReplace);
      if (AskYesNo()) return Create();
      if (Cancelled()) return false;
      WriteLine();
      WriteLine(kOtherNumber);
      if (InputEnded()) return false;
    }
  }

  bool Put(uint8_t c) {
    if (fill_ == kRecordSize) {
      if (!CheckReadWrite(file_, file_.Write(next_record_, out_))) return false;
      ++next_record_;
      fill_ = 0;
    }
    out_[fill_++] = c;
    before_last_ = last_;
    last_ = c;
    return true;
  }
  bool PutText(std::string_view text) {
    for (char c : text) {
      if (!Put(static_cast<uint8_t>(c))) return false;
    }
    return true;
  }
  bool LineEnd() { return Put(kCr) && (cr_only_ || Put(kLf)); }
  // As if a line end had just been written.
  void MarkLineEnd() {
    before_last_ = cr_only_ ? last_ : kCr;
    last_ = cr_only_ ? kCr : kLf;
  }
  bool EndsWithLineEnd() const { return last_ == kCr || before_last_ == kCr; }

  // Before a document when separating: nothing before the first one.
  bool Separator() {
    if (first_document_) {
      first_document_ = false;
      return true;
    }
    if (!EndsWithLineEnd() && !LineEnd()) return false;
    return PutText(Config().DocumentSeparator());
  }

  // Ctrl-C ended the dialog before anything was saved in a file that the
  // dialog created: the file holds nothing and is taken away again, so that
  // no empty save file is left behind. Any other file is closed as usual.
  const std::string& name() const { return name_; }
  bool IsOpen() const { return file_.IsOpen(); }
  bool created() const { return created_; }

  void CloseCancelled() {
    if (!file_.IsOpen()) return;
    if (!created_ || next_record_ != 0 || fill_ != 0) {
      Close();
      return;
    }
    CloseChecked(file_);
    if (!ErrorFlag() && DeleteFile(name_) == kOk) CheckReadWrite(name_, SyncFolderOf(name_));
  }

  // Fills the last record up with 0x1A (an empty one is not written), closes.
  void Close() {
    if (!file_.IsOpen()) return;
    if (!ErrorFlag()) {
      do {
        if (!Put(db::kTextEnd)) break;
      } while (fill_ != 1);
    }
    // What was saved is durable, the new file's name too.
    if (!ErrorFlag()) CheckReadWrite(file_, file_.Sync());
    CloseChecked(file_);
    if (!ErrorFlag()) CheckReadWrite(name_, SyncFolderOf(name_));
  }

 private:
  bool Create() {
    if (!CheckOpen(file_, file_.Create(name_, kRecordSize))) return false;
    created_ = true;
    next_record_ = 0;
    fill_ = 0;
    first_document_ = true;
    return true;
  }

  bool Extend() {
    if (!CheckOpen(file_, file_.Open(name_, kRecordSize))) return false;
    const std::optional<uint32_t> size = file_.SizeInRecords();
    if (!size) {
      WriteLine(kSizeError);
      SetErrorFlag();
      return false;
    }
    first_document_ = false;
    if (*size == 0) {  // nothing to extend: written like a new file
      next_record_ = 0;
      fill_ = 0;
      first_document_ = true;
      return true;
    }
    next_record_ = *size - 1;
    if (!CheckReadWrite(file_, file_.Read(next_record_, out_))) return false;
    fill_ = 0;
    while (fill_ < kRecordSize && out_[fill_] != db::kTextEnd) ++fill_;
    if (fill_ == 0 || out_[fill_ - 1] != kLf) return LineEnd();
    return true;
  }

  RecordFile file_;
  std::string name_;
  bool cr_only_;
  db::WorkRecord out_{};
  size_t fill_ = 0;  // bytes of out_ in use
  uint32_t next_record_ = 0;
  uint8_t last_ = 0;
  uint8_t before_last_ = 0;
  bool first_document_ = true;
  bool created_ = false;  // the dialog created (or replaced) the file
};

struct SaveOptions {
  bool separate = false;
  bool skip_titles = false;
  bool titles_only = false;
};

// The line after a save, at a terminal only: how many documents went into
// which file, and where the host keeps it when that fits the line.
void ShowSaved(const SaveWriter& writer, unsigned documents) {
  if (!TheConsole().IsTerminal() || ErrorFlag()) return;
  std::string line = std::to_string(documents);
  line += documents == 1 ? kOneDocumentIn : kDocumentsIn;
  line += writer.name();
  line += writer.created() ? kSavedNew : kSavedAppended;
  if (const std::optional<std::string> host = HostPath(writer.name())) {
    const std::string where = " (" + *host + ")";
    if (line.size() + where.size() <= kLineMax) line += where;
  }
  WriteLine(line);
}

bool AskLine(std::string_view question) {
  WriteLine();
  WriteLine(question);
  return AskYesNo();
}

// The leading text: lines typed by the user, up to one that starts with
// three dots.
bool WriteLeadingText(SaveWriter& writer, const SaveOptions& options) {
  WriteLine();
  WriteLine(kAskLeading1);
  WriteLine(kAskLeading2);
  if (!AskYesNo()) return !Cancelled();
  if (options.separate && !writer.Separator()) return false;
  WriteLine();
  WriteLine(kLeadingHelp1);
  WriteLine(kLeadingHelp2);
  for (;;) {
    const std::string line = ReadCommand();
    if (InputEnded()) return true;
    if (Cancelled()) return false;
    if (line.size() >= kEndOfLeadingText.size() && line.starts_with(kEndOfLeadingText)) {
      return true;
    }
    if (!writer.PutText(line) || !writer.LineEnd()) return false;
  }
}

// The dialog: file, separating, titles, leading text. False when no file
// was opened or after an error.
bool RunDialog(SaveWriter& writer, SaveOptions& options) {
  if (!writer.Open()) return false;
  WriteLine();
  Write(kAskSeparate1);
  Write(Config().SeparatorLabel());
  WriteLine(kAskSeparate2);
  // Ctrl-C at any question ends the dialog there: nothing is saved.
  options.separate = AskYesNo();
  if (Cancelled()) return false;
  options.skip_titles = AskLine(kAskSkipTitles);
  if (Cancelled()) return false;
  options.titles_only = !options.skip_titles && AskLine(kAskTitlesOnly);
  if (Cancelled()) return false;
  writer.MarkLineEnd();
  WriteLine();
  return WriteLeadingText(writer, options) && !ErrorFlag();
}

// One document: its own line ends kept, a line end added when it ends
// without one. Skipping the title drops everything up to the first LF of
// the text; titles only stops at the first CR.
bool WriteDocument(SearchSession& session, SaveWriter& writer, const SaveOptions& options,
                   const FetchedDocument& document) {
  if (options.separate && !writer.Separator()) return false;
  TextChain chain(session, document);
  bool skipping = options.skip_titles;
  bool done = false;
  while (!done) {
    for (uint8_t c : chain.text()) {
      if (c == db::kTextEnd) break;
      if (skipping) {
        skipping = c != kLf;
        continue;
      }
      if (options.titles_only && c == kCr) {
        done = true;
        break;
      }
      if (!writer.Put(c)) return false;
    }
    if (!done && !chain.Next()) break;
  }
  if (ErrorFlag()) return false;
  return writer.EndsWithLineEnd() || writer.LineEnd();
}

}  // namespace

void CommandSave(SearchSession& session) {
  SaveWriter writer;
  SaveOptions options;
  if (session.command.code == kCodeSaveNumber) {
    const FetchedDocument document = FetchDocument(session);
    if (!document.found) return;
    const bool written =
        RunDialog(writer, options) && WriteDocument(session, writer, options, document);
    if (Cancelled()) {
      writer.CloseCancelled();
    } else if (writer.IsOpen()) {
      writer.Close();
      if (written) ShowSaved(writer, 1);
    }
    return;
  }
  unsigned saved = 0;
  bool complete = false;
  if (RunDialog(writer, options) && CursorRewind(session)) {
    do {
      const FetchedDocument document = FetchDocument(session);
      if (ErrorFlag()) break;
      if (document.found) {
        if (!WriteDocument(session, writer, options, document)) break;
        ++saved;
      }
    } while (!Cancelled() && CursorNext(session));
    complete = !ErrorFlag();
  }
  if (Cancelled()) {
    writer.CloseCancelled();
  } else if (writer.IsOpen()) {
    writer.Close();
    if (complete) ShowSaved(writer, saved);
  }
}

}  // namespace kv
