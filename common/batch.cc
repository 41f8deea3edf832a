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
  if (!CheckOpen(name, file.Create(name))) return;
  for (const std::string& line : lines) {
    if (!CheckReadWrite(name, file.Write(line + "\r\n"))) break;
  }
  CheckClose(name, file.Close());
}

std::string WordProcessorLine(const std::string& file) {
  return Config().WordProcessor() + " " + file;
}

std::string DriveFile(std::string_view fixed) {
  return std::string(1, Disk().drive) + ":" + std::string(fixed) + Config().WorkExtension();
}

}  // namespace

void WriteMenuBatch(int code_case) {
  if (ErrorFlag()) code_case = 0;
  std::vector<std::string> lines;
  switch (code_case) {
    case 1:
      lines = {WordProcessorLine(WorkFileName()), "KVNEW", "KV"};
      break;
    case 2:
      lines = {WordProcessorLine(DriveFile("SYNONYM.")), "KV"};
      break;
    case 3:
      lines = {WordProcessorLine(DriveFile("STOPWORD.")), "KV"};
      break;
    case 4:
      lines = {"KVUPD", "KV1"};
      break;
    case 5:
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
    case 0:
      lines = {"KV0"};
      break;
    case 1:
    case 6:
      lines = {"KVMENY", "KV0"};
      break;
    case 7:
      lines = {WordProcessorLine(WorkFileName()), "KV0"};
      break;
    default:
      break;
  }
  WriteBatch("KV1.BAT", lines);
}

void WriteDriverBatch() { WriteBatch("KV.BAT", {"KVMENY", "KV0"}); }

}  // namespace kv
