/*
 * Converts the session record to and from its 512-byte form and reads two kinds of user input, a
 * number and a yes or no. Decode and Encode share one set of offsets, so a field added to one must
 * be added to the other.
 */
#include "search/session.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/command.h"
#include "common/file_checks.h"
#include "common/messages.h"
#include "common/screen.h"
#include "db/database.h"
#include "platform/result.h"

namespace kv {

bool SessionRecord::Decode(std::span<const uint8_t, kBoolRecordSize> r) {
  // Tested before the first assignment, so a refused record leaves the fields as they were.
  if (r[kHistoryCountAt] > kHistorySlots) return false;
  last_code = r[kLastCodeAt];
  synonyms = r[kSynonymsAt];
  current.first = DecodeLE16(r, kListFirstAt);
  current.records = DecodeLE16(r, kListRecordsAt);
  saved_document = DecodeLE16(r, kSavedDocumentAt);
  resume_record = DecodeLE16(r, kResumeRecordAt);
  resume_offset = DecodeLE16(r, kResumeOffsetAt);
  history_count = r[kHistoryCountAt];
  for (size_t k = 0; k < kHistorySlots; ++k) {
    const size_t at = kHistoryAt + k * kHistorySlotSize;
    history[k].first = DecodeLE16(r, at);
    history[k].records = DecodeLE16(r, at + 2);
  }
  return true;
}

void SessionRecord::Encode(std::span<uint8_t, kBoolRecordSize> r) const {
  // Clears the bytes that no field below covers: 0, 1 and 511.
  std::fill(r.begin(), r.end(), uint8_t{0});
  r[kLastCodeAt] = last_code;
  r[kSynonymsAt] = synonyms;
  EncodeLE16(r, kListFirstAt, current.first);
  EncodeLE16(r, kListRecordsAt, current.records);
  EncodeLE16(r, kSavedDocumentAt, saved_document);
  EncodeLE16(r, kResumeRecordAt, resume_record);
  EncodeLE16(r, kResumeOffsetAt, resume_offset);
  r[kHistoryCountAt] = history_count;
  for (size_t k = 0; k < kHistorySlots; ++k) {
    const size_t at = kHistoryAt + k * kHistorySlotSize;
    EncodeLE16(r, at, history[k].first);
    EncodeLE16(r, at + 2, history[k].records);
  }
}

bool NumberArgument(SearchSession& session, uint16_t& value) {
  uint16_t n = 0;
  for (char ch : session.command.argument) {
    // The limit is tested before the digit is added: 32759 passes, while 32760 is refused at its
    // last digit, with n at 3276. On refusal value is left untouched.
    if (ch < '0' || ch > '9' || n >= 3276) {
      WriteLine(msg::kUnknownValue);
      session.command.code = kCodeIgnored;
      return false;
    }
    n = static_cast<uint16_t>(n * 10 + (ch - '0'));
  }
  value = n;
  return true;
}

bool AskYesNo() {
  Write("Antworten Sie dann mit J ");
  const std::string reply = ReadCommand();
  return !reply.empty() && reply[0] == 'J';
}

}  // namespace kv
