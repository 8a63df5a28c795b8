#!/usr/bin/env bash
# Runs a command in a new network namespace that has only loopback, so that nothing
# (the torrent library's DHT, local discovery, UPnP, NAT-PMP, ...) can leave the machine.
#   in-loopback-netns.sh COMMAND [ARGS...]
set -euo pipefail
SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
exec $SUDO unshare -n -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
