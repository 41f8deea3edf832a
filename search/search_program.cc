#include "search/search_program.h"

#include <algorithm>
#include <initializer_list>

#include "common/batch.h"
#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "common/screen.h"
#include "db/damage.h"
#include "db/database.h"
#include "db/index_format.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "platform/session_lock.h"
#include "search/change.h"
#include "search/context_list.h"
#include "search/display.h"
#include "search/family_search.h"
#include "search/history.h"
#include "search/index_browse.h"
#include "search/phrase.h"
#include "search/query.h"
#include "search/save.h"
#include "search/synonym_search.h"
#include "search/wildcard.h"

namespace kv {

namespace {

constexpr std::string_view kSubtitle = "  Informationssuche";
constexpr std::string_view kSessionFile = "BOOL.KV0";

constexpr std::string_view kHelpLines[] = {
    "Die folgende Befehle stehen zur Verf\201gung:",
    "",
    "Befehl      Wert    Funktion",
    "",
    "",
    "FINDEN      Wort    Sucht nach alle Dokumenten, die <Wort> enthalten",
    "ODER        Wort    Schon selektierte Dokumente + andere, die <Wort> enthalten",
    "UND         Wort    Schon selektierte Dokumente, die auch <Wort> enthalten",
    "NICHT       Wort    Schon selektierte Dokumente, die <Wort> nicht enthalten",
    "TITEL     (Zeilen)  Titel (und Text) der selektierten Dokumenten zeigen",
    "ZEIGEN      (Nr)    Darstellen von sel. (spez.) Dokumenten",
    "VER\204ndern   (Nr)    \216ndern von sel. (spez.) Dokumenten",
    "L\231SCHEN     (Nr)    L\224schen von sel. (spez.) Dokumenten",
    "ABSPeichern (Nr)    Speichern von sel. (spez.) Dokumenten",
    "GESCHichte          Zeigt die Suchbefehle und Ergebnisse",
    "ENTfernen   (n)     Geht um (n) Suchstufen zur\201ck (RET=1)",
    "INDEX      (Wort)   Zeigt die Schl\201sselw\224rter ab <Wort>",
    "SYNonyme    EIN     Synonym-Suche aktivieren",
    "SYNonyme    AUS     Synonym-Suche ausschalten",
    "BEENDEN             R\201ckkehr in den Hauptverteiler",
    "HILFE               Zeigt dieses Bild",
    "",
};

// At a terminal the help screen also names the phrases, KONTEXT, the
// next-hit answer and the help page of the word families, each after the
// line of its index in kHelpLines; the empty lines 4, 5 and 22 make room for
// the first three, so that the screen grows by one line only (23 lines, the
// prompt on line 25).
struct HelpAddition {
  size_t after;
  std::string_view line;
};
constexpr HelpAddition kTerminalHelp[] = {
    {8, "FINDEN  \"W1 W2\"/N   Wortfolge (mit /N: h\224chstens N W\224rter auseinander)"},
    {9, "KONTEXT             Titel und erster Treffer der selektierten Dokumente"},
    {10, "Genug gesehen? T    Weiter zur n\204chsten Seite mit einem Treffer"},
    {20, "HILFE       ~       Wortfamilien und Wortteile: Wort~ *Wort~ Wort~* *Wort~*"},
};
constexpr size_t kRoomLines[] = {3, 4, 21};

constexpr std::string_view kOnlyHelpAndEnd =
    "Die einzigen m\224glichen Kommandos sind HILFE und BEENDEN";
constexpr std::string_view kIndexFirst = "Der Suchindex muss zuerst \201berarbeitet werden ";
constexpr std::string_view kFindFirst = "Der Befehl FINDEN muss zuerst ausgef\201hrt werden";
constexpr std::string_view kUpdateBroken1 =
    "Die vorherige \232berarbeitung wurde abnormal beendet.";
constexpr std::string_view kUpdateBroken2 =
    "Eventuelle Fehler korrigieren und nochmal \232berarbeiten";
constexpr std::string_view kIndexDamaged = "Suchindex fehlerhaft";

bool OneOf(uint8_t code, std::initializer_list<uint8_t> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void NameFiles(SearchSession& s) {
  s.disk.Select(Disk().drive);
  s.bool_name = DbName(kSessionFile);
}

// The session file BOOL.KV0 at start. An existing file whose record 0 cannot be
// read (or is no session record) is deleted and a fresh session begins; a
// session that was not left for VERaendern starts fresh as well.
void OpenSessionFile(SearchSession& s) {
  std::array<uint8_t, kBoolRecordSize> record{};
  if (FileExists(s.bool_name)) {
    OpenRead512(s.bool_file, s.bool_name);
    if (ErrorFlag()) return;
    if (s.bool_file.Read(0, record) == kOk && s.record.Decode(record)) {
      if (s.record.last_code != kCodeChange && s.record.last_code != kCodeChangeNumber) {
        s.record = SessionRecord::Fresh();
      }
      return;
    }
    s.bool_file.Close();
    DeleteFile(s.bool_name);
  }
  s.record = SessionRecord::Fresh();
  Create512(s.bool_file, s.bool_name);
  if (ErrorFlag()) return;
  s.record.Encode(record);
  CheckReadWrite(s.bool_file, s.bool_file.Write(0, record));
}

bool LeftForWordProcessor(const SearchSession& s) {
  return s.record.last_code == kCodeChange || s.record.last_code == kCodeChangeNumber;
}

// The database files and their headers. Opening them through the handle
// links them: whatever ACCESS.KV0 points at (the copy back's text in
// TERM.KV0) is durable before a byte of it reaches the disk.
void OpenDatabase(SearchSession& s) {
  using db::DataDisk;
  using db::DiskFile;
  db::DataDisk& disk = s.disk;
  db::Report(disk.Open(DiskFile::kDoc, DataDisk::Mode::kReadWrite));
  if (ErrorFlag() || !db::Report(disk.CheckWholeRecords(DiskFile::kDoc))) return;
  if (!db::Report(disk.ReadDocHeader())) return;
  s.doc_header_read = true;
  db::Report(disk.Open(DiskFile::kAccess, DataDisk::Mode::kReadWrite));
  if (ErrorFlag() || !db::Report(disk.CheckWholeRecords(DiskFile::kAccess))) return;
  if (!db::Report(disk.ReadAccessHeader())) return;
  // An update whose commit was cut off is finished first (the database
  // header then holds its count).
  const bool commit_cut_off = db::CountToCommit(disk.access_header()).has_value();
  if (!db::Report(disk.FinishUpdateCommit())) return;
  if (commit_cut_off && !db::Report(disk.ReadDocHeader())) return;
  s.access_header_read = true;
  db::Report(disk.Open(DiskFile::kTerm, DataDisk::Mode::kReadWrite));
  if (ErrorFlag() || !db::Report(disk.CheckWholeRecords(DiskFile::kTerm))) return;
  db::Report(disk.Open(DiskFile::kDummy1, DataDisk::Mode::kOpenOrCreate));
}

// The index header of an index that exists. An unfinished index is only a
// warning.
void CheckIndex(SearchSession& s) {
  db::Report(s.disk.Open(db::DiskFile::kIndex, db::DataDisk::Mode::kReadWrite));
  if (ErrorFlag() || !db::Report(s.disk.CheckWholeRecords(db::DiskFile::kIndex))) return;
  IndexBlock root{};
  if (!CheckReadWrite(s.disk.index(), s.disk.index().Read(0, root))) return;
  if (BlockType(root) != kBlockRoot) {
    WriteLine();
    WriteLine(kIndexDamaged);
  }
}

}  // namespace

void StartUp(SearchSession& s) {
  StartTerminal();
  ShowBanner(kSubtitle);
  InitDiskSelection();
  NameFiles(s);
  OpenSessionFile(s);
  if (!ErrorFlag() && !LeftForWordProcessor(s)) ShowHelp();
  if (!ErrorFlag()) OpenDatabase(s);
  if (!ErrorFlag()) {
    const uint8_t phases = db::ProgressMarker(s.disk.doc_header());
    if (phases != 0 && phases != 4) {
      WriteLine();
      WriteLine(kUpdateBroken1);
      WriteLine(kUpdateBroken2);
      SetErrorFlag();
    }
  }
  // An index that the database header promises but that is missing cannot
  // be searched: it is reported as the open error it is, and the program
  // ends. A text back from the word processor is taken over first all the
  // same, as the work file is its only copy and the next VERaendern would
  // overwrite it.
  bool index_missing = false;
  if (!ErrorFlag()) {
    s.index_update_mode = db::IndexedMax(s.disk.doc_header()) == 0;
    s.work_name = WorkFileName();
    index_missing = !s.index_update_mode && !FileExists(s.disk.NameOf(db::DiskFile::kIndex));
    if (!s.index_update_mode && !index_missing) CheckIndex(s);
  }
  if (!ErrorFlag() && LeftForWordProcessor(s)) {
    CopyBackWorkFile(s);
    if (!ErrorFlag() && !index_missing) ShowHelp();
  }
  if (!ErrorFlag() && index_missing)
    ShowFileError(msg::kOpenError, s.disk.NameOf(db::DiskFile::kIndex), kFailed);
  if (ErrorFlag()) ErrorPause();
}

namespace {

// The prompt and keyword matching: the command code, or 21 when the word
// matched no entry or several.
uint8_t ReadCommandCode(SearchSession& s) {
  if (s.index_update_mode) {
    WriteLine(kOnlyHelpAndEnd);
    WriteLine();
  }
  WriteLine();
  WritePrompt();
  s.command = CommandState{};
  const std::string typed = ReadLine(80, LineUse::kCommand);
  s.command.line = NormaliseCommand(typed);
  const int match = MatchKeyword(s.command.line, kCommandTable);
  if (match < 0) {
    WriteLine(msg::kUnknownCommand);
    return kCodeIgnored;
  }
  if (match == 0) {
    WriteLine(msg::kAmbiguous);
    return kCodeIgnored;
  }
  if (match <= kCodeOr) s.command.phrase = TypedPhrase(typed);
  return static_cast<uint8_t>(match);
}

// Runs the handler of the command code. Returns the document handed to the
// word processor when VERaendern succeeded.
uint16_t Dispatch(SearchSession& s) {
  switch (s.command.code) {
    case kCodeFind:
    case kCodeAnd:
    case kCodeNot:
    case kCodeOr:
      SearchStep(s);
      break;
    case kCodeChange:
    case kCodeChangeNumber:
      return CommandChange(s);
    case kCodeShowNumber:
    case kCodeShow:
      CommandShow(s);
      break;
    case kCodeDelete:
    case kCodeDeleteNumber:
      CommandDelete(s);
      break;
    case kCodeSave:
    case kCodeSaveNumber:
      CommandSave(s);
      break;
    case kCodeTitles:
      CommandTitles(s);
      break;
    case kCodeContext:
      CommandContext(s);
      break;
    case kCodeRemove:
      CommandRemove(s);
      break;
    case kCodeHistory:
      CommandHistory(s);
      break;
    case kCodeIndex:
      CommandIndex(s);
      break;
    case kCodeHelp:
      if (s.command.argument.starts_with(kFamilyMark)) {
        ShowFamilyHelp();
      } else {
        ShowHelp();
      }
      break;
    case kCodeSynonyms:
    case kCodeSynonyms2:
      CommandSynonyms(s);
      break;
    default:  // BEENDEN and refused commands
      break;
  }
  return 0;
}

bool EndsLoop(uint8_t code) {
  return code == kCodeEnd || code == kCodeChange || code == kCodeChangeNumber;
}

}  // namespace

// The end: the session file kept only when leaving for the word processor.
// The headers are written back only when they were read correctly and no
// file error was reported: a start that failed early never writes over the
// database, and a header left half read by a failing step is not stored
// (every change of the ACCESS header was written when it was made).
void EndSearch(SearchSession& s) {
  const bool write_back = !ErrorFlag();
  bool to_word_processor =
      (s.command.code == kCodeChange || s.command.code == kCodeChangeNumber) && !ErrorFlag();
  if (to_word_processor) {
    s.record.last_code = s.command.code;
    s.record.saved_document = s.handed_document;
    s.record.resume_record = s.cursor.record_number;
    s.record.resume_offset = static_cast<uint16_t>(s.cursor.offset + 2);
    std::array<uint8_t, kBoolRecordSize> record{};
    s.record.Encode(record);
    to_word_processor = CheckReadWrite(s.bool_file, s.bool_file.Write(0, record));
  }
  if (to_word_processor) {
    CloseChecked(s.bool_file);
    // A session that may not be complete on disk is not taken up again.
    if (ErrorFlag()) DeleteFile(s.bool_name);
  } else if (s.bool_file.IsOpen()) {
    s.bool_file.Close();
    DeleteFile(s.bool_name);
  }
  if (s.disk.access().IsOpen()) {
    if (write_back && s.access_header_read)
      CheckReadWrite(s.disk.access(), s.disk.access().Write(0, s.disk.access_header()));
    CloseChecked(s.disk.access());
  }
  if (s.disk.doc().IsOpen()) {
    if (write_back && s.doc_header_read) {
      CheckReadWrite(s.disk.doc(), s.disk.doc().Write(db::kHeaderRecord, s.disk.doc_header()));
    }
    CloseChecked(s.disk.doc());
  }
  CloseChecked(s.disk.term());
  CloseChecked(s.disk.dummy1());
  CloseChecked(s.disk.index());
  if (to_word_processor && !ErrorFlag()) {
    EndTerminal();
    WriteReturnBatch(kSearchToWordProcessor);
  } else {
    WriteReturnBatch(kSearchBackToMenu);
  }
}

void ExtractArgument(CommandState& c) {
  const std::string& line = c.line;
  const size_t word_end = std::min(line.find(' '), line.size());
  c.word_follows = word_end < line.size();
  c.argument.clear();
  for (size_t i = word_end + 1; i < line.size() && line[i] != ' '; ++i) {
    if (line[i] == '-') continue;
    if (c.argument.size() == kMaxArgument) break;
    c.argument.push_back(line[i]);
  }
  c.prefix_length = PrefixLength(c.argument);
}

void ValidateCommand(SearchSession& s) {
  uint8_t& code = s.command.code;
  if (s.index_update_mode) {
    if (code != kCodeHelp && code != kCodeEnd) {
      WriteLine(kIndexFirst);
      code = kCodeIgnored;
    }
    return;
  }
  ExtractArgument(s.command);
  if (s.command.word_follows && s.command.argument.empty() &&
      !OneOf(code, {kCodeRemove, kCodeChange, kCodeShow, kCodeHistory, kCodeTitles, kCodeDelete,
                    kCodeSave, kCodeHelp, kCodeEnd})) {
    WriteLine(msg::kArgumentRequired);
    code = kCodeIgnored;
    return;
  }
  if (!s.command.argument.empty()) {
    if (code == kCodeChange) code = kCodeChangeNumber;
    if (code == kCodeShow) code = kCodeShowNumber;
    if (code == kCodeDelete) code = kCodeDeleteNumber;
    if (code == kCodeSave) code = kCodeSaveNumber;
  }
  const uint8_t last = s.record.last_code;
  if (OneOf(code, {kCodeAnd, kCodeNot, kCodeOr, kCodeChange, kCodeShow, kCodeRemove, kCodeTitles,
                   kCodeDelete, kCodeSave, kCodeHistory, kCodeContext}) &&
      (last > kCodeHistory ||
       OneOf(last, {kCodeChangeNumber, kCodeShowNumber, kCodeDeleteNumber, kCodeSaveNumber}))) {
    WriteLine(kFindFirst);
    code = kCodeIgnored;
    return;
  }
  if (OneOf(code, {kCodeChange, kCodeShow, kCodeTitles, kCodeDelete, kCodeSave}) &&
      last < kCodeChange) {
    s.record.saved_document = 0;
    s.record.resume_record = s.record.current.first;
    s.record.resume_offset = 0;
  }
}

void ShowHelp() {
  ClearScreen();
  if (!TheConsole().IsTerminal()) {
    for (std::string_view line : kHelpLines) WriteLine(line);
    return;
  }
  for (size_t i = 0; i < std::size(kHelpLines); ++i) {
    if (std::find(std::begin(kRoomLines), std::end(kRoomLines), i) == std::end(kRoomLines)) {
      WriteLine(kHelpLines[i]);
    }
    for (const HelpAddition& a : kTerminalHelp) {
      if (a.after == i) WriteLine(a.line);
    }
  }
}

void ProcessCommand(SearchSession& s) {
  s.command.code = ReadCommandCode(s);
  if (s.command.code == kCodeIgnored) return;
  ValidateCommand(s);
  s.handed_document = Dispatch(s);
}

bool LoopEnded(const SearchSession& s) { return ErrorFlag() || EndsLoop(s.command.code); }

void CommandLoop(SearchSession& s) {
  s.command.code = 0;
  while (!LoopEnded(s)) {
    if (InputEnded()) {  // no more input: leave as BEENDEN would
      s.command.code = kCodeEnd;
      break;
    }
    ProcessCommand(s);
  }
}

int RunSearchProgram() {
  SessionGuard guard;
  if (!guard.Claim(0)) return kInUseExitStatus;
  if (!LoadConfiguration()) {
    WriteReturnBatch(kSearchBackToMenu);
    return 0;
  }
  if (!guard.Claim(Config().DefaultDisk())) return kInUseExitStatus;
  SearchSession session;
  StartUp(session);
  if (!ErrorFlag()) CommandLoop(session);
  EndSearch(session);
  return 0;
}

}  // namespace kv
