// Whether the shared input stream has ended, found out without reading it.
#ifndef KV_DRIVER_INPUT_END_H_
#define KV_DRIVER_INPUT_END_H_

namespace kv::driver {

// True when stdin is not a terminal and nothing more can be read from it: a
// regular file read to its end, a pipe whose writers are gone and which holds
// no data, or a socket shut down for reading. Any other stdin (a terminal, a
// pipe still open for writing, a device) counts as not ended.
bool StdinAtEnd();

}  // namespace kv::driver

#endif  // KV_DRIVER_INPUT_END_H_
