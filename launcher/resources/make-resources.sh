#!/usr/bin/env bash
# Regenerates the launcher's images and fonts in this folder (the results are committed;
# run this only to change them). Needs ImageMagick and python3-fonttools.
#   Images: our own simple drawings.
#   Fonts: DejaVu (fonts-dejavu-core, free licence, see fonts/LICENSE) renamed to the
#   families the launcher's style sheets name.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
convert=/usr/bin/convert
mkdir -p "$here/images" "$here/fonts"

# Button background: orange gradient, as tall as the buttons, wide enough for the widest.
$convert -size 160x31 gradient:'#f9a53a'-'#e07b0c' "$here/images/button-orange-28.png"

# Application image: a blue rounded square with a white downward arrow.
$convert -size 64x64 xc:none -fill '#1c7fb8' -draw 'roundrectangle 0,0 63,63 12,12' \
  -fill white -draw 'polygon 32,52 14,30 25,30 25,12 39,12 39,30 50,30' "$here/images/ikonka.png"

/usr/bin/python3 - "$here/fonts" <<'PY'
import sys
from fontTools.ttLib import TTFont
out = sys.argv[1]
src = '/usr/share/fonts/truetype/dejavu/'
for source, family, name in [
    ('DejaVuSans.ttf', 'TitilliumText25L', 'TitilliumText25L.otf'),
    ('DejaVuSansCondensed.ttf', 'TitilliumMaps26L', 'TitilliumMaps26L.otf'),
    ('DejaVuSans-Bold.ttf', 'TitilliumMaps29L', 'TitilliumMaps29L.otf'),
]:
    font = TTFont(src + source)
    table = font['name']
    style = table.getDebugName(2) or 'Regular'
    for rec in list(table.names):
        if rec.nameID in (1, 16):
            table.setName(family, rec.nameID, rec.platformID, rec.platEncID, rec.langID)
        elif rec.nameID == 4:
            table.setName(f'{family} {style}', rec.nameID, rec.platformID, rec.platEncID, rec.langID)
        elif rec.nameID == 6:
            table.setName(f'{family}-{style}'.replace(' ', ''), rec.nameID, rec.platformID, rec.platEncID, rec.langID)
    font.save(out + '/' + name)
PY
cp /usr/share/doc/fonts-dejavu-core/copyright "$here/fonts/LICENSE"
