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
</context>
</TS>