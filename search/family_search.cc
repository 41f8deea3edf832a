/*
 * Answers the family forms by expanding the argument to word numbers of the vocabulary and
 * visiting the index entries of each word's key. SessionGermanWords keeps the loaded vocabulary in
 * the session, and the search step, the listing and the suggestions all start from it. A null from
 * it means that an error has been reported, so its callers just stop.
 */
#include "search/family_search.h"

#include <memory>
#include <span>

#include "common/command.h"
#include "common/screen.h"
#include "platform/console.h"
#include "search/index_browse.h"
#include "search/query.h"

namespace kv {
namespace {

constexpr std::string_view kMeant = "Meinten Sie: ";

// The octal escapes are code page 437 letters. An octal escape ends after three digits, so a
// following E stays a letter, where a hexadecimal one would take it in.
constexpr std::string_view kFamilyHelpLines[] = {
    "Wortfamilien und Wortteile (bei FINDEN, UND, NICHT, ODER und INDEX):",
    "",
    "Wert        findet auch                       Beispiel",
    "",
    "Wort~       die Formen und Schreibweisen      HAUS~: HAUSES, H\216USER",
    "            des Wortes                        M\232LLER~: MUELLER, M\232LLERS",
    "*Wort~      W\224rter, die mit einer Form        *VERTRAG~: MIETVERTRAG,",
    "            enden                             MIETVERTR\216GE",
    "Wort~*      W\224rter, die mit einer Form        VERTRAG~*: VERTRAGSSTRAFE,",
    "            beginnen                          VERTRAGSENTWURF",
    "*Wort~*     beides                            *HAUS~*: RATHAUSPLATZ",
    "",
    "\216, \231, \232 und \341 d\201rfen als AE, OE, UE und SS geschrieben werden:",
    "STRASSE~ findet STRA\341E. Ein Wortteil hat mindestens 3 Buchstaben.",
    "Die gefundenen W\224rter werden vor der Zahl der Dokumente gezeigt.",
    "Findet ein Wort nichts, nennt \"Meinten Sie:\" die W\224rter des Index,",
    "die gemeint sein k\224nnten.",
    "",
};

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Calls `f` for every leaf entry whose key is `key` (a document entry and a
// synonym entry may follow each other), with `pos` on it. False after a
// reported error or when `f` returns false.
template <typename F>
bool ForEachEntryOf(SearchSession& s, std::string_view key, F f) {
  db::IndexPosition pos;
  if (!db::IndexDescend(Inv(s), AsBytes(key), pos)) return false;
  // f may move pos, as IndexPager::Next does, and the advance starts from where f left it. A key
  // that the index lacks ends the loop at once, with true as the result.
  while (!pos.at_end && AsText(pos.Entry().key) == key) {
    if (!f(pos)) return false;
    if (!db::IndexAdvance(Inv(s), pos)) return false;
  }
  return true;
}

}  // namespace

GermanWords* SessionGermanWords(SearchSession& s) {
  if (!s.german_words) {
    auto words = std::make_shared<GermanWords>();
    // The session keeps the object only after a successful load, so a failed one is tried again at
    // the next call.
    if (!words->vocabulary.Load(Inv(s))) return nullptr;
    s.german_words = std::move(words);
  }
  return s.german_words.get();
}

bool ApplyFamily(SearchSession& s, StepState& step, const FamilyArgument& argument, bool expand) {
  GermanWords* german = SessionGermanWords(s);
  if (german == nullptr) return false;
  for (uint32_t w : german->families.Expand(argument)) {
    if (!ForEachEntryOf(s, german->vocabulary.Key(w),
                        [&](db::IndexPosition& pos) { return ApplyEntry(s, step, pos, expand); })) {
      return false;
    }
  }
  return true;
}

void IndexFamily(SearchSession& s, const FamilyArgument& argument) {
  GermanWords* german = SessionGermanWords(s);
  if (german == nullptr) return;
  // One pager serves the whole family, so the page count runs on from word to word.
  IndexPager pager;
  for (uint32_t w : german->families.Expand(argument)) {
    bool stop = false;
    if (!ForEachEntryOf(s, german->vocabulary.Key(w), [&](db::IndexPosition& pos) {
          if (!pager.Next(s, pos)) stop = true;
          return !stop;
        })) {
      // Reached after an error and also when the user has seen enough; either way the closing line
      // of End is left out.
      return;
    }
  }
  pager.End();
}

void ShowSuggestions(SearchSession& s, std::string_view word) {
  // Tested before the vocabulary is loaded, so output that does not go to a terminal costs no
  // index read here.
  if (!TheConsole().IsTerminal()) return;
  GermanWords* german = SessionGermanWords(s);
  if (german == nullptr) return;
  const std::vector<uint32_t> words = Suggestions(german->vocabulary, german->families, word);
  if (words.empty()) return;
  Write(kMeant);
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) Write(", ");
    Write(german->vocabulary.Key(words[i]));
    Write(" (");
    WriteNumber(german->vocabulary.Count(words[i]));
    Write(")");
  }
  WriteLine("?");
}

void ShowFamilyHelp() {
  ClearScreen();
  for (std::string_view line : kFamilyHelpLines) WriteLine(line);
}

}  // namespace kv
