/*
 * Lets the user page through the predefined terminals, pick one by number and confirm it, or go on
 * to the manual definition. RunSelection drives the dialog and touches the image only after a Yes,
 * through TakeTerminal or DefineManually. An answer that settles nothing starts the list again at
 * its first page, and the end of the input at any question gives false.
 */
#include "termadapt/selection_dialog.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "termadapt/adapt_console.h"
#include "termadapt/manual_definition.h"

namespace kv::adapt {
namespace {

constexpr size_t kPageSize = 15;

// The terminal number an answer names, or nullopt when it is not a number
// from 1 to `count`.
std::optional<size_t> ParseChoice(std::string_view answer, size_t count) {
  size_t value = 0;
  for (char c : answer) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<size_t>(c - '0');
    // Tested after each digit, which also keeps a long run of digits from overflowing. With a
    // count of 20, "21" gives 2, then 21, and is refused; "007" gives 7.
    if (value > count) return std::nullopt;
  }
  if (value < 1) return std::nullopt;
  return value;
}

// Pads to three places, enough for the 128 terminals a list can hold, so that the names line up.
std::string Number3(size_t n) {
  std::string s = std::to_string(n);
  if (s.size() < 3) s.insert(0, 3 - s.size(), ' ');
  return s;
}

void ShowPage(const std::vector<term::Record>& list, size_t first, size_t end) {
  for (size_t i = first; i < end; ++i) {
    Line(Number3(i + 1) + "  " + std::string(term::Name(list[i])));
  }
  Line();
  Line("If you have one of the terminals named above, you");
  Line("need only specify its number and press RETURN.");
  Line("Otherwise, just press RETURN.");
  Line();
  Text("Please give your choice: ");
}

}  // namespace

void TakeTerminal(const term::Record& terminal, ConfigImage& image) {
  std::span<uint8_t> img(image);
  for (const term::SlotPlace& p : term::kSlotPlaces) {
    // CopySlot ends the copy in 0xFF even if the record's slot has no end mark.
    term::CopySlot(term::Slot(terminal, p.record_at),
                   img.subspan(term::ConfigSlotAt(p.sequence), kSequenceSlot));
  }
  image[kCursorOffsetAt] = term::CursorOffset(terminal);
}

bool RunSelection(const std::vector<term::Record>& list, ConfigImage& image) {
  if (list.size() == 1) {
    TakeTerminal(list[0], image);
    return true;
  }
  for (;;) {
    ScreenSeparator();
    Line("Adaptation to the proper display terminal");
    Line();
    size_t first = 0;
    // With again false, a continue leaves this loop and the outer one starts over at page one;
    // only a further page sets it to true.
    for (bool again = true; again;) {
      // A list of 32 gives the pages 1 to 15, 16 to 30 and 31 to 32. An empty list gives one empty
      // page, from which RETURN leads to the manual definition.
      size_t end = std::min(first + kPageSize, list.size());
      ShowPage(list, first, end);
      std::optional<std::string> answer = ReadAnswer();
      if (!answer) return false;
      again = false;
      if (answer->empty()) {
        if (end < list.size()) {
          ScreenSeparator();
          first = end;
          again = true;
          continue;
        }
        Line();
        Line("Sorry, these are all the predefined terminals.");
        Text("Do you want to define the codes manually (Y/N) ? ");
        std::optional<bool> manual = ReadYesNo();
        if (!manual) return false;
        if (*manual) return DefineManually(image);
        continue;
      }
      // Checked against the whole list, so a number from another page is accepted too.
      std::optional<size_t> choice = ParseChoice(*answer, list.size());
      if (!choice) {
        ReportBadValue();
        continue;
      }
      const term::Record& chosen = list[*choice - 1];
      ScreenSeparator();
      Line("You selected: " + std::string(term::Name(chosen)));
      Line();
      Text("Is this OK (Y/N) ? ");
      std::optional<bool> ok = ReadYesNo();
      if (!ok) return false;
      if (*ok) {
        TakeTerminal(chosen, image);
        return true;
      }
    }
  }
}

}  // namespace kv::adapt
