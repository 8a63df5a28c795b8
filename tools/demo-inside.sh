#!/usr/bin/env bash
# The part of tools/demo.sh that runs inside the loopback-only network namespace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-release}
demo=$root/.demo
shop=$demo/shop
install=$demo/install
py=/usr/bin/python3
testbed="$py $root/tools/testbed/testbed.py"
# Without a display the run is a check: it starts from a user who has never run the client.
if [ -z "${DISPLAY:-}" ]; then rm -rf "$demo/home" "$install/cache"; fi
mkdir -p "$demo/home" "$install" "$demo/run"
pids=()
cleanup() {
  set +e
  "$root/tools/demoshop/shop.sh" stop --data "$shop" >/dev/null 2>&1
  # the server of the client's Wine prefix, and anything still running in it
  [ -d "$install/cache/wine" ] && WINEPREFIX=$install/cache/wine wineserver -k >/dev/null 2>&1
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT INT TERM

client=$build/bin/VyxDownloader
[ -x "$client" ] || client=$build/bin/Downloader
"$root/tools/demoshop/shop.sh" setup --data "$shop" >/dev/null
"$root/tools/demoshop/shop.sh" start --data "$shop" --client "$client"

# Games arrive at a pace a person can watch (a few seconds each): the seeders and the shop's
# web seed (used by the torrent library and by the HTTP mode) are throttled.
$py - "$shop/options.json" <<'EOF'
import json, sys
path = sys.argv[1]
with open(path) as f:
    options = json.load(f)
options["seed_urls"] = ["/seed-slow/"]
with open(path, "w") as f:
    json.dump(options, f, indent=1)
EOF

# DEMO_HTTP=1: one game restored in HTTP mode, web seed from nginx (tools/demo-http.sh).
if [ "${DEMO_HTTP:-0}" = 1 ]; then
  . "$root/tools/demo-http.sh"
fi

# Tracker and one seeder per demo game, on their own loopback address.
$testbed tracker --dir "$demo/run/tracker" --port 6969 $(cat "$shop/infohashes.txt") \
  >"$demo/run/tracker.log" 2>&1 &
pids+=($!)
port=7001
for t in "$shop"/torrents/*.torrent; do
  $testbed seed --kind lt --addr 127.0.0.2 --port $port --torrent "$t" --data "$shop/seed" \
    --encryption forced --tcp-only --upload-limit 262144 >"$demo/run/seed-$port.log" 2>&1 &
  pids+=($!)
  port=$((port + 1))
done

# The user starts the launcher from the client's folder, as installed.
cp "$build/bin/Launcher" "$install/Launcher"
echo "demo: shop log $shop/shop.log; client folder $install"
echo "demo: accounts gracz@example.com / 'Haslo&Demo=1+%ż' and tester@example.com / 'Drugie konto 2'"

export HOME=$demo/home XDG_CONFIG_HOME=$demo/home/.config XDG_DATA_HOME=$demo/home/.local/share
export XDG_RUNTIME_DIR=$demo/run/xdg; mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
export DEMO_ROOT=$root DEMO_INSTALL=$install DEMO_DIR=$demo
# Not exec: the clean-up above must still run when the session ends.
dbus-run-session -- bash "$root/tools/demo-session.sh"
