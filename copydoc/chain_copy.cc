#include "copydoc/chain_copy.h"

#include <optional>

#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "copydoc/work_file_reader.h"
#include "db/damage.h"
#include "db/text_chain.h"

namespace kv::copydoc {
void CopyWorkFileToChain(db::DataDisk& disk, db::AccessRecord& header, RecordFile& work,
                         uint16_t first) {
  // The title block lies behind the administration records and within the
  // part of TERM.KV0 in use.
  if (first < db::kFirstDataRecord || first > db::TermLast(header)) {
    db::ReportDamagedFile(disk.access());
    return;
  }
  db::Block title_block{};
  if (!CheckReadWrite(disk.term(), disk.term().Read(first, title_block))) return;

  WorkFileReader reader(work);
  db::TermChainWriter chain(db::TermFiles{disk.term(), disk.dummy1(), header}, first, title_block,
                            db::DummyCopy::kEveryBlock, true);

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
  chain.Finish([&] { return CheckReadWrite(disk.access(), disk.access().Write(0, header)); });
}

}  // namespace kv::copydoc
