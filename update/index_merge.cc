#include "update/index_merge.h"

#include <algorithm>
#include <cstdlib>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "common/screen.h"
#include "menu/database.h"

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
  for (size_t i = 0; i < kMaxWordChars; ++i) {
    if (a.chars[i] != b.chars[i]) return a.chars[i] < b.chars[i] ? -1 : 1;
  }
  return 0;
}

bool IsSynonymKind(uint8_t kind) { return kind == kKindMainWord || kind == kKindMember; }

}  // namespace

// ---- Old index ----

OldIndexReader::OldIndexReader(RecordFile* file, std::string name)
    : file_(file), name_(std::move(name)) {
  if (file_ == nullptr) End();
}

void OldIndexReader::End() {
  ended_ = true;
  SetEndKey(key_);
  posting_ = kEndOfPostings;
}

void OldIndexReader::Damaged() {
  ShowFileError(msg::kReadWriteError, name_, db::kDamagedRecord);
  End();
}

// Reads blocks from the next block number on until a leaf (true) or the root
// (false, the input has ended).
bool OldIndexReader::LoadBlock() {
  for (;;) {
    if (ErrorFlag()) {
      End();
      return false;
    }
    const Result r = file_->Read(next_block_, block_);
    ++next_block_;
    if (!CheckReadWrite(name_, r)) {
      End();
      return false;
    }
    if (!BlockHeaderValid(block_)) {
      Damaged();
      return false;
    }
    if (BlockType(block_) == kBlockLeaf) {
      loaded_ = true;
      position_ = 0;
      return true;
    }
    if (BlockType(block_) == kBlockRoot) {
      End();
      return false;
    }
  }
}

void OldIndexReader::NextEntry() {
  if (ended_) return;
  for (;;) {
    while (!loaded_ || position_ >= BlockUsedLength(block_)) {
      if (!LoadBlock()) return;
    }
    const std::optional<LeafEntry> e = DecodeLeafEntry(block_, position_);
    if (!e) {
      Damaged();
      return;
    }
    SetKey(key_, e->key);
    position_ = e->offset + LeafHeaderSize(e->key.size());
    payload_end_ = e->offset + e->size;
    link_ = e->link;
    posting_ = 0;
    if (e->type == kEntryDocuments) return;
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
    // The entry goes on in the continuation block that follows.
    const Result r = file_->Read(next_block_, block_);
    ++next_block_;
    if (!CheckReadWrite(name_, r)) {
      End();
      return;
    }
    const std::optional<LeafEntry> e =
        BlockHeaderValid(block_) && BlockType(block_) == kBlockContinuation
            ? DecodeLeafEntry(block_, 0)
            : std::nullopt;
    if (!e || e->type != kEntryDocuments || e->payload.empty()) {
      Damaged();
      return;
    }
    position_ = LeafHeaderSize(e->key.size());
    payload_end_ = e->size;
    link_ = e->link;
  }
  posting_ = DecodeBE16(BlockData(block_), position_);
  position_ += kPostingSize;
}

// ---- Word file ----

WordFileReader::WordFileReader(RecordFile* file, std::string name, bool synonyms)
    : file_(file), name_(std::move(name)), synonyms_(synonyms) {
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
      if (!CheckReadWrite(name_, r)) {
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
        SetErrorFlag();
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
  Merge(OldIndexReader& old_index, WordFileReader& words, RecordFile* syntab,
        const std::string& syntab_name, BlockWriter& writer)
      : old_(old_index),
        words_(words),
        syntab_(syntab),
        syntab_name_(syntab_name),
        writer_(writer) {}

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
  void AddRemainingOld() {
    while (old_.posting() < kEndOfPostings) {
      writer_.AddDocument(old_.posting());
      old_.NextPosting();
    }
  }

  void CopyOldEntry() {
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
      while (!ErrorFlag() && old_.posting() < words_.number()) {
        writer_.AddDocument(old_.posting());
        old_.NextPosting();
      }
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
    return CheckReadWrite(syntab_name_, syntab_->Read(record, out.bytes));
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
  const std::string& syntab_name_;
  BlockWriter& writer_;
};

}  // namespace

void MergeIndex(OldIndexReader& old_index, WordFileReader& words, RecordFile* syntab,
                const std::string& syntab_name, BlockWriter& writer) {
  Merge(old_index, words, syntab, syntab_name, writer).Run();
}

}  // namespace kv
