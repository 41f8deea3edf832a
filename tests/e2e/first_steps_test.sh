#!/usr/bin/env bash
# A first start on a new data disk, as a newcomer makes it: every command
# typed is one that the screen has just named (the next steps below the
# message line, the help blocks, the lines of what was done), up to a found
# and shown document. The system runs in a tmux window of COLSxROWS.
#
#   tests/e2e/first_steps_test.sh BIN_DIR SOURCE_DIR COLS ROWS
#
# Exits 77 (skipped) when tmux is missing.
set -uo pipefail

bin="$(cd "$1" && pwd)" cols="$3" rows="$4"
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIPPED: tmux is not installed (the terminal session tests need it)"
  exit 77
fi

# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"

# A new program directory with an empty data disk A, and the user's own
# file in it, named as the user named it.
run="$work/run"
mkdir -p "$run/A"
"$bin/kvmkconf" --kv-bat "$run" >/dev/null || fail "kvmkconf failed"
printf 'Am Strand von Sylt\nDer Wind kam von Westen, das Meer war kalt.\n' \
  >"$run/A/urlaubsnotizen im sommer.txt"

cat >"$work/session.sh" <<EOS
cd "$run"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
"$bin/kv"
echo "KV-EXIT=\$?"
exec bash --norc --noprofile
EOS
tmx -f /dev/null new-session -d -s e2e -x "$cols" -y "$rows" "bash --norc --noprofile $work/session.sh" ||
  fail "tmux did not start"

step="first start: the next steps"
wait_for "Aktuelle Datenplatte nicht vorbereitet" \
  "Zuerst VOR, dann EINGABE, ÜBER und INFO; HILFE V, HILFE E, HILFE Ü erklären sie"

step="HILFE V"
type_line "hilfe v"
wait_for "Der VORbereitung-Befehl ist notwendig, ehe die aktuelle"

step="VOR"
type_line "vor"
wait_for "Titel der Platte eingeben:"
type_line "Reisen"
wait_for "Datenplatte A vorbereitet. Weiter mit EINGABE, dann ÜBER und INFO"

step="HILFE E"
type_line "hilfe e"
wait_for "Dokument kopieren und überarbeiten oder Dokumente aus externen" "Dateien einlesen."

step="EINGABE"
type_line "eingabe"
wait_for "LESE     eine externe Datei mit Dokumenten in die Datenbank" \
  "HILFE    erklärt die Befehle"

step="HILFE LESE"
type_line "hilfe lese"
wait_for "Beispiele: LESE B:BRIEFE.TXT, LESE BRI*.*"

step="LESE by the file's own name"
type_line "lese urlaubsnotizen im sommer.txt"
wait_for "Soll(en) der/die Dateiname(n) als Dokumenttitel benützt werden?"
type_line "ja"
wait_for "1 Dokument aus 1 Datei eingelesen, Nummer 5"
wait_prompt_line "Datenplatte: A. Befehl eingeben:"

step="BEENDEN of the dialog"
wait_for "BEENDEN  und gehe in den Hauptverteiler zurück"
type_line "beenden"
wait_for "INFOrmations-Abfrage"

step="HILFE Ü"
type_line "hilfe ü"
wait_for "Der ÜBERarbeiten-Befehl startet die Aufnahme neuer oder"

step="ÜBER"
type_line "über"
wait_for "Suchindex überarbeitet: 1 Dokument suchbar, keines wartet. Suchen mit INFO"
wait_prompt_line "Datenplatte: A. Befehl eingeben:"

step="INFO"
type_line "info"
wait_for "FINDEN      Wort    Sucht nach alle Dokumenten, die <Wort> enthalten"

step="FINDEN"
type_line "finden strand"
wait_for "1 Dokument(e) erfüllt(en) alle Bedingungen"

step="ZEIGEN"
wait_for "ZEIGEN"
type_line "zeigen"
wait_for "urlaubsnotizen im sommer.txt" "Der Wind kam von Westen, das Meer war kalt."

step="BEENDEN"
type_line "beenden"
wait_for "INFOrmations-Abfrage"
type_line "beenden"
wait_for "KV-EXIT=0"
echo "first steps: ${cols}x${rows} ok"
