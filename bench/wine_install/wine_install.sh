#!/usr/bin/env bash
# First install of a game in a fresh Wine prefix, as the client does it: the 64-bit installer of
# tools/winegames run with Wine's 64-bit loader, `wine64 setup.exe ""`, in a prefix that does not
# exist yet (Wine makes it on first use), then the client's decision: `wine64 reg export` of the
# installer's key asks Wine's server what it holds. For comparison, `wineserver -w` (the registry
# reaches system.reg only when the prefix's server has ended).
#   bench/wine_install/wine_install.sh [ROUNDS]     (default 3; BUILD_DIR as for the build)
# (tools/bench.sh runs it as build/bench/wine_install/bench_wine_install.)
# Each round measures, in fresh prefixes:
#   first install   the installer's run that makes the prefix, the decision (reg export), and
#                   the wait for its server
#   split           prefix creation alone (wineboot -i, wait), then the installer alone (run, wait)
# Runs on a virtual display of its own when Xvfb is there (Wine behaves as on a desktop).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
programs=$build/winegames
rounds=${1:-3}
wine=/usr/lib/wine/wine64
[ -x $wine ] || wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || { echo "no Wine (tools/install-deps.sh)"; exit 1; }
command -v wineserver >/dev/null || { echo "no wineserver (tools/install-deps.sh)"; exit 1; }
[ -f "$programs/setup64.exe" ] || { echo "no $programs/setup64.exe: build first (tools/build.sh)"; exit 1; }

tmp=$(mktemp -d)
xvfb=
cleanup() {
  for p in "$tmp"/prefix-*; do [ -d "$p" ] && WINEPREFIX=$p wineserver -k 2>/dev/null || true; done
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$tmp/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$tmp/display")
else
  unset DISPLAY
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

game=$tmp/download/Gra
mkdir -p "$game/bin"
cp "$programs/setup64.exe" "$game/setup.exe"
cp "$programs/game64.exe" "$game/bin/gra.exe"
printf 'Folder=Gra\nKey=Software\\Corvane Bench\\Gra\nValue=InstallPath\nCopy=bin\n' > "$game/setup.ini"

now() { date +%s.%N; }
since() { awk -v a="$(now)" -v b="$1" 'BEGIN { printf "%.3f", a - b }'; }
installed() { grep -q 'Corvane Bench\\\\Gra\]' "$WINEPREFIX/system.reg"; }

asked() { "$wine" reg export 'HKEY_LOCAL_MACHINE\Software\Corvane Bench\Gra' "Z:${tmp//\//\\}\\asked.reg" /y >/dev/null 2>&1; }

printf '%-6s %10s %10s %10s %10s | %10s %10s %10s %10s\n' round run decide wait total prefix pwait setup swait
: >"$tmp/rounds"
for r in $(seq 1 "$rounds"); do
  export WINEPREFIX=$tmp/prefix-a$r
  t0=$(now); (cd "$game" && "$wine" ./setup.exe "" >/dev/null 2>&1); run=$(since "$t0")
  td=$(now); asked || { echo "round $r: reg export found no key"; exit 1; }; decide=$(since "$td")
  t1=$(now); wineserver -w; wait1=$(since "$t1"); total=$(since "$t0")
  installed || { echo "round $r: the value is not in system.reg"; exit 1; }

  export WINEPREFIX=$tmp/prefix-b$r
  t0=$(now); "$wine" wineboot -i >/dev/null 2>&1; prefix=$(since "$t0")
  t1=$(now); wineserver -w; pwait=$(since "$t1")
  t2=$(now); (cd "$game" && "$wine" ./setup.exe "" >/dev/null 2>&1); setup=$(since "$t2")
  t3=$(now); wineserver -w; swait=$(since "$t3")
  installed || { echo "round $r: the value is not in system.reg"; exit 1; }
  printf '%-6s %10.2f %10.2f %10.2f %10.2f | %10.2f %10.2f %10.2f %10.2f\n' "$r" "$run" "$decide" "$wait1" \
    "$total" "$prefix" "$pwait" "$setup" "$swait"
  echo "$run $wait1 $total $prefix $pwait $setup $swait $decide" >>"$tmp/rounds"
done
echo "seconds; first install: run = installer run that made the prefix, decide = reg export of its key"
echo "(the client's decision), wait = wineserver -w after it;"
echo "split: prefix = wineboot -i, pwait = its server's end, setup = installer in the made prefix, swait = its wait"

# The medians, as figures of tools/bench.sh's table (no goals: shown for what they tell).
median() { awk -v c="$1" '{ print $c }' "$tmp/rounds" | sort -n | awk '{ v[NR] = $1 } END {
  printf "%.1f s", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
figure() { printf 'figure\t%s\t%s\t-\t-\n' "$1" "$2"; }
figure "first install in a fresh prefix, installer start to registry saved (median of $rounds)" "$(median 3)"
figure "  of which the installer's run, the prefix made on the way" "$(median 1)"
figure "installer's end to the client's decision (reg export through Wine's server)" "$(median 8)"
figure "  of which the wait for the prefix's server (wineserver -w)" "$(median 2)"
figure "prefix creation alone (wineboot -i)" "$(median 4)"
figure "  then its server's end" "$(median 5)"
figure "installer alone in a made prefix" "$(median 6)"
figure "  then the wait for the prefix's server" "$(median 7)"
