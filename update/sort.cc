/*
 * Sorts the word file in place by an external merge sort and drops or cancels records as the
 * result is written. Run() reads file 5 through a heap that yields sorted runs, spreads these over
 * work files 1 to 3, then merges three files onto a fourth in turn until the last merge writes
 * file 5 anew. No run lengths are stored: a run ends where the next record is smaller or the file
 * ends. Once the error flag is set, reads report the end of the file and writes do nothing, so the
 * loops still finish.
 */
#include "update/sort.h"

#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"

namespace kv {

namespace {

// A negative document number sorts as 32767, behind the others of its word: 5, -1, 12 come out as
// 5, 12, -1.
int DocumentKey(const WordRecord& r) {
  const int16_t d = r.document();
  return d < 0 ? 32767 : d;
}

bool SameWord(const WordRecord& a, const WordRecord& b) {
  for (size_t i = kWordLengthAt; i < kWordDocumentAt; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  return true;
}

bool IsSynonymKind(uint8_t kind) { return kind == kKindMainWord || kind == kKindMember; }

bool Greater(const WordRecord& a, const WordRecord& b) { return CompareWordRecords(a, b) > 0; }
bool Less(const WordRecord& a, const WordRecord& b) { return CompareWordRecords(a, b) < 0; }

}  // namespace

// Orders by word, then document, then kind. UserWrite compares a record only with the one held
// before it, so it depends on records of one word and document arriving side by side.
int CompareWordRecords(const WordRecord& a, const WordRecord& b) {
  const int chars = CompareWordChars(a.bytes.data() + kWordCharsAt, b.bytes.data() + kWordCharsAt);
  if (chars != 0) return chars;
  const int da = DocumentKey(a);
  const int db = DocumentKey(b);
  if (da != db) return da < db ? -1 : 1;
  if (a.kind() != b.kind()) return a.kind() < b.kind() ? -1 : 1;
  return 0;
}

namespace {
uint32_t g_in_memory_max = kWorkFilesInMemoryMax;
}  // namespace

uint32_t WorkFilesInMemoryMax() { return g_in_memory_max; }
// The limit holds for the whole program and is read once per sort, in PlaceWorkFiles, so a change
// must come before Run().
void SetWorkFilesInMemoryMax(uint32_t records) { g_in_memory_max = records; }

WordSort::WordSort(char drive) {
  for (int f = 1; f <= kFiles; ++f) {
    file(f).handle = SortWorkFile(DriveName(
        drive, f == kWordFile ? std::string(kKeywordsFile)
                              : "QJSORT" + std::string(1, static_cast<char>('0' + f)) + ".KV0"));
  }
  pending_ = WordRecord::End();
}

// Decided once, when file 5 is open and before any work file is made. A
// work file never holds more records than file 5 (the end record of the
// file standing for the one of a work file), so file 5's size is the room
// each of them is given.
void WordSort::PlaceWorkFiles() {
  const std::optional<uint32_t> records = file(kWordFile).handle.SizeInRecords();
  if (!records || *records > WorkFilesInMemoryMax()) return;
  for (int i = 1; i <= 4; ++i) file(i).handle.KeepInMemory(*records);
}

// ---- File steps ----

void WordSort::ReadNext(int f) {
  if (++progress_ > 100) {
    Write("-");
    progress_ = 0;
  }
  File& x = file(f);
  if (x.ended) return;
  if (ErrorFlag()) {
    // After an error nothing more is read: the file counts as ended, so that
    // every loop over it stops.
    x.buffer = WordRecord::End();
    x.ended = true;
    return;
  }
  const Result r = x.handle.Read(x.next_record++, x.buffer);
  if (!CheckReadWrite(x.handle, r)) {
    x.buffer = WordRecord::End();
    x.ended = true;
    return;
  }
  if (x.buffer.IsEnd()) x.ended = true;
}

void WordSort::CloseFile(int f) {
  SortWorkFile& h = file(f).handle;
  if (h.IsOpen()) CheckClose(h, h.Close());
}

void WordSort::OpenForReading(int f) {
  File& x = file(f);
  // The end record is added on the change from writing to reading. For file 5 it passes through
  // UserWrite, which also brings out the last record still held back.
  if (x.writing) WriteTo(f, WordRecord::End());
  x.writing = false;
  CloseFile(f);
  x.ended = false;
  x.next_record = 0;
  if (ErrorFlag() || !CheckOpen(x.handle, x.handle.Open())) {
    x.buffer = WordRecord::End();
    x.ended = true;
    return;
  }
  ReadNext(f);
}

void WordSort::OpenForWriting(int f) {
  File& x = file(f);
  CloseFile(f);
  x.next_record = 0;
  x.writing = true;
  if (ErrorFlag()) return;
  // File 5 is written anew over its own blocks: the sorted records are never
  // more than those it held, and the old ones are never read again.
  CheckOpen(x.handle, f == kWordFile ? x.handle.CreateOver() : x.handle.Create());
}

void WordSort::WriteTo(int f, const WordRecord& r) {
  if (f == kWordFile) {
    UserWrite(r);
    return;
  }
  File& x = file(f);
  // The buffer keeps the last record written, which DistributeRuns compares with the start of the
  // next run.
  x.buffer = r;
  if (ErrorFlag()) return;
  CheckReadWrite(x.handle, x.handle.Write(x.next_record++, r));
}

void WordSort::PutToWordFile(const WordRecord& r) {
  ++count_;  // 16-bit signed counter; wraps like the one of the design
  File& x = file(kWordFile);
  x.buffer = r;
  if (ErrorFlag()) return;
  CheckReadWrite(x.handle, x.handle.Write(x.next_record++, r));
}

// A cancelled record is skipped here once; the flag is then set again for the record the caller is
// about to hold.
void WordSort::Flush() {
  if (pending_valid_) PutToWordFile(pending_);
  pending_valid_ = true;
}

// Holds back one record until the next shows whether it stays. A repeated synonym is reported and
// dropped, keeping the first.
void WordSort::UserWrite(const WordRecord& r) {
  if (!SameWord(r, pending_)) {
    Flush();
    pending_ = r;
  } else if (IsSynonymKind(r.kind())) {
    if (!IsSynonymKind(pending_.kind())) {
      Flush();
      pending_ = r;
    } else {
      const size_t n = r.length() < kMaxWordChars ? r.length() : kMaxWordChars;
      WriteLine();
      WriteLine("Synonym mehr als einmal spezifiziert");
      Write("Synonym-Wort: ");
      Write(std::string_view(reinterpret_cast<const char*>(r.bytes.data() + kWordCharsAt), n));
      WriteLine();
      duplicate_synonym_ = true;
    }
  } else if (r.document() != pending_.document()) {
    Flush();
    pending_ = r;
  } else if (r.kind() == pending_.kind()) {
    // duplicate: dropped
  } else if (pending_.kind() == kKindAdded && r.kind() == kKindRemoved) {
    // A word both added and removed for one document leaves nothing. The removed record stays in
    // pending_ without being valid, so that further copies of it are still recognised as
    // duplicates and dropped.
    pending_ = r;
    pending_valid_ = false;
  } else {
    Flush();
    pending_ = r;
  }
  if (r.IsEnd()) PutToWordFile(r);
}

// ---- Heap and runs ----

void WordSort::Sift(int left, int right) {
  if (left > kHeapHalf) return;
  int i = left;
  int j = 2 * i;
  const WordRecord x = heap_[i];
  while (j <= right) {
    if (j < right && Greater(heap_[j], heap_[j + 1])) ++j;
    if (Greater(x, heap_[j])) {
      heap_[i] = heap_[j];
      i = j;
      j = 2 * i;
    } else {
      break;
    }
  }
  heap_[i] = x;
}

void WordSort::FillHeap() {
  OpenForReading(kWordFile);
  File& in = file(kWordFile);
  int k = kHeapSize;
  while (!in.ended && k > kHeapHalf) {
    heap_[k] = in.buffer;
    ReadNext(kWordFile);
    --k;
  }
  while (!in.ended && k > 0) {
    heap_[k] = in.buffer;
    ReadNext(kWordFile);
    Sift(k, kHeapSize);
    --k;
  }
  // With fewer records than slots, the filled part lies at the top. Each step moves the last slot
  // down and shrinks the heap by one, so size_ ends as the number of records read, 0 for an empty
  // file.
  size_ = kHeapSize;
  while (k > 0) {
    heap_[k] = heap_[size_];
    --size_;
    Sift(k, size_);
    --k;
  }
}

// Writes one run to file t. Slots 1 to l hold the current run, those above it the next one; on
// return, slots 1 to size_ are the heap of the next run.
void WordSort::CopyRun(int t) {
  File& in = file(kWordFile);
  if (!in.ended) {
    int l = size_;
    while (!in.ended && l > 0) {
      WriteTo(t, heap_[1]);
      // A record smaller than the one just written is too late for this run: after 5 is written, 7
      // still joins it, but 3 waits for the next.
      if (Greater(heap_[1], in.buffer)) {
        heap_[1] = heap_[l];
        --l;
        Sift(1, l);
        heap_[l + 1] = in.buffer;
        Sift(l + 1, kHeapSize);
      } else {
        heap_[1] = in.buffer;
        Sift(1, l);
      }
      ReadNext(kWordFile);
    }
    if (in.ended) {
      while (l > 0) {
        WriteTo(t, heap_[1]);
        heap_[1] = heap_[l];
        Sift(1, l - 1);
        // The next run's heap closes up from its far end into the slot freed by the current one,
        // so that it finally starts at slot 1.
        heap_[l] = heap_[size_];
        --size_;
        Sift(l, size_);
        --l;
      }
    }
  } else {
    while (size_ > 0) {
      WriteTo(t, heap_[1]);
      heap_[1] = heap_[size_];
      --size_;
      Sift(1, size_);
    }
  }
}

// Picks the file for the next run. a_ holds the run counts the merge needs at this level, d_ how
// many of them are still missing. When none is missing the level rises: counts 1,1,1 become 2,2,1,
// then 4,3,2. d_[4] stays 0 here, which keeps j_ from passing 3.
void WordSort::SelectFile() {
  if (d_[j_] < d_[j_ + 1]) {
    ++j_;
  } else {
    if (d_[j_] == 0) {
      ++level_;
      const int z = a_[1];
      for (int i = 1; i <= 3; ++i) {
        d_[i] = z + a_[i + 1] - a_[i];
        a_[i] = z + a_[i + 1];
      }
    }
    j_ = 1;
  }
  --d_[j_];
}

void WordSort::DistributeRuns() {
  for (int i = 1; i <= 3; ++i) {
    a_[i] = 1;
    d_[i] = 1;
    has_runs_[i] = false;
    OpenForWriting(i);
  }
  level_ = 1;
  j_ = 1;
  a_[4] = 0;
  d_[4] = 0;
  while (size_ > 0 && !ErrorFlag()) {
    SelectFile();
    // A run starting no lower than the file's last record would fuse with the run before it, and
    // the merge would see one run instead of two. It therefore extends the old run, and a second
    // run fills the chosen place; if there is none, the place is counted as missing again.
    if (has_runs_[j_] && !Less(heap_[1], file(j_).buffer)) {
      CopyRun(j_);
      if (size_ > 0) {
        CopyRun(j_);
      } else {
        ++d_[j_];
      }
    } else {
      CopyRun(j_);
    }
    has_runs_[j_] = true;
  }
  for (int i = 1; i <= 3; ++i) OpenForReading(i);
}

void WordSort::PolyphaseMerge() {
  for (int i = 1; i <= 4; ++i) t_[i] = i;
  std::array<int, 4> ta{};  // 1-based, up to three inputs
  do {
    // The last merge goes straight to file 5, whose old records have all been read by then.
    if (level_ == 1) t_[4] = kWordFile;
    int z = a_[3];
    d_[4] = 0;
    OpenForWriting(t_[4]);
    for (; z > 0; --z) {
      int k = 0;
      for (int i = 1; i <= 3; ++i) {
        // Missing runs count as empty ones and are used up first. If all three inputs have an
        // empty run, the output gets one too, without any write.
        if (d_[i] > 0) {
          --d_[i];
        } else {
          ++k;
          ta[k] = t_[i];
        }
      }
      if (k == 0) {
        ++d_[4];
        continue;
      }
      while (k > 0) {
        int mx = 1;
        for (int i = 2; i <= k; ++i) {
          if (Less(file(ta[i]).buffer, file(ta[mx]).buffer)) mx = i;
        }
        const int source = ta[mx];
        const WordRecord written = file(source).buffer;
        WriteTo(t_[4], written);
        ReadNext(source);
        // This input's run is over, so the last active input takes its place in ta.
        if (file(source).ended || Less(file(source).buffer, written)) {
          ta[mx] = ta[k];
          --k;
        }
      }
    }
    OpenForReading(t_[4]);
    const int tn = t_[4];
    const int dn = d_[4];
    z = a_[3];
    // The files change roles: the output becomes input 1 and the used-up input 3 the next output.
    // Counts 2,2,1 with z = 1 become 1,1,1.
    for (int i = 4; i >= 2; --i) {
      t_[i] = t_[i - 1];
      d_[i] = d_[i - 1];
      a_[i] = a_[i - 1] - z;
    }
    t_[1] = tn;
    d_[1] = dn;
    a_[1] = z;
    --level_;
  } while (level_ != 0);
  // The work files are made anew, empty, and file 5 is opened at its start; its writing mark is
  // already clear, so no second end record is added.
  for (int i = 1; i <= 4; ++i) OpenForWriting(i);
  OpenForReading(kWordFile);
}

// FillHeap must come first, since it opens file 5, whose size PlaceWorkFiles needs. The count
// returned includes the end record.
SortOutcome WordSort::Run() {
  FillHeap();
  PlaceWorkFiles();
  DistributeRuns();
  PolyphaseMerge();
  return SortOutcome{count_, duplicate_synonym_};
}

// Needed after a failed sort as well, since Run() leaves its files open. File 5 is only closed, as
// it holds the result.
void WordSort::CloseAndDeleteWorkFiles() {
  CloseFile(kWordFile);
  for (int i = 1; i <= 4; ++i) {
    CloseFile(i);
    file(i).handle.Delete();
  }
}

}  // namespace kv
