#!/bin/bash
# Update benchmark: a corpus read in with LESE and indexed by the whole
# update chain, all through the driver kv, against building the same
# documents into SQLite FTS5 with the sqlite3 shell in one process, one
# transaction, with SQLite's default durability (rollback journal,
# synchronous FULL), and against the floor of the chain's run structure.
# The kv side runs twice, under LC_ALL=C and in a user's UTF-8 locale
# (LANG=C.UTF-8, the input typed in UTF-8). The four runs take turns, RUNS
# times each; the medians of import, chain, total, FTS5, the ratio, the floor
# and chain / floor are printed, with the CPU time (user + system, which a
# shared machine disturbs less than the wall time) and the peak memory of
# each program (/usr/bin/time -v), and the fixed cost of one update run with
# nothing pending (kvupd alone, on the finished database).
#
# The floor: bench/update_floor.cc, a small static program that kv starts in
# place of kvupd as many times as the chain has runs, each making the file
# steps of the real run with no work between them: a new index of the same
# size written over the blocks of the one before the last and committed
# with the same syncs, renames and folder sync, the run's bytes of DOC.KV0
# through a redo file as the commit writes them, and the ACCESS and database
# headers and the marker with their syncs. The
# sizes come from the real chain once per corpus (kvupd run by hand under
# strace, FLOOR.PLN in the corpus folder). The floor leaves out the two menu
# starts around the chain and the last run's fresh ACCESS.KV0.
#
#   bench/update_bench.sh [fortunes|limit]
#
# fortunes (the default): every fortune of fortunes-de, about 18,760
# documents. limit: about 32,600 short documents (short fortunes, paragraphs
# of the German man pages and of the German Debian reference, groups of
# lines of the German-English dictionary) that fill DOC.KV0 up to the 32,768
# records of its free-record map.
#
# BUILD (default build-update-bench) is the Release build folder; WORK
# (default /tmp/kv-update-bench; a tmpfs folder measures without the disk)
# holds the corpus, the program directories and the FTS5 database. FILES
# (default 10) is the number of external files the corpus is split into for
# LESE; RUNS (default 3) the number of runs of each side; JOBS (default all
# cores) the parallel build jobs. KV_NOFSYNC=1 in the environment turns the
# programs' (and the floor's) fsyncs off.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${1:-fortunes}
build=${BUILD:-$root/build-update-bench}
work=${WORK:-/tmp/kv-update-bench}
files=${FILES:-10}
runs=${RUNS:-3}

case "$corpus" in
  fortunes) packages="fortunes-de" ;;
  limit) packages="fortunes-de manpages-de trans-de-en debian-reference-de" ;;
  *) echo "usage: $0 [fortunes|limit]" >&2; exit 2 ;;
esac
missing=""
for p in $packages sqlite3 libsqlite3-dev strace time; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get install -y $missing >/dev/null
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target kv kvmeny kvupd kvmkconf update_floor >/dev/null

# The corpus is made once per WORK and kept; remove WORK to make it anew.
src="$work/corpus-$corpus"
if [ ! -f "$src/count" ]; then
  rm -rf "$src"
  mkdir -p "$src"
  python3 "$root/bench/update_corpus.py" "$corpus" "$src" "$src/load.sql" "$files" >"$src/count.new"
  mv "$src/count.new" "$src/count"
fi
docs=$(cat "$src/count")

# kv, in two sessions so that each program's peak memory is seen: first the
# menu prepares the disk and reads all files in with LESE; then the menu's
# UEBERarbeiten starts the update, which runs until the pending list is empty
# and returns to the menu, which ends. In the UTF-8 locale the command is
# typed in UTF-8.
printf 'VOR\nBench\nE\nL X*.TXT\nN\nB\nB\n' >"$work/input-lese"
printf '\232\nB\n' >"$work/input-update.C"
printf '\303\234\nB\n' >"$work/input-update.UTF-8"
locale_env() {  # C or UTF-8
  if [ "$1" = C ]; then echo "LC_ALL=C"; else echo "LC_ALL= LANG=C.UTF-8"; fi
}

prepare_prog() {  # folder
  rm -rf "$1"
  mkdir -p "$1/A"
  "$build/bin/kvmkconf" --kv-bat "$1" >/dev/null
  cp "$src"/X*.TXT "$1/A/"
}

run_kv() {  # locale, run number
  prepare_prog "$work/prog"
  sync
  (cd "$work/prog" &&
    env $(locale_env "$1") /usr/bin/time -v "$build/bin/kv" <"$work/input-lese" >"$work/screen-lese.$1" \
      2>"$work/lese.$1.time.$2" &&
    env $(locale_env "$1") /usr/bin/time -v "$build/bin/kv" <"$work/input-update.$1" >"$work/screen.$1" \
      2>"$work/update.$1.time.$2")
}

# The floor's plan, once per corpus: the chain run by hand, kvupd after
# kvupd, and for each run the size of its new index and the bytes it wrote
# to DOC.KV0. The floor's start files are those of the chain's start.
if [ ! -f "$src/FLOOR.PLN" ]; then
  plan="$work/plan"
  prepare_prog "$plan"
  (cd "$plan" && LC_ALL=C "$build/bin/kv" <"$work/input-lese" >/dev/null)
  rm -rf "$src/floor-start"
  mkdir -p "$src/floor-start"
  cp "$plan/A/DOC.KV0" "$plan/A/ACCESS.KV0" "$src/floor-start/"
  : >"$plan/plan"
  (cd "$plan" &&
    while :; do
      LC_ALL=C strace -y -e trace=pwrite64,pwritev -o trace "$build/bin/kvupd" </dev/null >/dev/null
      python3 - trace "$(stat -c %s A/INV.KV0)" >>plan <<'PY'
import re, sys
doc = 0
for line in open(sys.argv[1]):
    m = re.match(r"pwrite(?:v|64)\(\d+<[^>]*/DOC\.KV0>.* = (\d+)$", line.strip())
    if m:
        doc += int(m.group(1))
print(sys.argv[2], doc)
PY
      [ "$(cat KV1.BAT)" = $'KV0\r' ] || break
    done)
  mv "$plan/plan" "$src/FLOOR.PLN"
  rm -rf "$plan"
fi

floor_bin="$work/floor-bin"
mkdir -p "$floor_bin"
cp "$build/bin/kv" "$floor_bin/kv"
cp "$build/bin/update_floor" "$floor_bin/kvupd"

run_floor() {  # run number
  rm -rf "$work/floor"
  mkdir -p "$work/floor/A"
  cp "$src/floor-start/"* "$work/floor/A/"
  cp "$src/FLOOR.PLN" "$work/floor/"
  printf 'KV0\r\n' >"$work/floor/KV.BAT"
  printf 'KVUPD\r\nKV1\r\n' >"$work/floor/KV0.BAT"
  sync
  (cd "$work/floor" && LC_ALL=C /usr/bin/time -v "$floor_bin/kv" </dev/null >/dev/null 2>"$work/floor.time.$1")
  [ "$(cat "$work/floor/FLOOR.NUM")" = "$(wc -l <"$src/FLOOR.PLN")" ]
}

run_fts() {  # run number
  rm -f "$work/fts.db" "$work/fts.db-journal"
  sync
  LC_ALL=C /usr/bin/time -v sqlite3 "$work/fts.db" <"$src/load.sql" >/dev/null 2>"$work/fts.time.$1"
}

for i in $(seq 1 "$runs"); do
  run_kv UTF-8 "$i"
  run_kv C "$i"
  run_fts "$i"
  run_floor "$i"
done

# The fixed cost of a run: kvupd alone on the finished database, nothing
# pending (all four phases still run and rewrite the whole index), EMPTY_RUNS
# (default 20) times in a row; the mean of one run.
empty_runs=${EMPTY_RUNS:-20}
(cd "$work/prog" &&
  start=$(date +%s%N) &&
  for i in $(seq 1 "$empty_runs"); do LC_ALL=C "$build/bin/kvupd" >/dev/null; done &&
  echo $(( ($(date +%s%N) - start) / empty_runs )) >"$work/empty.ns" &&
  LC_ALL=C /usr/bin/time -v "$build/bin/kvupd" >/dev/null 2>"$work/empty.time")

steps=$(grep -ac 'Suchindex-' "$work/screen.C" || true)
steps_utf8=$(grep -ac 'Suchindex-' "$work/screen.UTF-8" || true)
[ "$steps" = "$steps_utf8" ] && [ "$steps" = "$(wc -l <"$src/FLOOR.PLN")" ] ||
  { echo "update runs: C $steps, UTF-8 $steps_utf8, floor $(wc -l <"$src/FLOOR.PLN")" >&2; exit 1; }
python3 - "$work" "$docs" "$steps" "$runs" "$corpus" <<'PY'
import os, re, statistics, sys
work, docs, steps, runs, corpus = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]

def measure(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    elapsed = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", text).group(1)
    seconds = 0.0
    for part in elapsed.split(":"):
        seconds = seconds * 60 + float(part)
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    cpu = sum(float(re.search(r"%s time \(seconds\): (\S+)" % k, text).group(1)) for k in ("User", "System"))
    return seconds, rss, cpu

def series(name):
    return [measure("%s/%s.time.%d" % (work, name, i)) for i in range(1, runs + 1)]

fts, floor = series("fts"), series("floor")
empty_s = int(open(work + "/empty.ns").read()) / 1e9
empty_rss = measure(work + "/empty.time")[1]
med = lambda xs: statistics.median(list(xs))
access = open(work + "/prog/A/ACCESS.KV0", "rb").read(6)
doc = open(work + "/prog/A/DOC.KV0", "rb")
doc.seek(256)
doc1 = doc.read(256)
searchable = doc1[12] + 256 * doc1[13]
print("documents: %d (corpus %s; searchable after the update: %d, pending left: %d, "
      "update runs: %d, DOC.KV0 last record: %d)"
      % (docs, corpus, searchable, access[0] + 256 * access[1], steps, access[4] + 256 * access[5]))
print("%d runs of each side, medians; fsync %s; WORK %s"
      % (runs, "off (KV_NOFSYNC=1)" if os.environ.get("KV_NOFSYNC") == "1" else "on", work))
print("FTS5 build (sqlite3, one process): %6.2f s   peak RSS %6d kB   CPU %.2f s"
      % (med(x[0] for x in fts), max(x[1] for x in fts), med(x[2] for x in fts)))
print("floor (%d starts of update_floor): %6.2f s   CPU %.2f s"
      % (steps, med(x[0] for x in floor), med(x[2] for x in floor)))
for name, label in (("C", "LC_ALL=C"), ("UTF-8", "LANG=C.UTF-8")):
    lese, upd = series("lese." + name), series("update." + name)
    total = [a[0] + b[0] for a, b in zip(lese, upd)]
    ratio = [t / f[0] for t, f in zip(total, fts)]
    over_floor = [u[0] / f[0] for u, f in zip(upd, floor)]
    print("%s:" % label)
    print("  kv LESE (kvmeny):                %6.2f s   peak RSS %6d kB"
          % (med(x[0] for x in lese), max(x[1] for x in lese)))
    print("  kv update chain (kvupd, kvmeny): %6.2f s   peak RSS %6d kB"
          % (med(x[0] for x in upd), max(x[1] for x in upd)))
    print("  kv LESE + whole update chain:    %6.2f s" % med(total))
    print("  CPU (user + system): LESE %.2f s, chain %.2f s, total %.2f s; ratio %.2f; chain / floor %.2f"
          % (med(x[2] for x in lese), med(x[2] for x in upd), med(a[2] + b[2] for a, b in zip(lese, upd)),
             med((a[2] + b[2]) / f[2] for a, b, f in zip(lese, upd, fts)),
             med(u[2] / f[2] for u, f in zip(upd, floor))))
    print("  ratio kv / FTS5: %.2f (min %.2f, max %.2f)" % (med(ratio), min(ratio), max(ratio)))
    print("  chain / floor:   %.2f (min %.2f, max %.2f)" % (med(over_floor), min(over_floor), max(over_floor)))
print("one kvupd run, nothing pending:    %6.4f s   peak RSS %6d kB" % (empty_s, empty_rss))
PY
