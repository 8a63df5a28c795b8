<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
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
</context>
</TS>
