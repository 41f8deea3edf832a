// Phrases, KONTEXT and marks: the search program's own command loop on a
// prepared program directory (bench/context_bench.sh prepares the limit
// corpus with search_bench prepare).
//
//   context_bench PROGDIR RUNS [LONGDIR]
//
// Times, each as the median of RUNS:
//   - phrase and nearness steps whose words the index finds in more than
//     1,000 documents (the candidates are counted with FINDEN and UND);
//   - KONTEXT, with the marks a terminal shows, per 100 documents listed;
//   - ZEIGEN pages with and without marks, and the difference per page;
//   - with LONGDIR (a database whose document 5 is a text of about 2 MB that
//     holds the word ZEBRASTREIFEN only in its last line): the next-hit
//     answer on the first page of that document, and marked pages in it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/error_flag.h"
#include "platform/console.h"
#include "platform/standout.h"
#include "search/search_program.h"
#include "search/session.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

long ReportedCount(const std::string& out) {
  static const std::regex kLine("([0-9]+) Dokument\\(e\\)");
  std::smatch m;
  return std::regex_search(out, m, kLine) ? std::stol(m[1]) : 0;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class Session {
 public:
  Session() {
    ResetRunState();
    SetConsole(&console_);
    ok_ = LoadConfiguration();
    if (ok_) StartUp(session_);
  }
  ~Session() {
    console_.AddInput("B\n");
    ProcessCommand(session_);
    EndSearch(session_);
    SetConsole(nullptr);
  }
  // Runs one command with the answers it will be asked for; returns its
  // screen and the microseconds it took.
  std::string Run(const std::string& command, const std::string& answers, double& us) {
    console_.ClearOutput();
    console_.AddInput(command + "\n" + answers);
    const auto t0 = Clock::now();
    ProcessCommand(session_);
    us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    return console_.output();
  }
  bool ok() const { return ok_ && !ErrorFlag(); }

 private:
  StringConsole console_;
  SearchSession session_;
  bool ok_ = false;
};

int Main(const std::string& dir, int runs) {
  if (chdir(dir.c_str()) != 0) return 1;
  Session s;
  if (!s.ok()) return 1;
  double us = 0;
  const Standout marks{"\x1b[7m", "\x1b[27m"};

  std::printf("%-28s %10s %10s %12s\n", "step", "candidates", "found", "median ms");
  const struct {
    const char* first;
    const char* second;
    const char* step;
  } phrases[] = {
      {"der", "die", "F \"der die\""},   {"in", "der", "F \"in der\""},
      {"und", "die", "F \"und die\"/3"}, {"ist", "nicht", "F \"ist nicht\"/5"},
      {"der", "*ung", "F \"der *ung\""},
  };
  for (const auto& p : phrases) {
    s.Run(std::string("F ") + p.first, "", us);
    const long candidates = ReportedCount(s.Run(std::string("U ") + p.second, "", us));
    std::vector<double> times;
    long found = 0;
    for (int i = 0; i < runs; ++i) {
      found = ReportedCount(s.Run(p.step, "", us));
      times.push_back(us / 1000);
    }
    std::printf("%-28s %10ld %10ld %12.2f\n", p.step, candidates, found, Median(times));
  }

  // KONTEXT at a terminal: pages of titles and context lines, about 100
  // documents, then J.
  SetStandout(&marks);
  s.Run("F der", "", us);
  std::vector<double> per_hundred;
  size_t listed = 0;
  for (int i = 0; i < runs; ++i) {
    const std::string out = s.Run("K", std::string(10, '\n') + "J\n", us);
    listed = Count(out, "\r\n        ");
    per_hundred.push_back(us / 1000 * 100 / static_cast<double>(std::max<size_t>(listed, 1)));
  }
  std::printf("%-28s %10zu %10s %12.2f  (per 100 documents)\n", "KONTEXT after F der", listed, "",
              Median(per_hundred));

  // ZEIGEN: 20 pages with marks and without.
  const std::string pages(19, '\n');
  std::vector<double> with, without;
  size_t shown = 0;
  for (int i = 0; i < runs; ++i) {
    SetStandout(&marks);
    const std::string out = s.Run("Z", pages + "J\n", us);
    with.push_back(us / 1000);
    shown = Count(out, "Genug gesehen? ");
    SetStandout(nullptr);
    s.Run("Z", pages + "J\n", us);
    without.push_back(us / 1000);
  }
  const double per_page = (Median(with) - Median(without)) / static_cast<double>(shown);
  std::printf("%-28s %10zu pages %12.2f with marks, %.2f without: %.3f ms a page\n",
              "ZEIGEN after F der", shown, Median(with), Median(without), per_page);
  return 0;
}

// The long document: T on its first page seeks the last line; then 20
// pages of it with and without marks.
int Long(const std::string& dir, int runs) {
  if (chdir(dir.c_str()) != 0) return 1;
  Session s;
  if (!s.ok()) return 1;
  const Standout marks{"\x1b[7m", "\x1b[27m"};
  SetStandout(&marks);
  double us = 0;
  s.Run("F zebrastreifen", "", us);
  std::vector<double> seek;
  bool landed = false;
  for (int i = 0; i < runs; ++i) {
    const std::string out = s.Run("Z", "T\nJ\n", us);
    landed = out.find("\x1b[7mZebrastreifen") != std::string::npos;
    seek.push_back(us / 1000);
  }
  std::printf("%-28s %10s %10s %12.2f  (the hit %s)\n", "2 MB text, T to the last page", "", "",
              Median(seek), landed ? "shown in standout" : "NOT shown");
  s.Run("F der", "", us);
  const std::string pages(19, '\n');
  std::vector<double> with, without;
  for (int i = 0; i < runs; ++i) {
    SetStandout(&marks);
    s.Run("Z", pages + "J\n", us);
    with.push_back(us / 1000);
    SetStandout(nullptr);
    s.Run("Z", pages + "J\n", us);
    without.push_back(us / 1000);
  }
  std::printf("%-28s %10d pages %12.2f with marks, %.2f without: %.3f ms a page\n",
              "2 MB text after F der", 20, Median(with), Median(without),
              (Median(with) - Median(without)) / 20);
  return 0;
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: context_bench PROGDIR RUNS [LONGDIR]\n");
    return 2;
  }
  const std::string home = std::filesystem::current_path();
  const int status = kv::Main(argv[1], std::atoi(argv[2]));
  if (status != 0 || argc == 3) return status;
  std::filesystem::current_path(home);
  return kv::Long(argv[3], std::atoi(argv[2]));
}
