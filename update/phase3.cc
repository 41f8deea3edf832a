#include "update/phase3.h"

#include <string>

#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/damage.h"
#include "db/index_format.h"
#include "platform/directory.h"
#include "update/block_writer.h"
#include "update/index_merge.h"
#include "update/syntab_format.h"
#include "update/word_record.h"

namespace kv {

namespace {

// Writes the blocks of the new index as records of NEWINV.KV0.
class NewIndexSink : public BlockSink {
 public:
  explicit NewIndexSink(RecordFile& file) : file_(file) {}
  void Write(uint16_t record, const IndexBlock& block) override {
    CheckReadWrite(file_, file_.Write(record, block));
  }

 private:
  RecordFile& file_;
};

// Opens an existing file with `record_size`-byte records when it is there.
bool OpenIfPresent(RecordFile& file, const std::string& name, uint32_t record_size) {
  if (ErrorFlag() || !FileExists(name)) return false;
  return CheckOpen(file, file.Open(name, record_size)) && file.IsOpen();
}

}  // namespace

bool RunPhase3(UpdateRun& run) {
  using db::DiskFile;
  WriteLine();
  WriteLine("Phase 3");
  db::DataDisk& disk = run.disk;
  const std::string syntab_name = run.Name(kSyntabFile);
  const std::string words_name = run.Name(kKeywordsFile);

  // Made over the blocks of the index before the last one, which phase 1
  // left under this name, and made durable by phase 4 when complete: the
  // disk is given its blocks as they are written. Its record 0 is written
  // also when the creation failed (the failed write is told as well).
  RecordFile& new_index = disk.file(DiskFile::kNewIndex);
  db::Report(disk.Open(DiskFile::kNewIndex, db::DataDisk::Mode::kCreateOver));
  CheckReadWrite(new_index, new_index.Write(0, IndexBlock{}));
  new_index.WriteBehind();
  RecordFile& old_index = disk.file(DiskFile::kIndex);
  RecordFile syntab;
  RecordFile words;
  bool have_old = false;
  bool have_syntab = false;
  bool have_words = false;
  if (!ErrorFlag() && disk.Exists(DiskFile::kIndex)) {
    db::Report(disk.Open(DiskFile::kIndex, db::DataDisk::Mode::kReadWrite));
    have_old =
        old_index.IsOpen() && !ErrorFlag() && db::Report(disk.CheckWholeRecords(DiskFile::kIndex));
  }
  have_syntab = OpenIfPresent(syntab, syntab_name, kSyntabRecordSize);
  have_words = OpenIfPresent(words, words_name, kWordRecordSize);

  if (!ErrorFlag()) {
    IndexBlock unfinished;
    InitUnfinishedHeader(unfinished);
    CheckReadWrite(new_index, new_index.Write(0, unfinished));
  }
  if (!ErrorFlag()) {
    OldIndexReader old_reader(have_old ? &old_index : nullptr);
    WordFileReader word_reader(have_words ? &words : nullptr, have_syntab);
    NewIndexSink sink(new_index);
    BlockWriter writer(sink);
    old_reader.NextEntry();
    word_reader.Next();
    MergeIndex(old_reader, word_reader, have_syntab ? &syntab : nullptr, writer);
  }

  CloseChecked(words);
  DeleteFile(words_name);
  CloseChecked(syntab);
  DeleteFile(syntab_name);
  db::Report(disk.Close(DiskFile::kNewIndex));
  db::Report(disk.Close(DiskFile::kIndex));
  WriteLine();
  return !ErrorFlag();
}

}  // namespace kv
