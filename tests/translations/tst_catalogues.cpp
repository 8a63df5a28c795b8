#include "http/freespace.h"
#include "http/httpdownloadstatusdialog.h"
#include "http/httptransfer.h"
#include "http/torrentmetadata.h"
#include "http/transferformat.h"
#include "library/gamelist.h"
#include "library/librarystatus.h"
#include "library/gameentry.h"
#include "library/listelement.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

namespace {

const QString account = QStringLiteral("gracz@example.com");
const QStringList codes{"pl", "en", "cz", "ru"};

QString ts(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

// The client's catalogue of a language code, installed for the life of the object.
class InstalledCatalogue {
public:
    explicit InstalledCatalogue(const QString &code)
    {
        m_loaded = m_translator.load(QStringLiteral(":/downloader_") + code)
                   && QCoreApplication::installTranslator(&m_translator);
    }
    ~InstalledCatalogue() { QCoreApplication::removeTranslator(&m_translator); }
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

// The group each state belongs to, by the list's definition, and its order weight.
struct StateCase {
    EntryState state;
    StatusGroup group;
};
const StateCase stateCases[] = {
    {EntryState::NotDownloaded, StatusGroup::NotDownloaded},
    {EntryState::Queued, StatusGroup::Downloading},
    {EntryState::Checking, StatusGroup::Downloading},
    {EntryState::Downloading, StatusGroup::Downloading},
    {EntryState::Paused, StatusGroup::Downloading},
    {EntryState::Downloaded, StatusGroup::Downloaded},
    {EntryState::Installing, StatusGroup::Downloaded},
    {EntryState::Installed, StatusGroup::Installed},
    {EntryState::Failed, StatusGroup::Downloading},
    {EntryState::FetchFailed, StatusGroup::Downloading},
    {EntryState::FolderMissing, StatusGroup::Downloaded},
    {EntryState::NoSpace, StatusGroup::Downloading},
};

int weightOf(StatusGroup group)
{
    switch (group) {
    case StatusGroup::Downloading:
        return 100;
    case StatusGroup::Installed:
        return 200;
    case StatusGroup::Downloaded:
        return 300;
    case StatusGroup::NotDownloaded:
        return 400;
    case StatusGroup::None:
        break;
    }
    return 100;
}

// (context, source) -> the message of a catalogue file.
struct Message {
    bool numerus = false;
    QString type;
    QStringList texts; // the translation, or its plural forms
};
using Messages = QHash<QString, Message>;

QString key(const QString &context, const QString &source)
{
    return context + QLatin1Char('\x1f') + source;
}

Messages readCatalogue(const QString &path, QString *error)
{
    QFile file(path);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file)) {
        *error = QStringLiteral("cannot read ") + path;
        return {};
    }
    Messages messages;
    const QDomNodeList contexts = doc.elementsByTagName(QStringLiteral("context"));
    for (int i = 0; i < contexts.size(); ++i) {
        const QDomElement context = contexts.at(i).toElement();
        const QString name = context.firstChildElement(QStringLiteral("name")).text();
        for (QDomElement m = context.firstChildElement(QStringLiteral("message")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("message"))) {
            Message message;
            message.numerus = m.attribute(QStringLiteral("numerus")) == QLatin1String("yes");
            const QDomElement translation = m.firstChildElement(QStringLiteral("translation"));
            message.type = translation.attribute(QStringLiteral("type"));
            if (message.numerus) {
                for (QDomElement f = translation.firstChildElement(QStringLiteral("numerusform"));
                     !f.isNull(); f = f.nextSiblingElement(QStringLiteral("numerusform")))
                    message.texts << f.text();
            } else {
                message.texts << translation.text();
            }
            messages.insert(key(name, m.firstChildElement(QStringLiteral("source")).text()), message);
        }
    }
    return messages;
}

// The words (four letters or more, lower case) of the texts an edition shows: the Polish
// sources for "pl", the translations for the others.
QSet<QString> wordsOf(const QString &code, QString *error)
{
    const Messages messages = readCatalogue(
        QStringLiteral(SOURCE_DIR "/downloader/resources/translations/downloader_%1.ts").arg(code),
        error);
    static const QRegularExpression word(QStringLiteral("\\p{L}{4,}"));
    QSet<QString> words;
    for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
        const QStringList texts =
            code == QLatin1String("pl") ? QStringList{it.key().section(QLatin1Char('\x1f'), 1)}
                                        : it->texts;
        for (const QString &text : texts) {
            for (auto m = word.globalMatch(text); m.hasNext();)
                words << m.next().captured().toLower();
        }
    }
    return words;
}

// Letters that only another edition's language writes.
QString foreignLetters(const QString &code)
{
    const QString polish = QStringLiteral("ąćęłńśźżĄĆĘŁŃŚŹŻ");
    const QString czech = QStringLiteral("ěščřůťďňžĚŠČŘŮŤĎŇŽ");
    if (code == QLatin1String("pl"))
        return czech;
    if (code == QLatin1String("cz"))
        return polish;
    return polish + czech;
}

// Every text a widget and its children show.
QStringList shownTexts(QWidget *widget)
{
    QStringList texts{widget->windowTitle()};
    for (QLabel *label : widget->findChildren<QLabel *>())
        texts << label->text();
    for (QAbstractButton *button : widget->findChildren<QAbstractButton *>())
        texts << button->text() << button->toolTip();
    return texts;
}

} // namespace

class TestCatalogues : public QObject {
    Q_OBJECT

private slots:
    void statesKeepTheirGroups_data();
    void statesKeepTheirGroups();
    void remainingTime_data();
    void remainingTime();
    void dialogsSpeakTheEditionsLanguage_data();
    void dialogsSpeakTheEditionsLanguage();
    void everyTextTranslated_data();
    void everyTextTranslated();
};

void TestCatalogues::statesKeepTheirGroups_data()
{
    QTest::addColumn<QString>("code");
    for (const QString &code : codes)
        QTest::newRow(qPrintable(code)) << code;
}

// In every language the states render as distinct texts, the HTTP dialog writes the same
// status words as the entry, and the list's order and filter group the entries as defined.
void TestCatalogues::statesKeepTheirGroups()
{
    QFETCH(QString, code);
    InstalledCatalogue catalogue(code);
    QVERIFY(catalogue.loaded());

    // No two states share a rendering; no two actions share a button text.
    QHash<QString, QString> stateOfText;
    for (const StateCase &c : stateCases) {
        const char *source = entryDisplay(c.state).statusText;
        const QString text = ts("ListElement", source);
        QVERIFY2(!text.isEmpty(), source);
        const QString earlier = stateOfText.value(text);
        QVERIFY2(earlier.isEmpty() || earlier == QLatin1String(source),
                 qPrintable(earlier + " and " + source + " both read " + text));
        stateOfText.insert(text, QString::fromUtf8(source));
    }
    QHash<QString, QString> actionOfText;
    for (const char *source : {ActionText::download, ActionText::pause, ActionText::resume,
                               ActionText::install, ActionText::run, ActionText::wait,
                               ActionText::retry}) {
        const QString text = ts("ListElement", source);
        QVERIFY2(!actionOfText.contains(text),
                 qPrintable(actionOfText.value(text) + " and " + source + " both read " + text));
        actionOfText.insert(text, QString::fromUtf8(source));
    }
    // The HTTP status dialog writes its status words in its own context.
    for (const char *word : {"pobieranie", "pauza", "sprawdzanie danych"})
        QCOMPARE(ts("HttpDownloadStatusDialog", word), ts("ListElement", word));

    QWidget content;
    auto *layout = new QVBoxLayout(&content);
    auto *spacer = new QWidget(&content);
    layout->addWidget(spacer);
    GameList list(&content, layout, spacer);
    list.setAccountEmailProvider([] { return account; });

    // Titles run against the order of the groups, so that only the status words can put
    // the list in order.
    struct Listed {
        GameEntry *entry;
        StatusGroup group;
    };
    std::vector<Listed> listed;
    auto add = [&](StatusGroup group) {
        GameRecord record;
        record.gameTitle = QStringLiteral("Gra %1").arg(QChar(u'Z' - int(listed.size())));
        record.torrentUrl = QStringLiteral("http://127.0.0.1:1/t/%1.torrent").arg(listed.size());
        record.user = account;
        GameEntry *entry = list.addGameEntry(record, std::nullopt);
        listed.push_back({entry, group});
        return entry;
    };
    for (const StateCase &c : stateCases)
        add(c.group)->showState(c.state, 37);
    // Lines written by the HTTP status dialog.
    add(StatusGroup::Downloading)->setStatus(12, ts("HttpDownloadStatusDialog", "pobieranie"), true, false, false);
    add(StatusGroup::Downloading)->setStatus(64, ts("HttpDownloadStatusDialog", "pauza"), true, false, false);
    add(StatusGroup::Downloading)->setStatus(0, ts("HttpDownloadStatusDialog", "sprawdzanie danych"), true, false, false);

    // The order: every entry of a lighter group before any of a heavier one.
    list.sortList();
    QHash<const GameEntry *, StatusGroup> groupOf;
    for (const Listed &l : listed)
        groupOf.insert(l.entry, l.group);
    QStringList order;
    QList<int> weights;
    for (int j = 0; j < layout->count(); ++j) {
        if (auto *view = qobject_cast<ListElement *>(layout->itemAt(j)->widget())) {
            order << view->entry()->statusLine();
            weights << weightOf(groupOf.value(view->entry()));
        }
    }
    QVERIFY2(std::is_sorted(weights.cbegin(), weights.cend()), qPrintable(order.join(", ")));

    // The state selector's items, as the window shows them, keep their groups.
    const struct {
        const char *item;
        StatusGroup group;
    } items[] = {{"Wszystkie", StatusGroup::None},
                 {"Pobrane", StatusGroup::Downloaded},
                 {"Zainstalowane", StatusGroup::Installed},
                 {"Pobierane", StatusGroup::Downloading},
                 {"Nie pobrane", StatusGroup::NotDownloaded}};
    QSet<QString> itemTexts;
    for (const auto &item : items) {
        const QString text = ts("MainWindow", item.item);
        itemTexts.insert(text);
        list.filter(QString(), text);
        QStringList shown, expectedShown;
        for (const Listed &l : listed) {
            if (!list.element(l.entry)->isHidden())
                shown << l.entry->statusLine();
            if (item.group == StatusGroup::None || item.group == l.group)
                expectedShown << l.entry->statusLine();
        }
        QCOMPARE(shown, expectedShown);
    }
    QCOMPARE(itemTexts.size(), int(std::size(items)));
}

void TestCatalogues::remainingTime_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("expected");

    const QList<int> numbers{0, 1, 2, 4, 5, 11, 12, 14, 21, 22, 25, 101, 111};
    // The form each of the numbers above takes, per language. Polish goes by the last digit
    // for 2 to 4 (22 takes the second form), 12 to 14 excepted; Czech 1, 2 to 4 and the rest;
    // Russian goes by the last digits, 11 to 14 excepted; English 1 and the rest.
    const QHash<QString, QList<int>> formOf{
        {"pl", {2, 0, 1, 1, 2, 2, 2, 2, 2, 1, 2, 2, 2}},
        {"cz", {2, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"ru", {2, 0, 1, 1, 2, 2, 2, 2, 0, 1, 2, 0, 2}},
        {"en", {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    // Years, months, days, hours, minutes, seconds.
    const QHash<QString, QList<QStringList>> forms{
        {"pl", {{"rok", "lata", "lat"}, {"miesiąc", "miesiące", "miesięcy"}, {"dzień", "dni", "dni"},
                {"godzina", "godziny", "godzin"}, {"minuta", "minuty", "minut"},
                {"sekunda", "sekundy", "sekund"}}},
        {"cz", {{"rok", "roky", "let"}, {"měsíc", "měsíce", "měsíců"}, {"den", "dny", "dní"},
                {"hodina", "hodiny", "hodin"}, {"minuta", "minuty", "minut"},
                {"sekunda", "sekundy", "sekund"}}},
        {"ru", {{"год", "года", "лет"}, {"месяц", "месяца", "месяцев"}, {"день", "дня", "дней"},
                {"час", "часа", "часов"}, {"минута", "минуты", "минут"},
                {"секунда", "секунды", "секунд"}}},
        {"en", {{"year", "years"}, {"month", "months"}, {"day", "days"}, {"hour", "hours"},
                {"minute", "minutes"}, {"second", "seconds"}}},
    };
    const double unitSeconds[] = {360.0 * 86400, 30.0 * 86400, 86400, 3600, 60, 1};
    const int limit[] = {INT_MAX, 12, 30, 24, 60, 60};
    const char *unitName[] = {"years", "months", "days", "hours", "minutes", "seconds"};

    for (const QString &code : codes) {
        for (int u = 0; u < 6; ++u) {
            for (int i = 0; i < numbers.size(); ++i) {
                const int n = numbers[i];
                if (n >= limit[u] || (n == 0 && u == 0))
                    continue;
                const QString part = QString::number(n) + ' ' + forms[code][u][formOf[code][i]];
                const QByteArray row = code.toLatin1() + ' ' + QByteArray::number(n) + ' ' + unitName[u];
                if (n == 0) {
                    // A zero is written only after a larger part: one of the unit above.
                    QTest::newRow(row.constData()) << code << unitSeconds[u - 1] << 2
                                       << "1 " + forms[code][u - 1][0] + ' ' + part;
                } else {
                    QTest::newRow(row.constData()) << code << n * unitSeconds[u] << 1 << part;
                }
            }
        }
    }
    QTest::newRow("cz three parts") << "cz" << double(2 * 86400 + 3 * 3600 + 4 * 60 + 5) << 3
                                    << "2 dny 3 hodiny 4 minuty";
    QTest::newRow("ru three parts") << "ru" << double(21 * 86400 + 22 * 3600 + 25 * 60) << 3
                                    << "21 день 22 часа 25 минут";
}

// The unit words of the remaining time follow the plural rules of the catalogue's language.
void TestCatalogues::remainingTime()
{
    QFETCH(QString, code);
    QFETCH(double, seconds);
    QFETCH(int, parts);
    QFETCH(QString, expected);
    InstalledCatalogue catalogue(code);
    QVERIFY(catalogue.loaded());
    QCOMPARE(TransferFormat::formatRemaining(seconds, 1.0, parts), expected);
}

void TestCatalogues::dialogsSpeakTheEditionsLanguage_data()
{
    QTest::addColumn<QString>("code");
    for (const QString &code : codes)
        QTest::newRow(code.toLatin1().constData()) << code;
}

// The HTTP status dialog and the texts of HTTP mode, read in each edition: no word of another
// edition's language, no letter that only another language writes, no Cyrillic outside the
// Russian edition and no letter beyond ASCII in the English one.
void TestCatalogues::dialogsSpeakTheEditionsLanguage()
{
    QFETCH(QString, code);
    InstalledCatalogue catalogue(code);
    QVERIFY(catalogue.loaded());

    // The words of the other editions that this one does not use itself.
    QString error;
    const QSet<QString> own = wordsOf(code, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QSet<QString> foreign;
    for (const QString &other : codes) {
        if (other != code)
            foreign += wordsOf(other, &error);
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    foreign -= own;
    QVERIFY(foreign.contains(code == QLatin1String("pl") ? QStringLiteral("resume")
                                                          : QStringLiteral("pobieranie")));

    // The dialog of a game never started, and of one stopped by itself after some data (a
    // torrent without web seeds), with its advice.
    const QByteArray torrent = "d4:infod6:lengthi5e4:name9:setup.exe12:piece lengthi16384e"
                               "6:pieces20:hhhhhhhhhhhhhhhhhhhhee";
    QTemporaryDir folder;
    HttpTransfer fresh;
    fresh.setTorrentData(torrent);
    HttpDownloadStatusDialog freshDialog(&fresh);
    freshDialog.updateView(-1);
    HttpTransfer stopped;
    stopped.setTorrentData(torrent);
    HttpDownloadState state = stopped.state();
    state.bytesReceivedGlobal = 3;
    stopped.setState(state);
    QVERIFY(stopped.prepareStart().isEmpty());
    QVERIFY(!stopped.start(folder.path()));
    QCOMPARE(stopped.stopReason(), HttpTransfer::StopReason::NoSeed);
    HttpDownloadStatusDialog stoppedDialog(&stopped);
    stoppedDialog.updateView(1000);

    QStringList texts = shownTexts(&freshDialog) + shownTexts(&stoppedDialog);
    TorrentMetadata broken;
    QVERIFY(broken.parse("d4:infod6:lengthi5e4:name1:aee"));
    texts << broken.refusal() << FreeSpace::title() << FreeSpace::text({10, 5, 20}, "/gry")
          << HttpTransfer::stopReasonText(HttpTransfer::StopReason::NoSeed);
    for (const double seconds : {1.0, 3.0, 12.0, 22.0, 3600.0 * 24 * 400})
        texts << TransferFormat::formatRemaining(seconds, 1.0, 3);

    static const QRegularExpression word(QStringLiteral("\\p{L}{4,}"));
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    static const QRegularExpression nonAscii(QStringLiteral("(?![\\x{0}-\\x{7f}])\\p{L}"));
    const QString letters = foreignLetters(code);
    QStringList wrong;
    for (const QString &text : std::as_const(texts)) {
        for (auto m = word.globalMatch(text); m.hasNext();) {
            const QString w = m.next().captured();
            if (foreign.contains(w.toLower()))
                wrong << QStringLiteral("\"%1\" in: %2").arg(w, text);
        }
        for (const QChar c : text) {
            if (letters.contains(c))
                wrong << QStringLiteral("'%1' in: %2").arg(c).arg(text);
        }
        if (code != QLatin1String("ru") && text.contains(cyrillic))
            wrong << QStringLiteral("Cyrillic in: ") + text;
        if (code == QLatin1String("en") && text.contains(nonAscii))
            wrong << QStringLiteral("not English: ") + text;
    }
    wrong.removeDuplicates();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestCatalogues::everyTextTranslated_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("pluralForms");
    for (const char *code : {"cz", "ru"}) {
        QTest::newRow(QByteArray("client ") + code)
            << "downloader" << QStringLiteral("downloader/resources/translations/downloader_%1.ts").arg(code) << 3;
        QTest::newRow(QByteArray("launcher ") + code)
            << "launcher" << QStringLiteral("launcher/translations/launcher_%1.ts").arg(code) << 3;
    }
}

// Every text that the sources pass through translation has a finished rendering in the Czech
// and Russian catalogues: a new text without one turns this red.
void TestCatalogues::everyTextTranslated()
{
    QFETCH(QString, program);
    QFETCH(QString, catalogue);
    QFETCH(int, pluralForms);

    // The texts of the sources as they are now, gathered afresh.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("fresh.ts"));
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(LUPDATE),
                  {"-silent", "-locations", "none", "-no-obsolete",
                   QStringLiteral(SOURCE_DIR "/") + program, "-ts", fresh});
    QVERIFY(lupdate.waitForFinished(120000));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

    QString error;
    const Messages sources = readCatalogue(fresh, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!sources.isEmpty());
    const Messages translated = readCatalogue(QStringLiteral(SOURCE_DIR "/") + catalogue, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QStringList missing;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        // The bug-report dialog stays Polish in every language: none of its texts may reach
        // a catalogue.
        if (it.key().startsWith(QLatin1String("ReportDialog\x1f"))) {
            missing << QStringLiteral("the bug-report dialog's text is translatable: ")
                           + QString(it.key()).replace(QLatin1Char('\x1f'), QLatin1String(": "));
            continue;
        }
        const auto found = translated.constFind(it.key());
        const bool finished = found != translated.cend() && found->type.isEmpty()
                              && found->numerus == it->numerus
                              && found->texts.size() == (it->numerus ? pluralForms : 1)
                              && std::none_of(found->texts.cbegin(), found->texts.cend(),
                                              [](const QString &t) { return t.isEmpty(); });
        if (!finished)
            missing << QString(it.key()).replace(QLatin1Char('\x1f'), QLatin1String(": "));
    }
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable("untranslated:\n" + missing.join('\n')));
}

QTEST_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
