# What the terminal session tests share: a tmux server of their own, the
# screen read back with capture-pane, waits for texts, and keys sent once the
# program in the window reads keys one by one. Sourced after `cols` and
# `rows` are set; `step` names the step for the failure report.
work="$(mktemp -d)"
server="kv-e2e-$$"
tmx() { tmux -L "$server" "$@"; }
cleanup() {
  tmx kill-server >/dev/null 2>&1
  rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work"; }
}
trap cleanup EXIT

step="start"
screen() { tmx capture-pane -p -t e2e; }
fail() {
  echo "FAILED at step '$step' (${cols}x${rows}): $*"
  echo "----- screen -----"
  screen
  echo "------------------"
  exit 1
}
# Waits until the screen shows every one of the texts.
wait_for() {
  local deadline=$((SECONDS + 15)) text missing
  while :; do
    local now
    now="$(screen)"
    missing=""
    for text in "$@"; do
      if ! grep -qF -- "$text" <<<"$now"; then missing="$text"; break; fi
    done
    [ -z "$missing" ] && return 0
    [ $SECONDS -ge $deadline ] && fail "the screen does not show: $missing"
    sleep 0.1
  done
}
# Waits until the screen does not show the text.
wait_gone() {
  local deadline=$((SECONDS + 15))
  while screen | grep -qF -- "$1"; do
    [ $SECONDS -ge $deadline ] && fail "the screen still shows: $1"
    sleep 0.1
  done
}
# The last line of the screen that holds the prompt.
last_prompt() { screen | grep -F 'Befehl eingeben:' | tail -n 1 | sed 's/[[:space:]]*$//'; }
wait_prompt_line() {
  local deadline=$((SECONDS + 15))
  while [ "$(last_prompt)" != "$1" ]; do
    [ $SECONDS -ge $deadline ] && fail "the last prompt line is '$(last_prompt)', not '$1'"
    sleep 0.1
  done
}
# Keys are sent once the program in the window reads keys one by one (the
# line editor, nano, the shell's own editor): typed earlier, the terminal's
# line mode would take and echo them itself.
pane_tty=""
wait_key_mode() {
  [ -n "$pane_tty" ] || pane_tty="$(tmx display-message -p -t e2e '#{pane_tty}')"
  local deadline=$((SECONDS + 15))
  until stty -F "$pane_tty" -a 2>/dev/null | grep -q -- '-icanon'; do
    [ $SECONDS -ge $deadline ] && fail "the program in the window does not read keys"
    sleep 0.02
  done
}
keys() { wait_key_mode; tmx send-keys -t e2e "$@"; }
type_line() { wait_key_mode; tmx send-keys -t e2e -l -- "$1"; tmx send-keys -t e2e Enter; }

