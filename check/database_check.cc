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

Checker::Checker(char drive, const CheckOptions& options) : drive_(drive), options_(options) {}

std::string Checker::Name(std::string_view file) const {
  return std::string(1, drive_) + ":" + std::string(file);
}

void Checker::Report(std::string_view file, uint32_t record, std::string text) {
  problems_.push_back(Problem{Name(file), record, std::move(text)});
}

void Checker::ReportFile(std::string_view file, std::string text) {
  problems_.push_back(Problem{Name(file), std::nullopt, std::move(text)});
}

bool Checker::Fail(std::string text) {
  if (failure_.empty()) failure_ = std::move(text);
  return false;
}

template <typename Record>
bool Checker::ReadAll(RecordFile& handle, std::string_view file, std::vector<Record>& out) {
  const uint32_t size = static_cast<uint32_t>(Record().size());
  const uint64_t bytes = handle.SizeInBytes().value_or(0);
  const uint64_t whole = bytes / size;
  if (whole > 0x10000) return Fail(Name(file) + ": mehr als 65536 S\204tze");
  if (bytes % size != 0) {
    Report(file, static_cast<uint32_t>(whole),
           "die Datei endet mitten im Satz (" + std::to_string(bytes) + " Bytes)");
  }
  out.resize(static_cast<size_t>(whole));
  for (uint32_t r = 0; r < whole; ++r) {
    if (handle.Read(r, out[r]) != kOk) {
      return Fail(Name(file) + " Satz " + std::to_string(r) + ": kann nicht gelesen werden");
    }
  }
  return true;
}

CheckReport Checker::Run() {
  CheckReport report;
  RecordFile access;
  RecordFile doc;
  const bool have_access = access.OpenReadOnly(Name(db::kAccessFile), db::kAccessRecordSize) == kOk;
  const bool have_doc = doc.OpenReadOnly(Name(db::kDocFile), db::kBlockSize) == kOk;
  bool go_on = true;
  if (!have_access && !have_doc) {
    go_on = Fail(std::string("Keine Datenbank auf Laufwerk ") + drive_);
  } else if (!have_access) {
    go_on = Fail(Name(db::kAccessFile) + " kann nicht ge\224ffnet werden");
  } else if (!have_doc) {
    go_on = Fail(Name(db::kDocFile) + " kann nicht ge\224ffnet werden");
  }
  if (go_on) go_on = ReadAll(access, db::kAccessFile, access_) && ReadAll(doc, db::kDocFile, doc_);
  if (go_on && access_.empty()) {
    ReportFile(db::kAccessFile, "die Datei ist leer");
    go_on = false;
  }
  if (go_on && doc_.size() <= db::kDirectoryRecord) {
    ReportFile(db::kDocFile, "die Datei hat nur " + std::to_string(doc_.size()) +
                                 " S\204tze, die Verwaltungss\204tze 0 bis 4 fehlen");
    go_on = false;
  }
  if (go_on) {
    access_header_ = access_[0];
    if (term_.OpenReadOnly(Name(db::kTermFile), db::kBlockSize) == kOk) {
      const uint64_t bytes = term_.SizeInBytes().value_or(0);
      term_records_ = static_cast<uint32_t>(std::min<uint64_t>(bytes / db::kBlockSize, 0x10000));
      if (bytes % db::kBlockSize != 0) {
        Report(db::kTermFile, term_records_, "die Datei endet mitten im Satz");
      }
    } else {
      ReportFile(db::kTermFile, "die Datei fehlt");
    }
    RecordFile index;
    if (index.OpenReadOnly(Name(db::kIndexFile), kIndexBlockSize) == kOk) {
      have_index_ = true;
      go_on = ReadAll(index, db::kIndexFile, index_);
    }
  }
  if (go_on) {
    FindDocuments();
    CheckAccessHeader();
    CheckStationRows();
    CheckPendingEntries();
  }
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
  ClearErrorFlag();
  if (error_flag) SetErrorFlag();
  return report;
}

}  // namespace kv::check
