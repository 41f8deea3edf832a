#!/bin/bash
# Fuzzing campaign on a -DKV_FUZZ=ON build: each target in turn for SECONDS
# seconds (default 180), at most JOBS targets at a time (default 2), one
# process each. New inputs go to a work corpus outside the tree
# (WORK, default /tmp/kv-fuzz/<target>), crashes to WORK/artifacts/.
# A dictionary dict/<target>.dict is used when there is one. KEEP_GOING=1
# runs each target in fork mode past its crashes (-ignore_crashes=1), to look
# behind a known finding; every crash still lands in WORK/artifacts/.
# The committed corpus is read, never written: minimise new finds into it by
# hand (-merge=1) and keep it small.
#
#   tests/fuzz/run_campaign.sh <build dir> [target ...]
set -eu
here=${FUZZ_DIR:-$(cd "$(dirname "$0")" && pwd)}
build=$(cd "$1" && pwd)
shift
seconds=${SECONDS_PER_TARGET:-180}
jobs=${JOBS:-2}
work=${WORK:-/tmp/kv-fuzz}
if [ $# -eq 0 ]; then
  set -- $(cd "$here/corpus" && ls)
fi
mkdir -p "$work/artifacts"
run_one() {
  t=$1
  mkdir -p "$work/$t"
  flags=()
  if [ "${KEEP_GOING:-0}" = 1 ]; then flags=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1); fi
  if [ -f "$here/dict/$t.dict" ]; then flags+=(-dict="$here/dict/$t.dict"); fi
  # Absolute paths: the targets change into their scratch program directory.
  "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
    -max_len=65536 -print_final_stats=1 "${flags[@]}" -artifact_prefix="$work/artifacts/$t-" \
    "$work/$t" "$here/corpus/$t" >"$work/$t.log" 2>&1 || echo "$t: finding, see $work/$t.log"
  tail -n 12 "$work/$t.log" | grep -E "stat::number_of_executed_units|cov:|SUMMARY" | tail -n 3 |
    sed "s/^/$t: /"
}
running=0
for t in "$@"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n 2>/dev/null || wait
    running=$((running - 1))
  fi
done
wait
