#!/usr/bin/env bash
# Runs a command on a private X server whose display number the server picks itself
# (Xvfb -displayfd): two runs, from one test suite or from two suites side by side, never take
# the same display, as two `xvfb-run -a` started together can (the loser's program then talks
# to the other's server and loses it when that one ends).
#   xvfb_run.sh "<Xvfb screen arguments>" COMMAND [ARGUMENT…]
# Exits with the command's status; the server ends with it.
set -euo pipefail
screen="$1"
shift
dir="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkfifo "$dir/display"
# shellcheck disable=SC2086  # the screen arguments are several words
Xvfb -displayfd 3 -nolisten tcp $screen 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
# The server writes its number once it accepts clients; it closes the pipe unwritten if it fails.
display=""
read -r -t 120 display <"$dir/display" || true
if [ -z "$display" ]; then
  echo "xvfb_run.sh: the X server did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
unset XAUTHORITY
status=0
"$@" || status=$?
exit "$status"
