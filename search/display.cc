#include "search/display.h"

#include <string>

#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/damage.h"
#include "db/pending_list.h"
#include "search/result_list.h"
#include "search/session.h"

namespace kv {
namespace {

constexpr std::string_view kNotFound = "Dokument nicht gefunden";
constexpr std::string_view kNoMoreDocuments = "Keine Dokumente mehr. Das letzte wurde angezeigt";
constexpr std::string_view kEnoughSeen = "Genug gesehen? ";

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kCr = 0x0D;
constexpr int kScreenColumns = 80;
constexpr int kLinesPerPage = 22;
constexpr size_t kRuleLength = 75;
constexpr uint16_t kWholeText = 32000;  // ZEIGEN: lines after the title

// Reads record `number` of a text file into `block`, checked.
bool ReadBlock(RecordFile& file, uint32_t number, db::Block& block) {
  return CheckReadWrite(file, file.Read(number, block));
}

// Paged output of the display: counts screen lines and asks "Genug gesehen? "
// before the 23rd line of a command, then before every 24th.
class Pager {
 public:
  // Writes one character. False when the user has ended the display.
  bool Put(uint8_t c) {
    if (previous_ == kTab) column_ = ((column_ + 7) / 8) * 8;
    if (column_ >= kScreenColumns) column_ = 0;  // the terminal has wrapped
    if (column_ == 0) {
      if (Cancelled()) {  // Ctrl-C: the listing ends here
        go_on_ = false;
        return false;
      }
      if (lines_ == kLinesPerPage) {
        lines_ = 0;
        Write(kEnoughSeen);
        if (AskYesNo() || Cancelled()) {
          go_on_ = false;
          return false;
        }
        WriteLine();
      } else {
        ++lines_;
      }
    }
    previous_ = c;
    ++column_;
    if (c == kCr) {
      WriteLine();
      column_ = 0;
    } else {
      WriteChar(c);
    }
    return true;
  }
  bool PutRule(uint8_t c) {
    for (size_t i = 0; i < kRuleLength; ++i) {
      if (!Put(c)) return false;
    }
    return Put(kCr);
  }

  bool go_on() const { return go_on_; }
  int lines() const { return lines_; }
  uint8_t previous() const { return previous_; }
  void set_column(int column) { column_ = column; }

 private:
  bool go_on_ = true;
  int lines_ = 0;
  int column_ = 0;
  uint8_t previous_ = 0;
};

// The characters of one text as the display takes them: position 1..247 in
// the current block, the next block read when one is used up.
class TextCursor {
 public:
  TextCursor(SearchSession& session, const FetchedDocument& document)
      : chain_(session, document), block_(chain_.block()) {}

  // Skips `count` raw characters (no translation, no filtering); stops at the
  // end of the text. False after an error.
  bool SkipRaw(uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
      if (!Refill()) return false;
      if (ended_ || db::BlockText(block_)[position_] == db::kTextEnd) return true;
      ++position_;
    }
    return true;
  }

  // The next shown character: translated through the display table, class 4
  // and control characters other than TAB, CR and 0x1A left out. 0x1A at the
  // end of the text. -1 after an error.
  int NextShown() {
    const Configuration& config = Config();
    for (;;) {
      if (!Refill()) return -1;
      if (ended_) return db::kTextEnd;
      const uint8_t c = config.DisplayChar(db::BlockText(block_)[position_++]);
      if (config.CharClass(c) == kClassSkipped) continue;
      if (c < 0x20 && c != kTab && c != kCr && c != db::kTextEnd) continue;
      return c;
    }
  }

 private:
  // Moves to the next block when the current one is used up.
  bool Refill() {
    if (ended_ || position_ < db::kTextCapacity) return true;
    position_ = 0;
    if (!chain_.HasNext()) {
      ended_ = true;
      return true;
    }
    if (!chain_.Next()) return false;
    block_ = chain_.block();
    return true;
  }

  TextChain chain_;
  db::Block block_;
  size_t position_ = 0;  // 0-based index of the next text byte
  bool ended_ = false;   // the chain ended with its last block used up
};

// Shows one document (ZEIGEN, TITEL). False when it was not found or after an
// error; the pager tells whether the user ended the display.
bool ShowOneDocument(SearchSession& session, Pager& pager, uint16_t line_count) {
  FetchedDocument document;
  if (line_count == 0) {
    // Titles only: the indexed text's first block, taken as it is.
    document.number = session.cursor.document;
    document.record = document.number;
    if (!ReadBlock(session.doc, document.record, document.first_block)) {
      return false;
    }
    document.found = true;
  } else {
    document = FetchDocument(session);
    if (!document.found) return false;
  }

  TextCursor text(session, document);
  bool title_pending = line_count != 0;
  uint32_t lines_left = uint32_t{line_count} + 1;

  pager.set_column(0);
  if (pager.lines() != 0 && line_count != 0 && !pager.PutRule('=')) return true;
  if (!pager.Put(' ')) return true;
  WriteNumber(document.number, 5);
  Write("  ");
  pager.set_column(8);

  if (!text.SkipRaw(Config().HeaderSkip())) return false;
  while (lines_left > 0) {
    const int c = text.NextShown();
    if (c < 0) return false;
    if (c == db::kTextEnd) {
      if (pager.previous() != kCr) pager.Put(kCr);
      return true;
    }
    if (!pager.Put(static_cast<uint8_t>(c))) return true;
    if (c == kCr) {
      if (title_pending) {
        if (!pager.PutRule('-')) return true;
        title_pending = false;
      }
      --lines_left;
    }
  }
  return true;
}

void ShowDocuments(SearchSession& session, uint16_t line_count) {
  Pager pager;
  WriteLine();
  const bool by_number = session.command.code == kCodeShowNumber;
  if (!by_number && !CursorRewind(session)) return;
  for (;;) {
    if (!ShowOneDocument(session, pager, line_count)) return;
    if (ErrorFlag() || !pager.go_on() || by_number) return;
    // Further documents come from the cursor, not from the resume position.
    if (session.command.code == kCodeShow) session.command.code = kCodeTitles;
    if (!CursorNext(session)) return;
  }
}

}  // namespace

bool LookUpPending(SearchSession& session, uint16_t document, PendingSlot& slot) {
  const uint16_t count = db::PendingCount(session.access_header);
  slot = PendingSlot{};
  slot.document = document;
  db::PendingWalk walk(session.access, count, db::PendingWalk::Order::kOldestFirst);
  db::PendingEntry entry;
  while (walk.Next(entry)) {
    if (entry.document != document) continue;
    const db::PendingLocation at = walk.location();
    slot.list_record = walk.record();
    slot.record = at.record;
    slot.offset = at.offset;
    slot.term_record = entry.term_record;
    slot.serial = entry.serial;
    slot.status = entry.status;
    return true;
  }
  if (!CheckReadWrite(session.access, walk.failure())) return false;
  const uint32_t loaded = walk.loaded();  // ACCESS.KV0 record in list_record (0 = none)
  slot.list_record = walk.record();
  if (count == UINT16_MAX) {  // no room for another serial
    db::ReportDamagedFile(session.access);
    return false;
  }
  const uint16_t k = static_cast<uint16_t>(count + 1);
  const db::PendingLocation at = db::LocatePending(k);
  if (!db::LoadAppendRecord(session.access, k, slot.list_record, loaded)) {
    return false;
  }
  slot.is_new = true;
  slot.record = at.record;
  slot.offset = at.offset;
  slot.serial = k;
  return true;
}

FetchedDocument FetchDocument(SearchSession& session) {
  FetchedDocument document;
  bool have_number = false;
  switch (session.command.code) {
    case kCodeChange:
    case kCodeShow:
      if (CursorResume(session)) {
        document.number = session.cursor.document;
        have_number = true;
      } else if (!ErrorFlag() && session.command.code == kCodeChange) {
        WriteLine(kNoMoreDocuments);
      }
      break;
    case kCodeChangeNumber:
    case kCodeShowNumber:
    case kCodeDeleteNumber:
    case kCodeSaveNumber: {
      uint16_t n = 0;
      if (NumberArgument(session, n) && n >= db::kFirstDocumentNumber &&
          n <= db::DocLast(session.access_header)) {
        document.number = n;
        have_number = true;
      }
      break;
    }
    default:
      document.number = session.cursor.document;
      have_number = true;
      break;
  }

  PendingSlot slot;
  if (have_number && LookUpPending(session, document.number, slot)) {
    document.in_term = slot.term_record != 0;
    document.record = document.in_term ? slot.term_record : document.number;
    RecordFile& file = document.in_term ? session.term : session.doc;
    if (ReadBlock(file, document.record, document.first_block) &&
        db::DecodeBlockHeader(document.first_block).sequence == 1) {
      document.found = true;
    }
  }
  if (!document.found) WriteLine(kNotFound);
  return document;
}

TextChain::TextChain(SearchSession& session, const FetchedDocument& document)
    : db::ChainReader(document.in_term ? session.term : session.doc) {
  StartAt(document.record, document.first_block);
}

void CommandShow(SearchSession& session) { ShowDocuments(session, kWholeText); }

void CommandTitles(SearchSession& session) {
  uint16_t line_count = 0;
  if (!NumberArgument(session, line_count)) return;
  ShowDocuments(session, line_count);
}

}  // namespace kv
