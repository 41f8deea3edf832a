/*
 * Collects text bytes in one block buffer and writes it out as a linked chain of TERM records.
 * Append writes a full block when a further byte arrives, and Finish writes the last one, after
 * which the pending entry and ACCESS header follow.
 */
#include "menu/text_chain_writer.h"

#include <algorithm>

#include "common/file_checks.h"
#include "common/messages.h"

namespace kv::menu {

TextChainWriter::TextChainWriter(EntryFiles& files, uint16_t first_record, uint16_t owner)
    : files_(files), record_(first_record) {
  db::EncodeBlockHeader(block_, db::TextBlockHeader(1, 0, owner));
  std::ranges::fill(db::BlockText(block_), db::kTextEnd);
}

bool TextChainWriter::Append(uint8_t c) {
  // A full block waits for the next byte, so a text of exactly kTextCapacity bytes still ends in
  // one block, written by Finish.
  if (fill_ == db::kTextCapacity) {
    if (!WriteBlock(false)) return false;
    std::ranges::fill(db::BlockText(block_), db::kTextEnd);
    fill_ = 0;
  }
  db::BlockText(block_)[fill_++] = c;
  return true;
}

bool TextChainWriter::Append(std::string_view bytes) {
  for (char c : bytes) {
    if (!Append(static_cast<uint8_t>(c))) return false;
  }
  return true;
}

bool TextChainWriter::Finish() { return WriteBlock(true); }

bool TextChainWriter::WriteBlock(bool last) {
  db::BlockHeader h = db::DecodeBlockHeader(block_);
  if (last) {
    h.next = 0;
  } else {
    // The next record is taken before the write because this block must carry its number.
    const std::optional<uint16_t> next = db::TakeTermRecord(files_.access_header);
    if (!next) {
      // TERM.KV0 has no record number left: as a full disk.
      ShowFileError(msg::kReadWriteError, files_.term_name, kWriteFailed);
      return false;
    }
    h.next = *next;
  }
  db::EncodeBlockHeader(block_, h);
  if (!CheckReadWrite(files_.term_name, files_.term.Write(record_, block_))) return false;
  // Raised only in h for now: block_ must stay unchanged until the DUMMY copy below has been
  // written.
  h.sequence = static_cast<uint16_t>(h.sequence + 1);
  if (last) {
    if (!CheckReadWrite(files_.access_name,
                        files_.access.Write(files_.pending_record, files_.pending)) ||
        !CheckReadWrite(files_.access_name, files_.access.Write(0, files_.access_header))) {
      return false;
    }
  }
  if (db::MenuCopiesToDummy(record_, last) &&
      !CheckReadWrite(files_.dummy_name, files_.dummy.Write(record_, block_))) {
    return false;
  }
  db::EncodeBlockHeader(block_, h);
  record_ = h.next;
  return true;
}

}  // namespace kv::menu
