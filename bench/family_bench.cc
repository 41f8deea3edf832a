// Word-family benchmark and the expansions the quality script judges.
//
//   family_bench expand PROGDIR FORM
//       Reads words (UTF-8, one a line) from stdin and writes, for each, the
//       line "WORD<TAB>W1 W2 ..." (UTF-8): the index words that WORD~ (FORM
//       "family"), *WORD~ ("ending"), WORD~* ("beginning") or *WORD~*
//       ("inside") takes, for FORM "suggest" the "Meinten Sie" words of
//       WORD, for "prefix" the words that begin with WORD.
//
//   family_bench vocabulary PROGDIR
//       Writes every index word with its documents ("WORD<TAB>n", UTF-8).
//
//   family_bench time PROGDIR QUERIES
//       Times, on the database of PROGDIR: reading the vocabulary (once per
//       run of the search program), a family lookup, a compound lookup and a
//       suggestion each for a sample of the index's words, and the scripted
//       session QUERIES (one command a line, code page 437) run through the
//       search program's command loop as it is and with every plain word
//       replaced by its family (WORT~). Prints medians and maxima.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/error_flag.h"
#include "common/stemmer_text.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "search/family_search.h"
#include "search/search_program.h"
#include "search/session.h"
#include "search/suggest.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Max(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

double Total(const std::vector<double>& v) {
  double t = 0;
  for (double x : v) t += x;
  return t;
}

// A search session on PROGDIR, started as the program starts it.
struct Session {
  StringConsole console;
  SearchSession s;
  bool Start(const std::string& dir) {
    if (chdir(dir.c_str()) != 0) return false;
    ResetRunState();
    SetConsole(&console);
    if (!LoadConfiguration()) return false;
    StartUp(s);
    return !ErrorFlag();
  }
  ~Session() { SetConsole(nullptr); }
};

std::string Utf8(std::string_view key) { return Cp437ToUtf8(key); }

int Expand(const std::string& dir, const std::string& form) {
  Session session;
  if (!session.Start(dir)) return 1;
  GermanWords* german = SessionGermanWords(session.s);
  if (german == nullptr) return 1;
  const FamilyForm f = form == "ending"      ? FamilyForm::kEnding
                       : form == "beginning" ? FamilyForm::kBeginning
                       : form == "inside"    ? FamilyForm::kInside
                                             : FamilyForm::kFamily;
  std::string line, out;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    const std::string word = StemmerWordToKey(line);
    std::vector<uint32_t> words;
    if (form == "suggest") {
      words = Suggestions(german->vocabulary, german->families, word);
    } else if (form == "prefix") {
      for (uint32_t w : german->vocabulary.FoldedRange(FoldSharpS(word))) words.push_back(w);
    } else {
      words = german->families.Expand({word, f});
    }
    out += line + "\t";
    for (size_t i = 0; i < words.size(); ++i) {
      if (i > 0) out += ' ';
      out += Utf8(german->vocabulary.Key(words[i]));
    }
    out += '\n';
  }
  SetConsole(nullptr);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int ListVocabulary(const std::string& dir) {
  Session session;
  if (!session.Start(dir)) return 1;
  GermanWords* german = SessionGermanWords(session.s);
  if (german == nullptr) return 1;
  std::string out;
  for (size_t i = 0; i < german->vocabulary.size(); ++i) {
    out +=
        Utf8(german->vocabulary.Key(i)) + "\t" + std::to_string(german->vocabulary.Count(i)) + "\n";
  }
  SetConsole(nullptr);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The steps of QUERIES with every plain word (no wildcard) given as its
// family.
std::vector<std::string> FamilySteps(const std::vector<std::string>& steps, size_t& replaced) {
  std::vector<std::string> out;
  replaced = 0;
  for (const std::string& step : steps) {
    const size_t blank = step.find(' ');
    if (blank != std::string::npos && step.find_first_of("*?", blank) == std::string::npos &&
        step.size() - blank <= kMaxArgument) {
      out.push_back(step + "~");
      ++replaced;
    } else {
      out.push_back(step);
    }
  }
  return out;
}

// Runs the steps in one session; returns the time of each.
std::vector<double> RunSteps(const std::string& dir, const std::vector<std::string>& steps,
                             double& first_step_ms) {
  Session session;
  std::vector<double> times;
  if (!session.Start(dir)) return times;
  for (const std::string& step : steps) {
    session.console.ClearOutput();
    session.console.AddInput(step + "\n");
    const auto t0 = Clock::now();
    ProcessCommand(session.s);
    times.push_back(Ms(t0));
  }
  first_step_ms = times.empty() ? 0 : times.front();
  session.console.AddInput("B\n");
  ProcessCommand(session.s);
  EndSearch(session.s);
  return times;
}

// Reading the vocabulary and the lookups on a sample of its words.
bool Lookups(const std::string& dir) {
  Session session;
  if (!session.Start(dir)) return false;
  const auto load0 = Clock::now();
  GermanWords* german = SessionGermanWords(session.s);
  const double load_ms = Ms(load0);
  if (german == nullptr) return false;
  const Vocabulary& v = german->vocabulary;

  // Every 500th word of the index with at least 4 letters of A..Z or umlauts.
  std::vector<std::string> sample;
  for (size_t i = 0; i < v.size(); i += 500) {
    const std::string_view key = v.Key(i);
    if (key.size() >= 4 && key.find_first_of("0123456789.:") == std::string_view::npos) {
      sample.emplace_back(key);
    }
  }
  auto measure = [&](const char* what, auto&& run) {
    // A fresh memo for each kind, as a session that has not yet searched.
    WordFamilies families(v);
    std::vector<double> times;
    for (const std::string& word : sample) {
      const auto t0 = Clock::now();
      run(families, word);
      times.push_back(Ms(t0));
    }
    std::printf("%-28s %4zu words: median %7.3f ms, max %7.3f ms\n", what, times.size(),
                Median(times), Max(times));
  };
  std::printf("vocabulary: %zu words, read in %.2f ms\n", v.size(), load_ms);
  measure("family WORT~", [&](WordFamilies& families, const std::string& w) {
    families.Expand({w, FamilyForm::kFamily});
  });
  measure("compound *WORT~", [&](WordFamilies& families, const std::string& w) {
    families.Expand({w, FamilyForm::kEnding});
  });
  measure("compound WORT~*", [&](WordFamilies& families, const std::string& w) {
    families.Expand({w, FamilyForm::kBeginning});
  });
  measure("compound *WORT~*", [&](WordFamilies& families, const std::string& w) {
    families.Expand({w, FamilyForm::kInside});
  });
  measure("suggestion (a letter off)", [&](WordFamilies& families, const std::string& w) {
    std::string typo = w;
    typo[typo.size() / 2] = typo[typo.size() / 2] == 'X' ? 'Y' : 'X';
    Suggestions(v, families, typo);
  });

  return true;
}

// The query list as it is and with its plain words as families.
int RunLists(const std::string& dir, const std::vector<std::string>& steps) {
  size_t replaced = 0;
  const std::vector<std::string> family_steps = FamilySteps(steps, replaced);
  double plain_first = 0, family_first = 0;
  const std::vector<double> plain = RunSteps(dir, steps, plain_first);
  const std::vector<double> family = RunSteps(dir, family_steps, family_first);
  std::printf("query list: %zu steps, %zu plain words given as WORT~\n", steps.size(), replaced);
  std::printf("  plain:    total %8.2f ms, median %7.3f ms, max %7.3f ms\n", Total(plain),
              Median(plain), Max(plain));
  std::printf(
      "  families: total %8.2f ms, median %7.3f ms, max %7.3f ms (first step %.2f ms, "
      "with the vocabulary)\n",
      Total(family), Median(family), Max(family), family_first);
  std::printf("  ratio families / plain: %.2f\n", Total(family) / std::max(Total(plain), 1e-9));
  return 0;
}

int Time(const std::string& dir_arg, const std::string& queries) {
  const std::vector<std::string> steps = ReadLines(queries);
  char* real = realpath(dir_arg.c_str(), nullptr);
  if (real == nullptr) return 1;
  const std::string dir = real;
  free(real);
  if (!Lookups(dir)) return 1;
  return RunLists(dir, steps);
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "vocabulary" && argc == 3) return kv::ListVocabulary(argv[2]);
  if (mode == "expand" && argc == 4) return kv::Expand(argv[2], argv[3]);
  if (mode == "time" && argc == 4) return kv::Time(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: family_bench expand PROGDIR family|ending|beginning|inside|suggest\n"
               "       family_bench vocabulary PROGDIR\n"
               "       family_bench time PROGDIR QUERIES\n");
  return 2;
}
