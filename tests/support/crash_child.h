// Running a piece of a test in a child process, so that a crash armed in the
// fault seam ends the child and not the test.
#ifndef KV_TESTS_SUPPORT_CRASH_CHILD_H_
#define KV_TESTS_SUPPORT_CRASH_CHILD_H_

#include <functional>

namespace kv::test {

// Runs `body` in a forked child that then ends with status 0; returns the
// child's exit status (kv::kCrashExitStatus after a crash of the seam), or
// -1 when it ended by a signal.
int RunInChild(const std::function<void()>& body);

}  // namespace kv::test

#endif  // KV_TESTS_SUPPORT_CRASH_CHILD_H_
