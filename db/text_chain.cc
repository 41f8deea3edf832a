/*
 * Follows a linked chain of blocks when reading and builds one when writing. A ChainReader is
 * started, then advanced with Next(), which passes the record number through Visit() before the
 * file is touched; a failure sets next_ to 0, so later calls stay false until a new start. A
 * TermChainWriter collects bytes in block_, writes it out when a further byte finds it full, and
 * needs Finish() to put the last block on disk.
 */
#include "db/text_chain.h"

#include <algorithm>

#include "common/file_checks.h"
#include "common/messages.h"
#include "db/damage.h"

namespace kv::db {

// ---- Reading ------------------------------------------------------------------

ChainReader::ChainReader(RecordFile& file) : file_(file), seen_(0x10000 / 64, 0) {}

void ChainReader::Reset(uint16_t next) {
  // Clearing by the visited list costs only as much as the last chain was long, not a pass over
  // all 1024 words of the bitmap.
  for (uint16_t r : visited_) seen_[r / 64] &= ~(uint64_t{1} << (r % 64));
  visited_.clear();
  failed_ = false;
  next_ = next;
  record_ = 0;
}

void ChainReader::Start(uint16_t first) { Reset(first); }

void ChainReader::StartAt(uint16_t first, const Block& block) {
  Reset(0);
  record_ = first;
  block_ = block;
  if (Visit(first)) next_ = DecodeBlockHeader(block_).next;
}

bool ChainReader::Visit(uint16_t record) {
  // Record 70, for example, is bit 6 of word 1.
  uint64_t& word = seen_[record / 64];
  const uint64_t bit = uint64_t{1} << (record % 64);
  if (record < kFirstDataRecord || (word & bit) != 0) {
    ReportDamagedFile(file_);
    failed_ = true;
    next_ = 0;
    return false;
  }
  word |= bit;
  visited_.push_back(record);
  return true;
}

bool ChainReader::Next() {
  if (failed_ || next_ == 0) return false;
  const uint16_t record = next_;
  if (!Visit(record)) return false;
  if (!CheckReadWrite(file_, file_.Read(record, block_))) {
    failed_ = true;
    next_ = 0;
    return false;
  }
  record_ = record;
  next_ = DecodeBlockHeader(block_).next;
  return true;
}

// ---- Writing ------------------------------------------------------------------

TermChainWriter::TermChainWriter(const TermFiles& files, uint16_t first, const Block& first_block,
                                 DummyCopy copy, bool first_block_last)
    : files_(files),
      copy_(copy),
      hold_first_(first_block_last),
      block_(first_block),
      record_(first) {
  std::ranges::fill(BlockText(block_), kTextEnd);
}

bool TermChainWriter::Append(uint8_t c) {
  // The next record is taken only when another byte arrives, so a text that exactly fills a block
  // gets no empty one after it.
  if (fill_ == kTextCapacity) {
    const std::optional<uint16_t> next = TakeTermRecord(files_.header);
    if (!next) {
      // TERM.KV0 has no record number left: as a full disk.
      ShowFileError(msg::kReadWriteError, files_.term.name(), kWriteFailed);
      return false;
    }
    BlockHeader h = DecodeBlockHeader(block_);
    h.next = *next;
    EncodeBlockHeader(block_, h);
    if (hold_first_ && !held_first_) {
      // The held copy already names its successor, so Finish() can write it later without changing
      // it.
      held_first_ = block_;
      held_record_ = record_;
    } else if (!WriteBlock(record_, block_, false)) {
      return false;
    }
    // Until the next full block or Finish() sets it, the next field here still holds this block's
    // own record number.
    h.sequence = static_cast<uint16_t>(h.sequence + 1);
    EncodeBlockHeader(block_, h);
    std::ranges::fill(BlockText(block_), kTextEnd);
    record_ = *next;
    fill_ = 0;
  }
  BlockText(block_)[fill_++] = c;
  return true;
}

bool TermChainWriter::Append(std::string_view bytes) {
  for (char c : bytes) {
    if (!Append(static_cast<uint8_t>(c))) return false;
  }
  return true;
}

bool TermChainWriter::Finish(const std::function<bool()>& register_text) {
  BlockHeader h = DecodeBlockHeader(block_);
  h.next = 0;
  EncodeBlockHeader(block_, h);
  // For a text of one block nothing was held back, and this is its only write to TERM.KV0.
  if (!WriteBlock(record_, block_, true)) return false;
  if (held_first_ && !WriteBlock(held_record_, *held_first_, false)) return false;
  // The last block's copy comes before the registration, so that a write
  // that fails (a full disk) leaves the text unregistered, not registered
  // and reported as failed.
  if (copy_ != DummyCopy::kEveryBlock && !ToDummy(record_, block_)) return false;
  return !register_text || register_text();
}

bool TermChainWriter::WriteBlock(uint16_t record, const Block& block, bool last) {
  if (!CheckReadWrite(files_.term, files_.term.Write(record, block))) return false;
  switch (copy_) {
    case DummyCopy::kEveryBlock:
      return ToDummy(record, block);
    // Here true also means that no copy was due; only a failed copy gives false.
    case DummyCopy::kMenuBlocks:
      // The last block's copy is made by Finish.
      return last || !MenuCopiesToDummy(record, false) || ToDummy(record, block);
    case DummyCopy::kLastBlock:
      return true;
  }
  return true;
}

bool TermChainWriter::ToDummy(uint16_t record, const Block& block) {
  return CheckReadWrite(files_.dummy, files_.dummy.Write(record, block));
}

}  // namespace kv::db
