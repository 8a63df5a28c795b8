<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="pl">
<context>
    <name>CompletionNotices</name>
    <message>
        <source>Pobieranie zakończone. Gra jest gotowa do instalacji.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Instalacja zakończona. Gra jest gotowa do uruchomienia.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>FreeSpace</name>
    <message>
        <source>Brak miejsca na dysku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Za mało miejsca na dysku w katalogu %1.
Gra potrzebuje jeszcze %2, a wolne jest %3.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>potrzeba %1, wolne %2</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>HttpDownloadStatusDialog</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ściągnięto danych (całość):</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ściągnięto danych (plik):</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ściągnięto plików:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Prędkość:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Url aktualnego pliku:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ścieżka pobierania:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Anuluj pobieranie</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Wstrzymaj pobieranie</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Wznów pobieranie</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zamknij szczegóły</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>sprawdzanie danych</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Prosze wybrac katalog docelowy.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Czy na pewno chcesz anulować ściąganie metodą HTTP? Ściągnięte dotychczas dane zostaną utracone.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tak</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Anuluj</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Błędne dane</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Kod błędu: BAD_HTTP_DATA

Pobrane pliki gry nie zgadzają się z sumami kontrolnymi, a żaden inny serwer nie ma ich poprawnych. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Brak seed'a</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Kod błędu: NO_HTTP_SEED

Żaden z serwerów nie odpowiada. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source> z </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source> (pozostało </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>pauza</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>pobieranie</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <source>%n rok</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lata</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lat</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n miesiąc</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n miesiące</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n miesięcy</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n dzień</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n dni</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n godzina</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n godziny</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n godzin</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minuta</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minuty</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minut</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n sekunda</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n sekundy</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message numerus="yes">
        <source>%n sekund</source>
        <translation type="unfinished">
            <numerusform />
            <numerusform />
            <numerusform />
        </translation>
    </message>
    <message>
        <source>żaden serwer nie ma pliku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>dysk jest pełny</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>nie można zapisać w katalogu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>niedozwolona nazwa pliku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>błąd zapisu na dysk</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pobieranie zatrzymane: żaden z serwerów nie ma teraz pliku %1. Pobrane dane zostają na dysku; spróbuj później przyciskiem „%2”.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pobieranie zatrzymane: dysk jest pełny. Pobrane dane zostają na dysku; zwolnij miejsce i naciśnij „%1”.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pobieranie zatrzymane: nie można zapisać pliku %1. Nadaj prawo zapisu do katalogu gry i naciśnij „%2”.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pobieranie zatrzymane: torrent tej gry zawiera nazwę pliku, której nie można użyć (%1). Prosimy wysłać raport błędu.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pobieranie zatrzymane: nie można zapisać pliku %1. Sprawdź dysk i naciśnij „%2”.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Błąd pliku torrent</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>nie usunięto plików: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie udało się usunąć plików gry - </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie udało się usunąć plików gry</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uruchom pobieranie</source>
        <translation type="unfinished" />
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
        <translation type="unfinished" />
    </message>
    <message>
        <source>proszę czekać</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Szczegóły</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Instalacja tylko na:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>OS name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>anuluj</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>prosze czekać</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>pobieranie</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>pauza</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>allokowanie</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>sprawdzanie danych</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>w kolejce</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>zainstalowano</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>instalowanie</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>pobrano</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>nie pobrano</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>pobierz</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>wznów</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>instaluj</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>uruchom</source>
        <translation type="unfinished" />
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
        <translation type="unfinished" />
    </message>
    <message>
        <source>plik gry niedostępny</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>ponów</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Błąd serwera</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie można pobrać pliku torrent tej gry. Spróbuj za chwilę.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>brak folderu gry</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>sprawdź</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Plik torrent tej gry jest większy niż %1 MiB, więc nie jest plikiem gry. Prosimy wysłać raport błędu.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>brak miejsca</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>MApplication</name>
    <message>
        <source>Blad!</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Plik gry na serwerze jest uszkodzony. Prosze skontaktowac się z biurem obslugi klienta</source>
        <translation type="unfinished" />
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
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zamknij</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ctrl+Alt+Shift+T</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Konsola</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ustawienia</source>
        <translation type="unfinished" />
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
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pobrane</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zainstalowane</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pobierane</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie pobrane</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>wyszukaj grę</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Prosze wybrac katalog docelowy.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Błąd serwera</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Serwer gier nie odpowiada. Sprobuj za chwile.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Przycisk nacisniety - </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Przycisk 'cancelAndDelete' nacisniety</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Downloader</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Czy na pewno chcesz anulować ten torrent?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tak</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tak (usuń także ściągnięte pliki z dysku)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Anuluj</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Minimalizuj</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Przywróć</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Zamknij</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Loguje się</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Czy na pewno chcesz się wylogować?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zalogowano</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Błędny login lub hasło</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Blad logowania</source>
        <translation>Błąd logowania</translation>
    </message>
    <message>
        <source>Bledny login lub haslo</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chowam okno główne</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pobieram banner</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ustawiam banner</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Wczytuje ustawienia</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Comm: jest taka gra na liscie </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Comm: nie ma gry na liscie </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie udało się pobrać pliku gry - </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>brak pliku torrent</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie udało się usunąć plików gry - </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie można zapisać ustawień - </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie udało się usunąć plików gry</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Brak programu Wine</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Gry dla Windows działają tu przez program Wine, którego nie znaleziono. Zainstaluj go (na przykład poleceniem "sudo apt install wine" albo menedżerem pakietów swojego systemu) i spróbuj ponownie.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uruchamiam instalator - </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Błąd</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie można uruchomić instalatora</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Instalator zakończył prace</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie można uruchomić gry: jej program (%1) nie leży na żadnym dysku prefiksu Wine.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uruchamiam grę - </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zgłoś błąd</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Sklep</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Wyloguj</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Opcje</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ukryj okno</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zaloguj</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Odśwież listę</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Promocja w sklepie</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Za mało miejsca na dysku - </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>dysk jest pełny</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie można uruchomić gry</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie ma pliku %1.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Plik %1 nie jest programem dla Windows.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Program %1 jest przeznaczony dla innego procesora niż procesory x86 tego komputera.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>To 32-bitowy program dla Windows, a ten komputer nie może uruchamiać 32-bitowych programów dla Windows. Potrzebne są: obsługa programów 32-bitowych w jądrze systemu (bywa wyłączona; włącza ją parametr jądra ia32_emulation=on) i 32-bitowa część programu Wine (w Debianie pakiet wine32:i386).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pliki gry usunięte, inne pliki w jej folderze zostały - </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pliki gry "%1" zostały usunięte. Inne pliki w jej folderze (na przykład zapisane stany gry) zostały na dysku.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Logowanie nie powiodło się - </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Sklep potwierdził inne konto niż podane - </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Logowanie nie powiodło się - nieznana odpowiedź sklepu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uwaga</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Podczas instalacji gry %1 uległ awarii inny program (na przykład instalator dodatku). Czy gra jest zainstalowana, rozstrzyga wpis instalatora w rejestrze.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Szczegóły są w dzienniku Wine: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nie udało się odświeżyć listy gier - </source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>OptionDialog</name>
    <message>
        <source>Opcje</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pamietanie loginu i hasła</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Automatyczne logowanie</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Domyślny katalog pobierania</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Limit pobierania</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Resetuj ustawienia</source>
        <translation type="unfinished" />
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
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uwaga!</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ta akcja spowoduje reset wszystkich ustawień Downloader'a. Kontynuować?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Anuluj</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Wybierz katalog</source>
        <translation type="unfinished" />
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
        <translation type="unfinished" />
    </message>
    <message>
        <source>Downloader jest uruchomiony.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Downloader jest uruchomiony z innego folderu i używa tej samej biblioteki gier.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Launcher nie mógł sprawdzić, czy jest nowsza wersja Downloadera.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Plik ustawień był uszkodzony: zachowano go jako %1, a bibliotekę gier wczytano z jego ostatniej całej kopii %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Plik ustawień był uszkodzony: zachowano go jako %1, a z biblioteki gier wczytano to, co dało się odczytać</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>TorrentMetadata</name>
    <message>
        <source>Plik torrent tej gry jest uszkodzony (%1) i nie można go pobrać metodą HTTP. Prosimy wysłać raport błędu.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>błędna długość pliku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>brak nazwy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>To torrent tylko w wersji 2, której metoda HTTP nie obsługuje. Pobierz grę metodą torrent.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>brak plików</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>błędna długość części</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>błędna liczba sum kontrolnych</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Torrent tej gry zawiera dowiązanie symboliczne (%1), którego nie można pobrać metodą HTTP.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>błędna nazwa</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>błędna struktura</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>niezgodne opisy wersji 1 i 2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>za dużo części</source>
        <translation type="unfinished" />
    </message>
</context>
</TS>