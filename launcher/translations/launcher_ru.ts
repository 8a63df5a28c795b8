<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ru" sourcelanguage="pl">
<context>
    <name>MainWindow</name>
    <message>
        <source>więcej informacji o aktualizacji</source>
        <translation>подробнее об обновлении</translation>
    </message>
    <message>
        <source>Ponów próbę</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Brak praw zapisu. Proszę 
uruchomić Vyx Downloader klikając prawym 
i wybierając z listy 'Uruchom jako administrator'</source>
        <translation>Нет прав на запись. Запустите 
Vyx Downloader, щёлкнув правой кнопкой мыши 
и выбрав «Запуск от имени администратора»</translation>
    </message>
    <message>
        <source>Proszę czekać. Trwa sprawdzanie aktualizacji.</source>
        <translation>Подождите. Идёт проверка обновлений.</translation>
    </message>
    <message>
        <source>Dostępna nowa wersja!</source>
        <translation>Доступна новая версия!</translation>
    </message>
    <message>
        <source>Zapisuję nową wersję na dysk</source>
        <translation>Сохраняю новую версию на диск</translation>
    </message>
    <message>
        <source>Uruchamiam Downloader...</source>
        <translation>Запускаю Downloader...</translation>
    </message>
    <message>
        <source>Wystąpił błąd</source>
        <translation>Произошла ошибка</translation>
    </message>
    <message>
        <source>Dostępna nowa wersja! Ściągnięto </source>
        <translation>Доступна новая версия! Скачано </translation>
    </message>
</context>
</TS>