// Search benchmark: a scripted session of the search program against the
// same queries in SQLite FTS5, both in this one process.
//
//   search_bench prepare PROGDIR CORPUS
//       Makes PROGDIR a program directory (KVSYS.COM, drive folder A) whose
//       database holds the documents of CORPUS (code page 437 texts separated
//       by lines of a single "%"), entered as new documents in the pending
//       list, and runs the index update program until no entry waits.
//
//   search_bench run PROGDIR QUERIES COUNTS TOKENS
//       Runs the search program's start-up on PROGDIR and then every line of
//       QUERIES (one command a line) as one turn of its command loop, timing
//       each. Builds an FTS5 table from TOKENS ("number<TAB>words", the words
//       as the update program extracts them) and times the same steps there:
//       UND / NICHT / ODER chains become AND / NOT / OR of the expression so
//       far, trailing "*" an FTS5 prefix query, other patterns an expansion
//       over the table's vocabulary with GLOB. Prints median and total time
//       per step of both and their ratio, and checks every count the search
//       reports against COUNTS (computed independently by search_counts.py)
//       and against FTS5. Exit status 1 when a count differs.
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/default_config.h"
#include "common/error_flag.h"
#include "db/database.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/record_file.h"
#include "search/search_program.h"
#include "search/session.h"
#include "update/update_program.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool Check(Result r, const char* what) {
  if (r != kOk) std::fprintf(stderr, "search_bench: %s failed (%d)\n", what, r);
  return r == kOk;
}

// ---- prepare ----

// The documents of the corpus, each with CR LF line ends.
std::vector<std::string> CorpusDocuments(const std::string& corpus) {
  std::vector<std::string> docs;
  std::string doc;
  for (const std::string& line : SplitLines(corpus)) {
    if (line == "%") {
      if (!doc.empty()) docs.push_back(doc);
      doc.clear();
    } else {
      doc += line + "\r\n";
    }
  }
  if (!doc.empty()) docs.push_back(doc);
  return docs;
}

int Prepare(const std::string& dir, const std::string& corpus_path) {
  const std::vector<std::string> docs = CorpusDocuments(ReadAll(corpus_path));
  if (docs.empty() || docs.size() > db::kHighestDocumentNumber - db::kFirstDocumentNumber) {
    std::fprintf(stderr, "search_bench: corpus has %zu documents\n", docs.size());
    return 1;
  }
  if (chdir(dir.c_str()) != 0) return 1;
  {
    std::ofstream conf(kConfigFileName, std::ios::binary);
    const Configuration c = DefaultConfiguration();
    conf.write(reinterpret_cast<const char*>(c.image.data()), c.image.size());
    std::ofstream("A/STOPWORD.TXT", std::ios::binary);
  }
  RecordFile doc, term, dummy, access;
  if (!Check(doc.Create("A:DOC.KV0", db::kBlockSize), "DOC.KV0") ||
      !Check(term.Create("A:TERM.KV0", db::kBlockSize), "TERM.KV0") ||
      !Check(dummy.Create("A:DUMMY1.KV0", db::kBlockSize), "DUMMY1.KV0") ||
      !Check(access.Create("A:ACCESS.KV0", db::kAccessRecordSize), "ACCESS.KV0")) {
    return 1;
  }
  const db::Block zero{};
  for (uint32_t r = 0; r < db::kFirstDataRecord; ++r) {
    doc.Write(r, zero);
    term.Write(r, zero);
    dummy.Write(r, zero);
  }
  doc.Write(db::kReservedRecord, db::ReservedDocRecord());
  db::Block header{};
  db::SetDatabaseTitle(header, "fortunes");
  doc.Write(db::kHeaderRecord, header);
  doc.Write(db::kDirectoryRecord, db::EmptyDirectory());

  // Each document takes the next DOC.KV0 record (a free block, as the menu
  // leaves it) and a TERM.KV0 chain, with a pending entry "A".
  db::AccessRecord h = db::PreparedAccessHeader();
  uint32_t term_record = db::kFirstDataRecord;
  for (size_t i = 0; i < docs.size(); ++i) {
    const auto number = static_cast<uint16_t>(db::kFirstDocumentNumber + i);
    doc.Write(number, db::FreeBlock());
    const std::string& text = docs[i];
    const size_t blocks =
        std::max<size_t>(1, (text.size() + db::kTextCapacity - 1) / db::kTextCapacity);
    const uint32_t first = term_record;
    if (first + blocks > UINT16_MAX) {
      std::fprintf(stderr, "search_bench: TERM.KV0 is full\n");
      return 1;
    }
    for (size_t b = 0; b < blocks; ++b) {
      db::Block block;
      block.fill(db::kTextEnd);
      const uint16_t next = b + 1 < blocks ? static_cast<uint16_t>(term_record + 1) : 0;
      db::EncodeBlockHeader(block, db::TextBlockHeader(static_cast<uint16_t>(b + 1), next, number));
      const size_t at = b * db::kTextCapacity;
      const size_t n = std::min(db::kTextCapacity, text.size() - std::min(at, text.size()));
      std::copy_n(text.begin() + static_cast<long>(at), n, db::BlockText(block).begin());
      term.Write(term_record++, block);
    }
    const auto k = static_cast<uint16_t>(i + 1);
    if (!db::AppendPendingEntry(access, "A:ACCESS.KV0", k,
                                db::PendingEntry{number, static_cast<uint16_t>(first), k,
                                                 db::kStatusNew, db::kPendingMarker})) {
      return 1;
    }
    db::SetPendingCount(h, k);
    db::SetDocLast(h, number);
  }
  db::SetTermLast(h, static_cast<uint16_t>(term_record - 1));
  access.Write(0, h);
  for (RecordFile* f : {&doc, &term, &dummy, &access}) f->Close();

  // The update runs until it writes the way back to the menu.
  const auto start = Clock::now();
  int runs = 0;
  for (;;) {
    StringConsole console;
    SetConsole(&console);
    ResetRunState();
    RunUpdateProgram();
    SetConsole(nullptr);
    ++runs;
    const std::string batch = ReadAll("KV1.BAT");
    if (ErrorFlag() || batch != "KV0\r\n") {
      if (batch != "KVMENY\r\nKV0\r\n") {
        std::fprintf(stderr, "search_bench: the update failed:\n%s\n", console.output().c_str());
        return 1;
      }
      break;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("prepared %zu documents, %d update runs, %.1f s\n", docs.size(), runs, seconds);
  return 0;
}

// ---- run ----

struct Step {
  std::string command;  // code page 437, as typed
  char kind = 'F';      // F, U, N, O
  std::string argument;
};

Step ParseStep(const std::string& line) {
  Step s;
  s.command = line;
  s.kind = line.empty() ? '?' : line[0];
  const size_t blank = line.find(' ');
  if (blank != std::string::npos) s.argument = line.substr(blank + 1);
  return s;
}

// The count the search program reported in its output of one step.
long ReportedCount(const std::string& out) {
  static const std::string kFound = " Dokument(e) erf\201llt(en) alle Bedingungen";
  const size_t at = out.rfind(kFound);
  if (at == std::string::npos) return 0;
  size_t begin = at;
  while (begin > 0 && out[begin - 1] >= '0' && out[begin - 1] <= '9') --begin;
  return std::stol(out.substr(begin, at - begin));
}

class Fts5 {
 public:
  explicit Fts5(const std::string& tokens) {
    sqlite3_open(":memory:", &db_);
    Exec(
        "CREATE VIRTUAL TABLE docs USING fts5(body, tokenize = "
        "\"unicode61 remove_diacritics 0 tokenchars '.:'\");"
        "CREATE VIRTUAL TABLE vocab USING fts5vocab(docs, row);");
    Exec("BEGIN");
    sqlite3_stmt* insert = Prepare("INSERT INTO docs(rowid, body) VALUES (?, ?)");
    for (const std::string& line : SplitLines(tokens)) {
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      sqlite3_bind_int(insert, 1, std::stoi(line.substr(0, tab)));
      sqlite3_bind_text(insert, 2, line.c_str() + tab + 1, -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
    count_ = Prepare("SELECT count(*) FROM docs WHERE docs MATCH ?");
    glob_ = Prepare("SELECT term FROM vocab WHERE term GLOB ?");
  }
  ~Fts5() {
    sqlite3_finalize(count_);
    sqlite3_finalize(glob_);
    sqlite3_close(db_);
  }

  // One step: the count of the selection it leaves, 0 when it is ignored.
  long RunStep(const Step& step) {
    const std::string term = Term(step.argument);
    if (term.empty()) return 0;
    std::string expression;
    switch (step.kind) {
      case 'F':
        expression = term;
        break;
      case 'U':
        expression = "(" + current_ + ") AND " + term;
        break;
      case 'N':
        expression = "(" + current_ + ") NOT " + term;
        break;
      case 'O':
        expression = "(" + current_ + ") OR " + term;
        break;
      default:
        return 0;
    }
    if (step.kind != 'F' && current_.empty()) return 0;
    // NICHT of a word that matches no document finds nothing either.
    if (step.kind == 'N' && Count(term) == 0) return 0;
    const long n = Count(expression);
    if (n > 0) current_ = expression;
    return n;
  }

 private:
  void Exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
    return s;
  }
  long Count(const std::string& expression) {
    sqlite3_bind_text(count_, 1, expression.c_str(), -1, SQLITE_TRANSIENT);
    long n = 0;
    if (sqlite3_step(count_) == SQLITE_ROW) n = sqlite3_column_int64(count_, 0);
    sqlite3_reset(count_);
    return n;
  }
  static std::string Lower(std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  }
  static std::string Quote(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q.push_back('"');
    q.append(s);
    q.push_back('"');
    return q;
  }
  // The FTS5 form of a search argument; "" when it matches no term.
  std::string Term(const std::string& argument) {
    const std::string word = Lower(Cp437ToUtf8(argument));
    const size_t wild = word.find_first_of("*?");
    if (wild == std::string::npos) return Quote(word);
    if (wild > 0 && wild == word.size() - 1 && word[wild] == '*')
      return Quote(word.substr(0, wild)).append("*");
    std::string terms;
    sqlite3_bind_text(glob_, 1, word.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(glob_) == SQLITE_ROW) {
      if (!terms.empty()) terms += " OR ";
      terms += Quote(reinterpret_cast<const char*>(sqlite3_column_text(glob_, 0)));
    }
    sqlite3_reset(glob_);
    return terms.empty() ? "" : "(" + terms + ")";
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
  sqlite3_stmt* glob_ = nullptr;
  std::string current_;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Total(const std::vector<double>& v) {
  double t = 0;
  for (double x : v) t += x;
  return t;
}

// `side` "kv" or "fts" runs only that side's steps and prints only this
// process's peak memory, so that each side's can be measured on its own.
int Run(const std::string& dir, const std::string& queries_path, const std::string& counts_path,
        const std::string& tokens_path, const std::string& side = "") {
  std::vector<Step> steps;
  for (const std::string& line : SplitLines(ReadAll(queries_path))) {
    if (!line.empty()) steps.push_back(ParseStep(line));
  }
  std::vector<long> expected;
  for (const std::string& line : SplitLines(ReadAll(counts_path))) {
    if (!line.empty()) expected.push_back(std::stol(line));
  }
  if (expected.size() != steps.size()) {
    std::fprintf(stderr, "search_bench: %zu steps but %zu counts\n", steps.size(), expected.size());
    return 1;
  }
  const std::string tokens = ReadAll(tokens_path);

  // The search program, in this process, on its own database.
  if (chdir(dir.c_str()) != 0) return 1;
  std::vector<double> kv_times;
  std::vector<long> kv_counts;
  if (side != "fts") {
    ResetRunState();
    StringConsole console;
    SetConsole(&console);
    if (!LoadConfiguration()) return 1;
    SearchSession session;
    StartUp(session);
    for (const Step& step : steps) {
      console.ClearOutput();
      console.AddInput(step.command + "\n");
      const auto t0 = Clock::now();
      ProcessCommand(session);
      kv_times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      kv_counts.push_back(ReportedCount(console.output()));
      if (LoopEnded(session)) {
        SetConsole(nullptr);
        std::fprintf(stderr, "search_bench: the session ended at \"%s\":\n%s\n",
                     step.command.c_str(), console.output().c_str());
        return 1;
      }
    }
    console.AddInput("B\n");
    ProcessCommand(session);
    EndSearch(session);
    SetConsole(nullptr);
  }

  // The same steps in FTS5.
  std::vector<double> fts_times;
  std::vector<long> fts_counts;
  double build_s = 0;
  if (side != "kv") {
    const auto build0 = Clock::now();
    Fts5 fts(tokens);
    build_s = std::chrono::duration<double>(Clock::now() - build0).count();
    for (const Step& step : steps) {
      const auto t0 = Clock::now();
      fts_counts.push_back(fts.RunStep(step));
      fts_times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
  }
  if (!side.empty()) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS kB: %ld\n", usage.ru_maxrss);
    return 0;
  }

  int wrong = 0, fts_differs = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (kv_counts[i] != expected[i]) {
      if (++wrong <= 10) {
        std::printf("count differs: step %zu \"%s\": search %ld, independent %ld\n", i + 1,
                    steps[i].command.c_str(), kv_counts[i], expected[i]);
      }
    }
    if (fts_counts[i] != expected[i]) {
      if (++fts_differs <= 5) {
        std::printf("FTS5 differs: step %zu \"%s\": FTS5 %ld, independent %ld\n", i + 1,
                    steps[i].command.c_str(), fts_counts[i], expected[i]);
      }
    }
  }

  const double kv_median = Median(kv_times), fts_median = Median(fts_times);
  const double kv_total = Total(kv_times), fts_total = Total(fts_times);
  std::printf("steps: %zu (FTS5 table built in %.2f s, not counted)\n", steps.size(), build_s);
  std::printf("%-8s %14s %14s\n", "", "median us", "total ms");
  std::printf("%-8s %14.1f %14.1f\n", "kvmain", kv_median, kv_total / 1000);
  std::printf("%-8s %14.1f %14.1f\n", "FTS5", fts_median, fts_total / 1000);
  std::printf("%-8s %14.2f %14.2f\n", "ratio", kv_median / fts_median, kv_total / fts_total);
  // By command, and by the shape of the argument.
  auto shape = [](const Step& s) {
    const size_t wild = s.argument.find_first_of("*?");
    if (wild == std::string::npos) return "word";
    if (s.argument[wild] == '?') return "\"?\" pattern";
    if (wild == 0) return "leading \"*\"";
    return "\"*\" prefix";
  };
  auto print_group = [&](const std::string& label, auto&& member) {
    std::vector<double> k, f;
    for (size_t i = 0; i < steps.size(); ++i) {
      if (!member(steps[i])) continue;
      k.push_back(kv_times[i]);
      f.push_back(fts_times[i]);
    }
    std::printf("  %-16s %4zu steps: median kvmain %9.1f us, FTS5 %9.1f us\n", label.c_str(),
                k.size(), Median(k), Median(f));
  };
  for (char kind : {'F', 'U', 'N', 'O'}) {
    print_group(std::string(1, kind) + " steps", [&](const Step& s) { return s.kind == kind; });
  }
  for (const char* form : {"word", "\"*\" prefix", "leading \"*\"", "\"?\" pattern"}) {
    print_group(form, [&](const Step& s) { return std::string(shape(s)) == form; });
  }
  std::printf("counts: %zu of %zu equal to the independent computation; FTS5 agrees on %zu\n",
              steps.size() - wrong, steps.size(), steps.size() - fts_differs);
  return wrong == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "prepare" && argc == 4) return kv::Prepare(argv[2], argv[3]);
  if (mode == "run" && argc == 6) return kv::Run(argv[2], argv[3], argv[4], argv[5]);
  if (mode == "run" && argc == 7) return kv::Run(argv[2], argv[3], argv[4], argv[5], argv[6]);
  std::fprintf(stderr,
               "usage: search_bench prepare PROGDIR CORPUS\n"
               "       search_bench run PROGDIR QUERIES COUNTS TOKENS [kv|fts]\n");
  return 2;
}
