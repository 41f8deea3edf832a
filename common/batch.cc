/*
 * Writes the batch files through which one program hands over to the next, and recognises one of
 * them again. The writers turn a case number into a list of lines and pass it to WriteBatch; file
 * names on the data disk come from the disk selection and the configuration, so both must be set
 * up before.
 */
#include "common/batch.h"

#include <string>
#include <vector>

#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "platform/text_file.h"

namespace kv {
namespace {

// Creates `name` anew with `lines`, each ended by CR LF.
void WriteBatch(std::string_view name, const std::vector<std::string>& lines) {
  TextWriter file;
  if (!CheckOpen(file, file.Create(name))) return;
  for (const std::string& line : lines) {
    // A failed write ends the loop but not the function: the file is still closed.
    if (!CheckReadWrite(file, file.Write(line + "\r\n"))) break;
  }
  CheckClose(file, file.Close());
}

std::string WordProcessorLine(const std::string& file) {
  return Config().WordProcessor() + " " + file;
}

std::string DriveFile(std::string_view fixed) {
  return DbName(std::string(fixed) + Config().WorkExtension());
}

}  // namespace

void WriteMenuBatch(int code_case) {
  if (ErrorFlag()) code_case = kFollowNothing;
  std::vector<std::string> lines;
  switch (code_case) {
    case kFollowWriteDocument:
      lines = {WordProcessorLine(WorkFileName()), "KVNEW", "KV"};
      break;
    case kFollowEditSynonyms:
      lines = {WordProcessorLine(DriveFile("SYNONYM.")), "KV"};
      break;
    case kFollowEditStopWords:
      lines = {WordProcessorLine(DriveFile("STOPWORD.")), "KV"};
      break;
    case kFollowUpdate:
      lines = {"KVUPD", "KV1"};
      break;
    case kFollowSearch:
      lines = {"KVMAIN", "KV1"};
      break;
    default:
      break;
  }
  WriteBatch("KV0.BAT", lines);
}

void WriteReturnBatch(int code_case) {
  std::vector<std::string> lines;
  switch (code_case) {
    case kUpdateRunAgain:
      lines = {"KV0"};
      break;
    case kUpdateBackToMenu:
    case kSearchBackToMenu:
      lines = {"KVMENY", "KV0"};
      break;
    case kSearchToWordProcessor:
      lines = {WordProcessorLine(WorkFileName()), "KV0"};
      break;
    default:
      break;
  }
  // Written even without lines, since otherwise the KV1.BAT of an earlier run would stay and be
  // followed.
  WriteBatch("KV1.BAT", lines);
}

bool MenuBatchLeadsToUpdate() {
  // Must stay byte for byte what WriteMenuBatch produces for kFollowUpdate, CR LF included; change
  // both together.
  static constexpr std::string_view kUpdateLines = "KVUPD\r\nKV1\r\n";
  if (!FileExists("KV0.BAT")) return false;
  TextReader file;
  if (file.Open("KV0.BAT") != kOk) return false;
  std::string bytes;
  uint8_t byte = 0;
  // Reads at most 13 bytes, one more than the 12 expected, which is enough to tell a longer file
  // apart.
  while (bytes.size() <= kUpdateLines.size() && file.Next(byte) == kOk) {
    bytes.push_back(static_cast<char>(byte));
  }
  file.Close();
  return bytes == kUpdateLines;
}

void WriteDriverBatch() { WriteBatch("KV.BAT", {"KVMENY", "KV0"}); }

}  // namespace kv
