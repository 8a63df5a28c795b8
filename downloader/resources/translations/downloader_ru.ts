<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ru">
<context>
    <name>CompletionNotices</name>
    <message>
        <source>Pobieranie zakończone. Gra jest gotowa do instalacji.</source>
        <translation>Скачивание завершено. Игра готова к установке.</translation>
    </message>
    <message>
        <source>Instalacja zakończona. Gra jest gotowa do uruchomienia.</source>
        <translation>Установка завершена. Игра готова к запуску.</translation>
    </message>
</context>
<context>
    <name>FreeSpace</name>
    <message>
        <source>Brak miejsca na dysku</source>
        <translation>Недостаточно места на диске</translation>
    </message>
    <message>
        <source>Za mało miejsca na dysku w katalogu %1.
Gra potrzebuje jeszcze %2, a wolne jest %3.</source>
        <translation>Недостаточно места на диске в папке %1.
Игре нужно ещё %2, а свободно %3.</translation>
    </message>
    <message>
        <source>potrzeba %1, wolne %2</source>
        <translation>нужно %1, свободно %2</translation>
    </message>
</context>
<context>
    <name>HttpDownloadStatusDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Диалог</translation>
    </message>
    <message>
        <source>Ściągnięto danych (całość):</source>
        <translation>Скачано данных (всего):</translation>
    </message>
    <message>
        <source>Ściągnięto danych (plik):</source>
        <translation>Скачано данных (файл):</translation>
    </message>
    <message>
        <source>Ściągnięto plików:</source>
        <translation>Скачано файлов:</translation>
    </message>
    <message>
        <source>Prędkość:</source>
        <translation>Скорость:</translation>
    </message>
    <message>
        <source>Url aktualnego pliku:</source>
        <translation>URL текущего файла:</translation>
    </message>
    <message>
        <source>Ścieżka pobierania:</source>
        <translation>Путь сохранения:</translation>
    </message>
    <message>
        <source>Anuluj pobieranie</source>
        <translation>Отменить скачивание</translation>
    </message>
    <message>
        <source>Wstrzymaj pobieranie</source>
        <translation>Приостановить скачивание</translation>
    </message>
    <message>
        <source>Wznów pobieranie</source>
        <translation>Продолжить скачивание</translation>
    </message>
    <message>
        <source>Zamknij szczegóły</source>
        <translation>Закрыть подробности</translation>
    </message>
    <message>
        <source>sprawdzanie danych</source>
        <translation>проверка данных</translation>
    </message>
    <message>
        <source>Prosze wybrac katalog docelowy.</source>
        <translation>Выберите папку для сохранения.</translation>
    </message>
    <message>
        <source>Czy na pewno chcesz anulować ściąganie metodą HTTP? Ściągnięte dotychczas dane zostaną utracone.</source>
        <translation>Вы действительно хотите отменить скачивание по HTTP? Уже скачанные данные будут потеряны.</translation>
    </message>
    <message>
        <source>Tak</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Błędne dane</source>
        <translation>Повреждённые данные</translation>
    </message>
    <message>
        <source>Kod błędu: BAD_HTTP_DATA

Pobrane pliki gry nie zgadzają się z sumami kontrolnymi, a żaden inny serwer nie ma ich poprawnych. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!</source>
        <translation>Код ошибки: BAD_HTTP_DATA

Скачанные файлы игры не совпадают с контрольными суммами, а ни на одном другом сервере нет их правильной копии. Если проблема повторится, пожалуйста, отправьте отчёт об ошибке. Приносим извинения!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Brak seed'a</source>
        <translation>Нет источника</translation>
    </message>
    <message>
        <source>Kod błędu: NO_HTTP_SEED

Żaden z serwerów nie odpowiada. Jeśli problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!</source>
        <translation>Код ошибки: NO_HTTP_SEED

Ни один из серверов не отвечает. Если проблема повторится, пожалуйста, отправьте отчёт об ошибке. Приносим извинения!</translation>
    </message>
    <message>
        <source> z </source>
        <translation> из </translation>
    </message>
    <message>
        <source> (pozostało </source>
        <translation> (осталось: </translation>
    </message>
    <message>
        <source>pauza</source>
        <translation>пауза</translation>
    </message>
    <message>
        <source>pobieranie</source>
        <translation>скачивание</translation>
    </message>
    <message numerus="yes">
        <source>%n rok</source>
        <translation><numerusform>%n год</numerusform><numerusform>%n года</numerusform><numerusform>%n лет</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n lata</source>
        <translation><numerusform>%n год</numerusform><numerusform>%n года</numerusform><numerusform>%n лет</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n lat</source>
        <translation><numerusform>%n год</numerusform><numerusform>%n года</numerusform><numerusform>%n лет</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n miesiąc</source>
        <translation><numerusform>%n месяц</numerusform><numerusform>%n месяца</numerusform><numerusform>%n месяцев</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n miesiące</source>
        <translation><numerusform>%n месяц</numerusform><numerusform>%n месяца</numerusform><numerusform>%n месяцев</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n miesięcy</source>
        <translation><numerusform>%n месяц</numerusform><numerusform>%n месяца</numerusform><numerusform>%n месяцев</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n dzień</source>
        <translation><numerusform>%n день</numerusform><numerusform>%n дня</numerusform><numerusform>%n дней</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n dni</source>
        <translation><numerusform>%n день</numerusform><numerusform>%n дня</numerusform><numerusform>%n дней</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n godzina</source>
        <translation><numerusform>%n час</numerusform><numerusform>%n часа</numerusform><numerusform>%n часов</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n godziny</source>
        <translation><numerusform>%n час</numerusform><numerusform>%n часа</numerusform><numerusform>%n часов</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n godzin</source>
        <translation><numerusform>%n час</numerusform><numerusform>%n часа</numerusform><numerusform>%n часов</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minuta</source>
        <translation><numerusform>%n минута</numerusform><numerusform>%n минуты</numerusform><numerusform>%n минут</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minuty</source>
        <translation><numerusform>%n минута</numerusform><numerusform>%n минуты</numerusform><numerusform>%n минут</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n minut</source>
        <translation><numerusform>%n минута</numerusform><numerusform>%n минуты</numerusform><numerusform>%n минут</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n sekunda</source>
        <translation><numerusform>%n секунда</numerusform><numerusform>%n секунды</numerusform><numerusform>%n секунд</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n sekundy</source>
        <translation><numerusform>%n секунда</numerusform><numerusform>%n секунды</numerusform><numerusform>%n секунд</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n sekund</source>
        <translation><numerusform>%n секунда</numerusform><numerusform>%n секунды</numerusform><numerusform>%n секунд</numerusform></translation>
    </message>
    <message>
        <source>żaden serwer nie ma pliku</source>
        <translation>ни на одном сервере нет файла</translation>
    </message>
    <message>
        <source>dysk jest pełny</source>
        <translation>диск заполнен</translation>
    </message>
    <message>
        <source>nie można zapisać w katalogu</source>
        <translation>нельзя записать в папку</translation>
    </message>
    <message>
        <source>niedozwolona nazwa pliku</source>
        <translation>недопустимое имя файла</translation>
    </message>
    <message>
        <source>błąd zapisu na dysk</source>
        <translation>ошибка записи на диск</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: żaden z serwerów nie ma teraz pliku %1. Pobrane dane zostają na dysku; spróbuj później przyciskiem „%2”.</source>
        <translation>Загрузка остановлена: ни на одном сервере сейчас нет файла %1. Загруженные данные остаются на диске; попробуйте позже кнопкой «%2».</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: dysk jest pełny. Pobrane dane zostają na dysku; zwolnij miejsce i naciśnij „%1”.</source>
        <translation>Загрузка остановлена: диск заполнен. Загруженные данные остаются на диске; освободите место и нажмите «%1».</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: nie można zapisać pliku %1. Nadaj prawo zapisu do katalogu gry i naciśnij „%2”.</source>
        <translation>Загрузка остановлена: нельзя записать файл %1. Разрешите запись в папку игры и нажмите «%2».</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: torrent tej gry zawiera nazwę pliku, której nie można użyć (%1). Prosimy wysłać raport błędu.</source>
        <translation>Загрузка остановлена: торрент этой игры содержит недопустимое имя файла (%1). Пожалуйста, отправьте отчёт об ошибке.</translation>
    </message>
    <message>
        <source>Pobieranie zatrzymane: nie można zapisać pliku %1. Sprawdź dysk i naciśnij „%2”.</source>
        <translation>Загрузка остановлена: нельзя записать файл %1. Проверьте диск и нажмите «%2».</translation>
    </message>
    <message>
        <source>Błąd pliku torrent</source>
        <translation>Ошибка торрент-файла</translation>
    </message>
    <message>
        <source>nie usunięto plików: %1</source>
        <translation>не удалено файлов: %1</translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry - </source>
        <translation>Не удалось удалить файлы игры - </translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry</source>
        <translation>Не удалось удалить файлы игры</translation>
    </message>
    <message>
        <source>Uruchom pobieranie</source>
        <translation>Начать скачивание</translation>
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
        <translation>страница игры</translation>
    </message>
    <message>
        <source>proszę czekać</source>
        <translation>подождите</translation>
    </message>
    <message>
        <source>Szczegóły</source>
        <translation>Подробнее</translation>
    </message>
    <message>
        <source>Instalacja tylko na:</source>
        <translation>Установка только на:</translation>
    </message>
    <message>
        <source>OS name</source>
        <translation>OS name</translation>
    </message>
    <message>
        <source>anuluj</source>
        <translation>отменить</translation>
    </message>
    <message>
        <source>prosze czekać</source>
        <translation>подождите</translation>
    </message>
    <message>
        <source>pobieranie</source>
        <translation>скачивание</translation>
    </message>
    <message>
        <source>pauza</source>
        <translation>пауза</translation>
    </message>
    <message>
        <source>allokowanie</source>
        <translation>выделение места</translation>
    </message>
    <message>
        <source>sprawdzanie danych</source>
        <translation>проверка данных</translation>
    </message>
    <message>
        <source>w kolejce</source>
        <translation>в очереди</translation>
    </message>
    <message>
        <source>zainstalowano</source>
        <translation>установлено</translation>
    </message>
    <message>
        <source>instalowanie</source>
        <translation>установка</translation>
    </message>
    <message>
        <source>pobrano</source>
        <translation>скачано</translation>
    </message>
    <message>
        <source>nie pobrano</source>
        <translation>не скачано</translation>
    </message>
    <message>
        <source>pobierz</source>
        <translation>скачать</translation>
    </message>
    <message>
        <source>wznów</source>
        <translation>продолжить</translation>
    </message>
    <message>
        <source>instaluj</source>
        <translation>установить</translation>
    </message>
    <message>
        <source>uruchom</source>
        <translation>запустить</translation>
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
        <translation>ошибка</translation>
    </message>
    <message>
        <source>plik gry niedostępny</source>
        <translation>файл игры недоступен</translation>
    </message>
    <message>
        <source>ponów</source>
        <translation>повторить</translation>
    </message>
    <message>
        <source>Błąd serwera</source>
        <translation>Ошибка сервера</translation>
    </message>
    <message>
        <source>Nie można pobrać pliku torrent tej gry. Spróbuj za chwilę.</source>
        <translation>Не удаётся скачать торрент-файл этой игры. Попробуйте чуть позже.</translation>
    </message>
    <message>
        <source>brak folderu gry</source>
        <translation>папка игры не найдена</translation>
    </message>
    <message>
        <source>sprawdź</source>
        <translation>проверить</translation>
    </message>
    <message>
        <source>Plik torrent tej gry jest większy niż %1 MiB, więc nie jest plikiem gry. Prosimy wysłać raport błędu.</source>
        <translation>Торрент-файл этой игры больше %1 МиБ, значит это не торрент игры. Пожалуйста, отправьте отчёт об ошибке.</translation>
    </message>
    <message>
        <source>brak miejsca</source>
        <translation>мало места</translation>
    </message>
</context>
<context>
    <name>MApplication</name>
    <message>
        <source>Blad!</source>
        <translation>Ошибка!</translation>
    </message>
    <message>
        <source>Plik gry na serwerze jest uszkodzony. Prosze skontaktowac się z biurem obslugi klienta</source>
        <translation>Файл игры на сервере повреждён. Пожалуйста, обратитесь в службу поддержки.</translation>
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
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Логин&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;login&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;логин&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>login</source>
        <translation>логин</translation>
    </message>
    <message>
        <source>hasło</source>
        <translation>пароль</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Ctrl+Alt+Shift+T</source>
        <translation>Ctrl+Alt+Shift+T</translation>
    </message>
    <message>
        <source>Konsola</source>
        <translation>Консоль</translation>
    </message>
    <message>
        <source>Ustawienia</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Max connections:</source>
        <translation>Макс. соединений:</translation>
    </message>
    <message>
        <source>Current connections:</source>
        <translation>Текущие соединения:</translation>
    </message>
    <message>
        <source>Max hafl connections:</source>
        <translation>Макс. полуоткрытых:</translation>
    </message>
    <message>
        <source>Current uploads:</source>
        <translation>Текущие раздачи:</translation>
    </message>
    <message>
        <source>Max uploads:</source>
        <translation>Макс. раздач:</translation>
    </message>
    <message>
        <source>Current upload:</source>
        <translation>Скорость отдачи:</translation>
    </message>
    <message>
        <source>Current download:</source>
        <translation>Скорость скачивания:</translation>
    </message>
    <message>
        <source>Upload limit:</source>
        <translation>Лимит отдачи:</translation>
    </message>
    <message>
        <source> KB/s</source>
        <translation> KB/s</translation>
    </message>
    <message>
        <source>Peers/Seeds:</source>
        <translation>Пиры/сиды:</translation>
    </message>
    <message>
        <source>Wszystkie</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>Pobrane</source>
        <translation>Скачанные</translation>
    </message>
    <message>
        <source>Zainstalowane</source>
        <translation>Установленные</translation>
    </message>
    <message>
        <source>Pobierane</source>
        <translation>Скачиваемые</translation>
    </message>
    <message>
        <source>Nie pobrane</source>
        <translation>Нескачанные</translation>
    </message>
    <message>
        <source>wyszukaj grę</source>
        <translation>найти игру</translation>
    </message>
    <message>
        <source>Prosze wybrac katalog docelowy.</source>
        <translation>Выберите папку для сохранения.</translation>
    </message>
    <message>
        <source>Błąd serwera</source>
        <translation>Ошибка сервера</translation>
    </message>
    <message>
        <source>Serwer gier nie odpowiada. Sprobuj za chwile.</source>
        <translation>Игровой сервер не отвечает. Попробуйте чуть позже.</translation>
    </message>
    <message>
        <source>Przycisk nacisniety - </source>
        <translation>Нажата кнопка - </translation>
    </message>
    <message>
        <source>Przycisk 'cancelAndDelete' nacisniety</source>
        <translation>Нажата кнопка 'cancelAndDelete'</translation>
    </message>
    <message>
        <source>Downloader</source>
        <translation>Downloader</translation>
    </message>
    <message>
        <source>Czy na pewno chcesz anulować ten torrent?</source>
        <translation>Вы действительно хотите отменить этот торрент?</translation>
    </message>
    <message>
        <source>Tak</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>Tak (usuń także ściągnięte pliki z dysku)</source>
        <translation>Да (также удалить скачанные файлы с диска)</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Minimalizuj</source>
        <translation>Свернуть</translation>
    </message>
    <message>
        <source>Przywróć</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>&amp;Zamknij</source>
        <translation>&amp;Закрыть</translation>
    </message>
    <message>
        <source>Loguje się</source>
        <translation>Выполняю вход</translation>
    </message>
    <message>
        <source>Czy na pewno chcesz się wylogować?</source>
        <translation>Вы действительно хотите выйти?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Zalogowano</source>
        <translation>Вход выполнен</translation>
    </message>
    <message>
        <source>Błędny login lub hasło</source>
        <translation>Неверный логин или пароль</translation>
    </message>
    <message>
        <source>Blad logowania</source>
        <translation>Ошибка входа</translation>
    </message>
    <message>
        <source>Bledny login lub haslo</source>
        <translation>Неверный логин или пароль</translation>
    </message>
    <message>
        <source>Chowam okno główne</source>
        <translation>Скрываю главное окно</translation>
    </message>
    <message>
        <source>Pobieram banner</source>
        <translation>Загружаю баннер</translation>
    </message>
    <message>
        <source>Ustawiam banner</source>
        <translation>Показываю баннер</translation>
    </message>
    <message>
        <source>Wczytuje ustawienia</source>
        <translation>Загружаю настройки</translation>
    </message>
    <message>
        <source>Comm: jest taka gra na liscie </source>
        <translation>Comm: эта игра уже есть в списке </translation>
    </message>
    <message>
        <source>Comm: nie ma gry na liscie </source>
        <translation>Comm: этой игры нет в списке </translation>
    </message>
    <message>
        <source>Nie udało się pobrać pliku gry - </source>
        <translation>Не удалось скачать файл игры - </translation>
    </message>
    <message>
        <source>brak pliku torrent</source>
        <translation>нет торрент-файла</translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry - </source>
        <translation>Не удалось удалить файлы игры - </translation>
    </message>
    <message>
        <source>Nie można zapisać ustawień - </source>
        <translation>Не удалось сохранить настройки - </translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików gry</source>
        <translation>Не удалось удалить файлы игры</translation>
    </message>
    <message>
        <source>Brak programu Wine</source>
        <translation>Программа Wine не найдена</translation>
    </message>
    <message>
        <source>Gry dla Windows działają tu przez program Wine, którego nie znaleziono. Zainstaluj go (na przykład poleceniem "sudo apt install wine" albo menedżerem pakietów swojego systemu) i spróbuj ponownie.</source>
        <translation>Игры для Windows работают здесь через программу Wine, но она не найдена. Установите её (например, командой "sudo apt install wine" или менеджером пакетов вашей системы) и попробуйте снова.</translation>
    </message>
    <message>
        <source>Uruchamiam instalator - </source>
        <translation>Запускаю установщик - </translation>
    </message>
    <message>
        <source>Błąd</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Nie można uruchomić instalatora</source>
        <translation>Не удаётся запустить установщик</translation>
    </message>
    <message>
        <source>Instalator zakończył prace</source>
        <translation>Установщик завершил работу</translation>
    </message>
    <message>
        <source>Nie można uruchomić gry: jej program (%1) nie leży na żadnym dysku prefiksu Wine.</source>
        <translation>Не удаётся запустить игру: её программа (%1) не находится ни на одном диске префикса Wine.</translation>
    </message>
    <message>
        <source>Uruchamiam grę - </source>
        <translation>Запускаю игру - </translation>
    </message>
    <message>
        <source>Zgłoś błąd</source>
        <translation>Сообщить об ошибке</translation>
    </message>
    <message>
        <source>Sklep</source>
        <translation>Магазин</translation>
    </message>
    <message>
        <source>Wyloguj</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>Opcje</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Ukryj okno</source>
        <translation>Скрыть окно</translation>
    </message>
    <message>
        <source>Zaloguj</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>Odśwież listę</source>
        <translation>Обновить список</translation>
    </message>
    <message>
        <source>Promocja w sklepie</source>
        <translation>Акция в магазине</translation>
    </message>
    <message>
        <source>Za mało miejsca na dysku - </source>
        <translation>Недостаточно места на диске - </translation>
    </message>
    <message>
        <source>dysk jest pełny</source>
        <translation>диск заполнен</translation>
    </message>
    <message>
        <source>Nie można uruchomić gry</source>
        <translation>Не удаётся запустить игру</translation>
    </message>
    <message>
        <source>Nie ma pliku %1.</source>
        <translation>Файл %1 не существует.</translation>
    </message>
    <message>
        <source>Plik %1 nie jest programem dla Windows.</source>
        <translation>Файл %1 не является программой для Windows.</translation>
    </message>
    <message>
        <source>Program %1 jest przeznaczony dla innego procesora niż procesory x86 tego komputera.</source>
        <translation>Программа %1 предназначена для другого процессора, а не для процессоров x86 этого компьютера.</translation>
    </message>
    <message>
        <source>To 32-bitowy program dla Windows, a ten komputer nie może uruchamiać 32-bitowych programów dla Windows. Potrzebne są: obsługa programów 32-bitowych w jądrze systemu (bywa wyłączona; włącza ją parametr jądra ia32_emulation=on) i 32-bitowa część programu Wine (w Debianie pakiet wine32:i386).</source>
        <translation>Это 32-битная программа для Windows, а этот компьютер не может запускать 32-битные программы для Windows. Для них нужны поддержка 32-битных программ в ядре системы (бывает отключена; её включает параметр ядра ia32_emulation=on) и 32-битная часть программы Wine (в Debian пакет wine32:i386).</translation>
    </message>
    <message>
        <source>Pliki gry usunięte, inne pliki w jej folderze zostały - </source>
        <translation>Файлы игры удалены, другие файлы в её папке остались - </translation>
    </message>
    <message>
        <source>Pliki gry "%1" zostały usunięte. Inne pliki w jej folderze (na przykład zapisane stany gry) zostały na dysku.</source>
        <translation>Файлы игры "%1" удалены. Другие файлы в её папке (например, сохранения) остались на диске.</translation>
    </message>
    <message>
        <source>Logowanie nie powiodło się - </source>
        <translation>Не удалось войти - </translation>
    </message>
    <message>
        <source>Sklep potwierdził inne konto niż podane - </source>
        <translation>Магазин подтвердил другую учётную запись, чем указанная - </translation>
    </message>
    <message>
        <source>Logowanie nie powiodło się - nieznana odpowiedź sklepu</source>
        <translation>Не удалось войти - непонятный ответ магазина</translation>
    </message>
    <message>
        <source>Uwaga</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Podczas instalacji gry %1 uległ awarii inny program (na przykład instalator dodatku). Czy gra jest zainstalowana, rozstrzyga wpis instalatora w rejestrze.</source>
        <translation>Во время установки игры %1 аварийно завершилась другая программа (например, установщик дополнения). Установлена ли игра, решает запись установщика в реестре.</translation>
    </message>
    <message>
        <source>Szczegóły są w dzienniku Wine: %1</source>
        <translation>Подробности в журнале Wine: %1</translation>
    </message>
    <message>
        <source>Nie udało się odświeżyć listy gier - </source>
        <translation>Не удалось обновить список игр - </translation>
    </message>
</context>
<context>
    <name>OptionDialog</name>
    <message>
        <source>Opcje</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Pamietanie loginu i hasła</source>
        <translation>Запоминать логин и пароль</translation>
    </message>
    <message>
        <source>Automatyczne logowanie</source>
        <translation>Автоматический вход</translation>
    </message>
    <message>
        <source>Domyślny katalog pobierania</source>
        <translation>Папка для скачивания</translation>
    </message>
    <message>
        <source>Limit pobierania</source>
        <translation>Ограничение скачивания</translation>
    </message>
    <message>
        <source>Resetuj ustawienia</source>
        <translation>Сброс настроек</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Сбросить</translation>
    </message>
    <message>
        <source>Wyślij raport błędu</source>
        <translation>Отправить отчёт об ошибке</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Uwaga!</source>
        <translation>Внимание!</translation>
    </message>
    <message>
        <source>Ta akcja spowoduje reset wszystkich ustawień Downloader'a. Kontynuować?</source>
        <translation>Все настройки Downloader будут сброшены. Продолжить?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Wybierz katalog</source>
        <translation>Выбрать папку</translation>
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
        <translation>Перетащите Downloader в папку «Программы», затем отключите образ диска и запустите приложение.</translation>
    </message>
    <message>
        <source>Downloader jest uruchomiony.</source>
        <translation>Downloader уже запущен.</translation>
    </message>
    <message>
        <source>Downloader jest uruchomiony z innego folderu i używa tej samej biblioteki gier.</source>
        <translation>Downloader запущен из другой папки и использует ту же библиотеку игр.</translation>
    </message>
    <message>
        <source>Launcher nie mógł sprawdzić, czy jest nowsza wersja Downloadera.</source>
        <translation>Лаунчер не смог проверить, есть ли новая версия Downloader.</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Plik ustawień był uszkodzony: zachowano go jako %1, a bibliotekę gier wczytano z jego ostatniej całej kopii %2</source>
        <translation>Файл настроек был повреждён: он сохранён как %1, а библиотека игр прочитана из его последней целой копии %2</translation>
    </message>
    <message>
        <source>Plik ustawień był uszkodzony: zachowano go jako %1, a z biblioteki gier wczytano to, co dało się odczytać</source>
        <translation>Файл настроек был повреждён: он сохранён как %1, а из библиотеки игр прочитано то, что удалось прочитать</translation>
    </message>
</context>
<context>
    <name>TorrentMetadata</name>
    <message>
        <source>Plik torrent tej gry jest uszkodzony (%1) i nie można go pobrać metodą HTTP. Prosimy wysłać raport błędu.</source>
        <translation>Торрент-файл этой игры повреждён (%1), его нельзя загрузить по HTTP. Пожалуйста, отправьте отчёт об ошибке.</translation>
    </message>
    <message>
        <source>błędna długość pliku</source>
        <translation>неверная длина файла</translation>
    </message>
    <message>
        <source>brak nazwy</source>
        <translation>нет имени</translation>
    </message>
    <message>
        <source>To torrent tylko w wersji 2, której metoda HTTP nie obsługuje. Pobierz grę metodą torrent.</source>
        <translation>Это торрент только версии 2, которую загрузка по HTTP не поддерживает. Загрузите игру через торрент.</translation>
    </message>
    <message>
        <source>brak plików</source>
        <translation>нет файлов</translation>
    </message>
    <message>
        <source>błędna długość części</source>
        <translation>неверная длина части</translation>
    </message>
    <message>
        <source>błędna liczba sum kontrolnych</source>
        <translation>неверное число контрольных сумм</translation>
    </message>
    <message>
        <source>Torrent tej gry zawiera dowiązanie symboliczne (%1), którego nie można pobrać metodą HTTP.</source>
        <translation>Торрент этой игры содержит символическую ссылку (%1), которую нельзя загрузить по HTTP.</translation>
    </message>
    <message>
        <source>błędna nazwa</source>
        <translation>неверное имя</translation>
    </message>
    <message>
        <source>błędna struktura</source>
        <translation>неверная структура</translation>
    </message>
    <message>
        <source>niezgodne opisy wersji 1 i 2</source>
        <translation>несовпадающие описания версий 1 и 2</translation>
    </message>
    <message>
        <source>za dużo części</source>
        <translation>слишком много частей</translation>
    </message>
</context>
</TS>