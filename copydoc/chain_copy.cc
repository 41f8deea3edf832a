#include "copydoc/chain_copy.h"

#include <algorithm>
#include <optional>

#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "copydoc/work_file_reader.h"

namespace kv::copydoc {
namespace {

class ChainBuilder {
 public:
  ChainBuilder(CopyFiles& files, const db::Block& title_block, uint16_t first)
      : files_(files), block_(title_block), record_(first) {}

  bool Append(uint8_t c) {
    if (fill_ == db::kTextCapacity) {
      const std::optional<uint16_t> next = db::TakeTermRecord(files_.header);
      if (!next) {
        // TERM.KV0 has no record number left: as a full disk.
        ShowFileError(msg::kReadWriteError, files_.term_name, kWriteFailed);
        return false;
      }
      db::BlockHeader h = db::DecodeBlockHeader(block_);
      h.next = *next;
      db::EncodeBlockHeader(block_, h);
      if (!saved_first_) {
        saved_first_ = block_;
        first_record_ = record_;
      } else if (!WriteBoth(record_, block_)) {
        return false;
      }
      h.sequence = static_cast<uint16_t>(h.sequence + 1);
      db::EncodeBlockHeader(block_, h);
      record_ = *next;
      fill_ = 0;
    }
    if (fill_ == 0) std::ranges::fill(db::BlockText(block_), db::kTextEnd);
    db::BlockText(block_)[fill_++] = c;
    return true;
  }

  bool Finish() {
    db::BlockHeader h = db::DecodeBlockHeader(block_);
    h.next = 0;
    db::EncodeBlockHeader(block_, h);
    if (!WriteBoth(record_, block_)) return false;
    if (saved_first_ && !WriteBoth(first_record_, *saved_first_)) return false;
    return CheckReadWrite(files_.access_name, files_.access.Write(0, files_.header));
  }

 private:
  bool WriteBoth(uint16_t record, const db::Block& block) {
    return CheckReadWrite(files_.term_name, files_.term.Write(record, block)) &&
           CheckReadWrite(files_.dummy_name, files_.dummy.Write(record, block));
  }

  CopyFiles& files_;
  db::Block block_;
  uint16_t record_;
  size_t fill_ = 0;
  std::optional<db::Block> saved_first_;
  uint16_t first_record_ = 0;
};

}  // namespace

void CopyWorkFileToChain(CopyFiles& files, RecordFile& work, const std::string& work_name,
                         uint16_t first) {
  // The title block lies behind the administration records and within the
  // part of TERM.KV0 in use.
  if (first < db::kFirstDataRecord || first > db::TermLast(files.header)) {
    ShowFileError(msg::kReadWriteError, files.access_name, db::kDamagedRecord);
    return;
  }
  db::Block title_block{};
  if (!CheckReadWrite(files.term_name, files.term.Read(first, title_block))) return;

  WorkFileReader reader(work, work_name);
  ChainBuilder chain(files, title_block, first);

  // Header bytes of the word processor's file: none written when the file
  // ends among them.
  std::string header_bytes;
  for (uint16_t k = Config().HeaderSkip(); k > 0; --k) {
    const std::optional<uint8_t> c = reader.Next();
    if (!c || ErrorFlag()) return;
    header_bytes.push_back(static_cast<char>(*c));
  }
  for (char c : header_bytes) {
    if (!chain.Append(static_cast<uint8_t>(c))) return;
  }

  // The title line as the menu stored it, up to its CR; the line end after it
  // as configured now.
  for (uint8_t c : db::BlockText(title_block)) {
    if (c == db::kTextEnd) break;
    if (!chain.Append(c)) return;
    if (c == '\r') break;
  }
  if (!Config().LineEndCrOnly() && !chain.Append('\n')) return;

  for (std::optional<uint8_t> c = reader.Next(); c; c = reader.Next()) {
    if (!chain.Append(*c)) return;
  }
  if (ErrorFlag()) return;
  chain.Finish();
}

}  // namespace kv::copydoc
