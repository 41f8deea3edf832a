// The bottom-up writer of the index blocks (NEWINV.KV0).
//
// Entries arrive in ascending key order. The writer keeps one leaf buffer and
// four index-level buffers; a leaf is written when the next entry (its header
// and one payload item) does not fit, a portion that does not fit ends with
// LINK 0x7FFF and goes on in a continuation block, and every written leaf or
// index block gets an index entry in the buffer one level up. An index buffer
// that is full when an entry must be added to it is written just before the
// block that caused this gets its record number, so index blocks stand
// between the leaves. Finish() writes what is left from level 1 upward, the
// root last, and the root's copy as record 0.
//
// A fourth-level buffer that is full and needs a further entry stops the
// writer with "Suchindex zu gross" and the error flag.
#ifndef KV_UPDATE_BLOCK_WRITER_H_
#define KV_UPDATE_BLOCK_WRITER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "db/index_format.h"

namespace kv {

// Where finished blocks go. Write() is called once per block, in record
// order, except for the root's copy in record 0 at the very end; it reports
// its own failures through the error flag.
class BlockSink {
 public:
  virtual ~BlockSink() = default;
  virtual void Write(uint16_t record, const IndexBlock& block) = 0;
};

class BlockWriter {
 public:
  // `index_capacity` is the number of data bytes an index block may fill
  // (the whole data area in the program; smaller in tests, so that a few
  // leaves already fill all four levels).
  explicit BlockWriter(BlockSink& sink, size_t index_capacity = kBlockDataSize);

  // Starts an entry of type `entry_type` (kEntryDocuments, kEntryMainWord,
  // kEntryMember) for `key` (2..20 bytes) in a leaf. `first_word_length` is
  // the length of the first word of a synonym entry (ignored for documents):
  // a new entry goes into the current leaf only when its header and one
  // payload item fit.
  void StartEntry(uint8_t entry_type, std::span<const uint8_t> key, size_t first_word_length = 0);
  // Adds a document number (ascending) to the current document entry.
  void AddDocument(uint16_t document);
  // Adds the document numbers of `postings`, 2 bytes each, big-endian as in
  // a leaf payload (an odd last byte is ignored), as AddDocument() would
  // add them one by one.
  void AddDocuments(std::span<const uint8_t> postings);
  // Ends the current document entry. An entry without documents is taken
  // back out of the leaf.
  void FinishDocuments();
  // Whole document entries of an old index carried over as they stand:
  // CarryRoom() is the number of bytes that can go into the current leaf so
  // that each entry lands where StartEntry(), AddDocuments() and
  // FinishDocuments() would put it, with the same bytes (0 when the next
  // entry must start a new block, and after an error). CarryEntries() appends
  // `entries`, complete leaf entries of one portion each with COUNT equal to
  // their number of documents (at least one) and LINK 0, at most
  // CarryRoom() bytes.
  size_t CarryRoom() const;
  void CarryEntries(std::span<const uint8_t> entries);
  // Appends a word (1..20 bytes) to the current synonym entry.
  void AppendWord(std::span<const uint8_t> word);
  // Ends the current synonym entry.
  void FinishWords();

  // Writes the remaining leaf and index blocks, the root and its copy in
  // record 0. Does nothing when the error flag is set.
  void Finish();

  // The next record number of the file (starts at 1).
  uint32_t next_record() const { return next_record_; }

 private:
  struct LevelBuffer {
    IndexBlock block{};
    size_t used = 0;
  };

  // Begins an entry in the leaf buffer, which becomes a block of
  // `block_type` (leaf or continuation).
  void BeginEntry(uint8_t block_type, uint8_t entry_type, size_t needed);
  void StorePortionFields(uint16_t count, uint16_t link, size_t nbytes);
  void EndDocumentPortion(uint16_t link);
  bool ContinueDocuments();
  // Writes a leaf/continuation (level 0) or an index buffer (level 1..4).
  void WriteBlock(IndexBlock& block, size_t& used, int level);
  void AddIndexEntry(int level, std::span<const uint8_t> key, uint16_t child);

  BlockSink& sink_;
  size_t index_capacity_;

  IndexBlock leaf_{};
  size_t leaf_used_ = 0;
  std::array<LevelBuffer, kMaxIndexLevel + 1> levels_{};  // 1-based
  uint32_t next_record_ = 1;

  // The entry being written.
  std::array<uint8_t, kMaxKeyLength> key_{};
  size_t key_length_ = 0;
  uint8_t entry_type_ = 0;
  size_t entry_at_ = 0;    // data offset of the current portion's header
  size_t payload_at_ = 0;  // data offset of the current portion's payload
  size_t room_ = 0;        // payload bytes the current portion may take
  size_t buffered_ = 0;    // documents in the current portion
  uint16_t total_ = 0;
};

}  // namespace kv

#endif  // KV_UPDATE_BLOCK_WRITER_H_
