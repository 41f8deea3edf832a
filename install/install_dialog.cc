#include "install/install_dialog.h"

#include <string>

#include "common/command.h"
#include "common/config.h"
#include "common/screen.h"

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

}  // namespace

bool AskWordProcessor() {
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
