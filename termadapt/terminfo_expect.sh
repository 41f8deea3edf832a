#!/bin/sh
# Prints the "expect" lines of terminals.txt for one terminfo entry: what the
# entry sends for clear (without the scrollback erase that tput adds by
# default), el and two cursor positions, as tput prints them.
# Run it when a terminal is added to the table (needs ncurses-bin and, for
# most entries, ncurses-term):  sh termadapt/terminfo_expect.sh vt52
set -eu
t=$1
escaped() {
  od -An -v -tu1 | tr -s ' ' '\n' | awk 'NF {
    c = $1 + 0
    if (c > 32 && c < 127 && c != 92) printf "%c", c; else printf "\\%03o", c
  }'
}
printf 'expect clear %s\n' "$(tput -x -T"$t" clear | escaped)"
printf 'expect el %s\n' "$(tput -T"$t" el | escaped)"
for rc in "12 40" "23 79"; do
  # shellcheck disable=SC2086
  printf 'expect cup %s %s\n' "$rc" "$(tput -T"$t" cup $rc | escaped)"
done
