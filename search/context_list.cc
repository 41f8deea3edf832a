#include "search/context_list.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "common/config.h"
#include "common/error_flag.h"
#include "common/screen.h"
#include "search/display.h"
#include "search/hit_marks.h"
#include "search/pager.h"
#include "search/result_list.h"
#include "search/text_cursor.h"

namespace kv {

namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kBlank = ' ';
constexpr size_t kIndent = 8;  // under the title, after the number
constexpr size_t kWidth = 71;  // so that the line ends before column 80
constexpr size_t kBefore = kWidth / 3;

struct Shown {
  uint8_t c = 0;
  uint32_t offset = 0;
};

// The offset just past the title line of a text (its first CR after the
// header), or 0 for a text of one line. False after an error.
bool TitleEnd(TextCursor& text, uint32_t& end) {
  end = 0;
  for (;;) {
    const int c = text.NextShown();
    if (c < 0) return false;
    if (c == db::kTextEnd) return true;
    if (c == kCr) {
      end = text.offset() + 1;
      return true;
    }
  }
}

// The shown characters of the excerpt: at most kBefore before `from` (from
// a word's start on, none before `before_from`) and the rest of kWidth from
// it on (up to a word's end, not inside the hit that ends at `keep_to`);
// blanks, tabs and line ends each run one blank.
bool Excerpt(TextCursor& text, uint32_t before_from, uint32_t from, uint32_t keep_to,
             std::vector<Shown>& out) {
  std::deque<Shown> before;
  std::vector<Shown> after;
  uint8_t last = kBlank;
  bool more = false;  // the text goes on after the excerpt
  for (;;) {
    const int c = text.NextShown();
    if (c < 0) return false;
    if (c == db::kTextEnd) break;
    const uint8_t ch = (c == kCr || c == kTab) ? kBlank : static_cast<uint8_t>(c);
    if (ch == kBlank && last == kBlank) continue;
    last = ch;
    const Shown shown{ch, text.offset()};
    if (shown.offset < from) {
      if (shown.offset < before_from) continue;
      before.push_back(shown);
      if (before.size() > kBefore + 1) before.pop_front();
      continue;
    }
    if (after.empty() && ch == kBlank) continue;
    if (after.size() == kWidth) {
      more = ch != kBlank;
      break;
    }
    after.push_back(shown);
  }
  // Before: from the start of a whole word, so many that the hit fits.
  const size_t hit_length = static_cast<size_t>(std::count_if(
      after.begin(), after.end(), [&](const Shown& s) { return s.offset < keep_to; }));
  const size_t take = std::min({before.size(), kBefore, kWidth - std::min(hit_length, kWidth)});
  if (take < before.size()) {
    auto first = before.end() - static_cast<std::ptrdiff_t>(take);
    if ((first - 1)->c != kBlank) {
      first = std::find_if(first, before.end(), [](const Shown& s) { return s.c == kBlank; });
    }
    before.erase(before.begin(), first);
  }
  while (!before.empty() && before.front().c == kBlank) before.pop_front();
  // After: what is left of the width, cut behind a whole word.
  const size_t width = kWidth - before.size();
  if (after.size() > width) {
    more = after[width].c != kBlank;
    after.resize(width);
  }
  if (more) {
    size_t cut = after.size();
    while (cut > 0 && after[cut - 1].c != kBlank && after[cut - 1].offset >= keep_to) --cut;
    if (cut > 0 && cut < after.size()) after.resize(cut);
  }
  while (!after.empty() && after.back().c == kBlank) after.pop_back();
  out.assign(before.begin(), before.end());
  out.insert(out.end(), after.begin(), after.end());
  return true;
}

// The context line of the cursor's current document. False after an error.
bool ShowContextLine(SearchSession& session, Pager& pager, SelectionMarks& marks) {
  FetchedDocument document;
  document.number = session.cursor.document;
  DocumentTexts& texts = marks.texts();
  if (!texts.Locate(document.number, document.in_term, document.record, document.first_block)) {
    return !ErrorFlag();
  }
  document.found = true;

  uint32_t title_end = 0;
  {
    TextCursor title(session, document);
    if (!title.SkipRaw(Config().HeaderSkip()) || !TitleEnd(title, title_end)) return false;
  }
  HitMarks hits(marks.query(), texts);
  hits.StartAt(document.in_term, document.record, document.first_block);
  HitRange hit;
  const bool have_hit =
      !marks.query().empty() && (hits.FirstFrom(title_end, hit) || hits.FirstFrom(0, hit));
  if (ErrorFlag()) return false;

  std::vector<Shown> line;
  TextCursor text(session, document);
  if (!text.SkipRaw(Config().HeaderSkip()) ||
      !Excerpt(text, have_hit && hit.start < title_end ? 0 : title_end,
               have_hit ? hit.start : title_end, have_hit ? hit.end : 0, line)) {
    return false;
  }
  if (line.empty()) return true;
  if (have_hit) hits.SettleTo(line.back().offset);
  if (ErrorFlag()) return false;

  pager.set_column(0);
  for (size_t i = 0; i < kIndent; ++i) {
    if (!pager.Put(kBlank)) return true;
  }
  for (const Shown& s : line) {
    const bool marked = pager.wants_marks() &&
                        std::any_of(hits.hits().begin(), hits.hits().end(), [&](const HitRange& h) {
                          return h.start <= s.offset && s.offset < h.end;
                        });
    if (!pager.Put(s.c, marked)) return true;
  }
  pager.Put(kCr);
  return true;
}

}  // namespace

void CommandContext(SearchSession& session) {
  Pager pager;
  SelectionMarks marks(session);
  WriteLine();
  if (!CursorRewind(session)) return;
  for (;;) {
    if (!ShowOneDocument(session, pager, 0, marks)) break;
    if (ErrorFlag() || !pager.go_on()) break;
    if (!ShowContextLine(session, pager, marks)) break;
    if (ErrorFlag() || !pager.go_on()) break;
    if (!CursorNext(session)) break;
  }
  if (!ErrorFlag()) pager.EndSeeking();
}

}  // namespace kv
