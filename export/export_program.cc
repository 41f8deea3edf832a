#include "export/export_program.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string_view>

#include "common/config.h"
#include "db/database.h"
#include "export/document_source.h"
#include "export/host_text.h"
#include "platform/codepage.h"
#include "platform/host_file.h"

namespace kv::exporter {

const char* const kUsage =
    "usage: kvexport [--drive X] [--force] [--all | --numbers N[-M] | --save N]\n"
    "                (--to FILE | --dir FOLDER)\n"
    "       kvexport [--drive X] [--force] --convert N FILE\n"
    "\n"
    "Writes the documents of a data disk as UTF-8 text with LF line ends. Run it\n"
    "in the program directory, where KVSYS.COM lies; the data disk is the\n"
    "configured default one unless --drive names another.\n"
    "\n"
    "Which documents (default --all):\n"
    "  --all             every document, new and changed ones that the index\n"
    "                    does not cover yet included (their current text)\n"
    "  --numbers N[-M]   the documents numbered N (to M)\n"
    "  --save N          the documents in the save file SAVEnnnn.KV0 number N\n"
    "                    (written by ABSPEICHERN), numbered 1, 2, ... in it\n"
    "Where to (one of):\n"
    "  --to FILE         one file, the documents separated by the configured\n"
    "                    document separator, so that LESE reads them back as\n"
    "                    the same documents\n"
    "  --dir FOLDER      one file per document, named by number and title\n"
    "                    (00005-Title.txt); the folder is made when missing\n"
    "Conversion:\n"
    "  --convert N FILE  the save file SAVEnnnn.KV0 number N as it is, in UTF-8\n"
    "                    with LF line ends\n"
    "Other options:\n"
    "  --drive X         the data disk X (A to P)\n"
    "  --force           replace files that exist; without it nothing is\n"
    "                    written when one of the files exists\n"
    "  --help            this text\n"
    "\n"
    "Only the named file, or the files in the named folder, are written.\n"
    "Characters are converted from code page 437. Exit status 0 on success,\n"
    "1 on failure, 2 for wrong arguments.\n";

namespace {

enum class Source { kAll, kNumbers, kSave, kConvert };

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

void Error(const std::string& what) { std::fprintf(stderr, "kvexport: %s\n", what.c_str()); }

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
  auto set_source = [&](Source s) {
    if (o.source_given) {
      Error("give only one of --all, --numbers, --save, --convert");
      return false;
    }
    o.source = s;
    o.source_given = true;
    return true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        Error(a + " needs " + what);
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
      const std::string* v = value("a drive letter");
      if (!v) return false;
      const char d = v->size() == 1 ? static_cast<char>(std::toupper((*v)[0])) : 0;
      if (d < 'A' || d > 'P') {
        Error("not a drive letter A to P: " + *v);
        return false;
      }
      o.drive = d;
    } else if (a == "--numbers") {
      const std::string* v = value("a number or a range N-M");
      if (!v || !set_source(Source::kNumbers)) return false;
      const size_t dash = v->find('-');
      auto from = Number(std::string_view(*v).substr(0, dash), 65535);
      auto to =
          dash == std::string::npos ? from : Number(std::string_view(*v).substr(dash + 1), 65535);
      if (!from || !to || *to < *from) {
        Error("not a number or a range N-M: " + *v);
        return false;
      }
      o.from = *from;
      o.to = *to;
    } else if (a == "--save" || a == "--convert") {
      const std::string* v = value("a save file number 0 to 9999");
      if (!v || !set_source(a == "--save" ? Source::kSave : Source::kConvert)) return false;
      auto n = Number(*v, 9999);
      if (!n) {
        Error("not a save file number 0 to 9999: " + *v);
        return false;
      }
      o.save = *n;
      if (o.source == Source::kConvert) {
        const std::string* f = value("a file to write");
        if (!f) return false;
        o.file = *f;
      }
    } else if (a == "--to") {
      const std::string* v = value("a file to write");
      if (!v) return false;
      o.file = *v;
    } else if (a == "--dir") {
      const std::string* v = value("a folder");
      if (!v) return false;
      o.folder = *v;
    } else {
      Error("unknown argument: " + a);
      return false;
    }
  }
  if (o.help) return true;
  if (o.source != Source::kConvert && o.file.empty() == o.folder.empty()) {
    Error("give one of --to FILE and --dir FOLDER");
    return false;
  }
  if (o.source == Source::kConvert && !o.folder.empty()) {
    Error("--convert writes one file: no --dir");
    return false;
  }
  return true;
}

std::string SaveFileName(char drive, unsigned n) {
  char name[16];
  std::snprintf(name, sizeof name, "%c:SAVE%04u.KV0", drive, n % 10000);
  return name;
}

struct Output {
  std::string path;
  std::string bytes;
};

bool WriteOutputs(const std::vector<Output>& outputs, bool force) {
  if (!force) {
    for (const Output& o : outputs) {
      if (HostFileExists(o.path)) {
        Error(o.path + " exists: nothing written (--force replaces it)");
        return false;
      }
    }
  }
  for (const Output& o : outputs) {
    HostFileWriter writer;
    if (writer.Create(o.path, force) != kOk) {
      Error("cannot create " + o.path);
      return false;
    }
    const bool written = writer.Write(o.bytes) == kOk;
    if (writer.Close() != kOk || !written) {
      // A file cut short is no export: it goes again.
      RemoveHostFile(o.path);
      Error("cannot write " + o.path);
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
    Error("no KVSYS.COM here: run kvexport in the program directory");
    return 1;
  }
  const Configuration& config = Config();
  const char drive = o.drive != 0 ? o.drive : config.DefaultDisk();
  const std::string separator = config.DocumentSeparator();

  // The documents: number and code page 437 text.
  std::vector<StoredDocument> documents;
  std::string error;
  if (o.source == Source::kSave || o.source == Source::kConvert) {
    std::string text;
    if (!ReadSaveFile(SaveFileName(drive, o.save), text, error)) {
      Error(error);
      return 1;
    }
    if (o.source == Source::kConvert) {
      if (!WriteOutputs({{o.file, ToHostText(text)}}, o.force)) return 1;
      std::printf("kvexport: %s written to %s\n", SaveFileName(drive, o.save).c_str(),
                  o.file.c_str());
      return 0;
    }
    unsigned k = 0;
    for (std::string& part : SplitDocuments(text, separator)) {
      documents.push_back({static_cast<uint16_t>(++k), std::move(part)});
    }
  } else {
    const unsigned from = o.source == Source::kNumbers ? o.from : db::kFirstDocumentNumber;
    const unsigned to = o.source == Source::kNumbers ? o.to : 65535;
    if (!ReadDocuments(drive, static_cast<uint16_t>(from), static_cast<uint16_t>(to), documents,
                       error)) {
      Error(error);
      return 1;
    }
  }

  std::vector<Output> outputs;
  if (!o.file.empty()) {
    if (separator.empty() && documents.size() > 1) {
      Error("no document separator is configured: use --dir");
      return 1;
    }
    Output out{o.file, {}};
    const std::string host_separator = Cp437ToUtf8(separator);
    for (size_t i = 0; i < documents.size(); ++i) {
      if (i > 0) out.bytes += host_separator;
      out.bytes += ToHostText(documents[i].text);
    }
    outputs.push_back(std::move(out));
  } else {
    if (!EnsureHostFolder(o.folder)) {
      Error("cannot make the folder " + o.folder);
      return 1;
    }
    for (const StoredDocument& d : documents) {
      outputs.push_back(
          {o.folder + "/" +
               DocumentFileName(d.number, d.text, config.HeaderSkip(), config.LinePrefix()),
           ToHostText(d.text)});
    }
  }
  if (!WriteOutputs(outputs, o.force)) return 1;
  std::printf("kvexport: %zu document%s written to %s\n", documents.size(),
              documents.size() == 1 ? "" : "s", o.file.empty() ? o.folder.c_str() : o.file.c_str());
  return 0;
}

}  // namespace kv::exporter
