#include "install/install_dialog.h"

#include <string>
#include <string_view>

#include "common/command.h"
#include "common/config.h"
#include "common/screen.h"
#include "platform/console.h"

namespace kv::install {
namespace {

constexpr size_t kAnswerMax = 10;
constexpr size_t kWordProcessorMax = 8;
constexpr char kFirstDataDisk = 'A';
constexpr char kLastDataDisk = 'O';  // the installation admits A to O
constexpr size_t kDataDiskCount = kLastDataDisk - kFirstDataDisk + 1;
constexpr size_t kDefaultDiskBytes = 8;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// End of input leaves the question unanswered (an empty answer is refused, so
// asking again would never end).
bool Ended(const std::string& answer) { return answer.empty() && InputEnded(); }

// At a terminal a question asked again says why first (piped, the bell
// alone, as the dialog always had it).
void SayWhy(std::string_view reason) {
  if (!TheConsole().IsTerminal()) return;
  WriteLine(reason);
}

}  // namespace

bool AskWordProcessor() {
  // At a terminal the command recorded so far comes first.
  const std::string current = Config().WordProcessor();
  if (TheConsole().IsTerminal() && !current.empty()) {
    WriteLine();
    Write("Bisher eingetragen: " + current);
  }
  for (;;) {
    WriteLine();
    Write("Wie ist der Name des Textverarbeitungsprogramms? ");
    std::string answer = ReadLine(kAnswerMax);
    if (Ended(answer)) return false;
    if (!answer.empty() && answer.size() <= kWordProcessorMax) {
      for (char& c : answer) c = Upper(c);
      Config().SetString(kWordProcessorAt, kWordProcessorMax, answer);
      WriteLine();
      return true;
    }
    Bell();
    SayWhy(answer.empty() ? "Kein Name eingegeben: der Name hat 1 bis 8 Zeichen."
                          : "Der Name ist zu lang: er hat h\224chstens 8 Zeichen.");
  }
}

bool AskDataDisks() {
  Configuration& config = Config();
  for (;;) {
    EraseLineEnd();
    WriteLine("Welche logische Platte wird f\201r die Dokumente verwendet? ");
    WriteLine("Geben Sie alle Platten an, die Sie verwenden wollen, z.B. ABC");
    Write("Geben Sie die Buchstaben der Platten ein ");
    std::string answer = ReadLine(kAnswerMax);
    if (Ended(answer)) return false;

    for (size_t i = 0; i < kDataDiskCount; ++i) config.image[kDataDiskFlagsAt + i] = 0;
    bool valid = !answer.empty();
    for (char& c : answer) {
      c = Upper(c);
      if (c >= kFirstDataDisk && c <= kLastDataDisk) {
        config.image[kDataDiskFlagsAt + static_cast<size_t>(c - kFirstDataDisk)] = 1;
      } else {
        Bell();
        valid = false;
      }
    }
    if (!valid) {
      if (answer.empty()) Bell();
      SayWhy(answer.empty() ? "Keine Platte eingegeben: mindestens ein Buchstabe von A bis O."
                            : "Nur die Buchstaben A bis O, ohne Leerzeichen, bezeichnen Platten.");
      continue;
    }
    for (size_t i = 0; i < kDefaultDiskBytes; ++i) {
      config.image[kDefaultDiskAt + i] = static_cast<uint8_t>(answer.back());
    }
    WriteLine();
    return true;
  }
}

}  // namespace kv::install
