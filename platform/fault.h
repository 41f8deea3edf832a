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

#include <cstdint>
#include <optional>

#include "platform/result.h"

namespace kv {

enum class FileStep { kOpen, kCreate, kRead, kWrite, kClose, kDelete, kRename, kCount_ };

void ArmFault(FileStep step, uint32_t nth, Result code, bool persistent = false);
void ClearFaults();
uint32_t StepCount(FileStep step);

// Called by the host layer at the start of each step: counts it and returns
// the armed code when this step is to fail.
std::optional<Result> TakeFault(FileStep step);

}  // namespace kv

#endif  // KV_PLATFORM_FAULT_H_
