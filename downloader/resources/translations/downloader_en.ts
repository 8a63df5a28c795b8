<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en">
<context>
    <name>CompletionNotices</name>
    <message>
        <source>Pobieranie zakończone. Gra jest gotowa do instalacji.</source>
        <translation>Download finished. The game is ready to install.</translation>
    </message>
    <message>
        <source>Instalacja zakończona. Gra jest gotowa do uruchomienia.</source>
        <translation>Installation finished. The game is ready to launch.</translation>
    </message>
</context>
<context>
    <name>FreeSpace</name>
    <message>
        <source>Brak miejsca na dysku</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>Za mało miejsca na dysku w katalogu %1.
Gra potrzebuje jeszcze %2, a wolne jest %3.</source>
        <translation>Not enough disk space in the folder %1.
The game still needs %2, and %3 is free.</translation>
    </message>
    <message>
        <source>potrzeba %1, wolne %2</source>
        <translation>needs %1, %2 free</translation>
    </message>
</context>
<context>
    <name>HttpDownloadStatusDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Ściągnięto danych (całość):</source>
        <translation>Downloaded data (total):</translation>
    </message>
    <message>
        <source>Ściągnięto danych (plik):</source>
        <translation>Downloaded data (file):</translation>
    </message>
    <message>
        <source>Ściągnięto plików:</source>
        <translation>Downloaded files:</translation>
    </message>
    <message>
        <source>Prędkość:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>Url aktualnego pliku:</source>
        <translation>Current file URL:</translation>
    </message>
    <message>
        <source>Ścieżka pobierania:</source>
        <translation>Download path:</translation>
    </message>
    <message>
        <source>Anuluj pobieranie</source>
        <translation>Cancel download</translation>
    </message>
    <message>
        <source>Wstrzymaj pobieranie</source>
        <translation>Pause download</translation>
    </message>
    <message>
        <source>Wznów pobieranie</source>
        <translation>Resume download</translation>
    </message>
    <message>
        <source>Zamknij szczegóły</source>
        <translation>Close details</translation>
    </message>
    <message>
        <source>sprawdzanie danych</source>
        <translation>checking data</translation>
    </message>
    <message>
        <source>Prosze wybrac katalog docelowy.</source>
        <translation>Please choose destination directory.</translation>
    </message>
    <message>
        <source>Czy na pewno chcesz anulować ściąganie metodą HTTP? Ściągnięte dotychczas dane zostaną utracone.</source>
        <translation>Do you really want to cancel the HTTP download? The data downloaded so far will be lost.</translation>
    </message>
    <message>
        <source>Tak</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Błędne dane</source>
        <translation>Damaged data</translation>
    </message>
    <message>
        <source>Kod błędu: BAD_HTTP_DATA

Pobrane pliki gry nie zgadzają się z sumami kontrolnymi, a żaden inny serwer nie ma ich poprawnych. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!</source>
        <translation>Error code: BAD_HTTP_DATA

The downloaded game files do not match their checksums, and no other server has them right. If the problem persists, please send a bug report. We are sorry!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Brak seed'a</source>
        <translation>No seed</translation>
    </message>
    <message>
        <source>Kod błędu: NO_HTTP_SEED

Żaden z serwerów nie odpowiada. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!</source>
        <translation>Error code: NO_HTTP_SEED

None of the servers answers. If the problem persists, please send a bug report. We are sorry!</translation>
    </message>
    <message>
        <source> z </source>
        <translation> of </translation>
    </message>
    <message>
        <source> (pozostało </source>
        <translation> (remaining </translation>
    </message>
    <message>
        <source>pauza</source>
        <translation>pause</translation>
    </message>
    <message>
        <source>pobieranie</source>
        <translation>downloading</translation>
    </message>
    <message numerus="yes">
        <source>%n rok</source>
        <translation><numerusform>%n year</numerusform><numerusform>%n years</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n lata</source>
        <translation><numerusform>%n year</numerusform><numerusform>%n years</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n lat</source>
        <translation><numerusform>%n year</numerusform><numerusform>%n years</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n miesiąc</source>
        <translation><numerusform>%n month</numerusform><numerusform>%n months</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n miesiące</source>
        <translation><numerusform>%n month</numerusform><numerusform>%n months</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n miesięcy</source>
        <translation><numerusform>%n month</numerusform><numerusform>%n months</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n dzień</source>
        <translation><numerusform>%n day</numerusform><numerusform>%n days</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n dni</source>
        <translation><numerusform>%n day</numerusform><numerusform>%n days</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n godzina</source>
        <translation><numerusform>%n hour</numerusform><numerusform>%n hours</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n godziny</source>
        <translation><numerusform>%n hour</numerusform><numerusform>%n hours</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n godzin</source>
        <translation><numerusform>%n hour</numerusform><numerusform>%n hours</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minuta</source>
        <translation><numerusform>%n minute</numerusform><numerusform>%n minutes</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minuty</source>
        <translation><numerusform>%n minute</numerusform><numerusform>%n minutes</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minut</source>
        <translation><numerusform>%n minute</numerusform><numerusform>%n minutes</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n sekunda</source>
        <translation><numerusform>%n second</numerusform><numerusform>%n seconds</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n sekundy</source>
        <translation><numerusform>%n second</numerusform><numerusform>%n seconds</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n sekund</source>
        <translation><numerusform>%n second</numerusform><numerusform>%n seconds</numerusform></translation>
    </message>
    <message>
        <source>żaden serwer nie ma pliku</source>
        <translation>no server has the file</translation>
    </message>
    <message>
        <source>dysk jest pełny</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>nie można zapisać w katalogu</source>
        <translation>cannot write to the folder</translation>
    </message>
    <message>
        <source>niedozwolona nazwa pliku</source>
        <translation>file name not allowed</translation>
    </message>
    <message>
        <source>błąd zapisu na dysk</source>
        <translation>disk write error</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: żaden z serwerów nie ma teraz pliku %1. Pobrane dane zostają na dysku; spróbuj później przyciskiem „%2”.</source>
        <translation>Download stopped: none of the servers has the file %1 now. The data downloaded stays on disk; try again later with “%2”.</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: dysk jest pełny. Pobrane dane zostają na dysku; zwolnij miejsce i naciśnij „%1”.</source>
        <translation>Download stopped: the disk is full. The data downloaded stays on disk; free some space and press “%1”.</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: nie można zapisać pliku %1. Nadaj prawo zapisu do katalogu gry i naciśnij „%2”.</source>
        <translation>Download stopped: the file %1 cannot be written. Allow writing to the game's folder and press “%2”.</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: torrent tej gry zawiera nazwę pliku, której nie można użyć (%1). Prosimy wysłać raport błędu.</source>
        <translation>Download stopped: this game's torrent holds a file name that cannot be used (%1). Please send a bug report.</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: nie można zapisać pliku %1. Sprawdź dysk i naciśnij „%2”.</source>
        <translation>Download stopped: the file %1 cannot be written. Check the disk and press “%2”.</translation>
    </message>
    <message>
        <source>Błąd pliku torrent</source>
        <translation>Torrent file error</translation>
    </message>
    <message>
        <source>nie usunięto plików: %1</source>
        <translation>files not deleted: %1</translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry - </source>
        <translation>Could not delete the game's files - </translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry</source>
        <translation>Could not delete the game's files</translation>
    </message>
    <message>
        <source>Uruchom pobieranie</source>
        <translation>Start download</translation>
    </message>
</context>
<context>
    <name>ListElement</name>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>strona gry</source>
        <translation>game page</translation>
    </message>
    <message>
        <source>proszę czekać</source>
        <translation>please wait</translation>
    </message>
    <message>
        <source>Szczegóły</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Instalacja tylko na:</source>
        <translation>Installation only on:</translation>
    </message>
    <message>
        <source>OS name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>anuluj</source>
        <translation>cancel</translation>
    </message>
    <message>
        <source>prosze czekać</source>
        <translation>please wait</translation>
    </message>
    <message>
        <source>pobieranie</source>
        <translation>downloading</translation>
    </message>
    <message>
        <source>pauza</source>
        <translation>pause</translation>
    </message>
    <message>
        <source>allokowanie</source>
        <translation>allocating</translation>
    </message>
    <message>
        <source>sprawdzanie danych</source>
        <translation>checking data</translation>
    </message>
    <message>
        <source>w kolejce</source>
        <translation>queued</translation>
    </message>
    <message>
        <source>zainstalowano</source>
        <translation>installed</translation>
    </message>
    <message>
        <source>instalowanie</source>
        <translation>installing</translation>
    </message>
    <message>
        <source>pobrano</source>
        <translation>downloaded</translation>
    </message>
    <message>
        <source>nie pobrano</source>
        <translation>not downloaded</translation>
    </message>
    <message>
        <source>pobierz</source>
        <translation>download</translation>
    </message>
    <message>
        <source>wznów</source>
        <translation>resume</translation>
    </message>
    <message>
        <source>instaluj</source>
        <translation>install</translation>
    </message>
    <message>
        <source>uruchom</source>
        <translation>launch</translation>
    </message>
    <message>
        <source>%1 %2%</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mac OS X</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Windows</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>błąd</source>
        <translation>error</translation>
    </message>
    <message>
        <source>plik gry niedostępny</source>
        <translation>game file unavailable</translation>
    </message>
    <message>
        <source>ponów</source>
        <translation>retry</translation>
    </message>
    <message>
        <source>Błąd serwera</source>
        <translation>Server error</translation>
    </message>
    <message>
        <source>Nie można pobrać pliku torrent tej gry. Spróbuj za chwilę.</source>
        <translation>Can't download this game's torrent file. Try again in a moment.</translation>
    </message>
    <message>
        <source>brak folderu gry</source>
        <translation>game folder not found</translation>
    </message>
    <message>
        <source>sprawdź</source>
        <translation>check</translation>
    </message>
    <message>
        <source>Plik torrent tej gry jest większy niż %1 MiB, więc nie jest plikiem gry. Prosimy wysłać raport błędu.</source>
        <translation>This game's torrent file is larger than %1 MiB, so it is not a game's torrent. Please send a bug report.</translation>
    </message>
    <message>
        <source>brak miejsca</source>
        <translation>no space</translation>
    </message>
</context>
<context>
    <name>MApplication</name>
    <message>
        <source>Blad!</source>
        <translation>Error!</translation>
    </message>
    <message>
        <source>Plik gry na serwerze jest uszkodzony. Prosze skontaktowac się z biurem obslugi klienta</source>
        <translation>The game file on the server is damaged. Please contact customer service</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Vyx Downloader</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Login&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;login&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>login</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>hasło</source>
        <translation>password</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Ctrl+Alt+Shift+T</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Konsola</source>
        <translation>Console</translation>
    </message>
    <message>
        <source>Ustawienia</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Max connections:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Current connections:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Max hafl connections:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Current uploads:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Max uploads:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Current upload:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Current download:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Upload limit:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source> KB/s</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Peers/Seeds:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Wszystkie</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Pobrane</source>
        <translation>Downloaded</translation>
    </message>
    <message>
        <source>Zainstalowane</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>Pobierane</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>Nie pobrane</source>
        <translation>Not downloaded</translation>
    </message>
    <message>
        <source>wyszukaj grę</source>
        <translation>search game</translation>
    </message>
    <message>
        <source>Prosze wybrac katalog docelowy.</source>
        <translation>Please choose destination directory.</translation>
    </message>
    <message>
        <source>Błąd serwera</source>
        <translation>Server error</translation>
    </message>
    <message>
        <source>Serwer gier nie odpowiada. Sprobuj za chwile.</source>
        <translation>The game server does not answer. Try again in a moment.</translation>
    </message>
    <message>
        <source>Przycisk nacisniety - </source>
        <translation>Button pressed - </translation>
    </message>
    <message>
        <source>Przycisk 'cancelAndDelete' nacisniety</source>
        <translation>Button 'cancelAndDelete' pressed</translation>
    </message>
    <message>
        <source>Downloader</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Czy na pewno chcesz anulować ten torrent?</source>
        <translation>Do you really want to cancel this torrent?</translation>
    </message>
    <message>
        <source>Tak</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Tak (usuń także ściągnięte pliki z dysku)</source>
        <translation>Yes (also delete the downloaded files)</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Minimalizuj</source>
        <translation>Minimalize</translation>
    </message>
    <message>
        <source>Przywróć</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>&amp;Zamknij</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Loguje się</source>
        <translation>Logging in</translation>
    </message>
    <message>
        <source>Czy na pewno chcesz się wylogować?</source>
        <translation>Do you really want to log out?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Zalogowano</source>
        <translation>Logged in</translation>
    </message>
    <message>
        <source>Błędny login lub hasło</source>
        <translation>Bad login or password</translation>
    </message>
    <message>
        <source>Blad logowania</source>
        <translation>Login error</translation>
    </message>
    <message>
        <source>Bledny login lub haslo</source>
        <translation>Bad login or password</translation>
    </message>
    <message>
        <source>Chowam okno główne</source>
        <translation>Hiding the main window</translation>
    </message>
    <message>
        <source>Pobieram banner</source>
        <translation>Downloading banner</translation>
    </message>
    <message>
        <source>Ustawiam banner</source>
        <translation>Setting banner</translation>
    </message>
    <message>
        <source>Wczytuje ustawienia</source>
        <translation>Loading settings</translation>
    </message>
    <message>
        <source>Comm: jest taka gra na liscie </source>
        <translation>Comm: there is already that game on the list</translation>
    </message>
    <message>
        <source>Comm: nie ma gry na liscie </source>
        <translation>Comm: there is no such game on the list </translation>
    </message>
    <message>
        <source>Nie udało się pobrać pliku gry - </source>
        <translation>Could not download the game file - </translation>
    </message>
    <message>
        <source>brak pliku torrent</source>
        <translation>no torrent file</translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry - </source>
        <translation>Could not delete the game's files - </translation>
    </message>
    <message>
        <source>Nie można zapisać ustawień - </source>
        <translation>Could not save the settings - </translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry</source>
        <translation>Could not delete the game's files</translation>
    </message>
    <message>
        <source>Brak programu Wine</source>
        <translation>Wine is missing</translation>
    </message>
    <message>
        <source>Gry dla Windows działają tu przez program Wine, którego nie znaleziono. Zainstaluj go (na przykład poleceniem "sudo apt install wine" albo menedżerem pakietów swojego systemu) i spróbuj ponownie.</source>
        <translation>Windows games run here through Wine, which was not found. Install it (for example with "sudo apt install wine" or your system's package manager) and try again.</translation>
    </message>
    <message>
        <source>Uruchamiam instalator - </source>
        <translation>Launching installer - </translation>
    </message>
    <message>
        <source>Błąd</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Nie można uruchomić instalatora</source>
        <translation>Can't launch installer</translation>
    </message>
    <message>
        <source>Instalator zakończył prace</source>
        <translation>The installer has finished</translation>
    </message>
    <message>
        <source>Nie można uruchomić gry: jej program (%1) nie leży na żadnym dysku prefiksu Wine.</source>
        <translation>Can't launch the game: its program (%1) is on none of the Wine prefix's drives.</translation>
    </message>
    <message>
        <source>Uruchamiam grę - </source>
        <translation>Launching game - </translation>
    </message>
    <message>
        <source>Zgłoś błąd</source>
        <translation>Report a bug</translation>
    </message>
    <message>
        <source>Sklep</source>
        <translation>Shop</translation>
    </message>
    <message>
        <source>Wyloguj</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>Opcje</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Ukryj okno</source>
        <translation>Hide window</translation>
    </message>
    <message>
        <source>Zaloguj</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>Odśwież listę</source>
        <translation>Refresh list</translation>
    </message>
    <message>
        <source>Promocja w sklepie</source>
        <translation>Shop promotion</translation>
    </message>
    <message>
        <source>Za mało miejsca na dysku - </source>
        <translation>Not enough disk space - </translation>
    </message>
    <message>
        <source>dysk jest pełny</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>Nie można uruchomić gry</source>
        <translation>Can't launch the game</translation>
    </message>
    <message>
        <source>Nie ma pliku %1.</source>
        <translation>The file %1 does not exist.</translation>
    </message>
    <message>
        <source>Plik %1 nie jest programem dla Windows.</source>
        <translation>The file %1 is not a Windows program.</translation>
    </message>
    <message>
        <source>Program %1 jest przeznaczony dla innego procesora niż procesory x86 tego komputera.</source>
        <translation>The program %1 is made for a processor other than this computer's x86 processors.</translation>
    </message>
    <message>
        <source>To 32-bitowy program dla Windows, a ten komputer nie może uruchamiać 32-bitowych programów dla Windows. Potrzebne są: obsługa programów 32-bitowych w jądrze systemu (bywa wyłączona; włącza ją parametr jądra ia32_emulation=on) i 32-bitowa część programu Wine (w Debianie pakiet wine32:i386).</source>
        <translation>This is a 32-bit Windows program, and this computer cannot run 32-bit Windows programs. They need 32-bit program support in the system's kernel (sometimes switched off; the kernel parameter ia32_emulation=on switches it on) and Wine's 32-bit part (on Debian the package wine32:i386).</translation>
    </message>
    <message>
        <source>Pliki gry usunięte, inne pliki w jej folderze zostały - </source>
        <translation>Game files deleted, other files in its folder stayed - </translation>
    </message>
    <message>
        <source>Pliki gry "%1" zostały usunięte. Inne pliki w jej folderze (na przykład zapisane stany gry) zostały na dysku.</source>
        <translation>The files of the game "%1" have been deleted. Other files in its folder (such as saved games) are still on the disk.</translation>
    </message>
    <message>
        <source>Logowanie nie powiodło się - </source>
        <translation>Login failed - </translation>
    </message>
    <message>
        <source>Sklep potwierdził inne konto niż podane - </source>
        <translation>The shop confirmed another account than the one given - </translation>
    </message>
    <message>
        <source>Logowanie nie powiodło się - nieznana odpowiedź sklepu</source>
        <translation>Login failed - unknown answer from the shop</translation>
    </message>
    <message>
        <source>Uwaga</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Podczas instalacji gry %1 uległ awarii inny program (na przykład instalator dodatku). Czy gra jest zainstalowana, rozstrzyga wpis instalatora w rejestrze.</source>
        <translation>While game %1 was being installed, another program (an add-on's installer, for instance) crashed. The installer's registry entry decides whether the game is installed.</translation>
    </message>
    <message>
        <source>Szczegóły są w dzienniku Wine: %1</source>
        <translation>The details are in Wine's log: %1</translation>
    </message>
    <message>
        <source>Nie udało się odświeżyć listy gier - </source>
        <translation>Could not refresh the game list - </translation>
    </message>
</context>
<context>
    <name>OptionDialog</name>
    <message>
        <source>Opcje</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Pamietanie loginu i hasła</source>
        <translation>Remember login and password</translation>
    </message>
    <message>
        <source>Automatyczne logowanie</source>
        <translation>Autologin</translation>
    </message>
    <message>
        <source>Domyślny katalog pobierania</source>
        <translation>Default download directory</translation>
    </message>
    <message>
        <source>Limit pobierania</source>
        <translation>Download limit</translation>
    </message>
    <message>
        <source>Resetuj ustawienia</source>
        <translation>Reset settings</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Wyślij raport błędu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Uwaga!</source>
        <translation>Caution!</translation>
    </message>
    <message>
        <source>Ta akcja spowoduje reset wszystkich ustawień Downloader'a. Kontynuować?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Wybierz katalog</source>
        <translation>Choose directory</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Downloader</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Przeciagnij Downloader do Aplikacji, a nastepnie odmontuj obraz i uruchom aplikacje.</source>
        <translation>Drag Downloader to Applications, then unmount the image and start the application.</translation>
    </message>
    <message>
        <source>Downloader jest uruchomiony.</source>
        <translation>Downloader is already running.</translation>
    </message>
    <message>
        <source>Downloader jest uruchomiony z innego folderu i używa tej samej biblioteki gier.</source>
        <translation>Downloader is running from another folder and uses the same game library.</translation>
    </message>
    <message>
        <source>Launcher nie mógł sprawdzić, czy jest nowsza wersja Downloadera.</source>
        <translation>The launcher could not check for a newer version of Downloader.</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Plik ustawień był uszkodzony: zachowano go jako %1, a bibliotekę gier wczytano z jego ostatniej całej kopii %2</source>
        <translation>The settings file was damaged: it was kept as %1, and the game library was read from its last whole copy %2</translation>
    </message>
    <message>
        <source>Plik ustawień był uszkodzony: zachowano go jako %1, a z biblioteki gier wczytano to, co dało się odczytać</source>
        <translation>The settings file was damaged: it was kept as %1, and what could be read of the game library was read</translation>
    </message>
</context>
<context>
    <name>TorrentMetadata</name>
    <message>
        <source>Plik torrent tej gry jest uszkodzony (%1) i nie można go pobrać metodą HTTP. Prosimy wysłać raport błędu.</source>
        <translation>This game's torrent file is damaged (%1) and cannot be downloaded over HTTP. Please send a bug report.</translation>
    </message>
    <message>
        <source>błędna długość pliku</source>
        <translation>a wrong file length</translation>
    </message>
    <message>
        <source>brak nazwy</source>
        <translation>no name</translation>
    </message>
    <message>
        <source>To torrent tylko w wersji 2, której metoda HTTP nie obsługuje. Pobierz grę metodą torrent.</source>
        <translation>This torrent is version 2 only, which HTTP mode does not support. Download the game by torrent.</translation>
    </message>
    <message>
        <source>brak plików</source>
        <translation>no files</translation>
    </message>
    <message>
        <source>błędna długość części</source>
        <translation>a wrong piece length</translation>
    </message>
    <message>
        <source>błędna liczba sum kontrolnych</source>
        <translation>a wrong number of piece hashes</translation>
    </message>
    <message>
        <source>Torrent tej gry zawiera dowiązanie symboliczne (%1), którego nie można pobrać metodą HTTP.</source>
        <translation>This game's torrent holds a symbolic link (%1), which cannot be downloaded over HTTP.</translation>
    </message>
    <message>
        <source>błędna nazwa</source>
        <translation>a bad name</translation>
    </message>
    <message>
        <source>błędna struktura</source>
        <translation>a broken structure</translation>
    </message>
    <message>
        <source>niezgodne opisy wersji 1 i 2</source>
        <translation>version 1 and 2 descriptions that disagree</translation>
    </message>
    <message>
        <source>za dużo części</source>
        <translation>too many pieces</translation>
    </message>
</context>
</TS>