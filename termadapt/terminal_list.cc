/*
 * Loads the predefined terminals into memory, record by record, and reports a failing file step on
 * the console. A file whose first record is the end mark gives an empty list, which is not an
 * error.
 */
#include "termadapt/terminal_list.h"

#include <string>
#include <string_view>

#include "platform/record_file.h"
#include "platform/result.h"
#include "termadapt/adapt_console.h"

namespace kv::adapt {
namespace {

bool Failed(std::string_view step, Result code) {
  if (code == kOk) return false;
  Line("Error when " + std::string(step) + " file " + term::kTerminalFileName +
       ". IORESULT = " + std::to_string(code));
  return true;
}

}  // namespace

std::optional<std::vector<term::Record>> ReadTerminalList() {
  RecordFile file;
  if (Failed("opening", file.Open(term::kTerminalFileName, term::kRecordSize))) {
    return std::nullopt;
  }
  std::vector<term::Record> list;
  bool ok = true;
  uint32_t records = file.SizeInRecords().value_or(0);
  for (uint32_t n = 0; n < records && list.size() < term::kMaxTerminals; ++n) {
    term::Record r{};
    if (Failed("reading", file.Read(n, r))) {
      ok = false;
      break;
    }
    if (term::IsEndMark(r)) break;
    list.push_back(r);
  }
  // Failed comes first, so that the file is closed, and a close error reported, even after a
  // failed read.
  ok = !Failed("closing", file.Close()) && ok;
  if (!ok) return std::nullopt;
  return list;
}

}  // namespace kv::adapt
