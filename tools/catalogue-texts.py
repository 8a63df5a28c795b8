#!/usr/bin/python3
"""Fills the translations of the catalogues: the client's English, Czech and Russian ones, the
few texts the client's Polish catalogue renders differently from its sources, and the
launcher's English, Czech and Russian ones. Sources without an entry here stay untranslated,
so the interface shows the Polish source text; the catalogue test fails on such a text in
the Czech and Russian catalogues."""
import sys
import xml.etree.ElementTree as ET


def plural_units(units):
    """The remaining time's unit words: the client picks one of the Polish texts of a unit
    (1, 2 to 4, the rest); each of them gets every plural form of the catalogue's language,
    in the order of that language's rules, so that the number chooses the right one."""
    return {source: forms for sources, forms in units.items() for source in sources}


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
    "Nie można zapisać ustawień - ": "Could not save the settings - ",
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
    **plural_units({
        ("%n rok", "%n lata", "%n lat"): ["%n year", "%n years"],
        ("%n miesiąc", "%n miesiące", "%n miesięcy"): ["%n month", "%n months"],
        ("%n dzień", "%n dni"): ["%n day", "%n days"],
        ("%n godzina", "%n godziny", "%n godzin"): ["%n hour", "%n hours"],
        ("%n minuta", "%n minuty", "%n minut"): ["%n minute", "%n minutes"],
        ("%n sekunda", "%n sekundy", "%n sekund"): ["%n second", "%n seconds"],
    }),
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
    "brak folderu gry": "game folder not found",
    "sprawdź": "check",
    "Nie można uruchomić gry": "Can't launch the game",
    "Nie ma pliku %1.": "The file %1 does not exist.",
    "Plik %1 nie jest programem dla Windows.": "The file %1 is not a Windows program.",
    "Program %1 jest przeznaczony dla innego procesora niż procesory x86 tego komputera.": "The program %1 is made for a processor other than this computer's x86 processors.",
    "To 32-bitowy program dla Windows, a ten komputer nie może uruchamiać 32-bitowych programów dla Windows. Potrzebne są: obsługa programów 32-bitowych w jądrze systemu (bywa wyłączona; włącza ją parametr jądra ia32_emulation=on) i 32-bitowa część programu Wine (w Debianie pakiet wine32:i386).": "This is a 32-bit Windows program, and this computer cannot run 32-bit Windows programs. They need 32-bit program support in the system's kernel (sometimes switched off; the kernel parameter ia32_emulation=on switches it on) and Wine's 32-bit part (on Debian the package wine32:i386).",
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
    "dysk jest pełny": "the disk is full",
    "brak miejsca": "no space",
    "potrzeba %1, wolne %2": "needs %1, %2 free",
    "Pobieranie zakończone. Gra jest gotowa do instalacji.":
        "Download finished. The game is ready to install.",
    "Instalacja zakończona. Gra jest gotowa do uruchomienia.":
        "Installation finished. The game is ready to launch.",
    # HTTP mode: a torrent it refuses, a transfer that stops by itself
    "Błąd pliku torrent": "Torrent file error",
    "żaden serwer nie ma pliku": "no server has the file",
    "nie można zapisać w katalogu": "cannot write to the folder",
    "niedozwolona nazwa pliku": "file name not allowed",
    "błąd zapisu na dysk": "disk write error",
    "Pobieranie zatrzymane: żaden z serwerów nie ma teraz pliku %1. Pobrane dane zostają na dysku; spróbuj później przyciskiem „%2”.":
        "Download stopped: none of the servers has the file %1 now. The data downloaded stays on disk; try again later with “%2”.",
    "Pobieranie zatrzymane: dysk jest pełny. Pobrane dane zostają na dysku; zwolnij miejsce i naciśnij „%1”.":
        "Download stopped: the disk is full. The data downloaded stays on disk; free some space and press “%1”.",
    "Pobieranie zatrzymane: nie można zapisać pliku %1. Nadaj prawo zapisu do katalogu gry i naciśnij „%2”.":
        "Download stopped: the file %1 cannot be written. Allow writing to the game's folder and press “%2”.",
    "Pobieranie zatrzymane: torrent tej gry zawiera nazwę pliku, której nie można użyć (%1). Prosimy wysłać raport błędu.":
        "Download stopped: this game's torrent holds a file name that cannot be used (%1). Please send a bug report.",
    "Pobieranie zatrzymane: nie można zapisać pliku %1. Sprawdź dysk i naciśnij „%2”.":
        "Download stopped: the file %1 cannot be written. Check the disk and press “%2”.",
    "Plik torrent tej gry jest uszkodzony (%1) i nie można go pobrać metodą HTTP. Prosimy wysłać raport błędu.":
        "This game's torrent file is damaged (%1) and cannot be downloaded over HTTP. Please send a bug report.",
    "plik bez nazwy": "a file without a name",
    "błędna długość pliku": "a wrong file length",
    "brak nazwy": "no name",
    "brak plików": "no files",
    "błędna długość części": "a wrong piece length",
    "błędna liczba sum kontrolnych": "a wrong number of piece hashes",
    "To torrent tylko w wersji 2, której metoda HTTP nie obsługuje. Pobierz grę metodą torrent.":
        "This torrent is version 2 only, which HTTP mode does not support. Download the game by torrent.",
    "Torrent tej gry zawiera dowiązanie symboliczne (%1), którego nie można pobrać metodą HTTP.":
        "This game's torrent holds a symbolic link (%1), which cannot be downloaded over HTTP.",
    "Plik torrent tej gry jest większy niż %1 MiB, więc nie jest plikiem gry. Prosimy wysłać raport błędu.":
        "This game's torrent file is larger than %1 MiB, so it is not a game's torrent. Please send a bug report.",
    "Uruchom pobieranie": "Start download",
    "błędna nazwa": "a bad name",
    "błędna struktura": "a broken structure",
    "niezgodne opisy wersji 1 i 2": "version 1 and 2 descriptions that disagree",
    "za dużo części": "too many pieces",
    "Dialog": "Dialog",
    "Launcher nie mógł sprawdzić, czy jest nowsza wersja Downloadera.": "The launcher could not check for a newer version of Downloader.",
    "nie usunięto plików: %1": "files not deleted: %1",
    "Logowanie nie powiodło się - ":
        "Login failed - ",
    "Logowanie nie powiodło się - nieznana odpowiedź sklepu":
        "Login failed - unknown answer from the shop",
    "Sklep potwierdził inne konto niż podane - ":
        "The shop confirmed another account than the one given - ",
    "Nie udało się odświeżyć listy gier - ":
        "Could not refresh the game list - ",
    "Pliki gry usunięte, inne pliki w jej folderze zostały - ":
        "Game files deleted, other files in its folder stayed - ",
    "Pliki gry \"%1\" zostały usunięte. Inne pliki w jej folderze (na przykład zapisane stany gry) zostały na dysku.":
        "The files of the game \"%1\" have been deleted. Other files in its folder (such as saved games) are still on the disk.",
    "Downloader jest uruchomiony z innego folderu i używa tej samej biblioteki gier.": "Downloader is running from another folder and uses the same game library.",
    "Plik ustawień był uszkodzony: zachowano go jako %1, a bibliotekę gier wczytano z jego ostatniej całej kopii %2": "The settings file was damaged: it was kept as %1, and the game library was read from its last whole copy %2",
    "Plik ustawień był uszkodzony: zachowano go jako %1, a z biblioteki gier wczytano to, co dało się odczytać": "The settings file was damaged: it was kept as %1, and what could be read of the game library was read",
    "Uwaga": "Warning",
    "Podczas instalacji gry %1 uległ awarii inny program (na przykład instalator dodatku). Czy gra jest zainstalowana, rozstrzyga wpis instalatora w rejestrze.":
        "While game %1 was being installed, another program (an add-on's installer, for instance) crashed. The installer's registry entry decides whether the game is installed.",
    "Szczegóły są w dzienniku Wine: %1": "The details are in Wine's log: %1",
}

POLISH = {
    "I couldn't detect any system tray on this system.": "Niemogłem znaleść tacki systemowej na tym systemie.",
    "Blad logowania": "Błąd logowania",
}


# Texts that read the same in every language: names, the shortcut, number formats and the
# form's placeholders that the code replaces.
SAME_EVERYWHERE = {
    source: source
    for source in ("Vyx Downloader", "Downloader", "Systray", "Ctrl+Alt+Shift+T", "OK", " KB/s",
                   "%1", "%1 %2", "%1 %2%", "Windows", "Mac OS X", "TextLabel", "OS name")
}

CZECH = {
    **SAME_EVERYWHERE,
    # The HTTP status dialog
    "Dialog": "Dialog",
    "Ściągnięto danych (całość):": "Staženo dat (celkem):",
    "Ściągnięto danych (plik):": "Staženo dat (soubor):",
    "Ściągnięto plików:": "Staženo souborů:",
    "Prędkość:": "Rychlost:",
    "Url aktualnego pliku:": "URL aktuálního souboru:",
    "Ścieżka pobierania:": "Cílová složka:",
    "Anuluj pobieranie": "Zrušit stahování",
    "Wstrzymaj pobieranie": "Pozastavit stahování",
    "Wznów pobieranie": "Pokračovat ve stahování",
    "Zamknij szczegóły": "Zavřít podrobnosti",
    "Prosze wybrac katalog docelowy.": "Vyberte prosím cílovou složku.",
    "Czy na pewno chcesz anulować ściąganie metodą HTTP? Ściągnięte dotychczas dane zostaną utracone.":
        "Opravdu chcete zrušit stahování přes HTTP? Dosud stažená data budou ztracena.",
    "Tak": "Ano",
    "Anuluj": "Zrušit",
    "Błędne dane": "Poškozená data",
    "Kod błędu: BAD_HTTP_DATA\n\nPobrane pliki gry nie zgadzają się z sumami kontrolnymi, a żaden inny serwer nie ma ich poprawnych. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!":
        "Kód chyby: BAD_HTTP_DATA\n\nStažené soubory hry neodpovídají kontrolním součtům a žádný jiný server "
        "je nemá v pořádku. Pokud se problém bude opakovat, pošlete nám prosím hlášení o chybě. Omlouváme se!",
    "Brak seed'a": "Žádný zdroj",
    "Kod błędu: NO_HTTP_SEED\n\nŻaden z serwerów nie odpowiada. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!":
        "Kód chyby: NO_HTTP_SEED\n\nŽádný ze serverů neodpovídá. Pokud se problém bude opakovat, pošlete "
        "nám prosím hlášení o chybě. Omlouváme se!",
    " z ": " z ",
    " (pozostało ": " (zbývá: ",
    **plural_units({
        ("%n rok", "%n lata", "%n lat"): ["%n rok", "%n roky", "%n let"],
        ("%n miesiąc", "%n miesiące", "%n miesięcy"): ["%n měsíc", "%n měsíce", "%n měsíců"],
        ("%n dzień", "%n dni"): ["%n den", "%n dny", "%n dní"],
        ("%n godzina", "%n godziny", "%n godzin"): ["%n hodina", "%n hodiny", "%n hodin"],
        ("%n minuta", "%n minuty", "%n minut"): ["%n minuta", "%n minuty", "%n minut"],
        ("%n sekunda", "%n sekundy", "%n sekund"): ["%n sekunda", "%n sekundy", "%n sekund"],
    }),
    # The entry: its status words (the list's order and filter go by them) and its buttons
    "pobieranie": "stahování",
    "pauza": "pauza",
    "allokowanie": "alokace",
    "sprawdzanie danych": "kontrola dat",
    "w kolejce": "ve frontě",
    "zainstalowano": "nainstalováno",
    "instalowanie": "instalace",
    "pobrano": "staženo",
    "nie pobrano": "nestaženo",
    "błąd": "chyba",
    "plik gry niedostępny": "soubor hry nedostupný",
    "pobierz": "stáhnout",
    "wznów": "pokračovat",
    "instaluj": "instalovat",
    "uruchom": "spustit",
    "proszę czekać": "čekejte prosím",
    "prosze czekać": "čekejte prosím",
    "ponów": "opakovat",
    "anuluj": "zrušit",
    "strona gry": "stránka hry",
    "Szczegóły": "Podrobnosti",
    "Instalacja tylko na:": "Instalace pouze pro:",
    "Błąd serwera": "Chyba serveru",
    "Nie można pobrać pliku torrent tej gry. Spróbuj za chwilę.":
        "Soubor torrent této hry nelze stáhnout. Zkuste to prosím za chvíli.",
    # The application
    "Blad!": "Chyba!",
    "Plik gry na serwerze jest uszkodzony. Prosze skontaktowac się z biurem obslugi klienta":
        "Soubor hry na serveru je poškozený. Obraťte se prosím na zákaznickou podporu.",
    "Przeciagnij Downloader do Aplikacji, a nastepnie odmontuj obraz i uruchom aplikacje.":
        "Přetáhněte Downloader do složky Aplikace, potom odpojte obraz disku a spusťte aplikaci.",
    "Downloader jest uruchomiony.": "Downloader už běží.",
    "I couldn't detect any system tray on this system.": "V tomto systému nebyla nalezena oznamovací oblast.",
    # The main window
    "<html><head/><body><p>Login</p></body></html>": "<html><head/><body><p>Přihlašovací jméno</p></body></html>",
    "<html><head/><body><p>login</p></body></html>": "<html><head/><body><p>přihlašovací jméno</p></body></html>",
    "login": "přihlašovací jméno",
    "hasło": "heslo",
    "Zamknij": "Zavřít",
    "Konsola": "Konzole",
    "Ustawienia": "Nastavení",
    "Max connections:": "Max. spojení:",
    "Current connections:": "Aktuální spojení:",
    "Max hafl connections:": "Max. polootevřených:",
    "Current uploads:": "Aktuální odesílání:",
    "Max uploads:": "Max. odesílání:",
    "Current upload:": "Rychlost odesílání:",
    "Current download:": "Rychlost stahování:",
    "Upload limit:": "Limit odesílání:",
    "Peers/Seeds:": "Peery/seedy:",
    "Wszystkie": "Vše",
    "Pobrane": "Stažené",
    "Zainstalowane": "Nainstalované",
    "Pobierane": "Stahované",
    "Nie pobrane": "Nestažené",
    "wyszukaj grę": "hledat hru",
    "Serwer gier nie odpowiada. Sprobuj za chwile.": "Herní server neodpovídá. Zkuste to prosím za chvíli.",
    "Przycisk nacisniety - ": "Stisknuto tlačítko - ",
    "Przycisk 'cancelAndDelete' nacisniety": "Stisknuto tlačítko 'cancelAndDelete'",
    "Czy na pewno chcesz anulować ten torrent?": "Opravdu chcete zrušit tento torrent?",
    "Tak (usuń także ściągnięte pliki z dysku)": "Ano (smazat z disku i stažené soubory)",
    "Minimalizuj": "Minimalizovat",
    "Przywróć": "Obnovit",
    "&Zamknij": "&Zavřít",
    "Loguje się": "Přihlašuji se",
    "Czy na pewno chcesz się wylogować?": "Opravdu se chcete odhlásit?",
    "Zalogowano": "Přihlášeno",
    "Błędny login lub hasło": "Nesprávné přihlašovací jméno nebo heslo",
    "Blad logowania": "Chyba přihlášení",
    "Bledny login lub haslo": "Nesprávné přihlašovací jméno nebo heslo",
    "Chowam okno główne": "Skrývám hlavní okno",
    "Pobieram banner": "Stahuji banner",
    "Ustawiam banner": "Nastavuji banner",
    "Wczytuje ustawienia": "Načítám nastavení",
    "Comm: jest taka gra na liscie ": "Comm: tato hra už v seznamu je ",
    "Comm: nie ma gry na liscie ": "Comm: tato hra v seznamu není ",
    "Nie udało się pobrać pliku gry - ": "Soubor hry se nepodařilo stáhnout - ",
    "brak pliku torrent": "chybí soubor torrent",
    "Nie udało się usunąć plików gry - ": "Soubory hry se nepodařilo smazat - ",
    "Nie można zapisać ustawień - ": "Nastavení se nepodařilo uložit - ",
    "Nie udało się usunąć plików gry": "Soubory hry se nepodařilo smazat",
    "Brak programu Wine": "Chybí program Wine",
    "brak folderu gry": "složka hry nenalezena",
    "sprawdź": "zkontrolovat",
    "Nie można uruchomić gry": "Hru nelze spustit",
    "Nie ma pliku %1.": "Soubor %1 neexistuje.",
    "Plik %1 nie jest programem dla Windows.": "Soubor %1 není program pro Windows.",
    "Program %1 jest przeznaczony dla innego procesora niż procesory x86 tego komputera.": "Program %1 je určen pro jiný procesor než procesory x86 tohoto počítače.",
    "To 32-bitowy program dla Windows, a ten komputer nie może uruchamiać 32-bitowych programów dla Windows. Potrzebne są: obsługa programów 32-bitowych w jądrze systemu (bywa wyłączona; włącza ją parametr jądra ia32_emulation=on) i 32-bitowa część programu Wine (w Debianie pakiet wine32:i386).": "Toto je 32bitový program pro Windows a tento počítač nemůže spouštět 32bitové programy pro Windows. Potřebují podporu 32bitových programů v jádře systému (bývá vypnutá; zapíná ji parametr jádra ia32_emulation=on) a 32bitovou část programu Wine (v Debianu balíček wine32:i386).",
    "Gry dla Windows działają tu przez program Wine, którego nie znaleziono. Zainstaluj go (na "
    "przykład poleceniem \"sudo apt install wine\" albo menedżerem pakietów swojego systemu) i "
    "spróbuj ponownie.":
        "Hry pro Windows zde běží v programu Wine, který nebyl nalezen. Nainstalujte ho (například "
        "příkazem \"sudo apt install wine\" nebo správcem balíčků svého systému) a zkuste to znovu.",
    "Uruchamiam instalator - ": "Spouštím instalátor - ",
    "Błąd": "Chyba",
    "Nie można uruchomić instalatora": "Instalátor nelze spustit",
    "Instalator zakończył prace": "Instalátor dokončil práci",
    "Nie można uruchomić gry: jej program (%1) nie leży na żadnym dysku prefiksu Wine.":
        "Hru nelze spustit: její program (%1) neleží na žádném disku prefixu Wine.",
    "Uruchamiam grę - ": "Spouštím hru - ",
    # The options dialog
    "Opcje": "Možnosti",
    "Pamietanie loginu i hasła": "Zapamatovat přihlašovací údaje",
    "Automatyczne logowanie": "Automatické přihlášení",
    "Domyślny katalog pobierania": "Výchozí složka stahování",
    "Limit pobierania": "Omezení stahování",
    "Resetuj ustawienia": "Obnovit výchozí nastavení",
    "Reset": "Resetovat",
    "Wyślij raport błędu": "Odeslat hlášení o chybě",
    "Uwaga!": "Upozornění!",
    "Ta akcja spowoduje reset wszystkich ustawień Downloader'a. Kontynuować?":
        "Tato akce obnoví výchozí hodnoty všech nastavení Downloaderu. Pokračovat?",
    # Disk space and the tray's messages
    "Brak miejsca na dysku": "Nedostatek místa na disku",
    "dysk jest pełny": "disk je plný",
    "brak miejsca": "málo místa",
    "potrzeba %1, wolne %2": "potřeba %1, volné %2",
    "Za mało miejsca na dysku w katalogu %1.\nGra potrzebuje jeszcze %2, a wolne jest %3.":
        "Ve složce %1 není na disku dost místa.\nHra potřebuje ještě %2, volné je %3.",
    "Za mało miejsca na dysku - ": "Nedostatek místa na disku - ",
    "Pobieranie zakończone. Gra jest gotowa do instalacji.": "Stahování dokončeno. Hra je připravena k instalaci.",
    "Instalacja zakończona. Gra jest gotowa do uruchomienia.": "Instalace dokončena. Hra je připravena ke spuštění.",
    # Names that a screen reader gives the buttons showing only an image
    "Zgłoś błąd": "Nahlásit chybu",
    "Sklep": "Obchod",
    "Wyloguj": "Odhlásit",
    "Ukryj okno": "Skrýt okno",
    "Zaloguj": "Přihlásit",
    "Odśwież listę": "Obnovit seznam",
    "Promocja w sklepie": "Akce v obchodě",
    "Wybierz katalog": "Vybrat složku",
    # HTTP mode: a torrent it refuses, a transfer that stops by itself
    "Błąd pliku torrent": "Chyba souboru torrent",
    "żaden serwer nie ma pliku": "žádný server nemá soubor",
    "nie można zapisać w katalogu": "do složky nelze zapisovat",
    "niedozwolona nazwa pliku": "nepovolený název souboru",
    "błąd zapisu na dysk": "chyba zápisu na disk",
    "Pobieranie zatrzymane: żaden z serwerów nie ma teraz pliku %1. Pobrane dane zostają na dysku; spróbuj później przyciskiem „%2”.":
        "Stahování zastaveno: žádný ze serverů teď nemá soubor %1. Stažená data zůstávají na disku; zkuste to později tlačítkem „%2“.",
    "Pobieranie zatrzymane: dysk jest pełny. Pobrane dane zostają na dysku; zwolnij miejsce i naciśnij „%1”.":
        "Stahování zastaveno: disk je plný. Stažená data zůstávají na disku; uvolněte místo a stiskněte „%1“.",
    "Pobieranie zatrzymane: nie można zapisać pliku %1. Nadaj prawo zapisu do katalogu gry i naciśnij „%2”.":
        "Stahování zastaveno: soubor %1 nelze zapsat. Povolte zápis do složky hry a stiskněte „%2“.",
    "Pobieranie zatrzymane: torrent tej gry zawiera nazwę pliku, której nie można użyć (%1). Prosimy wysłać raport błędu.":
        "Stahování zastaveno: torrent této hry obsahuje název souboru, který nelze použít (%1). Pošlete prosím hlášení o chybě.",
    "Pobieranie zatrzymane: nie można zapisać pliku %1. Sprawdź dysk i naciśnij „%2”.":
        "Stahování zastaveno: soubor %1 nelze zapsat. Zkontrolujte disk a stiskněte „%2“.",
    "Plik torrent tej gry jest uszkodzony (%1) i nie można go pobrać metodą HTTP. Prosimy wysłać raport błędu.":
        "Soubor torrent této hry je poškozený (%1) a nelze jej stáhnout přes HTTP. Pošlete prosím hlášení o chybě.",
    "plik bez nazwy": "soubor bez názvu",
    "błędna długość pliku": "chybná délka souboru",
    "brak nazwy": "chybí název",
    "brak plików": "žádné soubory",
    "błędna długość części": "chybná délka části",
    "błędna liczba sum kontrolnych": "chybný počet kontrolních součtů",
    "To torrent tylko w wersji 2, której metoda HTTP nie obsługuje. Pobierz grę metodą torrent.":
        "Tento torrent je jen ve verzi 2, kterou stahování přes HTTP nepodporuje. Stáhněte hru přes torrent.",
    "Torrent tej gry zawiera dowiązanie symboliczne (%1), którego nie można pobrać metodą HTTP.":
        "Torrent této hry obsahuje symbolický odkaz (%1), který nelze stáhnout přes HTTP.",
    "Plik torrent tej gry jest większy niż %1 MiB, więc nie jest plikiem gry. Prosimy wysłać raport błędu.":
        "Soubor torrent této hry je větší než %1 MiB, takže to není torrent hry. Pošlete prosím hlášení o chybě.",
    "Uruchom pobieranie": "Spustit stahování",
    "błędna nazwa": "chybný název",
    "błędna struktura": "chybná struktura",
    "niezgodne opisy wersji 1 i 2": "neshodné popisy verze 1 a 2",
    "za dużo części": "příliš mnoho částí",
    "Launcher nie mógł sprawdzić, czy jest nowsza wersja Downloadera.": "Spouštěč nemohl ověřit, zda existuje novější verze Downloaderu.",
    "nie usunięto plików: %1": "nesmazané soubory: %1",
    "Logowanie nie powiodło się - ":
        "Přihlášení se nezdařilo - ",
    "Logowanie nie powiodło się - nieznana odpowiedź sklepu":
        "Přihlášení se nezdařilo - neznámá odpověď obchodu",
    "Sklep potwierdził inne konto niż podane - ":
        "Obchod potvrdil jiný účet, než jaký byl zadán - ",
    "Nie udało się odświeżyć listy gier - ":
        "Seznam her se nepodařilo obnovit - ",
    "Pliki gry usunięte, inne pliki w jej folderze zostały - ":
        "Soubory hry smazány, jiné soubory v její složce zůstaly - ",
    "Pliki gry \"%1\" zostały usunięte. Inne pliki w jej folderze (na przykład zapisane stany gry) zostały na dysku.":
        "Soubory hry \"%1\" byly smazány. Jiné soubory v její složce (například uložené pozice) zůstaly na disku.",
    "Downloader jest uruchomiony z innego folderu i używa tej samej biblioteki gier.": "Downloader je spuštěn z jiné složky a používá stejnou knihovnu her.",
    "Plik ustawień był uszkodzony: zachowano go jako %1, a bibliotekę gier wczytano z jego ostatniej całej kopii %2": "Soubor nastavení byl poškozen: byl uchován jako %1 a knihovna her byla načtena z jeho poslední celé kopie %2",
    "Plik ustawień był uszkodzony: zachowano go jako %1, a z biblioteki gier wczytano to, co dało się odczytać": "Soubor nastavení byl poškozen: byl uchován jako %1 a z knihovny her bylo načteno, co se dalo přečíst",
    "Uwaga": "Upozornění",
    "Podczas instalacji gry %1 uległ awarii inny program (na przykład instalator dodatku). Czy gra jest zainstalowana, rozstrzyga wpis instalatora w rejestrze.":
        "Během instalace hry %1 havaroval jiný program (například instalátor doplňku). Zda je hra nainstalována, rozhodne záznam instalátoru v registru.",
    "Szczegóły są w dzienniku Wine: %1": "Podrobnosti jsou v protokolu Wine: %1",
}

RUSSIAN = {
    **SAME_EVERYWHERE,
    # The HTTP status dialog
    "Dialog": "Диалог",
    "Ściągnięto danych (całość):": "Скачано данных (всего):",
    "Ściągnięto danych (plik):": "Скачано данных (файл):",
    "Ściągnięto plików:": "Скачано файлов:",
    "Prędkość:": "Скорость:",
    "Url aktualnego pliku:": "URL текущего файла:",
    "Ścieżka pobierania:": "Путь сохранения:",
    "Anuluj pobieranie": "Отменить скачивание",
    "Wstrzymaj pobieranie": "Приостановить скачивание",
    "Wznów pobieranie": "Продолжить скачивание",
    "Zamknij szczegóły": "Закрыть подробности",
    "Prosze wybrac katalog docelowy.": "Выберите папку для сохранения.",
    "Czy na pewno chcesz anulować ściąganie metodą HTTP? Ściągnięte dotychczas dane zostaną utracone.":
        "Вы действительно хотите отменить скачивание по HTTP? Уже скачанные данные будут потеряны.",
    "Tak": "Да",
    "Anuluj": "Отмена",
    "Błędne dane": "Повреждённые данные",
    "Kod błędu: BAD_HTTP_DATA\n\nPobrane pliki gry nie zgadzają się z sumami kontrolnymi, a żaden inny serwer nie ma ich poprawnych. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!":
        "Код ошибки: BAD_HTTP_DATA\n\nСкачанные файлы игры не совпадают с контрольными суммами, а ни на одном "
        "другом сервере нет их правильной копии. Если проблема повторится, пожалуйста, отправьте отчёт об "
        "ошибке. Приносим извинения!",
    "Brak seed'a": "Нет источника",
    "Kod błędu: NO_HTTP_SEED\n\nŻaden z serwerów nie odpowiada. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!":
        "Код ошибки: NO_HTTP_SEED\n\nНи один из серверов не отвечает. Если проблема повторится, пожалуйста, "
        "отправьте отчёт об ошибке. Приносим извинения!",
    " z ": " из ",
    " (pozostało ": " (осталось: ",
    **plural_units({
        ("%n rok", "%n lata", "%n lat"): ["%n год", "%n года", "%n лет"],
        ("%n miesiąc", "%n miesiące", "%n miesięcy"): ["%n месяц", "%n месяца", "%n месяцев"],
        ("%n dzień", "%n dni"): ["%n день", "%n дня", "%n дней"],
        ("%n godzina", "%n godziny", "%n godzin"): ["%n час", "%n часа", "%n часов"],
        ("%n minuta", "%n minuty", "%n minut"): ["%n минута", "%n минуты", "%n минут"],
        ("%n sekunda", "%n sekundy", "%n sekund"): ["%n секунда", "%n секунды", "%n секунд"],
    }),
    # The entry: its status words (the list's order and filter go by them) and its buttons
    "pobieranie": "скачивание",
    "pauza": "пауза",
    "allokowanie": "выделение места",
    "sprawdzanie danych": "проверка данных",
    "w kolejce": "в очереди",
    "zainstalowano": "установлено",
    "instalowanie": "установка",
    "pobrano": "скачано",
    "nie pobrano": "не скачано",
    "błąd": "ошибка",
    "plik gry niedostępny": "файл игры недоступен",
    "pobierz": "скачать",
    "wznów": "продолжить",
    "instaluj": "установить",
    "uruchom": "запустить",
    "proszę czekać": "подождите",
    "prosze czekać": "подождите",
    "ponów": "повторить",
    "anuluj": "отменить",
    "strona gry": "страница игры",
    "Szczegóły": "Подробнее",
    "Instalacja tylko na:": "Установка только на:",
    "Błąd serwera": "Ошибка сервера",
    "Nie można pobrać pliku torrent tej gry. Spróbuj za chwilę.":
        "Не удаётся скачать торрент-файл этой игры. Попробуйте чуть позже.",
    # The application
    "Blad!": "Ошибка!",
    "Plik gry na serwerze jest uszkodzony. Prosze skontaktowac się z biurem obslugi klienta":
        "Файл игры на сервере повреждён. Пожалуйста, обратитесь в службу поддержки.",
    "Przeciagnij Downloader do Aplikacji, a nastepnie odmontuj obraz i uruchom aplikacje.":
        "Перетащите Downloader в папку «Программы», затем отключите образ диска и запустите приложение.",
    "Downloader jest uruchomiony.": "Downloader уже запущен.",
    "I couldn't detect any system tray on this system.": "В этой системе не найдена область уведомлений.",
    # The main window
    "<html><head/><body><p>Login</p></body></html>": "<html><head/><body><p>Логин</p></body></html>",
    "<html><head/><body><p>login</p></body></html>": "<html><head/><body><p>логин</p></body></html>",
    "login": "логин",
    "hasło": "пароль",
    "Zamknij": "Закрыть",
    "Konsola": "Консоль",
    "Ustawienia": "Настройки",
    "Max connections:": "Макс. соединений:",
    "Current connections:": "Текущие соединения:",
    "Max hafl connections:": "Макс. полуоткрытых:",
    "Current uploads:": "Текущие раздачи:",
    "Max uploads:": "Макс. раздач:",
    "Current upload:": "Скорость отдачи:",
    "Current download:": "Скорость скачивания:",
    "Upload limit:": "Лимит отдачи:",
    "Peers/Seeds:": "Пиры/сиды:",
    "Wszystkie": "Все",
    "Pobrane": "Скачанные",
    "Zainstalowane": "Установленные",
    "Pobierane": "Скачиваемые",
    "Nie pobrane": "Нескачанные",
    "wyszukaj grę": "найти игру",
    "Serwer gier nie odpowiada. Sprobuj za chwile.": "Игровой сервер не отвечает. Попробуйте чуть позже.",
    "Przycisk nacisniety - ": "Нажата кнопка - ",
    "Przycisk 'cancelAndDelete' nacisniety": "Нажата кнопка 'cancelAndDelete'",
    "Czy na pewno chcesz anulować ten torrent?": "Вы действительно хотите отменить этот торрент?",
    "Tak (usuń także ściągnięte pliki z dysku)": "Да (также удалить скачанные файлы с диска)",
    "Minimalizuj": "Свернуть",
    "Przywróć": "Восстановить",
    "&Zamknij": "&Закрыть",
    "Loguje się": "Выполняю вход",
    "Czy na pewno chcesz się wylogować?": "Вы действительно хотите выйти?",
    "Zalogowano": "Вход выполнен",
    "Błędny login lub hasło": "Неверный логин или пароль",
    "Blad logowania": "Ошибка входа",
    "Bledny login lub haslo": "Неверный логин или пароль",
    "Chowam okno główne": "Скрываю главное окно",
    "Pobieram banner": "Загружаю баннер",
    "Ustawiam banner": "Показываю баннер",
    "Wczytuje ustawienia": "Загружаю настройки",
    "Comm: jest taka gra na liscie ": "Comm: эта игра уже есть в списке ",
    "Comm: nie ma gry na liscie ": "Comm: этой игры нет в списке ",
    "Nie udało się pobrać pliku gry - ": "Не удалось скачать файл игры - ",
    "brak pliku torrent": "нет торрент-файла",
    "Nie udało się usunąć plików gry - ": "Не удалось удалить файлы игры - ",
    "Nie można zapisać ustawień - ": "Не удалось сохранить настройки - ",
    "Nie udało się usunąć plików gry": "Не удалось удалить файлы игры",
    "Brak programu Wine": "Программа Wine не найдена",
    "brak folderu gry": "папка игры не найдена",
    "sprawdź": "проверить",
    "Nie można uruchomić gry": "Не удаётся запустить игру",
    "Nie ma pliku %1.": "Файл %1 не существует.",
    "Plik %1 nie jest programem dla Windows.": "Файл %1 не является программой для Windows.",
    "Program %1 jest przeznaczony dla innego procesora niż procesory x86 tego komputera.": "Программа %1 предназначена для другого процессора, а не для процессоров x86 этого компьютера.",
    "To 32-bitowy program dla Windows, a ten komputer nie może uruchamiać 32-bitowych programów dla Windows. Potrzebne są: obsługa programów 32-bitowych w jądrze systemu (bywa wyłączona; włącza ją parametr jądra ia32_emulation=on) i 32-bitowa część programu Wine (w Debianie pakiet wine32:i386).": "Это 32-битная программа для Windows, а этот компьютер не может запускать 32-битные программы для Windows. Для них нужны поддержка 32-битных программ в ядре системы (бывает отключена; её включает параметр ядра ia32_emulation=on) и 32-битная часть программы Wine (в Debian пакет wine32:i386).",
    "Gry dla Windows działają tu przez program Wine, którego nie znaleziono. Zainstaluj go (na "
    "przykład poleceniem \"sudo apt install wine\" albo menedżerem pakietów swojego systemu) i "
    "spróbuj ponownie.":
        "Игры для Windows работают здесь через программу Wine, но она не найдена. Установите её (например, "
        "командой \"sudo apt install wine\" или менеджером пакетов вашей системы) и попробуйте снова.",
    "Uruchamiam instalator - ": "Запускаю установщик - ",
    "Błąd": "Ошибка",
    "Nie można uruchomić instalatora": "Не удаётся запустить установщик",
    "Instalator zakończył prace": "Установщик завершил работу",
    "Nie można uruchomić gry: jej program (%1) nie leży na żadnym dysku prefiksu Wine.":
        "Не удаётся запустить игру: её программа (%1) не находится ни на одном диске префикса Wine.",
    "Uruchamiam grę - ": "Запускаю игру - ",
    # The options dialog
    "Opcje": "Параметры",
    "Pamietanie loginu i hasła": "Запоминать логин и пароль",
    "Automatyczne logowanie": "Автоматический вход",
    "Domyślny katalog pobierania": "Папка для скачивания",
    "Limit pobierania": "Ограничение скачивания",
    "Resetuj ustawienia": "Сброс настроек",
    "Reset": "Сбросить",
    "Wyślij raport błędu": "Отправить отчёт об ошибке",
    "Uwaga!": "Внимание!",
    "Ta akcja spowoduje reset wszystkich ustawień Downloader'a. Kontynuować?":
        "Все настройки Downloader будут сброшены. Продолжить?",
    # Disk space and the tray's messages
    "Brak miejsca na dysku": "Недостаточно места на диске",
    "dysk jest pełny": "диск заполнен",
    "brak miejsca": "мало места",
    "potrzeba %1, wolne %2": "нужно %1, свободно %2",
    "Za mało miejsca na dysku w katalogu %1.\nGra potrzebuje jeszcze %2, a wolne jest %3.":
        "Недостаточно места на диске в папке %1.\nИгре нужно ещё %2, а свободно %3.",
    "Za mało miejsca na dysku - ": "Недостаточно места на диске - ",
    "Pobieranie zakończone. Gra jest gotowa do instalacji.": "Скачивание завершено. Игра готова к установке.",
    "Instalacja zakończona. Gra jest gotowa do uruchomienia.": "Установка завершена. Игра готова к запуску.",
    # Names that a screen reader gives the buttons showing only an image
    "Zgłoś błąd": "Сообщить об ошибке",
    "Sklep": "Магазин",
    "Wyloguj": "Выйти",
    "Ukryj okno": "Скрыть окно",
    "Zaloguj": "Войти",
    "Odśwież listę": "Обновить список",
    "Promocja w sklepie": "Акция в магазине",
    "Wybierz katalog": "Выбрать папку",
    # HTTP mode: a torrent it refuses, a transfer that stops by itself
    "Błąd pliku torrent": "Ошибка торрент-файла",
    "żaden serwer nie ma pliku": "ни на одном сервере нет файла",
    "nie można zapisać w katalogu": "нельзя записать в папку",
    "niedozwolona nazwa pliku": "недопустимое имя файла",
    "błąd zapisu na dysk": "ошибка записи на диск",
    "Pobieranie zatrzymane: żaden z serwerów nie ma teraz pliku %1. Pobrane dane zostają na dysku; spróbuj później przyciskiem „%2”.":
        "Загрузка остановлена: ни на одном сервере сейчас нет файла %1. Загруженные данные остаются на диске; попробуйте позже кнопкой «%2».",
    "Pobieranie zatrzymane: dysk jest pełny. Pobrane dane zostają na dysku; zwolnij miejsce i naciśnij „%1”.":
        "Загрузка остановлена: диск заполнен. Загруженные данные остаются на диске; освободите место и нажмите «%1».",
    "Pobieranie zatrzymane: nie można zapisać pliku %1. Nadaj prawo zapisu do katalogu gry i naciśnij „%2”.":
        "Загрузка остановлена: нельзя записать файл %1. Разрешите запись в папку игры и нажмите «%2».",
    "Pobieranie zatrzymane: torrent tej gry zawiera nazwę pliku, której nie można użyć (%1). Prosimy wysłać raport błędu.":
        "Загрузка остановлена: торрент этой игры содержит недопустимое имя файла (%1). Пожалуйста, отправьте отчёт об ошибке.",
    "Pobieranie zatrzymane: nie można zapisać pliku %1. Sprawdź dysk i naciśnij „%2”.":
        "Загрузка остановлена: нельзя записать файл %1. Проверьте диск и нажмите «%2».",
    "Plik torrent tej gry jest uszkodzony (%1) i nie można go pobrać metodą HTTP. Prosimy wysłać raport błędu.":
        "Торрент-файл этой игры повреждён (%1), его нельзя загрузить по HTTP. Пожалуйста, отправьте отчёт об ошибке.",
    "plik bez nazwy": "файл без имени",
    "błędna długość pliku": "неверная длина файла",
    "brak nazwy": "нет имени",
    "brak plików": "нет файлов",
    "błędna długość części": "неверная длина части",
    "błędna liczba sum kontrolnych": "неверное число контрольных сумм",
    "To torrent tylko w wersji 2, której metoda HTTP nie obsługuje. Pobierz grę metodą torrent.":
        "Это торрент только версии 2, которую загрузка по HTTP не поддерживает. Загрузите игру через торрент.",
    "Torrent tej gry zawiera dowiązanie symboliczne (%1), którego nie można pobrać metodą HTTP.":
        "Торрент этой игры содержит символическую ссылку (%1), которую нельзя загрузить по HTTP.",
    "Plik torrent tej gry jest większy niż %1 MiB, więc nie jest plikiem gry. Prosimy wysłać raport błędu.":
        "Торрент-файл этой игры больше %1 МиБ, значит это не торрент игры. Пожалуйста, отправьте отчёт об ошибке.",
    "Uruchom pobieranie": "Начать скачивание",
    "błędna nazwa": "неверное имя",
    "błędna struktura": "неверная структура",
    "niezgodne opisy wersji 1 i 2": "несовпадающие описания версий 1 и 2",
    "za dużo części": "слишком много частей",
    "Launcher nie mógł sprawdzić, czy jest nowsza wersja Downloadera.": "Лаунчер не смог проверить, есть ли новая версия Downloader.",
    "nie usunięto plików: %1": "не удалено файлов: %1",
    "Logowanie nie powiodło się - ":
        "Не удалось войти - ",
    "Logowanie nie powiodło się - nieznana odpowiedź sklepu":
        "Не удалось войти - непонятный ответ магазина",
    "Sklep potwierdził inne konto niż podane - ":
        "Магазин подтвердил другую учётную запись, чем указанная - ",
    "Nie udało się odświeżyć listy gier - ":
        "Не удалось обновить список игр - ",
    "Pliki gry usunięte, inne pliki w jej folderze zostały - ":
        "Файлы игры удалены, другие файлы в её папке остались - ",
    "Pliki gry \"%1\" zostały usunięte. Inne pliki w jej folderze (na przykład zapisane stany gry) zostały na dysku.":
        "Файлы игры \"%1\" удалены. Другие файлы в её папке (например, сохранения) остались на диске.",
    "Downloader jest uruchomiony z innego folderu i używa tej samej biblioteki gier.": "Downloader запущен из другой папки и использует ту же библиотеку игр.",
    "Plik ustawień był uszkodzony: zachowano go jako %1, a bibliotekę gier wczytano z jego ostatniej całej kopii %2": "Файл настроек был повреждён: он сохранён как %1, а библиотека игр прочитана из его последней целой копии %2",
    "Plik ustawień był uszkodzony: zachowano go jako %1, a z biblioteki gier wczytano to, co dało się odczytać": "Файл настроек был повреждён: он сохранён как %1, а из библиотеки игр прочитано то, что удалось прочитать",
    "Uwaga": "Внимание",
    "Podczas instalacji gry %1 uległ awarii inny program (na przykład instalator dodatku). Czy gra jest zainstalowana, rozstrzyga wpis instalatora w rejestrze.":
        "Во время установки игры %1 аварийно завершилась другая программа (например, установщик дополнения). Установлена ли игра, решает запись установщика в реестре.",
    "Szczegóły są w dzienniku Wine: %1": "Подробности в журнале Wine: %1",
}

TABLES = {"en": ENGLISH, "pl": POLISH, "cz": CZECH, "ru": RUSSIAN}


LAUNCHER_ENGLISH = {
    "Zamknij": "Close",
    "więcej informacji o aktualizacji": "more about this update",
    "Ponów próbę": "Try again",
    "Brak praw zapisu. Proszę \nuruchomić Vyx Downloader klikając prawym \ni wybierając z listy "
    "'Uruchom jako administrator'":
        "No permission to write. Please \nstart Downloader with a right click \nand choose 'Run as "
        "administrator'",
    "Proszę czekać. Trwa sprawdzanie aktualizacji.": "Please wait. Checking for updates.",
    "Dostępna nowa wersja!": "A new version is available!",
    "Zapisuję nową wersję na dysk": "Saving the new version to disk",
    "Uruchamiam Downloader...": "Starting Downloader...",
    "Wystąpił błąd": "An error occurred",
    "Dostępna nowa wersja! Ściągnięto ": "A new version is available! Downloaded ",
    "Nie można połączyć się z serwerem aktualizacji.": "Cannot connect to the update server.",
    "Serwer przestał odpowiadać.": "The server stopped responding.",
    "Serwer odpowiedział błędem %1.": "The server answered with error %1.",
    "Nieczytelna odpowiedź serwera aktualizacji.": "The update server's answer cannot be read.",
    "Nowa wersja jest większa niż dopuszczalne %1 MB.": "The new version is larger than the allowed %1 MB.",
    "Za mało miejsca na dysku.": "Not enough disk space.",
    "Pobrany plik jest niekompletny lub uszkodzony.": "The downloaded file is incomplete or damaged.",
    "Nie można zapisać nowej wersji na dysku.": "Cannot save the new version to disk.",
    "Nie udało się uruchomić Downloadera.": "Downloader could not be started.",
    # Linux has no administrator to run as.
    "Brak praw zapisu w %1.\nFolder musi być Twój (chown, chmod u+w).\n"
    "Uruchom program ponownie, ale nie jako root.":
        "No permission to write in %1.\nThe folder must be yours (chown, chmod u+w).\nStart the program again, but not as root.",
    "Uruchamiam Downloader bez sprawdzenia...": "Starting Downloader without the check...",
}

LAUNCHER_CZECH = {
    # The catalogue keeps the entry of the earlier text of the starting step as well.
    "Uruchamiam LumoDownloader...": "Spouští se LumoDownloader...",
    "Uruchamiam Downloader...": "Spouští se Downloader...",
    "Dostępna nowa wersja!": "K dispozici je nová verze!",
    "Dostępna nowa wersja! Ściągnięto ": "K dispozici je nová verze! Staženo ",
    "Ponów próbę": "Opakovat",
    "Proszę czekać. Trwa sprawdzanie aktualizacji.": "Čekejte, prosím. Aktualizace se stahuje.",
    "Wystąpił błąd": "Došlo k chybě",
    "Zamknij": "Zavřít",
    "Zapisuję nową wersję na dysk": "Ukládání nové verze na disk.",
    # The Czech edition shows its own English text instead; the rendering is there for
    # completeness.
    "Brak praw zapisu. Proszę \nuruchomić Vyx Downloader klikając prawym \ni wybierając z listy "
    "'Uruchom jako administrator'":
        "Chybí oprávnění k zápisu. Klikněte prosím \npravým tlačítkem na Vyx Downloader \na "
        "zvolte „Spustit jako správce“",
    "więcej informacji o aktualizacji": "více informací o aktualizaci",
    "Nie można połączyć się z serwerem aktualizacji.": "Nelze se připojit k aktualizačnímu serveru.",
    "Serwer przestał odpowiadać.": "Server přestal odpovídat.",
    "Serwer odpowiedział błędem %1.": "Server odpověděl chybou %1.",
    "Nieczytelna odpowiedź serwera aktualizacji.": "Odpověď aktualizačního serveru nelze přečíst.",
    "Nowa wersja jest większa niż dopuszczalne %1 MB.": "Nová verze je větší než povolených %1 MB.",
    "Za mało miejsca na dysku.": "Nedostatek místa na disku.",
    "Pobrany plik jest niekompletny lub uszkodzony.": "Stažený soubor je neúplný nebo poškozený.",
    "Nie można zapisać nowej wersji na dysku.": "Novou verzi nelze uložit na disk.",
    "Nie udało się uruchomić Downloadera.": "Downloader se nepodařilo spustit.",
    # Linux has no administrator to run as.
    "Brak praw zapisu w %1.\nFolder musi być Twój (chown, chmod u+w).\n"
    "Uruchom program ponownie, ale nie jako root.":
        "Chybí oprávnění k zápisu do %1.\nSložka musí být vaše (chown, chmod u+w).\nSpusťte program znovu, ale ne jako root.",
    "Uruchamiam Downloader bez sprawdzenia...": "Spouští se Downloader bez kontroly...",
}

LAUNCHER_RUSSIAN = {
    "Uruchamiam Downloader...": "Запускаю Downloader...",
    "Dostępna nowa wersja!": "Доступна новая версия!",
    "Dostępna nowa wersja! Ściągnięto ": "Доступна новая версия! Скачано ",
    "Ponów próbę": "Повторить",
    "Proszę czekać. Trwa sprawdzanie aktualizacji.": "Подождите. Идёт проверка обновлений.",
    "Wystąpił błąd": "Произошла ошибка",
    "Zamknij": "Закрыть",
    "Zapisuję nową wersję na dysk": "Сохраняю новую версию на диск",
    "Brak praw zapisu. Proszę \nuruchomić Vyx Downloader klikając prawym \ni wybierając z listy "
    "'Uruchom jako administrator'":
        "Нет прав на запись. Запустите \nVyx Downloader, щёлкнув правой кнопкой мыши \nи выбрав "
        "«Запуск от имени администратора»",
    "więcej informacji o aktualizacji": "подробнее об обновлении",
    "Nie można połączyć się z serwerem aktualizacji.": "Нет связи с сервером обновлений.",
    "Serwer przestał odpowiadać.": "Сервер перестал отвечать.",
    "Serwer odpowiedział błędem %1.": "Сервер ответил ошибкой %1.",
    "Nieczytelna odpowiedź serwera aktualizacji.": "Ответ сервера обновлений не читается.",
    "Nowa wersja jest większa niż dopuszczalne %1 MB.": "Новая версия больше допустимых %1 МБ.",
    "Za mało miejsca na dysku.": "Недостаточно места на диске.",
    "Pobrany plik jest niekompletny lub uszkodzony.": "Загруженный файл неполон или повреждён.",
    "Nie można zapisać nowej wersji na dysku.": "Не удаётся записать новую версию.",
    "Nie udało się uruchomić Downloadera.": "Не удалось запустить Downloader.",
    # Linux has no administrator to run as.
    "Brak praw zapisu w %1.\nFolder musi być Twój (chown, chmod u+w).\n"
    "Uruchom program ponownie, ale nie jako root.":
        "Нет прав на запись в %1.\nПапка должна быть вашей (chown, chmod u+w).\nЗапустите программу снова, но не от root.",
    "Uruchamiam Downloader bez sprawdzenia...": "Запускаю Downloader без проверки...",
}

# The launcher's catalogues; the Polish one holds no texts.
LAUNCHER_TABLES = {"en": LAUNCHER_ENGLISH, "cz": LAUNCHER_CZECH, "ru": LAUNCHER_RUSSIAN}


def set_translation(message, translation, value):
    """A plain text, or for a message with a number (%n) the list of its plural forms."""
    numerus = message.get("numerus") == "yes"
    if numerus != isinstance(value, list):
        sys.exit(f"catalogue-texts: {message.findtext('source')!r} needs "
                 + ("a list of plural forms" if numerus else "a single text"))
    translation.attrib.pop("type", None)
    if numerus:
        for form in list(translation):
            translation.remove(form)
        translation.text = None
        for text in value:
            ET.SubElement(translation, "numerusform").text = text
    else:
        translation.text = value


def has_translation(message, translation):
    if message.get("numerus") == "yes":
        forms = translation.findall("numerusform")
        return bool(forms) and all(form.text for form in forms)
    return bool(translation.text)


def fill(path, table, keep_vanished=False):
    tree = ET.parse(path)
    for message in tree.iter("message"):
        source = message.findtext("source")
        translation = message.find("translation")
        if translation is None:
            translation = ET.SubElement(message, "translation")
        if translation.get("type") in ("vanished", "obsolete") and not (keep_vanished and source in table):
            continue
        if source in table:
            set_translation(message, translation, table[source])
        elif has_translation(message, translation) and translation.get("type") != "unfinished":
            continue
        else:
            translation.set("type", "unfinished")
    tree.write(path, encoding="utf-8", xml_declaration=True)


def main():
    folder = sys.argv[1]
    for code, table in TABLES.items():
        fill(f"{folder}/downloader_{code}.ts", table)
    if len(sys.argv) > 2:
        for code, table in LAUNCHER_TABLES.items():
            fill(f"{sys.argv[2]}/launcher_{code}.ts", table, keep_vanished=True)


main()
