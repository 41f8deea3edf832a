#!/bin/bash
# Search benchmark: a scripted session of a few hundred search steps on the
# fortunes-de corpus, in kvmain and in SQLite FTS5, with every count checked
# against an independent computation (bench/search_counts.py).
#
#   bench/search_bench.sh            build, prepare the database once, run
#
# BUILD (default build-bench) is the build folder, WORK (default
# /tmp/kv-search-bench) holds the corpus, the prepared program directory and
# the query files; remove WORK to prepare the database again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
work=${WORK:-/tmp/kv-search-bench}
corpus_dir=/usr/share/games/fortunes/de

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON -DKV_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target search_bench >/dev/null
if ! dpkg -s libsqlite3-dev >/dev/null 2>&1; then
  apt-get install -y libsqlite3-dev >/dev/null
fi
if [ ! -d "$corpus_dir" ]; then
  apt-get install -y fortunes-de >/dev/null
fi

prog=$work/prog
if [ ! -f "$prog/A/INV.KV0" ]; then
  rm -rf "$work"
  mkdir -p "$prog/A"
  # One document per fortune, in code page 437.
  for f in "$corpus_dir"/*.u8; do
    iconv -f UTF-8 -t CP437//TRANSLIT "$f" 2>/dev/null || true
    printf '%%\n'
  done >"$work/corpus.txt"
  "$build/bin/search_bench" prepare "$prog" "$work/corpus.txt"
fi

python3 "$root/bench/search_counts.py" queries "$prog" "$work/queries.txt"
python3 "$root/bench/search_counts.py" counts "$prog" "$work/queries.txt" "$work/counts.txt"
python3 "$root/bench/search_counts.py" tokens "$prog" "$work/tokens.txt"
"$build/bin/search_bench" run "$prog" "$work/queries.txt" "$work/counts.txt" "$work/tokens.txt"
