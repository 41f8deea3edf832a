/*
 * Carries out one search step: collects the documents of the matching index entries in a bitmap,
 * combines them with the current list and writes the result as a new list. Control runs from
 * SearchStep through ApplyMatchingEntries to ApplyEntry, or through ApplyPhrase for a phrase, with
 * a StepState carrying the bitmap and the listed words. This code changes the session's current
 * list and history in PushStep alone, which is reached only with at least one document left.
 */
#include "search/query.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "common/command.h"
#include "common/error_flag.h"
#include "common/messages.h"
#include "common/screen.h"
#include "platform/console.h"
#include "search/family_search.h"
#include "search/phrase.h"
#include "search/result_list.h"
#include "search/synonym_search.h"
#include "search/wildcard.h"

namespace kv {

namespace {

constexpr std::string_view kNothingFound =
    "Kein Dokument erf\201llte alle Bedingungen. Befehl ignoriert";
constexpr std::string_view kDocumentsFound = " Dokument(e) erf\201llt(en) alle Bedingungen";
constexpr unsigned kWrapColumn = 79;
constexpr unsigned kLinesPerPage = 22;
constexpr unsigned kAfterMissingMain = 80;

unsigned Digits(unsigned n) {
  unsigned d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Pushes the step's list: FINDEN forgets every earlier step; the others store
// the current list in the next history slot. With the history full the step
// ends the program (error flag, no message).
void PushStep(SearchSession& s, StepState& step, uint8_t code, ListRef list) {
  SessionRecord& r = s.record;
  if (code == kCodeFind) {
    r.history_count = 0;
  } else {
    if (r.history_count >= kHistorySlots) {
      SetErrorFlag();
      return;
    }
    r.history[r.history_count] = r.current;
    ++r.history_count;
  }
  r.current = list;
  r.last_code = code;
  s.steps.Push(StepWords{code, step.words.listed(), std::move(step.phrase)}, r.history_count);
}

// UND: keeps only the documents of the current list. Document 0 is never
// cleared (document numbers start at 5).
bool Intersect(SearchSession& s, DocumentBitmap& bitmap) {
  uint32_t prev = 0;
  const bool ok = ForEachListDocument(s, s.record.current, [&](uint16_t d) {
    // Clears the gaps between the listed documents, which must come in ascending order: for 7 and
    // 10 it clears 1 to 6 and 8 to 9, and the tail from 11 on is cleared after the loop.
    if (d > prev + 1) bitmap.ClearRange(prev + 1, d - 1u);
    prev = d;
  });
  if (!ok) return false;
  const uint32_t last_bit = (bitmap.highest_page() + 1) * DocumentBitmap::kBitsPerPage - 1;
  if (prev + 1 <= last_bit) bitmap.ClearRange(prev + 1, last_bit);
  return true;
}

}  // namespace

WordList::WordList() : paged_(TheConsole().IsTerminal()) {}

bool WordList::NextLine() {
  if (!paged_) return true;
  if (lines_ == kLinesPerPage) {
    lines_ = 0;
    Write(msg::kEnoughSeen);
    if (AskYesNo() || Cancelled()) {
      // Only the writing ends here: List still records later words, and the search itself goes on.
      ended_ = true;
      line_open_ = false;
      return false;
    }
    WriteLine();
  }
  ++lines_;
  return true;
}

void WordList::List(std::span<const uint8_t> key, uint16_t count) {
  listed_.emplace_back(AsText(key));  // also when it is not written
  if (silent_ || ended_) return;
  // The counter takes three columns for the ", " between words.
  const unsigned w = static_cast<unsigned>(key.size()) + Digits(count) + 3;
  // Words of 4 letters with count 12 have w = 9 and take 12 columns each: six of them fill 72, and
  // the seventh would reach 84, so it opens a new line.
  if (column_ == 0 || column_ + w + 3 > kWrapColumn) {
    if (column_ != 0) WriteLine();
    if (!NextLine()) return;
    Write("   ");
    column_ = 0;
  } else {
    Write(", ");
  }
  column_ += 3;
  Write(AsText(key));
  Write(" (");
  WriteNumber(count);
  Write(")");
  column_ += w;
  line_open_ = true;
}

void WordList::MissingMainWord() {
  if (silent_ || ended_) return;
  WriteLine("Programmfehler. Kein Haupt-Synonym");
  // A column past the wrap limit makes the next word open a new line.
  column_ = kAfterMissingMain;
  line_open_ = false;
}

void WordList::EndLine() {
  if (ended_) return;  // the answer has ended the line
  WriteLine();
  line_open_ = false;
}

bool ApplyEntry(SearchSession& s, StepState& step, db::IndexPosition& pos, bool expand) {
  const uint8_t type = pos.Entry().type;
  if (type == kEntryDocuments) {
    for (;;) {
      // Read anew for each portion, since IndexNextPortion loads another block. The last portion
      // holds the total count, and pos stays there, so that IndexAdvance goes on behind the whole
      // entry.
      const LeafEntry e = pos.Entry();
      const size_t n = e.payload.size() / kPostingSize;
      for (size_t i = 0; i < n; ++i) {
        const uint16_t d = PostingAt(e.payload, i);
        const bool applied = step.clear_bits ? step.bitmap.Reset(d) : step.bitmap.Set(d);
        if (applied) step.found = true;
      }
      if (e.link == kLinkLast) {
        step.words.List(e.key, e.count);
        return true;
      }
      if (!db::IndexNextPortion(Inv(s), pos)) return false;
    }
  }
  if ((type == kEntryMainWord || type == kEntryMember) && expand && s.record.synonyms == 1) {
    return ExpandSynonyms(s, step, pos);
  }
  return true;
}

bool ApplyMatchingEntries(SearchSession& s, StepState& step, std::string_view argument,
                          bool expand) {
  if (const std::optional<FamilyArgument> family = ParseFamilyArgument(argument)) {
    return ApplyFamily(s, step, *family, expand);
  }
  const size_t prefix_length = PrefixLength(argument);
  const std::span<const uint8_t> prefix(reinterpret_cast<const uint8_t*>(argument.data()),
                                        prefix_length);
  const bool wildcard = prefix_length < argument.size();
  db::IndexPosition pos;
  if (!db::IndexDescend(Inv(s), prefix, pos)) return false;
  while (!pos.at_end) {
    const LeafEntry e = pos.Entry();
    const bool match = WildcardMatch(argument, e.key);
    // With a wildcard the walk goes on past keys that do not match while they begin with the
    // prefix: for H*S it passes over HAUT after HAUS and ends at IGEL. Without one, the first key
    // that differs ends it. Both tests come before ApplyEntry, which can load another block under
    // e.
    const bool go_on = wildcard ? match || (e.key.size() >= prefix_length &&
                                            std::equal(prefix.begin(), prefix.end(), e.key.begin()))
                                : match;
    if (match && !ApplyEntry(s, step, pos, expand)) return false;
    if (!go_on) break;
    if (!db::IndexAdvance(Inv(s), pos)) return false;
  }
  return true;
}

void SearchStep(SearchSession& s) {
  const uint8_t code = s.command.code;
  std::string_view argument = s.command.argument;

  StepState step;
  step.bitmap.Clear();
  step.clear_bits = code == kCodeNot;
  // NICHT starts with the documents of the current list and clears the matches from them; the
  // other codes start with an empty bitmap.
  if (code == kCodeNot &&
      !ForEachListDocument(s, s.record.current, [&](uint16_t d) { step.bitmap.Set(d); })) {
    return;
  }

  if (!s.command.phrase.empty()) {
    auto phrase = std::make_shared<Phrase>();
    if (!ParsePhrase(s.command.phrase, *phrase)) {
      WriteLine(msg::kUnknownValue);
      return;
    }
    if (!ApplyPhrase(s, step, *phrase)) return;
    // A view into the phrase object, which step.phrase keeps alive; PushStep moves that pointer
    // out only after the last use of the argument.
    argument = phrase->argument;
    step.phrase = std::move(phrase);
  } else if (!ApplyMatchingEntries(s, step, argument, /*expand=*/true)) {
    return;
  }

  uint32_t count = 0;
  ListRef list;
  if (step.found) {
    step.words.EndLine();
    if (code == kCodeAnd && !Intersect(s, step.bitmap)) return;
    // The old list joins only when the search found something; an ODER without a hit therefore
    // ends with count 0 and is ignored.
    if (code == kCodeOr &&
        !ForEachListDocument(s, s.record.current, [&](uint16_t d) { step.bitmap.Set(d); })) {
      return;
    }
    // FINDEN starts at 1 again, as it drops the earlier steps; the others go behind the current
    // list: first 4 with 3 records gives 7.
    const uint32_t base = code == kCodeFind ? 1u
                                            : static_cast<uint32_t>(s.record.current.first) +
                                                  s.record.current.records;
    if (!WriteResultList(s, step.bitmap, base, code, argument, list, count)) return;
  } else if (step.words.line_open()) {
    step.words.EndLine();  // words whose postings were all passed over
  }
  if (count == 0) {
    WriteLine(kNothingFound);
    // A plain word that the index does not have.
    if (s.command.phrase.empty() && code != kCodeNot && step.words.listed().empty() &&
        PrefixLength(argument) == argument.size() && !ParseFamilyArgument(argument)) {
      // A word that the index has, but that shares no document with the current list, is in
      // listed() and so gets no suggestions.
      ShowSuggestions(s, argument);
    }
    return;
  }
  WriteNumber(count);
  WriteLine(kDocumentsFound);
  PushStep(s, step, code, list);
}

}  // namespace kv
