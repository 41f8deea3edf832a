/*
 * Looks at descriptor 0 by its kind and consumes nothing, so the program started next still finds
 * all the input.
 */
#include "driver/input_end.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::driver {

bool StdinAtEnd() {
  if (::isatty(0) == 1) return false;
  struct stat st;
  if (::fstat(0, &st) != 0) return true;  // no stdin at all
  if (S_ISREG(st.st_mode)) {
    off_t pos = ::lseek(0, 0, SEEK_CUR);
    return pos >= 0 && pos >= st.st_size;
  }
  if (S_ISSOCK(st.st_mode)) {
    char c;
    return ::recv(0, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }
  if (S_ISFIFO(st.st_mode)) {
    struct pollfd p = {0, POLLIN, 0};
    if (::poll(&p, 1, 0) != 1) return false;  // writers still there, no data yet
    // A pipe without writers may still hold data: POLLHUP together with POLLIN is not yet the end.
    return (p.revents & POLLHUP) != 0 && (p.revents & POLLIN) == 0;
  }
  return false;
}

}  // namespace kv::driver
