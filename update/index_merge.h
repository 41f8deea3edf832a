// The one-pass merge of phase 3: the leaf entries of the current index
// (INV.KV0) and the sorted word file (KEYWORDS.KV0) side by side, written
// through the block writer into the new index.
//
// Document entries of the old index are copied, extended by added documents
// ("A") and thinned by removed ones ("D"); words new to the index get new
// entries; synonym entries of the old index are dropped and written anew from
// the word file's "M"/"S" records and SYNTAB.KV0. Keys compare over their 20
// blank-padded characters as unsigned bytes.
#ifndef KV_UPDATE_INDEX_MERGE_H_
#define KV_UPDATE_INDEX_MERGE_H_

#include <array>
#include <cstdint>
#include <string>

#include "db/index_format.h"
#include "platform/record_file.h"
#include "update/block_writer.h"
#include "update/syntab_format.h"
#include "update/word_record.h"

namespace kv {

// A key as the merge compares it: 20 characters padded with blanks, all 0xFF
// once its input has ended, and its true length.
struct MergeKey {
  std::array<uint8_t, kMaxWordChars> chars{};
  size_t length = 0;
  std::span<const uint8_t> word() const { return std::span<const uint8_t>(chars.data(), length); }
};

// Reads the document entries of an index in key order: the leaves from
// record 1 on, skipping index and continuation blocks and synonym entries,
// up to the root. A damaged block is reported as a read error of the file.
class OldIndexReader {
 public:
  // `file` may be null: the input is ended from the start.
  explicit OldIndexReader(RecordFile* file);

  // Moves to the next document entry (or to the end); its first posting is
  // then read with NextPosting().
  void NextEntry();
  // The next document number of the current entry; kEndOfPostings at its end.
  void NextPosting();
  // The current document number and those after it in the current portion,
  // up to the first that is not below `limit`, as the big-endian bytes of the
  // block; empty when the current number is not below `limit` (or none has
  // been read yet). Valid until the reader moves.
  std::span<const uint8_t> RunBelow(uint16_t limit) const;
  // Moves past the first `n` (at least 1) document numbers of RunBelow(),
  // as n calls of NextPosting() would.
  void SkipRun(size_t n);

  // The entries from the current one on in the current block, as they
  // stand there, that can be carried over unchanged: each a document entry
  // not yet begun, of one portion, with COUNT equal to its documents (at
  // least one), none of them kEndOfPostings or more, and a key below `limit`;
  // at most `room` bytes in all. Empty when the current entry is not such an
  // entry. Valid until the reader moves.
  std::span<const uint8_t> WholeEntriesBelow(const MergeKey& limit, size_t room) const;
  // Passes over the `bytes` of WholeEntriesBelow() to the entry after them.
  void SkipEntries(size_t bytes);

  bool ended() const { return ended_; }
  const MergeKey& key() const { return key_; }
  uint16_t posting() const { return posting_; }
  // Ends the input (after an error elsewhere).
  void End();

 private:
  bool LoadBlock();
  void Damaged();

  RecordFile* file_;
  uint32_t next_block_ = 1;
  IndexBlock block_{};
  bool loaded_ = false;
  size_t position_ = 0;     // data offset
  size_t payload_end_ = 0;  // data offset
  uint16_t link_ = kLinkLast;
  LeafEntry entry_;  // the portion being read
  uint16_t posting_ = kEndOfPostings;
  bool posting_read_ = false;  // posting_ was read from position_ - 2
  bool ended_ = false;
  MergeKey key_;
};

// Reads the sorted word file: each record once, a "-" after every 20 records
// read; synonym records only when a synonym table exists.
class WordFileReader {
 public:
  // `file` may be null: the input is ended from the start.
  WordFileReader(RecordFile* file, bool synonyms);

  void Next();
  bool ended() const { return ended_; }
  const WordRecord& record() const { return record_; }
  const MergeKey& key() const { return key_; }
  // The record's document number; for synonym records the SYNTAB.KV0 record
  // of the group's main word.
  uint16_t number() const { return number_; }
  uint8_t kind() const { return record_.kind(); }
  void End();

 private:
  RecordFile* file_;
  bool synonyms_;
  uint32_t next_record_ = 0;
  uint32_t read_ = 0;
  bool ended_ = false;
  WordRecord record_;
  MergeKey key_;
  uint16_t number_ = 0;
};

// Runs the merge loop and finishes the index when no error occurred.
// `syntab` may be null (no synonym table).
void MergeIndex(OldIndexReader& old_index, WordFileReader& words, RecordFile* syntab,
                BlockWriter& writer);

}  // namespace kv

#endif  // KV_UPDATE_INDEX_MERGE_H_
