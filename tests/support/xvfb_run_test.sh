#!/usr/bin/env bash
# xvfb_run.sh: runs started together each get a display of their own that answers, the command's
# status comes back, the server ends with the command, and a server that cannot start says so.
set -euo pipefail
run="$(dirname "$0")/xvfb_run.sh"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Twelve at once: twelve displays, each with its own server answering on it.
for i in $(seq 1 12); do
  bash "$run" "-screen 0 320x240x24" bash -c 'xdotool getdisplaygeometry >/dev/null && echo "$DISPLAY"' \
    >"$work/$i.out" 2>"$work/$i.err" &
done
wait
cat "$work"/*.err >&2
[ "$(cat "$work"/*.out | grep -c '^:[0-9][0-9]*$')" -eq 12 ] || fail "not every run had a display that answers"
[ "$(cat "$work"/*.out | sort -u | wc -l)" -eq 12 ] || fail "two runs shared a display: $(sort "$work"/*.out | uniq -d)"

# The command's status is the script's; the server is gone once it returns. The server is known by
# its process (the command's sibling), not its display number: another program's server may take
# the number the moment it is free.
status=0
bash "$run" "-screen 0 320x240x24" bash -c 'pgrep -P "$PPID" -x Xvfb >"$0"; exit 3' "$work/last" || status=$?
[ "$status" -eq 3 ] || fail "the command's status 3 came back as $status"
server="$(cat "$work/last")"
[[ "$server" =~ ^[0-9]+$ ]] || fail "the command found no X server beside it: '$server'"
! kill -0 "$server" 2>/dev/null || fail "the server (process $server) outlived its command"

# A server that cannot start: a message, status 1, the command never run.
status=0
bash "$run" "-screen 0 notasize" bash -c 'touch "$0"' "$work/ran" 2>"$work/bad.err" || status=$?
[ "$status" -eq 1 ] || fail "a server that cannot start gave status $status"
grep -q "the X server did not start" "$work/bad.err" || fail "no message for a server that cannot start"
[ ! -e "$work/ran" ] || fail "the command ran without a server"
echo "PASS"
