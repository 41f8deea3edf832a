/*
 * Runs search steps through the interactive search's command code and prints the documents the
 * last one selected. Search works in a scratch program directory: it opens the index for reading,
 * creates a session file on the scratch drive, feeds each step in as typed input and then builds a
 * row for each selected document. The SearchSession carries the state from step to step, so their
 * order matters, and the first step that selects nothing or is refused ends the run. Output is
 * gathered in strings and written by RunQuery only after everything has succeeded.
 */
#include "cli/query_command.h"

#include <cstdio>
#include <optional>

#include "cli/cli_common.h"
#include "cli/result_rows.h"
#include "cli/screen_capture.h"
#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "db/database.h"
#include "export/document_source.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/scratch_program_dir.h"
#include "search/result_list.h"
#include "search/search_program.h"
#include "search/session.h"

namespace kv::cli {
namespace {

constexpr std::string_view kUsage =
    "Aufruf: belmora query [--drive X] [--format text|tsv|json] [--text] SCHRITT...";
// Messages tells prompt and word list lines from the search's own messages by these two beginnings
// alone, so they must follow the text the search program prints.
constexpr std::string_view kPromptStart = "Datenplatte: ";
constexpr std::string_view kWordListIndent = "   ";

struct Options {
  char drive = 0;
  Format format = Format::kText;
  bool text = false;
  std::vector<std::string> steps;  // code page 437
};

bool Parse(const std::vector<std::string>& args, Options& o) {
  Arguments a(args);
  while (std::optional<std::string> arg = a.Next()) {
    if (a.options_ended() || !arg->starts_with("--")) {
      // A step is later queued as one input line, so a line end inside it would reach the search
      // as two lines.
      if (HasControl(*arg)) {
        Say("ein Suchschritt ist eine Zeile ohne Steuerzeichen");
        return false;
      }
      o.steps.push_back(FromLocale(*arg));
    } else if (*arg == "--drive") {
      const std::optional<std::string> v = a.Value(*arg);
      if (!v) return false;
      o.drive = DriveLetter(*v);
      if (o.drive == 0) {
        Say("kein Laufwerksbuchstabe von A bis P: " + *v);
        return false;
      }
    } else if (*arg == "--format") {
      const std::optional<std::string> v = a.Value(*arg);
      if (!v) return false;
      const std::optional<Format> f = FormatNamed(*v);
      if (!f) {
        Say("unbekanntes Format: " + *v + " (text, tsv oder json)");
        return false;
      }
      o.format = *f;
    } else if (*arg == "--text") {
      o.text = true;
    } else {
      Say("unbekannte Angabe: " + *arg);
      return false;
    }
  }
  if (o.steps.empty()) {
    Say("es fehlt ein Suchschritt, z.B. 'FINDEN WORT'");
    return false;
  }
  return true;
}

// The search's own lines of a step: the prompt and the word list left out.
std::vector<std::string> Messages(ScreenCapture& screen) {
  std::vector<std::string> out;
  for (std::string& line : screen.Take()) {
    if (line.starts_with(kPromptStart) || line.starts_with(kWordListIndent)) continue;
    out.push_back(std::move(line));
  }
  return out;
}

// The database as the search needs it, opened for reading: a prepared disk,
// no update left unfinished, an index. 0 or the exit status (reason said).
int OpenIndex(SearchSession& s) {
  const char drive = Disk().drive;
  if (!db::DiskPrepared(DbName(db::kAccessFile))) {
    Say(NotPreparedLine(drive));
    return kExitUsage;
  }
  s.disk.Select(drive);
  // The header must be in memory before the checks below, which take the progress marker and the
  // indexed maximum from it. The read is tried only if the open succeeded.
  if (!CheckOpen(s.disk.doc(),
                 s.disk.doc().OpenReadOnly(s.disk.NameOf(db::DiskFile::kDoc), db::kBlockSize)) ||
      !CheckReadWrite(s.disk.doc(), s.disk.doc().Read(db::kHeaderRecord, s.disk.doc_header()))) {
    return kExitUsage;
  }
  s.doc_header_read = true;
  const uint8_t phases = db::ProgressMarker(s.disk.doc_header());
  // Only 0 and 4 let the search go on; a marker of 2, for example, is answered with the request to
  // run the update again.
  if (phases != 0 && phases != 4) {
    Say("Die vorherige \u00dcberarbeitung wurde abnormal beendet.");
    Say("Eventuelle Fehler korrigieren und nochmal \u00dcberarbeiten (belmora update)");
    return kExitUsage;
  }
  // Both conditions count: the header can name no indexed document, or the index file itself can
  // be absent.
  if (db::IndexedMax(s.disk.doc_header()) == 0 ||
      !FileExists(s.disk.NameOf(db::DiskFile::kIndex))) {
    Say("Der Suchindex muss zuerst \u00fcberarbeitet werden (belmora update)");
    return kExitUsage;
  }
  if (!CheckOpen(s.disk.index(),
                 s.disk.index().OpenReadOnly(s.disk.NameOf(db::DiskFile::kIndex), kBoolRecordSize)))
    return kExitUsage;
  return kExitDone;
}

// The session file, in the scratch directory's own drive.
bool CreateSessionFile(SearchSession& s, char own_drive) {
  s.bool_name = DriveName(own_drive, "BOOL.KV0");
  Create512(s.bool_file, s.bool_name);
  if (ErrorFlag()) return false;
  // The fresh record is kept in the session and also written as record 0, so file and memory agree
  // before the first step runs.
  s.record = SessionRecord::Fresh();
  std::array<uint8_t, kBoolRecordSize> record{};
  s.record.Encode(record);
  return CheckReadWrite(s.bool_file, s.bool_file.Write(0, record));
}

// Search turns kNothing into exit status 1 and kRefused into 2; only kSelected lets the next step
// run.
enum class StepResult { kSelected, kNothing, kRefused };

// One step through the search program's command code, as typed at its
// prompt.
StepResult RunStep(SearchSession& s, ScreenCapture& screen, const std::string& step) {
  const int code = MatchKeyword(NormaliseCommand(step), kCommandTable);
  // Relies on the four step codes lying together from kCodeFind to kCodeOr. Other commands in the
  // table fall outside and are refused here, before they can run.
  if (code < kCodeFind || code > kCodeOr) {
    Say("kein Suchschritt: " + Cp437ToUtf8(step) + " (FINDEN, UND, NICHT oder ODER)");
    return StepResult::kRefused;
  }
  // A step has selected documents when it has pushed its list: FINDEN makes
  // a new current list, the others add to the history.
  const uint8_t history_before = s.record.history_count;
  // Cleared so that a nonzero record count afterwards can only come from this FINDEN, not from the
  // list of an earlier one.
  if (code == kCodeFind) s.record.current = ListRef{};
  screen.AddInput(step + "\n");
  ProcessCommand(s);
  if (ErrorFlag() || s.command.code == kCodeIgnored) return StepResult::kRefused;
  // With three lists in the history, an UND that selects documents leaves four; if the count is
  // still three, it found nothing.
  const bool selected = code == kCodeFind ? s.record.current.records != 0
                                          : s.record.history_count == history_before + 1;
  return selected ? StepResult::kSelected : StepResult::kNothing;
}

// The steps and the rows of the selected documents, in the scratch program
// directory. 0 or the exit status (reason said).
int Search(const Options& o, ScreenCapture& screen, std::string& out,
           std::vector<std::string>& count_lines) {
  const char drive = Disk().drive;
  const std::optional<std::string> folder = DriveFolder(drive);
  if (!folder) {
    Say(std::string("das Laufwerk ") + drive + " ist nicht da");
    return kExitUsage;
  }
  // The scratch directory needs a drive of its own beside the data disk's: B when the data is on
  // A, otherwise A. The data drive is then mapped to its real folder so that its names still
  // resolve from within the scratch directory.
  const char own_drive = drive == 'A' ? 'B' : 'A';
  ScratchProgramDir scratch;
  if (!scratch.Enter(own_drive) || !scratch.Map(drive, *folder)) {
    Say("kann keinen Arbeitsordner f\u00fcr die Ergebnislisten anlegen");
    return kExitUsage;
  }
  // Declared after `scratch` and so destroyed before it: the session ends while the directory
  // holding its file still exists.
  SearchSession s;
  if (const int status = OpenIndex(s)) {
    ReportLines(screen.Take());
    return status;
  }
  if (!CreateSessionFile(s, own_drive)) {
    ReportLines(screen.Take());
    return kExitUsage;
  }
  for (const std::string& step : o.steps) {
    const StepResult result = RunStep(s, screen, step);
    // Replaced at each step, so after FINDEN and UND the caller gets only the messages of the UND.
    count_lines = Messages(screen);
    if (result == StepResult::kSelected) continue;
    // The history of 124 earlier steps full ends the search without a word.
    if (count_lines.empty() && ErrorFlag()) Say("zu viele Suchschritte nach dem FINDEN");
    ReportLines(count_lines);
    return result == StepResult::kNothing ? kExitFailed : kExitUsage;
  }

  std::vector<uint16_t> numbers;
  // The numbers are collected in full before the reader opens the documents, and the rows keep the
  // order of the list.
  if (!ForEachListDocument(s, s.record.current, [&](uint16_t d) { numbers.push_back(d); })) {
    ReportLines(screen.Take());
    return kExitUsage;
  }
  exporter::DocumentReader reader;
  std::string error;
  if (!reader.Open(drive, error)) {
    Say(error);
    return kExitUsage;
  }
  std::string text;
  const Configuration& config = Config();
  for (const uint16_t number : numbers) {
    text.clear();
    // Without --text only the title is read, not the whole document.
    const bool read = o.text ? reader.Read(number, text, error)
                             : reader.ReadTitle(number, config.HeaderSkip(), text, error);
    if (!read && !error.empty()) {
      Say(error);
      return kExitUsage;
    }
    // Rows are only collected here; if a later document cannot be read, none of the earlier ones
    // is printed.
    out += FormatRow(o.format,
                     RowOfDocument(number, text, config.HeaderSkip(), config.LinePrefix(), o.text));
  }
  return kExitDone;
}

}  // namespace

int RunQuery(const std::vector<std::string>& args) {
  Options o;
  if (!Parse(args, o)) {
    Say(kUsage);
    return kExitUsage;
  }
  ScreenCapture screen;
  SessionGuard guard;
  if (const int status = OpenDataDisk(guard, screen, o.drive)) return status;
  std::string out;
  std::vector<std::string> count_lines;
  // Each failure has been reported inside Search, so stdout stays empty and only the status is
  // passed on.
  if (const int status = Search(o, screen, out, count_lines)) return status;
  // Written once the scratch directory is gone: a reader that stops early
  // (| head) ends the program with SIGPIPE.
  for (const std::string& line : count_lines) std::fprintf(stderr, "%s\n", line.c_str());
  std::fwrite(out.data(), 1, out.size(), stdout);
  // The flush brings out write errors still held back by buffering, such as a full disk, so that
  // they reach the exit status.
  return std::fflush(stdout) == 0 ? kExitDone : kExitFailed;
}

}  // namespace kv::cli
