// The search steps FINDEN (1), UND (2), NICHT (3) and ODER (4).
//
// A step looks the argument up in INV.KV0, applies the documents of every
// matching entry to the step's bitmap (set for FINDEN, UND, ODER; cleared for
// NICHT, which starts from the current selection), lists the words applied,
// combines the bitmap with the current list for UND and ODER, writes the
// result as a new list to BOOL.KV0 and, when it is not empty, makes it the
// current selection and pushes the previous one into the history.
#ifndef KV_SEARCH_QUERY_H_
#define KV_SEARCH_QUERY_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/index_reader.h"
#include "search/bitmap.h"
#include "search/session.h"

namespace kv {

struct Phrase;

// The words applied in a step, listed as lines of "   WORD (n), WORD (n)"
// that wrap before column 79. At a terminal the list is paged as the other
// lists are: after 22 lines "Genug gesehen? "; yes (or Ctrl-C) ends the list,
// not the step, whose documents are counted as always. In a pipe the list
// runs on unpaged, as the screen of the step has it.
class WordList {
 public:
  WordList();
  void List(std::span<const uint8_t> key, uint16_t count);
  // "Programmfehler. Kein Haupt-Synonym" where the cursor stands, ending the
  // line; the next word starts on a new line.
  void MissingMainWord();
  // Ends the open line.
  void EndLine();
  bool line_open() const { return line_open_; }
  // Keeps the keys without writing anything (the words of a step looked up
  // again).
  void Silence() { silent_ = true; }
  // The keys listed so far (what the step took).
  const std::vector<std::string>& listed() const { return listed_; }

 private:
  // Before a new line of words: false when the user has seen enough.
  bool NextLine();

  std::vector<std::string> listed_;
  bool silent_ = false;
  unsigned column_ = 0;
  bool line_open_ = false;
  bool paged_;
  unsigned lines_ = 0;  // on the current page
  bool ended_ = false;  // the user has seen enough
};

// The state of one step.
struct StepState {
  DocumentBitmap bitmap;
  bool clear_bits = false;  // NICHT
  bool found = false;       // some posting was applied
  WordList words;
  std::shared_ptr<const Phrase> phrase;  // a phrase step
};

// Applies the leaf entry at `pos`: a document entry's postings (following its
// continuation blocks, so `pos` ends on its last portion) and then lists the
// word; a synonym entry (type 2 or 3) only when `expand` and synonym search
// is on. Postings of 32768 and more cannot be documents and are passed over.
// False after a reported error.
bool ApplyEntry(SearchSession& session, StepState& step, db::IndexPosition& pos, bool expand);

// Looks `argument` (a word, a wildcard pattern or a family form such as
// WORT~, search/word_family.h) up and applies every matching entry, in index
// order. False after a reported error.
bool ApplyMatchingEntries(SearchSession& session, StepState& step, std::string_view argument,
                          bool expand);

// FINDEN, UND, NICHT, ODER with the session's command and argument (or
// phrase).
void SearchStep(SearchSession& session);

}  // namespace kv

#endif  // KV_SEARCH_QUERY_H_
