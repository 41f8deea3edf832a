#include "platform/fault.h"

#include <array>

namespace kv {
namespace {

struct Armed {
  bool active = false;
  uint32_t at = 0;  // absolute step number that fails (1-based)
  Result code = kOk;
  bool persistent = false;
};

constexpr size_t kKinds = static_cast<size_t>(FileStep::kCount_);
std::array<uint32_t, kKinds> g_counts{};
std::array<Armed, kKinds> g_armed{};

}  // namespace

void ArmFault(FileStep step, uint32_t nth, Result code, bool persistent) {
  size_t k = static_cast<size_t>(step);
  if (k >= kKinds) return;
  Armed& a = g_armed[k];
  a.active = true;
  a.at = g_counts[k] + (nth == 0 ? 1 : nth);
  a.code = code;
  a.persistent = persistent;
}

void ClearFaults() {
  g_counts.fill(0);
  g_armed.fill(Armed{});
}

uint32_t StepCount(FileStep step) {
  size_t k = static_cast<size_t>(step);
  return k < kKinds ? g_counts[k] : 0;
}

std::optional<Result> TakeFault(FileStep step) {
  size_t k = static_cast<size_t>(step);
  if (k >= kKinds) return std::nullopt;
  uint32_t n = ++g_counts[k];
  Armed& a = g_armed[k];
  if (!a.active) return std::nullopt;
  if (n == a.at || (a.persistent && n > a.at)) {
    Result code = a.code;
    if (!a.persistent) a.active = false;
    return code;
  }
  return std::nullopt;
}

}  // namespace kv
