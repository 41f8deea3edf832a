#!/usr/bin/env bash
# The commands for scripts (belmora query, prepare, import, update, stats)
# through the launcher of the build: a table of each one's output and exit
# status (hits, none, bad step, in use, a read-only copy), a script that runs
# import, update and query without a terminal, and the export round trip of
# texts that hold the separator as a line, lone CRs, empty lines and umlauts.
#
#   cli_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
belmora=$build/bin/belmora
export LC_ALL=C.UTF-8
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$tmp"' EXIT
# A scratch place of this test's own: the queries of other tests running at
# the same time make and remove their scratch directories in the shared one.
export TMPDIR="$tmp/scratch"
mkdir "$TMPDIR"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

export BELMORA_HOME=$tmp/home
cd "$tmp"

# check NAME STATUS STDOUT STDERR-PART COMMAND...: runs the command and
# compares its exit status and whole stdout (an elapsed time in it written
# "T s"); stderr must hold STDERR-PART.
check() {
  local name=$1 status=$2 out=$3 err=$4
  shift 4
  "$@" 2>"$tmp/err" </dev/null | sed -E 's/, [0-9]+\.[0-9] s$/, T s/' >"$tmp/out"
  local got=${PIPESTATUS[0]}
  [ "$got" = "$status" ] || fail "$name: exit status $got, not $status ($(cat "$tmp/err"))"
  [ "$(cat "$tmp/out")" = "$out" ] || fail "$name: stdout [$(cat "$tmp/out")], not [$out]"
  [ -z "$err" ] || grep -qF -- "$err" "$tmp/err" || fail "$name: stderr [$(cat "$tmp/err")] lacks [$err]"
}

printf 'Brief an Oma\nLiebe Oma, der Kuchen war gut.\n%%%%%%%%%%Rezept Apfelkuchen\nKuchen mit \xc3\x84pfeln und Zimt.\n%%%%%%%%%%Notiz\nMorgen Zahnarzt.\n' >docs.txt
tsv_text=$'6\tRezept Apfelkuchen\tKuchen mit \xc3\x84pfeln und Zimt.\\n'
found2='2 Dokument(e) erfüllt(en) alle Bedingungen'
none='Kein Dokument erfüllte alle Bedingungen. Befehl ignoriert'

# name                      status stdout                        stderr holds               command
check "query, no directory"    2 ""                              "kein Programmverzeichnis" "$belmora" query 'F KUCHEN'
check "import, not prepared"   2 ""                              "nicht vorbereitet: zuerst belmora prepare" "$belmora" import docs.txt
check "stats, not prepared"    2 ""                              "nicht vorbereitet"        "$belmora" stats
check "prepare"                0 "Datenplatte A vorbereitet: Testplatte" ""                 "$belmora" prepare Testplatte
check "prepare, has database"  2 ""                              "schon eine Datenbank"     "$belmora" prepare Andere
check "prepare --force"        0 "Datenplatte A vorbereitet: Testplatte" ""                 "$belmora" prepare --force Testplatte
check "prepare, no title"      2 ""                              "genau einen Titel"        "$belmora" prepare
check "query, not indexed"     2 ""                              "zuerst überarbeitet"      "$belmora" query 'F KUCHEN'
check "import"                 0 $'5\n6\n7'                      ""                         "$belmora" import docs.txt
check "import, missing file"   1 ""                              "Datei nicht gefunden"     "$belmora" import docs.txt missing.txt
printf 'x\n' >WORK0.TXT
printf 'x\n' >.versteckt.txt
check "import, system file"    1 ""                              "LESE liest keine Datei des Systems" "$belmora" import WORK0.TXT
check "import, hidden file"    1 ""                              "sieht diese Datei nicht"  "$belmora" import docs.txt .versteckt.txt
check "import, bad drive"      2 ""                              "kein Laufwerksbuchstabe"  "$belmora" import --drive Z docs.txt
check "stats, pending"         0 "$(printf 'Aktuelle Datenbank-Platte...............A\nName der Datenbank......................Testplatte\nAnzahl der suchbaren Dokumente..........0\nDatenbank-Grösse........................4096 Zeichen\nAnzahl der zu überarbeitenden Dokumente.3')" "" "$belmora" stats
check "update"                 0 "Suchindex überarbeitet: 3 Dokumente in 1 Lauf, T s" "" "$belmora" update
check "query, hits"            0 $'5 Brief an Oma\n6 Rezept Apfelkuchen' "$found2"           "$belmora" query 'F KUCHEN'
check "query, tsv with text"   0 "$tsv_text"                     "1 Dokument(e)"            "$belmora" query --format tsv --text 'F ZIMT'
check "query, json, 2 steps"   0 '{"number":6,"title":"Rezept Apfelkuchen"}' "1 Dokument(e)" "$belmora" query --format json 'F KUCHEN' 'NICHT OMA'
check "query, umlaut, wildcard" 0 '6 Rezept Apfelkuchen'         "1 Dokument(e)"            "$belmora" query 'finden äpf*'
check "query, ODER"            0 $'5 Brief an Oma\n7 Notiz'      "$found2"                  "$belmora" query 'F OMA' 'O ZAHNARZT'
check "query, none"            1 ""                              "$none"                    "$belmora" query 'F XYZ'
check "query, none at step 2"  1 ""                              "$none"                    "$belmora" query 'F KUCHEN' 'UND XYZ'
check "query, UND first"       2 ""                              "Der Befehl FINDEN muss zuerst ausgeführt werden" "$belmora" query 'UND KUCHEN'
check "query, not a step"      2 ""                              "kein Suchschritt: ZEIGEN" "$belmora" query ZEIGEN
check "query, unknown command" 2 ""                              "kein Suchschritt"         "$belmora" query 'FROBNICATE X'
check "query, bad format"      2 ""                              "unbekanntes Format: xml"  "$belmora" query --format xml 'F KUCHEN'
check "query, no step"         2 ""                              "es fehlt ein Suchschritt" "$belmora" query
check "query, control char"    2 ""                              "ohne Steuerzeichen"       "$belmora" query $'F KUCHEN\nZ'
check "query, drive not admitted" 2 ""                           "nicht als Datenplatte"    "$belmora" query --drive B 'F KUCHEN'
check "stats, json"            0 '{"drive":"A","title":"Testplatte","searchable":3,"size":3328,"pending":0}' "" "$belmora" stats --format json
check "stats, tsv"             2 ""                              "unbekanntes Format: tsv"  "$belmora" stats --format tsv
check "update, nothing pending" 0 "Suchindex überarbeitet: 0 Dokumente in 1 Lauf, T s" "" "$belmora" update

# In use: another session holds the program directory, then the data disk.
for what in "$BELMORA_HOME" "$BELMORA_HOME/A"; do
  # One process holds the lock (as a session's program would) until killed.
  python3 -c 'import fcntl, os, sys, time
fcntl.flock(os.open(sys.argv[1], os.O_RDONLY), fcntl.LOCK_EX)
time.sleep(60)' "$what" &
  holder=$!
  for _ in $(seq 100); do
    flock -n "$what" true || break
    sleep 0.05
  done
  check "query, in use"        3 ""                              "Das System wird schon benutzt" "$belmora" query 'F KUCHEN'
  check "import, in use"       3 ""                              "Das System wird schon benutzt" "$belmora" import docs.txt
  check "update, in use"       3 ""                              "Das System wird schon benutzt" "$belmora" update
  check "stats, in use"        3 ""                              "Das System wird schon benutzt" "$belmora" stats
  check "prepare, in use"      3 ""                              "Das System wird schon benutzt" "$belmora" prepare --force X
  kill "$holder"
  wait "$holder" 2>/dev/null
done

# A read-only copy: the same answers, and not a byte or a file changes.
cp -a "$BELMORA_HOME" "$tmp/ro"
chmod -R a-w "$tmp/ro"
state() { (cd "$tmp/ro" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }
before=$(state)
temps_before=$(ls "${TMPDIR:-/tmp}" | grep -c '^belmora\.' || true)
check "query, read-only copy"  0 $'5 Brief an Oma\n6 Rezept Apfelkuchen' "$found2"          env BELMORA_HOME="$tmp/ro" "$belmora" query 'F KUCHEN'
check "query, read-only, none" 1 ""                              "$none"                    env BELMORA_HOME="$tmp/ro" "$belmora" query 'F XYZ'
check "stats, read-only copy"  0 '{"drive":"A","title":"Testplatte","searchable":3,"size":3328,"pending":0}' "" env BELMORA_HOME="$tmp/ro" "$belmora" stats --format json
[ "$(state)" = "$before" ] || fail "the read-only copy changed"
[ "$(ls "${TMPDIR:-/tmp}" | grep -c '^belmora\.' || true)" = "$temps_before" ] || fail "a scratch directory was left"
chmod -R u+w "$tmp/ro"

# A database full: the document that does not fit is not registered, the
# one before it is, whole.
{
  printf 'Klein\nnur ein Satz.\n%%%%%%%%%%Riesig\n'
  head -c 9000000 /dev/zero | tr '\0' 'x'
} >"$tmp/full.txt"
BELMORA_HOME=$tmp/full "$belmora" prepare Voll >/dev/null
check "import, database full"  1 "5"                             "Datenbank voll: Platz für höchstens" env BELMORA_HOME="$tmp/full" "$belmora" import "$tmp/full.txt"
check "stats after full"       0 '{"drive":"A","title":"Voll","searchable":0,"size":3072,"pending":1}' "" env BELMORA_HOME="$tmp/full" "$belmora" stats --format json

# A script without a terminal: a new program directory, import, update,
# query; no progress line, the summary on stdout.
cat >"$tmp/nightly.sh" <<EOS
#!/bin/sh
set -e
export BELMORA_HOME="$tmp/night"
"$belmora" prepare Nacht
"$belmora" import "$tmp/docs.txt"
"$belmora" update
"$belmora" query --format json 'F ZAHNARZT'
EOS
setsid sh "$tmp/nightly.sh" </dev/null 2>"$tmp/night.err" | sed -E 's/, [0-9]+\.[0-9] s$/, T s/' >"$tmp/night.out"
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || fail "nightly script: exit status $status ($(cat "$tmp/night.err"))"
expected=$'Datenplatte A vorbereitet: Nacht\n5\n6\n7\nSuchindex überarbeitet: 3 Dokumente in 1 Lauf, T s\n{"number":7,"title":"Notiz"}'
[ "$(cat "$tmp/night.out")" = "$expected" ] || fail "nightly script: [$(cat "$tmp/night.out")]"
[ "$(cat "$tmp/night.err")" = "1 Dokument(e) erfüllt(en) alle Bedingungen" ] ||
  fail "nightly script stderr: [$(cat "$tmp/night.err")]"

# The export round trip: texts with the separator as a line and within a
# line, empty lines, a lone CR and umlauts go out with kvexport and come
# back through belmora import as they were.
printf 'Trenner\r\n\\%%%%%%%%%%\r\nmitten\\%%%%%%%%%%drin\r\n%%%%%%%%%%Leerzeilen\r\n\r\n\r\n\r\nEnde\r\n%%%%%%%%%%Umlaute \xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f \xc3\x84\xc3\x96\xc3\x9c\r\nein\rCR allein\r\n' >"$tmp/round.txt"
export BELMORA_HOME=$tmp/round1
"$belmora" prepare Eins >/dev/null && "$belmora" import "$tmp/round.txt" >/dev/null && "$belmora" update >/dev/null ||
  fail "round trip: first database"
"$belmora" query --format json --text 'F TRENNER' >"$tmp/trenner.json" 2>/dev/null
grep -qF '"text":"%%%%%\nmitten%%%%%drin\n"' "$tmp/trenner.json" || fail "the separator line is not text: $(cat "$tmp/trenner.json")"
"$belmora" export --to "$tmp/all1.txt" >/dev/null || fail "export 1"
"$belmora" export --dir "$tmp/dir1" >/dev/null || fail "export --dir 1"
export BELMORA_HOME=$tmp/round2
"$belmora" prepare Zwei >/dev/null && "$belmora" import "$tmp/all1.txt" >/dev/null || fail "round trip: second database"
"$belmora" export --to "$tmp/all2.txt" >/dev/null || fail "export 2"
"$belmora" export --dir "$tmp/dir2" >/dev/null || fail "export --dir 2"
cmp -s "$tmp/all1.txt" "$tmp/all2.txt" || fail "round trip: the export files differ"
diff -r "$tmp/dir1" "$tmp/dir2" >/dev/null || fail "round trip: the documents differ"
[ "$(ls "$tmp/dir1" | wc -l)" = 3 ] || fail "round trip: not 3 documents: $(ls "$tmp/dir1")"
grep -q $'ein\rCR allein' "$tmp/dir1"/00007-* || fail "round trip: the lone CR is gone"

# The bash completion: commands, options, values, the admitted data disks.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _belmora; echo "${COMPREPLY[*]}"' \
    _ "$source_dir/packaging/belmora.bash-completion" "$@"
}
export BELMORA_HOME=$tmp/home
[ "$(complete_words belmora qu)" = "query" ] || fail "completion of qu: $(complete_words belmora qu)"
[ "$(complete_words belmora query --format '')" = "text tsv json" ] || fail "completion of --format"
[ "$(complete_words belmora stats --drive '')" = "A" ] || fail "completion of --drive: $(complete_words belmora stats --drive '')"
[ "$(complete_words belmora update --)" = "--drive" ] || fail "completion of update options"

[ "$failures" = 0 ] || exit 1
echo "all checks passed"
