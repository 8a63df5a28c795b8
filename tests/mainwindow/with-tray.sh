#!/bin/sh
# Runs a program on a display of its own: a fresh Xvfb with trayer as the tray host, or with
# --without-tray no tray host at all.
#   with-tray.sh [--without-tray] PROGRAM [ARGS...]
set -eu
withtray=1
if [ "${1:-}" = --without-tray ]; then
  withtray=
  shift
fi
dir=$(mktemp -d)
xvfb=; tray=
cleanup() {
  [ -z "$tray" ] || kill "$tray" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
# -displayfd: Xvfb picks a free display and writes its number once it is ready.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
i=0
until [ -s "$dir/display" ]; do
  i=$((i + 1)); [ $i -le 600 ] || { cat "$dir/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
DISPLAY=:$(cat "$dir/display")
export DISPLAY
if [ -n "$withtray" ]; then
trayer --edge bottom --align right --widthtype pixel --width 200 --height 32 >/dev/null 2>&1 &
tray=$!
i=0
until xdotool search --onlyvisible --class trayer >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -le 600 ] || { echo "trayer shows no window" >&2; exit 1; }
  sleep 0.1
done
fi
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
"$@"
