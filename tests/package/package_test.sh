#!/usr/bin/env bash
# The studio as an author installs it. Installs into a temporary root, checks the desktop entry and
# the AppStream data, starts the installed studio under Xvfb with a fresh HOME and no configuration,
# waits for its window and its bundled server, and saves a screenshot under the build folder. Then
# it kills the bundled server (the studio starts it again on its port), ends the studio with SIGTERM
# (status 0: it closes as its window does) and ends a second run with Ctrl+Q.
#
# With TESSARINE_PACKAGE_TEST=1 the root is made from the .deb that scripts/package builds from
# this build (lintian must find no errors, dpkg-deb must list every installed part); otherwise,
# to keep the suite fast, from `cmake --install` of this build.
#
#   package_test.sh SOURCE_DIR BUILD_DIR GRAB_SCREEN
# Exit status 77: a tool it needs is missing (the test is skipped).
set -euo pipefail
source_dir="$1"
build_dir="$2"
grab_screen="$3"
shots="$build_dir/screenshots/tessarine_package_test"

want_deb="${TESSARINE_PACKAGE_TEST:-0}"
tools=(desktop-file-validate appstreamcli Xvfb xdotool dbus-run-session)
[ "$want_deb" = 1 ] && tools+=(cpack dpkg-deb dpkg-shlibdeps fakeroot lintian)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done

work="$(mktemp -d)"
studio_pid=""
cleanup() {
  [ -n "$studio_pid" ] && kill "$studio_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
root="$work/root"
mkdir -p "$root" "$shots"

if [ "$want_deb" = 1 ]; then
  mapfile -t made < <("$source_dir/scripts/package" --build-dir "$build_dir" --output "$work/deb")
  deb="${made[0]}"
  echo "package: $deb sha256 ${made[1]}"
  [ "$(sha256sum "$deb" | cut -d' ' -f1)" = "${made[1]}" ] || fail "scripts/package printed a wrong digest"
  contents="$(dpkg-deb --contents "$deb")"
  for part in ./usr/bin/tessarine-studio ./usr/bin/tessarine-server \
              ./usr/share/applications/com.tessarine.Studio.desktop \
              ./usr/share/metainfo/com.tessarine.Studio.metainfo.xml \
              ./usr/share/icons/hicolor/48x48/apps/com.tessarine.Studio.png \
              ./usr/share/icons/hicolor/256x256/apps/com.tessarine.Studio.png \
              ./usr/share/tessarine-studio/assets/fonts/; do
    grep -qF "$part" <<<"$contents" || fail "the package lacks $part"
  done
  ! grep -q 'assets/config.json' <<<"$contents" || fail "the package carries the development configuration"
  depends="$(dpkg-deb --field "$deb" Depends)"
  echo "Depends: $depends"
  grep -q 'libqt6widgets6' <<<"$depends" || fail "the computed dependencies lack Qt: $depends"
  lintian_out="$(lintian --no-tag-display-limit "$deb" 2>&1 || true)"
  echo "$lintian_out" | sed 's/^/lintian: /'
  ! grep -q '^E:' <<<"$lintian_out" || fail "lintian reports errors"
  dpkg-deb -x "$deb" "$root"
else
  DESTDIR="$root" cmake --install "$build_dir" --prefix /usr >/dev/null
fi

share="$root/usr/share"
desktop-file-validate "$share/applications/com.tessarine.Studio.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$share/metainfo/com.tessarine.Studio.metainfo.xml" \
  || fail "AppStream metainfo"
for size in 16 24 32 48 64 128 256 512; do
  [ -s "$share/icons/hicolor/${size}x${size}/apps/com.tessarine.Studio.png" ] || fail "no ${size}px icon"
done
[ -f "$share/tessarine-studio/assets/images/logo_new.png" ] || fail "the assets are not installed"
[ ! -e "$share/tessarine-studio/assets/config.json" ] || fail "the development configuration is installed"

# A fresh author: nothing configured, nothing stored.
home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -euo pipefail
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="\$DISPLAY" XAUTHORITY="\${XAUTHORITY:-}" \
  DBUS_SESSION_BUS_ADDRESS="\${DBUS_SESSION_BUS_ADDRESS:-}" QT_QPA_PLATFORM=xcb TESSARINE_REPORT_FIRST_FRAME=1 \
  "$root/usr/bin/tessarine-studio" 2>"$work/studio.err" &
studio=\$!
echo \$studio >"$work/studio.pid"
deadline=\$((SECONDS + 60))
found=""
while [ \$SECONDS -lt \$deadline ]; do
  kill -0 \$studio 2>/dev/null || { echo "the studio ended:"; cat "$work/studio.err"; exit 1; }
  # A mapped window may not have painted yet (a loaded machine shows it blank for a while): the
  # studio says when its window has painted its first frame.
  if grep -q 'local server on port' "$work/studio.err" && grep -q '^first frame' "$work/studio.err" &&
     xdotool search --onlyvisible --class tessarine-studio >/dev/null 2>&1; then
    found=1; break
  fi
  sleep 0.2
done
[ -n "\$found" ] || { echo "no window painted in time:"; cat "$work/studio.err"; exit 1; }
port=\$(grep -oE 'local server on port [0-9]+' "$work/studio.err" | grep -oE '[0-9]+\$')
echo "port \$port" >"$work/port"
# The first screen has settled when several grabs in a row show the same picture (but for a
# blinking text cursor).
same=0
while [ \$SECONDS -lt \$deadline ] && [ \$same -lt 4 ]; do
  "$grab_screen" "$work/shot.png"
  if [ -f "$work/last.png" ] && [ "\$("$grab_screen" --differ "$work/shot.png" "$work/last.png")" -lt 400 ]; then
    same=\$((same + 1))
  else
    same=0
  fi
  mv "$work/shot.png" "$work/last.png"
  sleep 0.25
done
[ \$same -ge 4 ] || { echo "the screen never settled"; exit 1; }
cp "$work/last.png" "$shots/installed_studio_first_screen.png"
"$grab_screen" --colours "$work/last.png" >"$work/colours"

# The bundled server dies: the studio starts it again on the same port and says so.
server_pid=\$(pgrep -P \$studio -f tessarine-server || true)
[ -n "\$server_pid" ] || { echo "the bundled server is not the studio's child"; exit 1; }
kill -KILL \$server_pid
until grep -q "runs again on port \$port" "$work/studio.err"; do
  [ \$SECONDS -lt \$deadline ] || { echo "the dead bundled server was not started again:"; cat "$work/studio.err"; exit 1; }
  kill -0 \$studio 2>/dev/null || { echo "the studio ended with its server:"; cat "$work/studio.err"; exit 1; }
  sleep 0.2
done
(exec 3<>"/dev/tcp/127.0.0.1/\$port") 2>/dev/null || { echo "the restarted server does not answer on \$port"; exit 1; }
echo "restarted" >"$work/restarted"

# SIGTERM ends the studio as closing its window does: by itself, with status 0.
kill -TERM \$studio
status=0
wait \$studio || status=\$?
[ \$status -eq 0 ] || { echo "SIGTERM ended the studio with status \$status"; exit 1; }

# Ctrl+Q quits too, here from the sign-in screen.
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="\$DISPLAY" XAUTHORITY="\${XAUTHORITY:-}" \
  DBUS_SESSION_BUS_ADDRESS="\${DBUS_SESSION_BUS_ADDRESS:-}" QT_QPA_PLATFORM=xcb TESSARINE_REPORT_FIRST_FRAME=1 \
  "$root/usr/bin/tessarine-studio" 2>"$work/studio2.err" &
studio=\$!
deadline=\$((SECONDS + 60))
until grep -q '^first frame' "$work/studio2.err"; do
  [ \$SECONDS -lt \$deadline ] || { echo "the second run showed no window:"; cat "$work/studio2.err"; exit 1; }
  sleep 0.2
done
window=\$(xdotool search --sync --onlyvisible --class tessarine-studio | head -n1)
xdotool windowfocus --sync "\$window" key --window "\$window" ctrl+q || xdotool key ctrl+q
until ! kill -0 \$studio 2>/dev/null; do
  [ \$SECONDS -lt \$deadline ] || { echo "Ctrl+Q did not end the studio"; kill \$studio; exit 1; }
  sleep 0.2
done
status=0
wait \$studio || status=\$?
[ \$status -eq 0 ] || { echo "Ctrl+Q ended the studio with status \$status"; exit 1; }
echo "quit" >"$work/quit"
SESSION
chmod +x "$work/session.sh"
bash "$source_dir/tests/support/xvfb_run.sh" "-screen 0 1440x900x24" dbus-run-session -- "$work/session.sh" ||
  fail "the installed studio did not start"

port="$(cut -d' ' -f2 "$work/port")"
data="$home/.local/share/tessarine-studio"
[ -d "$data/server" ] || fail "the bundled server kept no data under $data"
[ -s "$shots/installed_studio_first_screen.png" ] || fail "no screenshot"
[ "$(cat "$work/colours")" -gt 32 ] || fail "the studio's window shows nothing (a blank screen)"
[ -f "$work/restarted" ] || fail "the bundled server was not restarted"
[ -f "$work/quit" ] || fail "Ctrl+Q and SIGTERM were not checked"
# The server went with the studio.
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then fail "the bundled server outlived the studio"; fi
echo "installed studio: bundled server on port $port, data in $data; screenshot $shots/installed_studio_first_screen.png"
