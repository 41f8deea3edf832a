#!/bin/bash
# LESE benchmark: kvmeny imports DOCS short documents (default 10000) from
# FILES external files (default 4) into a freshly prepared database, driven
# by a scripted stdin; /usr/bin/time -v measures the whole run.
#
#   bench/lese_bench.sh
#
# BUILD (default build) is the build folder whose bin/ holds kvmeny and
# kvmkconf (built there in Release when missing); WORK (default
# /tmp/kv-lese-bench) holds the program directory and is made anew each run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
work=${WORK:-/tmp/kv-lese-bench}
docs=${DOCS:-10000}
files=${FILES:-4}

if [ ! -x "$build/bin/kvmeny" ] || [ ! -x "$build/bin/kvmkconf" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
  cmake --build "$build" -j"${JOBS:-$(nproc)}" --target kvmeny kvmkconf >/dev/null
fi

rm -rf "$work"
mkdir -p "$work/prog/A"
"$build/bin/kvmkconf" "$work/prog"

# Documents separated by the delivered separator "%%%%%", CR LF line ends.
python3 - "$work/prog/A" "$docs" "$files" <<'PY'
import sys
folder, docs, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
per = (docs + files - 1) // files
n = 0
for f in range(files):
    parts = []
    for _ in range(min(per, docs - n)):
        n += 1
        parts.append("Dokument %d\r\nEin kurzer Text mit einigen Worten, Nummer %d.\r\n" % (n, n))
    with open("%s/X%d.TXT" % (folder, f + 1), "wb") as out:
        out.write("%%%%%".join(parts).encode("ascii"))
PY

printf 'VOR\nBench\nE\nL X*.TXT\nN\nB\nB\n' >"$work/input"
cd "$work/prog"
LC_ALL=C /usr/bin/time -v "$build/bin/kvmeny" <"$work/input" >"$work/screen" 2>"$work/time"

pending=$(python3 -c "import sys; b=open('A/ACCESS.KV0','rb').read(2); print(b[0]+256*b[1])")
if [ "$pending" != "$docs" ]; then
  echo "expected $docs pending documents, found $pending" >&2
  exit 1
fi
elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
python3 - "$elapsed" "$rss" "$docs" <<'PY'
import sys
elapsed, rss, docs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
seconds = 0.0
for part in elapsed.split(":"):
    seconds = seconds * 60 + float(part)
print("LESE of %d documents: %.2f s, %.1f us per document, max RSS %d kB"
      % (docs, seconds, seconds * 1e6 / docs, rss))
PY
