// kvfakeedit: a scripted stand-in for the word processor, for tests.
//
//   kvfakeedit FILE
//
// Writes into FILE (a host path, as the driver passes it) the text given by
// the environment variable KVFAKE_TEXT, or, when that is unset, the contents
// of the file named by KVFAKE_TEXT_FILE. With KVFAKE_APPEND=1 the text is
// appended to the file instead of replacing it. Without either variable the
// file is left as it is. When KVFAKE_LOG names a file, one line "FILE" is
// appended to it for every call, so a test can see which files were edited.
// It reads nothing from stdin. Exit status 0 on success, 1 on failure.
//
// This is a test tool: unlike the system's programs it takes its script from
// the environment.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(const char* path, std::string& out) {
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) return false;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return n == 0;
}

bool AppendLine(const char* path, const std::string& line) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, line + "\n");
  return ::close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    WriteAll(2, "usage: kvfakeedit FILE\n");
    return 1;
  }
  const char* target = argv[1];
  if (const char* log = std::getenv("KVFAKE_LOG")) {
    if (!AppendLine(log, target)) return 1;
  }
  std::string text;
  if (const char* t = std::getenv("KVFAKE_TEXT")) {
    text = t;
  } else if (const char* f = std::getenv("KVFAKE_TEXT_FILE")) {
    if (!ReadAll(f, text)) return 1;
  } else {
    return 0;
  }
  const char* append = std::getenv("KVFAKE_APPEND");
  int flags = O_WRONLY | O_CREAT | ((append && std::strcmp(append, "1") == 0) ? O_APPEND : O_TRUNC);
  int fd = ::open(target, flags, 0644);
  if (fd < 0) return 1;
  bool ok = WriteAll(fd, text);
  return (::close(fd) == 0 && ok) ? 0 : 1;
}
