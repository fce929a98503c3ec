#!/usr/bin/env bash
# Runs a test program with a private input-method daemon (ibus) that it can switch between
# Chinese (pinyin), Japanese (anthy) and plain keys, as an author's desktop has one, and tells it
# so with TESSARINE_TEST_IBUS=1. Everything the daemon writes lives in a temporary home, so runs
# side by side never share a file. Without ibus the program runs as it is and its input-method
# cases fall back to Qt's input-method events.
set -uo pipefail

if ! command -v ibus-daemon >/dev/null || ! command -v dbus-run-session >/dev/null; then
  exec "$@"
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/tessarine-ibus.XXXXXX")
# An engine may still write its user data as it exits after the daemon.
cleanup() {
  for _ in $(seq 1 50); do
    rm -rf "$home" 2>/dev/null && return
    sleep 0.1
  done
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/config/glib-2.0/settings" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
# Anthy starts in hiragana, not in its Latin mode; the settings come from a key file, not dconf.
printf '[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\n' >"$home/config/glib-2.0/settings/keyfile"

inner=$(cat <<'INNER'
set -u
# The engines are Python and C programs of the system: its own python3, whatever PATH says.
PATH=/usr/bin:/bin:$PATH ibus-daemon --panel=disable --daemonize=no --replace >"$XDG_CACHE_HOME/ibus-daemon.log" 2>&1 &
daemon=$!
address=""
for _ in $(seq 1 100); do
  address=$(ibus address 2>/dev/null) && [ -n "$address" ] && [ "$address" != "(null)" ] && ibus list-engine >/dev/null 2>&1 && break
  address=""
  sleep 0.1
done
status=0
if [ -n "$address" ]; then
  TESSARINE_TEST_IBUS=1 IBUS_ADDRESS="$address" QT_IM_MODULE=ibus "$@"
  status=$?
else
  echo "with_input_methods: ibus did not start; running without it" >&2
  "$@"
  status=$?
fi
# The daemon stops its engines as it exits, before the home they write in goes.
ibus exit >/dev/null 2>&1 || kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
exit $status
INNER
)
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
  GSETTINGS_BACKEND=keyfile dbus-run-session -- bash -c "$inner" with_input_methods "$@"
