#!/usr/bin/env bash
# The part of tools/screenshots.sh that runs inside the loopback-only network namespace:
#   screenshots-inside.sh CODE BUILD_DIR [CODE BUILD_DIR ...]
# One demo shop, tracker and seeder for all editions; for each edition a new user (home, D-Bus
# session, keyring), an Xvfb display with a tray, and the client and the launcher driven with
# xdotool the way a person would use them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/.demo/screens
shop=$work/shop
out_root=$root/.demo/screenshots
py=/usr/bin/python3
testbed="$py $root/tools/testbed/testbed.py"
user=tester@example.com
password='Drugie konto 2'
rm -rf "$work/run" "$work/users"
mkdir -p "$work/run" "$work/users" "$out_root"
pids=()
cleanup() {
  set +e
  "$root/tools/demoshop/shop.sh" stop --data "$shop" >/dev/null 2>&1
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT INT TERM

# The shop announces the first edition's client to the launchers; BUILD_DIR names the
# build whose demo games' Windows programs it serves.
export BUILD_DIR=$2
start_shop() {
  "$root/tools/demoshop/shop.sh" start --data "$shop" --client "$2/bin/$(ls "$2/bin" | grep -m1 Downloader)" >/dev/null
}
"$root/tools/demoshop/shop.sh" setup --data "$shop" >/dev/null
# The second account owns every demo game here; the seeder and the web seed are throttled so
# that a download is still running when the pictures are taken.
$py - "$shop" <<'EOF'
import json, sys
shop = sys.argv[1]
with open(shop + "/accounts.json") as f:
    accounts = json.load(f)
for account in accounts["accounts"]:
    if account["email"] == "tester@example.com":
        account["games"] = "*"
with open(shop + "/accounts.json", "w") as f:
    json.dump(accounts, f, indent=1)
with open(shop + "/options.json") as f:
    options = json.load(f)
options["seed_urls"] = ["/seed-slow/"]
options["slow_seed_rate"] = 16384
with open(shop + "/options.json", "w") as f:
    json.dump(options, f, indent=1)
EOF
start_shop "$1" "$2"
$testbed tracker --dir "$work/run/tracker" --port 6969 $(cat "$shop/infohashes.txt") \
  >"$work/run/tracker.log" 2>&1 &
pids+=($!)
port=7001
for t in "$shop"/torrents/*.torrent; do
  $testbed seed --kind lt --addr 127.0.0.2 --port $port --torrent "$t" --data "$shop/seed" \
    --encryption forced --tcp-only --upload-limit 16384 >"$work/run/seed-$port.log" 2>&1 &
  pids+=($!)
  port=$((port + 1))
done

while [ $# -ge 2 ]; do
  code=$1 build=$2
  shift 2
  home=$work/users/$code
  out=$out_root/$code
  rm -rf "$out"
  mkdir -p "$home/install" "$home/launcher" "$home/Gry" "$home/Pobierane" "$home/xdg" "$out"
  chmod 700 "$home/xdg"
  client=$(ls "$build/bin" | grep -m1 Downloader)
  cp "$build/bin/$client" "$home/install/"
  cp "$build/bin/Launcher" "$home/launcher/"
  suffix=; [ "$code" = pl ] || suffix=_$code
  store=$home/.config/Corvane/DownloaderVC2010$suffix.conf
  mkdir -p "$(dirname "$store")"
  # A library in three states: "Saper & Spółka" downloaded (its files are in place),
  # "Kraina Zagadek" downloading by BitTorrent (restored unfinished, so it starts again at
  # sign-in), "Gwiezdny Kurier" paused in HTTP mode with part of its files.
  cp -r "$shop/seed/Saper" "$home/Gry/"
  $py - "$store" "$user" "$home" "$shop/catalogue.json" <<'EOF'
import json, sys
store, user, home, catalogue = sys.argv[1:5]
with open(catalogue) as f:
    games = {g["id"]: g for g in json.load(f)["games"]}
base = "http://127.0.0.1:18443"


def entry(game_id, save_path, downloaded, http):
    g = games[game_id]
    e = {
        "gameTitle": g["name"], "setupPath": g["install_path"],
        # the torrent's folder, the first part of the installer's path
        "torrentName": "" if http else g["install_path"].split("\\")[0],
        "coverPath": base + g["image"], "gameSite": base + g["url"], "regPath": g["reg_path"],
        "gameExe": g["game_exe"], "user": user, "sourceFileName": base + g["torrent"],
        "savePath": save_path, "isDownloaded": "true" if downloaded else "false",
        "httpDownloadMode": "true" if http else "false",
    }
    if http:
        e.update({
            "httpDownloadFileCurrent": "2", "httpDownloadFileTotal": "5",
            "httpDownloadBytesReceived": "400000", "httpDownloadBytesTotal": "1000000",
            "httpDownloadBytesReceivedGlobal": "2900000", "httpDownloadBytesTotalGlobal": "3700000",
            "httpDownloadDownloadLocation": home + "/Pobierane", "httpDownloadIsPaused": "true",
        })
    return e


entries = [entry("kurier", home + "/Pobierane", False, True),
           entry("zagadki", home + "/Pobierane", False, False),
           entry("saper", home + "/Gry", True, False)]


def ini(value):
    value = value.replace("\\", "\\\\")
    return '"%s"' % value.replace('"', '\\"') if any(c in value for c in ' ;,=|"&:') else value


with open(store, "w", encoding="utf-8") as f:
    f.write("[General]\nlogin=%s\nautoLog=false\ndefaultDir=%s\n" % (user, ini(home + "/Pobierane")))
    f.write("[Torrents]\n")
    for i, e in enumerate(entries, 1):
        for key, value in e.items():
            f.write("%d\\%s=%s\n" % (i, key, ini(value)))
    f.write("size=%d\n" % len(entries))
EOF
  echo "screenshots: $code edition ($build)"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_RUNTIME_DIR=$home/xdg SCREENSHOT_CODE=$code SCREENSHOT_OUT=$out SCREENSHOT_HOME=$home \
    SCREENSHOT_CLIENT=$client SCREENSHOT_USER=$user SCREENSHOT_PASSWORD=$password \
    SCREENSHOT_SHOP=$shop ROOT=$root \
    dbus-run-session -- bash "$root/tools/screenshots-session.sh" || echo "screenshots: $code failed" >&2
  # The launcher's session stopped the shop; the next edition needs it.
  "$root/tools/demoshop/shop.sh" status --data "$shop" >/dev/null 2>&1 || start_shop "$code" "$build"
  ls "$out"
done
echo "screenshots: in $out_root"
