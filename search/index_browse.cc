/*
 * Lists the words of the index, 23 to a page. CommandIndex leaves the family forms to IndexFamily
 * and walks the index itself for other arguments; both pass their entries to IndexPager, which
 * counts lines and asks whether to stop.
 */
#include "search/index_browse.h"

#include <algorithm>
#include <optional>
#include <span>

#include "common/command.h"
#include "common/messages.h"
#include "common/screen.h"
#include "db/index_format.h"
#include "search/family_search.h"
#include "search/session.h"
#include "search/word_family.h"

namespace kv {
namespace {

constexpr int kWordsPerPage = 23;
constexpr std::string_view kNoMoreWords = "Ende. Keine Worte mehr";

void WriteKey(std::span<const uint8_t> key) {
  Write(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

}  // namespace

bool IndexPager::Next(SearchSession& session, db::IndexPosition& pos) {
  // The question waits for a 24th word, so a listing of exactly 23 ends without it.
  if (started_ && lines_ == kWordsPerPage) {
    Write(msg::kEnoughSeen);
    if (AskYesNo() || Cancelled()) return false;
    started_ = false;
  }
  if (!started_) {
    WriteLine();
    started_ = true;
    lines_ = 0;
  }
  ++lines_;
  const LeafEntry entry = pos.Entry();
  WriteKey(entry.key);
  if (entry.type == kEntryMainWord || entry.type == kEntryMember) {
    WriteLine(" (S)");
    return true;
  }
  // This moves pos to the word's last portion, whose count is shown, so the entry is fetched
  // again; the caller's advance goes on from there.
  if (!db::IndexLastPortion(Inv(session), pos)) return false;
  Write(" (");
  WriteNumber(pos.Entry().count);
  WriteLine(")");
  return true;
}

void IndexPager::End() {
  if (!started_) WriteLine();
  WriteLine(kNoMoreWords);
}

void CommandIndex(SearchSession& session) {
  const std::string& argument = session.command.argument;
  if (const std::optional<FamilyArgument> family = ParseFamilyArgument(argument)) {
    IndexFamily(session, *family);
    return;
  }
  const auto prefix =
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(argument.data()),
                               std::min(session.command.prefix_length, argument.size()));
  db::IndexPosition pos;
  if (!db::IndexDescend(Inv(session), prefix, pos)) return;
  IndexPager pager;
  // The prefix only sets the starting point: the walk goes on past the words that begin with it,
  // to the end of the index unless stopped.
  while (!pos.at_end) {
    if (!pager.Next(session, pos)) return;
    if (!db::IndexAdvance(Inv(session), pos)) return;
  }
  pager.End();
}

}  // namespace kv
