/*
 * Lists the stored search steps and goes back over them. Both commands work on the session record,
 * where history holds the earlier lists, oldest first, and current the newest; a step's command
 * and argument are read back from its list records. Going back makes a stored list current and
 * shortens the history to the steps before it.
 */
#include "search/history.h"

#include <string>
#include <string_view>

#include "common/messages.h"
#include "common/screen.h"
#include "db/damage.h"
#include "search/result_list.h"

namespace kv {

namespace {

constexpr size_t kArgumentColumns = 21;
constexpr unsigned kUnknownSteps = 255;
constexpr unsigned kAccumulateBelow = 24;

std::string_view CommandName(uint8_t code) {
  switch (code) {
    case kCodeFind:
      return "Finde ";
    case kCodeAnd:
      return "Und   ";
    case kCodeNot:
      return "Nicht ";
    default:
      return "Oder  ";
  }
}

// One GESCHichte line from the last record of `list`. False after an error.
bool WriteStepLine(SearchSession& s, unsigned number, ListRef list) {
  std::array<uint8_t, kBoolRecordSize> record{};
  ListRecordView view;
  if (list.records == 0) {
    db::ReportDamagedFile(s.bool_file);
    return false;
  }
  // A list from record 10 with 3 records ends at 12. The sum is taken in 32 bits so that an end
  // beyond 0xFFFF is seen instead of wrapping.
  const uint32_t last = static_cast<uint32_t>(list.first) + list.records - 1;
  if (last > 0xFFFF) {
    db::ReportDamagedFile(s.bool_file);
    return false;
  }
  if (!ReadListRecord(s, static_cast<uint16_t>(last), record, view)) return false;
  Write("   ");
  WriteNumber(number, 3);
  Write("  ");
  Write(CommandName(view.command));
  Write("    ");
  std::string argument(view.argument.begin(), view.argument.end());
  argument.resize(kArgumentColumns, ' ');
  Write(argument);
  WriteNumber(view.running_count, 4);
  WriteLine();
  return true;
}

}  // namespace

void CommandHistory(SearchSession& s) {
  ClearScreen();
  WriteLine("   Nr   Kommando  Suchkriterium       Anzahl der Dokumente");
  WriteLine();
  const SessionRecord& r = s.record;
  for (unsigned k = 1; k <= r.history_count; ++k) {
    // With 3 stored steps, history[0] gets number 3 and history[2] number 1, the numbers that
    // ENTfernen takes.
    if (!WriteStepLine(s, r.history_count - k + 1, r.history[k - 1])) return;
  }
  WriteStepLine(s, 0, r.current);
}

void CommandRemove(SearchSession& s) {
  SessionRecord& r = s.record;
  unsigned n = 1;
  if (!s.command.argument.empty()) {
    n = 0;
    for (char ch : s.command.argument) {
      if (ch < '0' || ch > '9') {
        WriteLine(msg::kUnknownValue);
        return;
      }
      // Below 24 another digit gives at most 239; from 24 on it gives 255, which then stays, so
      // long input cannot overflow.
      n = n < kAccumulateBelow ? n * 10 + static_cast<unsigned>(ch - '0') : kUnknownSteps;
    }
  }
  if (n > r.history_count) {
    Write("Maximalzahl der Schritte ist ");
    WriteNumber(r.history_count);
    WriteLine();
  } else if (n >= 1) {
    // With 3 stored steps, going back 1 takes history[2] and leaves 2; going back 3 takes
    // history[0] and leaves none.
    const unsigned k = r.history_count - n + 1;
    r.current = r.history[k - 1];
    r.history_count = static_cast<uint8_t>(k - 1);
  }
  // CurrentHitQuery checks the step words against history_count, so both are shortened together.
  s.steps.BackTo(r.history_count);
  // The restored list's step becomes the current step again, so the next
  // walk of the selection starts at its first document.
  std::array<uint8_t, kBoolRecordSize> record{};
  ListRecordView view;
  if (!ReadListRecord(s, r.current.first, record, view)) return;
  r.last_code = view.command;
}

}  // namespace kv
