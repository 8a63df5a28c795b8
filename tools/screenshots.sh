#!/usr/bin/env bash
# Screenshots of every window of the client and the launcher, in each edition, against the local
# demo shop, for a person to look at:
#   bash tools/screenshots.sh [CODE...]      (codes pl, en, cz, ru; default all four)
# Builds the client and the launcher of each edition (the pl edition in BUILD_DIR, default
# ./build-release; the others in ./build-<code>, configured with APP_LANGUAGE=<code>), then runs them on
# Xvfb inside a network namespace that has only loopback (tools/screenshots-inside.sh) and
# leaves the pictures in .demo/screenshots/<code>/:
#   01-signed-out  02-signed-in (entries paused in HTTP mode, downloading, downloaded)
#   03-console  04-options  05-report  06-http-status  07-launcher-checking  08-launcher-error
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
codes=("$@")
[ ${#codes[@]} -gt 0 ] || codes=(pl en cz ru)
bash "$root/tools/install-deps.sh"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
builds=()
for code in "${codes[@]}"; do
  case $code in pl|en|cz|ru) ;; *) echo "screenshots: unknown language code '$code'" >&2; exit 2;; esac
  build=$root/build-$code
  [ "$code" = pl ] && build=${BUILD_DIR:-$root/build-release}
  # Plain optimised builds, as tools/build.sh --release makes them.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=OFF "${launcher[@]}" \
    -DAPP_LANGUAGE="$code" >/dev/null
  # Only the two programs; the demo shop serves the demo games' Windows programs when built.
  cmake --build "$build" --target Downloader Launcher
  [ ${#builds[@]} -gt 0 ] || cmake --build "$build" --target winegames >/dev/null 2>&1 || true
  builds+=("$code" "$build")
done
exec bash "$root/tools/in-loopback-netns.sh" bash "$root/tools/screenshots-inside.sh" "${builds[@]}"
