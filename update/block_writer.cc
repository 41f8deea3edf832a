#include "update/block_writer.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"

namespace kv {

namespace {

constexpr uint32_t kHighestRecord = 0xFFFF;

void IndexTooLarge() {
  WriteLine();
  WriteLine("Suchindex zu gross");
  ErrorPause();
}

}  // namespace

BlockWriter::BlockWriter(BlockSink& sink, size_t index_capacity)
    : sink_(sink), index_capacity_(std::min(index_capacity, kBlockDataSize)) {
  InitBlock(leaf_, 0, kBlockLeaf, 0);
  for (int n = 1; n <= kMaxIndexLevel; ++n) InitBlock(levels_[n].block, 0, kBlockIndex, 0);
}

void BlockWriter::StartEntry(uint8_t entry_type, std::span<const uint8_t> key,
                             size_t first_word_length) {
  if (ErrorFlag()) return;
  key_length_ = std::min(key.size(), kMaxKeyLength);
  std::copy_n(key.begin(), key_length_, key_.begin());
  const size_t needed = entry_type == kEntryDocuments ? kPostingSize : first_word_length + 1;
  BeginEntry(kBlockLeaf, entry_type, needed);
}

void BlockWriter::BeginEntry(uint8_t block_type, uint8_t entry_type, size_t needed) {
  const size_t header = LeafHeaderSize(key_length_);
  auto room = [&] {
    return static_cast<long>(kBlockDataSize) - static_cast<long>(leaf_used_) -
           static_cast<long>(header);
  };
  if (leaf_used_ > 0 && (room() < static_cast<long>(needed) ||
                         (BlockType(leaf_) == kBlockContinuation && block_type == kBlockLeaf))) {
    WriteBlock(leaf_, leaf_used_, 0);
  }
  // After an error the writer stops: nothing more goes into its buffers.
  if (ErrorFlag() || room() < static_cast<long>(needed)) return;
  room_ = static_cast<size_t>(room());
  leaf_[kBlockTypeOffset] = block_type;
  entry_at_ = leaf_used_;
  // The entry's header, through the format's one encoder: COUNT, LINK and
  // NBYTES start as zero and are stored when the portion ends.
  PutLeafHeader(leaf_, entry_at_, std::span<const uint8_t>(key_.data(), key_length_), entry_type, 0,
                0, 0);
  leaf_used_ += header;
  payload_at_ = leaf_used_;
  entry_type_ = entry_type;
  buffered_ = 0;
  if (block_type == kBlockLeaf) total_ = 0;
}

void BlockWriter::StorePortionFields(uint16_t count, uint16_t link, size_t nbytes) {
  PutLeafPortionFields(leaf_, entry_at_, key_length_, count, link, static_cast<uint16_t>(nbytes));
}

// Ends the current portion with LINK 0x7FFF, writes its block and begins the
// continuation portion. False once the error flag is set.
bool BlockWriter::ContinueDocuments() {
  EndDocumentPortion(kLinkContinues);
  WriteBlock(leaf_, leaf_used_, 0);
  BeginEntry(kBlockContinuation, kEntryDocuments, kPostingSize);
  return !ErrorFlag();
}

void BlockWriter::AddDocument(uint16_t document) {
  if (ErrorFlag()) return;
  if (buffered_ >= room_ / kPostingSize && !ContinueDocuments()) return;
  EncodeBE16(BlockData(leaf_), payload_at_ + buffered_ * kPostingSize, document);
  ++buffered_;
  ++total_;
}

void BlockWriter::AddDocuments(std::span<const uint8_t> postings) {
  if (ErrorFlag()) return;
  const uint8_t* from = postings.data();
  size_t left = postings.size() / kPostingSize;
  while (left > 0) {
    // A portion is ended only when a further document is there for the next
    // one, as with single documents.
    const size_t capacity = room_ / kPostingSize;
    if (buffered_ >= capacity) {
      if (!ContinueDocuments()) return;
      continue;
    }
    const size_t n = std::min(left, capacity - buffered_);
    std::copy_n(from, n * kPostingSize,
                BlockData(leaf_).begin() +
                    static_cast<std::ptrdiff_t>(payload_at_ + buffered_ * kPostingSize));
    from += n * kPostingSize;
    left -= n;
    buffered_ += n;
    total_ = static_cast<uint16_t>(total_ + n);
  }
}

void BlockWriter::EndDocumentPortion(uint16_t link) {
  if (ErrorFlag()) return;
  if (total_ > 0) {
    // The portion's documents stand in the block already, past the header.
    leaf_used_ += buffered_ * kPostingSize;
    StorePortionFields(total_, link, buffered_ * kPostingSize);
  } else {
    // No document is left for the word: the header goes back out (and its
    // bytes are cleared, so that the block does not depend on the history of
    // the entries).
    std::span<uint8_t> data = BlockData(leaf_);
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(entry_at_),
              data.begin() + static_cast<std::ptrdiff_t>(leaf_used_), 0);
    leaf_used_ = entry_at_;
  }
  SetBlockUsedLength(leaf_, static_cast<uint16_t>(leaf_used_));
}

void BlockWriter::FinishDocuments() { EndDocumentPortion(kLinkLast); }

size_t BlockWriter::CarryRoom() const {
  // A continuation block with data is written before a new entry.
  if ((leaf_used_ > 0 && BlockType(leaf_) == kBlockContinuation) || ErrorFlag()) return 0;
  return kBlockDataSize - leaf_used_;
}

void BlockWriter::CarryEntries(std::span<const uint8_t> entries) {
  if (entries.empty() || entries.size() > CarryRoom()) return;
  leaf_[kBlockTypeOffset] = kBlockLeaf;
  std::copy(entries.begin(), entries.end(),
            BlockData(leaf_).begin() + static_cast<std::ptrdiff_t>(leaf_used_));
  leaf_used_ += entries.size();
  SetBlockUsedLength(leaf_, static_cast<uint16_t>(leaf_used_));
  // The state of the entry being written is set anew by the next
  // StartEntry().
}

void BlockWriter::AppendWord(std::span<const uint8_t> word) {
  if (ErrorFlag()) return;
  const size_t length = std::min(word.size(), kMaxKeyLength);
  if (leaf_used_ + 1 + length > kBlockDataSize) {
    StorePortionFields(total_, kLinkContinues, leaf_used_ - payload_at_);
    WriteBlock(leaf_, leaf_used_, 0);
    BeginEntry(kBlockContinuation, entry_type_, length + 1);
    if (ErrorFlag()) return;
  }
  std::span<uint8_t> data = BlockData(leaf_);
  data[leaf_used_] = static_cast<uint8_t>(length);
  std::copy_n(word.begin(), length, data.begin() + static_cast<std::ptrdiff_t>(leaf_used_ + 1));
  leaf_used_ += length + 1;
  ++total_;
  SetBlockUsedLength(leaf_, static_cast<uint16_t>(leaf_used_));
}

void BlockWriter::FinishWords() {
  if (ErrorFlag()) return;
  StorePortionFields(total_, kLinkLast, leaf_used_ - payload_at_);
  SetBlockUsedLength(leaf_, static_cast<uint16_t>(leaf_used_));
}

void BlockWriter::AddIndexEntry(int level, std::span<const uint8_t> key, uint16_t child) {
  LevelBuffer& buffer = levels_[level];
  PutIndexEntry(buffer.block, buffer.used, key, child);
  buffer.used += IndexEntrySize(key.size());
  SetBlockUsedLength(buffer.block, static_cast<uint16_t>(buffer.used));
}

void BlockWriter::WriteBlock(IndexBlock& block, size_t& used, int level) {
  if (ErrorFlag()) return;
  // The first key of a leaf or index block, for its entry one level up.
  std::array<uint8_t, kMaxKeyLength> first{};
  size_t first_length = 0;
  const uint8_t type = BlockType(block);
  if ((type == kBlockLeaf || type == kBlockIndex) && used > 0) {
    std::span<const uint8_t> data = BlockData(block);
    first_length = std::min<size_t>(data[0], kMaxKeyLength);
    std::copy_n(data.begin() + 1, first_length, first.begin());
  }
  const std::span<const uint8_t> first_key(first.data(), first_length);
  if (type == kBlockLeaf) {
    if (levels_[1].used + IndexEntrySize(first_length) > index_capacity_) {
      WriteBlock(levels_[1].block, levels_[1].used, 1);
    }
    if (ErrorFlag()) return;
  } else if (type == kBlockIndex) {
    const int up = level + 1;
    if (levels_[up].used + IndexEntrySize(first_length) > index_capacity_) {
      if (up < kMaxIndexLevel) {
        WriteBlock(levels_[up].block, levels_[up].used, up);
      } else {
        IndexTooLarge();
      }
    }
    if (ErrorFlag()) return;
  }
  if (next_record_ > kHighestRecord) {
    // Record numbers are 16-bit: a larger index cannot be addressed.
    IndexTooLarge();
    return;
  }
  const uint16_t own = static_cast<uint16_t>(next_record_);
  SetBlockOwnRecord(block, own);
  if (type == kBlockIndex || type == kBlockRoot)
    block[kBlockLevelOffset] = static_cast<uint8_t>(level);
  if (type == kBlockLeaf) AddIndexEntry(1, first_key, own);
  if (type == kBlockIndex) AddIndexEntry(level + 1, first_key, own);
  SetBlockUsedLength(block, static_cast<uint16_t>(used));
  used = 0;
  sink_.Write(own, block);
  if (type != kBlockRoot) {
    std::span<uint8_t> data = BlockData(block);
    std::fill(data.begin(), data.end(), 0);
    SetBlockUsedLength(block, 0);
  }
  ++next_record_;
}

void BlockWriter::Finish() {
  if (ErrorFlag()) return;
  if (leaf_used_ > 0) WriteBlock(leaf_, leaf_used_, 0);
  int level = 1;
  while (!ErrorFlag() && level <= 3 && levels_[level + 1].used > 0) {
    WriteBlock(levels_[level].block, levels_[level].used, level);
    ++level;
  }
  if (ErrorFlag()) return;
  LevelBuffer& root = levels_[level];
  root.block[kBlockTypeOffset] = kBlockRoot;
  const uint32_t root_record = next_record_;
  WriteBlock(root.block, root.used, level);
  if (!ErrorFlag() && root_record <= kHighestRecord) sink_.Write(0, root.block);
}

}  // namespace kv
