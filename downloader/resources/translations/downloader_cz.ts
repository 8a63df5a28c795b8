<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="cs">
<context>
    <name>CompletionNotices</name>
    <message>
        <source>Pobieranie zakończone. Gra jest gotowa do instalacji.</source>
        <translation>Stahování dokončeno. Hra je připravena k instalaci.</translation>
    </message>
    <message>
        <source>Instalacja zakończona. Gra jest gotowa do uruchomienia.</source>
        <translation>Instalace dokončena. Hra je připravena ke spuštění.</translation>
    </message>
</context>
<context>
    <name>FreeSpace</name>
    <message>
        <source>Brak miejsca na dysku</source>
        <translation>Nedostatek místa na disku</translation>
    </message>
    <message>
        <source>Za mało miejsca na dysku w katalogu %1.
Gra potrzebuje jeszcze %2, a wolne jest %3.</source>
        <translation>Ve složce %1 není na disku dost místa.
Hra potřebuje ještě %2, volné je %3.</translation>
    </message>
    <message>
        <source>potrzeba %1, wolne %2</source>
        <translation>potřeba %1, volné %2</translation>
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
        <translation>Staženo dat (celkem):</translation>
    </message>
    <message>
        <source>Ściągnięto danych (plik):</source>
        <translation>Staženo dat (soubor):</translation>
    </message>
    <message>
        <source>Ściągnięto plików:</source>
        <translation>Staženo souborů:</translation>
    </message>
    <message>
        <source>Prędkość:</source>
        <translation>Rychlost:</translation>
    </message>
    <message>
        <source>Url aktualnego pliku:</source>
        <translation>URL aktuálního souboru:</translation>
    </message>
    <message>
        <source>Ścieżka pobierania:</source>
        <translation>Cílová složka:</translation>
    </message>
    <message>
        <source>Anuluj pobieranie</source>
        <translation>Zrušit stahování</translation>
    </message>
    <message>
        <source>Wstrzymaj pobieranie</source>
        <translation>Pozastavit stahování</translation>
    </message>
    <message>
        <source>Wznów pobieranie</source>
        <translation>Pokračovat ve stahování</translation>
    </message>
    <message>
        <source>Zamknij szczegóły</source>
        <translation>Zavřít podrobnosti</translation>
    </message>
    <message>
        <source>sprawdzanie danych</source>
        <translation>kontrola dat</translation>
    </message>
    <message>
        <source>Prosze wybrac katalog docelowy.</source>
        <translation>Vyberte prosím cílovou složku.</translation>
    </message>
    <message>
        <source>Czy na pewno chcesz anulować ściąganie metodą HTTP? Ściągnięte dotychczas dane zostaną utracone.</source>
        <translation>Opravdu chcete zrušit stahování přes HTTP? Dosud stažená data budou ztracena.</translation>
    </message>
    <message>
        <source>Tak</source>
        <translation>Ano</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Zrušit</translation>
    </message>
    <message>
        <source>Błędne dane</source>
        <translation>Poškozená data</translation>
    </message>
    <message>
        <source>Kod błędu: BAD_HTTP_DATA

Pobrane pliki gry nie zgadzają się z sumami kontrolnymi, a żaden inny serwer nie ma ich poprawnych. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!</source>
        <translation>Kód chyby: BAD_HTTP_DATA

Stažené soubory hry neodpovídají kontrolním součtům a žádný jiný server je nemá v pořádku. Pokud se problém bude opakovat, pošlete nám prosím hlášení o chybě. Omlouváme se!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Brak seed'a</source>
        <translation>Žádný zdroj</translation>
    </message>
    <message>
        <source>Kod błędu: NO_HTTP_SEED

Żaden z serwerów nie odpowiada. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!</source>
        <translation>Kód chyby: NO_HTTP_SEED

Žádný ze serverů neodpovídá. Pokud se problém bude opakovat, pošlete nám prosím hlášení o chybě. Omlouváme se!</translation>
    </message>
    <message>
        <source> z </source>
        <translation> z </translation>
    </message>
    <message>
        <source> (pozostało </source>
        <translation> (zbývá: </translation>
    </message>
    <message>
        <source>pauza</source>
        <translation>pauza</translation>
    </message>
    <message>
        <source>pobieranie</source>
        <translation>stahování</translation>
    </message>
    <message numerus="yes">
        <source>%n rok</source>
        <translation><numerusform>%n rok</numerusform><numerusform>%n roky</numerusform><numerusform>%n let</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n lata</source>
        <translation><numerusform>%n rok</numerusform><numerusform>%n roky</numerusform><numerusform>%n let</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n lat</source>
        <translation><numerusform>%n rok</numerusform><numerusform>%n roky</numerusform><numerusform>%n let</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n miesiąc</source>
        <translation><numerusform>%n měsíc</numerusform><numerusform>%n měsíce</numerusform><numerusform>%n měsíců</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n miesiące</source>
        <translation><numerusform>%n měsíc</numerusform><numerusform>%n měsíce</numerusform><numerusform>%n měsíců</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n miesięcy</source>
        <translation><numerusform>%n měsíc</numerusform><numerusform>%n měsíce</numerusform><numerusform>%n měsíců</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n dzień</source>
        <translation><numerusform>%n den</numerusform><numerusform>%n dny</numerusform><numerusform>%n dní</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n dni</source>
        <translation><numerusform>%n den</numerusform><numerusform>%n dny</numerusform><numerusform>%n dní</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n godzina</source>
        <translation><numerusform>%n hodina</numerusform><numerusform>%n hodiny</numerusform><numerusform>%n hodin</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n godziny</source>
        <translation><numerusform>%n hodina</numerusform><numerusform>%n hodiny</numerusform><numerusform>%n hodin</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n godzin</source>
        <translation><numerusform>%n hodina</numerusform><numerusform>%n hodiny</numerusform><numerusform>%n hodin</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minuta</source>
        <translation><numerusform>%n minuta</numerusform><numerusform>%n minuty</numerusform><numerusform>%n minut</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minuty</source>
        <translation><numerusform>%n minuta</numerusform><numerusform>%n minuty</numerusform><numerusform>%n minut</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minut</source>
        <translation><numerusform>%n minuta</numerusform><numerusform>%n minuty</numerusform><numerusform>%n minut</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n sekunda</source>
        <translation><numerusform>%n sekunda</numerusform><numerusform>%n sekundy</numerusform><numerusform>%n sekund</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n sekundy</source>
        <translation><numerusform>%n sekunda</numerusform><numerusform>%n sekundy</numerusform><numerusform>%n sekund</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n sekund</source>
        <translation><numerusform>%n sekunda</numerusform><numerusform>%n sekundy</numerusform><numerusform>%n sekund</numerusform></translation>
    </message>
    <message>
        <source>żaden serwer nie ma pliku</source>
        <translation>žádný server nemá soubor</translation>
    </message>
    <message>
        <source>dysk jest pełny</source>
        <translation>disk je plný</translation>
    </message>
    <message>
        <source>nie można zapisać w katalogu</source>
        <translation>do složky nelze zapisovat</translation>
    </message>
    <message>
        <source>niedozwolona nazwa pliku</source>
        <translation>nepovolený název souboru</translation>
    </message>
    <message>
        <source>błąd zapisu na dysk</source>
        <translation>chyba zápisu na disk</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: żaden z serwerów nie ma teraz pliku %1. Pobrane dane zostają na dysku; spróbuj później przyciskiem „%2”.</source>
        <translation>Stahování zastaveno: žádný ze serverů teď nemá soubor %1. Stažená data zůstávají na disku; zkuste to později tlačítkem „%2“.</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: dysk jest pełny. Pobrane dane zostają na dysku; zwolnij miejsce i naciśnij „%1”.</source>
        <translation>Stahování zastaveno: disk je plný. Stažená data zůstávají na disku; uvolněte místo a stiskněte „%1“.</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: nie można zapisać pliku %1. Nadaj prawo zapisu do katalogu gry i naciśnij „%2”.</source>
        <translation>Stahování zastaveno: soubor %1 nelze zapsat. Povolte zápis do složky hry a stiskněte „%2“.</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: torrent tej gry zawiera nazwę pliku, której nie można użyć (%1). Prosimy wysłać raport błędu.</source>
        <translation>Stahování zastaveno: torrent této hry obsahuje název souboru, který nelze použít (%1). Pošlete prosím hlášení o chybě.</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: nie można zapisać pliku %1. Sprawdź dysk i naciśnij „%2”.</source>
        <translation>Stahování zastaveno: soubor %1 nelze zapsat. Zkontrolujte disk a stiskněte „%2“.</translation>
    </message>
    <message>
        <source>Błąd pliku torrent</source>
        <translation>Chyba souboru torrent</translation>
    </message>
    <message>
        <source>nie usunięto plików: %1</source>
        <translation>nesmazané soubory: %1</translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry - </source>
        <translation>Soubory hry se nepodařilo smazat - </translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry</source>
        <translation>Soubory hry se nepodařilo smazat</translation>
    </message>
    <message>
        <source>Uruchom pobieranie</source>
        <translation>Spustit stahování</translation>
    </message>
</context>
<context>
    <name>ListElement</name>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>strona gry</source>
        <translation>stránka hry</translation>
    </message>
    <message>
        <source>proszę czekać</source>
        <translation>čekejte prosím</translation>
    </message>
    <message>
        <source>Szczegóły</source>
        <translation>Podrobnosti</translation>
    </message>
    <message>
        <source>Instalacja tylko na:</source>
        <translation>Instalace pouze pro:</translation>
    </message>
    <message>
        <source>OS name</source>
        <translation>OS name</translation>
    </message>
    <message>
        <source>anuluj</source>
        <translation>zrušit</translation>
    </message>
    <message>
        <source>prosze czekać</source>
        <translation>čekejte prosím</translation>
    </message>
    <message>
        <source>pobieranie</source>
        <translation>stahování</translation>
    </message>
    <message>
        <source>pauza</source>
        <translation>pauza</translation>
    </message>
    <message>
        <source>allokowanie</source>
        <translation>alokace</translation>
    </message>
    <message>
        <source>sprawdzanie danych</source>
        <translation>kontrola dat</translation>
    </message>
    <message>
        <source>w kolejce</source>
        <translation>ve frontě</translation>
    </message>
    <message>
        <source>zainstalowano</source>
        <translation>nainstalováno</translation>
    </message>
    <message>
        <source>instalowanie</source>
        <translation>instalace</translation>
    </message>
    <message>
        <source>pobrano</source>
        <translation>staženo</translation>
    </message>
    <message>
        <source>nie pobrano</source>
        <translation>nestaženo</translation>
    </message>
    <message>
        <source>pobierz</source>
        <translation>stáhnout</translation>
    </message>
    <message>
        <source>wznów</source>
        <translation>pokračovat</translation>
    </message>
    <message>
        <source>instaluj</source>
        <translation>instalovat</translation>
    </message>
    <message>
        <source>uruchom</source>
        <translation>spustit</translation>
    </message>
    <message>
        <source>%1 %2%</source>
        <translation>%1 %2%</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Mac OS X</source>
        <translation>Mac OS X</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Windows</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>błąd</source>
        <translation>chyba</translation>
    </message>
    <message>
        <source>plik gry niedostępny</source>
        <translation>soubor hry nedostupný</translation>
    </message>
    <message>
        <source>ponów</source>
        <translation>opakovat</translation>
    </message>
    <message>
        <source>Błąd serwera</source>
        <translation>Chyba serveru</translation>
    </message>
    <message>
        <source>Nie można pobrać pliku torrent tej gry. Spróbuj za chwilę.</source>
        <translation>Soubor torrent této hry nelze stáhnout. Zkuste to prosím za chvíli.</translation>
    </message>
    <message>
        <source>brak folderu gry</source>
        <translation>složka hry nenalezena</translation>
    </message>
    <message>
        <source>sprawdź</source>
        <translation>zkontrolovat</translation>
    </message>
    <message>
        <source>Plik torrent tej gry jest większy niż %1 MiB, więc nie jest plikiem gry. Prosimy wysłać raport błędu.</source>
        <translation>Soubor torrent této hry je větší než %1 MiB, takže to není torrent hry. Pošlete prosím hlášení o chybě.</translation>
    </message>
    <message>
        <source>brak miejsca</source>
        <translation>málo místa</translation>
    </message>
</context>
<context>
    <name>MApplication</name>
    <message>
        <source>Blad!</source>
        <translation>Chyba!</translation>
    </message>
    <message>
        <source>Plik gry na serwerze jest uszkodzony. Prosze skontaktowac się z biurem obslugi klienta</source>
        <translation>Soubor hry na serveru je poškozený. Obraťte se prosím na zákaznickou podporu.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Vyx Downloader</source>
        <translation>Vyx Downloader</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Login&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Přihlašovací jméno&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;login&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;přihlašovací jméno&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>login</source>
        <translation>přihlašovací jméno</translation>
    </message>
    <message>
        <source>hasło</source>
        <translation>heslo</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Zavřít</translation>
    </message>
    <message>
        <source>Ctrl+Alt+Shift+T</source>
        <translation>Ctrl+Alt+Shift+T</translation>
    </message>
    <message>
        <source>Konsola</source>
        <translation>Konzole</translation>
    </message>
    <message>
        <source>Ustawienia</source>
        <translation>Nastavení</translation>
    </message>
    <message>
        <source>Max connections:</source>
        <translation>Max. spojení:</translation>
    </message>
    <message>
        <source>Current connections:</source>
        <translation>Aktuální spojení:</translation>
    </message>
    <message>
        <source>Max hafl connections:</source>
        <translation>Max. polootevřených:</translation>
    </message>
    <message>
        <source>Current uploads:</source>
        <translation>Aktuální odesílání:</translation>
    </message>
    <message>
        <source>Max uploads:</source>
        <translation>Max. odesílání:</translation>
    </message>
    <message>
        <source>Current upload:</source>
        <translation>Rychlost odesílání:</translation>
    </message>
    <message>
        <source>Current download:</source>
        <translation>Rychlost stahování:</translation>
    </message>
    <message>
        <source>Upload limit:</source>
        <translation>Limit odesílání:</translation>
    </message>
    <message>
        <source> KB/s</source>
        <translation> KB/s</translation>
    </message>
    <message>
        <source>Peers/Seeds:</source>
        <translation>Peery/seedy:</translation>
    </message>
    <message>
        <source>Wszystkie</source>
        <translation>Vše</translation>
    </message>
    <message>
        <source>Pobrane</source>
        <translation>Stažené</translation>
    </message>
    <message>
        <source>Zainstalowane</source>
        <translation>Nainstalované</translation>
    </message>
    <message>
        <source>Pobierane</source>
        <translation>Stahované</translation>
    </message>
    <message>
        <source>Nie pobrane</source>
        <translation>Nestažené</translation>
    </message>
    <message>
        <source>wyszukaj grę</source>
        <translation>hledat hru</translation>
    </message>
    <message>
        <source>Prosze wybrac katalog docelowy.</source>
        <translation>Vyberte prosím cílovou složku.</translation>
    </message>
    <message>
        <source>Błąd serwera</source>
        <translation>Chyba serveru</translation>
    </message>
    <message>
        <source>Serwer gier nie odpowiada. Sprobuj za chwile.</source>
        <translation>Herní server neodpovídá. Zkuste to prosím za chvíli.</translation>
    </message>
    <message>
        <source>Przycisk nacisniety - </source>
        <translation>Stisknuto tlačítko - </translation>
    </message>
    <message>
        <source>Przycisk 'cancelAndDelete' nacisniety</source>
        <translation>Stisknuto tlačítko 'cancelAndDelete'</translation>
    </message>
    <message>
        <source>Downloader</source>
        <translation>Downloader</translation>
    </message>
    <message>
        <source>Czy na pewno chcesz anulować ten torrent?</source>
        <translation>Opravdu chcete zrušit tento torrent?</translation>
    </message>
    <message>
        <source>Tak</source>
        <translation>Ano</translation>
    </message>
    <message>
        <source>Tak (usuń także ściągnięte pliki z dysku)</source>
        <translation>Ano (smazat z disku i stažené soubory)</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Zrušit</translation>
    </message>
    <message>
        <source>Minimalizuj</source>
        <translation>Minimalizovat</translation>
    </message>
    <message>
        <source>Przywróć</source>
        <translation>Obnovit</translation>
    </message>
    <message>
        <source>&amp;Zamknij</source>
        <translation>&amp;Zavřít</translation>
    </message>
    <message>
        <source>Loguje się</source>
        <translation>Přihlašuji se</translation>
    </message>
    <message>
        <source>Czy na pewno chcesz się wylogować?</source>
        <translation>Opravdu se chcete odhlásit?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Zalogowano</source>
        <translation>Přihlášeno</translation>
    </message>
    <message>
        <source>Błędny login lub hasło</source>
        <translation>Nesprávné přihlašovací jméno nebo heslo</translation>
    </message>
    <message>
        <source>Blad logowania</source>
        <translation>Chyba přihlášení</translation>
    </message>
    <message>
        <source>Bledny login lub haslo</source>
        <translation>Nesprávné přihlašovací jméno nebo heslo</translation>
    </message>
    <message>
        <source>Chowam okno główne</source>
        <translation>Skrývám hlavní okno</translation>
    </message>
    <message>
        <source>Pobieram banner</source>
        <translation>Stahuji banner</translation>
    </message>
    <message>
        <source>Ustawiam banner</source>
        <translation>Nastavuji banner</translation>
    </message>
    <message>
        <source>Wczytuje ustawienia</source>
        <translation>Načítám nastavení</translation>
    </message>
    <message>
        <source>Comm: jest taka gra na liscie </source>
        <translation>Comm: tato hra už v seznamu je </translation>
    </message>
    <message>
        <source>Comm: nie ma gry na liscie </source>
        <translation>Comm: tato hra v seznamu není </translation>
    </message>
    <message>
        <source>Nie udało się pobrać pliku gry - </source>
        <translation>Soubor hry se nepodařilo stáhnout - </translation>
    </message>
    <message>
        <source>brak pliku torrent</source>
        <translation>chybí soubor torrent</translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry - </source>
        <translation>Soubory hry se nepodařilo smazat - </translation>
    </message>
    <message>
        <source>Nie można zapisać ustawień - </source>
        <translation>Nastavení se nepodařilo uložit - </translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry</source>
        <translation>Soubory hry se nepodařilo smazat</translation>
    </message>
    <message>
        <source>Brak programu Wine</source>
        <translation>Chybí program Wine</translation>
    </message>
    <message>
        <source>Gry dla Windows działają tu przez program Wine, którego nie znaleziono. Zainstaluj go (na przykład poleceniem "sudo apt install wine" albo menedżerem pakietów swojego systemu) i spróbuj ponownie.</source>
        <translation>Hry pro Windows zde běží v programu Wine, který nebyl nalezen. Nainstalujte ho (například příkazem "sudo apt install wine" nebo správcem balíčků svého systému) a zkuste to znovu.</translation>
    </message>
    <message>
        <source>Uruchamiam instalator - </source>
        <translation>Spouštím instalátor - </translation>
    </message>
    <message>
        <source>Błąd</source>
        <translation>Chyba</translation>
    </message>
    <message>
        <source>Nie można uruchomić instalatora</source>
        <translation>Instalátor nelze spustit</translation>
    </message>
    <message>
        <source>Instalator zakończył prace</source>
        <translation>Instalátor dokončil práci</translation>
    </message>
    <message>
        <source>Nie można uruchomić gry: jej program (%1) nie leży na żadnym dysku prefiksu Wine.</source>
        <translation>Hru nelze spustit: její program (%1) neleží na žádném disku prefixu Wine.</translation>
    </message>
    <message>
        <source>Uruchamiam grę - </source>
        <translation>Spouštím hru - </translation>
    </message>
    <message>
        <source>Zgłoś błąd</source>
        <translation>Nahlásit chybu</translation>
    </message>
    <message>
        <source>Sklep</source>
        <translation>Obchod</translation>
    </message>
    <message>
        <source>Wyloguj</source>
        <translation>Odhlásit</translation>
    </message>
    <message>
        <source>Opcje</source>
        <translation>Možnosti</translation>
    </message>
    <message>
        <source>Ukryj okno</source>
        <translation>Skrýt okno</translation>
    </message>
    <message>
        <source>Zaloguj</source>
        <translation>Přihlásit</translation>
    </message>
    <message>
        <source>Odśwież listę</source>
        <translation>Obnovit seznam</translation>
    </message>
    <message>
        <source>Promocja w sklepie</source>
        <translation>Akce v obchodě</translation>
    </message>
    <message>
        <source>Za mało miejsca na dysku - </source>
        <translation>Nedostatek místa na disku - </translation>
    </message>
    <message>
        <source>dysk jest pełny</source>
        <translation>disk je plný</translation>
    </message>
    <message>
        <source>Nie można uruchomić gry</source>
        <translation>Hru nelze spustit</translation>
    </message>
    <message>
        <source>Nie ma pliku %1.</source>
        <translation>Soubor %1 neexistuje.</translation>
    </message>
    <message>
        <source>Plik %1 nie jest programem dla Windows.</source>
        <translation>Soubor %1 není program pro Windows.</translation>
    </message>
    <message>
        <source>Program %1 jest przeznaczony dla innego procesora niż procesory x86 tego komputera.</source>
        <translation>Program %1 je určen pro jiný procesor než procesory x86 tohoto počítače.</translation>
    </message>
    <message>
        <source>To 32-bitowy program dla Windows, a ten komputer nie może uruchamiać 32-bitowych programów dla Windows. Potrzebne są: obsługa programów 32-bitowych w jądrze systemu (bywa wyłączona; włącza ją parametr jądra ia32_emulation=on) i 32-bitowa część programu Wine (w Debianie pakiet wine32:i386).</source>
        <translation>Toto je 32bitový program pro Windows a tento počítač nemůže spouštět 32bitové programy pro Windows. Potřebují podporu 32bitových programů v jádře systému (bývá vypnutá; zapíná ji parametr jádra ia32_emulation=on) a 32bitovou část programu Wine (v Debianu balíček wine32:i386).</translation>
    </message>
    <message>
        <source>Pliki gry usunięte, inne pliki w jej folderze zostały - </source>
        <translation>Soubory hry smazány, jiné soubory v její složce zůstaly - </translation>
    </message>
    <message>
        <source>Pliki gry "%1" zostały usunięte. Inne pliki w jej folderze (na przykład zapisane stany gry) zostały na dysku.</source>
        <translation>Soubory hry "%1" byly smazány. Jiné soubory v její složce (například uložené pozice) zůstaly na disku.</translation>
    </message>
    <message>
        <source>Logowanie nie powiodło się - </source>
        <translation>Přihlášení se nezdařilo - </translation>
    </message>
    <message>
        <source>Sklep potwierdził inne konto niż podane - </source>
        <translation>Obchod potvrdil jiný účet, než jaký byl zadán - </translation>
    </message>
    <message>
        <source>Logowanie nie powiodło się - nieznana odpowiedź sklepu</source>
        <translation>Přihlášení se nezdařilo - neznámá odpověď obchodu</translation>
    </message>
    <message>
        <source>Uwaga</source>
        <translation>Upozornění</translation>
    </message>
    <message>
        <source>Podczas instalacji gry %1 uległ awarii inny program (na przykład instalator dodatku). Czy gra jest zainstalowana, rozstrzyga wpis instalatora w rejestrze.</source>
        <translation>Během instalace hry %1 havaroval jiný program (například instalátor doplňku). Zda je hra nainstalována, rozhodne záznam instalátoru v registru.</translation>
    </message>
    <message>
        <source>Szczegóły są w dzienniku Wine: %1</source>
        <translation>Podrobnosti jsou v protokolu Wine: %1</translation>
    </message>
    <message>
        <source>Nie udało się odświeżyć listy gier - </source>
        <translation>Seznam her se nepodařilo obnovit - </translation>
    </message>
</context>
<context>
    <name>OptionDialog</name>
    <message>
        <source>Opcje</source>
        <translation>Možnosti</translation>
    </message>
    <message>
        <source>Pamietanie loginu i hasła</source>
        <translation>Zapamatovat přihlašovací údaje</translation>
    </message>
    <message>
        <source>Automatyczne logowanie</source>
        <translation>Automatické přihlášení</translation>
    </message>
    <message>
        <source>Domyślny katalog pobierania</source>
        <translation>Výchozí složka stahování</translation>
    </message>
    <message>
        <source>Limit pobierania</source>
        <translation>Omezení stahování</translation>
    </message>
    <message>
        <source>Resetuj ustawienia</source>
        <translation>Obnovit výchozí nastavení</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Resetovat</translation>
    </message>
    <message>
        <source>Wyślij raport błędu</source>
        <translation>Odeslat hlášení o chybě</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Zavřít</translation>
    </message>
    <message>
        <source>Uwaga!</source>
        <translation>Upozornění!</translation>
    </message>
    <message>
        <source>Ta akcja spowoduje reset wszystkich ustawień Downloader'a. Kontynuować?</source>
        <translation>Tato akce obnoví výchozí hodnoty všech nastavení Downloaderu. Pokračovat?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Zrušit</translation>
    </message>
    <message>
        <source>Wybierz katalog</source>
        <translation>Vybrat složku</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Downloader</source>
        <translation>Downloader</translation>
    </message>
    <message>
        <source>Przeciagnij Downloader do Aplikacji, a nastepnie odmontuj obraz i uruchom aplikacje.</source>
        <translation>Přetáhněte Downloader do složky Aplikace, potom odpojte obraz disku a spusťte aplikaci.</translation>
    </message>
    <message>
        <source>Downloader jest uruchomiony.</source>
        <translation>Downloader už běží.</translation>
    </message>
    <message>
        <source>Downloader jest uruchomiony z innego folderu i używa tej samej biblioteki gier.</source>
        <translation>Downloader je spuštěn z jiné složky a používá stejnou knihovnu her.</translation>
    </message>
    <message>
        <source>Launcher nie mógł sprawdzić, czy jest nowsza wersja Downloadera.</source>
        <translation>Spouštěč nemohl ověřit, zda existuje novější verze Downloaderu.</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Plik ustawień był uszkodzony: zachowano go jako %1, a bibliotekę gier wczytano z jego ostatniej całej kopii %2</source>
        <translation>Soubor nastavení byl poškozen: byl uchován jako %1 a knihovna her byla načtena z jeho poslední celé kopie %2</translation>
    </message>
    <message>
        <source>Plik ustawień był uszkodzony: zachowano go jako %1, a z biblioteki gier wczytano to, co dało się odczytać</source>
        <translation>Soubor nastavení byl poškozen: byl uchován jako %1 a z knihovny her bylo načteno, co se dalo přečíst</translation>
    </message>
</context>
<context>
    <name>TorrentMetadata</name>
    <message>
        <source>Plik torrent tej gry jest uszkodzony (%1) i nie można go pobrać metodą HTTP. Prosimy wysłać raport błędu.</source>
        <translation>Soubor torrent této hry je poškozený (%1) a nelze jej stáhnout přes HTTP. Pošlete prosím hlášení o chybě.</translation>
    </message>
    <message>
        <source>błędna długość pliku</source>
        <translation>chybná délka souboru</translation>
    </message>
    <message>
        <source>brak nazwy</source>
        <translation>chybí název</translation>
    </message>
    <message>
        <source>To torrent tylko w wersji 2, której metoda HTTP nie obsługuje. Pobierz grę metodą torrent.</source>
        <translation>Tento torrent je jen ve verzi 2, kterou stahování přes HTTP nepodporuje. Stáhněte hru přes torrent.</translation>
    </message>
    <message>
        <source>brak plików</source>
        <translation>žádné soubory</translation>
    </message>
    <message>
        <source>błędna długość części</source>
        <translation>chybná délka části</translation>
    </message>
    <message>
        <source>błędna liczba sum kontrolnych</source>
        <translation>chybný počet kontrolních součtů</translation>
    </message>
    <message>
        <source>Torrent tej gry zawiera dowiązanie symboliczne (%1), którego nie można pobrać metodą HTTP.</source>
        <translation>Torrent této hry obsahuje symbolický odkaz (%1), který nelze stáhnout přes HTTP.</translation>
    </message>
    <message>
        <source>błędna nazwa</source>
        <translation>chybný název</translation>
    </message>
    <message>
        <source>błędna struktura</source>
        <translation>chybná struktura</translation>
    </message>
    <message>
        <source>niezgodne opisy wersji 1 i 2</source>
        <translation>neshodné popisy verze 1 a 2</translation>
    </message>
    <message>
        <source>za dużo części</source>
        <translation>příliš mnoho částí</translation>
    </message>
</context>
</TS>