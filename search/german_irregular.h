// The forms of German inflection that no ending rule reaches: the strong
// and irregular verbs' changed vowels (GING, GEGANGEN for GEHEN; NIMMT,
// NAHM, GENOMMEN for NEHMEN), the modal verbs, and the irregular
// comparison (BESSER, BESTE for GUT). Each lemma with those of its forms.
#ifndef KV_SEARCH_GERMAN_IRREGULAR_H_
#define KV_SEARCH_GERMAN_IRREGULAR_H_

#include <span>
#include <string_view>

namespace kv {

struct IrregularLemma {
  std::string_view lemma;  // lower-case UTF-8, as the stemmer writes words
  std::string_view forms;  // the same, separated by blanks
};

std::span<const IrregularLemma> IrregularLemmas();

}  // namespace kv

#endif  // KV_SEARCH_GERMAN_IRREGULAR_H_
