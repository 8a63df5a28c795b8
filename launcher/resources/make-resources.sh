#!/usr/bin/env bash
# Regenerates the launcher's images in this folder (the results are committed;
# run this only to change them). Needs ImageMagick.
#   Images: our own simple drawings.
#   Fonts: shared with the client, in common/fonts (tools/make-resources.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
convert=/usr/bin/convert
mkdir -p "$here/images"

# Button background: orange gradient, as tall as the buttons, wide enough for the widest.
$convert -size 160x31 gradient:'#f9a53a'-'#e07b0c' "$here/images/button-orange-28.png"

# Application image: a blue rounded square with a white downward arrow.
$convert -size 64x64 xc:none -fill '#1c7fb8' -draw 'roundrectangle 0,0 63,63 12,12' \
  -fill white -draw 'polygon 32,52 14,30 25,30 25,12 39,12 39,30 50,30' "$here/images/ikonka.png"
