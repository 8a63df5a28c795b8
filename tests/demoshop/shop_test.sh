#!/usr/bin/env bash
# Starts the demo shop on a free port with a CA of its own and checks what the client relies on:
# sign-in over verified TLS, the banner, a torrent, ranged web-seed bytes, the update page,
# the report endpoint, a connection outage, and that the password never reaches the log.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
shop="$root/tools/demoshop/shop.sh"
py=/usr/bin/python3
tmp=$(mktemp -d)
data="$tmp/data"
failures=0 passes=0
cleanup() { "$shop" stop --data "$data" >/dev/null 2>&1; rm -rf "$tmp"; }
trap cleanup EXIT

check() {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then passes=$((passes + 1)); echo "ok   $name"
  else failures=$((failures + 1)); echo "FAIL $name"; fi
}

bash "$root/tools/make-ca.sh" "$tmp/ca"
bash "$root/tools/make-ca.sh" "$tmp/other-ca"
"$shop" setup --data "$data" --cert-dir "$tmp/ca" >/dev/null || { echo "set-up failed"; exit 1; }
printf 'client program v1\n' > "$tmp/Vyx Client"
out=$("$shop" start --data "$data" --port 0 --cert-dir "$tmp/ca" --client "$tmp/Vyx Client") || { echo "start failed"; exit 1; }
port=$(sed -n 's/.*https:\/\/127\.0\.0\.1:\([0-9]*\) .*/\1/p' <<<"$out")
[ -n "$port" ] || { echo "no port in: $out"; exit 1; }
https="https://127.0.0.1:$port" http="http://127.0.0.1:$port"
c() { curl -sS --max-time 20 --cacert "$tmp/ca/ca.pem" "$@"; }
password='Haslo&Demo=1+%ż'

# --- sign-in: the form body is decoded as the client encodes it; the reply is read by position
login() { c --data-urlencode "email=$1" --data-urlencode "password=$2" "$https/lumo/Login.aspx"; }
reply_has() {  # reply_has XML STATUS USERID GAMECOUNT: six children by position, as the client reads them
  $py - "$@" <<'PY'
import sys, xml.dom.minidom as m
xml, status, uid, games = sys.argv[1:5]
root = m.parseString(xml.encode()).documentElement
kids = [n for n in root.childNodes if n.nodeType == n.ELEMENT_NODE]
text = lambda n: "".join(x.data for x in n.childNodes if x.nodeType == x.TEXT_NODE)
ok = len(kids) == 6 and text(kids[0]) == status
if status == "1010":
    ok = ok and kids[3].getElementsByTagName("id")[0].firstChild.data == uid
    ok = ok and len([g for g in kids[4].childNodes if g.nodeType == g.ELEMENT_NODE]) == int(games)
    lim = kids[5]
    ok = ok and all(lim.getElementsByTagName(n)[0].firstChild.data.isdigit() for n in
                    ("upload_rate_limit", "max_uploads", "max_connections", "max_half_open_connections"))
    first = kids[4].getElementsByTagName("game")[0]
    for tag in ("image", "url", "torrent"):
        ok = ok and first.getElementsByTagName(tag)[0].firstChild.data.startswith("http://127.0.0.1:%s/" % sys.argv[5])
sys.exit(0 if ok else 1)
PY
}
check "sign-in over TLS with the demo account gives 1010, id, 3 games, limits" \
  reply_has "$(login gracz@example.com "$password")" 1010 1001 3 "$port"
check "second account signs in with its own games" \
  reply_has "$(login TESTER@example.com 'Drugie konto 2')" 1010 1002 1 "$port"
check "wrong password gives 1002" reply_has "$(login gracz@example.com 'Haslo&Demo=1+%z')" 1002 0 0
check "unknown e-mail gives 1002" reply_has "$(login nikt@example.com "$password")" 1002 0 0
curl -sS --max-time 20 --cacert "$tmp/other-ca/ca.pem" -d email=x "$https/lumo/Login.aspx" >/dev/null 2>&1
check "a client trusting another CA cannot verify the shop" test $? -eq 60

# --- banner page and image
banner=$(c "$http/lumo/Banner.aspx")
img=$(sed -n 's/.*src="\([^"]*\)".*/\1/p' <<<"$banner")
check "banner page has one link around one image" grep -q '<a href="/games/101"><img src="/images/banner.png"' <<<"$banner"
c "$http$img" -o "$tmp/banner.png"
check "banner image is a 718x100 PNG" $py -c "
import struct,sys; d=open('$tmp/banner.png','rb').read(24)
sys.exit(0 if d[:8]==b'\x89PNG\r\n\x1a\n' and struct.unpack('>II',d[16:24])==(718,100) else 1)"

# --- torrent: same info-hash as the set-up wrote, web seed on this very port, as a list
c "$http/torrents/kurier.torrent" -o "$tmp/kurier.torrent"
check "torrent names this shop's web seed as a list and keeps its info-hash" $py -c "
import libtorrent as lt, sys
ti = lt.torrent_info('$tmp/kurier.torrent')
raw = open('$tmp/kurier.torrent','rb').read()
ok = b'8:url-listl' in raw and [w['url'] for w in ti.web_seeds()] == ['http://127.0.0.1:$port/seed/']
ok = ok and str(ti.info_hashes().v1) == open('$data/infohashes.txt').read().split()[0]
sys.exit(0 if ok else 1)"

# --- web seed with Range
seedfile="$data/seed/Gwiezdny Kurier/data/kurier.pak"
size=$(stat -c %s "$seedfile")
code=$(c -r 917504-1048575 -o "$tmp/part" -w '%{http_code}' "$http/seed/Gwiezdny%20Kurier/data/kurier.pak")
check "ranged seed request answers 206" test "$code" = 206
check "ranged seed bytes are the file's bytes" cmp -s "$tmp/part" <(tail -c +917505 "$seedfile" | head -c 131072)
code=$(c -r "$((size - 100))-" -o "$tmp/tail" -w '%{http_code}' "$http/seed/Gwiezdny%20Kurier/data/kurier.pak")
check "open-ended range gives the file's last bytes" test "$code" = 206 -a "$(stat -c %s "$tmp/tail")" = 100
code=$(c -r "$size-" -o /dev/null -w '%{http_code}' "$http/seed/Gwiezdny%20Kurier/data/kurier.pak")
check "range past the end answers 416" test "$code" = 416
code=$(c -o /dev/null -w '%{http_code}' "$http/seed/%2e%2e/accounts.json")
check "seed paths cannot leave the seed folder" test "$code" = 403

# --- launcher update page and the client program
digest=$(sha1sum "$tmp/Vyx Client" | cut -d' ' -f1)
page=$(c "$https/pages/updateVYXD")
check "update page is digest|address of the client" test "$page" = "$digest|$https/files/Vyx%20Client"
c -o "$tmp/fetched" "${page#*|}"
check "client program served under that address" cmp -s "$tmp/fetched" "$tmp/Vyx Client"

# --- report endpoint
# payload START RECORD: the record scrambled as the client does (step from common/scrambler.h)
payload() {
  $py - "$1" "$2" "$root/common/scrambler.h" <<'PY'
import re, sys
start, record, header = int(sys.argv[1]), sys.argv[2].encode("utf-8"), open(sys.argv[3]).read()
step = int(re.search(r"\bstep\s*=\s*(0x[0-9A-Fa-f]+|\d+)", header).group(1), 0)
out, key = bytearray([start]), start
for b in record:
    out.append(b ^ key); key = (key + step) & 0xFF
print(out.hex())
PY
}
last_report() { tail -n 1 "$data/reports.log"; }
report_field() {  # report_field JSON PYTHON-EXPRESSION-ON-r
  $py -c 'import json,sys; r=json.loads(sys.argv[1]); print(eval(sys.argv[2]))' "$1" "$2"
}
record='app_signature[-##-]VYX[-####-]win_version[-##-]0[-####-]win_bit[-##-]64[-####-]user_id[-##-]1001[-####-]user_name[-##-]żółw@example.com[-####-]description[-##-]-[-####-]content[-##-]dspeed(-::-)101-5(-::::-)dspeed(-::-)102-7'
code=$(c -o /dev/null -w '%{http_code}' --data "payload=$(payload 65 "$record")" "$https/report/addFromLumoDownloader")
r=$(last_report)
check "report is accepted" test "$code" = 200
check "report is unscrambled and split" test "$(report_field "$r" 'r["kind"], r["fields"]["user_id"], r["content"]')" = "('bug', '1001', [['dspeed', '101-5'], ['dspeed', '102-7']])"
check "report e-mail is masked, its digest kept" test "$(report_field "$r" 'r["fields"]["user_name"]')" = "ż***@example.com" -a "$(report_field "$r" 'r["user_name_sha256"]')" = "$(printf %s 'żółw@example.com' | sha256sum | cut -d' ' -f1)"
check "the log never holds the e-mail" bash -c "! grep -q 'żółw@' '$data/reports.log' '$data/shop.log'"
c -o /dev/null --data "payload=$(payload 20 "$record")" "$https/report/addFromLumoDownloader"
check "a start outside the printable range is rejected" test "$(report_field "$(last_report)" 'r["error"]')" = "payload does not unscramble"
c -o /dev/null --data "payload=$(payload 65 'app_signature[-##-]VYX')" "$https/report/addFromLumoDownloader"
check "a record without the report's fields is rejected" grep -q '"error": "record: fields app_signature"' <(last_report)

# --- outage: refused while it lasts, back by itself
"$shop" refuse 2 --data "$data" >/dev/null
sleep 0.5
curl -sS --max-time 5 -o /dev/null "$http/" 2>/dev/null
check "connections are refused during an outage" test $? -eq 7
back=1
for _ in $(seq 1 100); do curl -s --max-time 5 -o /dev/null "$http/" && { back=0; break; }; sleep 0.1; done
check "the shop answers again after the outage" test $back -eq 0

# --- the log has every request, never the password
check "log holds the sign-ins with masked password" grep -q 'POST /lumo/Login.aspx 200 fields=email,password=\*\*\* result=1010' "$data/shop.log"
check "password appears in no log" bash -c "! grep -rqF -e 'Haslo' -e 'Drugie konto' '$data/shop.log' '$data/run/shop.out'"

# --- stop
"$shop" stop --data "$data" >/dev/null
"$shop" status --data "$data" >/dev/null
check "status says stopped after stop" test $? -eq 3
curl -s --max-time 5 -o /dev/null "$http/"
check "port closed after stop" test $? -eq 7

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
