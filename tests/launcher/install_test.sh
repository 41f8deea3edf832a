#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses the installed system as
# a user would: the launcher from another directory, a program directory from
# XDG_DATA_HOME, a piped session that prepares the disk, reads a file in,
# updates the index and finds the document; then the checker, the export, the
# terminal adaptation and the demo disk through the launcher.
#
#   install_test.sh CMAKE BUILD_DIR VERSION
#   install_test.sh --installed PREFIX VERSION   (the system installed there,
#                                                 e.g. /usr from the package)
set -euo pipefail
export LC_ALL=C
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ "$1" = --installed ]; then
  prefix=$2 version=$3
else
  cmake=$1 build=$2 version=$3
  prefix=$tmp/prefix
  "$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" || fail "cmake --install: $(cat "$tmp/install.log")"
fi
belmora=$prefix/bin/belmora
for f in bin/belmora libexec/belmora/kv libexec/belmora/kvmeny libexec/belmora/kvupd libexec/belmora/kvmain \
  libexec/belmora/kvinst libexec/belmora/kvadapt libexec/belmora/kvcheck libexec/belmora/kvexport \
  libexec/belmora/kvcli share/bash-completion/completions/belmora \
  share/belmora/demo/make-demo share/belmora/KVSYS.COM share/belmora/KV.BAT \
  share/belmora/KVTERM.DAT share/doc/belmora/handbuch.md share/man/man1/belmora.1.gz share/man/man1/kv.1.gz \
  share/man/man1/kvcheck.1.gz share/man/man1/kvexport.1.gz share/doc/belmora/copyright \
  share/doc/belmora/changelog.gz; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done

# --help names the installed handbook; --version the version; both exit 0.
help=$("$belmora" --help) || fail "--help exit status $?"
grep -qF "Handbuch: $prefix/share/doc/belmora/handbuch.md" <<<"$help" || fail "--help: $help"
[ "$("$belmora" --version)" = "belmora $version" ] || fail "--version: $("$belmora" --version)"
set +e
"$belmora" frobnicate >/dev/null 2>&1
[ $? = 2 ] || fail "an unknown command must exit 2"
set -e

# The first start creates the program directory and lands in the menu.
mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
unset BELMORA_HOME
export XDG_DATA_HOME=$tmp/xdg HOME=$tmp/home
home=$XDG_DATA_HOME/belmora
printf 'b\n' | "$belmora" >"$tmp/first.out" 2>&1 || fail "first start: $(cat "$tmp/first.out")"
cmp -s "$home/KVSYS.COM" "$prefix/share/belmora/KVSYS.COM" || fail "KVSYS.COM is not the delivered one"
[ "$(cat "$home/KV.BAT")" = $'KVMENY\r\nKV0\r' ] || fail "KV.BAT"
cmp -s "$home/KVTERM.DAT" "$prefix/share/belmora/KVTERM.DAT" || fail "KVTERM.DAT"
[ -d "$home/A" ] || fail "no data disk A"
grep -qF 'Datenplatte: A. Befehl eingeben: b' "$tmp/first.out" || fail "no menu: $(cat "$tmp/first.out")"

# VOR, LESE of a file, UEBER, INFO, FINDEN, TITEL: the document is found.
printf 'Brief an Oma\r\nLiebe Oma, der Kuchen war gut.\r\n' >"$home/A/BRIEF.TXT"
printf 'v\nTestplatte\ne\nlese A:BRIEF.TXT\nn\nb\n\x9a\ni\nf kuchen\nt\nb\nb\n' |
  "$belmora" >"$tmp/session.out" 2>&1 || fail "session: $(cat "$tmp/session.out")"
grep -qF $'1 Dokument(e) erf\x81llt(en) alle Bedingungen' "$tmp/session.out" || fail "not found: $(cat "$tmp/session.out")"
grep -qF '     5  Brief an Oma' "$tmp/session.out" || fail "no title: $(cat "$tmp/session.out")"
# A later start keeps the configuration and the data.
cmp -s "$home/KVSYS.COM" "$prefix/share/belmora/KVSYS.COM" || fail "KVSYS.COM changed"
[ -e "$home/A/INV.KV0" ] || fail "the index is gone"

# The checker finds the database sound (the configured disk when no letter is
# given); the export writes where belmora was started.
"$belmora" check >"$tmp/check.out" 2>&1 || fail "belmora check: $(cat "$tmp/check.out")"
grep -qF 'Laufwerk A: keine Fehler gefunden' "$tmp/check.out" || fail "check: $(cat "$tmp/check.out")"
"$belmora" export --to alle.txt >"$tmp/export.out" 2>&1 || fail "belmora export: $(cat "$tmp/export.out")"
grep -qF 'Liebe Oma, der Kuchen war gut.' alle.txt || fail "export: $(cat alle.txt)"

# The terminal adaptation reaches the program directory's KVSYS.COM whatever
# letter is answered, and leaves no work folder behind.
mkdir "$tmp/t"
printf 'B\n3\nY\n' | TMPDIR=$tmp/t "$belmora" adapt >"$tmp/adapt.out" 2>&1 || fail "adapt: $(cat "$tmp/adapt.out")"
cmp -s "$home/KVSYS.COM" "$prefix/share/belmora/KVSYS.COM" && fail "adapt did not change KVSYS.COM: $(cat "$tmp/adapt.out")"
[ "$(wc -c <"$home/KVSYS.COM")" = 1280 ] || fail "KVSYS.COM length"
grep -qF 'You selected: DEC VT52' "$tmp/adapt.out" || fail "adapt: $(cat "$tmp/adapt.out")"
[ -z "$(ls -A "$tmp/t")" ] || fail "work folder left: $(ls -A "$tmp/t")"

# BELMORA_HOME names another program directory.
printf 'b\n' | BELMORA_HOME=$tmp/other "$belmora" >/dev/null 2>&1 || fail "BELMORA_HOME start"
[ -e "$tmp/other/KVSYS.COM" ] || fail "BELMORA_HOME not used"
# The demo disk: made, current, searchable at once.
printf 'i\nf kuchen\nb\nb\n' | BELMORA_HOME=$tmp/demo "$belmora" --demo >"$tmp/demo.out" 2>&1 ||
  fail "belmora --demo: $(cat "$tmp/demo.out")"
grep -qF 'Datenplatte: D. Befehl eingeben: f kuchen' "$tmp/demo.out" || fail "demo: $(cat "$tmp/demo.out")"
grep -qF $'Dokument(e) erf\x81llt(en) alle Bedingungen' "$tmp/demo.out" || fail "demo: $(cat "$tmp/demo.out")"
echo "install test passed"
