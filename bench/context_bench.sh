#!/bin/bash
# Phrases, KONTEXT and marks on the limit corpus (bench/update_corpus.py):
# about 32,600 one-block documents, the document file full.
#
#   bench/context_bench.sh           build, prepare the database once, run
#
# BUILD (default build-bench) is the build folder, WORK (default
# /tmp/kv-context-bench) holds the corpus and the prepared program directory;
# remove WORK to prepare the database again. Prints the time of a phrase and
# a nearness step over more than 1,000 candidate documents, of KONTEXT over
# 100 documents and of marking one ZEIGEN page (each the median of RUNS,
# default 21).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
work=${WORK:-/tmp/kv-context-bench}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON -DKV_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target search_bench context_bench >/dev/null
if ! dpkg -s libsqlite3-dev >/dev/null 2>&1; then
  apt-get install -y libsqlite3-dev >/dev/null
fi
for pkg in fortunes-de manpages-de trans-de-en debian-reference-de; do
  dpkg -s "$pkg" >/dev/null 2>&1 || apt-get install -y "$pkg" >/dev/null
done

prog=$work/prog
if [ ! -f "$prog/A/INV.KV0" ]; then
  rm -rf "$work"
  mkdir -p "$prog/A" "$work/files"
  python3 "$root/bench/update_corpus.py" limit "$work/files" "$work/fts.sql" 1 >/dev/null
  # The corpus as search_bench prepare takes it: lines, "%" between documents.
  python3 - "$work/files/X1.TXT" "$work/corpus.txt" <<'PY'
import sys
docs = open(sys.argv[1], "rb").read().split(b"%%%%%")
with open(sys.argv[2], "wb") as out:
    for d in docs:
        out.write(d.replace(b"\r\n", b"\n") + b"%\n")
PY
  "$build/bin/search_bench" prepare "$prog" "$work/corpus.txt"
fi
"$build/bin/context_bench" "$prog" "${RUNS:-21}"
