// Phrases and nearness in the search steps:
//
//   FINDEN "WORT1 WORT2 ..."   the words next to each other, in this order
//   FINDEN "WORT1 WORT2"/N     the two words at most N places apart, in
//                              either order (next to each other is 1)
//
// (also UND, NICHT, ODER). The words of the phrase are cut from the typed
// text by the rules of the texts (db/tokenizer.h), with "*" and "?" kept as
// wildcards inside a word. Every word the tokenizer cuts from a text is a
// place, also one the index leaves out (a stop word, a one-letter word), so
// such a word inside the phrase must stand in the text too. Line ends are
// blanks, and a word hyphenated at a line end is one place or two as the
// index cuts it. The index gives the candidates (the documents with every
// word of the phrase that the index holds); their texts are then scanned.
#ifndef KV_SEARCH_PHRASE_H_
#define KV_SEARCH_PHRASE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/tokenizer.h"
#include "search/session.h"

namespace kv {

struct StepState;

// The part of a typed command line that is a phrase: from the first double
// quote to the next one (or the end of the line) and a "/" with digits
// right after it. Empty when the line has no double quote.
std::string TypedPhrase(std::string_view typed_line);

struct PhraseWord {
  std::string pattern;  // mapped characters, wildcards kept
  bool wildcard = false;
  // When not empty, the word stands for exactly these forms (a word family);
  // otherwise a place matches when its word matches the pattern.
  std::vector<std::string> forms;
  bool Matches(std::span<const uint8_t> word) const;
};

struct Phrase {
  std::vector<PhraseWord> words;
  uint16_t distance = 0;  // 0: a phrase; N: nearness of two words
  std::string argument;   // as the result list keeps it: "W1 W2"/N, at most 20 characters
};

inline constexpr size_t kMaxPhraseWords = 32;
inline constexpr uint16_t kMaxDistance = 32000;

// Cuts a typed phrase (as TypedPhrase gives it) into its words. False when
// it has no word, more than kMaxPhraseWords words, or a "/" that is not
// followed by a distance of 1 to 32000 for exactly two words.
bool ParsePhrase(std::string_view typed, Phrase& phrase);

// A stretch of a text to mark: offsets as in TextPlace.
struct HitRange {
  uint32_t start = 0;
  uint32_t end = 0;
};

// Finds the occurrences of a phrase in the places of one text, fed in order.
class PhraseMatcher {
 public:
  explicit PhraseMatcher(const Phrase& phrase);
  // Before the first place of a text.
  void Reset();
  // The next place. True when an occurrence ends here; its stretches (one
  // for a phrase, the two words for nearness) are appended to `ranges`.
  bool Feed(const TextPlace& place, std::vector<HitRange>& ranges);
  // How many places before the current one an occurrence found at it may
  // start.
  size_t lookback() const;

 private:
  struct Seen {
    uint64_t words = 0;  // bit j: the place matches word j
    HitRange range;
  };
  const Phrase& phrase_;
  std::vector<Seen> ring_;  // the last places, by count modulo its size
  uint64_t count_ = 0;      // places fed
  // Nearness: the last place of each of the two words.
  bool have_[2] = {false, false};
  uint64_t last_[2] = {0, 0};
  HitRange last_range_[2];
};

// The phrase part of a search step: the candidates from the index (every
// phrase word that the index holds, each with all its matching keys, which
// are listed), narrowed for UND and NICHT to the current selection, then the
// texts scanned. Sets (FINDEN, UND, ODER) or clears (NICHT) the bit of every
// document in which the phrase stands. False after a reported error.
// A family word (WORT~) of the phrase is given the index words of its
// family as its forms, which a place must match.
bool ApplyPhrase(SearchSession& session, StepState& step, Phrase& phrase);

// The forms of the phrase's family words looked up again, writing nothing
// (a phrase step known again from its result list). False after a reported
// error.
bool LookUpPhraseForms(SearchSession& session, Phrase& phrase);

}  // namespace kv

#endif  // KV_SEARCH_PHRASE_H_
