#!/bin/sh
# Runs a test program in its own D-Bus session with a freshly unlocked gnome-keyring and a
# throw-away HOME, so it never sees the user's real keyring or settings.
#   run-with-keyring.sh PROGRAM [ARGS...]
# No X display is passed on: with one, gnome-keyring may wait on a password prompt there.
# The keyring daemon's process id is passed on as CORVANE_KEYRING_PID, so that a test can
# make the keyring slow (SIGSTOP) and well again (SIGCONT); the daemon ends with the session.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM
mkdir -m 700 "$home/run"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
       XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" \
       CORVANE_THROWAWAY_KEYRING=1 KEYRING_PW=throwaway
dbus-run-session -- sh -c '
  printf %s "$KEYRING_PW" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  for try in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    CORVANE_KEYRING_PID=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
        string:org.freedesktop.secrets 2>/dev/null | sed -n "s/^ *uint32 //p")
    [ -n "$CORVANE_KEYRING_PID" ] && break
    sleep 0.25
  done
  export CORVANE_KEYRING_PID
  exec "$@"' sh "$@"
