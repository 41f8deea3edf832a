// Reading and writing the block chain of one text (block layout in
// db/database.h).
//
// Reading: a chain runs from its first block along the next fields, in the
// file its first block lies in (DOC.KV0 or TERM.KV0). Each record of the
// chain must lie behind the administration records (5 and up), and no record
// may come twice: a chain that breaks one of these rules is damage, reported
// once with the damage report (code 16). A record past the end of the file
// fails to read (code 1). So a chain ends after at most as many blocks as its
// file has records, whatever the file holds.
//
// Writing: a new text goes into TERM.KV0 block by block, each further block
// taken after the ACCESS header's last TERM record (TakeTermRecord); the
// DUMMY1.KV0 copies follow the writer's rule.
#ifndef KV_DB_TEXT_CHAIN_H_
#define KV_DB_TEXT_CHAIN_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "platform/record_file.h"

namespace kv::db {

class ChainReader {
 public:
  // `file` is open with 256-byte records and outlives the reader; the
  // reports show the name it was opened with.
  explicit ChainReader(RecordFile& file);

  // Starts a text at record `first` (0: no text): Next() reads that record.
  void Start(uint16_t first);
  // Starts a text whose first block, from record `first`, the caller has read
  // already: Next() reads the block it names.
  void StartAt(uint16_t first, const Block& block);

  // Reads the next block of the chain. False at the end of the chain and
  // after a reported error (failed read, or a record the chain may not name;
  // error flag set); failed() tells the two apart.
  bool Next();
  // The current block names a following one.
  bool HasNext() const { return next_ != 0; }
  bool failed() const { return failed_; }

  const Block& block() const { return block_; }
  uint16_t record() const { return record_; }
  std::span<const uint8_t, kTextCapacity> text() const { return BlockText(block_); }
  const std::string& name() const { return file_.name(); }

 private:
  // Marks `record` as part of the chain: false when it may not be.
  bool Visit(uint16_t record);
  void Reset(uint16_t next);

  RecordFile& file_;
  Block block_{};
  uint16_t record_ = 0;
  uint16_t next_ = 0;
  bool failed_ = false;
  // One bit per record number; only the bits set for the current text are
  // cleared again.
  std::vector<uint64_t> seen_;
  std::vector<uint16_t> visited_;
};

// Where a TERM.KV0 text is also copied to DUMMY1.KV0.
enum class DummyCopy {
  // Every block, right after it went to TERM.KV0 (the document copy kvnew).
  kEveryBlock,
  // The last block of the text and every block at a record that leaves 63
  // modulo 64 (the menu); the last block's copy follows the writes that
  // register the text.
  kMenuBlocks,
  // The last block of the text only (the copy back of a changed text).
  kLastBlock,
};

// The open files a text goes into (the reports show the names they were
// opened with).
struct TermFiles {
  RecordFile& term;
  RecordFile& dummy;
  AccessRecord& header;  // the ACCESS header in memory: its last TERM record grows
};

class TermChainWriter {
 public:
  // The text starts in record `first` with the header of `first_block`
  // (sequence, type, capacity, owner; its text area starts as 0x1A). With
  // `first_block_last` the first block is held back and written after all
  // the others, so the chain on disk changes only at the end.
  TermChainWriter(const TermFiles& files, uint16_t first, const Block& first_block, DummyCopy copy,
                  bool first_block_last);

  // Appends one text byte; a full block is written first (with the next
  // record taken for it). False after a reported error: TERM.KV0 out of
  // record numbers is reported as a failed write of it (code 3).
  bool Append(uint8_t c);
  bool Append(std::string_view bytes);
  // Writes the block being filled as the last one (next 0), the held first
  // block and what DUMMY1 copy is left; then `register_text` (the caller's
  // own writes, which nothing written after them may fail). False after a
  // reported error, which ends the steps.
  bool Finish(const std::function<bool()>& register_text);

 private:
  bool WriteBlock(uint16_t record, const Block& block, bool last);
  bool ToDummy(uint16_t record, const Block& block);

  TermFiles files_;
  DummyCopy copy_;
  bool hold_first_;
  Block block_{};
  size_t fill_ = 0;
  uint16_t record_ = 0;
  std::optional<Block> held_first_;
  uint16_t held_record_ = 0;
};

}  // namespace kv::db

#endif  // KV_DB_TEXT_CHAIN_H_
