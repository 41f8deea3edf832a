/*
 * Gives typed access to the configuration record and loads it from disk. The record is kept as raw
 * bytes in one shared object, and accessors compute their fields from it on each call, so a
 * changed byte takes effect at once.
 */
#include "common/config.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/error_flag.h"
#include "common/messages.h"
#include "common/screen.h"
#include "platform/record_file.h"

namespace kv {

// 0x499 + 1 + 102 is 1280: the last field and the unused tail fill the record exactly.
static_assert(kLineEndFlagAt + 1 + 102 == kConfigSize);
static_assert(kDefaultDiskAt == kDataDiskFlagsAt + 16);

bool Configuration::IsDataDisk(char drive) const {
  if (drive < 'A' || drive > 'P') return false;
  return (image[kDataDiskFlagsAt + static_cast<size_t>(drive - 'A')] & 1) != 0;
}

uint16_t Configuration::HeaderSkip() const { return DecodeLE16(image, kHeaderSkipAt); }

void Configuration::SetString(size_t at, size_t max_chars, std::string_view value) {
  if (at + 1 + max_chars > kConfigSize) return;
  size_t n = std::min(value.size(), max_chars);
  // Only the length and the characters are written; older bytes behind a shorter value stay but
  // are not read back.
  image[at] = static_cast<uint8_t>(n);
  std::copy(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n),
            image.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

void Configuration::SetSequence(Sequence s, std::span<const uint8_t> bytes) {
  size_t at = kSequencesAt + kSequenceSlot * static_cast<size_t>(s);
  // Leaves room for at least one end mark: 3 bytes are followed by 13 of 0xFF.
  size_t n = std::min(bytes.size(), kSequenceSlot - 1);
  for (size_t i = 0; i < kSequenceSlot; ++i) image[at + i] = i < n ? bytes[i] : kSequenceEnd;
}

std::string Configuration::String(size_t at, size_t max_chars) const {
  // A length byte beyond the field is capped, so 200 in the work extension yields 3 characters.
  size_t n = std::min<size_t>(image[at], max_chars);
  return std::string(reinterpret_cast<const char*>(image.data() + at + 1), n);
}

Configuration& Config() {
  static Configuration config;
  return config;
}

bool LoadConfiguration() {
  // Read into a local record first, so a failed load leaves the shared configuration as it was.
  std::array<uint8_t, kConfigSize> record{};
  RecordFile file;
  Result code = file.Open(kConfigFileName, kConfigSize);
  if (code == kOk) code = file.Read(0, record);
  // A file cut short holds no configuration: read as it stands, its missing
  // tail would leave no disk letter and no command that can be typed.
  if (code == kOk) {
    auto bytes = file.SizeInBytes();
    if (!bytes || *bytes < kConfigSize) code = kEndOfFile;
  }
  if (file.IsOpen()) file.Close();
  if (code != kOk) {
    WriteLine(std::string(msg::kReadWriteError) + kConfigFileName);
    SetErrorFlag();
    return false;
  }
  Config().image = record;
  return true;
}

}  // namespace kv
