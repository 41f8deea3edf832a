#!/bin/bash
# The README's benchmark table: import + whole update chain, search steps and
# peak memory, each beside SQLite FTS5's figure on the same fortunes-de
# documents and the ratio, with the date and the number of cores.
#
#   bench/readme_table.sh            prints the table (Markdown)
#
# Runs bench/update_bench.sh and bench/search_bench.sh, each in its default
# WORK folder (BUILD and JOBS apply to both), then the search steps once more
# for each side alone, so that each side's peak memory is its own process's.
# About half a minute on an idle machine once the builds are there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

env -u WORK "$root/bench/update_bench.sh" >"$out/update"
env -u WORK "$root/bench/search_bench.sh" >"$out/search"

build=${BUILD:-$root/build-bench}
work=/tmp/kv-search-bench
for side in kv fts; do
  "$build/bin/search_bench" run "$work/prog" "$work/queries.txt" "$work/counts.txt" \
    "$work/tokens.txt" "$side" >"$out/search-$side"
done

python3 - "$out" "$(date -u +%Y-%m-%d)" "$(nproc)" <<'PY'
import re, sys
out, day, cores = sys.argv[1], sys.argv[2], sys.argv[3]
update = open(out + "/update").read()
search = open(out + "/search").read()

def num(pattern, text):
    m = re.search(pattern, text, re.M)
    if not m:
        sys.exit("readme_table: no figure for " + pattern)
    return float(m.group(1))

docs = int(num(r"^documents: (\d+)", update))
# The first of update_bench's two locale sections is LC_ALL=C's.
lese_rss = num(r"^  kv LESE \(kvmeny\):.*peak RSS\s+(\d+) kB", update)
upd_rss = num(r"^  kv update chain \(kvupd, kvmeny\):.*peak RSS\s+(\d+) kB", update)
kv_s = num(r"^  kv LESE \+ whole update chain:\s+([\d.]+) s", update)
fts_s = num(r"^FTS5 build \(sqlite3, one process\):\s+([\d.]+) s", update)
fts_rss = num(r"^FTS5 build .*peak RSS\s+(\d+) kB", update)
steps = int(num(r"^steps: (\d+)", search))
kv_med = num(r"^kvmain\s+([\d.]+)", search)
kv_tot = num(r"^kvmain\s+[\d.]+\s+([\d.]+)", search)
fts_med = num(r"^FTS5\s+([\d.]+)", search)
fts_tot = num(r"^FTS5\s+[\d.]+\s+([\d.]+)", search)
kv_search_rss = num(r"^peak RSS kB: (\d+)", open(out + "/search-kv").read())
fts_search_rss = num(r"^peak RSS kB: (\d+)", open(out + "/search-fts").read())
counts = re.search(r"^counts: .*$", search, re.M)

mb = lambda kb: kb / 1024.0
rows = [
    ("Import + whole update chain (LESE, then ÜBER until nothing is pending)",
     "%.2f s" % kv_s, "%.2f s" % fts_s, kv_s / fts_s),
    ("Peak memory, import + update (largest process)",
     "%.1f MB" % mb(max(lese_rss, upd_rss)), "%.1f MB" % mb(fts_rss), max(lese_rss, upd_rss) / fts_rss),
    ("Search step, median of %d" % steps, "%.1f µs" % kv_med, "%.1f µs" % fts_med, kv_med / fts_med),
    ("Search steps, total", "%.1f ms" % kv_tot, "%.1f ms" % fts_tot, kv_tot / fts_tot),
    ("Peak memory, search session", "%.1f MB" % mb(kv_search_rss), "%.1f MB" % mb(fts_search_rss),
     kv_search_rss / fts_search_rss),
]
print("Measured %s on %s cores, %d fortunes-de documents (`bench/readme_table.sh`);"
      " ratio = Belmora / FTS5." % (day, cores, docs))
print()
print("| Measure | Belmora | SQLite FTS5 | Ratio |")
print("|---|---:|---:|---:|")
for name, a, b, r in rows:
    print("| %s | %s | %s | %.2f |" % (name, a, b, r))
if counts:
    print()
    print("Search " + counts.group(0) + ".")
PY
