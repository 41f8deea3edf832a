#include "search/synonym_search.h"

#include <vector>

#include "common/command.h"
#include "common/messages.h"
#include "common/screen.h"
#include "db/damage.h"
#include "search/query.h"

namespace kv {

namespace {

using Word = std::vector<uint8_t>;

bool SameKey(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return CompareKeys(a, b) == 0;
}

// Looks `word` up; when the scan stops on an entry with exactly that key, the
// entry is applied without expansion (only a document entry has an effect).
// `at` is left on the last portion of that entry.
bool LookUpAndApply(SearchSession& s, StepState& step, const Word& word, db::IndexPosition& at,
                    bool& equal) {
  if (!db::IndexDescend(Inv(s), word, at)) return false;
  equal = !at.at_end && SameKey(at.Entry().key, word);
  return !equal || ApplyEntry(s, step, at, /*expand=*/false);
}

}  // namespace

void CommandSynonyms(SearchSession& s) {
  switch (MatchKeyword(s.command.argument, "EIN$AUS$$")) {
    case 1:
      WriteLine("Synonym-Suche ist nun aktiv");
      s.record.synonyms = 1;
      break;
    case 2:
      WriteLine("Synonym-Suche ist ausgeschaltet");
      s.record.synonyms = 0;
      break;
    case -1:
      WriteLine(msg::kUnknownValue);
      break;
    default:
      WriteLine(msg::kAmbiguous);
      break;
  }
}

bool ExpandSynonyms(SearchSession& s, StepState& step, const db::IndexPosition& pos) {
  const LeafEntry entry = pos.Entry();
  const Word searched(entry.key.begin(), entry.key.end());
  // The group's type-2 entry is walked in a position of its own, so the
  // caller's scan goes on after `pos` unchanged.
  db::IndexPosition group = pos;
  if (entry.type == kEntryMember) {
    PayloadWordCursor main_cursor(entry.payload);
    if (!main_cursor.Next()) {
      db::ReportDamagedFile(s.disk.index());
      return false;
    }
    const Word main_word(main_cursor.word().begin(), main_cursor.word().end());
    bool equal = false;
    if (!LookUpAndApply(s, step, main_word, group, equal)) return false;
    bool have_group = false;
    if (equal) {
      if (group.Entry().type != kEntryMainWord && !db::IndexAdvance(Inv(s), group)) return false;
      // The type-2 entry must be the main word's own: the entry after the
      // main word's document entry may belong to the next word.
      have_group = !group.at_end && group.Entry().type == kEntryMainWord &&
                   SameKey(group.Entry().key, main_word);
    }
    if (!have_group) {
      step.words.MissingMainWord();
      return true;
    }
  }
  db::IndexPosition lookup;
  for (;;) {
    const LeafEntry portion = group.Entry();
    PayloadWordCursor members(portion.payload);
    while (members.Next()) {
      const Word member(members.word().begin(), members.word().end());
      if (SameKey(member, searched)) continue;  // applied by its own entry
      bool equal = false;
      if (!LookUpAndApply(s, step, member, lookup, equal)) return false;
    }
    if (members.damaged()) {
      db::ReportDamagedFile(s.disk.index());
      return false;
    }
    if (portion.link == kLinkLast) return true;
    if (!db::IndexNextPortion(Inv(s), group)) return false;
  }
}

}  // namespace kv
