// What every search step since the last FINDEN took: the index keys it
// applied (the words it listed: plain, wildcard, synonyms and whatever else
// a step adds) and, for a phrase, the phrase itself. ZEIGEN and KONTEXT mark
// these in the texts of the selection.
//
// The steps run beside the history of the session record: one entry for
// every stored earlier step, oldest first, and the current step last. Kept
// in memory only; a session taken up again after VERaendern rebuilds them
// from the arguments in its result lists (RebuildStepWords).
#ifndef KV_SEARCH_STEP_WORDS_H_
#define KV_SEARCH_STEP_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

struct Phrase;

struct StepWords {
  uint8_t code = 0;                // 1 FINDEN, 2 UND, 3 NICHT, 4 ODER
  std::vector<std::string> words;  // index keys (mapped characters)
  std::shared_ptr<const Phrase> phrase;
};

class StepHistory {
 public:
  // A step was pushed: FINDEN starts over, the others follow the current
  // step. `earlier` is the number of earlier steps the session record holds
  // after the push.
  void Push(StepWords step, size_t earlier);
  // ENTfernen made the step with `earlier` earlier steps current again.
  void BackTo(size_t earlier);
  // Whether the steps match a history of `earlier` earlier steps.
  bool Matches(size_t earlier) const { return steps_.size() == earlier + 1; }
  const std::vector<StepWords>& steps() const { return steps_; }
  void Clear() { steps_.clear(); }

 private:
  std::vector<StepWords> steps_;
};

}  // namespace kv

#endif  // KV_SEARCH_STEP_WORDS_H_
