/*
 * Keeps the step words in line with the session's history count and empties them when the two
 * disagree.
 */
#include "search/step_words.h"

#include <utility>

#include "search/session.h"

namespace kv {

void StepHistory::Push(StepWords step, size_t earlier) {
  if (step.code == kCodeFind) {
    steps_.clear();
  } else if (earlier == 0 || !Matches(earlier - 1)) {
    steps_.clear();  // the earlier steps are not known
    return;
  }
  steps_.push_back(std::move(step));
}

void StepHistory::BackTo(size_t earlier) {
  // With four steps held and earlier at 1, the first two stay.
  if (steps_.size() > earlier + 1) {
    steps_.resize(earlier + 1);
  } else if (!Matches(earlier)) {
    steps_.clear();
  }
}

}  // namespace kv
