# Sourced by tools/demo-inside.sh when DEMO_HTTP=1: the demo games' web seed becomes nginx
# (Range, throttled so that a person can watch), and the client starts with "Gwiezdny Kurier"
# restored in HTTP mode for the demo account. "Szczegóły" on its entry fetches the torrent
# and opens the HTTP status dialog; its Start fetches the files from the web seed.
# Uses: $demo, $shop, $py, pids (from demo-inside.sh).

ngx=$demo/run/nginx
mkdir -p "$ngx/logs" "$ngx/tmp"
ngx_user=
[ "$(id -u)" = 0 ] && ngx_user="user root root;"
cat >"$ngx/nginx.conf" <<NGINX
$ngx_user
worker_processes 1;
daemon off;
pid $ngx/nginx.pid;
error_log $ngx/logs/error.log;
events { worker_connections 64; }
http {
  access_log $ngx/logs/access.log;
  client_body_temp_path $ngx/tmp; proxy_temp_path $ngx/tmp; fastcgi_temp_path $ngx/tmp;
  uwsgi_temp_path $ngx/tmp; scgi_temp_path $ngx/tmp;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:18480;
    location /seed/ { alias $shop/seed/; limit_rate 262144; }
  }
}
NGINX
nginx -c "$ngx/nginx.conf" -p "$ngx" -e "$ngx/logs/error.log" &
pids+=($!)

$py - "$shop/options.json" <<'PY'
import json, sys
path = sys.argv[1]
with open(path) as f:
    options = json.load(f)
options["seed_urls"] = ["http://127.0.0.1:18480/seed/"]
with open(path, "w") as f:
    json.dump(options, f, indent=1)
PY

# Headless runs sign in as the second account (tools/demo-session.sh).
http_user=${DEMO_HTTP_USER:-gracz@example.com}
[ -z "${DISPLAY:-}" ] && http_user=${DEMO_HTTP_USER:-tester@example.com}
store=$demo/home/.config/Corvane/DownloaderVC2010.conf
mkdir -p "$(dirname "$store")"
# Only into a store without a library: a library the client saved stays as it is.
if ! grep -q '^\[Torrents\]' "$store" 2>/dev/null; then
  $py - "$store" "$http_user" <<'PY'
import sys
store, user = sys.argv[1], sys.argv[2]
entry = {
    "gameTitle": "Gwiezdny Kurier",
    "coverPath": "http://127.0.0.1:18443/images/covers/kurier.png",
    "gameSite": "http://127.0.0.1:18443/games/101",
    # Not scrambled: the client reads a value that is no scrambled text as the plain address.
    "sourceFileName": "http://127.0.0.1:18443/torrents/kurier.torrent",
    "user": user,
    "savePath": "-|niepobrane|-",
    "torrentName": "",
    "setupPath": "Gwiezdny Kurier\\setup.exe",
    "gameExe": "bin\\kurier -window -lang pl",
    "regPath": "HKEY_CURRENT_USER\\Software\\Corvane Demo\\Gwiezdny Kurier\\InstallPath",
    "isDownloaded": "false",
    "httpDownloadMode": "true",
    "httpDownloadFileCurrent": "0",
    "httpDownloadFileTotal": "0",
    "httpDownloadBytesReceived": "0",
    "httpDownloadBytesTotal": "0",
    "httpDownloadBytesReceivedGlobal": "0",
    "httpDownloadBytesTotalGlobal": "0",
    "httpDownloadDownloadLocation": "",
    "httpDownloadIsPaused": "true",
}


def ini(value):
    # QSettings' INI form: backslashes doubled, values with blanks or specials quoted.
    value = value.replace("\\", "\\\\")
    return '"%s"' % value if any(c in value for c in ' ;,=|"') else value


with open(store, "a", encoding="utf-8") as f:
    f.write("[Torrents]\n")
    for key, value in entry.items():
        f.write("1\\%s=%s\n" % (key, ini(value)))
    f.write("size=1\n")
PY
fi
echo "demo: HTTP mode: 'Gwiezdny Kurier' restored in HTTP mode for $http_user; web seed nginx on 127.0.0.1:18480"
