#include "search/step_words.h"

#include <utility>

namespace kv {

void StepHistory::Push(StepWords step, size_t earlier) {
  if (step.code == 1 || !Matches(earlier - 1)) steps_.clear();
  if (step.code == 1 || earlier == steps_.size()) {
    steps_.push_back(std::move(step));
  }
  if (!Matches(earlier)) steps_.clear();  // the earlier steps are not known
}

void StepHistory::BackTo(size_t earlier) {
  if (steps_.size() > earlier + 1) {
    steps_.resize(earlier + 1);
  } else if (!Matches(earlier)) {
    steps_.clear();
  }
}

}  // namespace kv
