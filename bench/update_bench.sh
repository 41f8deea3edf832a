#!/bin/bash
# Update benchmark: the fortunes-de corpus (about 18,700 short German
# documents) read in with LESE and indexed by the whole update chain, all
# through the driver kv, against building the same documents into SQLite
# FTS5 with the sqlite3 shell in one process. Prints both times, their ratio
# and the peak memory of each (/usr/bin/time -v).
#
#   bench/update_bench.sh
#
# BUILD (default build-update-bench) is the Release build folder; WORK
# (default /tmp/kv-update-bench) holds the corpus, the program directory and
# the FTS5 database, and is made anew each run. FILES (default 10) is the
# number of external files the corpus is split into for LESE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-update-bench}
work=${WORK:-/tmp/kv-update-bench}
files=${FILES:-10}
corpus_dir=/usr/share/games/fortunes/de

if [ ! -d "$corpus_dir" ]; then
  apt-get install -y fortunes-de >/dev/null
fi
command -v sqlite3 >/dev/null || apt-get install -y sqlite3 >/dev/null

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target kv kvmeny kvupd kvmkconf >/dev/null

rm -rf "$work"
mkdir -p "$work/prog/A" "$work/u8"
"$build/bin/kvmkconf" --kv-bat "$work/prog" >/dev/null

# The corpus: every fortune of every .u8 file is one document. The kv side
# gets them in code page 437 with CR LF line ends, FILES files of documents
# separated by the delivered separator "%%%%%"; the FTS5 side gets the same
# documents in UTF-8.
for f in "$corpus_dir"/*.u8; do
  iconv -f UTF-8 -t CP437//TRANSLIT "$f" >"$work/u8/$(basename "$f" .u8).437" 2>/dev/null || true
done
python3 - "$corpus_dir" "$work/u8" "$work/prog/A" "$work/load.sql" "$files" <<'PY'
import glob, os, sys
src, cp437_dir, folder, sql_path, files = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])

def split(data):
    docs, cur = [], []
    for line in data.split(b"\n"):
        if line.rstrip(b"\r") == b"%":
            if any(l.strip() for l in cur):
                docs.append(cur)
            cur = []
        else:
            cur.append(line.rstrip(b"\r"))
    if any(l.strip() for l in cur):
        docs.append(cur)
    return docs

kv_docs, fts_docs = [], []
for path in sorted(glob.glob(os.path.join(src, "*.u8"))):
    name = os.path.splitext(os.path.basename(path))[0]
    u8 = split(open(path, "rb").read())
    cp = split(open(os.path.join(cp437_dir, name + ".437"), "rb").read())
    if len(u8) != len(cp):  # a file iconv could not convert whole
        continue
    for a, b in zip(u8, cp):
        while b and not b[0].strip():
            a, b = a[1:], b[1:]
        fts_docs.append(a)
        kv_docs.append(b)

per = (len(kv_docs) + files - 1) // files
for f in range(files):
    part = kv_docs[f * per:(f + 1) * per]
    with open(os.path.join(folder, "X%d.TXT" % (f + 1)), "wb") as out:
        out.write(b"%%%%%".join(b"\r\n".join(d) + b"\r\n" for d in part))

with open(sql_path, "w", encoding="utf-8") as out:
    out.write("PRAGMA journal_mode=OFF;\nPRAGMA synchronous=OFF;\n")
    out.write("CREATE VIRTUAL TABLE docs USING fts5(title, body);\nBEGIN;\n")
    for d in fts_docs:
        lines = [l.decode("utf-8", "replace") for l in d]
        q = lambda s: "'" + s.replace("'", "''") + "'"
        out.write("INSERT INTO docs VALUES(%s,%s);\n" % (q(lines[0]), q("\n".join(lines[1:]))))
    out.write("COMMIT;\n")
print(len(kv_docs), file=open(os.path.join(folder, "..", "..", "count"), "w"))
PY
docs=$(cat "$work/count")

# kv, in two sessions so that each program's peak memory is seen: first the
# menu prepares the disk and reads all files in with LESE; then the menu's
# UEBERarbeiten starts the update, which runs until the pending list is empty
# and returns to the menu, which ends.
printf 'VOR\nBench\nE\nL X*.TXT\nN\nB\nB\n' >"$work/input-lese"
printf '\232\nB\n' >"$work/input-update"
cd "$work/prog"
LC_ALL=C /usr/bin/time -v "$build/bin/kv" <"$work/input-lese" >"$work/screen-lese" 2>"$work/lese.time"
LC_ALL=C /usr/bin/time -v "$build/bin/kv" <"$work/input-update" >"$work/screen" 2>"$work/update.time"
cd "$work"
LC_ALL=C /usr/bin/time -v sqlite3 "$work/fts.db" <"$work/load.sql" >/dev/null 2>"$work/fts.time"

runs=$(grep -ac 'Suchindex-' "$work/screen" || true)
python3 - "$work" "$docs" "$runs" <<'PY'
import re, sys
work, docs, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])

def measure(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    elapsed = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", text).group(1)
    seconds = 0.0
    for part in elapsed.split(":"):
        seconds = seconds * 60 + float(part)
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    return seconds, rss

lese_s, lese_rss = measure(work + "/lese.time")
upd_s, upd_rss = measure(work + "/update.time")
kv_s = lese_s + upd_s
fts_s, fts_rss = measure(work + "/fts.time")
access = open(work + "/prog/A/ACCESS.KV0", "rb").read(2)
doc1 = open(work + "/prog/A/DOC.KV0", "rb").read()[256:512]
searchable = doc1[12] + 256 * doc1[13]
print("documents: %d (searchable after the update: %d, pending left: %d, update runs: %d)"
      % (docs, searchable, access[0] + 256 * access[1], runs))
print("kv   LESE (kvmeny):                %5.2f s   peak RSS %6d kB" % (lese_s, lese_rss))
print("kv   update chain (kvupd, kvmeny): %5.2f s   peak RSS %6d kB" % (upd_s, upd_rss))
print("kv   LESE + whole update chain:    %5.2f s" % kv_s)
print("FTS5 build (sqlite3, one process): %5.2f s   peak RSS %6d kB" % (fts_s, fts_rss))
print("ratio kv / FTS5: %.2f (goal: at most 2.00)" % (kv_s / fts_s))
PY
