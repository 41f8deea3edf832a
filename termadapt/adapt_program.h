// kvadapt, the terminal adaptation program: sets the five terminal sequences
// and the cursor offset in the KVSYS.COM of a copy of the system on a chosen
// drive, from the list in KVTERM.DAT or entered byte by byte. English dialog,
// no terminal sequence of its own.
#ifndef KV_TERMADAPT_ADAPT_PROGRAM_H_
#define KV_TERMADAPT_ADAPT_PROGRAM_H_

namespace kv {

// Runs the whole program. Returns 0 when the configuration was written, 1
// when a file step failed or the input ended first (nothing written then).
int RunAdaptProgram();

}  // namespace kv

#endif  // KV_TERMADAPT_ADAPT_PROGRAM_H_
