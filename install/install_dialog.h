// The two questions of the installation: the word processor command and the
// drives that hold databases. Each is repeated, after the bell, until the
// answer is valid; both change only the system configuration in memory.
#ifndef KV_INSTALL_INSTALL_DIALOG_H_
#define KV_INSTALL_INSTALL_DIALOG_H_

namespace kv::install {

// 1 to 8 characters, stored in upper case as the word processor command.
// Returns false when the input ended first.
bool AskWordProcessor();

// Letters A to O, each admitting that drive; the last one becomes the
// default data disk (all 8 bytes). Returns false when the input ended first.
bool AskDataDisks();

}  // namespace kv::install

#endif  // KV_INSTALL_INSTALL_DIALOG_H_
