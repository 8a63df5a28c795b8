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
    <message>
        <source>Brak praw zapisu w %1.
Folder musi należeć do Ciebie (chown, chmod u+w).
Uruchom program ponownie, ale nie jako root.</source>
        <translation type="vanished">Нет прав на запись в %1.
Папка должна принадлежать вам (chown, chmod u+w).
Запустите программу снова, но не от root.</translation>
    </message>
    <message>
        <source>Nie można połączyć się z serwerem aktualizacji.</source>
        <translation>Нет связи с сервером обновлений.</translation>
    </message>
    <message>
        <source>Serwer przestał odpowiadać.</source>
        <translation>Сервер перестал отвечать.</translation>
    </message>
    <message>
        <source>Serwer odpowiedział błędem %1.</source>
        <translation>Сервер ответил ошибкой %1.</translation>
    </message>
    <message>
        <source>Nieczytelna odpowiedź serwera aktualizacji.</source>
        <translation>Ответ сервера обновлений не читается.</translation>
    </message>
    <message>
        <source>Nowa wersja jest większa niż dopuszczalne %1 MB.</source>
        <translation>Новая версия больше допустимых %1 МБ.</translation>
    </message>
    <message>
        <source>Za mało miejsca na dysku.</source>
        <translation>Недостаточно места на диске.</translation>
    </message>
    <message>
        <source>Pobrany plik jest niekompletny lub uszkodzony.</source>
        <translation>Загруженный файл неполон или повреждён.</translation>
    </message>
    <message>
        <source>Nie można zapisać nowej wersji na dysku.</source>
        <translation>Не удаётся записать новую версию.</translation>
    </message>
    <message>
        <source>Nie udało się uruchomić Downloadera.</source>
        <translation>Не удалось запустить Downloader.</translation>
    </message>
    <message>
        <source>Uruchamiam Downloader bez sprawdzenia aktualizacji...</source>
        <translation type="vanished">Запускаю Downloader без проверки обновлений...</translation>
    </message>
    <message>
        <source>Brak praw zapisu w %1.
Folder musi być Twój (chown, chmod u+w).
Uruchom program ponownie, ale nie jako root.</source>
        <translation>Нет прав на запись в %1.
Папка должна быть вашей (chown, chmod u+w).
Запустите программу снова, но не от root.</translation>
    </message>
    <message>
        <source>Uruchamiam Downloader bez sprawdzenia...</source>
        <translation>Запускаю Downloader без проверки...</translation>
    </message>
</context>
</TS>