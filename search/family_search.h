// The search steps and INDEX listings of the family forms WORT~, *WORT~,
// WORT~* and *WORT~*, the "Meinten Sie" line after a word that the index
// does not have, and the help page of the forms.
#ifndef KV_SEARCH_FAMILY_SEARCH_H_
#define KV_SEARCH_FAMILY_SEARCH_H_

#include <string_view>

#include "search/session.h"
#include "search/suggest.h"
#include "search/vocabulary.h"
#include "search/word_family.h"

namespace kv {

struct StepState;

// The vocabulary of the session's index and its families.
struct GermanWords {
  Vocabulary vocabulary;
  WordFamilies families{vocabulary};
};

// The session's GermanWords, read from INV.KV0 at the first call. Null after
// a reported error.
GermanWords* SessionGermanWords(SearchSession& session);

// Applies every word the argument takes, in index order, as the search of
// that word alone would (its entries, with the synonym expansion when
// `expand` and synonym search is on), and lists them. False after a
// reported error.
bool ApplyFamily(SearchSession& session, StepState& step, const FamilyArgument& argument,
                 bool expand);

// INDEX with a family form: the words it takes, paged as INDEX pages them.
void IndexFamily(SearchSession& session, const FamilyArgument& argument);

// "Meinten Sie: WORT (n), ...?" after the nothing-found line of a plain
// word, at a terminal, when the index has words the user may have meant.
void ShowSuggestions(SearchSession& session, std::string_view word);

// HILFE ~: the page of the family forms.
void ShowFamilyHelp();

}  // namespace kv

#endif  // KV_SEARCH_FAMILY_SEARCH_H_
