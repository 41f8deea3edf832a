/*
 * Shows documents through a pager, either one picked by number or the selection in cursor order,
 * and finds the text that currently stands for a document. FetchDocument settles the number from
 * the command code, and LookUpPending tells whether a waiting change has moved the text from the
 * document file to the term file. ShowOneDocument then prints the characters with their hit marks.
 * The command code steers the fetch, so the display loop changes it after the first document.
 */
#include "search/display.h"

#include <string>

#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/damage.h"
#include "db/pending_list.h"
#include "search/hit_marks.h"
#include "search/pager.h"
#include "search/result_list.h"
#include "search/session.h"
#include "search/text_cursor.h"

namespace kv {
namespace {

constexpr std::string_view kNotFound = "Dokument nicht gefunden";
constexpr std::string_view kNoMoreDocuments = "Keine Dokumente mehr. Das letzte wurde angezeigt";

constexpr uint8_t kCr = 0x0D;
constexpr uint16_t kWholeText = 32000;  // ZEIGEN: lines after the title

// Reads record `number` of a text file into `block`, checked.
bool ReadBlock(RecordFile& file, uint32_t number, db::Block& block) {
  return CheckReadWrite(file, file.Read(number, block));
}

}  // namespace

// False means an error or a document that was not found and ends the listing. True also covers a
// pager that refused more output, so the caller has to ask go_on() before it continues.
bool ShowOneDocument(SearchSession& session, Pager& pager, uint16_t line_count,
                     SelectionMarks& marks) {
  FetchedDocument document;
  if (line_count == 0) {
    // Titles only: the indexed text's first block, taken as it is.
    document.number = session.cursor.document;
    // A document's indexed text starts at the record with the document's own number; the pending
    // list is not consulted here.
    document.record = document.number;
    if (!ReadBlock(session.disk.doc(), document.record, document.first_block)) {
      return false;
    }
    document.found = true;
  } else {
    document = FetchDocument(session);
    if (!document.found) return false;
  }

  TextCursor text(session, document);
  marks.StartDocument(document.in_term, document.record, document.first_block);
  bool title_pending = line_count != 0;
  // One more than asked for, to cover the title line: a count of 3 gives the title and three
  // lines, 0 the title alone. The sum is 32 bits wide, so 65535 does not wrap to 0.
  uint32_t lines_left = uint32_t{line_count} + 1;

  pager.set_column(0);
  // The rule separates documents, so it is left out while the pager has no lines yet and in plain
  // title lists.
  if (pager.lines() != 0 && line_count != 0 && !pager.PutRule('=')) return true;
  if (!pager.Put(' ')) return true;
  pager.PutNumber(document.number, 5);
  pager.PutDirect("  ");
  // One blank, five places for the number and two blanks make 8 columns.
  pager.set_column(8);

  if (!text.SkipRaw(Config().HeaderSkip())) return false;
  while (lines_left > 0) {
    const int c = text.NextShown();
    if (c < 0) return false;
    if (c == db::kTextEnd) {
      // A text that ends without a line end gets one, so that the next output starts on a fresh
      // line.
      if (pager.previous() != kCr) pager.Put(kCr);
      return true;
    }
    if (!pager.Put(static_cast<uint8_t>(c), marks.Marked(pager.wants_marks(), text.offset()))) {
      return true;
    }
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

namespace {

void ShowDocuments(SearchSession& session, uint16_t line_count) {
  Pager pager;
  SelectionMarks marks(session);
  WriteLine();
  const bool by_number = session.command.code == kCodeShowNumber;
  if (!by_number && !CursorRewind(session)) return;
  for (;;) {
    if (!ShowOneDocument(session, pager, line_count, marks)) break;
    if (ErrorFlag() || !pager.go_on() || by_number) break;
    // Further documents come from the cursor, not from the resume position.
    if (session.command.code == kCodeShow) session.command.code = kCodeTitles;
    if (!CursorNext(session)) break;
  }
  if (!ErrorFlag()) pager.EndSeeking();
}

}  // namespace

// Finds the document's pending entry or prepares a slot for a new one; true covers both, and
// is_new tells them apart. Nothing is written here: the entry and the raised count reach the file
// through UpdatePendingEntry. The walk starts with the oldest entry and the first match is taken.
bool LookUpPending(SearchSession& session, uint16_t document, PendingSlot& slot) {
  const uint16_t count = db::PendingCount(session.disk.access_header());
  slot = PendingSlot{};
  slot.document = document;
  db::PendingWalk walk = session.disk.Pending(db::PendingWalk::Order::kOldestFirst);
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
  // The walk ends the same way after the last entry and after a read error; only the first may
  // lead to a new slot.
  if (!CheckReadWrite(session.disk.access(), walk.failure())) return false;
  const uint32_t loaded = walk.loaded();  // ACCESS.KV0 record in list_record (0 = none)
  slot.list_record = walk.record();
  if (count == UINT16_MAX) {  // no room for another serial
    db::ReportDamagedFile(session.disk.access());
    return false;
  }
  // Serials count from 1, so with 41 entries the new one gets 42. The header's count stays at 41
  // until the entry is written.
  const uint16_t k = static_cast<uint16_t>(count + 1);
  const db::PendingLocation at = db::LocatePending(k);
  if (!db::LoadAppendRecord(session.disk.access(), k, slot.list_record, loaded)) {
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
      // Without a document to resume at, ZEIGEN gives just the not-found message, while VERaendern
      // first says that there are no more.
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
          n <= db::DocLast(session.disk.access_header())) {
        document.number = n;
        have_number = true;
      }
      break;
    }
    default:
      // Title lists and the later documents of ZEIGEN arrive here and take the cursor's document
      // as it stands.
      document.number = session.cursor.document;
      have_number = true;
      break;
  }

  PendingSlot slot;
  if (have_number && LookUpPending(session, document.number, slot)) {
    document.in_term = slot.term_record != 0;
    // A term record of 0 means that no changed text is waiting, and the document file is read
    // under the document's number.
    document.record = document.in_term ? slot.term_record : document.number;
    RecordFile& file = document.in_term ? session.disk.term() : session.disk.doc();
    if (ReadBlock(file, document.record, document.first_block) &&
        db::DecodeBlockHeader(document.first_block).sequence == 1) {
      document.found = true;
    }
  }
  if (!document.found) WriteLine(kNotFound);
  return document;
}

TextChain::TextChain(SearchSession& session, const FetchedDocument& document)
    : db::ChainReader(document.in_term ? session.disk.term() : session.disk.doc()) {
  // Starts from the block that the fetch has already read, so document has to be a found one.
  StartAt(document.record, document.first_block);
}

void CommandShow(SearchSession& session) { ShowDocuments(session, kWholeText); }

void CommandTitles(SearchSession& session) {
  uint16_t line_count = 0;
  if (!NumberArgument(session, line_count)) return;
  ShowDocuments(session, line_count);
}

}  // namespace kv
