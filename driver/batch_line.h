// One line of a batch file as the driver understands it.
//
// A line is a command word and, after the first blank, its argument. The word
// names (looked up in this order, without regard to case):
//   - a program of the system: an executable beside the kv executable
//     (KVMENY, KVNEW, KVUPD, KVMAIN, KVINST, KVADAPT); it runs, and the batch
//     file goes on with its next line;
//   - a batch file NAME.BAT in the program directory (KV, KV0, KV1): control
//     passes to it for good;
//   - anything else: an outside command (the word processor), run with the
//     argument as the system name of the file to edit.
#ifndef KV_DRIVER_BATCH_LINE_H_
#define KV_DRIVER_BATCH_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace kv::driver {

struct BatchLine {
  std::string word;      // as written
  std::string argument;  // the rest, blanks around it removed
};

// Splits the text of a batch file into its non-empty lines (CR LF, LF or CR
// ended; a 0x1A ends the file).
std::vector<BatchLine> ParseBatch(std::string_view text);

// Upper case of the ASCII letters.
std::string UpperAscii(std::string_view s);

// The programs of the system, which are expected beside kv.
bool IsSystemProgram(std::string_view upper_word);

}  // namespace kv::driver

#endif  // KV_DRIVER_BATCH_LINE_H_
