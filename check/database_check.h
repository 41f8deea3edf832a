// The check of a database on its data disk, for kvcheck and for the tests:
// every file is opened for reading only and nothing is changed.
//
// What is checked:
// - ACCESS.KV0: the header against the files (the last TERM.KV0 and DOC.KV0
//   records, the entry count and the entries left waiting), the station
//   rows, and every pending entry (document in range, status, marker,
//   serial, the TERM.KV0 chain of a new or changed text, the DOC.KV0 text
//   of a changed or deleted document);
// - DOC.KV0: the database header (the number of documents = the documents
//   with a text chain, the highest indexed number, the progress marker and
//   the remaining-entries flag), the free-record directory and its map
//   blocks, and every record from 5 to the end in exactly one place: a block
//   of one document's chain (owner, sequence numbers, no loop), a map block,
//   the record of a pending new document, or free with its map bit clear;
// - INV.KV0: block headers, record 0 equal to the root, the tree (levels,
//   index keys = first keys of their children, every leaf reached from the
//   root), keys strictly ascending across the leaves, continuation portions
//   (COUNT, LINK, NBYTES), postings ascending and naming documents that have
//   a text, synonym entries naming entries that exist;
// - unless left out, index and texts agree: every text of DOC.KV0, read
//   with the tables of KVSYS.COM and the stop words of the data disk, gives
//   the words whose postings name its document, as far as a change of the
//   stop words since it was indexed can explain a difference (exactly, with
//   stop_words_as_indexed).
#ifndef KV_CHECK_DATABASE_CHECK_H_
#define KV_CHECK_DATABASE_CHECK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::check {

// One problem: the file (as the system names it, "A:DOC.KV0"), the record
// it lies in, and what is wrong.
struct Problem {
  std::string file;
  std::optional<uint32_t> record;
  std::string text;
  // "A:DOC.KV0 Satz 17: text" (code page 437).
  std::string Line() const;
};

struct CheckOptions {
  // Compare the index with the words of the texts (the slowest part).
  bool texts = true;
  // Check that the files agree with each other beyond the structure of each:
  // the database header's number of documents, highest indexed number and
  // copies against the chains, an index for the documents with a text, and
  // postings that name documents with a text. Without it (and without the
  // texts) a database whose files were laid out apart from each other can
  // still be checked for the structure of each.
  bool agreement = true;
  // The stop words of the data disk are those every text was indexed with
  // (they never changed): a word of a text that is not one of them must be
  // in the index, and a stop word must not. Without it the comparison
  // allows what texts indexed under other stop words hold: postings of words
  // that are stop words now, and up to 127 words (as many as a stop-word
  // file holds) of 2 to 10 word characters left out.
  bool stop_words_as_indexed = false;
};

enum class Outcome {
  kClean = 0,
  kProblems = 1,
  // No database on the drive, or a file that cannot be read: `failure` says which.
  kCannotCheck = 2,
};

struct CheckReport {
  Outcome outcome = Outcome::kClean;
  std::vector<Problem> problems;
  std::string failure;
  // The process exit status of kvcheck: 0, 1 or 2.
  int ExitStatus() const { return static_cast<int>(outcome); }
  // The lines kvcheck prints, each ended by CR LF: one per problem (or the
  // failure), then the summary.
  std::string Text(char drive) const;
};

// Checks the database on `drive` ('A'..'P') of the program directory (the
// current directory, where KVSYS.COM lies). Leaves the error flag as it was
// and writes nothing to the console.
CheckReport CheckDatabase(char drive, const CheckOptions& options = {});

}  // namespace kv::check

#endif  // KV_CHECK_DATABASE_CHECK_H_
