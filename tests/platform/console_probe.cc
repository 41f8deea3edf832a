// console_probe LINES [MAX [FLAGS]]: reads LINES lines through the standard
// console (each kept to MAX characters, default 79) and writes each back as
// "[line]" CR LF, then "<end>" when the input had ended. FLAGS: "c" reads
// command lines (history, Ctrl-C clears the line) instead of answers, "i"
// catches Ctrl-C, "p" writes the prompt "> " before each read; after a read
// cut short by Ctrl-C it writes "<interrupted>". Used by the console tests to
// watch the real console from outside.
#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/interrupt.h"

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  int lines = argc > 1 ? std::atoi(argv[1]) : 1;
  size_t max = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 79;
  const std::string flags = argc > 3 ? argv[3] : "";
  const kv::LineUse use =
      flags.find('c') != std::string::npos ? kv::LineUse::kCommand : kv::LineUse::kAnswer;
  if (flags.find('i') != std::string::npos) kv::CatchInterrupts();
  const bool prompt = flags.find('p') != std::string::npos;
  kv::Console& c = kv::TheConsole();
  for (int i = 0; i < lines; ++i) {
    if (prompt) c.Write("> ");
    std::string line = c.ReadLine(max, use);
    if (kv::Interrupted()) {
      c.Write("<interrupted>\r\n");
      kv::ClearInterrupt();
      continue;
    }
    c.Write("[" + line + "]\r\n");
  }
  if (c.AtEndOfInput()) c.Write("<end>");
  return 0;  // output still buffered here: the exit flush must write it
}
