/*
 * Works out what the selection's steps look for and finds those places while a text is read
 * forward. CurrentHitQuery collects words and phrases from the session's steps, HitMarks compares
 * the words from the tokenizer with them, and SelectionMarks ties both to the document on display.
 * HitMarks reads on only until no hit still to come can start early enough to change the answer.
 */
#include "search/hit_marks.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "search/query.h"
#include "search/result_list.h"

namespace kv {

namespace {

// The words of the step whose list starts at `list`, looked up again from
// the argument its list keeps. A phrase whose argument was cut before its
// closing quote is not known again.
bool LookUpStep(SearchSession& s, ListRef list, StepWords& words) {
  std::array<uint8_t, kBoolRecordSize> record{};
  ListRecordView view;
  if (!ReadListRecord(s, list.first, record, view)) return false;
  words.code = view.command;
  const std::string argument(view.argument.begin(), view.argument.end());
  if (argument.starts_with('"')) {
    auto phrase = std::make_shared<Phrase>();
    if (argument.find('"', 1) != std::string::npos && ParsePhrase(argument, *phrase)) {
      if (!LookUpPhraseForms(s, *phrase)) return false;
      words.phrase = std::move(phrase);
    }
    // A phrase that is not known again leaves its step empty but still counted, so the steps keep
    // matching the history.
    return true;
  }
  StepState step;
  step.bitmap.Clear();
  step.words.Silence();
  if (!ApplyMatchingEntries(s, step, argument, /*expand=*/true)) return false;
  words.words = step.words.listed();
  return true;
}

// After VERaendern the session goes on with the lists it saved, but the
// words its steps took are known no more: they are looked up again.
void RebuildSteps(SearchSession& s) {
  const SessionRecord& r = s.record;
  StepHistory steps;
  for (size_t k = 0; k <= r.history_count; ++k) {
    StepWords words;
    // The pass with k equal to history_count takes the current list, so 2 stored steps give 3
    // entries. On an error the new history is dropped and s.steps stays as it was.
    if (!LookUpStep(s, k < r.history_count ? r.history[k] : r.current, words)) return;
    if (k == 0) words.code = kCodeFind;  // the history starts with a FINDEN
    steps.Push(std::move(words), k);
  }
  s.steps = std::move(steps);
}

}  // namespace

HitQuery CurrentHitQuery(SearchSession& s) {
  HitQuery query;
  // 5: taken up again after VERaendern, the selection goes on.
  if (s.record.last_code > kCodeOr && s.record.last_code != kCodeChange) return query;
  if (!s.steps.Matches(s.record.history_count)) RebuildSteps(s);
  if (!s.steps.Matches(s.record.history_count)) return query;
  for (const StepWords& step : s.steps.steps()) {
    if (step.code == kCodeNot) continue;
    if (step.phrase) {
      query.phrases.push_back(step.phrase);
    } else {
      query.words.insert(query.words.end(), step.words.begin(), step.words.end());
    }
  }
  // Advance finds words by binary search, so they must be sorted; two steps may have taken the
  // same word.
  std::sort(query.words.begin(), query.words.end());
  query.words.erase(std::unique(query.words.begin(), query.words.end()), query.words.end());
  return query;
}

HitMarks::HitMarks(const HitQuery& query, DocumentTexts& texts) : query_(query), texts_(texts) {
  size_t lookback = 0;
  for (const auto& phrase : query.phrases) {
    matchers_.emplace_back(*phrase);
    lookback = std::max(lookback, matchers_.back().lookback());
  }
  // At least one slot, because Settled and Advance take remainders by this size.
  recent_.resize(std::max<size_t>(lookback, 1));
}

void HitMarks::Begin() {
  for (PhraseMatcher& m : matchers_) m.Reset();
  places_ = 0;
  done_ = false;
  hits_.clear();
}

bool HitMarks::Start(uint16_t document) {
  Begin();
  if (texts_.Start(document)) return true;
  done_ = true;
  return false;
}

void HitMarks::StartAt(bool in_term, uint16_t record, const db::Block& first_block) {
  Begin();
  texts_.StartAt(in_term, record, first_block);
}

// Every hit still to be found starts at one of the last `recent_` places or
// after them.
bool HitMarks::Settled(uint32_t offset) const {
  if (done_) return true;
  const size_t back = recent_.size();
  if (places_ < back) return false;
  // This slot holds the oldest remembered place: with 3 slots and 5 places read, slot 2 has the
  // third-last. If that place starts at 40, offset 39 is settled but 40 is not, as a phrase from
  // 40 on may still be completed.
  return recent_[(places_ - back) % back] > offset;
}

void HitMarks::Advance() {
  TextPlace place;
  if (!texts_.NextPlace(place)) {
    done_ = true;
    return;
  }
  recent_[places_ % recent_.size()] = place.offset;
  ++places_;
  const std::string_view word(reinterpret_cast<const char*>(place.word.data()), place.word.size());
  if (std::binary_search(query_.words.begin(), query_.words.end(), word, std::less<>())) {
    hits_.push_back({place.offset, place.end});
  }
  for (PhraseMatcher& m : matchers_) m.Feed(place, hits_);
}

void HitMarks::SettleTo(uint32_t offset) {
  while (!Settled(offset)) Advance();
}

bool HitMarks::Marked(uint32_t offset) {
  SettleTo(offset);
  // The end is exclusive: a hit from 10 to 15 marks 10 to 14 and is dropped when 15 is asked, so
  // offsets must not go back.
  std::erase_if(hits_, [&](const HitRange& h) { return h.end <= offset; });
  return std::any_of(hits_.begin(), hits_.end(),
                     [&](const HitRange& h) { return h.start <= offset; });
}

bool HitMarks::FirstFrom(uint32_t offset, HitRange& hit) {
  for (;;) {
    const HitRange* first = nullptr;
    for (const HitRange& h : hits_) {
      if (h.start >= offset && (first == nullptr || h.start < first->start)) first = &h;
    }
    // A hit that starts earlier may be found later, such as a phrase completed after a word inside
    // it, so the candidate waits until that is ruled out. Advance may reallocate hits_, so each
    // round seeks the pointer anew.
    if (first != nullptr && Settled(first->start)) {
      hit = *first;
      return true;
    }
    if (done_) return false;
    Advance();
  }
}

const HitQuery& SelectionMarks::query() {
  if (!query_) query_ = std::make_unique<HitQuery>(CurrentHitQuery(session_));
  return *query_;
}

DocumentTexts& SelectionMarks::texts() {
  if (!texts_) texts_ = std::make_unique<DocumentTexts>(session_);
  return *texts_;
}

void SelectionMarks::StartDocument(bool in_term, uint16_t record, const db::Block& first_block) {
  marks_.reset();
  in_term_ = in_term;
  record_ = record;
  first_block_ = first_block;
}

bool SelectionMarks::Marked(bool wanted, uint32_t offset) {
  // Testing wanted first keeps query() from reading anything when no marks are shown. The same
  // call fills query_, which is dereferenced below.
  if (!wanted || query().empty()) return false;
  if (!marks_) {
    marks_ = std::make_unique<HitMarks>(*query_, texts());
    marks_->StartAt(in_term_, record_, first_block_);
  }
  return marks_->Marked(offset);
}

}  // namespace kv
