#!/usr/bin/env bash
# What the launcher says, from the build's staging tree: --help lists the
# menu's commands; every line of the launcher fits 80 columns and breaks only
# between words; a damaged KVSYS.COM is reported with the way out before any
# program starts; after a chain that ended with an error report the launcher
# names the checker; at a terminal whose locale is not UTF-8 it says how to
# get umlauts.
#
#   launcher_lines_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
belmora=$build/bin/belmora
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export BELMORA_HOME=$tmp/home LC_ALL=C.UTF-8
fail() {
  echo "FAIL: $*"
  exit 1
}

# Every line of a text at most 80 characters wide.
fits() {
  local line
  while IFS= read -r line; do
    [ "${#line}" -le 80 ] || fail "$1: a line of ${#line} columns: $line"
  done <<<"$2"
}

help=$("$belmora" --help) || fail "--help exit status"
fits "--help" "$help"
for command in VOR EINGABE ÜBER INFO PLATTE WAHL LEER SYN HILFE BEENDEN; do
  grep -qE "^  $command " <<<"$help" || grep -qE " $command " <<<"$help" ||
    fail "--help does not list $command"
done
grep -qF "export LANG=C.UTF-8" <<<"$help" || fail "--help says nothing of the locale"

# The first start makes the program directory.
printf 'b\n' | "$belmora" >/dev/null 2>&1 || fail "first start"
delivered=$tmp/KVSYS.COM
cp "$BELMORA_HOME/KVSYS.COM" "$delivered"

# A word processor that is not there: the warning is broken between words.
cp "$delivered" "$BELMORA_HOME/KVSYS.COM"
printf '\010NOSUCHWP' | dd of="$BELMORA_HOME/KVSYS.COM" bs=1 seek=1144 conv=notrunc 2>/dev/null
err=$(printf 'b\n' | "$belmora" 2>&1 >/dev/null)
fits "missing word processor" "$err"
[ "$(tr '\n' ' ' <<<"$err" | sed 's/ belmora: / /g; s/ *$//')" = \
  "belmora: die Textverarbeitung NOSUCHWP ist nicht zu finden; eine andere wählen Sie mit: belmora install" ] ||
  fail "the warning is not whole: $err"

# A damaged KVSYS.COM (file, how it is damaged): reported with the way out,
# exit status 1, no program started; kv itself, started on it, reports the
# configuration and ends.
damage() {
  cp "$delivered" "$BELMORA_HOME/KVSYS.COM"
  case $1 in
    short) truncate -s 100 "$BELMORA_HOME/KVSYS.COM" ;;
    long) printf 'x' >>"$BELMORA_HOME/KVSYS.COM" ;;
    empty) : >"$BELMORA_HOME/KVSYS.COM" ;;
    nodisk) printf '\0' | dd of="$BELMORA_HOME/KVSYS.COM" bs=1 seek=1135 conv=notrunc 2>/dev/null ;;
    table) head -c 512 /dev/zero | dd of="$BELMORA_HOME/KVSYS.COM" bs=1 seek=256 conv=notrunc 2>/dev/null ;;
  esac
}
for case_ in short long empty nodisk table; do
  damage "$case_"
  for command in "" --demo install adapt; do
    out=$(printf 'b\n' | "$belmora" $command 2>&1)
    status=$?
    [ "$status" = 1 ] || fail "$case_ $command: exit status $status: $out"
    grep -qF "KVSYS.COM ist beschädigt" <<<"$out" || fail "$case_ $command: $out"
    grep -qF "Ausweg: mv" <<<"$out" || fail "$case_ $command: no way out: $out"
    fits "$case_ $command" "$out"
  done
done
damage short
out=$(cd "$BELMORA_HOME" && printf 'b\n' | LC_ALL=C "$build/bin/kv" 2>&1)
status=$?
[ "$status" = 4 ] || fail "kv on a short KVSYS.COM: exit status $status: $out"
grep -qaF "Schreib/Lesefehler auf Datei: KVSYS.COM" <<<"$out" || fail "kv on a short KVSYS.COM: $out"
# The way out as the launcher says it.
mv "$BELMORA_HOME/KVSYS.COM" "$BELMORA_HOME/KVSYS.ALT"
printf 'b\n' | "$belmora" >/dev/null 2>&1 || fail "start after the way out"
cmp -s "$BELMORA_HOME/KVSYS.COM" "$delivered" || fail "no delivered KVSYS.COM after the way out"

# A chain that ends with an error report (DOC.KV0 cut to nothing, then
# PLATTE): kv's exit status 4, and the launcher names the checker.
printf 'v\nTestplatte\nb\n' | "$belmora" >/dev/null 2>&1 || fail "VOR"
: >"$BELMORA_HOME/A/DOC.KV0"
err=$(printf 'p\n\nb\n' | "$belmora" 2>&1 >/dev/null)
status=$?
[ "$status" = 4 ] || fail "error chain: exit status $status"
grep -qF "belmora check" <<<"$err" || fail "error chain: the checker is not named: $err"
fits "error chain" "$err"

# At a terminal whose locale is not UTF-8: one line with the way to umlauts,
# then the menu all the same.
if command -v script >/dev/null 2>&1; then
  rm -rf "$BELMORA_HOME/A" && mkdir "$BELMORA_HOME/A"
  out=$(printf '\nb\n' | LC_ALL=C script -qec "env -u LC_ALL LANG=C '$belmora'" /dev/null 2>&1)
  grep -qF "export LANG=C.UTF-8" <<<"$out" || fail "no locale line at a C terminal: $out"
  grep -qF "INFOrmations-Abfrage" <<<"$out" || fail "no menu after the locale line: $out"
  out=$(printf 'b\n' | script -qec "LC_ALL=C.UTF-8 '$belmora'" /dev/null 2>&1)
  grep -qF "export LANG" <<<"$out" && fail "a locale line at a UTF-8 terminal: $out"
fi
echo "launcher lines test passed"
