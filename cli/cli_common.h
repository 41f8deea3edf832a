// What the subcommands of kvcli share: exit statuses, arguments, the data
// disk a subcommand works on.
#ifndef KV_CLI_CLI_COMMON_H_
#define KV_CLI_CLI_COMMON_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/screen_capture.h"
#include "platform/session_lock.h"

namespace kv::cli {

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // nothing selected, a file not read, the database full
inline constexpr int kExitUsage = 2;   // a bad step or argument, a disk that cannot serve
inline constexpr int kExitInUse = kInUseExitStatus;
inline constexpr int kExitInterrupted = 130;

// Writes "belmora: " and the UTF-8 line to stderr.
void Say(std::string_view line);

// An argument as the system's code page 437 text: under a UTF-8 locale it is
// converted (characters without a form there transliterated), otherwise its
// bytes are taken as they are, as the console does with typed input.
std::string FromLocale(std::string_view argument);

// True when `text` holds a control character (a line end, a tab, ...).
bool HasControl(std::string_view text);

// The options of one subcommand: "--name VALUE" and "--name" flags, then
// the other arguments ("--" ends the options).
class Arguments {
 public:
  explicit Arguments(std::vector<std::string> args) : args_(std::move(args)) {}
  // Takes the next argument. nullopt at the end.
  std::optional<std::string> Next();
  // The value of an option: the next argument, or nullopt (with the reason
  // said) when there is none.
  std::optional<std::string> Value(std::string_view option);
  // True once "--" was taken: the rest are operands whatever they look like.
  bool options_ended() const { return options_ended_; }

 private:
  std::vector<std::string> args_;
  size_t next_ = 0;
  bool options_ended_ = false;
};

// "X" or "X:" (A to P, either case) as the drive letter; 0 otherwise.
char DriveLetter(std::string_view value);

// The data disk a subcommand works on, opened for its run: the configuration
// KVSYS.COM of the program directory (the current directory) loaded, the
// disk selected (the configured one unless `drive` names another) and the
// program directory and the disk locked. Returns 0 when ready, otherwise
// the exit status (the reason said): 2 without a configuration or for a
// drive that is no data disk, 3 when the system is in use.
int OpenDataDisk(SessionGuard& guard, ScreenCapture& screen, char drive);

// The hint for a disk without a database.
std::string NotPreparedLine(char drive);

// The number of documents waiting for the update on the selected disk, read
// from its ACCESS.KV0 (opened for reading only); nullopt when it cannot be
// read.
std::optional<uint16_t> PendingCount();

}  // namespace kv::cli

#endif  // KV_CLI_CLI_COMMON_H_
