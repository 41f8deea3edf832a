#include "driver/driver.h"

#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/batch_line.h"
#include "driver/driver_texts.h"
#include "driver/editor_text.h"
#include "driver/host_process.h"
#include "driver/input_end.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/host_path.h"
#include "platform/interrupt.h"
#include "platform/session_lock.h"
#include "platform/session_note.h"
#include "platform/text_file.h"

namespace kv {
namespace {

using driver::BatchLine;

constexpr int kMaxEmptyHandOvers = 16;

void Report(const std::string& line) {
  TheConsole().Write(std::string(driver::text::kPrefix) + line + "\r\n");
  TheConsole().Flush();
}

// At a terminal the report stays on the screen until RETURN (the next
// program would clear it at once); Ctrl-C there counts as RETURN.
void WaitForReturnAtTerminal() {
  if (::isatty(0) != 1) return;
  TheConsole().Write(driver::text::kPressReturn);
  TheConsole().ReadLine(79);
  ClearInterrupt();
}

// Whole text of the batch file NAME.BAT in the program directory.
std::optional<std::string> ReadBatchFile(const std::string& upper_name) {
  TextReader reader;
  if (reader.Open(upper_name + ".BAT") != kOk) return std::nullopt;
  std::string text;
  uint8_t b;
  while (reader.Next(b) == kOk && text.size() < (1u << 20)) text.push_back(static_cast<char>(b));
  return text;
}

bool BatchExists(const std::string& upper_name) {
  TextReader reader;
  return reader.Open(upper_name + ".BAT") == kOk;
}

bool ReadsConsole(const std::string& upper_program) {
  return upper_program != "KVUPD" && upper_program != "KVNEW";
}

enum class Step { kNext, kStop, kFail, kInterrupted, kInUse, kToMenu };

struct Chain {
  std::string own_folder;
  int interrupt_status = 0;
  bool update_interrupted = false;
  // The last system program reported an error.
  bool error_reported = false;
  // The session's folders: inherited by the system programs, not by the
  // word processor (an editor left running must not keep the session).
  std::vector<int> session_folders;
};

driver::ChildSignals SignalsFor(const std::string& upper_program) {
  return upper_program == "KVUPD" ? driver::ChildSignals::kCtrlCEnds
                                  : driver::ChildSignals::kIgnored;
}

Step RunProgram(Chain& chain, const std::string& upper, const std::string& word) {
  auto path = driver::FindInFolder(chain.own_folder, upper);
  if (!path) {
    Report(driver::text::ProgramNotFound(word));
    return Step::kFail;
  }
  if (ReadsConsole(upper) && driver::StdinAtEnd()) return Step::kStop;
  // A Ctrl-C that reached kv between two programs does nothing.
  ClearInterrupt();
  TheConsole().Flush();
  driver::ExtraEnvironment env;
  if (upper == "KVMENY" && chain.update_interrupted) {
    env.push_back(kUpdateInterruptedEntry);
    chain.update_interrupted = false;
  }
  driver::ExitInfo info =
      driver::RunAndWait(*path, {driver::UpperAscii(word)}, SignalsFor(upper), {}, env);
  if (!info.started) {
    Report(driver::text::CannotStart(word));
    return Step::kFail;
  }
  // The update ended by Ctrl-C: the menu comes next and says so (the next
  // update goes on from where this one stopped).
  if (upper == "KVUPD" && info.signal == SIGINT) {
    chain.update_interrupted = true;
    return Step::kToMenu;
  }
  if (info.signal != 0) {
    chain.interrupt_status = 128 + info.signal;
    Report(info.interrupted && info.signal == SIGINT
               ? driver::text::StoppedByCtrlC(word)
               : driver::text::StoppedBySignal(word, info.signal));
    return Step::kInterrupted;
  }
  // The program found another session at work and has said so.
  if (info.status == kInUseExitStatus) return Step::kInUse;
  chain.error_reported = info.status == kErrorReportedExitStatus;
  return Step::kNext;
}

Step RunWordProcessor(Chain& chain, const BatchLine& line) {
  auto command = driver::FindCommand(line.word);
  if (!command) {
    Report(driver::text::WordProcessorNotFound(line.word));
    WaitForReturnAtTerminal();
    return Step::kNext;
  }
  std::vector<std::string> args = {line.word};
  bool convert = false;
  if (!line.argument.empty()) {
    auto host = HostPath(line.argument);
    if (!host) {
      Report(driver::text::NoSuchFileOrDisk(line.argument));
      return Step::kNext;
    }
    args.push_back(*host);
    convert = LocaleIsUtf8();
  }
  if (driver::StdinAtEnd()) return Step::kStop;
  ClearInterrupt();
  if (convert && !driver::ConvertForEditor(line.argument)) {
    Report(driver::text::CannotPrepareForEditor(line.argument));
    return Step::kNext;
  }
  TheConsole().Flush();
  driver::ExitInfo info =
      driver::RunAndWait(*command, args, driver::ChildSignals::kDefault, chain.session_folders);
  size_t replaced = 0;
  if (args.size() > 1 && !driver::TakeBackFromEditor(line.argument, convert, replaced)) {
    Report(driver::text::CannotTakeBackFromEditor(line.argument));
  }
  if (!info.started) {
    Report(driver::text::CannotStart(line.word));
    return Step::kNext;
  }
  // A word processor ended by Ctrl-C or Ctrl-\ ends nothing else: what it
  // saved is taken into the database as after a normal end.
  driver::ReportReplaced(replaced);
  return Step::kNext;
}

// The exit status of a chain that ended normally.
int ChainEnd(const Chain& chain) { return chain.error_reported ? kErrorReportedExitStatus : 0; }

int RunChainOfBatchFiles() {
  // One session at a time: the program directory is this run's.
  if (!LockDriveFolder(0)) {
    TheConsole().Write(RefusalLine(0) + "\r\n");
    TheConsole().Flush();
    return kInUseExitStatus;
  }
  Chain chain;
  chain.session_folders = ShareFoldersWithPrograms();
  chain.own_folder = driver::OwnFolder();
  std::string batch = "KV";
  int empty_hand_overs = 0;
  for (;;) {
    auto text = ReadBatchFile(batch);
    if (!text) {
      if (batch == "KV") {
        Report(std::string(driver::text::kNoProgramDirectory1));
        Report(std::string(driver::text::kNoProgramDirectory2));
        Report(std::string(driver::text::kNoProgramDirectory3));
      } else {
        Report(driver::text::BatchFileNotFound(batch + ".BAT"));
      }
      return 1;
    }
    std::optional<std::string> next;
    bool ran_something = false;
    for (const BatchLine& line : driver::ParseBatch(*text)) {
      const std::string upper = driver::UpperAscii(line.word);
      Step step;
      if (driver::IsSystemProgram(upper)) {
        step = RunProgram(chain, upper, line.word);
      } else if (BatchExists(upper)) {
        next = upper;
        break;
      } else {
        step = RunWordProcessor(chain, line);
      }
      ran_something = true;
      if (step == Step::kStop) return ChainEnd(chain);
      if (step == Step::kFail) return 1;
      if (step == Step::kInterrupted) return chain.interrupt_status;
      if (step == Step::kInUse) return kInUseExitStatus;
      if (step == Step::kToMenu) {
        next = "KV";
        break;
      }
    }
    if (!next) return ChainEnd(chain);
    empty_hand_overs = ran_something ? 0 : empty_hand_overs + 1;
    if (empty_hand_overs >= kMaxEmptyHandOvers) {
      Report(driver::text::EndlessHandOver(*next + ".BAT"));
      return 1;
    }
    batch = *next;
  }
}

}  // namespace

int RunDriver() {
  // First of all, so that no Ctrl-C ends kv before it has begun.
  driver::GuardTerminal();
  const int status = RunChainOfBatchFiles();
  driver::LeaveTerminal();
  return status;
}

}  // namespace kv
