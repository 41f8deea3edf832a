// A folder whose session lock another process holds: what a second session
// looks like to the programs. The lock is taken before the constructor
// returns and let go when the object ends.
#ifndef KV_TESTS_SUPPORT_HELD_FOLDER_H_
#define KV_TESTS_SUPPORT_HELD_FOLDER_H_

#include <sys/types.h>

#include <string>

namespace kv::test {

class HeldFolder {
 public:
  explicit HeldFolder(const std::string& path);
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // The other process holds the lock (false: it could not take it).
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int done_ = -1;  // written to when the other process is to let go
  bool held_ = false;
};

}  // namespace kv::test

#endif  // KV_TESTS_SUPPORT_HELD_FOLDER_H_
