#!/bin/bash
# Word-family benchmark: the speed of WORT~, the compound forms and the
# "Meinten Sie" words on the limit corpus (32,600 documents), the query list
# with its plain words as families against the list as it is, and the
# quality of the families against bench/family_judgements.txt on the
# fortunes and the limit corpus.
#
#   bench/family_bench.sh
#
# BUILD (default build-bench) is the build folder, WORK (default
# /tmp/kv-family-bench) holds the corpora and the prepared program
# directories; remove WORK to prepare them again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
work=${WORK:-/tmp/kv-family-bench}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON -DKV_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target search_bench family_bench >/dev/null
for p in libsqlite3-dev fortunes-de manpages-de trans-de-en debian-reference-de; do
  dpkg -s "$p" >/dev/null 2>&1 || apt-get install -y "$p" >/dev/null
done

mkdir -p "$work"
if [ ! -f "$work/limit/A/INV.KV0" ]; then
  rm -rf "$work/limit" "$work/limit-files"
  mkdir -p "$work/limit/A" "$work/limit-files"
  python3 "$root/bench/update_corpus.py" limit "$work/limit-files" "$work/limit.sql" 1 >/dev/null
  # The separator as search_bench prepare reads it: a line of a single "%".
  python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); open(sys.argv[2],"wb").write(d.replace(b"%%%%%",b"%\r\n"))' \
    "$work/limit-files/X1.TXT" "$work/limit-corpus.txt"
  "$build/bin/search_bench" prepare "$work/limit" "$work/limit-corpus.txt"
fi
if [ ! -f "$work/fortunes/A/INV.KV0" ]; then
  rm -rf "$work/fortunes"
  mkdir -p "$work/fortunes/A"
  for f in /usr/share/games/fortunes/de/*.u8; do
    iconv -f UTF-8 -t CP437//TRANSLIT "$f" 2>/dev/null || true
    printf '%%\n'
  done >"$work/fortunes-corpus.txt"
  "$build/bin/search_bench" prepare "$work/fortunes" "$work/fortunes-corpus.txt"
fi

python3 "$root/bench/search_counts.py" queries "$work/limit" "$work/limit-queries.txt"
"$build/bin/family_bench" time "$work/limit" "$work/limit-queries.txt"
python3 "$root/bench/family_quality.py" "$build/bin/family_bench" \
  fortunes="$work/fortunes" limit="$work/limit"
