/*
 * Turns the command line into a list of output files and writes them. RunExport has Parse fill an
 * Options, loads the configuration, locks the folder of the data disk and only then reads texts,
 * either from the database or from one save file. The texts stay in code page 437 until the host
 * form of each output is built. All outputs are complete in memory before WriteOutputs creates the
 * first file, so a failure while reading or converting leaves no half-written file.
 */
#include "export/export_program.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string_view>

#include "common/config.h"
#include "common/line_wrap.h"
#include "db/database.h"
#include "export/document_source.h"
#include "export/host_text.h"
#include "platform/codepage.h"
#include "platform/host_file.h"
#include "platform/session_lock.h"

namespace kv::exporter {

// The texts are German like the rest of the system, written as UTF-8 (the
// files kvexport writes are UTF-8 too).
const char* const kUsage =
    "Aufruf: kvexport [--drive X] [--force] [--all | --numbers N[-M] | --save N]\n"
    "                 (--to DATEI | --dir ORDNER)\n"
    "        kvexport [--drive X] [--force] --convert N DATEI\n"
    "\n"
    "Schreibt die Dokumente einer Datenplatte als UTF-8-Text mit LF-Zeilenenden.\n"
    "kvexport l\u00e4uft im Programmverzeichnis, in dem KVSYS.COM liegt. Die Datenplatte\n"
    "ist die aktuelle der Konfiguration, au\u00dfer --drive nennt eine andere.\n"
    "\n"
    "Welche Dokumente (ohne Angabe --all):\n"
    "  --all             alle Dokumente, auch neue und ge\u00e4nderte, die der\n"
    "                    Suchindex noch nicht kennt (mit ihrem neuen Text)\n"
    "  --numbers N[-M]   die Dokumente mit den Nummern N (bis M)\n"
    "  --save N          die Dokumente der Speicherdatei SAVEnnnn.KV0 mit der\n"
    "                    Nummer N (von ABSPEICHERN), darin 1, 2, ... gez\u00e4hlt\n"
    "Wohin (eines von beiden):\n"
    "  --to DATEI        eine Datei, die Dokumente durch das Trennzeichen der\n"
    "                    Konfiguration getrennt, so dass LESE sie wieder als\n"
    "                    dieselben Dokumente einliest\n"
    "  --dir ORDNER      eine Datei je Dokument, benannt nach Nummer und Titel\n"
    "                    (00005-Titel.txt); der Ordner wird angelegt, wenn er fehlt\n"
    "Umwandeln:\n"
    "  --convert N DATEI die Speicherdatei SAVEnnnn.KV0 mit der Nummer N, wie sie\n"
    "                    ist, in UTF-8 mit LF-Zeilenenden\n"
    "Weitere Angaben:\n"
    "  --drive X         die Datenplatte X (A bis P)\n"
    "  --force           ersetzt vorhandene Dateien; ohne diese Angabe wird nichts\n"
    "                    geschrieben, wenn eine der Dateien schon da ist\n"
    "  --help            dieser Text\n"
    "\n"
    "Geschrieben werden nur die genannte Datei oder die Dateien im genannten\n"
    "Ordner. Die Zeichen werden aus der Codepage 437 umgewandelt. Exit-Status 0\n"
    "bei Erfolg, 1 bei einem Fehler, 2 bei falschen Angaben.\n";

namespace {

// kAll and kNumbers read the database, kSave and kConvert a save file. kConvert also carries its
// own target file and leaves RunExport early, before any splitting into documents.
enum class Source { kAll, kNumbers, kSave, kConvert };

// Empty strings and a zero drive mean "not given": Parse tests the strings for that, RunExport
// puts the configured default disk in place of a zero drive.
struct Options {
  Source source = Source::kAll;
  bool source_given = false;
  unsigned from = 0, to = 0;  // --numbers
  unsigned save = 0;          // --save, --convert
  std::string file, folder;   // --to / --convert, --dir
  char drive = 0;
  bool force = false;
  bool help = false;
};

// A line of kvexport on `out`, broken between words within a terminal's
// width.
void Say(std::FILE* out, const std::string& what) {
  std::fprintf(out, "%s\n", WrapWords("kvexport: " + what, LineCode::kUtf8, "\n").c_str());
}

void Error(const std::string& what) { Say(stderr, what); }

// Accepts plain decimal digits only, so signs, blanks and an empty string give nullopt. The limit
// of five characters keeps the value at 99999 or less, so it cannot overflow before the comparison
// with max. "00042" gives 42, "000042" is refused for its length.
std::optional<unsigned> Number(std::string_view s, unsigned max) {
  if (s.empty() || s.size() > 5) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > max) return std::nullopt;
  return v;
}

// Fills `o`; false (with the reason written) for wrong arguments.
bool Parse(const std::vector<std::string>& args, Options& o) {
  // A second source is refused even when it repeats the first. The source_given flag is needed
  // because kAll is also the default: without it, "--all --save 3" would look like "--save 3"
  // alone.
  auto set_source = [&](Source s) {
    if (o.source_given) {
      Error("nur eine der Angaben --all, --numbers, --save, --convert");
      return false;
    }
    o.source = s;
    o.source_given = true;
    return true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i onto it, so that the loop does not read the value as an
    // option. The reference a stays bound to the option itself, so messages written after the move
    // still name the right one.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        Error(a + " braucht " + what);
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "--all") {
      if (!set_source(Source::kAll)) return false;
    } else if (a == "--drive") {
      const std::string* v = value("einen Laufwerksbuchstaben");
      if (!v) return false;
      const char d = v->size() == 1 ? static_cast<char>(std::toupper((*v)[0])) : 0;
      // A value that is not exactly one character long has become 0 and is refused here with the
      // other wrong letters.
      if (d < 'A' || d > 'P') {
        Error("kein Laufwerksbuchstabe von A bis P: " + *v);
        return false;
      }
      o.drive = d;
    } else if (a == "--numbers") {
      const std::string* v = value("eine Nummer oder einen Bereich N-M");
      if (!v || !set_source(Source::kNumbers)) return false;
      const size_t dash = v->find('-');
      // Without a dash, substr up to npos takes the whole value and the range is one number: "7"
      // gives 7 to 7. "5-12" gives 5 to 12. "5-" and "-5" have an empty half, "1-2-3" leaves "2-3"
      // for the upper end, and "12-5" runs backwards: all four are refused.
      auto from = Number(std::string_view(*v).substr(0, dash), 65535);
      auto to =
          dash == std::string::npos ? from : Number(std::string_view(*v).substr(dash + 1), 65535);
      if (!from || !to || *to < *from) {
        Error("keine Nummer und kein Bereich N-M: " + *v);
        return false;
      }
      o.from = *from;
      o.to = *to;
    } else if (a == "--save" || a == "--convert") {
      const std::string* v = value("die Nummer einer Speicherdatei (0 bis 9999)");
      if (!v || !set_source(a == "--save" ? Source::kSave : Source::kConvert)) return false;
      auto n = Number(*v, 9999);
      if (!n) {
        Error("keine Nummer einer Speicherdatei (0 bis 9999): " + *v);
        return false;
      }
      o.save = *n;
      // --convert takes two values, the number and then the target file, which goes into the same
      // field as that of --to.
      if (o.source == Source::kConvert) {
        const std::string* f = value("eine Datei");
        if (!f) return false;
        o.file = *f;
      }
    } else if (a == "--to") {
      const std::string* v = value("eine Datei");
      if (!v) return false;
      o.file = *v;
    } else if (a == "--dir") {
      const std::string* v = value("einen Ordner");
      if (!v) return false;
      o.folder = *v;
    } else {
      Error("unbekannte Angabe: " + a);
      return false;
    }
  }
  // Help needs neither a source nor a target, so it returns before those checks. A wrong argument
  // anywhere on the line has already ended the loop with false.
  if (o.help) return true;
  // The two empty() results are equal when neither target is given and also when both are, so one
  // comparison refuses both cases.
  if (o.source != Source::kConvert && o.file.empty() == o.folder.empty()) {
    Error("es fehlt --to DATEI oder --dir ORDNER");
    return false;
  }
  if (o.source == Source::kConvert && !o.folder.empty()) {
    Error("--convert schreibt eine Datei: kein --dir");
    return false;
  }
  return true;
}

std::string SaveFileName(char drive, unsigned n) {
  char name[16];
  // The modulo bounds the number to four digits: "A:SAVE0007.KV0" is 14 characters and fits the
  // buffer with its terminator.
  std::snprintf(name, sizeof name, "%c:SAVE%04u.KV0", drive, n % 10000);
  return name;
}

struct Output {
  std::string path;
  std::string bytes;
};

// Without force every path is checked before the first file is created, so one existing file stops
// the whole export. Once writing has begun, a failure removes only the file at fault; those
// finished before it stay.
bool WriteOutputs(const std::vector<Output>& outputs, bool force) {
  if (!force) {
    for (const Output& o : outputs) {
      if (HostFileExists(o.path)) {
        Error(o.path + " gibt es schon: nichts geschrieben (--force ersetzt sie)");
        return false;
      }
    }
  }
  for (const Output& o : outputs) {
    HostFileWriter writer;
    if (writer.Create(o.path, force) != kOk) {
      Error("kann " + o.path + " nicht anlegen");
      return false;
    }
    // The result is kept in a variable so that Close runs even after a failed Write. The file is
    // thus closed before it is removed, and an error that shows only on closing counts too.
    const bool written = writer.Write(o.bytes) == kOk;
    if (writer.Close() != kOk || !written) {
      // A file cut short is no export: it goes again.
      RemoveHostFile(o.path);
      Error("kann " + o.path + " nicht schreiben");
      return false;
    }
  }
  return true;
}

}  // namespace

int RunExport(const std::vector<std::string>& args) {
  Options o;
  if (!Parse(args, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!LoadConfiguration()) {
    Error("kein KVSYS.COM hier: kvexport im Programmverzeichnis starten");
    return 1;
  }
  const Configuration& config = Config();
  const char drive = o.drive != 0 ? o.drive : config.DefaultDisk();
  const std::string separator = config.DocumentSeparator();
  // A session at work on the disk may be writing the texts being read.
  SessionGuard session;
  if (!LockDriveFolder(drive)) {
    Error(RefusalLine(drive));
    return 1;
  }

  // The documents: number and code page 437 text.
  std::vector<StoredDocument> documents;
  std::vector<SkippedDocument> skipped;
  std::string error;
  if (o.source == Source::kSave || o.source == Source::kConvert) {
    std::string text;
    if (!ReadSaveFile(SaveFileName(drive, o.save), text, error)) {
      Error(error);
      return 1;
    }
    // The save file is converted in one piece, with its separators as they stand. ToHostText also
    // turns a lone CR into LF, which the other outputs avoid because LESE is to read them back
    // exactly.
    if (o.source == Source::kConvert) {
      if (!WriteOutputs({{o.file, ToHostText(text)}}, o.force)) return 1;
      Say(stdout, SaveFileName(drive, o.save) + " nach " + o.file + " geschrieben");
      return 0;
    }
    // Documents of a save file carry no numbers here, so they get their position in it, from 1.
    // With --dir this becomes the number in the file name.
    unsigned k = 0;
    for (std::string& part : SplitDocuments(text, separator)) {
      documents.push_back({static_cast<uint16_t>(++k), std::move(part)});
    }
  } else {
    // Without --numbers the range runs to 65535, the largest value a uint16_t holds. Parse has
    // limited given numbers to the same value, so the casts below lose nothing.
    const unsigned from = o.source == Source::kNumbers ? o.from : db::kFirstDocumentNumber;
    const unsigned to = o.source == Source::kNumbers ? o.to : 65535;
    if (!ReadDocuments(drive, static_cast<uint16_t>(from), static_cast<uint16_t>(to), documents,
                       skipped, error)) {
      Error(error);
      return 1;
    }
  }

  std::vector<Output> outputs;
  if (!o.file.empty()) {
    // A single document needs no separator. Several without one would run together, and nothing
    // could tell them apart again.
    if (separator.empty() && documents.size() > 1) {
      Error("die Konfiguration nennt kein Trennzeichen: --dir verwenden");
      return 1;
    }
    // LESE of the file gives the same documents again: the separators and
    // line ends are written as it reads them.
    std::string text;
    // One file can have only one style of line ends. If the second of three documents holds a lone
    // CR, all three keep their CR bytes; otherwise that CR would be lost on the way back.
    bool lf_line_ends = true;
    for (size_t i = 0; i < documents.size(); ++i) {
      AppendForLese(text, documents[i].text, separator, i + 1 < documents.size());
      lf_line_ends = lf_line_ends && CrLfLineEnds(documents[i].text);
    }
    outputs.push_back({o.file, ToExactHostText(text, lf_line_ends)});
  } else {
    // The folder must exist before WriteOutputs creates files in it.
    if (!EnsureHostFolder(o.folder)) {
      Error("kann den Ordner " + o.folder + " nicht anlegen");
      return 1;
    }
    // Each file holds one document, so each decides its own line ends and none ends with a
    // separator. Separators inside the text are still escaped. The file name is made from the
    // unescaped text.
    for (const StoredDocument& d : documents) {
      std::string text;
      AppendForLese(text, d.text, separator, false);
      outputs.push_back(
          {o.folder + "/" +
               DocumentFileName(d.number, d.text, config.HeaderSkip(), config.LinePrefix()),
           ToExactHostText(text, CrLfLineEnds(d.text))});
    }
  }
  if (!WriteOutputs(outputs, o.force)) return 1;
  Say(stdout, std::to_string(documents.size()) +
                  (documents.size() == 1 ? " Dokument nach " : " Dokumente nach ") +
                  (o.file.empty() ? o.folder : o.file) + " geschrieben");
  // What could not be read is named: the export is not complete.
  for (const SkippedDocument& s : skipped) {
    Error("Dokument " + std::to_string(s.number) + " ausgelassen: " + s.reason);
  }
  // Skipped documents give status 1 although the files of the others have been written and stay.
  return skipped.empty() ? 0 : 1;
}

}  // namespace kv::exporter
