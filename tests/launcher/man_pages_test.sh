#!/usr/bin/env bash
# Every manual page formats without a single warning of groff's mdoc macros.
#
#   man_pages_test.sh MAN_DIR
set -euo pipefail
command -v groff >/dev/null || { echo "groff is not installed"; exit 77; }
status=0
for page in "$1"/*.1; do
  warnings=$(LC_ALL=C groff -mandoc -ww -z -Tutf8 "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "FAIL: $page:" >&2
    echo "$warnings" >&2
    status=1
  fi
  [ -s "$page" ] || { echo "FAIL: $page is empty" >&2; status=1; }
done
exit $status
