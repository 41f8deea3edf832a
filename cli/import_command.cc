#include "cli/import_command.h"

#include <cstdio>
#include <optional>

#include "cli/cli_common.h"
#include "cli/screen_capture.h"
#include "common/command.h"
#include "common/config.h"
#include "common/error_flag.h"
#include "db/data_disk.h"
#include "db/database.h"
#include "menu/entry_files.h"
#include "menu/external_files.h"
#include "menu/menu_texts.h"
#include "menu/read_external_files.h"
#include "platform/codepage.h"
#include "platform/folder_names.h"
#include "platform/host_path.h"
#include "platform/interrupt.h"
#include "platform/scratch_program_dir.h"

namespace kv::cli {
namespace {

constexpr std::string_view kUsage =
    "Aufruf: belmora import [--drive X] [--separator TRENNZEICHEN] DATEI...";
constexpr size_t kSeparatorMax = 6;

struct Options {
  char drive = 0;
  std::optional<std::string> separator;  // code page 437
  std::vector<std::string> files;
};

bool Parse(const std::vector<std::string>& args, Options& o) {
  Arguments a(args);
  while (std::optional<std::string> arg = a.Next()) {
    if (a.options_ended() || !arg->starts_with("--")) {
      o.files.push_back(*arg);
    } else if (*arg == "--drive") {
      const std::optional<std::string> v = a.Value(*arg);
      if (!v) return false;
      o.drive = DriveLetter(*v);
      if (o.drive == 0) {
        Say("kein Laufwerksbuchstabe von A bis P: " + *v);
        return false;
      }
    } else if (*arg == "--separator") {
      const std::optional<std::string> v = a.Value(*arg);
      if (!v) return false;
      o.separator = FromLocale(*v);
      if (o.separator->size() > kSeparatorMax || HasControl(*o.separator)) {
        Say("das Trennzeichen hat h\u00f6chstens 6 Zeichen und keine Steuerzeichen");
        return false;
      }
    } else {
      Say("unbekannte Angabe: " + *arg);
      return false;
    }
  }
  if (o.files.empty()) {
    Say("es fehlt die Datei");
    return false;
  }
  return true;
}

// A host file as LESE finds it: the folder, seen as drive `drive`, and the
// file's name there (its short alias when the host name is a long one).
struct HostSource {
  std::string path;     // as given
  std::string folder;   // the real folder
  std::string pattern;  // "X:NAME.EXT"
};

// Splits a path into its real folder and its name in it, and checks that
// LESE's pattern for it finds that one file and no other. The reason when
// LESE cannot read it so.
std::optional<std::string> Locate(ScratchProgramDir& scratch, const std::string& path, char drive,
                                  HostSource& out) {
  const std::optional<std::string> real = ReadableHostFile(path);
  if (!real) return Cp437ToUtf8(menu::text::kFileNotFound) + ": " + path;
  const size_t slash = real->rfind('/');
  out.path = path;
  out.folder = slash == 0 ? "/" : real->substr(0, slash);
  const std::string host = real->substr(slash + 1);
  for (const FolderName& name : FolderNames(out.folder)) {
    if (name.host == host) out.pattern = std::string{drive, ':'} + name.name;
  }
  // Hidden files (.name), backups (name~) and autosaves (#name#) are not
  // seen by the system.
  if (out.pattern.empty())
    return "das System sieht diese Datei nicht (versteckt oder Sicherungskopie): " + path;
  if (!scratch.Map(drive, out.folder)) return "kann den Ordner nicht erreichen: " + out.folder;
  const std::optional<std::string> first = menu::FindExternalFile(out.pattern, 0);
  if (!first || menu::FindExternalFile(out.pattern, 1)) {
    return "der Name passt nicht eindeutig zu einer Datei: " + path;
  }
  if (menu::IsSystemFile(*first))
    return "LESE liest keine Datei des Systems (WORK0, STOPWORD, SYNONYM, *.KV0): " + path;
  return std::nullopt;
}

bool StartsWith(const std::vector<std::string>& lines, std::string_view cp437) {
  const std::string text = Cp437ToUtf8(cp437);
  for (const std::string& line : lines) {
    if (line.starts_with(text)) return true;
  }
  return false;
}

// The document numbers of the pending entries from `from` (1-based) on.
bool NewNumbers(uint16_t from, std::vector<uint16_t>& out) {
  db::DataDisk disk(Disk().drive);
  if (!disk.Open(db::DiskFile::kAccess, db::DataDisk::Mode::kReadOnly).ok() ||
      !disk.ReadAccessHeader().ok()) {
    return false;
  }
  db::PendingWalk walk = disk.Pending(db::PendingWalk::Order::kOldestFirst);
  db::PendingEntry entry;
  while (walk.Next(entry)) {
    if (walk.k() >= from) out.push_back(entry.document);
  }
  return walk.failure() == kOk;
}

// The import itself, through a scratch program directory whose own drive
// shows each file's folder in turn. The exit status; `numbers` gets the new
// documents.
int Import(const Options& o, ScreenCapture& screen, std::vector<uint16_t>& numbers) {
  const char drive = Disk().drive;
  const std::optional<std::string> disk_folder = DriveFolder(drive);
  const char own_drive = drive == 'A' ? 'B' : 'A';
  const char files_drive = drive == 'C' || own_drive == 'C' ? 'D' : 'C';
  ScratchProgramDir scratch;
  if (!disk_folder || !scratch.Enter(own_drive) || !scratch.Map(drive, *disk_folder)) {
    Say("kann keinen Arbeitsordner anlegen");
    return kExitFailed;
  }
  std::vector<HostSource> sources(o.files.size());
  for (size_t i = 0; i < o.files.size(); ++i) {
    if (const std::optional<std::string> reason =
            Locate(scratch, o.files[i], files_drive, sources[i])) {
      Say(*reason);
      return kExitFailed;
    }
  }
  if (o.separator) Config().SetString(kSeparatorAt, kSeparatorMax, *o.separator);

  const std::optional<uint16_t> before = PendingCount();
  if (!before) {
    Say("kann " + DbName(db::kAccessFile) + " nicht lesen");
    return kExitFailed;
  }
  int status = kExitDone;
  {
    menu::EntryFiles files;
    for (const HostSource& source : sources) {
      if (!scratch.Map(files_drive, source.folder)) {
        status = kExitFailed;
        break;
      }
      screen.AddInput("N\n");  // the first line of each document is its title
      menu::ReadExternalFiles(files, source.pattern);
      const std::vector<std::string> lines = screen.Take();
      if (Interrupted()) {
        Say("durch Strg-C unterbrochen: die Dokumente bis dahin sind eingelesen");
        status = kExitInterrupted;
        break;
      }
      const bool full = StartsWith(lines, "Datenbank voll");
      if (ErrorFlag() || full || StartsWith(lines, menu::text::kFileNotFound)) {
        for (const std::string& line : lines) {
          if (line.starts_with("Datenbank voll") || ErrorFlag()) Say(line);
        }
        if (!ErrorFlag() && !full) Say(Cp437ToUtf8(menu::text::kFileNotFound) + ": " + source.path);
        status = kExitFailed;
        break;
      }
    }
    files.CloseAll();
    if (ErrorFlag() && status == kExitDone) {
      ReportLines(screen.Take());
      status = kExitFailed;
    }
  }
  if (!NewNumbers(static_cast<uint16_t>(*before + 1), numbers)) {
    Say("kann " + DbName(db::kAccessFile) + " nicht lesen");
    return kExitFailed;
  }
  return status;
}

}  // namespace

int RunImport(const std::vector<std::string>& args) {
  Options o;
  if (!Parse(args, o)) {
    Say(kUsage);
    return kExitUsage;
  }
  ScreenCapture screen;
  SessionGuard guard;
  if (const int status = OpenDataDisk(guard, screen, o.drive)) return status;
  if (!db::DiskPrepared(DbName(db::kAccessFile))) {
    Say(NotPreparedLine(Disk().drive));
    return kExitUsage;
  }
  // Ctrl-C stops LESE between two documents; what was read stays.
  CatchInterrupts();
  std::vector<uint16_t> numbers;
  const int status = Import(o, screen, numbers);
  // Written once the scratch directory is gone (a reader that stops early
  // ends the program with SIGPIPE).
  for (const uint16_t n : numbers) std::printf("%u\n", n);
  return std::fflush(stdout) == 0 ? status : kExitFailed;
}

}  // namespace kv::cli
