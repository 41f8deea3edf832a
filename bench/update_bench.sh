#!/bin/bash
# Update benchmark: a corpus read in with LESE and indexed by the whole
# update chain, all through the driver kv, against building the same
# documents into SQLite FTS5 with the sqlite3 shell in one process, one
# transaction, with SQLite's default durability (rollback journal,
# synchronous FULL). The two sides run in turn, RUNS times each; the medians
# of import, chain, total, FTS5 and the ratio are printed, with the CPU time
# (user + system, which a shared machine disturbs less than the wall time)
# and the peak memory of each program (/usr/bin/time -v), and the fixed
# cost of one update run with nothing pending (kvupd alone, on the finished
# database).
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
# holds the corpus, the program directory and the FTS5 database. FILES
# (default 10) is the number of external files the corpus is split into for
# LESE; RUNS (default 3) the number of runs of each side; JOBS (default all
# cores) the parallel build jobs. KV_NOFSYNC=1 in the environment turns the
# programs' fsyncs off.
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
for p in $packages sqlite3 time; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get install -y $missing >/dev/null
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target kv kvmeny kvupd kvmkconf >/dev/null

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
# and returns to the menu, which ends.
printf 'VOR\nBench\nE\nL X*.TXT\nN\nB\nB\n' >"$work/input-lese"
printf '\232\nB\n' >"$work/input-update"

run_kv() {  # run number
  rm -rf "$work/prog"
  mkdir -p "$work/prog/A"
  "$build/bin/kvmkconf" --kv-bat "$work/prog" >/dev/null
  cp "$src"/X*.TXT "$work/prog/A/"
  sync
  (cd "$work/prog" &&
    LC_ALL=C /usr/bin/time -v "$build/bin/kv" <"$work/input-lese" >"$work/screen-lese" 2>"$work/lese.time.$1" &&
    LC_ALL=C /usr/bin/time -v "$build/bin/kv" <"$work/input-update" >"$work/screen" 2>"$work/update.time.$1")
}

run_fts() {  # run number
  rm -f "$work/fts.db" "$work/fts.db-journal"
  sync
  LC_ALL=C /usr/bin/time -v sqlite3 "$work/fts.db" <"$src/load.sql" >/dev/null 2>"$work/fts.time.$1"
}

for i in $(seq 1 "$runs"); do
  run_kv "$i"
  run_fts "$i"
done

# The fixed cost of a run: kvupd alone on the finished database, nothing
# pending (all four phases still run and rewrite the whole index), EMPTY_RUNS
# (default 20) times in a row; the mean of one run.
empty_runs=${EMPTY_RUNS:-20}
(cd "$work/prog" &&
  start=$(date +%s%N) &&
  for i in $(seq 1 "$empty_runs"); do "$build/bin/kvupd" >/dev/null; done &&
  echo $(( ($(date +%s%N) - start) / empty_runs )) >"$work/empty.ns" &&
  LC_ALL=C /usr/bin/time -v "$build/bin/kvupd" >/dev/null 2>"$work/empty.time")

steps=$(grep -ac 'Suchindex-' "$work/screen" || true)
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

lese, upd, fts = series("lese"), series("update"), series("fts")
empty_s = int(open(work + "/empty.ns").read()) / 1e9
empty_rss = measure(work + "/empty.time")[1]
med = lambda xs: statistics.median(xs)
total = [a[0] + b[0] for a, b in zip(lese, upd)]
ratio = [t / f[0] for t, f in zip(total, fts)]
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
print("kv   LESE (kvmeny):                %6.2f s   peak RSS %6d kB" % (med(x[0] for x in lese), max(x[1] for x in lese)))
print("kv   update chain (kvupd, kvmeny): %6.2f s   peak RSS %6d kB" % (med(x[0] for x in upd), max(x[1] for x in upd)))
print("kv   LESE + whole update chain:    %6.2f s" % med(total))
print("FTS5 build (sqlite3, one process): %6.2f s   peak RSS %6d kB" % (med(x[0] for x in fts), max(x[1] for x in fts)))
print("CPU (user + system): LESE %.2f s, chain %.2f s, total %.2f s; FTS5 %.2f s; ratio %.2f"
      % (med(x[2] for x in lese), med(x[2] for x in upd), med(a[2] + b[2] for a, b in zip(lese, upd)),
         med(x[2] for x in fts), med((a[2] + b[2]) / f[2] for a, b, f in zip(lese, upd, fts))))
print("ratio kv / FTS5: %.2f (min %.2f, max %.2f; goal: at most 2.00)" % (med(ratio), min(ratio), max(ratio)))
print("one kvupd run, nothing pending:    %6.4f s   peak RSS %6d kB" % (empty_s, empty_rss))
PY
