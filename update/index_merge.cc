#include "update/index_merge.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/damage.h"
#include "db/database.h"
#include "db/index_reader.h"

namespace kv {

namespace {

void SetKey(MergeKey& key, std::span<const uint8_t> word) {
  key.length = std::min(word.size(), kMaxWordChars);
  key.chars.fill(0x20);
  std::copy_n(word.begin(), key.length, key.chars.begin());
}

void SetEndKey(MergeKey& key) {
  key.chars.fill(0xFF);
  key.length = kMaxWordChars;
}

int Compare(const MergeKey& a, const MergeKey& b) {
  return CompareWordChars(a.chars.data(), b.chars.data());
}

// Compare() of the key that SetKey() makes of the `length` characters at
// the start of `bytes` with `b`, without making it.
int CompareWord(std::span<const uint8_t> bytes, size_t length, const MergeKey& b) {
  size_t i = 0;
  // Keys mostly differ within their first 8 characters: those in one
  // big-endian step, the characters past the word made blanks, when 8
  // bytes can be read where the word stands.
  if (bytes.size() >= 8) {
    uint64_t x, y;
    std::memcpy(&x, bytes.data(), sizeof x);
    std::memcpy(&y, b.chars.data(), sizeof y);
    if constexpr (std::endian::native == std::endian::little) {
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
    }
    if (length < 8) {
      const uint64_t kept = length == 0 ? 0 : ~uint64_t{0} << (8 * (8 - length));
      x = (x & kept) | (0x2020202020202020ull & ~kept);
    }
    if (x != y) return x < y ? -1 : 1;
    i = 8;
  }
  for (; i < kMaxWordChars; ++i) {
    const uint8_t c = i < length ? bytes[i] : 0x20;
    if (c != b.chars[i]) return c < b.chars[i] ? -1 : 1;
  }
  return 0;
}

bool IsSynonymKind(uint8_t kind) { return kind == kKindMainWord || kind == kKindMember; }

}  // namespace

// ---- Old index ----

OldIndexReader::OldIndexReader(RecordFile* file) : file_(file) {
  if (file_ == nullptr) End();
}

void OldIndexReader::End() {
  ended_ = true;
  SetEndKey(key_);
  posting_ = kEndOfPostings;
}

void OldIndexReader::Damaged() {
  db::ReportDamagedFile(*file_);
  End();
}

// Reads blocks from the next block number on until a leaf (true) or the root
// (false, the input has ended).
bool OldIndexReader::LoadBlock() {
  if (ErrorFlag()) {
    End();
    return false;
  }
  const db::LeafStep step = db::NextLeafBlock(db::IndexFile{*file_}, next_block_, block_);
  ++next_block_;
  if (step != db::LeafStep::kLeaf) {
    End();
    return false;
  }
  loaded_ = true;
  position_ = 0;
  return true;
}

void OldIndexReader::NextEntry() {
  if (ended_) return;
  for (;;) {
    while (!loaded_ || position_ >= BlockUsedLength(block_)) {
      if (!LoadBlock()) return;
    }
    // A loaded block's header is valid: its used length lies in the data area.
    if (!DecodeLeafEntryAt(block_, position_, BlockUsedLength(block_), entry_)) {
      Damaged();
      return;
    }
    SetKey(key_, entry_.key);
    position_ = entry_.offset + LeafHeaderSize(entry_.key.size());
    payload_end_ = entry_.offset + entry_.size;
    link_ = entry_.link;
    posting_ = 0;
    posting_read_ = false;
    if (entry_.type == kEntryDocuments) return;
    position_ = payload_end_;
  }
}

void OldIndexReader::NextPosting() {
  if (ended_ || posting_ >= kEndOfPostings) return;
  if (position_ >= payload_end_) {
    if (link_ == kLinkLast) {
      posting_ = kEndOfPostings;
      return;
    }
    // The entry goes on in the continuation block that follows: the next
    // portion of this very entry.
    const bool read =
        db::ReadContinuation(db::IndexFile{*file_}, next_block_, entry_, block_, entry_);
    ++next_block_;
    if (!read) {
      End();
      return;
    }
    position_ = LeafHeaderSize(entry_.key.size());
    payload_end_ = entry_.size;
    link_ = entry_.link;
  }
  posting_ = DecodeBE16(BlockData(block_), position_);
  position_ += kPostingSize;
  posting_read_ = true;
}

namespace {

// True when one of the four big-endian document numbers at `bytes` may be
// kEndOfPostings or more: a high byte of 0x7F or above. The bytes are taken
// as one 64-bit number with the high bytes of the four numbers in its even
// bytes; each such byte plus one reaches bit 7 or 8 of its 16 bits exactly
// when it is 0x7F or above.
bool MayEndPostings(const uint8_t* bytes) {
  static_assert(kEndOfPostings >> 8 == 0x7F);
  const uint64_t n = uint64_t{bytes[0]} | (uint64_t{bytes[1]} << 8) | (uint64_t{bytes[2]} << 16) |
                     (uint64_t{bytes[3]} << 24) | (uint64_t{bytes[4]} << 32) |
                     (uint64_t{bytes[5]} << 40) | (uint64_t{bytes[6]} << 48) |
                     (uint64_t{bytes[7]} << 56);
  const uint64_t high = n & 0x00FF00FF00FF00FFull;
  return ((high + 0x0001000100010001ull) & 0x0180018001800180ull) != 0;
}

}  // namespace

std::span<const uint8_t> OldIndexReader::RunBelow(uint16_t limit) const {
  if (ended_ || !posting_read_ || posting_ >= limit) return {};
  const std::span<const uint8_t> data = BlockData(block_);
  const size_t from = position_ - kPostingSize;
  size_t to = position_;
  if (limit == kEndOfPostings) {
    // Carrying a whole entry over: whole groups of four numbers below the
    // end mark at a time.
    while (to + 8 <= payload_end_ && !MayEndPostings(data.data() + to)) to += 8;
  }
  while (to < payload_end_ && DecodeBE16(data, to) < limit) to += kPostingSize;
  return data.subspan(from, to - from);
}

namespace {

// True when no document number of the payload `data[from, to)` is
// kEndOfPostings or more.
bool AllBelowEnd(std::span<const uint8_t> data, size_t from, size_t to) {
  // Four numbers at a time, the last four overlapping those before them
  // when the count is not a multiple of four.
  if (to - from >= 8) {
    for (size_t at = from;; at += 8) {
      if (at + 8 > to) at = to - 8;
      if (MayEndPostings(data.data() + at)) break;
      if (at + 8 == to) return true;
    }
  }
  for (size_t at = from; at < to; at += kPostingSize) {
    if (DecodeBE16(data, at) >= kEndOfPostings) return false;
  }
  return true;
}

}  // namespace

std::span<const uint8_t> OldIndexReader::WholeEntriesBelow(const MergeKey& limit,
                                                           size_t room) const {
  if (ended_ || posting_read_ || !loaded_) return {};
  const size_t start = entry_.offset;
  const size_t used = BlockUsedLength(block_);  // at most 500: the header was checked
  const std::span<const uint8_t> data = BlockData(block_);
  const size_t end = start + std::min(room, used - std::min(used, start));
  size_t at = start;
  // Each entry is taken only when it is a document entry of one portion
  // (LINK 0) whose COUNT is its number of documents, at least one: any other
  // goes the way of single entries.
  LeafEntry e;
  while (at < end && DecodeLeafEntryAt(block_, at, end, e)) {
    const size_t documents = e.payload.size() / kPostingSize;
    if (e.type != kEntryDocuments || e.link != kLinkLast || documents == 0 ||
        e.count != documents) {
      break;
    }
    // The key is followed by at least the 7 bytes of the entry's fixed
    // fields: its first 8 characters are read in one step.
    if (CompareWord(data.subspan(at + 1), e.key.size(), limit) >= 0) break;
    const size_t payload_at = at + e.size - e.payload.size();
    if (!AllBelowEnd(data, payload_at, at + e.size)) break;
    at += e.size;
  }
  return data.subspan(start, at - start);
}

void OldIndexReader::SkipEntries(size_t bytes) {
  if (bytes == 0) return;
  position_ = std::min(entry_.offset + bytes, static_cast<size_t>(BlockUsedLength(block_)));
  posting_ = kEndOfPostings;
  NextEntry();
}

void OldIndexReader::SkipRun(size_t n) {
  if (n == 0 || !posting_read_) return;
  position_ = std::min(position_ + (n - 1) * kPostingSize, payload_end_);
  NextPosting();
}

// ---- Word file ----

WordFileReader::WordFileReader(RecordFile* file, bool synonyms) : file_(file), synonyms_(synonyms) {
  record_ = WordRecord::End();
  SetEndKey(key_);
  if (file_ == nullptr) ended_ = true;
}

void WordFileReader::End() {
  ended_ = true;
  record_ = WordRecord::End();
  SetEndKey(key_);
  number_ = 0;
}

void WordFileReader::Next() {
  do {
    if (!ended_) {
      if (ErrorFlag()) {
        End();
        return;
      }
      const Result r = file_->Read(next_record_++, record_.bytes);
      if (++read_ % 20 == 0) Write("-");
      if (!CheckReadWrite(*file_, r)) {
        End();
        return;
      }
      if (record_.IsEnd() || record_.bytes[0] == 0x1A) End();
    }
    if (!ended_) {
      const int document = std::abs(static_cast<int>(record_.document()));
      const bool posting_kind = record_.kind() == kKindAdded || record_.kind() == kKindRemoved;
      // A word must make a key of 2..20 characters, and a document record a
      // posting of 1..32766: anything else means a damaged word file.
      if (record_.length() > kMaxWordChars || record_.length() < kMinKeyLength ||
          (posting_kind && (document < 1 || document > kMaxPostedDocument))) {
        WriteLine();
        WriteLine("Fehler in der Sortierdatei");
        ErrorPause();
        End();
        return;
      }
      number_ = static_cast<uint16_t>(document);
      SetKey(key_, std::span<const uint8_t>(record_.bytes).subspan(kWordCharsAt, record_.length()));
    }
  } while (!ended_ && IsSynonymKind(record_.kind()) && !synonyms_);
}

// ---- Merge ----

namespace {

class Merge {
 public:
  Merge(OldIndexReader& old_index, WordFileReader& words, RecordFile* syntab, BlockWriter& writer)
      : old_(old_index), words_(words), syntab_(syntab), writer_(writer) {}

  void Run() {
    while (!ErrorFlag() && !(old_.ended() && words_.ended())) {
      while (!ErrorFlag() && Compare(old_.key(), words_.key()) < 0) CopyOldEntry();
      if (ErrorFlag()) break;
      const int c = Compare(words_.key(), old_.key());
      if (c < 0 || (c == 0 && old_.ended() && !words_.ended())) {
        // (A word that compares equal to the end of the old index is new.)
        NewWord();
      } else if (!words_.ended()) {
        if (IsSynonymKind(words_.kind())) {
          CopyOldEntry();
        } else {
          MergeWord();
        }
      }
    }
    if (!ErrorFlag()) writer_.Finish();
  }

 private:
  // Carries the old entry's documents below `limit` over, a run of the
  // block's bytes at a time. Like the reader, it goes on after an error (the
  // writer then takes nothing more), so that the entry is read to its end.
  void AddOldBelow(uint16_t limit) {
    for (;;) {
      const std::span<const uint8_t> run = old_.RunBelow(limit);
      if (run.empty()) return;
      writer_.AddDocuments(run);
      old_.SkipRun(run.size() / kPostingSize);
    }
  }

  void AddRemainingOld() { AddOldBelow(kEndOfPostings); }

  void CopyOldEntry() {
    // Most entries go over as they are: as many at a time as lie together
    // in the block below the next word and fit into the new leaf.
    const std::span<const uint8_t> whole =
        old_.WholeEntriesBelow(words_.key(), writer_.CarryRoom());
    if (!whole.empty()) {
      writer_.CarryEntries(whole);
      old_.SkipEntries(whole.size());
      return;
    }
    writer_.StartEntry(kEntryDocuments, old_.key().word());
    old_.NextPosting();
    AddRemainingOld();
    writer_.FinishDocuments();
    old_.NextEntry();
  }

  void MergeWord() {
    writer_.StartEntry(kEntryDocuments, words_.key().word());
    old_.NextPosting();
    while (!ErrorFlag() && Compare(words_.key(), old_.key()) == 0 &&
           (words_.kind() == kKindAdded || words_.kind() == kKindRemoved) &&
           !(old_.ended() && words_.ended())) {
      if (!ErrorFlag()) AddOldBelow(words_.number());
      if (ErrorFlag()) break;
      if (old_.posting() == words_.number()) {
        if (words_.kind() == kKindAdded) writer_.AddDocument(old_.posting());
        old_.NextPosting();
        words_.Next();
      } else {
        if (words_.kind() == kKindAdded) writer_.AddDocument(words_.number());
        words_.Next();
      }
    }
    AddRemainingOld();
    writer_.FinishDocuments();
    old_.NextEntry();
  }

  void NewWord() {
    switch (words_.kind()) {
      case kKindAdded: {
        const MergeKey key = words_.key();
        writer_.StartEntry(kEntryDocuments, key.word());
        do {
          if (words_.kind() == kKindAdded) writer_.AddDocument(words_.number());
          words_.Next();
        } while (!ErrorFlag() && !words_.ended() && Compare(words_.key(), key) == 0 &&
                 (words_.kind() == kKindAdded || words_.kind() == kKindRemoved));
        writer_.FinishDocuments();
        break;
      }
      case kKindMainWord:
      case kKindMember:
        SynonymEntry();
        break;
      default:
        words_.Next();
        break;
    }
  }

  bool ReadSynonym(uint32_t record, SyntabRecord& out) {
    return CheckReadWrite(*syntab_, syntab_->Read(record, out.bytes));
  }

  void SynonymEntry() {
    SyntabRecord main;
    if (syntab_ == nullptr || !ReadSynonym(words_.number(), main)) {
      words_.Next();
      return;
    }
    if (words_.kind() == kKindMainWord) {
      uint32_t n = main.count();
      uint32_t record = words_.number() + 1;
      SyntabRecord member;
      if (n > 0 && ReadSynonym(record, member)) {
        writer_.StartEntry(kEntryMainWord, words_.key().word(), member.word().size());
        for (;;) {
          writer_.AppendWord(member.word());
          if (--n == 0 || ErrorFlag()) break;
          if (!ReadSynonym(++record, member)) break;
        }
        writer_.FinishWords();
      }
    } else {
      writer_.StartEntry(kEntryMember, words_.key().word(), main.word().size());
      writer_.AppendWord(main.word());
      writer_.FinishWords();
    }
    words_.Next();
  }

  OldIndexReader& old_;
  WordFileReader& words_;
  RecordFile* syntab_;
  BlockWriter& writer_;
};

}  // namespace

void MergeIndex(OldIndexReader& old_index, WordFileReader& words, RecordFile* syntab,
                BlockWriter& writer) {
  Merge(old_index, words, syntab, writer).Run();
}

}  // namespace kv
