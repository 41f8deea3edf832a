// The configuration file X:KVSYS.COM of the copy being adapted: the drive
// question, reading the record and writing it back.
//
// A failed step rings the bell and writes "Error when <step> file
// X:KVSYS.COM. IORESULT = <code>". Any non-zero result code counts as a
// failure (a short or unreadable record is never taken for a configuration).
#ifndef KV_TERMADAPT_CONFIG_FILE_H_
#define KV_TERMADAPT_CONFIG_FILE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/config.h"

namespace kv::adapt {

using ConfigImage = std::array<uint8_t, kConfigSize>;

// Asks for the drive until the answer is one letter A to P; nullopt when the
// input ended.
std::optional<char> AskDrive();

// Opens, reads and closes "X:KVSYS.COM" of `drive`. Returns the file name,
// or nullopt when a step failed (reported).
std::optional<std::string> ReadConfig(char drive, ConfigImage& image);

// Replaces the file with exactly the 1280 bytes of `image`. The record is
// written to X:KVSYS.NEW first and that file then takes the old one's name,
// so a failing disk never leaves the copy without its configuration. Returns
// false when a step failed (reported).
bool WriteConfig(const std::string& name, const ConfigImage& image);

}  // namespace kv::adapt

#endif  // KV_TERMADAPT_CONFIG_FILE_H_
