// Shared set-up of the installation tests: the delivered program directory,
// the screen of the dialog, and a run of kvinst on typed input.
#ifndef KV_TESTS_INSTALL_INSTALL_FIXTURE_H_
#define KV_TESTS_INSTALL_INSTALL_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

#include "common/config.h"
#include "common/default_config.h"
#include "install/install_program.h"
#include "platform/console.h"
#include "tests/support/test_env.h"

namespace kv::test {

// The delivered terminal: ANSI, no init or exit sequence.
inline const std::string kClear = "\x1B[H\x1B[2J";
inline const std::string kErase = "\x1B[K";
// Depends on kClear above: these strings are built at start-up in the order they are defined, so a
// part must come before the whole.
inline const std::string kBanner = kClear +
                                   "Korvex  Ver 3.1         Installation\r\n"
                                   "------------------------------------\r\n"
                                   "\r\n";
inline const std::string kWordProcessorQuestion =
    "\r\nWie ist der Name des Textverarbeitungsprogramms? ";
// Begins with the erase sequence rather than a line break; the tests add the break after the
// accepted name themselves.
inline const std::string kDiskQuestion = kErase +
                                         "Welche logische Platte wird f\201r die Dokumente "
                                         "verwendet? \r\n"
                                         "Geben Sie alle Platten an, die Sie verwenden wollen, "
                                         "z.B. ABC\r\n"
                                         "Geben Sie die Buchstaben der Platten ein ";
inline const std::string kDone = "Installation beendet\r\n";
inline const std::string kNotDone = "Installation nicht durchgefuehrt\r\n";
inline const std::string kDriverBatch = "KVMENY\r\nKV0\r\n";

class InstallTest : public ProgramDirTest {
 protected:
  // Runs the installation once on the given typed lines and returns what it sent to the screen;
  // the return code stays in rc_. The console is a local object, so it is detached before the
  // function ends, or a pointer to a dead object would remain. Without at_terminal the input
  // counts as piped, and the dialog leaves out its explanations.
  std::string Run(const std::string& input, bool at_terminal = false) {
    StringConsole console(input);
    console.SetTerminal(at_terminal);
    SetConsole(&console);
    rc_ = RunInstallProgram();
    SetConsole(nullptr);
    return console.output();
  }
  std::string ConfigFile() { return ReadFileBytes(dir_.Path("KVSYS.COM")); }
  std::string DriverBatch() { return ReadFileBytes(dir_.Path("KV.BAT")); }
  bool HasDriverBatch() { return FileExistsOnHost(dir_.Path("KV.BAT")); }

  // The delivered record, against which the tests measure what a run changed.
  const std::string original_ = ConfigBytes(DefaultConfiguration());
  // Holds -1 until the first run; the tests expect 0 for success and 1 for an installation not
  // carried out.
  int rc_ = -1;
};

}  // namespace kv::test

#endif  // KV_TESTS_INSTALL_INSTALL_FIXTURE_H_
