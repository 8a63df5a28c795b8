#!/usr/bin/env bash
# Refreshes the client's catalogues from the sources (lupdate) and fills in the texts that the
# catalogues translate (tools/catalogue-texts.py). The Polish sources stay the fallback.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
ts=downloader/resources/translations
/usr/lib/qt6/bin/lupdate -silent -locations none -no-obsolete downloader \
  -ts $ts/downloader_pl.ts $ts/downloader_en.ts $ts/downloader_cz.ts $ts/downloader_ru.ts
/usr/bin/python3 tools/catalogue-texts.py $ts
