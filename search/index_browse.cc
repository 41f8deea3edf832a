#include "search/index_browse.h"

#include <algorithm>
#include <span>

#include "common/command.h"
#include "common/screen.h"
#include "db/index_format.h"
#include "db/index_reader.h"
#include "search/session.h"

namespace kv {
namespace {

constexpr int kWordsPerPage = 23;
constexpr std::string_view kEnoughSeen = "Genug gesehen? ";
constexpr std::string_view kNoMoreWords = "Ende. Keine Worte mehr";

void WriteKey(std::span<const uint8_t> key) {
  Write(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

}  // namespace

void CommandIndex(SearchSession& session) {
  const std::string& argument = session.command.argument;
  const auto prefix =
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(argument.data()),
                               std::min(session.command.prefix_length, argument.size()));
  db::IndexPosition pos;
  if (!db::IndexDescend(Inv(session), prefix, pos)) return;
  for (;;) {
    WriteLine();
    for (int lines = 0; !pos.at_end && lines < kWordsPerPage; ++lines) {
      const LeafEntry entry = pos.Entry();
      WriteKey(entry.key);
      if (entry.type == kEntryMainWord || entry.type == kEntryMember) {
        WriteLine(" (S)");
      } else {
        if (!db::IndexLastPortion(Inv(session), pos)) return;
        Write(" (");
        WriteNumber(pos.Entry().count);
        WriteLine(")");
      }
      if (!db::IndexAdvance(Inv(session), pos)) return;
    }
    if (pos.at_end) {
      WriteLine(kNoMoreWords);
      return;
    }
    Write(kEnoughSeen);
    if (AskYesNo() || Cancelled()) return;
  }
}

}  // namespace kv
