// Fault seam: lets a test make the n-th host file step of a kind fail.
//
// Every host file step counts itself in its kind. A test arms a fault with
// ArmFault(kind, n, code): the n-th step of that kind from now on (1 = the next
// one) does nothing and returns `code`. `persistent` makes every step from the
// n-th on fail. ClearFaults() disarms everything and resets the counters.
// StepCount(kind) tells how many steps of a kind ran since the last clear, so a
// test can first count a session's steps and then loop n over all of them.
#ifndef KV_PLATFORM_FAULT_H_
#define KV_PLATFORM_FAULT_H_

#include <array>
#include <cstdint>
#include <optional>

#include "platform/result.h"

namespace kv {

enum class FileStep { kOpen, kCreate, kRead, kWrite, kClose, kDelete, kRename, kCount_ };

void ArmFault(FileStep step, uint32_t nth, Result code, bool persistent = false);
void ClearFaults();
uint32_t StepCount(FileStep step);

namespace fault_internal {
inline constexpr size_t kKinds = static_cast<size_t>(FileStep::kCount_);
extern std::array<uint32_t, kKinds> g_counts;
extern bool g_any_armed;
std::optional<Result> ArmedCode(size_t kind, uint32_t n);
}  // namespace fault_internal

// Called by the host layer at the start of each step: counts it and returns
// the armed code when this step is to fail. Inline, since it stands in front
// of every record read and write.
inline std::optional<Result> TakeFault(FileStep step) {
  using namespace fault_internal;
  const size_t k = static_cast<size_t>(step);
  if (k >= kKinds) return std::nullopt;
  const uint32_t n = ++g_counts[k];
  if (!g_any_armed) return std::nullopt;
  return ArmedCode(k, n);
}

}  // namespace kv

#endif  // KV_PLATFORM_FAULT_H_
