/*
 * Replays a session on a folder tree with a crash armed at chosen host changes, and collects as
 * text what is wrong after the step that follows. RunCrashLoop logs and counts the changes of a
 * full run, records the tree that run and its next step leave, then puts the starting tree back
 * before each crash. Sessions and next steps run in forked children, so their results come back
 * only through files, a pipe or the exit status. The tree on disk is shared by all these runs,
 * which makes the order of restoring it matter.
 */
#include "tests/support/crash_loop.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "check/database_check.h"
#include "platform/fault.h"
#include "tests/support/crash_child.h"
#include "tests/support/test_env.h"

namespace kv::test {

namespace fs = std::filesystem;

// Only regular files are recorded, so an empty folder leaves no trace in the result.
FileTree TakeTree(const std::string& root) {
  FileTree tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) {
      tree[fs::relative(e.path(), root).string()] = ReadFileBytes(e.path().string());
    }
  }
  return tree;
}

void PutTree(const std::string& root, const FileTree& tree) {
  // The paths are gathered before the first removal, because removing files during a recursive
  // iteration leaves it unspecified what the iterator still visits.
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  for (const auto& f : files) fs::remove(f);
  for (const auto& [path, bytes] : tree) {
    fs::create_directories((fs::path(root) / path).parent_path());
    WriteFileBytes((fs::path(root) / path).string(), bytes);
  }
}

namespace {

// Host changes of the session, counted in a child.
uint32_t CountChanges(const std::function<void()>& session) {
  // The count grows in the child's memory, so it has to come back through a pipe. The session
  // really changes the tree here, and the caller must restore it.
  int pipe_fd[2];
  if (::pipe(pipe_fd) != 0) return 0;
  RunInChild([&] {
    ::close(pipe_fd[0]);
    ClearFaults();
    session();
    const uint32_t n = HostChangeCount();
    (void)!::write(pipe_fd[1], &n, sizeof n);
    ::close(pipe_fd[1]);
  });
  ::close(pipe_fd[1]);
  uint32_t n = 0;
  // With the parent's write end closed, a child that ended before writing gives end of file
  // instead of a wait without end, and the count is 0.
  if (::read(pipe_fd[0], &n, sizeof n) != sizeof n) n = 0;
  ::close(pipe_fd[0]);
  return n;
}

std::string Differences(const CrashLoop& loop, const FileTree& want, const FileTree& got) {
  std::string out;
  // A file that is absent gives nullopt, which differs from an empty file but equals another
  // absence.
  auto bytes = [&](const FileTree& tree, const std::string& name) -> std::optional<std::string> {
    auto it = tree.find(name);
    if (it == tree.end()) return std::nullopt;
    return loop.normalize ? loop.normalize(name, it->second) : it->second;
  };
  for (const std::string& name : loop.compared) {
    if (bytes(want, name) != bytes(got, name)) out += " " + name;
  }
  return out;
}

// "" when the tree as it stands matches `want` or one of the accepted trees;
// otherwise the files that differ from `want`.
std::string Mismatch(const CrashLoop& loop, const FileTree& want) {
  const FileTree got = TakeTree(loop.root);
  const std::string against_want = Differences(loop, want, got);
  if (against_want.empty()) return "";
  // An accepted tree must match in all compared files at once; a mix of files from two accepted
  // trees still counts as a mismatch.
  for (const FileTree& other : loop.accepted) {
    if (Differences(loop, other, got).empty()) return "";
  }
  return against_want;
}

}  // namespace

std::vector<std::string> SessionLog(const std::string& root, const std::function<void()>& session) {
  const FileTree start = TakeTree(root);
  // The log lies beside the root, not in it, because PutTree below would delete it as a file
  // foreign to the starting tree.
  const std::string log_file = root + "/../" + fs::path(root).filename().string() + ".log";
  RunInChild([&] {
    ClearFaults();
    LogHostChanges(true);
    session();
    std::string all;
    for (const std::string& line : HostChangeLog()) all += line + "\n";
    WriteFileBytes(log_file, all);
  });
  PutTree(root, start);
  std::vector<std::string> log;
  const std::string all = ReadFileBytes(log_file);
  fs::remove(log_file);
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find('\n', at);
    log.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return log;
}

uint32_t FindChange(const std::vector<std::string>& log, const std::string& what, uint32_t from) {
  // Changes are numbered from 1 and the vector from 0, so a `from` of 0 is raised to 1 to keep n -
  // 1 in range.
  for (uint32_t n = std::max<uint32_t>(from, 1); n <= log.size(); ++n) {
    if (log[n - 1].starts_with(what)) return n;
  }
  return 0;
}

namespace {

// What the database checker finds on drive A after the next step (nothing
// when the disk holds no database, as after a cut-off VOR that the next
// step did not repeat), one line a problem.
std::set<std::string> DatabaseProblems(const std::string& root) {
  std::set<std::string> problems;
  if (!fs::exists(fs::path(root) / "A" / "ACCESS.KV0") ||
      !fs::exists(fs::path(root) / "A" / "DOC.KV0")) {
    return problems;
  }
  // The checker runs in this process and not in a child, so the fault state is cleared here first.
  ClearFaults();
  const check::CheckReport report =
      check::CheckDatabase('A', check::CheckOptions{.stop_words_as_indexed = true});
  if (report.outcome == check::Outcome::kCannotCheck)
    problems.insert("cannot check: " + report.failure);
  for (const check::Problem& p : report.problems) problems.insert(p.Line());
  return problems;
}

// The problems of `found` that are not `known`, or "".
std::string NewProblems(const std::set<std::string>& found, const std::set<std::string>& known) {
  std::string text;
  for (const std::string& p : found) {
    // Two new problems a and b give "check: a; b".
    if (!known.contains(p)) text += (text.empty() ? "check: " : "; ") + p;
  }
  return text;
}

}  // namespace

CrashLoopResult RunCrashLoop(const CrashLoop& loop, const std::vector<uint32_t>* only) {
  CrashLoopResult result;
  const FileTree start = TakeTree(loop.root);
  // The host changes by name, to say where a failure was.
  const std::vector<std::string> log = SessionLog(loop.root, loop.session);
  if (const char* show = std::getenv("KV_CRASH_LOG"); show != nullptr && *show == '1') {
    for (size_t n = 0; n < log.size(); ++n) std::printf("%4zu %s\n", n + 1, log[n].c_str());
  }
  // Counting runs the session once more and leaves its changes on disk, unlike SessionLog, hence
  // the restore that follows.
  result.steps = CountChanges(loop.session);
  PutTree(loop.root, start);
  RunInChild(loop.session);
  RunInChild(loop.next);
  const FileTree want = TakeTree(loop.root);
  // What the checker finds in the outcomes that are right (a fixture built by
  // hand may have problems of its own); a crash may add none.
  std::set<std::string> known_problems = DatabaseProblems(loop.root);
  for (const FileTree& tree : loop.accepted) {
    PutTree(loop.root, tree);
    known_problems.merge(DatabaseProblems(loop.root));
  }
  // The loop above left the last accepted tree on disk; the check below must see the uninterrupted
  // one.
  PutTree(loop.root, want);
  if (loop.check) {
    const std::string problem = loop.check();
    if (!problem.empty()) result.failures.push_back("uninterrupted: " + problem);
  }
  // The stride is at least 1, without which the loop over the steps would not end.
  const uint32_t stride = CrashStride(loop.stride);
  // The last change is always tried; the stride is spread from there back.
  std::vector<uint32_t> steps;
  if (only != nullptr) {
    steps = *only;
  } else {
    // With 10 changes and a stride of 4 this tries 10, 6 and 2. The comparison with the stride
    // keeps the unsigned n from wrapping below 0.
    for (uint32_t n = result.steps; n >= 1; n = n > stride ? n - stride : 0) steps.push_back(n);
  }
  struct Crash {
    CrashKind kind;
    uint32_t sample;
  };
  std::vector<Crash> crashes = {{CrashKind::kKill, 0}, {CrashKind::kPowerCut, 0}};
  for (uint32_t k = 1; k <= loop.samples; ++k) crashes.push_back({CrashKind::kPartialPowerCut, k});
  for (const uint32_t n : steps) {
    for (const Crash& crash : crashes) {
      const CrashKind kind = crash.kind;
      // The sample is widened before the shift, since shifting a 32-bit value by 32 is undefined.
      // Kills and full power cuts have sample 0, so their seed is n itself.
      const uint64_t seed = uint64_t{crash.sample} << 32 | n;
      const std::string where =
          (kind == CrashKind::kKill       ? std::string("kill")
           : kind == CrashKind::kPowerCut ? std::string("power cut")
                                          : "partial power cut " + std::to_string(crash.sample)) +
          " at " + std::to_string(n) + (n <= log.size() ? " (" + log[n - 1] + ")" : "");
      PutTree(loop.root, start);
      ++result.tried;
      if (kind == CrashKind::kPartialPowerCut) ++result.sampled;
      // The crash is armed in the child only, so the next step, forked from this process, runs
      // without it.
      const int status = RunInChild([&] {
        ClearFaults();
        ArmCrash(kind, n, seed);
        loop.session();
      });
      // Another status means the armed crash did not end the session, for example because n lies
      // past its last change. The tree then proves nothing about a crash, so the next step and the
      // comparisons are skipped.
      if (status != kCrashExitStatus) {
        result.failures.push_back(where + ": the session ended with " + std::to_string(status));
        continue;
      }
      RunInChild(loop.next);
      std::string problem = Mismatch(loop, want);
      // Each name from Mismatch brings its own leading space, giving "differs: A/DOC.KV0".
      if (!problem.empty()) problem = "differs:" + problem;
      const std::string unsound = NewProblems(DatabaseProblems(loop.root), known_problems);
      if (!unsound.empty()) problem += (problem.empty() ? "" : "; ") + unsound;
      if (loop.check) {
        const std::string checked = loop.check();
        if (!checked.empty()) problem += (problem.empty() ? "" : "; ") + checked;
      }
      if (!problem.empty()) result.failures.push_back(where + ": " + problem);
    }
  }
  PutTree(loop.root, want);
  return result;
}

namespace {

bool CrashFull() {
  // Only the exact value "1" switches the full run on; "true" or "01" does not.
  const char* full = std::getenv("KV_CRASH_FULL");
  return full != nullptr && std::strcmp(full, "1") == 0;
}

}  // namespace

uint32_t CrashStride(uint32_t stride) { return CrashFull() ? 1 : std::max<uint32_t>(stride, 1); }

// KV_CRASH_SAMPLES wins over KV_CRASH_FULL. Text that does not start with a number gives 0, and
// then no partial power cuts are tried.
uint32_t CrashSamples() {
  if (const char* samples = std::getenv("KV_CRASH_SAMPLES"); samples != nullptr) {
    return static_cast<uint32_t>(std::strtoul(samples, nullptr, 10));
  }
  return CrashFull() ? 20 : 2;
}

// The partial cuts are part of the crashes tried: 3 steps with 2 samples give 12 crashes, 6 of
// them partial. Failures are only counted here; their texts stay in the result.
void ReportCrashLoop(const std::string& name, const CrashLoopResult& result) {
  std::printf(
      "[ crash loop ] %s: %u host changes, %u crashes tried (%u partial power cuts), %zu failed\n",
      name.c_str(), result.steps, result.tried, result.sampled, result.failures.size());
}

}  // namespace kv::test
