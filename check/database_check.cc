/*
 * Runs the whole check of one drive and turns its result into the lines to print. CheckDatabase
 * makes one Checker, whose Run opens the files, reads ACCESS, DOC and the index into memory and
 * then calls the parts in a fixed order, because later parts use what earlier ones stored in the
 * shared members. Findings take two ways: Report and ReportFile collect problems and let the check
 * go on, while Fail keeps the reason why the check could not be completed. Run sums up both as the
 * outcome, which Text puts into words.
 */
#include "check/database_check.h"

#include <cstdio>

#include "check/checker.h"
#include "common/error_flag.h"
#include "common/line_wrap.h"

namespace kv::check {

std::string Problem::Line() const {
  std::string line = file;
  if (record) line += " Satz " + std::to_string(*record);
  line += ": " + text;
  return line;
}

// Problems found before a failure are still printed, ahead of the failure and the summary.
std::string CheckReport::Text(char drive) const {
  std::string out;
  for (const Problem& p : problems) out += WrapWords(p.Line(), LineCode::kCp437, "\r\n") + "\r\n";
  const std::string disk = std::string("Laufwerk ") + drive + ": ";
  switch (outcome) {
    case Outcome::kClean:
      out += disk + "keine Fehler gefunden\r\n";
      break;
    case Outcome::kProblems:
      out += disk + std::to_string(problems.size()) + " Fehler gefunden\r\n";
      // What to do next, where the handbook says it in full.
      out +=
          "Was tun: Handbuch, Abschnitt \"Eine besch\204digte Datei: kvcheck\" (man kvcheck).\r\n"
          "Lesbare Texte retten: belmora export --to DATEI, dann VOR und LESE DATEI.\r\n";
      break;
    case Outcome::kCannotCheck:
      out += WrapWords(failure, LineCode::kCp437, "\r\n") + "\r\n" + disk + "nicht gepr\201ft\r\n";
      break;
  }
  return out;
}

std::string Quoted(std::span<const uint8_t> word) {
  return "\"" + std::string(reinterpret_cast<const char*>(word.data()), word.size()) + "\"";
}

std::string Quoted(std::string_view word) { return "\"" + std::string(word) + "\""; }

Checker::Checker(char drive, const CheckOptions& options) : options_(options), disk_(drive) {}

void Checker::Report(db::DiskFile f, uint32_t record, std::string text) {
  problems_.push_back(Problem{Name(f), record, std::move(text)});
}

void Checker::ReportFile(db::DiskFile f, std::string text) {
  problems_.push_back(Problem{Name(f), std::nullopt, std::move(text)});
}

// Only the first failure is kept. The result is always false, so that a caller can return it or
// assign it to go_on in one step.
bool Checker::Fail(std::string text) {
  if (failure_.empty()) failure_ = std::move(text);
  return false;
}

template <typename Record>
bool Checker::ReadAll(db::DiskFile f, std::vector<Record>& out) {
  RecordFile& file = disk_.file(f);
  const uint32_t size = static_cast<uint32_t>(Record().size());
  const uint64_t bytes = file.SizeInBytes().value_or(0);
  // With records of 256 bytes, a file of 1000 bytes has 3 whole ones; the 232 bytes left over are
  // reported as record 3 and not read. A file whose size cannot be found out counts as empty.
  const uint64_t whole = bytes / size;
  if (whole > 0x10000) return Fail(Name(f) + ": mehr als 65536 S\204tze");
  if (bytes % size != 0) {
    Report(f, static_cast<uint32_t>(whole),
           "die Datei endet mitten im Satz (" + std::to_string(bytes) + " Bytes)");
  }
  out.resize(static_cast<size_t>(whole));
  for (uint32_t r = 0; r < whole; ++r) {
    if (file.Read(r, out[r]) != kOk) {
      return Fail(Name(f) + " Satz " + std::to_string(r) + ": kann nicht gelesen werden");
    }
  }
  return true;
}

CheckReport Checker::Run() {
  using db::DiskFile;
  using Mode = db::DataDisk::Mode;
  CheckReport report;
  const bool have_access = disk_.Open(DiskFile::kAccess, Mode::kReadOnly).ok();
  const bool have_doc = disk_.Open(DiskFile::kDoc, Mode::kReadOnly).ok();
  bool go_on = true;
  if (!have_access && !have_doc) {
    go_on = Fail(std::string("Keine Datenbank auf Laufwerk ") + disk_.drive());
  } else if (!have_access) {
    go_on = Fail(Name(DiskFile::kAccess) + " kann nicht ge\224ffnet werden");
  } else if (!have_doc) {
    go_on = Fail(Name(DiskFile::kDoc) + " kann nicht ge\224ffnet werden");
  }
  if (go_on) go_on = ReadAll(DiskFile::kAccess, access_) && ReadAll(DiskFile::kDoc, doc_);
  // This and the next test count as problems, not as a failure, but they end the check: the later
  // parts use the header and directory records without testing that they exist.
  if (go_on && access_.empty()) {
    ReportFile(DiskFile::kAccess, "die Datei ist leer");
    go_on = false;
  }
  if (go_on && doc_.size() <= db::kDirectoryRecord) {
    ReportFile(DiskFile::kDoc, "die Datei hat nur " + std::to_string(doc_.size()) +
                                   " S\204tze, die Verwaltungss\204tze 0 bis 4 fehlen");
    go_on = false;
  }
  if (go_on && !disk_.ReadAccessHeader().ok()) {
    go_on = Fail(Name(DiskFile::kAccess) + " Satz 0: kann nicht gelesen werden");
  }
  if (go_on) {
    if (disk_.Open(DiskFile::kTerm, Mode::kReadOnly).ok()) {
      const uint64_t bytes = disk_.term().SizeInBytes().value_or(0);
      term_records_ = static_cast<uint32_t>(std::min<uint64_t>(bytes / db::kBlockSize, 0x10000));
      if (bytes % db::kBlockSize != 0) {
        Report(DiskFile::kTerm, term_records_, "die Datei endet mitten im Satz");
      }
    } else {
      ReportFile(DiskFile::kTerm, "die Datei fehlt");
    }
    if (disk_.Open(DiskFile::kIndex, Mode::kReadOnly).ok()) {
      have_index_ = true;
      go_on = ReadAll(DiskFile::kIndex, index_);
      disk_.Close(DiskFile::kIndex);
    }
  }
  // FindDocuments comes first, since the pending entries are checked against the documents it
  // finds. CheckPlacement needs the reserved records, the chains and the map blocks, so it follows
  // the parts that collect them.
  if (go_on) {
    FindDocuments();
    CheckAccessHeader();
    CheckStationRows();
    CheckPendingEntries();
  }
  // The parts above return nothing, so a read failure in them shows only in failure_.
  if (go_on && failure_.empty()) {
    WalkChains();
    CheckDocHeader();
    CheckDirectory();
    CheckPlacement();
    CheckIndex();
    if (options_.texts && options_.agreement && index_sound_ && failure_.empty()) CheckTexts();
  }
  report.problems = std::move(problems_);
  report.failure = failure_;
  // A failure outranks the problems found, which stay in the report.
  if (!failure_.empty()) {
    report.outcome = Outcome::kCannotCheck;
  } else {
    report.outcome = report.problems.empty() ? Outcome::kClean : Outcome::kProblems;
  }
  return report;
}

CheckReport CheckDatabase(char drive, const CheckOptions& options) {
  const bool error_flag = ErrorFlag();
  ClearErrorFlag();
  Checker checker(drive, options);
  CheckReport report = checker.Run();
  // Drops a flag raised during the run, so that only the caller's own, saved above, is set again.
  ClearErrorFlag();
  if (error_flag) SetErrorFlag();
  return report;
}

}  // namespace kv::check
