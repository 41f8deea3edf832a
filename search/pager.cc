/*
 * Counts screen lines and splits the display into pages, and while the next hit is sought holds
 * the page back instead of writing it. Displayed text passes through Out, which picks the screen
 * or page_, and only Put counts columns and lines. Once Put returns false the caller must stop,
 * since Put does not test go_on_ itself.
 */
#include "search/pager.h"

#include <string>

#include "common/command.h"
#include "common/messages.h"
#include "common/screen.h"
#include "platform/console.h"
#include "platform/standout.h"

namespace kv {

namespace {

constexpr std::string_view kAnswerPrompt = "Antworten Sie dann mit J ";
constexpr std::string_view kNoFurtherHit = "Kein weiterer Treffer";
constexpr std::string_view kLineEnd = "\r\n";

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kCr = 0x0D;
constexpr int kScreenColumns = 80;
constexpr int kLinesPerPage = 22;
constexpr size_t kRuleLength = 75;

}  // namespace

Pager::Pager() : marks_shown_(TerminalStandout().usable()) {}

void Pager::Out(std::string_view bytes) {
  if (seeking_) {
    page_.append(bytes);
  } else {
    Write(bytes);
  }
}

void Pager::SetStandout(bool on) {
  if (on == standout_ || !marks_shown_) return;
  standout_ = on;
  const Standout& form = TerminalStandout();
  TheConsole().WriteControl(on ? form.on : form.off);
}

bool Pager::Ask() {
  SetStandout(false);
  Write(msg::kEnoughSeen);
  Write(kAnswerPrompt);
  const std::string reply = ReadCommand();
  if ((!reply.empty() && reply[0] == 'J') || Cancelled()) return false;
  WriteLine();
  if (!reply.empty() && reply[0] == kNextHitAnswer) {
    seeking_ = true;
    page_.clear();
  }
  return true;
}

bool Pager::Put(uint8_t c, bool marked) {
  // A tab was counted as one column, so the character after it rounds up to the tab stop: a tab in
  // column 0 leaves 1, which becomes 8.
  if (previous_ == kTab) column_ = ((column_ + 7) / 8) * 8;
  if (column_ >= kScreenColumns) column_ = 0;  // the terminal has wrapped
  if (column_ == 0) {
    if (Cancelled()) {  // Ctrl-C: the listing ends here
      go_on_ = false;
      return false;
    }
    if (lines_ == kLinesPerPage) {
      // The line after the question is not counted, so the first page has 22 lines and later ones
      // 23.
      lines_ = 0;
      if (seeking_) {
        page_.clear();  // a page without a hit: not shown
      } else if (!Ask()) {
        go_on_ = false;
        return false;
      }
    } else {
      ++lines_;
    }
  }
  // page_ holds only unmarked text, so it can be written without standout; its lines are already
  // in lines_, so the page ends where it would have ended anyway.
  if (seeking_ && marked) {  // the page of the next hit
    seeking_ = false;
    Write(page_);
    page_.clear();
  }
  previous_ = c;
  ++column_;
  if (c == kCr) {
    SetStandout(false);
    Out(kLineEnd);
    column_ = 0;
  } else {
    if (!seeking_) SetStandout(marked);
    const char ch = static_cast<char>(c);
    Out(std::string_view(&ch, 1));
  }
  return true;
}

bool Pager::PutRule(uint8_t c) {
  for (size_t i = 0; i < kRuleLength; ++i) {
    if (!Put(c)) return false;
  }
  return Put(kCr);
}

void Pager::PutDirect(std::string_view bytes) { Out(bytes); }

void Pager::PutNumber(long n, int width) {
  std::string digits = std::to_string(n);
  if (digits.size() < static_cast<size_t>(width)) digits.insert(0, width - digits.size(), ' ');
  Out(digits);
}

void Pager::EndSeeking() {
  if (!seeking_) return;
  seeking_ = false;
  page_.clear();
  WriteLine(kNoFurtherHit);
}

}  // namespace kv
