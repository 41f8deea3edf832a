// The crash loop: a session of a program killed, or its power cut, at each of
// its host changes in turn; after each, the user's next step; then the files
// compared with those of the session run without a crash, and the database
// on drive A checked by the database checker (no problem beyond those of the
// uninterrupted run).
#ifndef KV_TESTS_SUPPORT_CRASH_LOOP_H_
#define KV_TESTS_SUPPORT_CRASH_LOOP_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kv::test {

// The files of a folder tree by their path relative to its root.
using FileTree = std::map<std::string, std::string>;
FileTree TakeTree(const std::string& root);
// Makes the tree under `root` hold exactly `tree` (folders are kept).
void PutTree(const std::string& root, const FileTree& tree);

// The number of partial power cuts sampled at each host change: KV_CRASH_SAMPLES,
// else 20 with KV_CRASH_FULL=1, else 2.
uint32_t CrashSamples();

struct CrashLoop {
  std::string root;               // the program directory
  std::function<void()> session;  // the session under test (runs in a child)
  std::function<void()> next;     // the user's next step (runs in a child)
  // The files whose bytes must equal the uninterrupted run's (paths relative
  // to the root); the rest of the tree is not compared.
  std::vector<std::string> compared;
  // Where a crash may rightly leave less done than the whole session (a
  // session that enters several documents, say): the trees, after the next
  // step, that are accepted besides the uninterrupted one.
  std::vector<FileTree> accepted;
  // Applied to each compared file before the comparison (path, bytes).
  std::function<std::string(const std::string&, const std::string&)> normalize;
  // Checks run on the tree after the next step; returns what is wrong ("" = nothing).
  std::function<std::string()> check;
  // Every stride-th host change is tried (KV_CRASH_FULL=1 tries each one).
  uint32_t stride = 1;
  // Partial power cuts sampled at each host change tried (CrashSamples()).
  uint32_t samples = CrashSamples();
};

struct CrashLoopResult {
  uint32_t steps = 0;                 // host changes of the uninterrupted session
  uint32_t tried = 0;                 // crashes tried (all kinds together)
  uint32_t sampled = 0;               // of them, partial power cuts
  std::vector<std::string> failures;  // "kill at 12 (write DOC.KV0): differs: A/DOC.KV0", ...
};

// Runs the loop from the tree as it stands; leaves the tree of the
// uninterrupted session and next step in place. At each host change tried:
// a kill, a power cut that keeps nothing unsynced, and `samples` partial
// power cuts, the k-th with the seed k << 32 | n (for a failure named
// "partial power cut 3 at 17" the seed is 3 << 32 | 17). With `only`, just
// those host changes are tried (for a crash at a named step). KV_CRASH_LOG=1
// prints the session's host changes first.
CrashLoopResult RunCrashLoop(const CrashLoop& loop, const std::vector<uint32_t>* only = nullptr);

// The host changes of `session` run from the tree as it stands (see
// kv::HostChangeLog); the tree is put back afterwards.
std::vector<std::string> SessionLog(const std::string& root, const std::function<void()>& session);

// The number (from 1) of the first host change of `log` from `from` on that
// starts with `what` ("write ACCESS.KV0"); 0 when there is none.
uint32_t FindChange(const std::vector<std::string>& log, const std::string& what,
                    uint32_t from = 1);

// `stride`, or 1 when KV_CRASH_FULL=1 asks for every step.
uint32_t CrashStride(uint32_t stride);

// Prints the counts of a loop (for the record of what was tried).
void ReportCrashLoop(const std::string& name, const CrashLoopResult& result);

}  // namespace kv::test

#endif  // KV_TESTS_SUPPORT_CRASH_LOOP_H_
