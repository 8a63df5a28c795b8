<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="cs" sourcelanguage="pl">
<context>
    <name>MainWindow</name>
    <message>
        <source>Dostępna nowa wersja!</source>
        <translation>K dispozici je nová verze!</translation>
    </message>
    <message>
        <source>Dostępna nowa wersja! Ściągnięto </source>
        <translation>K dispozici je nová verze! Staženo </translation>
    </message>
    <message>
        <source>Ponów próbę</source>
        <translation>Opakovat</translation>
    </message>
    <message>
        <source>Proszę czekać. Trwa sprawdzanie aktualizacji.</source>
        <translation>Čekejte, prosím. Aktualizace se stahuje.</translation>
    </message>
    <message>
        <source>Uruchamiam LumoDownloader...</source>
        <translation>Spouští se LumoDownloader...</translation>
    </message>
    <message>
        <source>Wystąpił błąd</source>
        <translation>Došlo k chybě</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Zavřít</translation>
    </message>
    <message>
        <source>Zapisuję nową wersję na dysk</source>
        <translation>Ukládání nové verze na disk.</translation>
    </message>
    <message>
        <source>więcej informacji o aktualizacji</source>
        <translation>více informací o aktualizaci</translation>
    </message>
    <message>
        <source>Brak praw zapisu. Proszę 
uruchomić Vyx Downloader klikając prawym 
i wybierając z listy 'Uruchom jako administrator'</source>
        <translation>Chybí oprávnění k zápisu. Klikněte prosím 
pravým tlačítkem na Vyx Downloader 
a zvolte „Spustit jako správce“</translation>
    </message>
    <message>
        <source>Uruchamiam Downloader...</source>
        <translation>Spouští se Downloader...</translation>
    </message>
    <message>
        <source>Brak praw zapisu w %1.
Folder musi należeć do Ciebie (chown, chmod u+w).
Uruchom program ponownie, ale nie jako root.</source>
        <translation type="vanished">Chybí oprávnění k zápisu do %1.
Složka musí patřit vám (chown, chmod u+w).
Spusťte program znovu, ale ne jako root.</translation>
    </message>
    <message>
        <source>Nie można połączyć się z serwerem aktualizacji.</source>
        <translation>Nelze se připojit k aktualizačnímu serveru.</translation>
    </message>
    <message>
        <source>Serwer przestał odpowiadać.</source>
        <translation>Server přestal odpovídat.</translation>
    </message>
    <message>
        <source>Serwer odpowiedział błędem %1.</source>
        <translation>Server odpověděl chybou %1.</translation>
    </message>
    <message>
        <source>Nieczytelna odpowiedź serwera aktualizacji.</source>
        <translation>Odpověď aktualizačního serveru nelze přečíst.</translation>
    </message>
    <message>
        <source>Nowa wersja jest większa niż dopuszczalne %1 MB.</source>
        <translation>Nová verze je větší než povolených %1 MB.</translation>
    </message>
    <message>
        <source>Za mało miejsca na dysku.</source>
        <translation>Nedostatek místa na disku.</translation>
    </message>
    <message>
        <source>Pobrany plik jest niekompletny lub uszkodzony.</source>
        <translation>Stažený soubor je neúplný nebo poškozený.</translation>
    </message>
    <message>
        <source>Nie można zapisać nowej wersji na dysku.</source>
        <translation>Novou verzi nelze uložit na disk.</translation>
    </message>
    <message>
        <source>Nie udało się uruchomić Downloadera.</source>
        <translation>Downloader se nepodařilo spustit.</translation>
    </message>
    <message>
        <source>Uruchamiam Downloader bez sprawdzenia aktualizacji...</source>
        <translation type="vanished">Spouští se Downloader bez kontroly aktualizací...</translation>
    </message>
    <message>
        <source>Brak praw zapisu w %1.
Folder musi być Twój (chown, chmod u+w).
Uruchom program ponownie, ale nie jako root.</source>
        <translation>Chybí oprávnění k zápisu do %1.
Složka musí být vaše (chown, chmod u+w).
Spusťte program znovu, ale ne jako root.</translation>
    </message>
    <message>
        <source>Uruchamiam Downloader bez sprawdzenia...</source>
        <translation>Spouští se Downloader bez kontroly...</translation>
    </message>
</context>
</TS>