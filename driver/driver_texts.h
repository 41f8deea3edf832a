// The driver's own lines, in German like the rest of the system, as code
// page 437 bytes (written through the console, which converts them for a
// UTF-8 terminal). \204 = a umlaut, \224 = o umlaut, \201 = u umlaut.
#ifndef KV_DRIVER_DRIVER_TEXTS_H_
#define KV_DRIVER_DRIVER_TEXTS_H_

#include <string>
#include <string_view>

namespace kv::driver::text {

inline constexpr std::string_view kPrefix = "kv: ";

inline std::string ProgramNotFound(std::string_view word) {
  return "Programm nicht gefunden: " + std::string(word);
}
inline std::string CannotStart(std::string_view word) {
  return std::string(word) + " kann nicht gestartet werden";
}
inline std::string StoppedByCtrlC(std::string_view word) {
  return std::string(word) + " durch Strg-C unterbrochen";
}
inline constexpr std::string_view kChainStoppedByCtrlC = "durch Strg-C unterbrochen";
inline std::string StoppedBySignal(std::string_view word, int signal) {
  return std::string(word) + " durch Signal " + std::to_string(signal) + " beendet";
}
// The word processor of KVSYS.COM is not on PATH.
inline std::string WordProcessorNotFound(std::string_view word) {
  return "Textverarbeitung \"" + std::string(word) +
         "\" nicht gefunden (eine andere: belmora install)";
}
inline constexpr std::string_view kPressReturn = "Weiter mit RETURN ";
inline std::string NoSuchFileOrDisk(std::string_view name) {
  return "Datei oder Platte nicht vorhanden: " + std::string(name);
}
inline std::string CannotPrepareForEditor(std::string_view name) {
  return std::string(name) + " kann nicht f\201r die Textverarbeitung vorbereitet werden";
}
inline std::string CannotTakeBackFromEditor(std::string_view name) {
  return std::string(name) + " kann nicht von der Textverarbeitung \201bernommen werden";
}
inline std::string BatchFileNotFound(std::string_view file) {
  return "Stapeldatei nicht gefunden: " + std::string(file);
}
// kv started where there is no KV.BAT: not a program directory.
inline constexpr std::string_view kNoProgramDirectory1 =
    "Kein KV.BAT in diesem Verzeichnis. kv startet im Programmverzeichnis,";
inline constexpr std::string_view kNoProgramDirectory2 =
    "das KVSYS.COM, KVTERM.DAT und KV.BAT (von KVINST) enth\204lt;";
inline constexpr std::string_view kNoProgramDirectory3 = "tools/start legt eines an (run/).";
inline std::string EndlessHandOver(std::string_view file) {
  return "Stapeldateien rufen einander auf, ohne etwas zu starten: " + std::string(file);
}

}  // namespace kv::driver::text

#endif  // KV_DRIVER_DRIVER_TEXTS_H_
