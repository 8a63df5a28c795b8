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
</context>
</TS>