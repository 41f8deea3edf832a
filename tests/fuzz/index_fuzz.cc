// INV.KV0, the index: every block through the checked entry cursors of the
// block format, then the search program's descent and forward walk for the
// prefixes of the input's second section (one per line), with every entry
// followed through its continuation portions.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "common/command.h"
#include "db/index_format.h"
#include "db/index_reader.h"
#include "platform/record_file.h"
#include "search/session.h"
#include "tests/fuzz/fuzz_env.h"

namespace {

using namespace kv;

void WalkBlockFormat(const IndexBlock& block) {
  (void)BlockHeaderValid(block);
  IndexEntryCursor index(block);
  while (index.Next()) (void)CompareKeys(index.entry().key, index.entry().key);
  LeafEntryCursor leaf(block);
  while (leaf.Next()) {
    const LeafEntry& e = leaf.entry();
    if (e.type == kEntryDocuments) {
      for (size_t i = 0; i < e.payload.size() / 2; ++i) (void)PostingAt(e.payload, i);
    } else {
      PayloadWordCursor words(e.payload);
      while (words.Next()) (void)words.word();
    }
  }
  for (size_t at = 0; at < kBlockDataSize; at += 7) (void)DecodeLeafEntry(block, at);
}

void Search(SearchSession& s, std::string_view prefix) {
  const std::span<const uint8_t> key(reinterpret_cast<const uint8_t*>(prefix.data()),
                                     prefix.size());
  db::IndexPosition pos;
  if (!db::IndexDescend(Inv(s), key, pos)) return;
  // The walk moves forward through a file of at most 65536 records; the
  // bound only keeps a slow walk short.
  for (int steps = 0; steps < 4096 && !pos.at_end; ++steps) {
    const LeafEntry e = pos.Entry();
    (void)e;
    db::IndexPosition portions = pos;
    if (!db::IndexLastPortion(Inv(s), portions)) return;
    if (!db::IndexAdvance(Inv(s), pos)) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz::SplitSections(data, size, 2);
  if (parts[0].size() > 64 * kIndexBlockSize) return 0;
  fuzz::FreshProgramDir();
  fuzz::UseDefaultConfiguration();
  fuzz::ScopedConsole console("");
  fuzz::WriteHostFile("A/INV.KV0", parts[0]);

  for (size_t at = 0; at < parts[0].size(); at += kIndexBlockSize) {
    IndexBlock block{};
    const std::string_view bytes = parts[0].substr(at, kIndexBlockSize);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    WalkBlockFormat(block);
  }

  SearchSession s;
  s.disk.Select(Disk().drive);
  if (s.disk.index().Open(s.disk.NameOf(db::DiskFile::kIndex), kIndexBlockSize) != kOk) return 0;
  std::string_view prefixes = parts[1];
  Search(s, "");
  for (int n = 0; n < 16 && !prefixes.empty(); ++n) {
    const size_t end = prefixes.find('\n');
    Search(s, prefixes.substr(0, end));
    if (end == std::string_view::npos) break;
    prefixes.remove_prefix(end + 1);
  }
  s.disk.index().Close();
  return 0;
}
