// The characters of one text as the display shows them: from position 1 to
// 247 of each block, the next block read when one is used up, and the
// offset of every character in the text (as the tokenizer counts it).
#ifndef KV_SEARCH_TEXT_CURSOR_H_
#define KV_SEARCH_TEXT_CURSOR_H_

#include <cstddef>
#include <cstdint>

#include "db/database.h"
#include "search/display.h"

namespace kv {

class TextCursor {
 public:
  TextCursor(SearchSession& session, const FetchedDocument& document)
      : chain_(session, document), block_(chain_.block()) {}

  // Skips `count` raw characters (no translation, no filtering); stops at the
  // end of the text. False after an error.
  bool SkipRaw(uint16_t count);

  // The next shown character: translated through the display table, class 4
  // and control characters other than TAB, CR and 0x1A left out. 0x1A at the
  // end of the text. -1 after an error.
  int NextShown();

  // The offset in the text of the character NextShown gave last.
  uint32_t offset() const { return offset_ - 1; }

 private:
  // Moves to the next block when the current one is used up.
  bool Refill();

  TextChain chain_;
  db::Block block_;
  size_t position_ = 0;  // 0-based index of the next text byte
  uint32_t offset_ = 0;  // text bytes passed
  bool ended_ = false;   // the chain ended with its last block used up
};

}  // namespace kv

#endif  // KV_SEARCH_TEXT_CURSOR_H_
