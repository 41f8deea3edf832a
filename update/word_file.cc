/*
 * Appends word records at the running number next_, which is also the count that records()
 * returns.
 */
#include "update/word_file.h"

#include "common/error_flag.h"
#include "common/file_checks.h"
#include "platform/directory.h"

namespace kv {

bool WordFile::Create() {
  next_ = 0;
  return CheckOpen(file_, file_.Create(name_, kWordRecordSize));
}

void WordFile::Append(const WordRecord& record) {
  if (!file_.IsOpen() || ErrorFlag()) return;
  // A failed write leaves next_ alone, so it counts written records only.
  if (CheckReadWrite(file_, file_.Write(next_, record.bytes))) ++next_;
}

void WordFile::Close() { CloseChecked(file_); }

bool WordFile::Restart() {
  Close();
  DeleteFile(name_);
  return Create();
}

}  // namespace kv
