// The driver kv: the command interpreter that follows the batch files.
//
// Started in the program directory, kv runs KV.BAT. Each line is handled as
// driver/batch_line.h tells: a system program runs and the file goes on with
// its next line; a batch name (KV, KV0, KV1) hands control to that file for
// good (the file is read when control reaches it); anything else runs the
// word processor on the host path of the named file, without a shell.
//
// When the chain ends:
//   - a batch file ends (an empty KV0.BAT after the menu was left);
//   - the shared input has ended (driver/input_end.h) before a program that
//     reads the console (KVMENY, KVMAIN, KVINST, KVADAPT) or the word
//     processor would start: every program takes end of input as its end
//     command, so the chain would only run empty programs from here;
//   - a system program is missing beside kv, or a batch file is missing
//     (reported in one line);
//   - a system program was ended by a signal (Ctrl-C and Ctrl-\ end none of
//     them: see driver/host_process.h; the update ended by Ctrl-C is followed
//     by the menu, KV.BAT, which then says that the update was interrupted);
//   - sixteen batch hand-overs in a row ran no command at all.
// A word processor that cannot be found is reported in one line and the chain
// goes on with the next line, as it does after a word processor that ended
// by a signal.
#ifndef KV_DRIVER_DRIVER_H_
#define KV_DRIVER_DRIVER_H_

namespace kv {

// Returns the exit status of kv: 0 when the chain ended normally, 4
// (kErrorReportedExitStatus) when it ended right after a program that
// reported an error, 3 when another session was at work, 1 when a
// batch file or program was missing, 128 + signal after a system program
// ended by a signal.
int RunDriver();

}  // namespace kv

#endif  // KV_DRIVER_DRIVER_H_
