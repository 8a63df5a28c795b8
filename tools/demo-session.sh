#!/usr/bin/env bash
# Inside the demo's own D-Bus session: a keyring for the remembered password, a display with a
# tray (Xvfb and trayer when there is none), then the launcher.
set -euo pipefail
printf %s demo | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
headless=0
helpers=()
client=
finish() {
  set +e
  [ -n "$client" ] && kill "$client" 2>/dev/null
  for p in "${helpers[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap finish EXIT INT TERM
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  # A display number nobody uses (the X sockets are shared with the rest of the machine).
  n=93
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  helpers+=($!)
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  trayer --edge top --align right --widthtype pixel --width 100 --height 24 >/dev/null 2>&1 &
  helpers+=($!)
  sleep 0.5
fi
cd "$DEMO_INSTALL"
./Launcher
seconds=${DEMO_SECONDS:-}
[ $headless = 1 ] && seconds=${seconds:-60}
for _ in $(seq 100); do
  client=$(pgrep -n -f "$DEMO_INSTALL/(VyxDownloader|Downloader)" || true)
  [ -n "$client" ] && break; sleep 0.2
done
if [ -z "$client" ]; then echo "demo: the client did not start" >&2; exit 1; fi
echo "demo: client running (pid $client)"
if [ $headless = 1 ]; then
  sleep 3
  # Sign in as a user would: click the e-mail field (without a window manager the keyboard
  # follows the pointer), e-mail, password, Enter.
  xdotool search --sync --onlyvisible --name 'Vyx Downloader' windowactivate --sync 2>/dev/null || true
  xdotool mousemove 175 166 click 1
  xdotool type --delay 20 'tester@example.com'; xdotool key Tab
  xdotool type --delay 20 'Drugie konto 2'; xdotool key Return
  sleep 6
  # "pobierz" on the game; the folder chooser opens in the default folder (the home folder):
  # "Choose" takes it, and the game arrives there from the seeders.
  xdotool mousemove 736 223 click 1
  sleep 2
  xdotool mousemove 676 422 click 1
  sleep 3
  import -window root "$DEMO_DIR/downloading.png"
  sleep 12
  import -window root "$DEMO_DIR/screenshot.png"
  echo "demo: while downloading: $DEMO_DIR/downloading.png"
  echo "demo: screenshot in $DEMO_DIR/screenshot.png"
  # "instaluj": the game's Windows installer runs through Wine in the client's prefix (made on
  # first use, which takes a while); it copies the game under C:\Games and writes the registry.
  prefix=$DEMO_INSTALL/cache/wine
  game="$prefix/drive_c/Games/Gwiezdny Kurier/bin"
  xdotool mousemove 736 223 click 1
  sleep 4
  import -window root "$DEMO_DIR/installing.png"
  echo "demo: while installing: $DEMO_DIR/installing.png"
  for _ in $(seq 180); do
    grep -q 'Corvane Demo\\\\Gwiezdny Kurier\]' "$prefix/system.reg" 2>/dev/null && break; sleep 1
  done
  sleep 5
  import -window root "$DEMO_DIR/installed.png"
  echo "demo: installed: $DEMO_DIR/installed.png"
  # "uruchom": the game starts and notes its folder and arguments in last-run.txt.
  xdotool mousemove 736 223 click 1
  for _ in $(seq 60); do [ -s "$game/last-run.txt" ] && break; sleep 1; done
  if [ -s "$game/last-run.txt" ]; then
    echo "demo: the game ran: $(tr '\n' ' ' < "$game/last-run.txt")"
  else
    echo "demo: the game did not run (no $game/last-run.txt)"
  fi
fi
if [ -n "$seconds" ]; then
  end=$((SECONDS + seconds))
  while kill -0 "$client" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 1; done
  kill "$client" 2>/dev/null || true
else
  while kill -0 "$client" 2>/dev/null; do sleep 1; done
fi
