// Reading the list of predefined terminals from KVTERM.DAT.
#ifndef KV_TERMADAPT_TERMINAL_LIST_H_
#define KV_TERMADAPT_TERMINAL_LIST_H_

#include <optional>
#include <vector>

#include "termadapt/kvterm_format.h"

namespace kv::adapt {

// The terminals of KVTERM.DAT in the program directory: the records before
// the first end mark, at most 128. A failed step writes "Error when <step>
// file KVTERM.DAT. IORESULT = <code>" and gives nullopt.
std::optional<std::vector<term::Record>> ReadTerminalList();

}  // namespace kv::adapt

#endif  // KV_TERMADAPT_TERMINAL_LIST_H_
