#!/usr/bin/env bash
# Refreshes the catalogues from the sources (lupdate) and fills in the texts that the
# catalogues translate (tools/catalogue-texts.py). The Polish sources stay the fallback.
# The launcher's Polish catalogue stays empty.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
ts=downloader/resources/translations
lts=launcher/translations
/usr/lib/qt6/bin/lupdate -silent -locations none -no-obsolete downloader \
  -ts $ts/downloader_pl.ts $ts/downloader_en.ts $ts/downloader_cz.ts $ts/downloader_ru.ts
/usr/lib/qt6/bin/lupdate -silent -locations none launcher \
  -ts $lts/launcher_en.ts $lts/launcher_cz.ts $lts/launcher_ru.ts
/usr/bin/python3 tools/catalogue-texts.py $ts $lts
