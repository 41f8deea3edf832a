/*
 * Holds the German help texts as constant four-line blocks and hands them out by command number.
 * Each table follows the order of its command table, so a number picks its block by position
 * alone, and a command moved in one has to move in the other. A number outside a table is replaced
 * by that of HILFE before the lookup. The blocks are static data, so the returned references stay
 * valid for the whole run.
 */
#include "menu/help_texts.h"

namespace kv::menu {
namespace {

// Umlauts are octal escapes of code page 437 bytes. An octal escape ends after three digits,
// whereas a hex escape would run on into a following letter such as the b of "berarbeiten". A
// comma lost between two lines still compiles: the literals join and the last line becomes empty.
constexpr HelpBlock kGeneral = {
    "Funktionen werden durch Eingabe der Befehle - in Gross- oder",
    "Kleinbuchstaben - nach der Meldung \"Befehl eingeben:\" gestartet.",
    "Der erste Buchstabe gen\201gt.", "Nach WAHL muss der Buchstabe der Platte eingegeben werden."};

// In the order of the menu's command table.
constexpr std::array<HelpBlock, 10> kMenu = {{
    {"Mit dem EINGABE-Befehl bringen Sie neue Dokumente in die Datenbank",
     "Sie k\224nnen ein Dokument nach dem anderen neu eingeben, ein altes",
     "Dokument kopieren und \201berarbeiten oder Dokumente aus externen", "Dateien einlesen."},
    {"Der INFO-Befehl wird zur Suche nach Dokumenten verwendet", "", "", ""},
    {"Durch die PLATTEn-Statistik erhalten Sie Informationen",
     "\201ber die aktuelle Platte und deren Daten", "", ""},
    {"Durch Eingabe von HILFE und dem Namen des Befehls erhalten",
     "Sie eine Beschreibung dieses Befehls.", "Beispiel: HILFE EINGABE, H I (= HILFE INFO)", ""},
    {"Der \232BERarbeiten-Befehl startet die Aufnahme neuer oder",
     "ge\204nderter Dokumente in den Suchindex. Dieser Befehl muss",
     "nach der Eingabe und \216nderung von Dokumenten gelegentlich", "durchgef\201hrt werden"},
    {"Der VORbereitung-Befehl ist notwendig, ehe die aktuelle",
     "Platteneinheit f\201r die Datenbank erstmalig verwendet wird.",
     "WARNUNG ** Der VORbereitung-Befehl zerst\224rt die Datenbank", "auf der aktuellen Platte"},
    {"Der BEENDEN-Befehl schliesst die Arbeit mit diesem Programm ", "", "", ""},
    {"Der LEERwort-Befehl wird verwendet, um bestimmte, h\204ufig",
     "verwendete W\224rter (z.B. der, die, das) von der Aufnahme",
     "in den Suchindex auszuschliessen. Dazu wird eine Leerwort-",
     "Datei angelegt. Siehe Benutzerhandbuch"},
    {"Der SYNonym-Befehl erlaubt die Eingabe oder \216nderung der",
     "Synonym-Definitionen. Genauere Beschreibung finden Sie im", "Benutzerhandbuch", ""},
    {"Der WAHL-Befehl bietet die M\224glichkeit, von einer Datenbank",
     "auf die andere zu wechseln. Jede Platteneinheit Ihres Systems",
     "kann eine komplette Datenbank aufnehmen.", "Beispiel: WAHL B"},
}};

// In the order of the dialog's command table.
constexpr std::array<HelpBlock, 5> kDialog = {{
    {"Der SCHREIB-Befehl erlaubt die Eingabe eines neuen Dokuments",
     "mit Hilfe des Textverarbeitungssystems", "", ""},
    {"Wenn Sie den Befehl KOPIE, einen Zwischenraum und die Nummer",
     "eines existierenden Dokuments eingeben, entsteht ein neues",
     "Dokument mit demselben Inhalt wie das alte. Das alte Dokument",
     "muss im Suchindex vorhanden sein. Beispiel: KOPIE 143"},
    {"Verwenden Sie den LESE-Befehl, um eine (mehrere) vorhandene Datei(en)",
     "mit einem oder mehreren Dokumenten in die Datenbank einzulesen.",
     "Details \201ber den Dateiaufbau finden Sie im Handbuch.",
     "Beispiele: LESE B:BRIEFE.TXT, LESE BRI*.*"},
    {"Durch Eingabe des BEENDEN-Befehls kommen Sie in den", "Hauptverteiler zur\201ck", "", ""},
    {"Durch Eingabe von HILFE und dem Befehlsnamen erhalten",
     "Sie eine Beschreibung dieses Befehls.", "", ""},
}};

// Counted from 1, so HILFE is entry 4 of kMenu at index 3; the value has to follow when entries
// move.
constexpr int kMenuHelpCommand = 4;
constexpr int kDialogHelpCommand = 5;

}  // namespace

const HelpBlock& GeneralHelp() { return kGeneral; }

const HelpBlock& MenuCommandHelp(int number) {
  // Must come before the subtraction: 0 would turn into a huge size_t index, which operator[] does
  // not check. 10 gives index 9 (WAHL); 11 becomes 4 and gives index 3.
  if (number < 1 || number > static_cast<int>(kMenu.size())) number = kMenuHelpCommand;
  return kMenu[static_cast<size_t>(number - 1)];
}

const HelpBlock& DialogCommandHelp(int number) {
  // HILFE is the last entry here, so 0 or 6 becomes 5 and gives index 4.
  if (number < 1 || number > static_cast<int>(kDialog.size())) number = kDialogHelpCommand;
  return kDialog[static_cast<size_t>(number - 1)];
}

}  // namespace kv::menu
