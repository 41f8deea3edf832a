// KVSORT: the external sort of phase 2.
//
// Sorts the word file KEYWORDS.KV0 ("file 5") in place into index order with
// a memory of one 512-record heap. Runs are formed by replacement selection
// and distributed over the work files QJSORT1.KV0..QJSORT3.KV0 with the
// perfect (Fibonacci) distribution of a polyphase merge over four work files;
// the last merge pass writes file 5 through the output filter USERWRITE,
// which drops duplicates, cancels an added and a removed record of the same
// word and document, and reports a word that is in more than one synonym
// group.
//
// The four work files are kept in memory when the word file is at most
// WorkFilesInMemoryMax() records long (a work file never holds more records
// than the word file, so that bounds the memory); they are then never made
// on the disk. A longer word file is sorted over work files on the disk.
// Both ways do the very same steps and leave the same bytes in file 5 and
// on the screen.
//
// Screen output of the sort: a "-" at the first record read from any of the
// files and then at every 101st, and the synonym reports of the filter.
#ifndef KV_UPDATE_SORT_H_
#define KV_UPDATE_SORT_H_

#include <array>
#include <cstdint>
#include <string>

#include "update/sort_work_file.h"
#include "update/word_record.h"

namespace kv {

// The order of the sort and of the index: the 20 blank-padded characters as
// unsigned bytes, then the document number as signed 16 bits with negative
// numbers (synonym records) counting as 32767, then the kind byte.
int CompareWordRecords(const WordRecord& a, const WordRecord& b);

// The longest word file, in records with its end record, whose work files
// are kept in memory: 4 MiB of records.
inline constexpr uint32_t kWorkFilesInMemoryMax = (4u << 20) / kWordRecordSize;
uint32_t WorkFilesInMemoryMax();
// For tests: the limit from now on (kWorkFilesInMemoryMax is the normal one).
void SetWorkFilesInMemoryMax(uint32_t records);

struct SortOutcome {
  // Records written to file 5 including the end record, as the 16-bit signed
  // counter of the sort keeps it (it wraps past 32767).
  int16_t written = 0;
  bool duplicate_synonym = false;
};

class WordSort {
 public:
  // `drive` is the data disk letter the five files live on.
  explicit WordSort(char drive);
  // Sorts file 5. File errors are reported by the common checks and set the
  // error flag. Does not touch the error flag for a duplicate synonym: the
  // caller decides.
  SortOutcome Run();
  // Closes file 5 and deletes the four work files (always, also after an
  // error).
  void CloseAndDeleteWorkFiles();

 private:
  static constexpr int kFiles = 5;
  static constexpr int kWordFile = 5;
  static constexpr int kHeapSize = 512;
  static constexpr int kHeapHalf = kHeapSize / 2;

  struct File {
    SortWorkFile handle;
    bool writing = false;
    bool ended = false;
    uint32_t next_record = 0;
    WordRecord buffer;
  };

  File& file(int f) { return files_[f - 1]; }

  void ReadNext(int f);
  void OpenForReading(int f);
  void OpenForWriting(int f);
  void WriteTo(int f, const WordRecord& r);
  void UserWrite(const WordRecord& r);
  void Flush();
  void PutToWordFile(const WordRecord& r);
  void CloseFile(int f);
  void PlaceWorkFiles();

  void Sift(int left, int right);
  void FillHeap();
  void CopyRun(int t);
  void SelectFile();
  void DistributeRuns();
  void PolyphaseMerge();

  std::array<File, kFiles> files_;
  std::array<WordRecord, kHeapSize + 1> heap_;  // 1-based
  int size_ = 0;

  std::array<int, 5> a_{};  // ideal run counts, 1-based
  std::array<int, 5> d_{};  // dummy run counts
  std::array<int, 5> t_{};  // file mapping
  std::array<bool, 4> has_runs_{};
  int level_ = 0;
  int j_ = 1;

  WordRecord pending_;
  bool pending_valid_ = false;
  int16_t count_ = 0;
  int progress_ = 100;
  bool duplicate_synonym_ = false;
};

}  // namespace kv

#endif  // KV_UPDATE_SORT_H_
