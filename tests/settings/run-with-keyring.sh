#!/bin/sh
# Runs a test program in its own D-Bus session with a freshly unlocked gnome-keyring and a
# throw-away HOME, so it never sees the user's real keyring or settings.
#   run-with-keyring.sh PROGRAM [ARGS...]
# No X display is passed on: with one, gnome-keyring may wait on a password prompt there.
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
  exec "$@"' sh "$@"
