// kvinst, the installation program: records the word processor and the data
// disks in KVSYS.COM (record 0 rewritten in place, the file keeps its length)
// and writes the driver batch file KV.BAT.
#ifndef KV_INSTALL_INSTALL_PROGRAM_H_
#define KV_INSTALL_INSTALL_PROGRAM_H_

namespace kv {

// Runs the whole program. Returns 0 after "Installation beendet", 1 after
// "Installation nicht durchgefuehrt".
int RunInstallProgram();

}  // namespace kv

#endif  // KV_INSTALL_INSTALL_PROGRAM_H_
