<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>MainWindow</name>
    <message>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>więcej informacji o aktualizacji</source>
        <translation>more about this update</translation>
    </message>
    <message>
        <source>Ponów próbę</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Brak praw zapisu. Proszę 
uruchomić Vyx Downloader klikając prawym 
i wybierając z listy 'Uruchom jako administrator'</source>
        <translation>No permission to write. Please 
start Downloader with a right click 
and choose 'Run as administrator'</translation>
    </message>
    <message>
        <source>Proszę czekać. Trwa sprawdzanie aktualizacji.</source>
        <translation>Please wait. Checking for updates.</translation>
    </message>
    <message>
        <source>Dostępna nowa wersja!</source>
        <translation>A new version is available!</translation>
    </message>
    <message>
        <source>Zapisuję nową wersję na dysk</source>
        <translation>Saving the new version to disk</translation>
    </message>
    <message>
        <source>Uruchamiam Downloader...</source>
        <translation>Starting Downloader...</translation>
    </message>
    <message>
        <source>Wystąpił błąd</source>
        <translation>An error occurred</translation>
    </message>
    <message>
        <source>Dostępna nowa wersja! Ściągnięto </source>
        <translation>A new version is available! Downloaded </translation>
    </message>
    <message>
        <source>Brak praw zapisu w %1.
Folder musi należeć do Ciebie (chown, chmod u+w).
Uruchom program ponownie, ale nie jako root.</source>
        <translation type="vanished">No permission to write in %1.
The folder must be yours (chown, chmod u+w).
Start the program again, but not as root.</translation>
    </message>
    <message>
        <source>Nie można połączyć się z serwerem aktualizacji.</source>
        <translation>Cannot connect to the update server.</translation>
    </message>
    <message>
        <source>Serwer przestał odpowiadać.</source>
        <translation>The server stopped responding.</translation>
    </message>
    <message>
        <source>Serwer odpowiedział błędem %1.</source>
        <translation>The server answered with error %1.</translation>
    </message>
    <message>
        <source>Nieczytelna odpowiedź serwera aktualizacji.</source>
        <translation>The update server's answer cannot be read.</translation>
    </message>
    <message>
        <source>Nowa wersja jest większa niż dopuszczalne %1 MB.</source>
        <translation>The new version is larger than the allowed %1 MB.</translation>
    </message>
    <message>
        <source>Za mało miejsca na dysku.</source>
        <translation>Not enough disk space.</translation>
    </message>
    <message>
        <source>Pobrany plik jest niekompletny lub uszkodzony.</source>
        <translation>The downloaded file is incomplete or damaged.</translation>
    </message>
    <message>
        <source>Nie można zapisać nowej wersji na dysku.</source>
        <translation>Cannot save the new version to disk.</translation>
    </message>
    <message>
        <source>Nie udało się uruchomić Downloadera.</source>
        <translation>Downloader could not be started.</translation>
    </message>
    <message>
        <source>Uruchamiam Downloader bez sprawdzenia aktualizacji...</source>
        <translation type="vanished">Starting Downloader without checking for updates...</translation>
    </message>
    <message>
        <source>Brak praw zapisu w %1.
Folder musi być Twój (chown, chmod u+w).
Uruchom program ponownie, ale nie jako root.</source>
        <translation>No permission to write in %1.
The folder must be yours (chown, chmod u+w).
Start the program again, but not as root.</translation>
    </message>
    <message>
        <source>Uruchamiam Downloader bez sprawdzenia...</source>
        <translation>Starting Downloader without the check...</translation>
    </message>
</context>
</TS>