/*
 * Turns a typed phrase into words, takes candidate documents from the index and scans their texts
 * place by place for the words in order or near each other. TypedPhrase cuts the phrase out of the
 * line, ParsePhrase checks it, and ApplyPhrase gives family words their forms before PhraseMatcher
 * sees a text. The matcher works on one text at a time: Reset first, then Feed with every place in
 * order, since distances are counted in places fed.
 */
#include "search/phrase.h"

#include <algorithm>

#include "common/config.h"
#include "common/error_flag.h"
#include "search/bitmap.h"
#include "search/document_text.h"
#include "search/query.h"
#include "search/result_list.h"
#include "search/wildcard.h"
#include "search/word_family.h"

namespace kv {

namespace {

constexpr char kQuote = '"';
constexpr char kDistanceMark = '/';

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

size_t SkipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

}  // namespace

// A "/" without digits is still taken along, so that ParsePhrase refuses it and the step does not
// run as a plain phrase: "A B"/X gives "A B"/. Without a closing quote the rest of the line is the
// phrase.
std::string TypedPhrase(std::string_view line) {
  const size_t open = line.find(kQuote);
  if (open == std::string_view::npos) return {};
  const size_t close = line.find(kQuote, open + 1);
  if (close == std::string_view::npos) return std::string(line.substr(open));
  size_t end = close + 1;
  size_t i = SkipBlanks(line, end);
  if (i < line.size() && line[i] == kDistanceMark) {
    i = SkipBlanks(line, i + 1);
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    end = i;
  }
  return std::string(line.substr(open, end - open));
}

bool PhraseWord::Matches(std::span<const uint8_t> word) const {
  const std::string_view w = AsText(word);
  // The binary search needs the forms in sorted order, which TakeForms provides.
  if (!forms.empty()) return std::binary_search(forms.begin(), forms.end(), w, std::less<>());
  if (wildcard) return WildcardMatch(pattern, word);
  return w == pattern;
}

bool ParsePhrase(std::string_view typed, Phrase& phrase) {
  phrase = Phrase{};
  if (typed.empty() || typed.front() != kQuote) return false;
  typed.remove_prefix(1);
  const size_t close = typed.find(kQuote);
  const std::string_view inner = typed.substr(0, close);
  bool near = false;
  uint32_t distance = 0;
  if (close != std::string_view::npos) {
    std::string_view rest = typed.substr(close + 1);
    const size_t mark = rest.find(kDistanceMark);
    if (mark != std::string_view::npos) {
      near = true;
      bool digits = false;
      for (char c : rest.substr(mark + 1)) {
        if (c == ' ') continue;
        if (c < '0' || c > '9') return false;
        digits = true;
        // Capped at 32001, so a long run of digits cannot overflow and is still refused below:
        // 99999 becomes 32001.
        distance =
            std::min<uint32_t>(distance * 10 + static_cast<uint32_t>(c - '0'), kMaxDistance + 1u);
      }
      if (!digits || distance == 0 || distance > kMaxDistance) return false;
    }
  }

  // The words as the texts' words are cut, the wildcards inside them kept.
  static RecordFile no_file;
  Tokenizer words(no_file);
  words.MakeWordChar(static_cast<uint8_t>(kWildMany));
  words.MakeWordChar(static_cast<uint8_t>(kWildOne));
  words.MakeWordChar('~');
  words.StartText({reinterpret_cast<const uint8_t*>(inner.data()), inner.size()});
  TextPlace place;
  while (words.NextPlace(place)) {
    // The limit of 32 words also keeps every word's bit within the 64-bit mask in Seen.
    if (phrase.words.size() == kMaxPhraseWords) return false;
    PhraseWord w;
    w.pattern = std::string(AsText(place.word));
    w.wildcard = PrefixLength(w.pattern) < w.pattern.size();
    phrase.words.push_back(std::move(w));
  }
  if (phrase.words.empty()) return false;
  // Feed reads words 0 and 1 whenever the distance is not 0, so nearness must have exactly two
  // words.
  if (near && phrase.words.size() != 2) return false;
  phrase.distance = static_cast<uint16_t>(distance);

  std::string argument(1, kQuote);
  for (const PhraseWord& w : phrase.words) {
    if (argument.size() > 1) argument.push_back(' ');
    argument += w.pattern;
  }
  argument.push_back(kQuote);
  if (near) argument += kDistanceMark + std::to_string(distance);
  // The cut can take the distance: "DONAUDAMPF SCHIFF"/12 has 22 characters and loses the 12 at a
  // limit of 20. Matching is not affected, as it uses words and distance.
  if (argument.size() > kMaxArgument) argument.resize(kMaxArgument);
  phrase.argument = std::move(argument);
  return true;
}

// ---- Matching -------------------------------------------------------------------

PhraseMatcher::PhraseMatcher(const Phrase& phrase) : phrase_(phrase) {
  ring_.resize(phrase.distance == 0 ? phrase.words.size() : 1);
}

// ring_ keeps its old entries: Feed does not look back into it until count_ has reached the number
// of words, and by then every slot has been rewritten.
void PhraseMatcher::Reset() {
  count_ = 0;
  have_[0] = have_[1] = false;
}

size_t PhraseMatcher::lookback() const {
  return phrase_.distance == 0 ? phrase_.words.size() - 1 : phrase_.distance;
}

bool PhraseMatcher::Feed(const TextPlace& place, std::vector<HitRange>& ranges) {
  const HitRange here{place.offset, place.end};
  const size_t k = phrase_.words.size();
  if (phrase_.distance == 0) {
    Seen& seen = ring_[count_ % k];
    seen.words = 0;
    seen.range = here;
    // One place can match several words, as AB does in "A* AB", so a bit is kept for each word.
    for (size_t j = 0; j < k; ++j) {
      if (phrase_.words[j].Matches(place.word)) seen.words |= uint64_t{1} << j;
    }
    ++count_;
    if (count_ < k) return false;
    // Word j of the window stands at place count_ - k + j: with three words and five places fed,
    // these are places 2, 3 and 4, in slots 2, 0 and 1.
    for (size_t j = 0; j < k; ++j) {
      if ((ring_[(count_ - k + j) % k].words & (uint64_t{1} << j)) == 0) return false;
    }
    ranges.push_back({ring_[(count_ - k) % k].range.start, here.end});
    return true;
  }
  // Nearness: the other word at most `distance` places before this one.
  const bool is[2] = {phrase_.words[0].Matches(place.word), phrase_.words[1].Matches(place.word)};
  bool found = false;
  // A place is compared with earlier ones only, as last_ is updated after this loop, so "A A"/2
  // needs two separate places. Words at places 10 and 13 are 3 apart: they match /3 but not /2.
  for (int w = 0; w < 2 && !found; ++w) {
    const int other = 1 - w;
    if (is[w] && have_[other] && count_ - last_[other] <= phrase_.distance) {
      ranges.push_back(last_range_[other]);
      ranges.push_back(here);
      found = true;
    }
  }
  for (int w = 0; w < 2; ++w) {
    if (!is[w]) continue;
    have_[w] = true;
    last_[w] = count_;
    last_range_[w] = here;
  }
  ++count_;
  return found;
}

// ---- The step -------------------------------------------------------------------

namespace {

// A family word of a phrase stands for the index words its lookup took.
void TakeForms(PhraseWord& w, const std::vector<std::string>& listed, size_t from) {
  if (!ParseFamilyArgument(w.pattern)) return;
  w.forms.assign(listed.begin() + static_cast<std::ptrdiff_t>(from), listed.end());
  std::ranges::sort(w.forms);
  w.forms.erase(std::unique(w.forms.begin(), w.forms.end()), w.forms.end());
}

}  // namespace

bool LookUpPhraseForms(SearchSession& s, Phrase& phrase) {
  for (PhraseWord& w : phrase.words) {
    if (!ParseFamilyArgument(w.pattern)) continue;
    // A fresh, silent step for each word: only its listed words are used, and its bitmap is
    // dropped.
    StepState step;
    step.bitmap.Clear();
    step.words.Silence();
    if (!ApplyMatchingEntries(s, step, w.pattern, /*expand=*/false)) return false;
    TakeForms(w, step.words.listed(), 0);
  }
  return true;
}

bool ApplyPhrase(SearchSession& s, StepState& step, Phrase& phrase) {
  // The candidates: the documents that hold every word the index has.
  std::vector<uint16_t> candidates;
  bool first_word = true;
  for (PhraseWord& w : phrase.words) {
    StepState word_step;
    word_step.bitmap.Clear();
    std::swap(word_step.words, step.words);  // the words go on the step's list
    const size_t listed_before = word_step.words.listed().size();
    const bool ok = ApplyMatchingEntries(s, word_step, w.pattern, /*expand=*/false);
    TakeForms(w, word_step.words.listed(), listed_before);
    std::swap(word_step.words, step.words);
    if (!ok) return false;
    // A skipped word does not narrow the candidates, but the matcher still asks for it in the
    // text.
    if (!word_step.found) continue;  // a stop word, a one-letter word, or none of the index
    step.found = true;
    if (first_word) {
      word_step.bitmap.ForEachSet([&](uint16_t d) { candidates.push_back(d); });
      first_word = false;
    } else {
      std::erase_if(candidates, [&](uint16_t d) { return !word_step.bitmap.Test(d); });
    }
  }
  if (!step.found) return true;

  const uint8_t code = s.command.code;
  // For UND and NICHT a document outside the current list cannot change the result, so its text
  // need not be read.
  if (code == kCodeAnd || code == kCodeNot) {
    DocumentBitmap current;
    current.Clear();
    if (!ForEachListDocument(s, s.record.current, [&](uint16_t d) { current.Set(d); })) {
      return false;
    }
    std::erase_if(candidates, [&](uint16_t d) { return !current.Test(d); });
  }

  DocumentTexts texts(s);
  if (ErrorFlag()) return false;
  PhraseMatcher matcher(phrase);
  std::vector<HitRange> ranges;
  for (uint16_t d : candidates) {
    if (!texts.Start(d)) {
      if (ErrorFlag()) return false;
      continue;
    }
    matcher.Reset();
    TextPlace place;
    bool stands = false;
    while (!stands && texts.NextPlace(place)) {
      ranges.clear();
      stands = matcher.Feed(place, ranges);
    }
    // NextPlace also returns false on an error; without this test a text read only in part would
    // count as one without the phrase.
    if (ErrorFlag()) return false;
    if (!stands) continue;
    if (step.clear_bits) {
      step.bitmap.Reset(d);
    } else {
      step.bitmap.Set(d);
    }
  }
  return true;
}

}  // namespace kv
