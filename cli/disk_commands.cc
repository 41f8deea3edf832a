/*
 * Runs the menu's preparation and statistics with no one at the keyboard. Both commands parse
 * their arguments first, so a usage error locks nothing, then open the data disk, which also
 * settles the drive that Disk() reports. From there the ScreenCapture stands in for the user: it
 * feeds the answers the preparation asks for and collects the lines the statistics print. The
 * shared error flag, looked at after the menu code returns, decides between success and a failed
 * exit status.
 */
#include "cli/disk_commands.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/cli_common.h"
#include "cli/result_rows.h"
#include "cli/screen_capture.h"
#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "db/database.h"
#include "menu/menu_texts.h"
#include "menu/preparation.h"
#include "menu/statistics.h"
#include "platform/codepage.h"
#include "platform/host_path.h"

namespace kv::cli {
namespace {

// Reads --drive X (and the flags `flags` accepts) and the operands.
struct Common {
  // 0 means that no --drive was given, and OpenDataDisk then takes the configured disk.
  char drive = 0;
  std::vector<std::string> operands;
};

// `flag` gets each option other than --drive, with the Arguments so that it can take a value, and
// returns false only for an option it does not know. A known option with a bad value must return
// true and be remembered by the caller, or it would be reported as unknown too. On false the
// reason has been said, and callers add just the usage line.
template <typename Flag>
bool ParseCommon(const std::vector<std::string>& args, Common& c, Flag flag) {
  Arguments a(args);
  while (std::optional<std::string> arg = a.Next()) {
    if (a.options_ended() || !arg->starts_with("--")) {
      c.operands.push_back(*arg);
    } else if (*arg == "--drive") {
      const std::optional<std::string> v = a.Value(*arg);
      if (!v) return false;
      c.drive = DriveLetter(*v);
      if (c.drive == 0) {
        Say("kein Laufwerksbuchstabe von A bis P: " + *v);
        return false;
      }
    } else if (!flag(*arg, a)) {
      Say("unbekannte Angabe: " + *arg);
      return false;
    }
  }
  return true;
}

}  // namespace

int RunPrepare(const std::vector<std::string>& args) {
  constexpr std::string_view kUsage = "Aufruf: belmora prepare [--drive X] [--force] TITEL";
  Common c;
  bool force = false;
  const bool parsed = ParseCommon(args, c, [&](const std::string& arg, Arguments&) {
    if (arg != "--force") return false;
    force = true;
    return true;
  });
  // A failed parse has already given its reason, so the line about the title is kept for a wrong
  // number of operands.
  if (!parsed || c.operands.size() != 1) {
    if (parsed) Say("es braucht genau einen Titel");
    Say(kUsage);
    return kExitUsage;
  }
  const std::string title = FromLocale(c.operands[0]);
  if (HasControl(title)) {
    Say("der Titel ist eine Zeile ohne Steuerzeichen");
    return kExitUsage;
  }
  ScreenCapture screen;
  SessionGuard guard;
  if (const int status = OpenDataDisk(guard, screen, c.drive)) return status;
  // Taken from the opened disk and not from c.drive, which is 0 when the configured disk is used.
  const char drive = Disk().drive;
  if (!MakeDriveFolder(drive)) {
    Say(std::string("das Laufwerk ") + drive + " ist nicht da");
    return kExitUsage;
  }
  // The preparation asks first when the disk holds a database.
  const bool has_database = FileExists(DbName(db::kDocFile));
  // This check has to come before the input is queued: the J below answers the menu's question, so
  // nothing else would stop the existing database from being destroyed.
  if (has_database && !force) {
    Say(std::string("Datenplatte ") + drive + ": " + Cp437ToUtf8(menu::text::kAlreadyDatabase) +
        " (--force zerst\u00f6rt sie)");
    return kExitUsage;
  }
  // The lines must match the questions in number and order. For the title TEST that is "J\nTEST\n"
  // over an existing database and "TEST\n" on an empty disk, where a J too many would be read as
  // the title.
  screen.AddInput((has_database ? "J\n" : "") + title + "\n");
  menu::PrepareDisk();
  if (ErrorFlag()) {
    ReportLines(screen.Take());
    return kExitFailed;
  }
  // Cut while still in code page 437, where a character is one byte; cutting the UTF-8 form could
  // split an umlaut.
  std::printf("Datenplatte %c vorbereitet: %s\n", drive,
              Cp437ToUtf8(title.substr(0, db::kTitleSize)).c_str());
  return kExitDone;
}

int RunStats(const std::vector<std::string>& args) {
  constexpr std::string_view kUsage = "Aufruf: belmora stats [--drive X] [--format text|json]";
  Common c;
  Format format = Format::kText;
  bool bad_format = false;
  const bool parsed = ParseCommon(args, c, [&](const std::string& arg, Arguments& a) {
    if (arg != "--format") return false;
    const std::optional<std::string> v = a.Value(arg);
    const std::optional<Format> f = v ? FormatNamed(*v) : std::nullopt;
    // FormatNamed also knows tsv, which has no form here and is refused like an unknown name.
    // Without a value, Value has already said the reason.
    if (!f || *f == Format::kTsv) {
      bad_format = true;
      if (v) Say("unbekanntes Format: " + *v + " (text oder json)");
    } else {
      format = *f;
    }
    return true;
  });
  if (!parsed || bad_format || !c.operands.empty()) {
    Say(kUsage);
    return kExitUsage;
  }
  ScreenCapture screen;
  SessionGuard guard;
  if (const int status = OpenDataDisk(guard, screen, c.drive)) return status;
  const char drive = Disk().drive;
  if (!db::DiskPrepared(DbName(db::kAccessFile))) {
    Say(NotPreparedLine(drive));
    return kExitUsage;
  }
  menu::ShowStatistics();
  const std::vector<std::string> lines = screen.Take();
  if (ErrorFlag()) {
    ReportLines(lines);
    return kExitFailed;
  }
  // The figures are the lines that start with PLATTE's labels.
  namespace text = menu::text;
  const std::string_view labels[] = {text::kCurrentDisk, text::kDatabaseName,
                                     text::kSearchableDocuments, text::kDatabaseSize,
                                     text::kPendingDocuments};
  std::string out;
  nlohmann::ordered_json object;
  // Runs parallel to `labels`: the same index must mean the same figure in both.
  const char* const keys[] = {"drive", "title", "searchable", "size", "pending"};
  // Going through the labels on the outside fixes the order of the output whatever the order on
  // the screen. The first matching line counts, and a label without a line leaves out both the
  // text line and the JSON key.
  for (size_t k = 0; k < std::size(labels); ++k) {
    const std::string label = Cp437ToUtf8(labels[k]);
    for (const std::string& line : lines) {
      if (!line.starts_with(label)) continue;
      out += line + "\n";
      std::string value = line.substr(label.size());
      // Drive and title stay strings, so a title such as 1985 is not turned into a number; the
      // other three become integers.
      if (k == 1 || k == 0) {
        object[keys[k]] = value;
      } else {
        if (value.ends_with(Cp437ToUtf8(text::kCharacters))) {
          value.resize(value.size() - text::kCharacters.size());
        }
        object[keys[k]] = std::strtol(value.c_str(), nullptr, 10);
      }
      break;
    }
  }
  if (format == Format::kJson) {
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw.
    out = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? kExitDone : kExitFailed;
}

}  // namespace kv::cli
