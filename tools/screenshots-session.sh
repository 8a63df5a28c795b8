#!/usr/bin/env bash
# One edition's pictures, inside its own D-Bus session (tools/screenshots-inside.sh sets the
# SCREENSHOT_* variables): a keyring, an Xvfb display with a tray, the client driven through
# its windows, then the launcher. Positions of controls are given relative to their window.
set -euo pipefail
out=$SCREENSHOT_OUT
home=$SCREENSHOT_HOME
printf %s screens | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
helpers=()
client=
finish() {
  set +e
  [ -n "$client" ] && kill "$client" 2>/dev/null
  for p in "${helpers[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap finish EXIT INT TERM
# A display number nobody uses (the X sockets are shared with the rest of the machine).
n=113
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n
mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
Xvfb "$DISPLAY" -screen 0 1280x1000x24 -nolisten tcp >/dev/null 2>&1 &
helpers+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xsetroot -solid '#6d7b8d' 2>/dev/null || true
trayer --edge top --align right --widthtype pixel --width 100 --height 24 >/dev/null 2>&1 &
helpers+=($!)
sleep 0.5

# window PID [NOT-ID]: the id of the largest visible window of the process (other than NOT-ID),
# with its geometry in X, Y, WIDTH and HEIGHT.
window() {
  local id best= area=0
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    [ "$id" = "${2:-}" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ $((WIDTH * HEIGHT)) -gt $area ]; then area=$((WIDTH * HEIGHT)) best=$id; fi
  done
  [ -n "$best" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$best")"
  WINDOW=$best
}
# wait_window PID [NOT-ID]: waits until the process shows a window (other than NOT-ID).
wait_window() {
  for _ in $(seq 100); do window "$@" && [ "$WIDTH" -gt 100 ] && return 0; sleep 0.2; done
  echo "screenshots: no window of $1" >&2; return 1
}
# shot NAME: the area of the last found window, as .demo/screenshots/<code>/NAME.png.
shot() {
  sleep 0.7
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"
  echo "screenshots: $SCREENSHOT_CODE $1 (${WIDTH}x${HEIGHT})"
}
# click DX DY: a left click at that offset from the last found window's top-left corner.
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }

cd "$home/install"
"./$SCREENSHOT_CLIENT" >"$home/client.log" 2>&1 &
client=$!
wait_window $client
main=$WINDOW
sleep 2
shot 01-signed-out
# The e-mail is remembered; the password field, the password, Enter (without a window manager
# the keyboard follows the pointer).
click 175 212
xdotool type --delay 20 "$SCREENSHOT_PASSWORD"
xdotool key Return
for _ in $(seq 50); do window $client && [ "$WIDTH" -gt 400 ] && break; sleep 0.2; done
# The entries fetch their covers, the downloading one its torrent, the downloaded one checks
# its files: the list has settled after a few seconds.
sleep 15
window $client
shot 02-signed-in

# The console and torrent panel: its hidden shortcut, with the pointer over the window.
xdotool mousemove $((X + 400)) $((Y + 40))
xdotool key ctrl+alt+shift+t
sleep 1.5
window $client
shot 03-console
xdotool key ctrl+alt+shift+t
sleep 1
window $client

# The options dialog: the top bar's settings button.
click $((WIDTH - 20 - 29 * 3 - 6 * 2 + 14)) 56
wait_window $client "$main"
shot 04-options
click 308 184  # "Zamknij"
sleep 1

# The bug-report dialog: the top bar's report button.
window $client
click $((WIDTH - 20 - 29 * 3 - 6 * 3 - 82 - 126 - 98 + 49)) 56
wait_window $client "$main"
shot 05-report
click 315 342  # "Zamknij"
sleep 1

# The HTTP status dialog of the entry paused in HTTP mode: the list filtered to its title, then
# its "details" button.
window $client
click $((WIDTH - 20 - 60)) 130
xdotool type --delay 20 'Kurier'
sleep 1.5
window $client
shot 02-signed-in-filtered
click $((WIDTH - 20 - 90)) 200
wait_window $client "$main"
shot 06-http-status
click 715 323  # "Zamknij szczegóły"
sleep 1
kill $client
wait $client 2>/dev/null || true
client=

# The launcher while it checks for an update (a shop that takes the connection and never
# answers), then after the check failed (the connection closed without an answer).
"$ROOT/tools/demoshop/shop.sh" stop --data "$SCREENSHOT_SHOP" >/dev/null
/usr/bin/python3 - <<'EOF' &
import socket, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 18443))
s.listen(8)
held = []
end = time.time() + 6
s.settimeout(0.2)
while time.time() < end:
    try:
        held.append(s.accept()[0])
    except socket.timeout:
        pass
EOF
silent=$!
sleep 0.5
cd "$home/launcher"
./Launcher >"$home/launcher.log" 2>&1 &
client=$!
wait_window $client
sleep 1
shot 07-launcher-checking
wait $silent || true
sleep 2
window $client
shot 08-launcher-error
