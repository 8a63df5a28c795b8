#!/usr/bin/env bash
# Regenerates the client's images under downloader/resources and the fonts of both programs
# under common/fonts (the results are committed; run this only to change them). Needs
# ImageMagick and python3-fonttools.
#   Images: our own simple drawings. Those without words lie in images/shared; those with words
#   are drawn once per language code in images/<code> (pl, en, cz, ru), with the same file
#   names: a build embeds the shared set and the set of its language under the same resource
#   paths (downloader/resources/CMakeLists.txt).
#   Fonts: DejaVu (fonts-dejavu-core, free licence, see fonts/LICENSE) renamed to the
#   families the style sheets use.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
img=$root/downloader/resources/images
fonts=$root/common/fonts
languages=(pl en cz ru)
mkdir -p "$img/shared" "$img/international" "$fonts"
for code in "${languages[@]}"; do mkdir -p "$img/$code"; done
blue='#1c7fb8'; dark='#095480'; orange='#f08a1c'; green='#94b802'
# Without time stamps in the files, so that drawing them again changes nothing that is the same.
convert() { command convert "${@:1:$#-1}" -define png:exclude-chunks=date,time "${@: -1}"; }

# fit WIDTH HEIGHT POINTSIZE TEXT: sets fit_font, fit_size and fit_text to the largest bold
# DejaVu (normal width, then condensed; at most 2 points below POINTSIZE) that holds TEXT in one
# line within WIDTH x HEIGHT; failing that, to two lines split at the blank nearest the middle.
fit() {
  local w=$1 h=$2 pt=$3 text=$4 font size tw th best= i
  for font in DejaVu-Sans-Bold DejaVu-Sans-Condensed-Bold; do
    for size in $pt $((pt - 1)) $((pt - 2)); do
      read -r tw th < <(convert -font "$font" -pointsize "$size" label:"$text" -format '%w %h\n' info:)
      if [ "$tw" -le "$w" ] && [ "$th" -le "$h" ]; then
        fit_font=$font fit_size=$size fit_text=$text; return
      fi
    done
  done
  for ((i = 0; i < ${#text}; i++)); do
    [ "${text:i:1}" = ' ' ] || continue
    if [ -z "$best" ] || (( (2 * i - ${#text}) ** 2 < (2 * best - ${#text}) ** 2 )); then best=$i; fi
  done
  if [ -z "$best" ]; then echo "make-resources: '$text' does not fit ${w}x${h}" >&2; exit 1; fi
  fit_text="${text:0:best}"$'\n'"${text:best+1}"
  for font in DejaVu-Sans-Bold DejaVu-Sans-Condensed-Bold; do
    for ((size = pt; size >= 8; size--)); do
      read -r tw th < <(convert -font "$font" -pointsize "$size" -interline-spacing -2 \
        label:"$fit_text" -format '%w %h\n' info:)
      if [ "$tw" -le "$w" ] && [ "$th" -le "$h" ]; then fit_font=$font fit_size=$size; return; fi
    done
  done
  echo "make-resources: '$text' does not fit ${w}x${h}" >&2; exit 1
}
# button WIDTH HEIGHT FILL LABEL FILE: rounded button with a centred white label.
button() {
  local w=$1 h=$2 fill=$3 label=$4 file=$5
  fit $((w - 10)) $((h - 6)) 12 "$label"
  convert -size "${w}x${h}" xc:none -fill "$fill" -draw "roundrectangle 0,0 $((w-1)),$((h-1)) 5,5" \
    -fill white -font "$fit_font" -pointsize "$fit_size" -interline-spacing -2 -gravity center \
    -annotate +0+0 "$fit_text" "$file"
}
# heading WIDTH HEIGHT POINTSIZE COLOUR TEXT FILE: words on a transparent ground, left-aligned.
heading() {
  local w=$1 h=$2 pt=$3 colour=$4 text=$5 file=$6
  fit $((w - 2)) "$h" "$pt" "$text"
  convert -size "${w}x${h}" xc:none -fill "$colour" -font "$fit_font" -pointsize "$fit_size" \
    -interline-spacing -2 -gravity west -annotate +0+0 "$fit_text" "$file"
}
# icon SIZE FILL DRAW FILE: square image button with a white glyph.
icon() {
  local s=$1 fill=$2 draw=$3 file=$4
  convert -size "${s}x${s}" xc:none -fill "$fill" -draw "roundrectangle 0,0 $((s-1)),$((s-1)) 4,4" \
    -stroke white -strokewidth 2 -fill none -draw "$draw" "$file"
}

# Images without words, shared by every edition.
cd "$img/shared"
convert -size 760x72 gradient:'#2a9bd8'-"$dark" vyx-topbar-bg.png
icon 29 "$blue" 'circle 14,14 14,7' button-settings.png
icon 29 "$blue" 'line 8,20 20,20' button-minimize.png
icon 29 '#d9534f' 'line 9,9 19,19 line 19,9 9,19' button-close.png
icon 29 "$blue" 'arc 7,7 21,21 30,330 line 21,14 21,8' button-refresh.png
icon 29 "$green" 'polyline 6,9 11,9 13,11 22,11 22,20 6,20 6,9' button-folder.png
convert -size 200x39 gradient:'#a6cf2a'-'#7fa300' button-bg_39px.png
convert -size 200x28 gradient:'#f9a53a'-'#e07b0c' button-orange-28.png

# words CODE REPORT-BUG SHOP LOGOUT LOGIN LOGIN-HEADER LIST-HEADER LOGO: the images with words
# of one language, at the sizes of the buttons and headers that show them.
words() {
  cd "$img/$1"
  button 98 39 "$orange" "$2" button-report-bug.png
  button 126 39 "$green" "$3" button-shop.png
  button 82 39 "$blue" "$4" button-logout.png
  button 98 39 "$green" "$5" button-login.png
  heading 116 26 16 "$dark" "$6" login-header.png
  heading 200 39 18 "$dark" "$7" header-your-games.png
  convert -size 120x40 xc:none -fill white -font DejaVu-Sans-Bold -pointsize 26 -gravity west \
    -annotate +4+0 "$8" logo.png
}
# The Vyx edition (pl) carries its own name; the others are the Lumo edition.
words pl 'Zgłoś błąd' 'Sklep' 'Wyloguj' 'Zaloguj' 'Logowanie' 'Twoje gry' 'VYX'
words en 'Report a bug' 'Shop' 'Log out' 'Log in' 'Login' 'Your games' 'LUMO'
words cz 'Nahlásit chybu' 'Obchod' 'Odhlásit' 'Přihlásit' 'Přihlášení' 'Vaše hry' 'LUMO'
words ru 'Сообщить об ошибке' 'Магазин' 'Выйти' 'Войти' 'Вход' 'Ваши игры' 'LUMO'

cd "$img/international"
convert -size 64x64 xc:none -fill "$blue" -draw 'roundrectangle 0,0 63,63 12,12' \
  -fill white -font DejaVu-Sans-Bold -pointsize 40 -gravity center -annotate +0+0 'V' ikonka.png
# spinner FILE SIZE COLOUR: twelve-frame animated spinner.
spinner() {
  local file=$1 size=$2 colour=$3 frames=() tmp
  tmp=$(mktemp -d)
  local c=$((size/2)) r=$((size/2-3))
  for i in $(seq 0 11); do
    local a=$((i*30))
    convert -size "${size}x${size}" xc:white -stroke '#d4e2e9' -strokewidth 3 -fill none \
      -draw "circle $c,$c $c,$((c-r))" -stroke "$colour" -draw "arc 3,3 $((size-4)),$((size-4)) $a,$((a+90))" \
      "$tmp/f$(printf %02d "$i").gif"
  done
  convert -delay 8 -loop 0 "$tmp"/f*.gif "$file"
  rm -rf "$tmp"
}
spinner progress_circle3.gif 32 "$blue"
spinner element-preloader.gif 24 "$green"

# Fonts: DejaVu renamed to the families the style sheets name.
/usr/bin/python3 - "$fonts" <<'PY'
import sys
from fontTools.ttLib import TTFont
out = sys.argv[1]
src = '/usr/share/fonts/truetype/dejavu/'
for source, family, name in [
    ('DejaVuSans.ttf', 'TitilliumText25L', 'TitilliumText25L.otf'),
    ('DejaVuSansCondensed-Bold.ttf', 'TitilliumMaps29L', 'TitilliumMaps29L001.otf'),
    ('DejaVuSans-Bold.ttf', 'TitilliumMaps29L', 'TitilliumMaps29L.otf'),
    ('DejaVuSansCondensed.ttf', 'TitilliumMaps26L', 'TitilliumMaps26L.otf'),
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
cp /usr/share/doc/fonts-dejavu-core/copyright "$fonts/LICENSE"
