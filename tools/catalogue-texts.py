#!/usr/bin/python3
"""Fills the translations of the client's catalogues: English for the "en" build, and the few
texts the Polish catalogue renders differently from its sources. Sources without an entry
here stay untranslated, so the interface shows the Polish source text."""
import sys
import xml.etree.ElementTree as ET

ENGLISH = {
    "hasło": "password",
    "Konsola": "Console",
    "wyszukaj grę": "search game",
    "Minimalizuj": "Minimalize",
    "Przywróć": "Restore",
    "&Zamknij": "&Close",
    "Wczytuje ustawienia": "Loading settings",
    "Loguje się": "Logging in",
    "Zalogowano": "Logged in",
    "Blad logowania": "Login error",
    "Bledny login lub haslo": "Bad login or password",
    "Comm: jest taka gra na liscie ": "Comm: there is already that game on the list",
    "Comm: nie ma gry na liscie ": "Comm: there is no such game on the list ",
    "Pobieram banner": "Downloading banner",
    "Ustawiam banner": "Setting banner",
    "Wszystkie": "All",
    "Pobrane": "Downloaded",
    "Zainstalowane": "Installed",
    "Pobierane": "Downloading",
    "Nie pobrane": "Not downloaded",
    "Prosze wybrac katalog docelowy.": "Please choose destination directory.",
    "instalowanie": "installing",
    "proszę czekać": "please wait",
    "instaluj": "install",
    "pobrano": "downloaded",
    "uruchom": "launch",
    "zainstalowano": "installed",
    "pobierz": "download",
    "nie pobrano": "not downloaded",
    "Błąd": "Error",
    "błąd": "error",
    "strona gry": "game page",
    "anuluj": "cancel",
    "pobieranie": "downloading",
    "pauza": "pause",
    "wznów": "resume",
    "w kolejce": "queued",
    "sprawdzanie danych": "checking data",
    "allokowanie": "allocating",
    "Instalacja tylko na:": "Installation only on:",
    "Szczegóły": "Details",
    "I couldn't detect any system tray on this system.": "I couldn't detect any system tray on this system.",
    "prosze czekać": "please wait",
    "Blad!": "Error!",
    "Plik gry na serwerze jest uszkodzony. Prosze skontaktowac się z biurem obslugi klienta":
        "The game file on the server is damaged. Please contact customer service",
    "Zamknij": "Close",
    "Ustawienia": "Settings",
    "Błąd serwera": "Server error",
    "Serwer gier nie odpowiada. Sprobuj za chwile.": "The game server does not answer. Try again in a moment.",
    "Nie można pobrać pliku torrent tej gry. Spróbuj za chwilę.": "Can't download this game's torrent file. Try again in a moment.",
    "Przycisk nacisniety - ": "Button pressed - ",
    "Przycisk 'cancelAndDelete' nacisniety": "Button 'cancelAndDelete' pressed",
    "Czy na pewno chcesz anulować ten torrent?": "Do you really want to cancel this torrent?",
    "Tak": "Yes",
    "Tak (usuń także ściągnięte pliki z dysku)": "Yes (also delete the downloaded files)",
    "Anuluj": "Cancel",
    "Czy na pewno chcesz się wylogować?": "Do you really want to log out?",
    "Błędny login lub hasło": "Bad login or password",
    "Chowam okno główne": "Hiding the main window",
    "Przeciagnij Downloader do Aplikacji, a nastepnie odmontuj obraz i uruchom aplikacje.":
        "Drag Downloader to Applications, then unmount the image and start the application.",
    "Downloader jest uruchomiony.": "Downloader is already running.",
    "plik gry niedostępny": "game file unavailable",
    "ponów": "retry",
    "Nie udało się pobrać pliku gry - ": "Could not download the game file - ",
    "Nie udało się usunąć plików gry - ": "Could not delete the game's files - ",
    "Nie udało się usunąć plików gry": "Could not delete the game's files",
    "brak pliku torrent": "no torrent file",
    "Ściągnięto danych (całość):": "Downloaded data (total):",
    "Ściągnięto danych (plik):": "Downloaded data (file):",
    "Ściągnięto plików:": "Downloaded files:",
    "Prędkość:": "Speed:",
    "Url aktualnego pliku:": "Current file URL:",
    "Ścieżka pobierania:": "Download path:",
    "Anuluj pobieranie": "Cancel download",
    "Wstrzymaj pobieranie": "Pause download",
    "Wznów pobieranie": "Resume download",
    "Zamknij szczegóły": "Close details",
    "Czy na pewno chcesz anulować ściąganie metodą HTTP? Ściągnięte dotychczas dane zostaną utracone.":
        "Do you really want to cancel the HTTP download? The data downloaded so far will be lost.",
    "Brak seed'a": "No seed",
    "Kod błędu: NO_HTTP_SEED\n\nŻaden z serwerów nie odpowiada. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!":
        "Error code: NO_HTTP_SEED\n\nNone of the servers answers. If the problem persists, please send a bug report. We are sorry!",
    "Błędne dane": "Damaged data",
    "Kod błędu: BAD_HTTP_DATA\n\nPobrane pliki gry nie zgadzają się z sumami kontrolnymi, a żaden inny serwer nie ma ich poprawnych. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!":
        "Error code: BAD_HTTP_DATA\n\nThe downloaded game files do not match their checksums, and no other server has them right. If the problem persists, please send a bug report. We are sorry!",
    " z ": " of ",
    " (pozostało ": " (remaining ",
    "rok": "year", "lata": "years", "lat": "years",
    "miesiąc": "month", "miesiące": "months", "miesięcy": "months",
    "dzień": "day", "dni": "days",
    "godzina": "hour", "godziny": "hours", "godzin": "hours",
    "minuta": "minute", "minuty": "minutes", "minut": "minutes",
    "sekunda": "second", "sekundy": "seconds", "sekund": "seconds",
    "OK": "OK",
    "Opcje": "Options",
    "Pamietanie loginu i hasła": "Remember login and password",
    "Automatyczne logowanie": "Autologin",
    "Domyślny katalog pobierania": "Default download directory",
    "Limit pobierania": "Download limit",
    "Resetuj ustawienia": "Reset settings",
    "Uwaga!": "Caution!",
    # names that a screen reader gives the buttons showing only an image
    "Zgłoś błąd": "Report a bug",
    "Sklep": "Shop",
    "Wyloguj": "Log out",
    "Ukryj okno": "Hide window",
    "Zaloguj": "Log in",
    "Odśwież listę": "Refresh list",
    "Promocja w sklepie": "Shop promotion",
    "Wybierz katalog": "Choose directory",
    "Uruchamiam instalator - ": "Launching installer - ",
    "Uruchamiam grę - ": "Launching game - ",
    "Nie można uruchomić instalatora": "Can't launch installer",
    "Instalator zakończył prace": "The installer has finished",
    "Brak programu Wine": "Wine is missing",
    "Gry dla Windows działają tu przez program Wine, którego nie znaleziono. Zainstaluj go (na "
    "przykład poleceniem \"sudo apt install wine\" albo menedżerem pakietów swojego systemu) i "
    "spróbuj ponownie.":
        "Windows games run here through Wine, which was not found. Install it (for example with "
        "\"sudo apt install wine\" or your system's package manager) and try again.",
    "Nie można uruchomić gry: jej program (%1) nie leży na żadnym dysku prefiksu Wine.":
        "Can't launch the game: its program (%1) is on none of the Wine prefix's drives.",
    "Brak miejsca na dysku": "Not enough disk space",
    "Za mało miejsca na dysku w katalogu %1.\nGra potrzebuje jeszcze %2, a wolne jest %3.":
        "Not enough disk space in the folder %1.\nThe game still needs %2, and %3 is free.",
    "Za mało miejsca na dysku - ": "Not enough disk space - ",
    "Pobieranie zakończone. Gra jest gotowa do instalacji.":
        "Download finished. The game is ready to install.",
    "Instalacja zakończona. Gra jest gotowa do uruchomienia.":
        "Installation finished. The game is ready to launch.",
}

POLISH = {
    "I couldn't detect any system tray on this system.": "Niemogłem znaleść tacki systemowej na tym systemie.",
    "Blad logowania": "Błąd logowania",
}

TABLES = {"en": ENGLISH, "pl": POLISH}


def fill(path, table):
    tree = ET.parse(path)
    for message in tree.iter("message"):
        source = message.findtext("source")
        translation = message.find("translation")
        if translation is None:
            translation = ET.SubElement(message, "translation")
        if source in table:
            translation.text = table[source]
            translation.attrib.pop("type", None)
        elif translation.text:
            continue
        else:
            translation.set("type", "unfinished")
    tree.write(path, encoding="utf-8", xml_declaration=True)


def main():
    folder = sys.argv[1]
    for code, table in TABLES.items():
        fill(f"{folder}/downloader_{code}.ts", table)


main()
