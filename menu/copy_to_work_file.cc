/*
 * Copies one stored document into the work file, following its chain of blocks and regrouping the
 * text into fixed-size records. The number is parsed and checked first, so a wrong one is turned
 * down before the work file is created. The copy ends at the first end mark or at the end of the
 * chain, whichever comes first.
 */
#include "menu/copy_to_work_file.h"

#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "db/text_chain.h"

namespace kv::menu {

std::optional<uint16_t> ParseDocumentNumber(std::string_view argument) {
  if (argument.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : argument) {
    // The limit is tested before the digit is added: 3275 still takes a 9 and gives 32759, while
    // 3276 takes no further digit, so 32760 is refused. The result therefore fits in 16 bits.
    if (c < '0' || c > '9' || value >= 3276) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return static_cast<uint16_t>(value);
}

Copied CopyDocumentToWorkFile(EntryFiles& files, uint16_t n, uint64_t& text_bytes) {
  text_bytes = 0;
  if (n < db::kFirstDocumentNumber || n > db::IndexedMax(files.disk.doc_header())) {
    return Copied::kNotFound;
  }
  db::Block block{};
  if (!CheckReadWrite(files.disk.doc(), files.disk.doc().Read(n, block))) return Copied::kError;
  // A number inside the indexed range may still name a later block of another text, which is no
  // document of its own.
  if (db::DecodeBlockHeader(block).sequence != 1) return Copied::kNotFound;

  RecordFile& work = files.source;
  if (!CheckOpen(work, work.Create(WorkFileName(), db::kWorkRecordSize))) {
    return Copied::kError;
  }

  db::WorkRecord out{};
  // Filling with the end mark pads the last record, whatever length the text has.
  out.fill(db::kTextEnd);
  size_t pos = 0;
  uint32_t out_record = 0;
  auto flush = [&]() {
    const bool ok = CheckReadWrite(work, work.Write(out_record++, out));
    out.fill(db::kTextEnd);
    pos = 0;
    return ok;
  };

  db::ChainReader chain(files.disk.doc());
  chain.StartAt(n, block);
  bool ended = false;
  while (!ended && !chain.failed()) {
    for (uint8_t c : chain.text()) {
      out[pos++] = c;
      // The end mark is stored but not counted. When it takes the last place of a record, the
      // flush after the loop writes that record: 127 bytes of text need one record, 128 need two.
      if (c == db::kTextEnd) {
        ended = true;
        break;
      }
      ++text_bytes;
      if (pos == out.size() && !flush()) return Copied::kError;
    }
    if (ended || !chain.Next()) break;
  }
  // Next() also returns false at a regular end of the chain, so damage has to be told apart here.
  if (chain.failed()) return Copied::kError;
  // The record that holds the end, or one of 0x1A alone when the text ended
  // with its chain on a record boundary.
  if (!flush()) return Copied::kError;
  CloseChecked(work);
  return ErrorFlag() ? Copied::kError : Copied::kDone;
}

}  // namespace kv::menu
