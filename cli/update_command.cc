/*
 * Runs the index update in a loop within one process until nothing is pending, a run fails or
 * Ctrl-C was pressed. Arguments, data disk and access file are checked first; the count of pending
 * entries taken then is the base for all progress figures. Each pass calls StartRun, RunPhases and
 * EndRun in that order and then empties the screen capture, whose lines reach stderr only when the
 * run failed.
 */
#include "cli/update_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "cli/cli_common.h"
#include "cli/screen_capture.h"
#include "common/command.h"
#include "common/error_flag.h"
#include "db/database.h"
#include "platform/interrupt.h"
#include "update/run_state.h"
#include "update/update_program.h"

namespace kv::cli {
namespace {

// The lines of a failed run that say what went wrong: its phase headings,
// progress dashes and the error pause's request left out.
std::vector<std::string> ErrorLines(std::vector<std::string> lines) {
  std::vector<std::string> out;
  for (std::string& line : lines) {
    if (line.find_first_not_of('-') == std::string::npos || line.starts_with("Phase ") ||
        line.starts_with("Notieren Sie") || line.starts_with("und dr\u00fccken Sie") ||
        line.find("Suchindex-\u00dcberarbeitung") != std::string::npos) {
      continue;
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace

int RunUpdate(const std::vector<std::string>& args) {
  constexpr std::string_view kUsage = "Aufruf: belmora update [--drive X]";
  char drive = 0;
  Arguments a(args);
  while (std::optional<std::string> arg = a.Next()) {
    // No value leaves the drive at 0, as an invalid letter does, so one test below catches both
    // and the message tells them apart.
    const std::optional<std::string> v =
        *arg == "--drive" && !a.options_ended() ? a.Value(*arg) : std::nullopt;
    drive = v ? DriveLetter(*v) : 0;
    if (drive == 0) {
      Say(v ? "kein Laufwerksbuchstabe von A bis P: " + *v : "unbekannte Angabe: " + *arg);
      Say(kUsage);
      return kExitUsage;
    }
  }
  // Declared before the guard, so the guard is destroyed first, while the capture is still the
  // console.
  ScreenCapture screen;
  SessionGuard guard;
  if (const int status = OpenDataDisk(guard, screen, drive)) return status;
  // Without --drive the letter was still 0 here; from now on it is the selected disk's.
  drive = Disk().drive;
  if (!db::DiskPrepared(DbName(db::kAccessFile))) {
    Say(NotPreparedLine(drive));
    return kExitUsage;
  }
  const std::optional<uint16_t> pending = PendingCount();
  if (!pending) {
    Say("kann " + DbName(db::kAccessFile) + " nicht lesen");
    return kExitFailed;
  }
  // Ctrl-C is taken between two runs: a run always ends as it would in the
  // chain.
  CatchInterrupts();
  const bool progress = ::isatty(STDERR_FILENO) == 1;
  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  unsigned runs = 0;
  unsigned done = 0;
  for (;;) {
    UpdateRun run;
    if (!StartRun(run, drive)) {
      ReportLines(screen.Take());
      return kExitFailed;
    }
    RunPhases(run);
    EndRun(run);
    ++runs;
    // Taken after every run, so that an error report holds the lines of the failing run alone.
    const std::vector<std::string> lines = screen.Take();
    const std::optional<uint16_t> left = run.all_done ? std::optional<uint16_t>(0) : PendingCount();
    // With 10 pending at the start and 7 left, 3 are done. A count that did not shrink gives 0
    // instead of wrapping below zero; an unreadable count keeps the previous figure.
    done = left && *left < *pending ? *pending - *left : (left ? 0 : done);
    if (progress) {
      std::fprintf(stderr, "\r%u von %u Dokumenten, %u L\u00e4ufe, %.1f s ", done, *pending, runs,
                   seconds());
    }
    if (ErrorFlag() || !left) {
      if (progress) std::fputc('\n', stderr);
      ReportLines(ErrorLines(lines));
      Say("die \u00dcberarbeitung ist nicht fertig; die wartenden Dokumente bleiben f\u00fcr "
          "das n\u00e4chste belmora update");
      return kExitFailed;
    }
    // Tested before the interrupt, so Ctrl-C during the last run still ends in success.
    if (run.all_done) break;
    if (Interrupted()) {
      if (progress) std::fputc('\n', stderr);
      Say("durch Strg-C unterbrochen: " + std::to_string(*left) +
          " Dokumente warten noch (belmora update macht weiter)");
      return kExitInterrupted;
    }
  }
  if (progress) std::fputc('\n', stderr);
  std::printf("Suchindex \u00fcberarbeitet: %u %s in %u %s, %.1f s\n", done,
              done == 1 ? "Dokument" : "Dokumente", runs, runs == 1 ? "Lauf" : "L\u00e4ufen",
              seconds());
  // A summary that could not be written out makes the exit status a failure.
  return std::fflush(stdout) == 0 ? kExitDone : kExitFailed;
}

}  // namespace kv::cli
