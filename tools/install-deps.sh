#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need (only what is missing).
set -euo pipefail
packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-qpa-plugins libgl-dev
  libtorrent-rasterbar-dev libssl-dev qtkeychain-qt6-dev openssl
  # whole-program runs and screenshots
  xvfb trayer dbus dbus-x11 x11-utils xdotool imagemagick
  # keyring
  gnome-keyring libsecret-tools
  # demo shop, tracker, seeders, web seeds, reference downloaders
  python3 python3-libtorrent opentracker aria2 transmission-daemon nginx-light qbittorrent-nox curl
  # network namespace
  iproute2 util-linux
  # the torrent reader's fuzz target (libFuzzer with ASan and UBSan)
  clang libclang-rt-dev
  # launcher tests (chattr) and the launcher benchmark (/usr/bin/time -v)
  e2fsprogs time
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
