// Screen texts of the main menu program, as code page 437 bytes.
#ifndef KV_MENU_MENU_TEXTS_H_
#define KV_MENU_MENU_TEXTS_H_

#include <string_view>

namespace kv::menu::text {

// Menu screen.
inline constexpr std::string_view kMenuLine3 = "             ";
inline constexpr std::string_view kMenuLine4 = "INFOrmations-Abfrage         PLATTEn-Statistik  ";
inline constexpr std::string_view kMenuLine5 = "                                                ";
inline constexpr std::string_view kMenuLine6 = "BEENDEN                      WAHL einer Platte";
inline constexpr std::string_view kMenuLine7 =
    "HILFE                                               ";
inline constexpr std::string_view kNotPrepared = "Aktuelle Datenplatte nicht vorbereitet";
// After the update was ended by Ctrl-C (the next update takes up the
// documents that still wait).
inline constexpr std::string_view kUpdateInterrupted =
    "Die \232berarbeitung wurde durch Strg-C unterbrochen; \232BER setzt sie fort.";
inline constexpr std::string_view kReturnToMenu =
    "RETURN f\201r die R\201ckkehr in den Hauptverteiler eingeben";

// Statistics.
inline constexpr std::string_view kStatisticsSubtitle = "  Statistik";
inline constexpr std::string_view kCurrentDisk = "Aktuelle Datenbank-Platte...............";
inline constexpr std::string_view kDatabaseName = "Name der Datenbank......................";
inline constexpr std::string_view kSearchableDocuments = "Anzahl der suchbaren Dokumente..........";
inline constexpr std::string_view kDatabaseSize = "Datenbank-Gr\224sse........................";
inline constexpr std::string_view kCharacters = " Zeichen";
inline constexpr std::string_view kPendingDocuments = "Anzahl der zu \201berarbeitenden Dokumente.";

// Preparation.
inline constexpr std::string_view kPreparationSubtitle = "  VORbereitung der Platte";
inline constexpr std::string_view kAlreadyDatabase =
    "Diese Platte enth\204lt schon eine Datenbank.";
inline constexpr std::string_view kReallyDestroy = "Wollen Sie sie wirklich zerst\224ren?";
inline constexpr std::string_view kNotPreparedNow = "Vorbereitung wurde nicht durchgef\201hrt";
inline constexpr std::string_view kDiskTitleHelp =
    "Als Titel wird eine kurze Beschreibung des Inhalts eingegeben";
inline constexpr std::string_view kDiskTitlePrompt = "Titel der Platte eingeben: ";

// Disk selection.
inline constexpr std::string_view kNotADataDisk =
    "Diese Platte ist nicht als Dokumentplatte angegeben.";

// Entry dialog.
inline constexpr std::string_view kEntrySubtitle = "  Eingabe eines neuen Dokuments";
inline constexpr std::string_view kEntryLine4 = "SCHREIBe ein neues Dokument mit dem Textsystem";
inline constexpr std::string_view kEntryLine5 = "KOPIEre  ein existierendes Dokument in ein neues";
inline constexpr std::string_view kEntryLine6 =
    "LESE     eine externe Datei mit Dokumenten in die Datenbank";
inline constexpr std::string_view kEntryLine7 = "BEENDEN  und gehe in den Hauptverteiler zur\201ck";
inline constexpr std::string_view kEntryLine8 = "HILFE    erkl\204rt die Befehle";
inline constexpr std::string_view kDocumentNotFound = "Dokument nicht gefunden";
inline constexpr std::string_view kDocumentTitleHelp =
    "Als Titel wird eine Kurzbeschreibung des Dokuments eingegeben";
inline constexpr std::string_view kDocumentTitlePrompt =
    "Geben Sie den Titel des neuen Dokuments ein:";
inline constexpr std::string_view kNewDocumentNumber = "Das neue Dokument hat die Nummer ";
inline constexpr std::string_view kPressReturn = ". RETURN dr\201cken";
inline constexpr std::string_view kFileNameAsTitle =
    "Soll(en) der/die Dateiname(n) als Dokumenttitel ben\201tzt werden?";
inline constexpr std::string_view kFileNotFound = "Datei nicht gefunden";
inline constexpr std::string_view kFile = "Datei ";
inline constexpr std::string_view kBeingRead = " wird gelesen";
inline constexpr std::string_view kDocument = "Dokument ";
inline constexpr std::string_view kProcessed = " verarbeitet";
// No document number is left that the index and the search can hold.
inline constexpr std::string_view kDatabaseFull = "Datenbank voll: keine Dokumentnummer mehr frei";

}  // namespace kv::menu::text

#endif  // KV_MENU_MENU_TEXTS_H_
