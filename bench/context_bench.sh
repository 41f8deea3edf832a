#!/bin/bash
# Phrases, KONTEXT and marks on the limit corpus (bench/update_corpus.py):
# about 32,600 one-block documents, the document file full.
#
#   bench/context_bench.sh           build, prepare the database once, run
#
# BUILD (default build-bench) is the build folder, WORK (default
# /tmp/kv-context-bench) holds the corpus and the prepared program directory;
# remove WORK to prepare the databases again. Prints the time of a phrase and
# a nearness step over more than 1,000 candidate documents, of KONTEXT over
# 100 documents and of marking one ZEIGEN page, and on a second database of
# one text of about 2 MB the next-hit answer from its first page to its last
# and the marking of its pages (each the median of RUNS, default 21).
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
# A database of one text of about 2 MB (the fortunes one after another),
# the word ZEBRASTREIFEN only in its last line.
long=$work/long
if [ ! -f "$long/A/INV.KV0" ]; then
  rm -rf "$long"
  mkdir -p "$long/A"
  python3 - /usr/share/games/fortunes/de "$work/long.txt" <<'PY'
import glob, os, sys
lines = []
size = 0
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.u8"))):
    for line in open(path, encoding="utf-8", errors="replace").read().split("\n"):
        if line.strip() == "%" or not line.strip():
            continue
        lines.append(line.encode("cp437", "replace"))
        size += len(lines[-1]) + 2
        if size > 2_000_000:
            break
    if size > 2_000_000:
        break
with open(sys.argv[2], "wb") as out:
    out.write(b"Ein langer Text\n" + b"\n".join(lines) + b"\nZebrastreifen am Schluss\n%\n")
PY
  "$build/bin/search_bench" prepare "$long" "$work/long.txt"
fi
"$build/bin/context_bench" "$prog" "${RUNS:-21}" "$long"
