#!/usr/bin/env bash
# tools/demo/make-demo in a fresh program directory, then a piped search
# session on the demo disk: the sample documents are indexed with their
# stop words, synonyms, numbers, hyphenated words and the hidden passage.
#
#   tests/e2e/demo_test.sh BIN_DIR SOURCE_DIR
set -uo pipefail

bin="$(cd "$1" && pwd)" src="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
fail() {
  echo "FAILED: $*"
  exit 1
}

mkdir -p "$work/run/A"
"$bin/kvmkconf" --kv-bat "$work/run" >/dev/null || fail "kvmkconf failed"
"$src/tools/demo/make-demo" "$work/run" "$bin" || fail "make-demo failed"

# The number of documents FINDEN reports for each word (0: none).
search() {
  local input="I\n" word
  for word in "$@"; do input+="$word\n"; done
  input+="B\nB\n"
  printf "$input" | (cd "$work/run" && "$bin/kv") |
    sed -n 's/^\([0-9]*\) Dokument(e) erf.*/\1/p; s/^Kein Dokument erf.*/0/p'
}
got="$(search 'F APFELKUCHEN' 'U ZIMT' 'F 12:30' 'F 3.5' 'F VERBINDUNG' 'F HEBEN' \
  'F VERTRAULICH' 'F DER' 'F GR\201SSE' 'SYN EIN' 'F GR\201SSE' | tr '\n' ' ')"
[ "$got" = "2 1 1 1 1 1 0 0 0 2 " ] || fail "counts: $got"

# While a session runs on the program directory, the demo disk is left as
# it is and make-demo says so, with the exit status of a second start.
mkfifo "$work/in"
(cd "$work/run" && exec "$bin/kv" <"$work/in" >"$work/session.out" 2>&1) &
session=$!
exec 3>"$work/in"
for _ in $(seq 100); do
  grep -q "Befehl eingeben" "$work/session.out" 2>/dev/null && break
  sleep 0.1
done
before="$(cd "$work/run/D" && md5sum ./*)"
"$src/tools/demo/make-demo" "$work/run" "$bin" 2>"$work/err" >/dev/null
status=$?
exec 3>&-
wait "$session"
[ "$status" = 3 ] || fail "make-demo during a session: exit status $status"
grep -q "Das System wird schon benutzt: Programmverzeichnis" "$work/err" || fail "no in-use line: $(cat "$work/err")"
[ "$(cd "$work/run/D" && md5sum ./*)" = "$before" ] || fail "the demo disk was changed during a session"

# Made again, the demo disk is kept with what the user added (a document and
# a file of their own); one whose making stopped half-way is made anew; a
# folder D that is not a demo disk is left alone.
echo mine >"$work/run/D/EIGEN.TXT"
printf 'e\ns\nMein eigenes Dokument\n\nb\nb\n' | (cd "$work/run" && "$bin/kv") >/dev/null 2>&1
before="$(cd "$work/run/D" && md5sum ./* ./.belmora-demo)"
"$src/tools/demo/make-demo" "$work/run" "$bin" >/dev/null || fail "make-demo failed the second time"
[ "$(cd "$work/run/D" && md5sum ./* ./.belmora-demo)" = "$before" ] || fail "the demo disk was changed by a second make-demo"
[ "$(cat "$work/run/D/EIGEN.TXT")" = mine ] || fail "the user's file on D is gone"
echo making >"$work/run/D/.belmora-demo"
"$src/tools/demo/make-demo" "$work/run" "$bin" >/dev/null || fail "make-demo after a stopped one failed"
[ -e "$work/run/D/EIGEN.TXT" ] && fail "a demo disk whose making stopped was not made anew"
[ "$(cat "$work/run/D/.belmora-demo")" = made ] || fail "the remade demo disk is not marked as made"
rm -rf "$work/run/D"
mkdir "$work/run/D" && echo mine >"$work/run/D/MEIN.TXT"
"$src/tools/demo/make-demo" "$work/run" "$bin" 2>/dev/null && fail "a foreign disk D was taken"
[ "$(cat "$work/run/D/MEIN.TXT")" = mine ] || fail "the foreign disk D was changed"
echo passed
