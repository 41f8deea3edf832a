/*
 * Walks a text byte by byte across its chain of blocks, calling Refill before each read so that
 * position_ is inside the block unless ended_ is set.
 */
#include "search/text_cursor.h"

#include "common/config.h"

namespace kv {

namespace {
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kCr = 0x0D;
}  // namespace

bool TextCursor::SkipRaw(uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    if (!Refill()) return false;
    // The end mark is not consumed, so a following NextShown still meets it.
    if (ended_ || db::BlockText(block_)[position_] == db::kTextEnd) return true;
    ++position_;
    ++offset_;
  }
  return true;
}

int TextCursor::NextShown() {
  const Configuration& config = Config();
  for (;;) {
    if (!Refill()) return -1;
    if (ended_) return db::kTextEnd;
    const uint8_t c = config.DisplayChar(db::BlockText(block_)[position_++]);
    ++offset_;
    if (config.CharClass(c) == kClassSkipped) continue;
    if (c < 0x20 && c != kTab && c != kCr && c != db::kTextEnd) continue;
    return c;
  }
}

bool TextCursor::Refill() {
  if (ended_ || position_ < db::kTextCapacity) return true;
  position_ = 0;
  // Running out of blocks is no error: callers get true and must test ended_ before reading
  // block_.
  if (!chain_.HasNext()) {
    ended_ = true;
    return true;
  }
  if (!chain_.Next()) return false;
  block_ = chain_.block();
  return true;
}

}  // namespace kv
