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
  # the accessibility bus through which a whole-program test reads and presses widgets
  at-spi2-core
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
  # the desktop install's menu entry and AppStream metadata, validated by the tests
  desktop-file-utils appstream
  # the Debian package (cpack): its dependencies computed by dpkg-shlibdeps, checked by lintian
  dpkg-dev lintian
  # Windows games through Wine (32-bit programs need the i386 wine32, and a kernel that runs 32-bit
  # code), the cross compilers that build the test installers and games in tools/winegames, and
  # NSIS for a real game installer among them
  wine wine64 wine32:i386
  gcc-mingw-w64-i686 gcc-mingw-w64-x86-64 nsis
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -o DPkg::Lock::Timeout=900)
# wine32 is an i386 package: the architecture has to be known to dpkg before apt can find it
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO "${apt[@]}" update -qq
$SUDO "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
