// console_probe LINES [MAX]: reads LINES lines through the standard console
// (each kept to MAX characters, default 79) and writes each back as
// "[line]" CR LF, then "<end>" when the input had ended. Used by the console
// tests to watch the real console from outside.
#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/console.h"

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  int lines = argc > 1 ? std::atoi(argv[1]) : 1;
  size_t max = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 79;
  kv::Console& c = kv::TheConsole();
  for (int i = 0; i < lines; ++i) {
    std::string line = c.ReadLine(max);
    c.Write("[" + line + "]\r\n");
  }
  if (c.AtEndOfInput()) c.Write("<end>");
  return 0;  // output still buffered here: the exit flush must write it
}
