// Texts shared by the German programs, as code page 437 bytes.
// (Octal escapes: \204 = a umlaut, \224 = o umlaut, \201 = u umlaut,
//  \216 = A umlaut, \231 = O umlaut, \232 = U umlaut, \341 = sharp s.)
#ifndef KV_COMMON_MESSAGES_H_
#define KV_COMMON_MESSAGES_H_

#include <string_view>

namespace kv::msg {

inline constexpr std::string_view kBannerTitle = "Belmora               ";         // 22
inline constexpr std::string_view kInstallBannerTitle = "Korvex  Ver 3.1       ";  // 22
inline constexpr std::string_view kBannerDashes = "----------------------";        // 22
inline constexpr std::string_view kMenuSubtitle = "                        ";      // 24
inline constexpr std::string_view kEnterCommand = "Befehl eingeben: ";
inline constexpr std::string_view kUnknownCommand = "Unbekannter Befehl";
inline constexpr std::string_view kArgumentRequired = "Zus\204tzliche Angabe erforderlich";
inline constexpr std::string_view kUnknownValue = "Unbekannter Wert";
// The question of the search's paged lists.
inline constexpr std::string_view kEnoughSeen = "Genug gesehen? ";
inline constexpr std::string_view kAmbiguous = "";
inline constexpr std::string_view kDataDisk = "Datenplatte: ";
inline constexpr std::string_view kPromptSeparator = ". ";
inline constexpr std::string_view kNoteTheError = "Notieren Sie die Fehlermeldung";
inline constexpr std::string_view kPressReturn = "und dr\201cken Sie RETURN";
inline constexpr std::string_view kReadWriteError = "Schreib/Lesefehler auf Datei: ";
// The line after a file error report when the step failed because the disk
// is full (the report's code is 3 then).
inline constexpr std::string_view kDiskFull = "Der Datentr\204ger ist voll";
// An entry that DOC.KV0 cannot hold: kNoRoomFor, the text bytes that still
// fit, kNoRoomUnit.
inline constexpr std::string_view kNoRoomFor = "Datenbank voll: Platz f\201r h\224chstens ";
inline constexpr std::string_view kNoRoomUnit = " Zeichen";
inline constexpr std::string_view kCloseError = "Fehler bei Dateiabschluss: ";
inline constexpr std::string_view kOpenError = "Fehler beim \231ffnen der Datei: ";
inline constexpr std::string_view kYesNoTable = "JA$NEIN$$";

}  // namespace kv::msg

#endif  // KV_COMMON_MESSAGES_H_
