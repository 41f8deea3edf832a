#!/usr/bin/env bash
# A whole session as a person sees it: the system runs in a tmux window of
# COLSxROWS, keys are sent with send-keys, and the screen is read back with
# capture-pane. Every check waits (up to a time limit) for text to appear.
#
#   tests/e2e/session_test.sh BIN_DIR SOURCE_DIR COLS ROWS
#
# Exits 77 (skipped) when tmux or nano is missing.
set -uo pipefail

bin="$(cd "$1" && pwd)" src="$(cd "$2" && pwd)" cols="$3" rows="$4"
for tool in tmux nano iconv; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (the terminal session tests need tmux and nano)"
    exit 77
  fi
done

# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"

# The program directory, as tools/start makes it, and the word processor.
run="$work/run"
mkdir -p "$run/A" "$work/bin"
"$bin/kvmkconf" --kv-bat "$run" >/dev/null || fail "kvmkconf failed"
printf '#!/bin/sh\nexec nano --ignorercfiles "$@"\n' >"$work/bin/editor"
chmod +x "$work/bin/editor"
# A file for LESE, as written on this host: UTF-8 with LF line ends; a
# letter and a long list.
{
  printf 'Brief aus München\nDie Bäckerei am Rathausplatz öffnet um 6:30.\n%%%%%%%%%%'
  printf 'Lange Liste\n'
  for i in $(seq 1 60); do printf 'Listenzeile %02d\n' "$i"; done
} >"$run/A/BRIEF.TXT"

# The shell in the window records the terminal settings before and after.
cat >"$work/session.sh" <<EOS
cd "$run"
export PATH="$work/bin:\$PATH" LANG=C.UTF-8 LC_ALL=C.UTF-8
stty -a >"$work/stty.before"
"$bin/kv"
echo "KV-EXIT=\$?"
stty -a >"$work/stty.after"
exec bash --norc --noprofile
EOS
tmx -f /dev/null new-session -d -s e2e -x "$cols" -y "$rows" "bash --norc --noprofile $work/session.sh" ||
  fail "tmux did not start"

step="first start"
wait_for "INFOrmations-Abfrage" "BEENDEN                      WAHL einer Platte" \
  "Datenplatte: A. Befehl eingeben:"

step="VOR"
type_line "v"
wait_for "VORbereitung der Platte" "Titel der Platte eingeben"
type_line "Testplatte"
wait_for "INFOrmations-Abfrage"
[ -f "$run/A/DOC.KV0" ] || fail "VOR made no database"

step="SCHREIB with nano"
type_line "e"
wait_for "SCHREIBe ein neues Dokument mit dem Textsystem"
type_line "s"
wait_for "Geben Sie den Titel des neuen Dokuments ein:"
type_line "Grüße aus Köln"
wait_for "Das neue Dokument hat die Nummer 5. RETURN drücken"
keys Enter
wait_for "GNU nano" "WORK0.TXT"
type_line "Die Straße in Köln ist schön."
wait_key_mode
tmx send-keys -t e2e -l -- "Übermorgen um 12:30."
keys C-o
wait_for "File Name to Write"
keys Enter
wait_for "Wrote"
keys C-x

step="back in the dialog"
wait_for "SCHREIBe ein neues Dokument mit dem Textsystem" "Datenplatte: A. Befehl eingeben:"

step="LESE"
type_line "l brief.txt"
wait_for "Soll(en) der/die Dateiname(n) als Dokumenttitel benützt werden?"
type_line "n"
wait_prompt_line "Datenplatte: A. Befehl eingeben:"
type_line "b"
wait_for "INFOrmations-Abfrage"

step="ÜBER"
type_line "ü"
deadline=$((SECONDS + 30))
until [ -f "$run/A/INV.KV0" ] && screen | grep -qF "INFOrmations-Abfrage"; do
  [ $SECONDS -ge $deadline ] && fail "the update did not come back to the menu"
  sleep 0.1
done
wait_prompt_line "Datenplatte: A. Befehl eingeben:"

step="INFO"
type_line "i"
wait_for "Die folgende Befehle stehen zur Verfügung:" "HILFE               Zeigt dieses Bild"

step="FINDEN with an umlaut word"
type_line "f köln"
wait_for "1 Dokument(e) erfüllt(en) alle Bedingungen"

step="ZEIGEN"
type_line "z"
wait_for "Grüße aus Köln" "Die Straße in Köln ist schön." "Übermorgen um 12:30."

step="up-arrow"
wait_prompt_line "Datenplatte: A. Befehl eingeben:"
keys Up Up
wait_prompt_line "Datenplatte: A. Befehl eingeben: f köln"
keys C-c
wait_prompt_line "Datenplatte: A. Befehl eingeben:"
type_line "f straße"
wait_for "1 Dokument(e) erfüllt(en) alle Bedingungen"
keys Up
wait_prompt_line "Datenplatte: A. Befehl eingeben: f straße"
keys Home Right Right Delete Delete Delete Delete Delete Delete
wait_key_mode
tmx send-keys -t e2e -l -- "schön"
keys End
wait_prompt_line "Datenplatte: A. Befehl eingeben: f schön"
keys Enter
wait_for "SCHÖN (1)"
wait_prompt_line "Datenplatte: A. Befehl eingeben:"

step="Ctrl-C in a long listing"
type_line "f listenzeile"
wait_for "1 Dokument(e) erfüllt(en) alle Bedingungen"
type_line "z"
wait_for "Genug gesehen? Antworten Sie dann mit J"
keys C-c
wait_prompt_line "Datenplatte: A. Befehl eingeben:"
screen | grep -qF "Listenzeile 40" && fail "the listing went on after Ctrl-C"
type_line "f bäckerei"
wait_for "1 Dokument(e) erfüllt(en) alle Bedingungen"
type_line "z"
wait_for "Brief aus München" "Die Bäckerei am Rathausplatz öffnet um 6:30."

step="marks, the next hit and KONTEXT"
# The hit stands in the terminal's standout form (capture-pane -e shows it as
# an SGR sequence before the word); T at "Genug gesehen?" passes over the
# pages without a hit.
marked() { tmx capture-pane -p -e -t e2e | grep -qE -- "$1"; }
type_line "f 45"
wait_for "45 (1)" "1 Dokument(e) erfüllt(en) alle Bedingungen"
type_line "z"
wait_for "Listenzeile 20" "Genug gesehen? Antworten Sie dann mit J"
type_line "t"
wait_for "Listenzeile 44" "Listenzeile 46"
marked 'Listenzeile .\[[0-9;]*m45' || fail "the hit on the later page is not in standout"
screen | grep -qF "Listenzeile 30" && fail "the page without a hit was shown"
wait_prompt_line "Datenplatte: A. Befehl eingeben:"
type_line "k"
wait_for "Lange Liste" "Listenzeile 46 Listenzeile"
marked '^        44 Listenzeile .\[[0-9;]*m45' || fail "the KONTEXT line does not mark its hit"
wide="$(screen | awk -v n=80 'length($0) > n')"
[ -z "$wide" ] || fail "a line wider than 80 columns: $wide"
wait_prompt_line "Datenplatte: A. Befehl eingeben:"

step="VERändern with nano"
type_line "v 5"
wait_for "GNU nano" "WORK0.TXT" "Die Straße in Köln ist schön."
keys M-/
wait_key_mode
tmx send-keys -t e2e -l -- "Nachtrag Wolkenkratzer"
keys C-o
wait_for "File Name to Write"
keys Enter
wait_for "Wrote"
keys C-x
wait_prompt_line "Datenplatte: A. Befehl eingeben:"
type_line "b"
wait_for "INFOrmations-Abfrage"
rm -f "$run/A/INV.KV0.seen"
cp -p "$run/A/INV.KV0" "$run/A/INV.KV0.seen"
type_line "ü"
deadline=$((SECONDS + 30))
until ! cmp -s "$run/A/INV.KV0" "$run/A/INV.KV0.seen" && screen | grep -qF "INFOrmations-Abfrage"; do
  [ $SECONDS -ge $deadline ] && fail "the second update did not come back to the menu"
  sleep 0.1
done
rm -f "$run/A/INV.KV0.seen"
wait_prompt_line "Datenplatte: A. Befehl eingeben:"
type_line "i"
wait_for "Die folgende Befehle stehen zur Verfügung:"
type_line "f wolkenkratzer"
wait_for "1 Dokument(e) erfüllt(en) alle Bedingungen"

step="BEENDEN"
type_line "b"
wait_for "INFOrmations-Abfrage"
type_line "b"
wait_for "KV-EXIT=0"
deadline=$((SECONDS + 10))
until [ -s "$work/stty.after" ]; do
  [ $SECONDS -ge $deadline ] && fail "no terminal settings after the end"
  sleep 0.1
done
cmp -s "$work/stty.before" "$work/stty.after" ||
  fail "the terminal settings changed: $(diff "$work/stty.before" "$work/stty.after")"

step="no word processor"
keys C-l
wait_gone "KV-EXIT=0"
wait_key_mode
tmx send-keys -t e2e -l -- "PATH=/nonexistent $bin/kv; echo KV-EXIT=\$?"
keys Enter
wait_for "INFOrmations-Abfrage"
type_line "e"
wait_for "SCHREIBe ein neues Dokument mit dem Textsystem"
type_line "s"
wait_for "Geben Sie den Titel des neuen Dokuments ein:"
type_line "Ohne Text"
wait_for "RETURN drücken"
keys Enter
wait_for 'kv: Textverarbeitung "EDITOR" nicht gefunden (eine andere: belmora install)' \
  "Weiter mit RETURN"
keys Enter
wait_for "SCHREIBe ein neues Dokument mit dem Textsystem"
# Ctrl-C at kv's own wait counts as RETURN: the chain goes on.
type_line "s"
wait_for "Geben Sie den Titel des neuen Dokuments ein:"
type_line "Noch einer"
wait_for "RETURN drücken"
keys Enter
wait_for "Weiter mit RETURN"
keys C-c
wait_for "SCHREIBe ein neues Dokument mit dem Textsystem"
type_line "b"
wait_for "INFOrmations-Abfrage"
type_line "b"
wait_for "KV-EXIT=0"

step="Ctrl-C at the count of replaced characters"
# Ctrl-C at kv's wait after the word processor counts as RETURN: the text
# just saved reaches the database, after SCHREIB and after VERaendern.
keys C-l
wait_gone "KV-EXIT=0"
wait_key_mode
tmx send-keys -t e2e -l -- "$bin/kv; echo KV-EXIT=\$?"
keys Enter
wait_for "INFOrmations-Abfrage"
type_line "e"
wait_for "SCHREIBe ein neues Dokument mit dem Textsystem"
type_line "s"
wait_for "Geben Sie den Titel des neuen Dokuments ein:"
type_line "Preisliste"
wait_for "RETURN drücken"
keys Enter
wait_for "GNU nano" "WORK0.TXT"
wait_key_mode
tmx send-keys -t e2e -l -- "Kaffee kostet 3 €"
keys C-o
wait_for "File Name to Write"
keys Enter
wait_for "Wrote"
keys C-x
wait_for "1 Zeichen ohne Entsprechung im Zeichensatz wurde ersetzt. RETURN drücken"
keys C-c
wait_gone "Zeichen ohne Entsprechung"
wait_for "SCHREIBe ein neues Dokument mit dem Textsystem"
type_line "b"
wait_for "INFOrmations-Abfrage"
type_line "i"
wait_for "Die folgende Befehle stehen zur Verfügung:"
type_line "v 5"
wait_for "GNU nano" "WORK0.TXT"
keys M-/
wait_key_mode
tmx send-keys -t e2e -l -- "Tee kostet 2 €"
keys C-o
wait_for "File Name to Write"
keys Enter
wait_for "Wrote"
keys C-x
wait_for "1 Zeichen ohne Entsprechung im Zeichensatz wurde ersetzt. RETURN drücken"
keys C-c
wait_gone "Zeichen ohne Entsprechung"
wait_for "Die folgende Befehle stehen zur Verfügung:"
type_line "b"
wait_for "INFOrmations-Abfrage"
type_line "b"
wait_for "KV-EXIT=0"
(cd "$run" && "$bin/kvexport" --to "$work/all.txt" >/dev/null) || fail "kvexport failed"
for text in "Kaffee kostet 3 EUR" "Tee kostet 2 EUR"; do
  grep -qF "$text" "$work/all.txt" || fail "'$text' is not in the database: $(cat "$work/all.txt")"
done

step="the demo disk"
keys C-l
wait_gone "KV-EXIT="
wait_key_mode
tmx send-keys -t e2e -l -- "$src/tools/demo/make-demo $run $bin && $bin/kv; echo KV-EXIT=\$?"
keys Enter
wait_for "INFOrmations-Abfrage" "Datenplatte: D. Befehl eingeben:"
type_line "i"
wait_for "Die folgende Befehle stehen zur Verfügung:"
type_line "f apfelkuchen"
wait_for "2 Dokument(e) erfüllt(en) alle Bedingungen"
type_line "u zimt"
wait_for "1 Dokument(e) erfüllt(en) alle Bedingungen"
type_line "z"
wait_for "Apfelkuchen nach Omas Art" "säuerliche Äpfel"
type_line "b"
wait_for "INFOrmations-Abfrage"
type_line "b"
wait_for "KV-EXIT=0"

echo "passed (${cols}x${rows})"
