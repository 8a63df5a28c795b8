#!/usr/bin/env bash
# The local demo shop: one command each to set it up, start, stop and query it.
#   shop.sh setup  [--data DIR] [--tracker URL] [--seed-url URL] [--cert-dir D] [--force]
#   shop.sh start  [--data DIR] [--port N] [--host H] [--cert-dir D | --cert F --key F] [--client PATH] [--base-url URL]
#   shop.sh stop   [--data DIR] [--port N]
#   shop.sh status [--data DIR]
#   shop.sh refuse SECONDS [--data DIR] [--port N]
#   shop.sh serve  ...   (the server in the foreground, same options as start)
# Debian's own interpreter: it has python3-libtorrent, which the set-up uses.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec /usr/bin/python3 "$here/shop.py" "$@"
