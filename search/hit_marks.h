// The hits of the current selection in one text: the places whose word one
// of its steps took (not those of NICHT) and the occurrences of its phrases.
// ZEIGEN, TITEL with lines and KONTEXT mark them; the next-hit answer seeks
// them.
#ifndef KV_SEARCH_HIT_MARKS_H_
#define KV_SEARCH_HIT_MARKS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/document_text.h"
#include "search/phrase.h"
#include "search/session.h"

namespace kv {

// What the current selection's steps look for in a text.
struct HitQuery {
  std::vector<std::string> words;  // sorted, each once
  std::vector<std::shared_ptr<const Phrase>> phrases;
  bool empty() const { return words.empty() && phrases.empty(); }
};

// The query of the current selection: empty before the first step. In a
// session taken up again after VERaendern the steps' words are looked up
// again from the arguments their lists keep (a read error is reported and
// leaves the query empty).
HitQuery CurrentHitQuery(SearchSession& session);

// The hits of one text, found as the text is read from its start.
class HitMarks {
 public:
  HitMarks(const HitQuery& query, DocumentTexts& texts);

  // Starts a text (DocumentTexts::Start / StartAt).
  bool Start(uint16_t document);
  void StartAt(bool in_term, uint16_t record, const db::Block& first_block);

  // Whether the text byte at `offset` lies in a hit. Offsets are asked in
  // ascending order; the hits before the offset are forgotten.
  bool Marked(uint32_t offset);

  // Reads on until every hit that starts before `offset` is known (or the
  // text ends); hits() then holds them, in the order found.
  void SettleTo(uint32_t offset);
  const std::vector<HitRange>& hits() const { return hits_; }
  // The first hit that starts at `offset` or later; false when none.
  bool FirstFrom(uint32_t offset, HitRange& hit);

 private:
  void Begin();
  bool Settled(uint32_t offset) const;
  void Advance();

  const HitQuery& query_;
  DocumentTexts& texts_;
  std::vector<PhraseMatcher> matchers_;
  std::vector<uint32_t> recent_;  // offsets of the last places, by count modulo the size
  uint64_t places_ = 0;
  bool done_ = true;
  std::vector<HitRange> hits_;
};

// The marks of one display command: the query of the current selection, and
// the hits of the document being shown, looked for only once a mark is
// wanted (the terminal shows them, or the next hit is sought), so that a
// session that shows no marks reads nothing more.
class SelectionMarks {
 public:
  explicit SelectionMarks(SearchSession& session) : session_(session) {}

  // The text about to be shown.
  void StartDocument(bool in_term, uint16_t record, const db::Block& first_block);
  // Whether the character at `offset` of that text lies in a hit; false
  // when marks are not `wanted`. Offsets in ascending order.
  bool Marked(bool wanted, uint32_t offset);

  // The selection's query (CurrentHitQuery, made on first use).
  const HitQuery& query();
  // The texts of the session, read with the tokenizer (made on first use).
  DocumentTexts& texts();

 private:
  SearchSession& session_;
  std::unique_ptr<HitQuery> query_;
  std::unique_ptr<DocumentTexts> texts_;
  std::unique_ptr<HitMarks> marks_;
  bool in_term_ = false;
  uint16_t record_ = 0;
  db::Block first_block_{};
};

}  // namespace kv

#endif  // KV_SEARCH_HIT_MARKS_H_
