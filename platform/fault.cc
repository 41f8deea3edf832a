#include "platform/fault.h"

namespace kv {

namespace fault_internal {

std::array<uint32_t, kKinds> g_counts{};
bool g_any_armed = false;

namespace {

struct Armed {
  bool active = false;
  uint32_t at = 0;  // absolute step number that fails (1-based)
  Result code = kOk;
  bool persistent = false;
};

std::array<Armed, kKinds> g_armed{};

void UpdateAnyArmed() {
  g_any_armed = false;
  for (const Armed& a : g_armed) g_any_armed = g_any_armed || a.active;
}

}  // namespace

std::optional<Result> ArmedCode(size_t kind, uint32_t n) {
  Armed& a = g_armed[kind];
  if (!a.active) return std::nullopt;
  if (n == a.at || (a.persistent && n > a.at)) {
    Result code = a.code;
    if (!a.persistent) {
      a.active = false;
      UpdateAnyArmed();
    }
    return code;
  }
  return std::nullopt;
}

}  // namespace fault_internal

using namespace fault_internal;

void ArmFault(FileStep step, uint32_t nth, Result code, bool persistent) {
  size_t k = static_cast<size_t>(step);
  if (k >= kKinds) return;
  Armed& a = g_armed[k];
  a.active = true;
  a.at = g_counts[k] + (nth == 0 ? 1 : nth);
  a.code = code;
  a.persistent = persistent;
  g_any_armed = true;
}

void ClearFaults() {
  g_counts.fill(0);
  g_armed.fill(Armed{});
  g_any_armed = false;
}

uint32_t StepCount(FileStep step) {
  size_t k = static_cast<size_t>(step);
  return k < kKinds ? g_counts[k] : 0;
}

}  // namespace kv
