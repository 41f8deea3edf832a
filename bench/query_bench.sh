#!/bin/bash
# Query benchmark: the wall time of one `belmora query` with a single step,
# launcher included, on the fortunes corpus and on the limit corpus (the
# corpora of bench/update_bench.sh, made by bench/update_corpus.py).
#
#   bench/query_bench.sh [fortunes|limit|both]     (default both)
#
# BUILD (default build-query-bench) is the build folder, WORK (default
# /tmp/kv-query-bench) holds the corpora and the program directories (kept;
# remove WORK to make them anew), COUNT (default 200) the queries timed per
# step. Each database is made by the commands for scripts themselves
# (belmora prepare, import, update). Prints, per step, the median, the 90th
# percentile and the largest wall time of the whole command (the launcher
# starting kvcli) and of kvcli alone, and how many documents the step
# selects.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-query-bench}
work=${WORK:-/tmp/kv-query-bench}
count=${COUNT:-200}
which=${1:-both}
case "$which" in
  fortunes | limit) corpora=$which ;;
  both) corpora="fortunes limit" ;;
  *) echo "usage: $0 [fortunes|limit|both]" >&2; exit 2 ;;
esac
missing=""
for p in fortunes-de manpages-de trans-de-en debian-reference-de; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] || apt-get install -y $missing >/dev/null

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target belmora_programs kvcli >/dev/null

for corpus in $corpora; do
  src=$work/corpus-$corpus
  if [ ! -f "$src/count" ]; then
    rm -rf "$src"
    mkdir -p "$src"
    python3 "$root/bench/update_corpus.py" "$corpus" "$src" "$src/load.sql" 4 >"$src/count.new"
    mv "$src/count.new" "$src/count"
  fi
  home=$work/home-$corpus
  if [ ! -f "$home/A/INV.KV0" ]; then
    rm -rf "$home"
    BELMORA_HOME=$home "$build/bin/belmora" prepare "$corpus" >/dev/null
    BELMORA_HOME=$home "$build/bin/belmora" import "$src"/X*.TXT >/dev/null
    BELMORA_HOME=$home "$build/bin/belmora" update >/dev/null
  fi
  echo "corpus $corpus: $(cat "$src/count") documents"
  python3 - "$build" "$home" "$count" <<'PY'
import os, statistics, subprocess, sys, time
build, home, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ, BELMORA_HOME=home, LC_ALL="C")
belmora = [os.path.join(build, "bin", "belmora"), "query"]
kvcli = [os.path.join(build, "bin", "kvcli"), "query"]
def timed(command):
    times = []
    for _ in range(count):
        t = time.perf_counter()
        p = subprocess.run(command, env=env, cwd=home, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - t) * 1000)
    times.sort()
    return times, p
for step in ["F LIEBE", "F MANN", "F HAUS*", "F *UNG", "F Z?G"]:
    whole, p = timed(belmora + [step])
    alone, _ = timed(kvcli + [step])
    hits = len(p.stdout.splitlines())
    print(f"  {step:10} {hits:6} documents   belmora query: median {statistics.median(whole):5.2f} ms,"
          f" p90 {whole[int(len(whole) * 0.9)]:5.2f}, max {whole[-1]:6.2f}   kvcli alone: median"
          f" {statistics.median(alone):5.2f} ms")
PY
done
uptime
