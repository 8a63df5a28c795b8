#!/bin/sh
# Runs a test program in a network namespace of its own with only loopback up, so that the demo
# shop it starts can listen on the client's fixed shop port whatever else runs at the same time.
#   own-loopback.sh PROGRAM [ARGS...]
# Without the right to make a namespace the program runs as it is (the port may then be taken).
set -eu
if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
  exec unshare -n -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
