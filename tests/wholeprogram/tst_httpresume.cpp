// A game fetched in HTTP mode by the built client, as a person does it: the game restored in
// HTTP mode from the saved library, "Szczegóły", "Uruchom pobieranie"; its hybrid multi-file
// torrent served by two nginx web seeds, one of which dies in the middle of a file; the client
// killed with -9 in the middle of the transfer, started again, "Wznów pobieranie"; in the end
// the files equal the source and the entry reads "pobrano" with "instaluj". The client is
// driven through its accessibility tree (ScreenReader), never through its classes.
// Runs in a loopback and a D-Bus session of its own (the shop's fixed port, the accessibility
// bus), with a throw-away keyring.
#include "clientrun.h"
#include "isolatedhome.h"
#include "settings/settingsstore.h"
#include "screenreader.h"
#include "transferbed.h"
#include "webseeds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString gameId = QStringLiteral("sieciowa");
const QString gameTitle = QStringLiteral("Gra Sieciowa");
const QString torrentName = QStringLiteral("Gra Sieciowa");
// Bytes per second per connection of each seed: the transfer takes its time.
constexpr qint64 seedRate = 512 * 1024;
// What the client fetches again of a partial file: the end of what it holds may be damaged.
constexpr qint64 resumeOverlap = 128 * 1024;
// How long a step of the transfer may take before the test gives up on it (the whole game
// takes some seconds at the seeds' rate).
constexpr int transferPatience = 3 * patience;

struct GameFile {
    QString path;  // below the torrent's folder
    qint64 size;
};
// Sizes that do not fill their last piece: the hybrid torrent pads after them.
const QList<GameFile> gameFiles{{QStringLiteral("data/świat.pak"), 4 * 1048576 + 4097},
                                {QStringLiteral("bin/start.exe"), 2 * 1048576 + 5000},
                                {QStringLiteral("czytaj.txt"), 777}};

} // namespace

// QVERIFY2 builds its message even when the check holds; this reports only on failure.
#define REPORTING_VERIFY(statement, what)                                                          \
    do {                                                                                           \
        if (!(statement))                                                                          \
            QFAIL(failure(what).constData());                                                      \
    } while (false)

class HttpResumeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void seedDiesClientKilledGameComplete();

private:
    QString gameFolder() const { return root.path() + QStringLiteral("/Gry"); }
    QString sourceFile(const GameFile &file) const
    {
        return bed.seedDir() + QLatin1Char('/') + torrentName + QLatin1Char('/') + file.path;
    }
    QString fetchedFile(const GameFile &file) const
    {
        return gameFolder() + QLatin1Char('/') + torrentName + QLatin1Char('/') + file.path;
    }
    QList<qint64> lengthsOnDisk() const;
    // The library the client left, with the game restored in HTTP mode into the game folder.
    void writeLibrary();
    // The game's HTTP progress as the client last saved it; -1 when none is saved.
    qint64 savedBytesReceived() const;
    // Starts the client and signs in through its form. Empty when it shows the library, else
    // what went wrong.
    QString startAndSignIn();
    // Presses the shown button with that text; fails with what is shown otherwise.
    bool pressButton(const QString &text, QString *problem);
    // Waits for the entry to show the game as downloaded, or for a message box.
    bool waitForDownloaded(QString *problem);
    // Writes what the client shows and what it has printed as warnings (a failure's message
    // is cut short), and returns what went wrong.
    QByteArray failure(const QString &what);

    QTemporaryDir root;
    TransferBed bed;
    WebSeedServer seeds[2];
    Desktop desktop;
    ScreenReader reader;
    std::unique_ptr<ClientRun> run;
};

void HttpResumeTest::initTestCase()
{
    if (DemoShop::shopPort() == 0)
        QSKIP("the build's shop host is not on loopback");
    for (const char *tool : {"Xvfb", "trayer", "xdotool", "xwininfo", "import", "nginx"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run inside a D-Bus session");
    QVERIFY(root.isValid());

    QString error;
    QVERIFY2(bed.setUp(root.path(), &error, false), qPrintable(error));
    quint32 content = 41;
    for (const GameFile &file : gameFiles)
        QVERIFY(writeFileAt(sourceFile(file), randomData(file.size, content++)));
    // libtorrent's own torrent: a hybrid (v1 + v2) whose v1 list pads every file to a piece.
    const QByteArray torrent = makeTorrent(bed.seedDir() + QLatin1Char('/') + torrentName, {},
                                           65536, TorrentKind::Hybrid);
    QVERIFY(!torrent.isEmpty());
    QVERIFY2(torrent.contains("4:attr1:p"), "the torrent has padding entries");
    QVERIFY(writeFileAt(bed.shop().dataDir() + QStringLiteral("/torrents/") + gameId
                            + QStringLiteral(".torrent"),
                        torrent));

    // Two web seeds of their own, each on its own address, both throttled.
    QVERIFY(seeds[0].start(QStringLiteral("127.0.7.1"), bed.seedDir(), seedRate));
    QVERIFY(seeds[1].start(QStringLiteral("127.0.7.2"), bed.seedDir(), seedRate));
    bed.writeCatalogue(QList<TransferBed::Extra>{
        {gameId, gameTitle, QStringLiteral("/torrents/") + gameId + QStringLiteral(".torrent")}});
    // The shop puts these into the torrent's url-list.
    bed.shop().writeOptions(QJsonObject{{QStringLiteral("seed_urls"),
                                         QJsonArray{seeds[0].url(), seeds[1].url()}}});
    QVERIFY2(bed.shop().start(&error), qPrintable(error));

    QDir().mkpath(gameFolder());
    QDir().mkpath(root.path() + QStringLiteral("/work"));
    const QString problem = desktop.start(true);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString noReader = reader.start();
    QVERIFY2(noReader.isEmpty(), qPrintable(noReader));
    run = std::make_unique<ClientRun>(desktop, root.path() + QStringLiteral("/work"), root.path());
}

QList<qint64> HttpResumeTest::lengthsOnDisk() const
{
    QList<qint64> lengths;
    for (const GameFile &file : gameFiles)
        lengths << QFileInfo(fetchedFile(file)).size();
    return lengths;
}

void HttpResumeTest::writeLibrary()
{
    StoredOptions options;
    options.login = TransferBed::email;
    options.autoLog = false;
    options.rememberPass = false;
    options.defaultDir = gameFolder();
    GameRecord record;
    record.gameTitle = gameTitle;
    const QString shop = QStringLiteral("http://127.0.0.1:%1").arg(DemoShop::shopPort());
    record.coverPath = shop + QStringLiteral("/images/covers/kurier.png");
    record.gameSite = shop + QStringLiteral("/games/201");
    record.torrentUrl = shop + QStringLiteral("/torrents/") + gameId + QStringLiteral(".torrent");
    record.user = TransferBed::email;
    // The folder chosen when the transfer was first started.
    record.savePath = gameFolder();
    record.setupPath = QStringLiteral("setup.exe");
    record.gameExe = QStringLiteral("bin\\start");
    record.regPath = QStringLiteral("HKEY_CURRENT_USER\\Software\\Corvane Test\\") + gameId;
    record.httpDownloadMode = true;
    HttpDownloadState state;
    state.downloadLocation = gameFolder();
    SettingsStore().save(options, {SavedGame{record, state}});
}

qint64 HttpResumeTest::savedBytesReceived() const
{
    for (const SavedGame &saved : SettingsStore().readLibrary()) {
        if (saved.record.gameTitle == gameTitle && saved.record.httpDownloadMode && saved.httpState)
            return qint64(saved.httpState->bytesReceivedGlobal);
    }
    return -1;
}

QByteArray HttpResumeTest::failure(const QString &what)
{
    if (run->client() && run->client()->state() == QProcess::Running)
        qWarning().noquote() << "shown:\n" << reader.describe(run->client()->processId());
    qWarning().noquote() << "client output:\n" << run->output();
    return what.toLocal8Bit();
}

QString HttpResumeTest::startAndSignIn()
{
    const QString problem = run->start({});
    if (!problem.isEmpty())
        return problem;
    const qint64 pid = run->client()->processId();
    const auto signIn = reader.waitFor(pid, QStringLiteral("push button"),
                                       ScreenReader::exactly(QStringLiteral("Zaloguj")), patience);
    if (!signIn)
        return QStringLiteral("no sign-in form");
    // The form's fields in their order: the e-mail address, then the password.
    QList<ScreenReader::Element> fields;
    for (const ScreenReader::Element &element : reader.shown(pid)) {
        if (element.role == QLatin1String("text") || element.role == QLatin1String("password text"))
            fields << element;
    }
    if (fields.size() != 2)
        return QStringLiteral("the sign-in form has %1 fields").arg(fields.size());
    if (!reader.setText(fields[0], TransferBed::email) || !reader.setText(fields[1], TransferBed::password))
        return QStringLiteral("the sign-in fields refuse their text");
    if (!reader.press(*signIn))
        return QStringLiteral("\"Zaloguj\" could not be pressed");
    return run->waitForLibrary();
}

bool HttpResumeTest::pressButton(const QString &text, QString *problem)
{
    const qint64 pid = run->client()->processId();
    const auto button = reader.waitFor(pid, QStringLiteral("push button"), ScreenReader::exactly(text), patience);
    if (!button) {
        *problem = QStringLiteral("no button \"%1\"").arg(text);
        return false;
    }
    if (!reader.press(*button)) {
        *problem = QStringLiteral("\"%1\" could not be pressed").arg(text);
        return false;
    }
    return true;
}

bool HttpResumeTest::waitForDownloaded(QString *problem)
{
    const qint64 pid = run->client()->processId();
    QDeadlineTimer deadline(transferPatience);
    while (!deadline.hasExpired() && run->client()->state() == QProcess::Running) {
        const QList<ScreenReader::Element> shown = reader.shown(pid);
        bool downloaded = false;
        bool install = false;
        for (const ScreenReader::Element &element : shown) {
            if (element.role == QLatin1String("alert")) {
                *problem = QStringLiteral("a message box: ") + element.name;
                return false;
            }
            downloaded = downloaded || (element.role == QLatin1String("label") && element.name == QLatin1String("pobrano"));
            install = install || (element.role == QLatin1String("push button") && element.name == QLatin1String("instaluj"));
        }
        if (downloaded && install)
            return true;
        QTest::qWait(500);
    }
    *problem = QStringLiteral("the entry does not show the game as downloaded");
    return false;
}

void HttpResumeTest::seedDiesClientKilledGameComplete()
{
    writeLibrary();

    // First start: the restored entry, its details, the transfer started.
    QString problem = startAndSignIn();
    REPORTING_VERIFY(problem.isEmpty(), problem);
    REPORTING_VERIFY(pressButton(QStringLiteral("Szczegóły"), &problem), problem);
    REPORTING_VERIFY(pressButton(QStringLiteral("Uruchom pobieranie"), &problem), problem);

    // The seed that sends a file dies once a good part of that file has arrived.
    int dying = -1;
    int cutFile = -1;
    REPORTING_VERIFY(QTest::qWaitFor([&] {
        const QList<qint64> lengths = lengthsOnDisk();
        cutFile = -1;
        for (int i = 0; i < gameFiles.size(); ++i) {
            if (lengths[i] >= 4 * resumeOverlap && lengths[i] < gameFiles[i].size - 4 * resumeOverlap) {
                cutFile = i;
                break;
            }
        }
        if (cutFile < 0)
            return false;
        for (int s = 0; s < 2; ++s) {
            if (seeds[s].isSending())
                dying = s;
        }
        return dying >= 0;
    }, transferPatience), QStringLiteral("the transfer did not get there"));
    seeds[dying].kill();
    WebSeedServer &living = seeds[1 - dying];
    const qint64 cutAt = lengthsOnDisk()[cutFile];
    const QString cutUri = QStringLiteral("/seed/") + torrentName + QLatin1Char('/') + gameFiles[cutFile].path;
    qInfo("seed %d died with %lld bytes of %s on disk", dying, cutAt, qPrintable(gameFiles[cutFile].path));

    // The other seed goes on with the same file.
    REPORTING_VERIFY(QTest::qWaitFor([&] { return lengthsOnDisk()[cutFile] > cutAt + 2 * resumeOverlap; },
                                     transferPatience),
                     QStringLiteral("the cut file was not carried on"));

    // Killed in the middle of a file after another one is complete, once the library holds
    // the transfer's progress (a percent at least, for the entry to show after the restart).
    qint64 gameSize = 0;
    for (const GameFile &file : gameFiles)
        gameSize += file.size;
    QList<qint64> atKill;
    REPORTING_VERIFY(QTest::qWaitFor([&] {
        if (savedBytesReceived() * 100 < gameSize)
            return false;
        atKill = lengthsOnDisk();
        bool complete = false;
        bool midway = false;
        for (int i = 0; i < gameFiles.size(); ++i) {
            complete = complete || (atKill[i] == gameFiles[i].size && gameFiles[i].size > resumeOverlap);
            midway = midway || (atKill[i] >= 2 * resumeOverlap && atKill[i] < gameFiles[i].size - 2 * resumeOverlap);
        }
        return complete && midway;
    }, transferPatience), QStringLiteral("the transfer did not get there"));
    run->kill();
    atKill = lengthsOnDisk();
    qInfo("killed with %s bytes on disk", qPrintable([&] {
              QStringList figures;
              for (qint64 length : atKill)
                  figures << QString::number(length);
              return figures.join(QLatin1Char('/'));
          }()));
    // nginx logs a request when it ends: once nothing is being sent, the log is complete.
    QVERIFY(QTest::qWaitFor([&] { return !living.isSending(); }, patience));
    const QList<WebSeeds::Request> beforeRestart = living.requests();
    // The living seed carried on the cut file from where it stood (less the overlap), not
    // from its start: the file held at least cutAt bytes when the request was made.
    QStringList cutRanges;
    for (const WebSeeds::Request &request : beforeRestart) {
        if (request.uri == cutUri)
            cutRanges << request.range;
    }
    QVERIFY2(cutRanges.size() == 1 && cutRanges.first().startsWith(QLatin1String("bytes="))
                 && cutRanges.first().mid(6).section(QLatin1Char('-'), 0, 0).toLongLong() >= cutAt - resumeOverlap,
             qPrintable(QStringLiteral("%1 on disk; asked for: %2").arg(cutAt).arg(cutRanges.join(QLatin1Char(' ')))));

    // Second start: the entry shows the saved progress; the details offer to resume.
    problem = startAndSignIn();
    REPORTING_VERIFY(problem.isEmpty(), problem);
    const qint64 pid = run->client()->processId();
    REPORTING_VERIFY(reader.waitFor(pid, QStringLiteral("label"),
                                    QRegularExpression(QStringLiteral("^pauza [1-9][0-9]*%$")), patience),
                     QStringLiteral("no \"pauza\" with the saved percentage"));
    REPORTING_VERIFY(pressButton(QStringLiteral("Szczegóły"), &problem), problem);
    REPORTING_VERIFY(pressButton(QStringLiteral("Wznów pobieranie"), &problem), problem);

    REPORTING_VERIFY(waitForDownloaded(&problem), problem);
    for (const GameFile &file : gameFiles)
        QVERIFY2(readFileAt(fetchedFile(file)) == readFileAt(sourceFile(file)), qPrintable(file.path));

    // The padding of the hybrid torrent is not a file of the game: never asked for, never written.
    for (const WebSeedServer &seed : seeds) {
        for (const WebSeeds::Request &request : seed.requests())
            QVERIFY2(!request.uri.contains(QStringLiteral("/.pad")), qPrintable(request.uri));
    }
    QVERIFY(!QFileInfo::exists(gameFolder() + QLatin1Char('/') + torrentName + QStringLiteral("/.pad")));

    // After the restart each file was asked for once, from its length on disk less the
    // overlap; a file that was complete was not asked for again.
    const QList<WebSeeds::Request> after = living.requests().mid(beforeRestart.size());
    for (int i = 0; i < gameFiles.size(); ++i) {
        const QString uri = QStringLiteral("/seed/") + torrentName + QLatin1Char('/') + gameFiles[i].path;
        QStringList ranges;
        for (const WebSeeds::Request &request : after) {
            if (request.uri == uri)
                ranges << request.range;
        }
        if (atKill[i] == gameFiles[i].size) {
            qInfo("%s: complete at the kill, not asked for again", qPrintable(gameFiles[i].path));
            QVERIFY2(ranges.isEmpty(), qPrintable(uri + QLatin1Char(' ') + ranges.join(QLatin1Char(' '))));
            continue;
        }
        const QString expected = QStringLiteral("bytes=%1-").arg(qMax<qint64>(0, atKill[i] - resumeOverlap));
        qInfo("%s: %lld bytes at the kill, asked for after the restart: %s", qPrintable(gameFiles[i].path),
              atKill[i], qPrintable(ranges.join(QLatin1Char(' '))));
        QCOMPARE(ranges, QStringList{expected});
    }
}

int main(int argc, char *argv[])
{
    IsolatedHome home;
    QCoreApplication app(argc, argv);
    HttpResumeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_httpresume.moc"
