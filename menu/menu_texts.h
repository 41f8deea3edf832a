// Screen texts of the main menu program, as code page 437 bytes.
#ifndef KV_MENU_MENU_TEXTS_H_
#define KV_MENU_MENU_TEXTS_H_

#include <string_view>

namespace kv::menu::text {

// Menu screen.
inline constexpr std::string_view kMenuLine3 = "             ";
// The second column starts at the same offset here and in kMenuLine6; keep the blanks when a text
// changes. The capitals are the command word as the help texts name it, such as INFO.
inline constexpr std::string_view kMenuLine4 = "INFOrmations-Abfrage         PLATTEn-Statistik  ";
inline constexpr std::string_view kMenuLine5 = "                                                ";
inline constexpr std::string_view kMenuLine6 = "BEENDEN                      WAHL einer Platte";
inline constexpr std::string_view kMenuLine7 =
    "HILFE                                               ";
// ShowFirstStepsIfUnprepared writes this to the message line without the bell, with kFirstSteps on
// the line below.
inline constexpr std::string_view kNotPrepared = "Aktuelle Datenplatte nicht vorbereitet";
// After the update was ended by Ctrl-C (the next update takes up the
// documents that still wait).
inline constexpr std::string_view kUpdateInterrupted =
    "Die \232berarbeitung wurde durch Strg-C unterbrochen; \232BER setzt sie fort.";
// The next steps on a disk without a database, below the message line.
inline constexpr std::string_view kFirstSteps =
    "Zuerst VOR, dann EINGABE, \232BER und INFO; HILFE V, HILFE E, HILFE \232 erkl\204ren sie";
// After VOR: "Datenplatte A vorbereitet. Weiter mit EINGABE, dann ÜBER und INFO".
inline constexpr std::string_view kPreparedDisk = "Datenplatte ";
// Begins with a blank because ShowPrepared puts the drive directly before it.
inline constexpr std::string_view kPreparedNext =
    " vorbereitet. Weiter mit EINGABE, dann \232BER und INFO";
// After the index update: "Suchindex überarbeitet: 12 Dokumente suchbar,
// keines wartet" (or ", 3 warten auf ÜBER").
inline constexpr std::string_view kIndexUpdated = "Suchindex \201berarbeitet: ";
// Chosen for a count of exactly 1; 0 takes the plural, as in "0 Dokumente suchbar".
inline constexpr std::string_view kDocumentSearchable = " Dokument suchbar";
inline constexpr std::string_view kDocumentsSearchable = " Dokumente suchbar";
// Brings its own comma. The two texts after it do not, because there the caller first adds a
// comma, a blank and the number: 3 waiting documents give ", 3 warten auf" and the command.
inline constexpr std::string_view kNoneWaiting = ", keines wartet. Suchen mit INFO";
inline constexpr std::string_view kOneWaits = " wartet auf \232BER";
inline constexpr std::string_view kSomeWait = " warten auf \232BER";
// After a declined preparation this stands below kNotPreparedNow until a line is entered; then the
// menu screen is drawn again.
inline constexpr std::string_view kReturnToMenu =
    "RETURN f\201r die R\201ckkehr in den Hauptverteiler eingeben";

// Statistics.
inline constexpr std::string_view kStatisticsSubtitle = "  Statistik";
// The labels are filled with dots to one common width, so that what is written after them starts
// in the same column. An umlaut takes four characters in the source but one byte on the screen, so
// labels with one look too long here.
inline constexpr std::string_view kCurrentDisk = "Aktuelle Datenbank-Platte...............";
inline constexpr std::string_view kDatabaseName = "Name der Datenbank......................";
inline constexpr std::string_view kSearchableDocuments = "Anzahl der suchbaren Dokumente..........";
inline constexpr std::string_view kDatabaseSize = "Datenbank-Gr\224sse........................";
inline constexpr std::string_view kCharacters = " Zeichen";
inline constexpr std::string_view kPendingDocuments = "Anzahl der zu \201berarbeitenden Dokumente.";

// Preparation.
inline constexpr std::string_view kPreparationSubtitle = "  VORbereitung der Platte";
// Shown only when the disk already has a DOC.KV0, followed by kReallyDestroy on the next line.
inline constexpr std::string_view kAlreadyDatabase =
    "Diese Platte enth\204lt schon eine Datenbank.";
// The answer is read at the normal prompt by AskYes; anything but a prefix of JA leaves the disk
// as it is.
inline constexpr std::string_view kReallyDestroy = "Wollen Sie sie wirklich zerst\224ren?";
inline constexpr std::string_view kNotPreparedNow = "Vorbereitung wurde nicht durchgef\201hrt";
inline constexpr std::string_view kDiskTitleHelp =
    "Als Titel wird eine kurze Beschreibung des Inhalts eingegeben";
// Its size is also the cursor column for the input, 27, where the underscores begin. This holds
// because one byte is one screen column, and the trailing blank counts.
inline constexpr std::string_view kDiskTitlePrompt = "Titel der Platte eingeben: ";

// Disk selection.
inline constexpr std::string_view kNotADataDisk =
    "Diese Platte ist nicht als Dokumentplatte angegeben.";

// Entry dialog.
inline constexpr std::string_view kEntrySubtitle = "  Eingabe eines neuen Dokuments";
// The command words of these five lines are padded to nine characters so that the descriptions
// line up. The lines stand in the same order as the dialog's help blocks.
inline constexpr std::string_view kEntryLine4 = "SCHREIBe ein neues Dokument mit dem Textsystem";
inline constexpr std::string_view kEntryLine5 = "KOPIEre  ein existierendes Dokument in ein neues";
inline constexpr std::string_view kEntryLine6 =
    "LESE     eine externe Datei mit Dokumenten in die Datenbank";
inline constexpr std::string_view kEntryLine7 = "BEENDEN  und gehe in den Hauptverteiler zur\201ck";
inline constexpr std::string_view kEntryLine8 = "HILFE    erkl\204rt die Befehle";
inline constexpr std::string_view kDocumentNotFound = "Dokument nicht gefunden";
inline constexpr std::string_view kDocumentTitleHelp =
    "Als Titel wird eine Kurzbeschreibung des Dokuments eingegeben";
// No trailing blank, unlike kDiskTitlePrompt: the title is typed on the message line, over a row
// of 70 underscores.
inline constexpr std::string_view kDocumentTitlePrompt =
    "Geben Sie den Titel des neuen Dokuments ein:";
// StartNewDocument writes the number between this and kPressReturn, which therefore opens with the
// full stop, and then waits for a line.
inline constexpr std::string_view kNewDocumentNumber = "Das neue Dokument hat die Nummer ";
inline constexpr std::string_view kPressReturn = ". RETURN dr\201cken";
inline constexpr std::string_view kFileNameAsTitle =
    "Soll(en) der/die Dateiname(n) als Dokumenttitel ben\201tzt werden?";
inline constexpr std::string_view kFileNotFound = "Datei nicht gefunden";
// The blanks at the inner ends of this and kBeingRead leave room for a name between them;
// kDocument and kProcessed are built alike.
inline constexpr std::string_view kFile = "Datei ";
inline constexpr std::string_view kBeingRead = " wird gelesen";
inline constexpr std::string_view kDocument = "Dokument ";
inline constexpr std::string_view kProcessed = " verarbeitet";
// After LESE: "5 Dokumente aus 2 Dateien eingelesen, Nummern 5-9", "Kein
// Dokument aus 1 Datei eingelesen", and the files taken otherwise.
inline constexpr std::string_view kNoDocument = "Kein Dokument aus ";
// Starts with a blank to follow a count, while kNoDocument opens the line itself and has none.
inline constexpr std::string_view kOneDocumentFrom = " Dokument aus ";
inline constexpr std::string_view kDocumentsFrom = " Dokumente aus ";
inline constexpr std::string_view kOneFileRead = " Datei eingelesen";
inline constexpr std::string_view kFilesRead = " Dateien eingelesen";
// The comma belongs to the text, so the line is complete without it when there is no number to
// give.
inline constexpr std::string_view kNumber = ", Nummer ";
inline constexpr std::string_view kNumbers = ", Nummern ";
// Like the next two texts, ends in a colon and a blank so that names can follow directly.
inline constexpr std::string_view kReadAsWindows1252 = "Als Windows-1252 gelesen (kein UTF-8): ";
inline constexpr std::string_view kTakenAsCp437 =
    "Byte f\201r Byte als Codepage 437 \201bernommen: ";
inline constexpr std::string_view kBlankSkipped = "Ohne Text, \201bersprungen: ";
// No document number is left that the index and the search can hold.
inline constexpr std::string_view kDatabaseFull = "Datenbank voll: keine Dokumentnummer mehr frei";

}  // namespace kv::menu::text

#endif  // KV_MENU_MENU_TEXTS_H_
