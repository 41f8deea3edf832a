// The document copy program kvnew: after the word processor, the work file's
// text goes into the TERM.KV0 chain of the new document, behind the title line
// that the menu stored there.
#ifndef KV_COPYDOC_COPY_PROGRAM_H_
#define KV_COPYDOC_COPY_PROGRAM_H_

namespace kv {

// Acts only when station row 0 says a new document is being written (state
// 1); otherwise changes nothing and shows nothing. Returns the exit status of
// the process (0).
int RunCopyProgram();

}  // namespace kv

#endif  // KV_COPYDOC_COPY_PROGRAM_H_
